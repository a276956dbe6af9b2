// A small world for the game's script commands the city services and food deliveries run
// (GameScript): the cars, characters and blips the commands make, with handles a test can
// move, kill or remove; the game's vehicle pool lookup by handle; the models that load or
// not; road nodes from a table; the points the camera shows; money, wanted level and the
// zone's police car model. CJ is handle 1 and is read from the world (SimWorld): his
// position, his health and whether he sits in a car. The crews at the scene find a world that
// moves: characters walk where their tasks send them, at a walking pace over the frames,
// officers join and leave the player's group, fires burn in the game's fire array until a
// command puts them out, and (once a test or the runner lets them) cars drive where they are
// sent. Movement is worked out from the clock whenever a command reads the world.
//   SimGameScript& w = game.GameScript();  w.SetRoadNodes({{2400, -1687, 13}});
//   const int32_t car = w.Vehicles().back().handle;  w.MoveVehicle(car, 2490, -1687, 13);
//
// Index
//   [SECTION] Records
//   [SECTION] The scene a test sets
//   [SECTION] What the commands made
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "host/HostTable.h"

namespace sim {

class SimGame;

// [SECTION] Records
struct SimPoint {
  float x = 0.0f, y = 0.0f, z = 0.0f;
};

struct SimScriptVehicle {
  int32_t handle = 0;
  int32_t model = 0;
  HostAddr address = 0;  // in the game's vehicle pool; 0 once removed
};

struct SimScriptChar {
  int32_t handle = 0;
  int32_t model = 0;
  int32_t pedType = 0;
  bool exists = true;
  bool dead = false;
  int32_t vehicle = 0;  // the car it sits in, 0 on foot
  SimPoint position;    // on foot; in a car it is the car's
  uint16_t task = 0;    // the opcode of the last task given, 0 once cleared
  // A walk under way (TASK_GO_STRAIGHT_TO_COORD, TASK_GOTO_CHAR): to the point or to the
  // character, stopping this near or at the tick, whichever comes first.
  bool walking = false;
  SimPoint walkTo;
  int32_t walkToChar = 0;
  float walkStop = 0.0f;
  uint64_t walkUntil = 0;
};

struct SimScriptBlip {
  int32_t handle = 0;
  bool forChar = false;
  int32_t target = 0;
  int32_t colour = 0;
};

class SimGameScript {
 public:
  explicit SimGameScript(SimGame& game) : game_(game) {}
  SimGameScript(const SimGameScript&) = delete;
  SimGameScript& operator=(const SimGameScript&) = delete;

  // Answers the commands and defines the vehicle pool's lookup and the zone's police car.
  void Install();

  // [SECTION] The scene a test sets
  // Where GET_CLOSEST_CAR_NODE finds roads: the nearest of these to the point asked about
  // (by horizontal distance); none gives 0, 0, 0.
  void SetRoadNodes(std::vector<SimPoint> nodes);
  // The camera shows these points: IS_POINT_ON_SCREEN is true within its radius of one.
  void SetOnScreen(std::vector<SimPoint> points);
  // A model that never loads, however often it is requested.
  void SetModelFails(int32_t model);
  // CREATE_CAR makes nothing (handle 0) while set.
  void SetCarsFail(bool fail);
  // CJ's money: the player info's, as the score commands and the HUD read it.
  void SetMoney(int32_t dollars);
  int32_t Money() const;
  void SetWantedLevel(int32_t level);
  int32_t WantedLevel() const;
  void SetZonePoliceCar(int32_t model);
  // A library HAS_ANIMATION_LOADED says is not there yet (every other one is).
  void SetAnimationMissing(const std::string& file, bool missing);

  // Moving, killing and removing what the commands made.
  void MoveVehicle(int32_t handle, float x, float y, float z);
  void RemoveVehicle(int32_t handle);
  void MoveChar(int32_t handle, float x, float y, float z);
  void KillChar(int32_t handle);
  void RemoveChar(int32_t handle);
  // Into a car (handle) or on foot (0).
  void SeatChar(int32_t handle, int32_t vehicle);

  // The crews' world. How fast characters walk, in units a second: the fixture's choice.
  static constexpr float kWalkPace = 4.0f;
  // Moves walking characters (and driving cars) on to the clock's time now.
  void Advance();
  // Cars sent with CAR_GOTO_COORDINATES drive there at their cruise speed (units a second)
  // while set; off, they stay where a test puts them.
  void SetCarsDrive(bool drive);
  // A fire burning in the game's fire array, in its first free entry; its index.
  int AddFire(float x, float y, float z);
  // A fire the game counts (0x06C3) that its array does not show.
  void AddUnlistedFire(float x, float y, float z);
  // The fires still burning: those of the array, then the unlisted ones.
  std::vector<SimPoint> BurningFires();
  bool InPlayerGroup(int32_t handle) const;

  // [SECTION] What the commands made
  std::vector<SimScriptVehicle> Vehicles() const;
  std::vector<SimScriptChar> Chars() const;
  std::vector<SimScriptBlip> Blips() const;  // the ones not removed
  // Models requested and not given back (each request counts once).
  std::map<int32_t, int> ModelsHeld() const;

 private:
  void InstallCrews();
  // A walk to the point, or to the character toChar when not 0, ending stop short of it or
  // after ms.
  void StartWalk(int32_t handle, uint16_t task, SimPoint to, int32_t toChar, float stop, int32_t ms);
  // The fire of the game's fire array at index, when it burns.
  bool BurningFireAt(uint32_t index, SimPoint& at);
  SimPoint VehiclePoint(int32_t handle);
  SimPoint CharPoint(const SimScriptChar& c);

  SimGame& game_;
  mutable std::mutex mutex_;  // never held across a call into the game
  std::vector<SimPoint> roadNodes_;
  std::vector<SimPoint> onScreen_;
  std::set<int32_t> failingModels_;
  std::set<int32_t> requested_;
  std::set<int32_t> loaded_;
  std::map<int32_t, int> held_;
  std::set<std::string> missingAnimations_;
  bool carsFail_ = false;
  int32_t money_ = 0;
  int32_t wanted_ = 0;
  int32_t zonePoliceCar_ = 596;
  std::vector<SimScriptVehicle> vehicles_;
  std::vector<SimScriptChar> chars_;
  std::vector<SimScriptBlip> blips_;
  std::set<int32_t> group_;
  std::vector<SimPoint> unlistedFires_;
  bool carsDrive_ = false;
  struct Drive {
    int32_t vehicle;
    SimPoint to;
  };
  std::vector<Drive> drives_;
  std::map<int32_t, float> cruise_;
  uint64_t advancedTo_ = 0;
  int32_t nextVehicle_ = 100;
  int32_t nextChar_ = 1000;
  int32_t nextBlip_ = 5000;
};

}  // namespace sim
