// Index
//   [SECTION] The tools
//   [SECTION] The runner
#include "trainer/actions/QuickTools.h"

#include <algorithm>
#include <cstring>

#include "host/GameOperations.h"
#include "host/HostMemory.h"
#include "trainer/actions/PageSelections.h"
#include "trainer/actions/QuickState.h"
#include "trainer/actions/TrainerRandom.h"
#include "trainer/actions/TravelState.h"
#include "trainer/actions/VehicleSpawn.h"
#include "trainer/catalogues/ModelCatalog.h"
#include "trainer/catalogues/WeaponTable.h"

// Both numbers in one place: every refusal and confirmation of the tools below goes through here.
void ShowTrainerMessage(const char* text) {
  constexpr uint32_t kMessageMs = 1800;
  Host::ShowHudMessage(text, kMessageMs);
}

namespace {

constexpr const char* kNeedVehicle = "Get into a vehicle first";

// [SECTION] The tools

void Repair(HostAddr vehicle) {
  if (!vehicle) return ShowTrainerMessage(kNeedVehicle);
  constexpr float kSoundHealth = 1000.0f;
  Host::RepairVehicle(vehicle);
  // Written after the repair, so the health ends at 1000 whatever value the repair itself leaves
  // there.
  HostMem::WriteFloat(vehicle + HostOffset::VehicleHealth, kSoundHealth);
}

void FlipUpright(HostAddr vehicle) {
  if (!vehicle) return ShowTrainerMessage(kNeedVehicle);
  // Lifted a little, so that righting it does not sink its wheels into the ground.
  constexpr float kLift = 0.5f;
  // Read before the orientation is replaced: roll and pitch become 0, while the vehicle keeps
  // facing the way it did.
  const float heading = Host::Heading(vehicle);
  Host::SetOrientation(vehicle, 0.0f, 0.0f, heading);
  GameVector position = Host::EntityPosition(vehicle);
  position.z += kLift;
  Host::SetEntityPosition(vehicle, position);
  // Both speeds are cleared last, so that a vehicle caught tumbling does not carry its motion on
  // from the new place.
  Host::SetMoveSpeed(vehicle, {0.0f, 0.0f, 0.0f});
  Host::SetTurnSpeed(vehicle, {0.0f, 0.0f, 0.0f});
}

// Asks for the exact recorded point, without a ground search. The arrival writes a new record of
// where the ped stood, so using the tool twice swaps between two places. The interior must match
// because the trip sets a position only.
void GoBack(HostAddr ped) {
  const GoBackRecord& record = TravelState::GoBack();
  if (!record.available || Host::EntityInterior(ped) != record.previousInterior) {
    return ShowTrainerMessage("No return location in this interior");
  }
  TravelState::Start(ped, record.previousLocation, false, nullptr);
}

void SaveLocation(HostAddr ped) {
  QuickState::Get().location = {true, Host::EntityPosition(ped), Host::EntityInterior(ped)};
  QuickState::Save();
  ShowTrainerMessage("Location saved");
}

// Only stores a request: the ped moves in the next unpaused tick, and then only if still in the
// same interior. The saved point is used exactly as it is, with no ground search.
void RecallLocation(HostAddr ped) {
  const SavedLocation& location = QuickState::Get().location;
  if (!location.valid) return ShowTrainerMessage("Save a location first");
  if (Host::EntityInterior(ped) != location.interior) {
    return ShowTrainerMessage("Return to the saved location's interior first");
  }
  TravelState::Start(ped, location.position, false, nullptr);
}

// Replaces the old loadout slot by slot. Slots whose type is outside the weapon range are skipped,
// and ammunition is capped at the limit the saved file allows.
void SaveLoadout(HostAddr ped) {
  QuickState& state = QuickState::Get();
  state.loadout.clear();
  for (uint32_t slot = 0; slot < HostOffset::PedWeaponSlotCount; ++slot) {
    const WeaponSlot weapon = Host::PedWeapon(ped, slot);
    if (weapon.type < HostAddress::WeaponTypeFirst || weapon.type > HostAddress::WeaponTypeLast) continue;
    state.loadout.push_back({weapon.type, std::min(weapon.totalAmmo, static_cast<uint32_t>(WeaponTable::MaxAmmo))});
  }
  // The flag, not the list's size, tells that a loadout was saved. A ped with no weapons saves an
  // empty list, and recalling it takes all weapons away.
  state.loadoutSaved = true;
  QuickState::Save();
  ShowTrainerMessage("Loadout saved");
}

void RecallLoadout(HostAddr ped) {
  const QuickState& state = QuickState::Get();
  if (!state.loadoutSaved) return ShowTrainerMessage("Save a loadout first");
  // Cleared first, so that the ped ends with the saved weapons alone and the saved ammunition is
  // not added to what was carried.
  Host::ClearWeapons(ped);
  for (const LoadoutEntry& entry : state.loadout) Host::GiveWeapon(ped, entry.type, entry.ammo);
}

void SaveRide(HostAddr vehicle) {
  if (!vehicle) return ShowTrainerMessage(kNeedVehicle);
  QuickState::Get().rideModel = HostMem::Read16(vehicle + HostOffset::VehicleModelIndex);
  QuickState::Save();
  ShowTrainerMessage("Vehicle model saved");
}

// A random pick replaces the saved model; with an empty catalogue the saved one stays, fails the
// check below and leads to the message.
void Ride(bool random) {
  const std::vector<ModelEntry>& vehicles = ModelCatalog::Vehicles();
  int32_t model = QuickState::Get().rideModel;
  if (random && !vehicles.empty()) {
    model = vehicles[TrainerRandom::Below(static_cast<uint32_t>(vehicles.size()))].id;
  }
  // The saved number may come from the file, so it must be in the catalogue before it reaches the
  // spawn. The unsaved value -1 is normally turned away here too.
  const bool known =
      std::any_of(vehicles.begin(), vehicles.end(), [model](const ModelEntry& entry) { return entry.id == model; });
  if (!known) return ShowTrainerMessage("Save a vehicle first");
  // The Vehicles page's selection follows the ride, whether or not a vehicle can then be made.
  PageSelections::Get().selectedVehicleId = model;
  SpawnVehicle(model);
}

}  // namespace

