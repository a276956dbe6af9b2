// The Skin tab: the character browser with its preview, the character change it asks
// for, and the clothes section for CJ.
#include "host/GameOperations.h"
#include "imgui.h"
#include "trainer/actions/PageSelections.h"
#include "trainer/actions/PersistentEffects.h"
#include "trainer/actions/TrainerRandom.h"
#include "trainer/menu/TrainerUi.h"
#include "trainer/pages/ClothesPage.h"
#include "trainer/pages/MenuPages.h"
#include "trainer/pages/ModelBrowser.h"

namespace MenuPages {
namespace {

// The search text typed into the character browser. It lives outside SkinPage because the page is
// redrawn from nothing each frame.
char g_skinFilter[64] = "";

}  // namespace

void SkinPage() {
  const HostAddr ped = Host::FindPlayerPed();
  if (!ped) {
    ImGui::TextDisabled("No player ped found.");
    return;
  }
  PageSelections& selections = PageSelections::Get();
  const std::vector<ModelEntry>& peds = ModelCatalog::Peds();
  // Going back to CJ is an ordinary character request with id 0, so it needs no selection and
  // leaves selectedSkinId as it was.
  if (TrainerUi::PrimaryButton("Return to CJ")) CharacterChange::Request(ped, 0);
  TrainerUi::StatusBox(CharacterChange::Status().c_str(), 1);
  ClothesPage::Draw(ped);

  static constexpr ModelBrowser::Labels kLabels{"##g_skinFilter", "Search characters...", "##SkinBrowser",
                                                "##SkinListBox",  "ped",                  "Choose a character"};
  if (ModelBrowser::Begin(kLabels, g_skinFilter, peds, &selections.selectedSkinId)) {
    // The "Choose by ID" field below can hold a number that is not in the catalogue; Find then
    // gives nothing and Set Skin is greyed out from the next frame.
    ImGui::BeginDisabled(!ModelBrowser::Find(peds, selections.selectedSkinId));
    if (TrainerUi::PrimaryButton("Set Skin")) CharacterChange::Request(ped, selections.selectedSkinId);
    ImGui::EndDisabled();
    if (ImGui::CollapsingHeader("Choose by ID")) {
      TrainerUi::IntField("Character ID", &selections.selectedSkinId, 110, 0);
    }
    ModelBrowser::End();
  }
  TrainerUi::SectionBreak();
  // The button comes first in the condition so that it is drawn even with an empty catalogue; the
  // second half keeps Below from being asked for a number under 0.
  if (TrainerUi::Button("Random") && !peds.empty()) {
    // The pick is stored as the selection as well, so the browser and Set Skin refer to the same
    // character from then on.
    selections.selectedSkinId = peds[TrainerRandom::Below(static_cast<uint32_t>(peds.size()))].id;
    CharacterChange::Request(ped, selections.selectedSkinId);
  }
}

}  // namespace MenuPages
