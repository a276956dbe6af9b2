// Index
//   [SECTION] The routine buttons
//   [SECTION] The page
#include "trainer/pages/VehiclesPage.h"

#include <algorithm>

#include "host/GameOperations.h"
#include "host/HostMemory.h"
#include "imgui.h"
#include "trainer/actions/PageSelections.h"
#include "trainer/actions/QuickTools.h"
#include "trainer/actions/VehicleSpawn.h"
#include "trainer/menu/TrainerUi.h"
#include "trainer/pages/MenuPages.h"
#include "trainer/pages/ModelBrowser.h"

namespace MenuPages {

// [SECTION] The routine buttons

const VehicleRoutineButton kSpecialVehicles[18] = {
    {"Tank", HostCheat::Tank, true},
    {"Hearse", HostCheat::Hearse, false},
    {"Trashmaster", HostCheat::Trashmaster, false},
    {"Dozer", HostCheat::Dozer, false},
    {"Quad", HostCheat::Quad, true},
    {"Golfcart", HostCheat::Golfcart, false},
    {"Monster Truck", HostCheat::MonsterTruck, false},
    {"Stunt Plane", HostCheat::StuntPlane, false},
    {"Parachute", HostCheat::Parachute, true},
    {"Jetpack", HostCheat::Jetpack, false},
    {"Hydra (Apache)", HostCheat::Hydra, true},
    {"Flyboy", HostCheat::Flyboy, false},
    {"Tanker Rig", HostCheat::TankerRig, false},
    {"Vortex Hovercraft", HostCheat::VortexHovercraft, false},
    {"Stock Car 1", HostCheat::StockCar1, true},
    {"Stock Car 2", HostCheat::StockCar2, false},
    {"Stock Car 3", HostCheat::StockCar3, false},
    {"Stock Car 4", HostCheat::StockCar4, false},
};

// The flags give a row of four and a row of two when the window is wide enough. The count of 6 is
// repeated where VehiclesPage draws the table, so the two change together.
const VehicleRoutineButton kTrafficEffects[6] = {
    {"All Cars Great", HostCheat::AllCarsGreat, true},
    {"All Cars Cheap", HostCheat::AllCarsCheap, false},
    {"Black Traffic", HostCheat::BlackTraffic, false},
    {"Pink Traffic", HostCheat::PinkTraffic, false},
    {"Blow Up Nearby Cars", HostCheat::BlowUpNearbyCars, true},
    {"Aggressive Drivers", HostCheat::AggressiveDrivers, false},
};

namespace {

// Search text of the vehicle browser, kept between frames.
char g_vehicleFilter[64] = "";

// The routines act at the player: without one they are off.
void DrawRoutineButtons(const VehicleRoutineButton* buttons, int count, HostAddr ped) {
  ImGui::BeginDisabled(!ped);
  for (int i = 0; i < count; ++i) {
    // The row is continued before a button, not after it, so the first entry of each drawn range
    // must have newRow set; otherwise it would be placed beside whatever was drawn last. Tank,
    // Stock Car 1 and All Cars Great have it.
    if (!buttons[i].newRow) TrainerUi::SameLineIfRoom(180);
    if (TrainerUi::Button(buttons[i].label)) Host::RunCheat(buttons[i].routine);
  }
  ImGui::EndDisabled();
}

void DrawCurrentVehicle(HostAddr ped) {
  TrainerUi::Heading("Current Vehicle", 26);
  // A missing ped gives 0 without a read: ped + offset would otherwise be a small address that
  // belongs to no ped.
  const HostAddr vehicle = ped ? HostMem::Read32(ped + HostOffset::PedVehicle) : 0;
  // The vehicle pointer alone does not count as sitting in one: the state flag must be set too,
  // and the check below asks for both before the vehicle's health is read.
  const bool inVehicle = ped && (HostMem::Read8(ped + HostOffset::PedStateFlags) & HostOffset::PedInVehicleBit);
  if (!inVehicle || !vehicle) {
    ImGui::TextDisabled("Get into a vehicle to repair or flip it.");
    return;
  }
  const float health = HostMem::ReadFloat(vehicle + HostOffset::VehicleHealth);
  ImGui::Text("Vehicle condition: %.0f%%", VehicleCondition(health));
  // Repair and Flip Upright go through QuickTools by name, so the strings must match the names it
  // knows.
  if (TrainerUi::Button("Repair")) QuickTools::Run("Repair");
  TrainerUi::SameLineIfRoom(180);
  if (TrainerUi::Button("Flip Upright")) QuickTools::Run("Flip Upright");
}

}  // namespace

// Health 1000 shows as 100, 250 as 25; anything above 1000 stays at 100 and a negative health
// shows as 0.
float VehicleCondition(float health) { return std::clamp(health / 10.0f, 0.0f, 100.0f); }

// [SECTION] The page

void VehiclesPage() {
  PageSelections& selections = PageSelections::Get();
  const std::vector<ModelEntry>& vehicles = ModelCatalog::Vehicles();
  const HostAddr ped = Host::FindPlayerPed();
  static constexpr ModelBrowser::Labels kLabels{"##g_vehicleFilter", "Search vehicles...", "##VehicleBrowser",
                                                "##VehicleListBox",  "vehicle",           "Choose a vehicle"};
  // The browser writes the clicked id into selectedVehicleId, which the button and the id field
  // below share. End is called only when Begin returned true.
  if (ModelBrowser::Begin(kLabels, g_vehicleFilter, vehicles, &selections.selectedVehicleId)) {
    // The game's maker acts at the player: without one it has nowhere to put a vehicle.
    ImGui::BeginDisabled(!ModelBrowser::Find(vehicles, selections.selectedVehicleId) || !ped);
    if (TrainerUi::PrimaryButton("Spawn Vehicle")) SpawnVehicle(selections.selectedVehicleId);
    ImGui::EndDisabled();
    ImGui::Checkbox("Spawn in vehicle (engine running)", &selections.spawnInVehicle);
    if (ImGui::CollapsingHeader("Choose by ID")) {
      // Any number can be typed here; one that is not in the catalogue makes Find fail and turns
      // Spawn Vehicle off from the next frame.
      TrainerUi::IntField("Vehicle ID", &selections.selectedVehicleId, 110, 0);
    }
    ModelBrowser::End();
  }
  TrainerUi::SectionBreak();
  // Called without a ped as well; the function then shows its hint in place of the buttons.
  DrawCurrentVehicle(ped);

  TrainerUi::SectionBreak();
  if (ImGui::CollapsingHeader("Special vehicles & equipment")) {
    // One table is drawn in two parts around the heading: entries 0 to 13 here, then 18 - 14 = 4
    // stock cars from entry 14. An entry added before the stock cars moves that border, so
    // kSpecialBeforeStockCars and the table's size must follow.
    DrawRoutineButtons(kSpecialVehicles, kSpecialBeforeStockCars, ped);
    TrainerUi::Heading("Stock Cars (demolition derby)", 26);
    DrawRoutineButtons(kSpecialVehicles + kSpecialBeforeStockCars, 18 - kSpecialBeforeStockCars, ped);
  }
  TrainerUi::SectionBreak();
  if (ImGui::CollapsingHeader("Traffic effects")) DrawRoutineButtons(kTrafficEffects, 6, ped);
}

}  // namespace MenuPages
