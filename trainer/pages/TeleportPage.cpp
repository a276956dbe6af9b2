// The menu's "Teleport" tab. The destinations' lower-case names, which the search runs on,
// are made once: the list never changes once built.
#include "trainer/pages/TeleportPage.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "host/GameOperations.h"
#include "imgui.h"
#include "trainer/actions/PageSelections.h"
#include "trainer/actions/QuickTools.h"
#include "trainer/actions/TrainerRandom.h"
#include "trainer/actions/TravelState.h"
#include "trainer/menu/TrainerUi.h"
#include "trainer/travel/TravelDestinations.h"

namespace TeleportPage {
namespace {

// Search text as typed; DestinationList compares with a lowered copy so that the field keeps the
// user's capitals.
char g_search[80] = "";
bool g_placeOnGround = true;

// Gives the lowered names in the order of the destinations, so names[i] belongs to
// destinations[i]. Only a different count makes them anew, which is enough because the list is
// fixed once built.
const std::vector<std::string>& LowerNames(const std::vector<TravelDestination>& destinations) {
  static std::vector<std::string> names;
  if (names.size() != destinations.size()) {
    names.clear();
    for (const TravelDestination& destination : destinations) {
      std::string name = destination.name;
      // std::tolower is undefined for negative values other than EOF, and a plain char above 127
      // may be negative, hence the cast to unsigned char first.
      for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      names.push_back(std::move(name));
    }
  }
  return names;
}

// Both callers pass an element of the destinations list, so the zone's address points into that
// list and not into a local copy.
void TravelToDestination(HostAddr ped, const TravelDestination& destination) {
  TravelState::Start(ped, {destination.x, destination.y, destination.z}, true, &destination.zone);
}

void DestinationList(HostAddr ped, PageSelections& selections) {
  const std::vector<TravelDestination>& destinations = TravelDestinations::List();
  const std::vector<std::string>& names = LowerNames(destinations);
  char search[sizeof g_search];
  // The whole buffer is lowered, bytes after the terminator included, which changes nothing for
  // strstr. The last byte is then set to zero so the search text ends within the array in every
  // case.
  for (size_t i = 0; i < sizeof search; ++i) {
    search[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(g_search[i])));
  }
  search[sizeof search - 1] = '\0';
  // Leaves 125 units below the list for the controls that follow, within limits: 300 available
  // gives a list of 175, 200 would give 75 and is raised to 100.
  const float height = std::clamp(ImGui::GetContentRegionAvail().y - 125.0f, 100.0f, 280.0f);
  if (ImGui::BeginListBox("##LocationListBox", ImVec2(-FLT_MIN, height))) {
    for (size_t i = 0; i < destinations.size(); ++i) {
      // An empty search shows all. Skipped entries still count in i, so the stored selection is an
      // index into the full list and stays right when the search changes.
      if (search[0] && !std::strstr(names[i].c_str(), search)) continue;
      const int32_t index = static_cast<int32_t>(i);
      // The index serves as the ImGui id, so two destinations with the same name would still be
      // separate rows.
      ImGui::PushID(index);
      if (ImGui::Selectable(destinations[i].name.c_str(), index == selections.selectedDestination)) {
        selections.selectedDestination = index;
        // The coordinates are copied to the custom fields too, so a chosen place can be the
        // starting point for a small adjustment there.
        selections.customX = destinations[i].x;
        selections.customY = destinations[i].y;
        selections.customZ = destinations[i].z;
      }
      ImGui::PopID();
    }
    ImGui::EndListBox();
  }
  const int32_t count = static_cast<int32_t>(destinations.size());
  // The stored index may lie outside the list, for example below zero; it is checked here before
  // it is used as a subscript.
  const bool selected = selections.selectedDestination >= 0 && selections.selectedDestination < count;
  ImGui::BeginDisabled(!selected);
  if (TrainerUi::Button("Travel to selected") && selected) {
    TravelToDestination(ped, destinations[static_cast<size_t>(selections.selectedDestination)]);
  }
  ImGui::EndDisabled();
  TrainerUi::SameLineIfRoom(150.0f);
  ImGui::BeginDisabled(count == 0);
  if (TrainerUi::Button("Surprise me") && count > 0) {
    // Only the index changes here; the custom coordinates keep their values, unlike after a click
    // in the list.
    selections.selectedDestination = static_cast<int32_t>(TrainerRandom::Below(static_cast<uint32_t>(count)));
    TravelToDestination(ped, destinations[static_cast<size_t>(selections.selectedDestination)]);
  }
  ImGui::EndDisabled();
}

void CustomCoordinates(HostAddr ped, PageSelections& selections) {
  if (!ImGui::CollapsingHeader("Custom coordinates")) return;
  // InputFloat3 needs three floats in a row, so the fields go through an array and are copied back
  // only when it reports an edit.
  float coordinates[3] = {selections.customX, selections.customY, selections.customZ};
  if (ImGui::InputFloat3("X / Y / Z", coordinates, "%.3f")) {
    selections.customX = coordinates[0];
    selections.customY = coordinates[1];
    selections.customZ = coordinates[2];
  }
  ImGui::Checkbox("Place on ground", &g_placeOnGround);
  if (TrainerUi::Button("Travel to coordinates")) {
    // With ground placement on, the typed height is not used: kFromAbove takes its place and the
    // same flag goes to Start. With it off, customZ is passed on as typed.
    const float z = g_placeOnGround ? TravelState::kFromAbove : selections.customZ;
    TravelState::Start(ped, {selections.customX, selections.customY, z}, g_placeOnGround, nullptr);
  }
  TrainerUi::SameLineIfRoom(160.0f);
  // Fills the fields only; the player moves when "Travel to coordinates" is pressed.
  if (TrainerUi::Button("Use Current Position")) {
    const GameVector position = Host::EntityPosition(ped);
    selections.customX = position.x;
    selections.customY = position.y;
    selections.customZ = position.z;
  }
}

}  // namespace

void Draw() {
  const HostAddr ped = Host::FindPlayerPed();
  if (!ped) {
    TrainerUi::StatusBox("Load a game to travel.", 2);
    return;
  }
  PageSelections& selections = PageSelections::Get();
  // While a travel is pending everything down to the last EndDisabled is off, so no second one can
  // be started from here. The inner BeginDisabled calls can only add to this, since ImGui does not
  // re-enable inside a disabled block.
  ImGui::BeginDisabled(TravelState::IsPending());
  if (TrainerUi::PrimaryButton("Teleport to waypoint")) TravelState::ToWaypoint();
  TrainerUi::SameLineIfRoom(100.0f);
  const GoBackRecord& back = TravelState::GoBack();
  // Going back is offered only from the interior the record was made for; in another one the
  // button stays off even though a record exists.
  ImGui::BeginDisabled(!back.available || Host::EntityInterior(ped) != back.previousInterior);
  if (TrainerUi::Button("Go Back")) QuickTools::Run("Go Back");
  ImGui::EndDisabled();
  TrainerUi::StatusBox(TravelState::Message(), 2);
  TrainerUi::SectionBreak();
  ImGui::SetNextItemWidth(-1.0f);
  ImGui::InputTextWithHint("##location-search", "Search cities, districts and landmarks...", g_search, sizeof g_search);
  DestinationList(ped, selections);
  CustomCoordinates(ped, selections);
  ImGui::EndDisabled();
}

}  // namespace TeleportPage
