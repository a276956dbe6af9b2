// The "CJ clothes" section of the Skin page. The items' shown names come from the game's
// text table, looked up once for the whole catalogue (with the lower-case text the search
// runs on), not for every item in every frame.
#include "trainer/pages/ClothesPage.h"

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "host/HostMemory.h"
#include "imgui.h"
#include "trainer/actions/Clothes.h"
#include "trainer/catalogues/ClothesCatalog.h"
#include "trainer/catalogues/GameText.h"
#include "trainer/menu/TrainerUi.h"

namespace ClothesPage {
namespace {

// One entry for each catalogue item, at the same index as the item, so List can pair the two
// vectors by position.
struct ItemName {
  std::string shown;  // the game's text for the item, else its texture name
  std::string found;  // lower-case "shown texture": what the search looks in
};

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The list is made by the static initialiser on the first call and kept for the run, in catalogue
// order. Text or catalogue entries that change after that call are not picked up.
const std::vector<ItemName>& Names() {
  static const std::vector<ItemName> names = [] {
    std::vector<ItemName> made;
    for (const ClothesItem& item : ClothesCatalog::Get()) {
      std::string text;
      // A failed lookup and an empty text both fall back to the texture name, so a row is not left
      // blank for want of a text.
      const bool named = GameText::Lookup(item.labelKey, text) && !text.empty();
      ItemName name{named ? text : item.texture, {}};
      // Shown text "Blue Hood" with texture "hoodA" gives "blue hood hooda", so a search for
      // either name finds the item.
      name.found = Lower(name.shown + " " + item.texture);
      made.push_back(std::move(name));
    }
    return made;
  }();
  return names;
}

// Needs a ped whose model index is 0 (CJ) and whose in-vehicle bit is clear. The null test comes
// first because the reads that follow use the address.
bool CanChange(HostAddr ped) {
  return ped && static_cast<int16_t>(HostMem::Read16(ped + HostOffset::PedModelIndex)) == 0 &&
         !(HostMem::Read8(ped + HostOffset::PedStateFlags) & HostOffset::PedInVehicleBit);
}

void List(ClothesState& state) {
  const std::vector<ClothesItem>& catalog = ClothesCatalog::Get();
  const std::vector<ItemName>& names = Names();
  const int32_t bodyPart = Clothes::kCategories[state.categoryIndex].bodyPart;
  char search[sizeof state.search];
  for (size_t i = 0; i < sizeof search; ++i) {
    // The names are already in lower case, so folding the typed text too makes the match ignore
    // case. The cast to unsigned char keeps tolower defined for bytes above 127.
    search[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(state.search[i])));
  }
  search[sizeof search - 1] = '\0';
  bool any = false;
  if (ImGui::BeginListBox("##clothes-list", ImVec2(-FLT_MIN, 190.0f))) {
    for (size_t i = 0; i < catalog.size() && i < names.size(); ++i) {
      if (catalog[i].bodyPart != bodyPart) continue;
      // An empty search skips this test and lists the whole category.
      if (search[0] && !std::strstr(names[i].found.c_str(), search)) continue;
      any = true;
      // The index counts in the full catalogue, not among the rows shown, so it still names the
      // same item under another filter. As the ImGui ID it also keeps rows with equal names apart.
      const int32_t index = static_cast<int32_t>(i);
      ImGui::PushID(index);
      if (ImGui::Selectable(names[i].shown.c_str(), index == state.selectedIndex)) state.selectedIndex = index;
      ImGui::PopID();
    }
    if (!any) ImGui::TextDisabled("No matching clothes.");
    ImGui::EndListBox();
  }
}

}  // namespace

void Draw(HostAddr playerPed) {
  if (!ImGui::CollapsingHeader("CJ clothes")) return;
  if (!CanChange(playerPed)) {
    TrainerUi::StatusBox("Return to CJ and stand on foot to change clothes.", 2);
    return;
  }
  ClothesState& state = ClothesState::Get();
  // Must come before List and the lookups below, which index kCategories with this value
  // unchecked.
  if (state.categoryIndex < 0 || state.categoryIndex >= Clothes::kCategoryCount) state.categoryIndex = 0;
  ImGui::TextUnformatted("Category");
  ImGui::SetNextItemWidth(180.0f);
  // Eight names are written out by hand: a larger kCategoryCount would leave null entries for the
  // combo to read, so extend both together.
  static const char* const kNames[Clothes::kCategoryCount] = {
      Clothes::kCategories[0].name, Clothes::kCategories[1].name, Clothes::kCategories[2].name,
      Clothes::kCategories[3].name, Clothes::kCategories[4].name, Clothes::kCategories[5].name,
      Clothes::kCategories[6].name, Clothes::kCategories[7].name};
  if (ImGui::Combo("##clothes-category", &state.categoryIndex, kNames, Clothes::kCategoryCount)) {
    // The old choice belongs to another category; -1 also disables "Wear selected" below.
    state.selectedIndex = -1;
  }
  ImGui::SetNextItemWidth(-1.0f);
  if (ImGui::InputTextWithHint("##clothes-search", "Search clothes...", state.search, sizeof state.search)) {
    state.selectedIndex = -1;
  }
  List(state);

  ImGui::BeginDisabled(state.selectedIndex < 0);
  if (TrainerUi::PrimaryButton("Wear selected")) {
    // The buttons here only leave a request in ClothesState; nothing is put on or taken off while
    // drawing.
    state.wearIndex = state.selectedIndex;
    state.status = "Applying outfit...";
  }
  ImGui::EndDisabled();
  const int32_t bodyPart = Clothes::kCategories[state.categoryIndex].bodyPart;
  if (Clothes::IsRemovable(bodyPart)) {
    TrainerUi::SameLineIfRoom(130.0f);
    if (TrainerUi::Button("Remove item")) state.removePart = bodyPart;
  }
  TrainerUi::SameLineIfRoom(160.0f);
  // There is nothing to restore until an outfit has been saved.
  ImGui::BeginDisabled(!state.saved);
  if (TrainerUi::Button("Restore outfit")) state.restoreRequested = true;
  ImGui::EndDisabled();
  TrainerUi::StatusBox(state.status, 2);
}

}  // namespace ClothesPage
