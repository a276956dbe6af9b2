// The game's own operations that the trainer shares between its parts: whether the game is
// paused or in front, a message on the screen, a cheat routine, the player's ped, its
// weapons and the vehicle it sits in. Not guarded by the phone's executable check (as
// host/GameState.h and host/GameActions.h are): the trainer runs on its own probe of the
// game's layout, which its start-up passed before anything here is called, also under a
// multiplayer client. Game's main thread only.
//
// Index
//   [SECTION] The game and its window
//   [SECTION] Entities: position, speed, orientation
//   [SECTION] The player's ped and its weapons
//   [SECTION] Vehicles
//   [SECTION] Models and the player's model
//   [SECTION] Model records, streaming and instances
//   [SECTION] Vehicles made for the player
#pragma once

#include <cstdint>

#include "host/HostTable.h"

// A point or a speed in the game's world: three floats as the game keeps them.
struct GameVector {
  float x, y, z;
};

// One of a ped's weapon slots as the game keeps it.
struct WeaponSlot {
  int32_t type;  // 0: the slot is empty
  uint32_t totalAmmo;
};

namespace Host {

// [SECTION] The game and its window
// Either of the game's pause bytes is set.
bool IsGamePaused();
// The window in front belongs to the game's process and is not minimised: the player is
// at the game, so keys pressed are meant for it.
bool IsGameWindowActive();
// Shows text at once in the game's message area for durationMs. The game keeps the pointer
// and reads the text while it shows it: text must live for the whole run (a literal, or a
// buffer that does).
void ShowHudMessage(const char* text, uint32_t durationMs);
// Runs one of the game's cheat routines (HostCheat); what it returns is of no use.
void RunCheat(HostAddr routine);

// [SECTION] Entities: position, speed, orientation
// From the entity's matrix, or from its placement when it has none.
GameVector EntityPosition(HostAddr entity);
void SetEntityPosition(HostAddr entity, const GameVector& position);
// The interior the entity is in (0 outside).
uint8_t EntityInterior(HostAddr entity);
// Peds and vehicles: speeds per 1/50 s.
GameVector MoveSpeed(HostAddr physical);
void SetMoveSpeed(HostAddr physical, const GameVector& speed);
void SetTurnSpeed(HostAddr physical, const GameVector& speed);
// The game's heading of an entity (radians), and its rotation set from three angles.
float Heading(HostAddr entity);
void SetOrientation(HostAddr entity, float x, float y, float z);

// [SECTION] The player's ped and its weapons
// The game's player ped (the local player), or 0 while there is none (start-up, loading).
HostAddr FindPlayerPed();
// The vehicle the ped sits in now, or 0 on foot (the game keeps the last one it sat in).
HostAddr VehicleOf(HostAddr ped);
// The game's own give-weapon routine: the weapon into its slot, or ammunition added.
void GiveWeapon(HostAddr ped, int32_t type, uint32_t ammo);
// Empties every weapon slot of the ped.
void ClearWeapons(HostAddr ped);
// Slot 0 to PedWeaponSlotCount - 1.
WeaponSlot PedWeapon(HostAddr ped, uint32_t slot);
// The slot the ped holds now: its clip and its total set to ammo.
void SetActiveWeaponAmmo(HostAddr ped, uint32_t ammo);
void SetHealth(HostAddr ped, float health);
void SetArmour(HostAddr ped, float armour);
// The player ped's player info (money, fire-proof flag), or 0.
HostAddr PlayerInfoOf(HostAddr playerPed);
int32_t Money(HostAddr playerInfo);
void SetMoney(HostAddr playerInfo, int32_t money);
uint8_t FireProof(HostAddr playerInfo);
void SetFireProof(HostAddr playerInfo, uint8_t value);

// [SECTION] Vehicles
// The game's own repair through the vehicle's virtual table; health is left as it was.
void RepairVehicle(HostAddr vehicle);

// [SECTION] Models and the player's model
// Asks streaming for the model as one needed now, then loads every request at once.
void StreamModelAtOnce(int32_t model);
// Streaming may drop the model again once nothing uses it.
void SetModelDeletable(int32_t model);
// The model record's type (HostAddress::ModelType*) and its clump (0 until loaded).
uint8_t ModelType(HostAddr modelInfo);
HostAddr ModelClump(HostAddr modelInfo);
// The ped's clump (what its clips play on), 0 when it has none; the entity's own
// DeleteRwObject.
HostAddr PedClump(HostAddr ped);
void DeleteRwObject(HostAddr entity);
// The ped takes model: its model index cleared first, as the game's own change does, so
// that the set-model routine builds the new one from nothing.
void SetPedModel(HostAddr ped, int32_t model);
// The player ped's clothes description, 0 when it or its player data is missing.
HostAddr PlayerClothes(HostAddr playerPed);
// CJ's body and clothes rebuilt from his clothes description, and the walk his stats give.
void RebuildPlayerClothes(HostAddr playerPed);
void ResetPlayerMotionGroup(HostAddr playerPed);

// [SECTION] Model records, streaming and instances
// Asks streaming for the model with flags (HostAddress::Streaming*), in its own time.
void RequestModel(int32_t model, int32_t flags);
void RequestTxd(int32_t slot, int32_t flags);
// The record's texture dictionary slot, below 0 for none.
int32_t ModelTxdSlot(HostAddr modelInfo);
// A reference on the record keeps streaming from dropping the model.
void ModelAddRef(HostAddr modelInfo);
void ModelRemoveRef(HostAddr modelInfo);
// A new instance of the loaded model (its create-instance): a clump, an atomic, or 0.
HostAddr CreateModelInstance(HostAddr modelInfo);
// A RenderWare object's type (HostOffset::RwObjectType*).
uint8_t RwObjectType(HostAddr object);
// Destroys a clump or an atomic with its own type's destroyer; any other type is left.
void DestroyRwObject(HostAddr object);
// The game's last frame step in 1/50-second units.
float TimeStep();

// [SECTION] Vehicles made for the player
// The game's own vehicle maker: a vehicle of model before the player, or 0 when it refuses.
HostAddr CreateVehicle(int32_t model);
void SetVehicleDriver(HostAddr vehicle, HostAddr ped);

}  // namespace Host
