// The simulated game's world, as the plug-in's guarded reads of game state find it: the
// pause menu, a game starting, a cut-scene, the area the player is in, the game's clock, the
// player (there or not, alive or dead, what he is busy with, his interior and his weapons)
// and the vehicles (speeds, health, orientation and the game's repair), the models streamed
// in and the user-files folder the game names. The game's routines that find the player
// (FindPlayerPed, FindPlayerVehicle, FindPlayerCoors), ask a ped's intelligence for its
// task, stream models, give and clear weapons, read and set an entity's heading and
// orientation, and repair a vehicle answer from it, as do the player's info, his model change
// with its clump, clothes and walk, and the model table with its records. A test sets the scene:
//   const HostAddr car = game.World().SpawnVehicle(411, 0, 0, 0);  game.World().SeatPlayer(car);
//   game.World().SetMenuActive(true);  game.World().SetPlayerHealth(0);
//
// Index
//   [SECTION] The game's state: menu, start, cut-scene, area, clock
//   [SECTION] Light and the camera
//   [SECTION] The player and the vehicles
//   [SECTION] Orientation
//   [SECTION] The player's weapons
//   [SECTION] The pause map's waypoint
//   [SECTION] The game's radar
//   [SECTION] The game's cheat routines
//   [SECTION] Models
//   [SECTION] Streaming and instances
//   [SECTION] Vehicles made by the game
//   [SECTION] The player's body: armour, info, clothes, model
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "host/HostTable.h"

namespace sim {

class SimGame;

class SimWorld {
 public:
  explicit SimWorld(SimGame& game) : game_(game) {}
  SimWorld(const SimWorld&) = delete;
  SimWorld& operator=(const SimWorld&) = delete;

  // Defines the game's routines that read the world, places the folder's text where the
  // game keeps it, sets the game's clock to 12:00 of weekday 1 and the player at Grove
  // Street on foot, in good health, idle and free of tasks.
  void Install(const std::string& userFilesFolder);

  // [SECTION] The game's state: menu, start, cut-scene, area, clock
  void SetMenuActive(bool active);
  // A game being started or loaded: no world to play in yet.
  void SetGameStarting(bool starting);
  void SetCutscene(bool running);
  // The main script's on-mission variable: where the game keeps its offset into the script
  // space (0 until the main script sets it), and a variable of the script space.
  void SetOnMissionOffset(uint32_t offset);
  void SetScriptVariable(uint32_t offset, uint32_t value);
  // Both at once, as the main script leaves them: its variable at kOnMissionVariable set to
  // 1 on a mission, 0 off it.
  static constexpr uint32_t kOnMissionVariable = 0x664;
  void SetOnMission(bool onMission);
  void SetArea(int32_t area);
  // The float the game keeps above 0 where no signal reaches the player.
  void SetNoSignalAmount(float amount);
  void SetGameClock(uint8_t weekday, uint8_t hour, uint8_t minute);
  // The game's two pause bytes: paused by the player, and holding itself.
  void SetPaused(bool byUser, bool byGame);

  // [SECTION] Light and the camera
  // The time cycle's slot now (the game masks it with 15) and the sun's direction in that
  // slot of its table (world space, z up; the other slots keep theirs).
  void SetSunSlot(uint32_t slot);
  void SetSunVector(uint32_t slot, float x, float y, float z);
  // The time cycle's ambient light, as its three routines answer.
  void SetAmbient(float red, float green, float blue);
  // The game camera's right, forward and up rows.
  void SetCamera(const float right[3], const float forward[3], const float up[3]);

