// The simulated game's world, as the plug-in's guarded reads of game state find it: the
// pause menu, the area the player is in, the game's clock, the player and the vehicles, and
// the user-files folder the game names. The game's routines that find the player
// (FindPlayerPed, FindPlayerVehicle, FindPlayerCoors) answer from it. A test sets the scene:
//   const HostAddr car = game.World().SpawnVehicle(411, 0, 0, 0);  game.World().SeatPlayer(car);
//
// Index
//   [SECTION] The game's state: menu, area, clock
//   [SECTION] The player and the vehicles
//   [SECTION] The pause map's waypoint
#pragma once

#include <cstdint>
#include <string>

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
  // Street on foot.
  void Install(const std::string& userFilesFolder);

  // [SECTION] The game's state: menu, area, clock
  void SetMenuActive(bool active);
  void SetArea(int32_t area);
  // The float the game keeps above 0 where no signal reaches the player.
  void SetNoSignalAmount(float amount);
  void SetGameClock(uint8_t weekday, uint8_t hour, uint8_t minute);

  // [SECTION] The player and the vehicles
  HostAddr PlayerPed() const { return playerPed_; }
  void SetPlayerPosition(float x, float y, float z);
  HostAddr SpawnVehicle(uint16_t model, float x, float y, float z);
  void SetVehicleSpeed(HostAddr vehicle, float x, float y, float z);
  // The player sits in vehicle (as its driver when driver is true); 0 puts them on foot.
  void SeatPlayer(HostAddr vehicle, bool driver = true);
  // A remote-controlled vehicle: only reported when the caller asks for remote ones.
  void SetRemoteVehicle(HostAddr vehicle) { remoteVehicle_ = vehicle; }
  // Into the entity's matrix, or into its placement when it has none.
  void SetEntityPosition(HostAddr entity, float x, float y, float z);
  // The game keeps some entities without a matrix (null at the matrix offset): their
  // position lives in their placement. The entity keeps where it was, from now on there.
  void RemoveEntityMatrix(HostAddr entity);

  // [SECTION] The pause map's waypoint
  // The handle of the menu's target blip (0 when the player has set none) and where it is.
  void SetMapWaypoint(int32_t handle, float x, float y);

 private:
  HostAddr NewEntity(uint32_t size);
  // Where the entity's position is kept: in its matrix, or in its placement without one.
  HostAddr PositionOf(HostAddr entity);

  SimGame& game_;
  HostAddr userFolderText_ = 0;
  HostAddr playerPed_ = 0;
  HostAddr playerVehicle_ = 0;
  HostAddr remoteVehicle_ = 0;
};

}  // namespace sim
