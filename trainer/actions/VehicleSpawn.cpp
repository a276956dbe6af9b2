/*
 * Creates a vehicle, marks it as made by the player and, if the page's option is on, makes a
 * living player on foot its driver and starts the engine. Once the vehicle exists, every early
 * return still hands it back, only without a driver.
 */
#include "trainer/actions/VehicleSpawn.h"

#include "host/GameOperations.h"
#include "host/HostMemory.h"
#include "trainer/actions/PageSelections.h"

HostAddr SpawnVehicle(int32_t model) {
  const HostAddr vehicle = Host::CreateVehicle(model);
  if (!vehicle) return 0;
  const HostAddr created = vehicle + HostOffset::VehicleCreatedFlags;
  // Only this bit is added; the byte's other flags stay.
  HostMem::Write8(created, HostMem::Read8(created) | HostOffset::VehicleCreatedByPlayerBit);
  if (!PageSelections::Get().spawnInVehicle) return vehicle;
  const HostAddr ped = Host::FindPlayerPed();
  if (!ped || HostMem::ReadFloat(ped + HostOffset::PedHealth) <= 0.0f) return vehicle;
  const HostAddr pedFlags = ped + HostOffset::PedStateFlags;
  // A ped already in a vehicle stays its occupant.
  if (HostMem::Read8(pedFlags) & HostOffset::PedInVehicleBit) return vehicle;
  // Seated by the flags alone, as the game's vehicle cheats leave it: no animation, the ped
  // not moved.
  Host::SetVehicleDriver(vehicle, ped);
  HostMem::Write8(pedFlags, HostMem::Read8(pedFlags) | HostOffset::PedInVehicleBit);
  HostMem::Write32(ped + HostOffset::PedVehicle, vehicle);
  const HostAddr vehicleFlags = vehicle + HostOffset::VehicleFlags;
  HostMem::Write8(vehicleFlags, HostMem::Read8(vehicleFlags) | HostOffset::VehicleEngineOnBit);
  return vehicle;
}
