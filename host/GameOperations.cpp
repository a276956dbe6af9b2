// Index
//   [SECTION] The game and its window
//   [SECTION] Entities: position, speed, orientation
//   [SECTION] The player's ped and its weapons
//   [SECTION] Vehicles
//   [SECTION] Models and the player's model
#include "host/GameOperations.h"

#include "host/HostMemory.h"
#include "host/Platform.h"

namespace Host {
namespace {

// Three consecutive 4-byte floats: x at the address itself, y 4 bytes on, z 8 bytes on. Positions
// and speeds share this layout, so callers pass the address of x.
GameVector ReadVector(HostAddr address) {
  return {HostMem::ReadFloat(address), HostMem::ReadFloat(address + 4), HostMem::ReadFloat(address + 8)};
}

void WriteVector(HostAddr address, const GameVector& value) {
  HostMem::WriteFloat(address, value.x);
  HostMem::WriteFloat(address + 4, value.y);
  HostMem::WriteFloat(address + 8, value.z);
}

// Reading and writing a position both choose the address here, so they agree on which copy counts.
// The choice is made afresh on each call; an address kept from earlier is stale once the entity
// gains or loses its matrix.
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
  // Ownership is tested first, so the minimised question is asked only about a window of this
  // process.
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

// Speeds are stored unconverted, per 1/50 s: for 10 units a second along x, pass 0.2.
void SetMoveSpeed(HostAddr physical, const GameVector& speed) {
  WriteVector(physical + HostOffset::PhysicalMoveSpeed, speed);
}

void SetTurnSpeed(HostAddr physical, const GameVector& speed) {
  WriteVector(physical + HostOffset::PhysicalTurnSpeed, speed);
}

// Radians, whereas GameScript::SetCarHeading takes degrees, so a heading carried from one to the
// other has to be converted: 90 degrees is about 1.571 here.
float Heading(HostAddr entity) { return HostCall::Thiscall<float>(HostAddress::PlaceableGetHeading, entity); }

void SetOrientation(HostAddr entity, float x, float y, float z) {
  HostCall::Thiscall<void>(HostAddress::PlaceableSetOrientation, entity, x, y, z);
}

// [SECTION] The player's ped and its weapons

HostAddr FindPlayerPed() { return HostCall::Cdecl<HostAddr>(HostAddress::FindPlayerPed, -1); }

HostAddr VehicleOf(HostAddr ped) {
  // The in-vehicle bit decides, not the pointer: the vehicle field still names the last vehicle
  // after the ped gets out, so reading it alone would report one already left.
  if (!(HostMem::Read8(ped + HostOffset::PedStateFlags) & HostOffset::PedInVehicleBit)) return 0;
  return HostMem::Read32(ped + HostOffset::PedVehicle);
}

void GiveWeapon(HostAddr ped, int32_t type, uint32_t ammo) {
  // The routine's integer result is dropped; PedWeapon reads back what a slot holds afterwards.
  HostCall::Thiscall<int32_t>(HostAddress::PedGiveWeapon, ped, type, ammo, false);
}

void ClearWeapons(HostAddr ped) { HostCall::Thiscall<void>(HostAddress::PedClearWeapons, ped); }

WeaponSlot PedWeapon(HostAddr ped, uint32_t slot) {
  // Slots are records laid end to end, so slot 2 starts two WeaponSlotSize past the first. The
  // index is used as given; callers keep it below PedWeaponSlotCount.
  const HostAddr at = ped + HostOffset::PedWeaponSlots + slot * HostOffset::WeaponSlotSize;
  return {HostMem::ReadInt32(at + HostOffset::WeaponSlotType), HostMem::Read32(at + HostOffset::WeaponSlotTotalAmmo)};
}

void SetActiveWeaponAmmo(HostAddr ped, uint32_t ammo) {
  const uint32_t slot = HostMem::Read8(ped + HostOffset::PedActiveWeaponSlot);
  // The slot number comes from the ped's own memory and the next steps write through it, so an
  // index outside the array leaves the ammunition untouched.
  if (slot >= HostOffset::PedWeaponSlotCount) return;
  const HostAddr at = ped + HostOffset::PedWeaponSlots + slot * HostOffset::WeaponSlotSize;
  // Both counts get the full figure: with ammo 50 the clip reads 50 and the total reads 50, not 50
  // split between them.
  HostMem::Write32(at + HostOffset::WeaponSlotClipAmmo, ammo);
  HostMem::Write32(at + HostOffset::WeaponSlotTotalAmmo, ammo);
}

void SetHealth(HostAddr ped, float health) { HostMem::WriteFloat(ped + HostOffset::PedHealth, health); }

void SetArmour(HostAddr ped, float armour) { HostMem::WriteFloat(ped + HostOffset::PedArmour, armour); }

HostAddr PlayerInfoOf(HostAddr playerPed) { return HostCall::Thiscall<HostAddr>(HostAddress::PedPlayerInfo, playerPed); }

int32_t Money(HostAddr playerInfo) { return HostMem::ReadInt32(playerInfo + HostOffset::PlayerInfoMoney); }

void SetMoney(HostAddr playerInfo, int32_t money) {
  // The cast keeps the bits, so a debt survives: -500 is stored as 4294966796 and Money reads it
  // back as -500.
  HostMem::Write32(playerInfo + HostOffset::PlayerInfoMoney, static_cast<uint32_t>(money));
}

uint8_t FireProof(HostAddr playerInfo) { return HostMem::Read8(playerInfo + HostOffset::PlayerInfoFireProof); }

// The flag travels as the raw byte, not a bool, so a value taken with FireProof can be put back
// exactly as it was.
void SetFireProof(HostAddr playerInfo, uint8_t value) {
  HostMem::Write8(playerInfo + HostOffset::PlayerInfoFireProof, value);
}

// [SECTION] Vehicles

void RepairVehicle(HostAddr vehicle) {
  // A virtual call made by hand: the object gives its table, the table gives the routine. Entries
  // are 4 bytes, so index 3 would sit 12 bytes in. Using the vehicle's own table picks the repair
  // of its actual class.
  const HostAddr table = HostMem::Read32(vehicle + HostOffset::EntityVtable);
  HostCall::Thiscall<void>(HostMem::Read32(table + HostOffset::VehicleVtableFix * 4), vehicle);
}

// [SECTION] Models and the player's model

void StreamModelAtOnce(int32_t model) {
  // The request has to come first: the second call loads what is already waiting, including
  // requests made elsewhere.
  HostCall::Cdecl<void>(HostAddress::StreamingRequestModel, model, HostAddress::StreamingMissionRequired);
  HostCall::Cdecl<void>(HostAddress::StreamingLoadRequested, false);
}

void SetModelDeletable(int32_t model) { HostCall::Cdecl<void>(HostAddress::StreamingSetModelDeletable, model); }

uint8_t ModelType(HostAddr modelInfo) {
  // A model record keeps its table pointer at its very start, so no offset is added, unlike the
  // entity calls that go through EntityVtable.
  const HostAddr table = HostMem::Read32(modelInfo);
  return HostCall::Thiscall<uint8_t>(HostMem::Read32(table + HostOffset::ModelInfoVtableType * 4), modelInfo);
}

HostAddr ModelClump(HostAddr modelInfo) { return HostMem::Read32(modelInfo + HostOffset::ModelInfoClump); }

HostAddr PedClump(HostAddr ped) { return HostMem::Read32(ped + HostOffset::EntityRwObject); }

void DeleteRwObject(HostAddr entity) {
  const HostAddr table = HostMem::Read32(entity + HostOffset::EntityVtable);
  HostCall::Thiscall<void>(HostMem::Read32(table + HostOffset::EntityVtableDeleteRwObject * 4), entity);
}

void SetPedModel(HostAddr ped, int32_t model) {
  // As a signed 16-bit index 0xFFFF reads -1, which matches no model number. Written after the
  // call instead, it would wipe out the index just set.
  HostMem::Write16(ped + HostOffset::PedModelIndex, 0xFFFF);
  HostCall::Thiscall<void>(HostAddress::PedSetModelIndex, ped, model);
}

HostAddr PlayerClothes(HostAddr playerPed) {
  const HostAddr data = HostMem::Read32(playerPed + HostOffset::PedPlayerData);
  // Player data can be absent; the test stops a read from a small offset above address 0.
  return data ? HostMem::Read32(data + HostOffset::PlayerDataClothes) : 0;
}

void RebuildPlayerClothes(HostAddr playerPed) {
  HostCall::Cdecl<void>(HostAddress::ClothesRebuildPlayer, playerPed, false);
}

void ResetPlayerMotionGroup(HostAddr playerPed) {
  // The routine takes no ped, so its answer is about the player whatever ped is passed in. That is
  // why only the player's ped belongs here.
  const int32_t group = HostCall::Cdecl<int32_t>(HostAddress::ClothesDefaultMotionGroup);
  HostMem::Write32(playerPed + HostOffset::PedMotionGroup, static_cast<uint32_t>(group));
}

// [SECTION] Model records, streaming and instances

void RequestModel(int32_t model, int32_t flags) { HostCall::Cdecl<void>(HostAddress::StreamingRequestModel, model, flags); }

// slot is a texture dictionary slot as ModelTxdSlot gives it, not a model number; a result below 0
// means there is nothing to request.
void RequestTxd(int32_t slot, int32_t flags) { HostCall::Cdecl<void>(HostAddress::StreamingRequestTxd, slot, flags); }

int32_t ModelTxdSlot(HostAddr modelInfo) {
  // The 16-bit field is sign-extended through int16_t: 0xFFFF becomes -1, where a plain widening
  // would give 65535 and hide the "none" case.
  return static_cast<int16_t>(HostMem::Read16(modelInfo + HostOffset::ModelInfoTxdSlot));
}

// Each reference added needs one ModelRemoveRef, or the model stays held in memory.
void ModelAddRef(HostAddr modelInfo) { HostCall::Thiscall<void>(HostAddress::ModelInfoAddRef, modelInfo); }

void ModelRemoveRef(HostAddr modelInfo) { HostCall::Thiscall<void>(HostAddress::ModelInfoRemoveRef, modelInfo); }

// The new instance is the caller's to dispose of, with DestroyRwObject as the counterpart; a 0
// result must not be passed there, since the type is read from the object.
HostAddr CreateModelInstance(HostAddr modelInfo) {
  const HostAddr table = HostMem::Read32(modelInfo);
  return HostCall::Thiscall<HostAddr>(HostMem::Read32(table + HostOffset::ModelInfoVtableCreateInstance * 4), modelInfo);
}

uint8_t RwObjectType(HostAddr object) { return HostMem::Read8(object + HostOffset::RwObjectType); }

void DestroyRwObject(HostAddr object) {
  // The type is read once, before anything is destroyed, so the second test looks at the saved
  // value and not at an object that is already gone.
  const uint8_t type = RwObjectType(object);
  if (type == HostOffset::RwObjectTypeClump) HostCall::Cdecl<bool>(HostAddress::ClumpDestroy, object);
  if (type == HostOffset::RwObjectTypeAtomic) HostCall::Cdecl<bool>(HostAddress::AtomicDestroy, object);
}

// 1.0 is a fiftieth of a second, so a frame at 25 per second gives about 2.0. A per-second rate
// becomes a per-frame amount as rate * TimeStep() / 50.
float TimeStep() { return HostMem::ReadFloat(HostAddress::TimeStep); }

// [SECTION] Vehicles made for the player

HostAddr CreateVehicle(int32_t model) { return HostCall::Cdecl<HostAddr>(HostAddress::VehicleCheatCreate, model); }

// The vehicle is the object the call runs on, so a 0 from CreateVehicle has to be caught before
// this.
void SetVehicleDriver(HostAddr vehicle, HostAddr ped) {
  HostCall::Thiscall<void>(HostAddress::VehicleSetDriver, vehicle, ped);
}

}  // namespace Host
