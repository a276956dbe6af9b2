// Index
//   [SECTION] State
//   [SECTION] The browser
//   [SECTION] The page
#include "trainer/pages/WeaponsPage.h"

#include <algorithm>
#include <cstdio>

#include "host/GameOperations.h"
#include "host/Text.h"
#include "imgui.h"
#include "trainer/actions/PageSelections.h"
#include "trainer/actions/PersistentEffects.h"
#include "trainer/catalogues/WeaponTable.h"
#include "trainer/menu/TrainerIcons.h"
#include "trainer/menu/TrainerUi.h"
#include "trainer/pages/MenuPages.h"

namespace MenuPages {
namespace {

// [SECTION] State

// Kept for the run; the selection and the amount live in PageSelections, which the actions
// share.
char g_search[80] = "";
// Text of the last action, cut to fit by snprintf. It is not cleared when it expires;
// WeaponsStatus stops showing it by the clock.
char g_status[64] = "";
// The ImGui time, in seconds, at which the status ends. At 0.0 the status is empty from the start,
// as the clock is never below that.
double g_statusUntil = 0.0;
constexpr double kStatusSeconds = 3.0;

constexpr int32_t kFirstThrown = 16;  // grenade: the first type given with ammunition
constexpr int32_t kParachute = 46;

const ImVec4 kAccent(0.97f, 0.66f, 0.16f, 1.0f);
const ImVec4 kText(0.94f, 0.91f, 0.84f, 1.0f);

// [SECTION] The browser

void DrawRow(const WeaponBrowserRow& row, int index, int32_t* selected, bool appearing) {
  // The rows all use the label "##choose", so the pushed index is what keeps their ids apart.
  ImGui::PushID(index);
  // The position is taken before the Selectable, which moves the cursor on; icon, name and mark
  // are then painted over the row relative to it.
  const ImVec2 q = ImGui::GetCursorScreenPos();
  const float a = ImGui::GetContentRegionAvail().x;
  const bool isSelected = index == *selected;
  if (ImGui::Selectable("##choose", isSelected, 0, ImVec2(a, 36))) *selected = index;
  // Scrolls only on the frame the list appears. Doing it each frame would pull the list back
  // whenever the user scrolled away.
  if (isSelected && appearing) ImGui::SetScrollHereY(0.5f);
  ImDrawList* draw = ImGui::GetWindowDrawList();
  if (row.icon) {
    draw->AddImage(reinterpret_cast<ImTextureID>(static_cast<uintptr_t>(row.icon)), ImVec2(q.x + 5, q.y + 4),
                   ImVec2(q.x + 33, q.y + 32), ImVec2(0, 0), ImVec2(1, 1), IM_COL32(225, 219, 204, 225));
  }
  const ImU32 colour = ImGui::GetColorU32(isSelected ? kAccent : kText);
  // The name is cut 19 units before the right edge to leave room for the mark of the selected row:
  // in a row 200 wide the text ends at 181 and the "<" starts at 183.
  const ImVec4 clip(q.x, q.y, q.x + a - 19, q.y + 36);
  draw->AddText(ImGui::GetFont(), ImGui::GetFontSize(), ImVec2(q.x + 44, q.y + 9), colour, row.name, nullptr, 0.0f,
                &clip);
  if (isSelected) draw->AddText(ImVec2(q.x + a - 17, q.y + 9), colour, "<");
  ImGui::PopID();
}

// The filter: the search text in lower case.
void DrawSearch(char (&filter)[sizeof g_search]) {
  ImGui::PushItemWidth(-1.0f);
  ImGui::InputTextWithHint("##weapon-search", "Search weapons...", g_search, sizeof g_search);
  ImGui::PopItemWidth();
  size_t i = 0;
  // The parameter's type forces filter to be as large as g_search. The field keeps its text
  // terminated, so i stops at 79 at most and the closing zero still fits.
  for (; g_search[i]; ++i) filter[i] = Text::Lower(g_search[i]);
  filter[i] = '\0';
}

// Draws the rows that match the filter. Their index j counts the hidden rows too, so the selection
// means the same weapon whatever is searched for, and it stays selected while filtered out.
void DrawList(const WeaponBrowserRow* rows, int count, int32_t* selected, const char* filter, float height) {
  ImGui::TextUnformatted("Choose a weapon");
  ImGui::BeginChild("##weapons", ImVec2(0, height));
  // Asked inside the child, so it tells when the list itself appears, such as on opening the tab.
  const bool appearing = ImGui::IsWindowAppearing();
  bool any = false;
  for (int j = 0; j < count; ++j) {
    if (!WeaponMatches(rows[j].name, filter)) continue;
    any = true;
    DrawRow(rows[j], j, selected, appearing);
  }
  if (!any) ImGui::TextWrapped("No matching weapons. Try another name.");
  // ImGui requires EndChild after each BeginChild, whatever that returned, so it stands outside
  // any condition.
  ImGui::EndChild();
}

// Draws the right-hand column for the selected weapon. Amount and infinite ammo are changed
// through the pointers; the result only says whether Give Weapon was pressed.
bool DrawApply(const WeaponBrowserRow& row, int32_t* ammo, bool* infiniteAmmo) {
  ImGui::TextUnformatted("Selected weapon");
  TrainerUi::Heading(row.name, 26);
  ImGui::Spacing();
  if (row.usesAmmo) {
    TrainerUi::IntField("Ammunition", ammo, 185, 30);
    *ammo = std::clamp(*ammo, 1, WeaponTable::MaxAmmo);
    ImGui::PushID("ammo-presets");
    if (TrainerUi::SmallButton("30")) *ammo = 30;
    TrainerUi::SameLineIfRoom(55);
    if (TrainerUi::SmallButton("120")) *ammo = 120;
    TrainerUi::SameLineIfRoom(60);
    if (TrainerUi::SmallButton("999")) *ammo = 999;
    ImGui::PopID();
    ImGui::Spacing();
  } else {
    ImGui::TextUnformatted("No ammunition needed");
  }
  // The press is kept until the end so that the checkbox below is still drawn on that frame.
  const bool give = TrainerUi::PrimaryButton("Give Weapon");
  ImGui::Spacing();
  TrainerUi::Checkbox("Infinite Ammo", infiniteAmmo);
  return give;
}

}  // namespace

// Tries the filter at each position of the name. "le" in "Rifle" fails at R, i and f, then matches
// l and e and reaches the filter's end, which is the hit. Only the name is lowered here, so a
// capital in the filter would never match.
bool WeaponMatches(const char* name, const char* filter) {
  if (!filter[0]) return true;
  for (const char* start = name; *start; ++start) {
    const char* a = start;
    const char* b = filter;
    while (*a && *b && Text::Lower(*a) == *b) ++a, ++b;
    if (!*b) return true;
  }
  return false;
}

const char* WeaponsStatus() { return ImGui::GetTime() < g_statusUntil ? g_status : ""; }

// Types 0 to 15 give false, 16 gives true, and 46 is taken out again because it lies above the
// first thrown type.
bool UsesAmmo(int32_t weaponType) { return weaponType >= kFirstThrown && weaponType != kParachute; }

int WeaponBrowser(const WeaponBrowserRow* rows, int count, int32_t* selected, int32_t* ammo, bool* infiniteAmmo) {
  // An empty list must leave before the clamp: with count 0 the upper bound would be -1, below the
  // lower one, which std::clamp does not allow, and rows[*selected] would have no element.
  if (count <= 0) return WeaponNone;
  *selected = std::clamp(*selected, 0, count - 1);
  int code = WeaponNone;
  char filter[sizeof g_search];
  DrawSearch(filter);
  // Keeps 110 units free below, within limits: 400 available gives 290, and a small window still
  // gets 175.
  const float listHeight = std::clamp(ImGui::GetContentRegionAvail().y - 110, 175.0f, 355.0f);
  if (ImGui::BeginTable("##weapon-browser", 2, ImGuiTableFlags_SizingStretchProp)) {
    ImGui::TableSetupColumn("Choose", ImGuiTableColumnFlags_WidthStretch, 0.55f);
    ImGui::TableSetupColumn("Apply", ImGuiTableColumnFlags_WidthStretch, 0.45f);
    ImGui::TableNextColumn();
    // The list comes before the right-hand column, so a row clicked now is already the one shown
    // and given there in the same frame.
    DrawList(rows, count, selected, filter, listHeight);
    ImGui::TableNextColumn();
    if (DrawApply(rows[*selected], ammo, infiniteAmmo)) code = WeaponGive;
    ImGui::EndTable();
  }
  TrainerUi::SectionBreak();
  if (ImGui::CollapsingHeader("Loadouts & inventory")) {
    const struct {
      const char* label;
      int code;
      float room;  // asked beside it before the next, 0: the row ends
    } buttons[] = {{"Weapon Set 1", WeaponSet1, 150}, {"Weapon Set 2", WeaponSet2, 150}, {"Weapon Set 3", WeaponSet3, 0},
                   {"Give All Weapons", WeaponGiveAll, 190}, {"Remove All Weapons", WeaponRemoveAll, 0}};
    for (const auto& button : buttons) {
      if (TrainerUi::Button(button.label)) code = button.code;
      // The room is that of the next button, not of this one: 150 after "Weapon Set 1" is for
      // "Weapon Set 2".
      if (button.room > 0) TrainerUi::SameLineIfRoom(button.room);
    }
  }
  return code;
}

// [SECTION] The page

void WeaponsPage() {
  const HostAddr ped = Host::FindPlayerPed();
  if (!ped) {
    ImGui::TextUnformatted("No player ped found.");
    return;
  }
  // Made anew each frame from the table; the browser uses the rows during its call and keeps no
  // pointer to them.
  WeaponBrowserRow rows[WeaponTable::Count];
  for (int i = 0; i < WeaponTable::Count; ++i) {
    const WeaponRow& weapon = WeaponTable::Rows[i];
    rows[i] = {weapon.name, weapon.type, TrainerIcons::WeaponIcon(weapon.type), UsesAmmo(weapon.type)};
  }
  PageSelections& selections = PageSelections::Get();
  const int code = WeaponBrowser(rows, WeaponTable::Count, &selections.weaponRow, &selections.weaponAmmo,
                                 &PersistentFlags::Get().infiniteAmmo);
  const uint32_t ammo = WeaponTable::ClampAmmo(selections.weaponAmmo);
  // The subscript relies on WeaponBrowser having clamped weaponRow to the table, so this line must
  // stay after that call.
  const WeaponBrowserRow& row = rows[selections.weaponRow];
  switch (code) {
    // A weapon without ammunition is given with an amount of 1, whatever number was last set for
    // another weapon.
    case WeaponGive: Host::GiveWeapon(ped, row.type, row.usesAmmo ? ammo : 1); break;
    case WeaponSet1: Host::RunCheat(HostCheat::WeaponSet1); break;
    case WeaponSet2: Host::RunCheat(HostCheat::WeaponSet2); break;
    case WeaponSet3: Host::RunCheat(HostCheat::WeaponSet3); break;
    case WeaponGiveAll:
      // The same amount goes to every type here, those without ammunition included, unlike the
      // single give above.
      for (const WeaponRow& weapon : WeaponTable::Rows) Host::GiveWeapon(ped, weapon.type, ammo);
      break;
    case WeaponRemoveAll: Host::ClearWeapons(ped); break;
    default: break;
  }
  if (code == WeaponGive) {
    std::snprintf(g_status, sizeof g_status, "Added %s", row.name);
  } else if (code == WeaponRemoveAll) {
    std::snprintf(g_status, sizeof g_status, "Weapons removed");
  } else if (code != WeaponNone) {
    std::snprintf(g_status, sizeof g_status, "Loadout applied");
  }
  // Each press restarts the time: pressed at second 10, the message shows until 13. A frame
  // without a press leaves the earlier message running.
  if (code != WeaponNone) g_statusUntil = ImGui::GetTime() + kStatusSeconds;
  TrainerUi::StatusBox(WeaponsStatus(), 1);
}

}  // namespace MenuPages
