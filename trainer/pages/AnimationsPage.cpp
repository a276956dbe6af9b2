// Index
//   [SECTION] The animation list
//   [SECTION] The page
//   [SECTION] Settings, the sequence builder and the shortcuts
#include "trainer/pages/AnimationsPage.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "host/GameOperations.h"
#include "host/Text.h"
#include "imgui.h"
#include "trainer/actions/AnimationHotkeys.h"
#include "trainer/animation/AnimationCatalogue.h"
#include "trainer/animation/AnimationSequencer.h"
#include "trainer/animation/AnimationSettings.h"
#include "trainer/menu/TrainerUi.h"
#include "trainer/pages/PlaybackPanel.h"

namespace {

// [SECTION] The animation list

constexpr size_t kFilterSize = sizeof AnimationSettings{}.filter;
// Longest name CopyName writes, terminator not counted, however large the destination is.
constexpr size_t kNameCut = 31;

// Made once from the catalogue, and the filtered rows made again only when the filter
// changes: the page is drawn every frame over some twenty thousand rows.
struct AnimationRows {
  // Entry i here, in lower and in the catalogue is the same animation.
  std::vector<std::string> display;  // "library / animation"
  // The display text in lower case, kept so that a search need not convert every row again.
  std::vector<std::string> lower;
  // Catalogue indices of the matching rows, in ascending order.
  std::vector<int32_t> filtered;
  // The lower-cased filter that filtered was made for; it means nothing while filteredValid is
  // false.
  char filter[kFilterSize] = "";
  bool filteredValid = false;
};

AnimationRows g_list;

// Compares only the number of entries, so it relies on the catalogue not changing its contents
// while keeping its size. Making the rows again also marks the filtered list as out of date.
void Rebuild(const std::vector<AnimationEntry>& catalogue) {
  if (g_list.display.size() == catalogue.size()) return;
  g_list.display.clear();
  g_list.lower.clear();
  g_list.display.reserve(catalogue.size());
  g_list.lower.reserve(catalogue.size());
  for (const AnimationEntry& entry : catalogue) {
    g_list.display.push_back(entry.library + " / " + entry.animation);
    g_list.lower.push_back(Text::ToLower(g_list.display.back()));
  }
  // Room for every row, so that refilling the list for a new filter does not allocate.
  g_list.filtered.reserve(catalogue.size());
  g_list.filteredValid = false;
}

// Finds the filter anywhere in "library / animation", ignoring case. The text can span the
// separator: "D / w" becomes "d / w" and matches an entry shown as "PED / WALK".
void Filter(const char* filter) {
  char lower[kFilterSize];
  size_t length = 0;
  for (; filter[length] && length + 1 < kFilterSize; ++length) lower[length] = Text::Lower(filter[length]);
  lower[length] = '\0';
  // The flag is needed besides the comparison: on the first call an empty filter equals the stored
  // empty one although no rows have been listed yet.
  if (g_list.filteredValid && std::strcmp(lower, g_list.filter) == 0) return;
  std::memcpy(g_list.filter, lower, length + 1);
  g_list.filtered.clear();
  for (size_t i = 0; i < g_list.lower.size(); ++i) {
    // An empty filter keeps every row without searching.
    if (!length || g_list.lower[i].find(lower) != std::string::npos) g_list.filtered.push_back(static_cast<int32_t>(i));
  }
  g_list.filteredValid = true;
}

// Cuts to 31 characters or to what fits, whichever is shorter, and always terminates. A 40
// character name into 64 bytes keeps 31. The capacity must be at least 1, or capacity - 1 wraps
// around.
void CopyName(char* out, size_t capacity, const std::string& name) {
  const size_t length = std::min({name.size(), kNameCut, capacity - 1});
  std::memcpy(out, name.data(), length);
  out[length] = '\0';
}

void DrawList(const std::vector<AnimationEntry>& catalogue, AnimationSettings& settings) {
  // Leaves 365 for the controls below, within limits: 500 of room gives a list 135 high, 700 stops
  // at 220 and 400 is raised to 100.
  const float height = std::clamp(ImGui::GetContentRegionAvail().y - 365.0f, 100.0f, 220.0f);
  // EndListBox is due only when BeginListBox returned true.
  if (!ImGui::BeginListBox("##AnimListBox", ImVec2(-FLT_MIN, height))) return;
  // Must come before Filter, which searches the rows made here and notices that they are new.
  Rebuild(catalogue);
  Filter(settings.filter);
  ImGuiListClipper clipper;
  // Only the rows scrolled into view are submitted, which keeps the long list cheap. The clipper
  // counts on rows of equal height.
  clipper.Begin(static_cast<int>(g_list.filtered.size()));
  while (clipper.Step()) {
    for (int row = clipper.DisplayStart; row < clipper.DisplayEnd; ++row) {
      const int32_t index = g_list.filtered[static_cast<size_t>(row)];
      const AnimationEntry& entry = catalogue[static_cast<size_t>(index)];
      // Matched by name, not by a remembered row, so typing a name under "Animation settings"
      // moves the highlight too.
      const bool selected = entry.library == settings.library && entry.animation == settings.animation;
      // The catalogue index, not the row number, keeps an entry's identifier the same as the
      // filter changes and separates entries with equal text.
      ImGui::PushID(index);
      if (ImGui::Selectable(g_list.display[static_cast<size_t>(index)].c_str(), selected)) {
        CopyName(settings.library, sizeof settings.library, entry.library);
        CopyName(settings.animation, sizeof settings.animation, entry.animation);
      }
      ImGui::PopID();
    }
  }
  if (g_list.filtered.empty()) ImGui::TextDisabled("No matching animations.");
  ImGui::EndListBox();
}

// Copies the sequencer's state into the panel, lets the panel change its copy, then stores the
// play mode and carries out the one action returned.
void RunPanel(AnimationSettings& settings) {
  PlaybackPanelState panel;
  // 0 plays once, 1 loops, 2 holds the last frame; looping wins if both settings are on.
  panel.playMode = settings.loop ? 1 : settings.holdLastFrame ? 2 : 0;
  panel.active = AnimationSequencer::IsActive();
  panel.paused = AnimationSequencer::IsPaused();
  panel.currentTime = AnimationSequencer::CurrentTime();
  panel.totalTime = AnimationSequencer::TotalTime();
  panel.speed = AnimationSequencer::Speed();
  panel.position = 0.0f;
  const PlaybackAction action = PlaybackPanel::Draw(panel);
  // Stored before the action runs, so that Play uses the mode chosen in this frame. At most one of
  // the two settings is on afterwards.
  settings.loop = panel.playMode == 1;
  settings.holdLastFrame = panel.playMode == 2;
  switch (action) {
    case PlaybackAction::Play:
      AnimationSequencer::PlayStep(AnimationSettings::MakeStep(), settings.loop);
      break;
    case PlaybackAction::Stop:
      AnimationSequencer::Stop();
      break;
    case PlaybackAction::PauseOrResume:
      AnimationSequencer::SetPaused(!AnimationSequencer::IsPaused());
      break;
    case PlaybackAction::Restart:
      AnimationSequencer::Restart();
      break;
    case PlaybackAction::Seek:
      AnimationSequencer::SetPosition(panel.position);
      break;
    case PlaybackAction::Speed:
      AnimationSequencer::SetSpeed(panel.speed);
      break;
    case PlaybackAction::None:
      break;
  }
}

void DrawStatus() {
  char status[320];
  if (AnimationSequencer::IsLive()) {
    // The index counts from 0 and is shown from 1: index 2 of 5 steps reads "(3/5)". Text beyond
    // the buffer is cut.
    std::snprintf(status, sizeof status, "%s  (%zu/%zu)", AnimationSequencer::StatusText().c_str(),
                  AnimationSequencer::StepIndex() + 1, AnimationSequencer::StepCount());
  } else {
    std::snprintf(status, sizeof status, "%s", AnimationSequencer::StatusText().c_str());
  }
  TrainerUi::StatusBox(status, 2);
}

// [SECTION] Settings, the sequence builder and the shortcuts

void DrawSettings(AnimationSettings& settings) {
  if (!ImGui::CollapsingHeader("Animation settings")) return;
  ImGui::TextUnformatted("Library");
  // Edits the same buffers a click in the list fills, so a name can be entered without being in
  // the catalogue.
  ImGui::InputText("##Library", settings.library, sizeof settings.library);
  ImGui::TextUnformatted("Animation name");
  ImGui::InputText("##Animation", settings.animation, sizeof settings.animation);
  ImGui::TextUnformatted("Blend speed");
  ImGui::InputFloat("##Blend", &settings.blend, 0.0f, 0.0f, "%.3f");
  TrainerUi::IntField("Duration in milliseconds (-1 = automatic)", &settings.durationMs, 190, 0);
  TrainerUi::Checkbox("Lock X", &settings.lockX);
  TrainerUi::SameLineIfRoom(180);
  TrainerUi::Checkbox("Lock Y", &settings.lockY);
}

void DrawBuilder(AnimationSettings& settings) {
  if (!ImGui::CollapsingHeader("Sequence builder")) return;
  ImGui::TextDisabled("Plays back to back, in order.");
  std::vector<SequenceStep>& builder = settings.builder;
  if (builder.empty()) ImGui::TextDisabled("(empty - use \"Add To Sequence\" above)");
  int removed = -1;
  for (size_t i = 0; i < builder.size(); ++i) {
    // Tells the rows' "Remove" buttons apart, as they share one label.
    ImGui::PushID(static_cast<int>(i));
    ImGui::Text("%d. %s / %s", static_cast<int>(i + 1), builder[i].library.c_str(), builder[i].animation.c_str());
    TrainerUi::SameLineIfRoom(180);
    if (TrainerUi::SmallButton("Remove") && removed < 0) removed = static_cast<int>(i);
    ImGui::PopID();
  }
  // Erased only after the loop, so that the rows are not shifted while they are being drawn.
  if (removed >= 0) builder.erase(builder.begin() + removed);
  TrainerUi::Checkbox("Loop Sequence", &settings.loopSequence);
  TrainerUi::SameLineIfRoom(180);
  // The button comes first in the condition so that it is drawn even when the builder is empty;
  // pressing it then does nothing.
  if (TrainerUi::PrimaryButton("Play Sequence") && !builder.empty()) {
    AnimationSequencer::PlaySequence(builder, settings.loopSequence);
  }
  TrainerUi::SameLineIfRoom(180);
  if (TrainerUi::Button("Clear Sequence")) builder.clear();
}

void DrawShortcuts(AnimationSettings& settings) {
  if (!ImGui::CollapsingHeader("Animation shortcuts (F5 - F8)")) return;
  for (int slot = 0; slot < AnimationHotkeys::kSlotCount; ++slot) {
    // Keeps the equally labelled buttons of the slots apart.
    ImGui::PushID(100 + slot);
    // Slot 0 is F5 and slot 3 is F8.
    ImGui::Text("F%d:", slot + 5);
    TrainerUi::SameLineIfRoom(180);
    const HotkeySlot& hotkey = AnimationHotkeys::Slot(slot);
    ImGui::TextUnformatted(hotkey.used ? hotkey.label.c_str() : "(unassigned)");
    TrainerUi::SameLineIfRoom(180);
    if (TrainerUi::SmallButton("Assign Anim")) {
      // A single animation is stored as a sequence of one step, with the page's loop setting.
      AnimationHotkeys::SetSlot(slot, std::string(settings.library) + " / " + settings.animation,
                                {AnimationSettings::MakeStep()}, settings.loop);
    }
    TrainerUi::SameLineIfRoom(180);
    // An empty builder leaves the slot as it was; "Clear" is the way to empty it.
    if (TrainerUi::SmallButton("Assign Sequence") && !settings.builder.empty()) {
      AnimationHotkeys::SetSlot(slot, "Sequence (" + std::to_string(settings.builder.size()) + " steps)",
                                settings.builder, settings.loopSequence);
    }
    TrainerUi::SameLineIfRoom(180);
    if (TrainerUi::SmallButton("Clear")) AnimationHotkeys::ClearSlot(slot);
    ImGui::PopID();
  }
}

}  // namespace

