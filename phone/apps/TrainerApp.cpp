// Index
//   [SECTION] The export family
//   [SECTION] Pages
//   [SECTION] The screen
#include "phone/apps/TrainerApp.h"

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "host/Log.h"
#include "host/Platform.h"
#include "phone/kit/Palette.h"
#include "phone/kit/PhoneCanvas.h"
#include "phone/kit/PhoneUi.h"
#include "phone/shell/PhoneState.h"
#include "phone/shell/ShellGlobals.h"
#include "trainer/TrainerExports.h"

namespace TrainerApp {

// [SECTION] The export family

namespace {

// The plug-in's own trainer's exports, until a standalone trainer's are looked up.
constexpr EntryPoints kLinkedEntries = {OstrelleTrainerActionCount, OstrelleTrainerActionLabel,
                                        OstrelleTrainerActionGroup, OstrelleTrainerActionState,
                                        OstrelleTrainerActionRun,   OstrelleTrainerListCount,
                                        OstrelleTrainerListName,    OstrelleTrainerListPick};
EntryPoints g_entries = kLinkedEntries;
bool g_lookedUp = false;

template <typename Fn>
void Take(Fn& slot, const char* name) {
  slot = reinterpret_cast<Fn>(Platform::FindModuleExport(kTrainerModule, name));
}

// Once, at the first draw: a standalone trainer loaded by then serves the app for the run;
// one loaded later is never looked for, and the app never loads it itself.
void LookUp() {
  if (g_lookedUp) return;
  g_lookedUp = true;
  if (!Platform::IsModuleLoaded(kTrainerModule)) return;
  Take(g_entries.actionCount, "OstrelleTrainerActionCount");
  Take(g_entries.actionLabel, "OstrelleTrainerActionLabel");
  Take(g_entries.actionGroup, "OstrelleTrainerActionGroup");
  Take(g_entries.actionState, "OstrelleTrainerActionState");
  Take(g_entries.actionRun, "OstrelleTrainerActionRun");
  Take(g_entries.listCount, "OstrelleTrainerListCount");
  Take(g_entries.listName, "OstrelleTrainerListName");
  Take(g_entries.listPick, "OstrelleTrainerListPick");
}

bool Complete(const EntryPoints& e) {
  return e.actionCount && e.actionLabel && e.actionGroup && e.actionState && e.actionRun && e.listCount &&
         e.listName && e.listPick;
}

}  // namespace

const EntryPoints& Entries() { return g_entries; }

// [SECTION] Pages

namespace {

using Palette::kWhite;
constexpr uint8_t kCentre = 0;
constexpr float kTop = 64.0f;
constexpr float kBottom = 480.0f;
constexpr float kRow = 44.0f;
constexpr uint64_t kNoticeMs = 2500;

constexpr const char* kListNames[3] = {"Spawn a Vehicle", "Get a Weapon", "Change Character"};
// Actions that need an argument the phone cannot give, or that the pick lists serve.
constexpr const char* kExcluded[8] = {"Spawn Vehicle",  "Set Skin",        "Give Weapon",     "Teleport",
                                      "Play Animation", "Play Sequence", "Add To Sequence", "Clear Sequence"};

// The group names of this frame, pointers into the trainer's table (valid while it lives);
// the vector keeps its room, so a frame allocates nothing once warm.
std::vector<const char*> g_groups;
std::vector<int32_t> g_members;  // the open group's actions, the same way
std::string g_noticeText;

TextStyle Style(float size, uint32_t colour, uint8_t align) {
  return TextStyle{.size = size, .colour = colour, .align = align, .edge = 1};
}

// A text of another module's table: a null one reads as empty.
const char* Text(const char* text) { return text ? text : ""; }

bool Excluded(const char* label) {
  for (const char* name : kExcluded) {
    if (std::strcmp(label, name) == 0) return true;
  }
  return false;
}

bool Visible(float y) { return y > -kRow && y < kBottom; }

void ResetScroll() {
  g_phone.scrollOffset[ScreenId::Trainer] = 0;
  g_phone.scrollVelocity[ScreenId::Trainer] = 0;
}

void ToTop() {
  g_trainerApp.trainerGroup.clear();
  g_trainerApp.trainerList = -1;
  ResetScroll();
}

void Notice(std::string_view text, const char* tail) {
  std::string toast(text);
  toast += tail;
  PhoneUi::ShowToast(toast);
}

// Returns y after the last row.
float NotRunning(float y0) {
  PhoneCanvas::Text(160, y0 + 40, "The trainer is not running", Style(18, kWhite, kCentre));
  return y0 + 110 +
         PhoneUi::Paragraph(y0 + 110,
                            "It starts once you are in the game. If it still does not, ostrelle-phone.log says why.",
                            Shell().theme.grey);
}

float Top(const EntryPoints& e, int32_t count, float y0) {
  PhoneCanvas::Sprite("brand_ostrelle", 132, y0, 56, 56, kWhite);
  PhoneCanvas::Text(160, y0 + 62, "Ostrelle Trainer", Style(22, kWhite, kCentre));
  float y = y0 + 98;
  for (int32_t list = 0; list < 3; ++list, y += kRow) {
    if (PhoneUi::IconRow(y, nullptr, kListNames[list], {}, list == 0, list == 2, true)) {
      g_trainerApp.trainerList = list;
      ResetScroll();
    }
  }
  y += 22;
  g_groups.clear();
  for (int32_t i = 0; i < count; ++i) {
    const char* group = Text(e.actionGroup(i));
    if (!*group) continue;
    bool seen = false;
    for (const char* known : g_groups) seen = seen || std::strcmp(known, group) == 0;
    if (!seen) g_groups.push_back(group);
  }
  for (size_t k = 0; k < g_groups.size(); ++k, y += kRow) {
    if (PhoneUi::IconRow(y, nullptr, g_groups[k], {}, k == 0, k + 1 == g_groups.size(), true)) {
      g_trainerApp.trainerGroup = g_groups[k];
      ResetScroll();
    }
  }
  return y;
}

float Group(const EntryPoints& e, int32_t count, float y0) {
  const std::string& open = g_trainerApp.trainerGroup;
  // The members first, so the last row knows it closes the group.
  g_members.clear();
  for (int32_t i = 0; i < count; ++i) {
    const char* group = e.actionGroup(i);
    if (open == Text(group) && !Excluded(Text(e.actionLabel(i)))) g_members.push_back(i);
  }
  float y = y0;
  for (size_t n = 0; n < g_members.size(); ++n, y += kRow) {
    const int32_t i = g_members[n];
    const int32_t state = e.actionState(i);
    if (!Visible(y)) continue;
    const char* label = Text(e.actionLabel(i));
    const char* value = state > 0 ? "On" : state == 0 ? "Off" : "";
    if (PhoneUi::IconRow(y, nullptr, label, value, n == 0, n + 1 == g_members.size(), true)) {
      const std::string name = label;  // the run may rebuild what the pointer names
      e.actionRun(i);
      Log::Print("phone: trainer - %s", name.c_str());
      // A toggle shows its new state on the row from the next frame instead.
      if (state < 0) Notice(name, ".");
    }
  }
  return y;
}

float List(const EntryPoints& e, int32_t list, float y0) {
  const int32_t entries = e.listCount(list);
  float y = y0;
  for (int32_t k = 0; k < entries; ++k, y += kRow) {
    if (!Visible(y)) continue;
    const char* name = Text(e.listName(list, k));
    if (PhoneUi::IconRow(y, nullptr, name, {}, k == 0, k + 1 == entries, true)) {
      const std::string picked = name;
      e.listPick(list, k);
      Log::Print("phone: trainer - %s: %s", kListNames[list], picked.c_str());
      Notice(picked, list == 0 ? " is here." : ".");
    }
  }
  return y;
}

// The app's own notice at the foot of the screen, beside the phone's common toast.
void NoticePanel() {
  const PhoneState& p = g_phone;
  const uint64_t now = Platform::TickCount64();
  if (p.toastText.empty() || !p.toastTick || now < p.toastTick || now - p.toastTick >= kNoticeMs) return;
  const TextStyle style = Style(15, kWhite, kCentre);
  PhoneCanvas::FillRect(14, 420, 292, 40, Shell().theme.panelDark);
  PhoneCanvas::Ellipsize(p.toastText, 270, style, g_noticeText);
  PhoneCanvas::Text(160, 430, g_noticeText, style);
}

}  // namespace

// [SECTION] The screen

void Screen() {
  LookUp();
  const EntryPoints& e = g_entries;
  PhoneUi::Wallpaper(0xFF6E6E6E);
  PhoneCanvas::FillRect(0, 0, 320, 480, 0x96000000);
  const int32_t count = Complete(e) ? e.actionCount() : 0;
  const float y0 = PhoneUi::KineticScroll(kTop, kBottom) + 16;
  const char* title = "Trainer";
  const char* back = nullptr;
  float y = y0;
  if (count <= 0) {
    y = NotRunning(y0);
  } else if (g_trainerApp.trainerList >= 0 && g_trainerApp.trainerList < 3) {
    title = kListNames[g_trainerApp.trainerList];
    back = "Trainer";
    y = List(e, g_trainerApp.trainerList, y0);
  } else if (!g_trainerApp.trainerGroup.empty()) {
    title = g_trainerApp.trainerGroup.c_str();
    back = "Trainer";
    y = Group(e, count, y0);
  } else {
    y = Top(e, count, y0);
  }
  PhoneUi::ScrollArea(kTop, kBottom, (y + 20 - y0) + 16);
  NoticePanel();
  PhoneCanvas::FlushText();
  PhoneUi::StatusBar();
  // The title may be the open group's own text, which back clears: the bar draws first.
  if (PhoneUi::NavBar(title, back, nullptr) < 0) ToTop();
}

}  // namespace TrainerApp

TrainerAppState g_trainerApp;

void TrainerApp::ResetState() {
  g_trainerApp = TrainerAppState{};
  TrainerApp::g_entries = TrainerApp::kLinkedEntries;
  TrainerApp::g_lookedUp = false;
  TrainerApp::g_groups.clear();
  TrainerApp::g_members.clear();
  TrainerApp::g_noticeText.clear();
}
