// The waypoint the player placed on the game's pause map, found through the game's own
// blip-handle check: its code names the radar's blip table, so a table that another build
// or modification moved is still found, and anything unexpected gives no waypoint rather
// than a read through a wrong address.
#pragma once

#include <cstdint>

#include "host/HostTable.h"

namespace PauseMapWaypoint {

// Reads count bytes of the game at address; true only when all were read.
using Reader = bool (*)(HostAddr address, void* out, uint32_t count);

// The waypoint's x and y; false when there is none or anything read does not fit. Every
// byte comes through read (ReadGameBytes in the game).
bool Find(float& x, float& y, Reader read);
bool Find(float& x, float& y);

}  // namespace PauseMapWaypoint
