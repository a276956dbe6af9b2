// Index
//   [SECTION] The game and its window
//   [SECTION] Entities: position, speed, orientation
//   [SECTION] The player's ped and its weapons
//   [SECTION] Vehicles
#include "host/GameOperations.h"

#include "host/HostMemory.h"
#include "host/Platform.h"

namespace Host {
namespace {

GameVector ReadVector(HostAddr address) {
  return {HostMem::ReadFloat(address), HostMem::ReadFloat(address + 4), HostMem::ReadFloat(address + 8)};
}

void WriteVector(HostAddr address, const GameVector& value) {
  HostMem::WriteFloat(address, value.x);
  HostMem::WriteFloat(address + 4, value.y);
  HostMem::WriteFloat(address + 8, value.z);
}

HostAddr PositionAddress(HostAddr entity) {
  const HostAddr matrix = HostMem::EntityMatrix(entity);
  return matrix ? matrix + HostOffset::MatrixPosX : entity + HostOffset::EntityPlacementX;
}

}  // namespace

// [SECTION] The game and its window

bool IsGamePaused() {
  return HostMem::Read8(HostAddress::PausedByUser) != 0 || HostMem::Read8(HostAddress::PausedByGame) != 0;
}

bool IsGameWindowActive() {
  const Platform::WindowHandle front = Platform::ForegroundWindow();
  return Platform::IsWindowOfThisProcess(front) && !Platform::IsWindowMinimised(front);
}

void ShowHudMessage(const char* text, uint32_t durationMs) {
  // The flag the trainer always passes, and "previous brief" on.
  constexpr uint16_t kFlag = 0;
  HostCall::Cdecl<void>(HostAddress::MessageShowNow, HostMem::LastingText(text), durationMs, kFlag, true);
}

void RunCheat(HostAddr routine) { HostCall::Cdecl<void>(routine); }

// [SECTION] Entities: position, speed, orientation

GameVector EntityPosition(HostAddr entity) { return ReadVector(PositionAddress(entity)); }

void SetEntityPosition(HostAddr entity, const GameVector& position) { WriteVector(PositionAddress(entity), position); }

uint8_t EntityInterior(HostAddr entity) { return HostMem::Read8(entity + HostOffset::EntityInterior); }

GameVector MoveSpeed(HostAddr physical) { return ReadVector(physical + HostOffset::PhysicalMoveSpeed); }

void SetMoveSpeed(HostAddr physical, const GameVector& speed) {
  WriteVector(physical + HostOffset::PhysicalMoveSpeed, speed);
}

void SetTurnSpeed(HostAddr physical, const GameVector& speed) {
  WriteVector(physical + HostOffset::PhysicalTurnSpeed, speed);
}

float Heading(HostAddr entity) { return HostCall::Thiscall<float>(HostAddress::PlaceableGetHeading, entity); }

void SetOrientation(HostAddr entity, float x, float y, float z) {
  HostCall::Thiscall<void>(HostAddress::PlaceableSetOrientation, entity, x, y, z);
}

// [SECTION] The player's ped and its weapons

HostAddr FindPlayerPed() { return HostCall::Cdecl<HostAddr>(HostAddress::FindPlayerPed, -1); }

HostAddr VehicleOf(HostAddr ped) {
  if (!(HostMem::Read8(ped + HostOffset::PedStateFlags) & HostOffset::PedInVehicleBit)) return 0;
  return HostMem::Read32(ped + HostOffset::PedVehicle);
}

void GiveWeapon(HostAddr ped, int32_t type, uint32_t ammo) {
  HostCall::Thiscall<int32_t>(HostAddress::PedGiveWeapon, ped, type, ammo, false);
}

void ClearWeapons(HostAddr ped) { HostCall::Thiscall<void>(HostAddress::PedClearWeapons, ped); }

WeaponSlot PedWeapon(HostAddr ped, uint32_t slot) {
  const HostAddr at = ped + HostOffset::PedWeaponSlots + slot * HostOffset::WeaponSlotSize;
  return {HostMem::ReadInt32(at + HostOffset::WeaponSlotType), HostMem::Read32(at + HostOffset::WeaponSlotTotalAmmo)};
}

// [SECTION] Vehicles

void RepairVehicle(HostAddr vehicle) {
  const HostAddr table = HostMem::Read32(vehicle + HostOffset::EntityVtable);
  HostCall::Thiscall<void>(HostMem::Read32(table + HostOffset::VehicleVtableFix * 4), vehicle);
}

}  // namespace Host