// [SECTION] The runner

namespace QuickTools {

// Names are compared exactly, case included, and name must not be null. The ped is required before
// any comparison, so even the weather presets do nothing without one.
void Run(const char* name) {
  const HostAddr ped = Host::FindPlayerPed();
  if (!ped) return;
  // 0 when the ped is in no vehicle; the tools that need one check for it and show the message.
  const HostAddr vehicle = Host::VehicleOf(ped);
  const auto is = [name](const char* tool) { return std::strcmp(name, tool) == 0; };
  if (is("Repair")) {
    Repair(vehicle);
  } else if (is("Flip Upright")) {
    FlipUpright(vehicle);
  } else if (is("Go Back")) {
    GoBack(ped);
  } else if (is("Save Location")) {
    SaveLocation(ped);
  } else if (is("Recall Location")) {
    RecallLocation(ped);
  } else if (is("Save Loadout")) {
    SaveLoadout(ped);
  } else if (is("Recall Loadout")) {
    RecallLoadout(ped);
  } else if (is("Save Ride")) {
    SaveRide(vehicle);
  } else if (is("Recall Ride") || is("Random Ride")) {
    Ride(is("Random Ride"));
  } else if (is("Sunshine")) {
    Host::RunCheat(HostCheat::ExtraSunny);
  } else if (is("Stormy Night")) {
    Host::RunCheat(HostCheat::Thunderstorm);
    Host::RunCheat(HostCheat::Midnight);
  } else if (is("Beach Day")) {
    Host::RunCheat(HostCheat::ExtraSunny);
    Host::RunCheat(HostCheat::BeachParty);
  }
}

}  // namespace QuickTools
