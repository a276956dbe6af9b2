// Travel: a trip to a destination in steps, with the Go Back record.
#pragma once

#include <cstdint>

#include "host/GameOperations.h"
#include "trainer/ZoneFiles.h"

// Where the player was before the last travel moved them: "Go Back" returns there.
struct GoBackRecord {
  bool available = false;
  GameVector previousLocation = {0.0f, 0.0f, 0.0f};
  int32_t previousInterior = 0;
};

namespace TravelState {

// The tick's stage "travel": the trip under way, one step per tick.
void Tick();
// Asks for the ped to travel to target on the next unpaused tick: with ground, to dry
// ground found below it (in zone, when given); without, to the exact point. False when
// refused.
bool Start(HostAddr ped, const GameVector& target, bool ground, const ZoneRecord* zone);
// Travel to the waypoint the player placed on the pause map.
void ToWaypoint();
// Each coordinate finite and within 200000 of the origin: a place the game can hold.
bool IsValidPosition(float x, float y, float z);
// Written at each arrival.
GoBackRecord& GoBack();

}  // namespace TravelState
