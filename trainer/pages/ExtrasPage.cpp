// Index
//   [SECTION] Saved tools
//   [SECTION] Just for fun
//   [SECTION] Combined world effects, the on-screen message, character effects
#include "trainer/pages/ExtrasPage.h"

#include "host/GameOperations.h"
#include "imgui.h"
#include "trainer/actions/CheatCombos.h"
#include "trainer/actions/QuickState.h"
#include "trainer/actions/QuickTools.h"
#include "trainer/menu/TrainerUi.h"

namespace {

// The message the player shouts, kept for the run (never saved). The game reads it while
// it shows it, so it lives as long as the program.
char g_shout[128] = "OSTRELLE TRAINER WAS HERE";
constexpr uint32_t kShoutMs = 2500;

// [SECTION] Saved tools

struct SavedTool {
  // The row's caption. The two names after it serve both as button captions and as the tool names
  // QuickTools::Run is given.
  const char* item;
  const char* save;
  const char* recall;
  // Asked again in each frame the table is drawn, so the row follows the quick state without a
  // copy of its own.
  bool (*saved)();
};

// A negative rideModel means no vehicle is saved; model 0 would count as saved.
const SavedTool kSavedTools[] = {
    {"Location", "Save Location", "Recall Location", [] { return QuickState::Get().location.valid; }},
    {"Loadout", "Save Loadout", "Recall Loadout", [] { return QuickState::Get().loadoutSaved; }},
    {"Vehicle model", "Save Ride", "Recall Ride", [] { return QuickState::Get().rideModel >= 0; }},
};

// The caption is also the key handed to QuickTools::Run, so rewording a button means changing the
// name there as well.
void ToolButton(const char* tool) {
  if (TrainerUi::Button(tool)) QuickTools::Run(tool);
}

void DrawSavedTools() {
  TrainerUi::Heading("Saved tools", 26);
  // ImGui wants EndTable only after a BeginTable that returned true, hence the early return.
  if (!ImGui::BeginTable("##saved-tools", 3, ImGuiTableFlags_SizingStretchProp)) return;
  ImGui::TableSetupColumn("Item", ImGuiTableColumnFlags_WidthStretch, 1.4f);
  ImGui::TableSetupColumn("Save", ImGuiTableColumnFlags_WidthStretch, 1.0f);
  ImGui::TableSetupColumn("Recall", ImGuiTableColumnFlags_WidthStretch, 1.0f);
  for (const SavedTool& tool : kSavedTools) {
    // Read once, before the buttons: a click on Save may change the answer halfway through the
    // row, and the text and the disabled state should agree. Recall then opens up in the next
    // frame.
    const bool saved = tool.saved();
    ImGui::TableNextRow();
    ImGui::TableSetColumnIndex(0);
    ImGui::TextUnformatted(tool.item);
    ImGui::TextDisabled(saved ? "Saved" : "Nothing saved yet");
    ImGui::TableSetColumnIndex(1);
    ToolButton(tool.save);
    ImGui::TableSetColumnIndex(2);
    ImGui::BeginDisabled(!saved);
    ToolButton(tool.recall);
    ImGui::EndDisabled();
  }
  ImGui::EndTable();
}

// [SECTION] Just for fun

void DrawFun() {
  TrainerUi::SectionBreak();
  TrainerUi::Heading("Just for fun", 26);
  for (const char* tool : {"Random Ride", "Sunshine", "Stormy Night", "Beach Day", "Go Back"}) {
    ToolButton(tool);
    // Asked for after the last button too, so the NewLine below is needed to end the row before
    // the next section.
    TrainerUi::SameLineIfRoom(190);
  }
  ImGui::NewLine();
}

// [SECTION] Combined world effects, the on-screen message, character effects

void DrawCollapsed() {
  TrainerUi::SectionBreak();
  if (ImGui::CollapsingHeader("Combined world effects")) {
    ImGui::TextWrapped("These apply several world effects together.");
    const size_t count = sizeof CheatCombos::List / sizeof CheatCombos::List[0];
    for (size_t i = 0; i < count; ++i) {
      if (TrainerUi::Button(CheatCombos::List[i].label)) CheatCombos::Run(CheatCombos::List[i]);
      // Skipped after the last button, so that what follows starts on a line of its own.
      if (i + 1 < count) TrainerUi::SameLineIfRoom(180);
    }
  }
  TrainerUi::SectionBreak();
  if (ImGui::CollapsingHeader("On-screen message")) {
    ImGui::TextUnformatted("Message");
    // Edits the buffer in place; its 128 bytes include the terminator, which leaves 127 for the
    // text.
    ImGui::InputText("##ShoutText", g_shout, sizeof g_shout);
    TrainerUi::SameLineIfRoom(180);
    // Passes the buffer itself, so typing on while the message is up changes the very bytes the
    // game is reading.
    if (TrainerUi::Button("Shout")) Host::ShowHudMessage(g_shout, kShoutMs);
  }
  TrainerUi::SectionBreak();
  if (ImGui::CollapsingHeader("More character effects")) {
    // Pairs each caption with the game routine a click runs once. The loop below has the count 3
    // written in twice, so a new row here needs both changed.
    const struct {
      const char* label;
      HostAddr routine;
    } effects[] = {{"Elvis Lives", HostCheat::ElvisLives},
                   {"Love Conquers All", HostCheat::LoveConquersAll},
                   {"Ninja Outfit", HostCheat::NinjaOutfit}};
    for (size_t i = 0; i < 3; ++i) {
      if (TrainerUi::Button(effects[i].label)) Host::RunCheat(effects[i].routine);
      if (i + 1 < 3) TrainerUi::SameLineIfRoom(180);
    }
  }
}

}  // namespace

namespace ExtrasPage {

// The saved tools and the fun buttons are always open; the rarer effects follow under headers that
// start collapsed.
void Draw() {
  DrawSavedTools();
  DrawFun();
  DrawCollapsed();
}

}  // namespace ExtrasPage
