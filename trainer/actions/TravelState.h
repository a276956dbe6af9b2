// Travel: the player, with the vehicle he sits in, moved to a destination, the pause map's
// waypoint, typed coordinates or back where the last trip started. A request is stored by
// Start and carried out by the tick's stage "travel" in the next unpaused tick: the world is
// streamed in around the target, dry walkable ground is searched below it, and the player
// is placed there, or the message says why not. One request at a time. Game's main thread
// only.
#pragma once

#include <cstdint>

#include "host/GameOperations.h"
#include "trainer/travel/ZoneFiles.h"

// The one request, from Start to the next unpaused tick.
struct TravelRequest {
  bool pending = false;
  bool ground = true;  // search the ground below the target; false: arrive at it exactly
  GameVector target = {0.0f, 0.0f, 0.0f};
  HostAddr ped = 0;      // the player ped that asked
  int32_t interior = 0;  // its area code when it asked
  ZoneRecord zone = {};  // where other ground spots may be tried, when hasZone
  bool hasZone = false;
};

// Where the player was before the last travel moved them: "Go Back" returns there.
struct GoBackRecord {
  bool available = false;
  GameVector previousLocation = {0.0f, 0.0f, 0.0f};
  int32_t previousInterior = 0;
};

namespace TravelState {

// The ground search's limits: the steepest surface taken (its normal's z), how far water
// may stand over the ground, the heights believed, and where the line test ends.
constexpr float kMinNormalZ = 0.65f;
constexpr float kWaterMargin = 0.15f;
constexpr float kHeightLimit = 10000.0f;
constexpr float kLineEndZ = -1000.0f;
// Map travel with no height of its own starts its search this high.
constexpr float kFromAbove = 2000.0f;

// The tick's stage "travel": carries out the pending request unless the game is paused.
void Tick();
// Stores a request for the ped to travel to target: with ground, onto dry ground found
// below it (in zone, when given); without, to the exact point. False, and nothing changed,
// without a ped, for a target outside the world or while a request waits; false with the
// interior message for map travel asked from inside an interior.
bool Start(HostAddr ped, const GameVector& target, bool ground, const ZoneRecord* zone);
// Travel to the waypoint the player placed on the pause map.
void ToWaypoint();
// Each coordinate finite and within 200000 of the origin: a place the game can hold.
bool IsValidPosition(float x, float y, float z);
// Written at each arrival.
GoBackRecord& GoBack();
// The request as it stands (pending or spent).
const TravelRequest& Request();
bool IsPending();
// The last travel event's words, for the Teleport page; a literal.
const char* Message();

}  // namespace TravelState