// [SECTION] The page

namespace AnimationsPage {

void Draw() {
  // Without a player the whole page is replaced by this line, including the settings and
  // shortcuts.
  if (!Host::FindPlayerPed()) {
    ImGui::TextDisabled("No player ped found.");
    return;
  }
  const std::vector<AnimationEntry>& catalogue = AnimationCatalogue::Get();
  AnimationSettings& settings = AnimationSettings::Get();
  ImGui::SetNextItemWidth(-1);
  ImGui::InputTextWithHint("##g_animFilter", "Search animations...", settings.filter, sizeof settings.filter);
  // Drawn before the selection text and the panel, so that a click in the list already counts for
  // both in the same frame.
  DrawList(catalogue, settings);
  ImGui::Text("Selected: %s", settings.animation);
  RunPanel(settings);
  // The button is drawn even when the builder is full; a press at the limit adds nothing.
  if (TrainerUi::Button("Add To Sequence") && settings.builder.size() < AnimationSettings::kMaxBuilderSteps) {
    settings.builder.push_back(AnimationSettings::MakeStep());
  }
  DrawStatus();
  DrawSettings(settings);
  TrainerUi::SectionBreak();
  DrawBuilder(settings);
  TrainerUi::SectionBreak();
  DrawShortcuts(settings);
}

}  // namespace AnimationsPage
