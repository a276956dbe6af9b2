// The simulated game's world as travel finds it: the scene loads asked for (with their
// points), the vertical line test answered from ground patches a test lays (a height and a
// normal's z, any value), the water areas and their levels, the entities' collision models,
// the entities' own teleport (their virtual table's slot 14) moving a ped or a vehicle and
// recorded, and the radar's blip table with the code bytes at HostAddress::WaypointBlipCheck
// that name it and the waypoint handle. A test sets the ground and the waypoint:
//   game.Travel().AddGround(-100, -100, 100, 100, 12.0f, 1.0f);
//   game.Travel().PlaceWaypoint(500.0f, -300.0f);
//
// Index
//   [SECTION] Scene loading
//   [SECTION] Ground and water
//   [SECTION] Collision models and the teleport
//   [SECTION] The player's area byte and vehicle fields
//   [SECTION] The blip table and the waypoint
#pragma once

#include <cstdint>
#include <vector>

#include "host/HostTable.h"
#include "sim/SimLock.h"

namespace sim {

class SimGame;

class SimGameTravel {
 public:
  explicit SimGameTravel(SimGame& game) : game_(game) {}
  SimGameTravel(const SimGameTravel&) = delete;
  SimGameTravel& operator=(const SimGameTravel&) = delete;

  // Defines the routines, the teleport in the peds' and vehicles' tables, the blip table and
  // the code bytes that name it, with no waypoint set.
  void Install();

  // [SECTION] Scene loading
  struct SceneLoad {
    bool collision;  // the second call (the collision), else the first (the models)
    float x, y, z;
    bool operator==(const SceneLoad&) const = default;
  };
  std::vector<SceneLoad> SceneLoads();

  // [SECTION] Ground and water
  // A rectangle of ground at height whose surface normal has this z (1 level, 0.65 the
  // steepest the trainer takes). The line test from a point answers the highest patch
  // over x, y that lies at or below the point's z and above the line's end; none: no hit.
  void AddGround(float minX, float minY, float maxX, float maxY, float height, float normalZ);
  // Water over a rectangle at level.
  void AddWater(float minX, float minY, float maxX, float maxY, float level);
  // The line tests asked for: the start point and where the line ends, and whether the
  // flags were those of a ground search (buildings and objects only, no see-through check).
  struct LineTest {
    float x, y, z, toZ;
    bool groundFlags;
  };
  std::vector<LineTest> LineTests();

  // [SECTION] Collision models and the teleport
  // The entity's collision model with the lowest z of its box; without one the game answers
  // null.
  void SetColModel(HostAddr entity, float minZ);
  struct Teleport {
    HostAddr entity;
    float x, y, z;
    bool resetRotation;
  };
  std::vector<Teleport> Teleports();

  // [SECTION] The player's area byte and vehicle fields
  // The ped's in-vehicle bit and vehicle pointer as given, also a bit without a pointer
  // (the game between getting in and sitting).
  void SetPlayerVehicleFields(bool inVehicleBit, HostAddr vehicle);

  // [SECTION] The blip table and the waypoint
  static constexpr uint32_t kBlips = 175;
  // The blip's 40-byte entry in the table.
  HostAddr BlipEntry(uint32_t index) const;
  // A waypoint blip at x, y in entry index with its counter, as the pause map places it,
  // and the handle the menu keeps (counter << 16 | index); the game's older record of the
  // waypoint (SimWorld::SetMapWaypoint) agrees.
  void PlaceWaypoint(float x, float y, uint32_t index = 3, uint16_t counter = 7);

 private:
  struct Patch {
    float minX, minY, maxX, maxY, value, normalZ;
  };
  static bool Inside(const Patch& patch, float x, float y);

  SimGame& game_;
  SimLock mutex_;  // the records below; never held across a call
  std::vector<SceneLoad> sceneLoads_;
  std::vector<Patch> ground_;
  std::vector<Patch> water_;
  std::vector<LineTest> lineTests_;
  std::vector<std::pair<HostAddr, HostAddr>> colModels_;  // entity, model
  std::vector<Teleport> teleports_;
  HostAddr blipTable_ = 0;
};

}  // namespace sim