  // [SECTION] The player and the vehicles
  HostAddr PlayerPed() const { return playerPed_; }
  // While absent, FindPlayerPed answers null (the game before a game is loaded).
  void SetPlayerPresent(bool present);
  // The game makes a new ped for the player (a character change), with its own intelligence
  // and clump, where the old one stood, as healthy and with CJ's data and model; returns the
  // new one. The old one is gone.
  HostAddr ReplacePlayerPed();
  void SetPlayerHealth(float health);
  // What the game restores his health to (100 at first).
  void SetPlayerMaxHealth(float health);
  void SetPlayerPedState(int32_t state);
  // The player is busy with a task that leaves no hand free (what the game's intelligence
  // reports as a busy task).
  void SetPlayerBusy(bool busy);
  void SetPlayerPosition(float x, float y, float z);
  HostAddr SpawnVehicle(uint16_t model, float x, float y, float z);
  void SetVehicleSpeed(HostAddr vehicle, float x, float y, float z);
  // The player sits in vehicle (as its driver when driver is true); 0 puts them on foot.
  // The ped's in-vehicle bit says so; its vehicle pointer keeps the last vehicle, as the
  // game's does.
  void SeatPlayer(HostAddr vehicle, bool driver = true);
  // The interior the player is in: the ped's own byte (not the game's current area).
  void SetPlayerInterior(uint8_t interior);
  // Move speed of a ped or vehicle, turn speed, vehicle health.
  void SetMoveSpeed(HostAddr physical, float x, float y, float z);
  void SetTurnSpeed(HostAddr physical, float x, float y, float z);
  void SetVehicleHealth(HostAddr vehicle, float health);
  // The vehicles the game's repair (entry VehicleVtableFix of their table) ran on, in order.
  std::vector<HostAddr> Repairs() const;
  // A remote-controlled vehicle: only reported when the caller asks for remote ones.
  void SetRemoteVehicle(HostAddr vehicle) { remoteVehicle_ = vehicle; }
  // Into the entity's matrix, or into its placement when it has none.
  void SetEntityPosition(HostAddr entity, float x, float y, float z);
  // Where the entity is now, from its matrix or its placement.
  void EntityPosition(HostAddr entity, float& x, float& y, float& z);
  // The player's in-vehicle bit.
  bool PlayerSeated();
  // The game keeps some entities without a matrix (null at the matrix offset): their
  // position lives in their placement. The entity keeps where it was, from now on there.
  void RemoveEntityMatrix(HostAddr entity);
  // Turns the entity's matrix to face heading (radians; 0 faces north, positive turns
  // west), as the game keeps it: the second row (-sin, cos) and the first (cos, sin).
  void SetEntityHeading(HostAddr entity, float heading);
  // The matrix's second row as given, sense or not (a vehicle flipped upright, NaN).
  void SetEntityForward(HostAddr entity, float forwardX, float forwardY);

  // [SECTION] Orientation
  // The entity's rotation from three angles in radians, as the game's orientation routine
  // sets it (PlaceableSetOrientation answers with this), and what it makes of a matrix.
  void SetEntityRotation(HostAddr entity, float x, float y, float z);
  struct Axes {
    float right[3], forward[3], up[3];
  };
  Axes EntityAxes(HostAddr entity);
  // The game's heading: from the matrix's forward axis (PlaceableGetHeading answers this).
  float EntityHeading(HostAddr entity);

  // [SECTION] The player's weapons
  // The game's slot for a weapon type (0 to 12), -1 for a type that has none.
  static int32_t SlotOfWeapon(int32_t type);
  // Puts a weapon into one of the player's 13 slots as the game keeps it.
  void SetPlayerWeapon(uint32_t slot, int32_t type, uint32_t totalAmmo);
  struct Weapon {
    int32_t type;
    uint32_t totalAmmo;
    bool operator==(const Weapon&) const = default;
  };
  // The player's slots, 0 to 12.
  std::vector<Weapon> PlayerWeapons();
  // What the game's give-weapon routine was asked, in order, and how often the
  // clear-weapons routine ran.
  struct WeaponGift {
    int32_t type;
    uint32_t ammo;
    bool operator==(const WeaponGift&) const = default;
  };
  std::vector<WeaponGift> WeaponGifts() const;
  int WeaponClears() const;

  // [SECTION] The pause map's waypoint
  // The handle of the menu's target blip (0 when the player has set none) and where it is.
  void SetMapWaypoint(int32_t handle, float x, float y);

  // [SECTION] The game's radar
  // The centre of the game's own radar, its turn (radians) and its range (world units).
  // Install puts the centre on the player at Grove Street, unturned, with a range of 180.
  void SetRadar(float centreX, float centreY, float orientation, float range);

