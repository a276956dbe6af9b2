// Spawning a vehicle for the player: the Vehicles page's button, the action "Spawn
// Vehicle", the quick tools' rides and the exported pick of list 0.
#pragma once

#include <cstdint>

#include "host/HostTable.h"

// The new vehicle, or 0 when none could be made.
HostAddr SpawnVehicle(int32_t model);
