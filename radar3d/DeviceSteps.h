// The radar's steps at the game device's moments (host/DeviceHooks.h): every Present of the
// game's device keeps the radar's own off-screen device alive, and before every Reset the
// radar lets go of what it keeps in the game device's default pool. Registered by the maps
// set-up once the tile folder is found.
#pragma once

#include "host/HostMemory.h"

namespace radar3d {

// False when the game device's hooks were refused or have no room for the steps.
bool RegisterDeviceSteps();

// The radar's renderer joins these once it exists; until then there is nothing of the
// radar's on any device, and the steps have nothing to keep alive or let go.
void PresentStep(HostWord device);
void LostStep(HostWord device);

}  // namespace radar3d