  // [SECTION] The game's cheat routines
  // The names (as the host table gives them) of the cheat routines called, in order.
  std::vector<std::string> CheatCalls() const { return cheatCalls_; }

  // [SECTION] Models
  // Models asked for with CStreaming::RequestModel, and how many times the game was asked
  // to load what was requested.
  std::vector<int32_t> RequestedModels() const;
  int LoadRequestedCount() const;

  // Models asked for with their flags ("RequestModel 102 2"), loads ("LoadAllRequestedModels"),
  // "SetModelDeletable 102", and the player's model change: "DeleteRwObject",
  // "SetModelIndex 102", "RebuildPlayer", "DefaultMotionGroup"; in the order asked.
  std::vector<std::string> ModelCalls() const;
  // A record in the game's model table (code operands HostAddress::ModelCountOperand and
  // ModelTableOperand name it; 20000 entries) of a type, its clump loaded or not. Loading
  // all requested models gives every requested record of ours a clump, except one made
  // never to load. Model 0 (CJ, a ped) is there from the start, loaded.
  HostAddr AddModel(int32_t id, uint8_t type, bool loaded = false);
  void SetModelNeverLoads(int32_t id);
  // The record's texture dictionary slot (below 0: none; a new record has none).
  void SetModelTxd(int32_t id, int16_t slot);
  // What the record's create-instance answers: a bare clump (as a new record does), a lone
  // atomic, or null.
  enum class Instance { Clump, Atomic, None };
  void SetModelInstance(int32_t id, Instance instance);
  // References held on the record (its add- and remove-reference calls).
  int ModelReferences(int32_t id);

  // [SECTION] Streaming and instances
  // Streaming by itself: a model asked for with RequestModel (with any flags) loads delayMs
  // after its first request, a dictionary asked for with RequestTxd likewise after txdDelayMs,
  // at the start of a frame; a model made never to load, or a dictionary slot set so, never
  // does. Off until set: only LoadAllRequestedModels loads.
  void SetStreamingDelay(uint32_t modelDelayMs, uint32_t txdDelayMs);
  void SetTxdNeverLoads(int32_t slot);
  // Called by the game's frame: what streaming finished by now.
  void StreamStep();
  // Dictionaries asked for ("RequestTxd 7 0" in ModelCalls too).
  std::vector<int32_t> RequestedTxds() const;
  // Instances made by records' create-instance and not yet destroyed, clumps and atomics;
  // destroying one that is not live, or the other kind's destroyer, is a fault.
  int LiveClumps() const;
  // A clump made by another of the game's routines (a clone), destroyed like an instance.
  void AdoptClump(HostAddr clump);
  int LiveAtomics() const;

  // [SECTION] Vehicles made by the game
  // The game's vehicle maker refuses while this is set (as it does with no room for one).
  void SetVehicleCreatorRefuses(bool refuses) { vehicleCreatorRefuses_ = refuses; }
  // Vehicles the maker made, in order, and the set-driver calls ("vehicle ped" pairs).
  std::vector<HostAddr> CreatedVehicles() const;
  struct DriverSet {
    HostAddr vehicle, ped;
    bool operator==(const DriverSet&) const = default;
  };
  std::vector<DriverSet> DriverSets() const;
  // The game's frame step in 1/50 s (1 at install).
  void SetTimeStep(float step);

  // [SECTION] The player's body: armour, info, clothes, model
  float PlayerHealth();
  float PlayerArmour();
  void SetPlayerArmour(float armour);
  // The player's info (money at HostOffset::PlayerInfoMoney, the fire-proof byte); while
  // absent the game's lookup answers null.
  HostAddr PlayerInfo() const { return playerInfo_; }
  void SetPlayerInfoPresent(bool present);
  // The player's data and its clothes description, both there from the start.
  void SetPlayerClothes(bool playerData, bool clothesDescription);
  HostAddr PlayerClump();
  int32_t PlayerModel();
  int32_t PlayerMotionGroup();
  void SetActiveWeaponSlot(uint8_t slot);
  // Ammunition in the clip of a slot (the total is PlayerWeapons').
  uint32_t PlayerClipAmmo(uint32_t slot);

  // [SECTION] Rain and the ped pool
  // How hard it rains (the game's weather float), and whether the game's no-rain tests for
  // the camera and for the player answer that no rain falls there.
  void SetRain(float rain);
  void SetNoRainZone(bool camera, bool player);
  // The game's ped pool of size slots, all free but the first, which the player ped moves
  // into (his bytes copied there, as the game keeps him in its pool); returns the record.
  HostAddr SetUpPedPool(uint32_t size);
  // A ped of the pool in that slot, healthy (100) and standing at the point.
  HostAddr AddPoolPed(uint32_t slot, float x, float y, float z);
  void FreePoolSlot(uint32_t slot);
  // The ped's health falls to health, the damage done by an entity with a weapon.
  void HurtPed(HostAddr ped, float health, HostAddr by, int32_t weapon);

  // [SECTION] The weapon-info table and the phone weapon
  // The game's weapon records (80, in the executable's data) answer GetWeaponInfo by type,
  // past their end too, as the game's does. A phone weapon of a setup: its record's first
  // model becomes the phone weapon model, and the game gives it into slot 12.
  void SetPhoneWeapon(int32_t type);
  // A setup's bigger table of count records, moved out of the executable; returns it.
  HostAddr MoveWeaponTable(uint32_t count);
  // The slots the game's SetCurrentWeapon was asked for, in order.
  std::vector<int32_t> SelectedSlots() const;

  // The ped state of a ped standing idle.
  static constexpr int32_t kPedIdle = 1;

 private:
  HostAddr NewEntity(uint32_t size);
  void DefineEntityRoutines();
  void DefineModelRoutines();
  void AddCellphone();
  void DefineInstanceRoutines();
  HostAddr ModelRecord(int32_t id);
  // Streaming by itself takes the request, timed from the first; mutex_ held.
  void StartStreaming(std::vector<std::pair<int32_t, uint64_t>>& waiting, int32_t id);
  void LogModelCall(std::string call);
  // Where the entity's position is kept: in its matrix, or in its placement without one.
  HostAddr PositionOf(HostAddr entity);

  SimGame& game_;
  mutable std::mutex mutex_;  // the records; never held across a call
  std::vector<int32_t> requestedModels_;
  int loadRequested_ = 0;
  bool playerPresent_ = true;
  HostAddr busyTask_ = 0;
  HostAddr intelligence_ = 0;
  HostAddr userFolderText_ = 0;
  HostAddr playerPed_ = 0;
  HostAddr playerVehicle_ = 0;
  HostAddr remoteVehicle_ = 0;
  std::vector<std::string> cheatCalls_;
  std::vector<HostAddr> repairs_;
  std::vector<WeaponGift> weaponGifts_;
  int weaponClears_ = 0;
  std::vector<std::string> modelCalls_;
  std::vector<int32_t> neverLoads_;
  std::vector<int32_t> unloaded_;  // requested, waiting for a load
  HostAddr modelTable_ = 0;
  bool streamingOn_ = false;
  uint32_t modelDelayMs_ = 0;
  uint32_t txdDelayMs_ = 0;
  std::vector<std::pair<int32_t, uint64_t>> streamingModels_;  // id, first request
  std::vector<std::pair<int32_t, uint64_t>> streamingTxds_;    // slot, first request
  std::vector<int32_t> requestedTxds_;
  std::vector<int32_t> txdNeverLoads_;
  std::vector<std::pair<int32_t, Instance>> instanceKinds_;
  std::vector<HostAddr> liveClumps_;
  std::vector<HostAddr> liveAtomics_;
  bool vehicleCreatorRefuses_ = false;
  std::vector<HostAddr> createdVehicles_;
  std::vector<DriverSet> driverSets_;
  HostAddr playerInfo_ = 0;
  bool playerInfoPresent_ = true;
  HostAddr playerData_ = 0;
  HostAddr clothesDescription_ = 0;
  float ambient_[3] = {};
  void DefinePhoneRoutines();
  bool noRainCamera_ = false, noRainPlayer_ = false;
  HostAddr weaponTable_ = 0;
  int32_t phoneWeaponType_ = 0;
  std::vector<int32_t> selectedSlots_;
  HostAddr pedPool_ = 0;
};

}  // namespace sim
