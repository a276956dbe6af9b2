// The radar's steps at the game device's moments, which the device hooks run
// (host/DeviceHooks.h): every Present of the game's device keeps the radar's own device
// alive, and before every Reset of it the radar lets go of its own device and of the panel's
// backdrop in the game device's default pool. Registered by the maps set-up once the tile
// folder is found.
//
// Threads: RegisterDeviceSteps on the maps thread; the steps on the game's thread.
#pragma once

#include "host/HostMemory.h"

namespace radar3d {

// Adds the radar's steps to the game device's hooks; false when those hooks were refused
// (the game device's table could not be patched) or have no room for them.
bool RegisterDeviceSteps();

// The Present step. For the phone's map alone (how this program always runs the radar) it
// keeps the isolated device alive (IsolatedRenderer::Ensure) and does no other work. In
// radar mode (PhoneMapOnly() false) it also installs the Lua HUD bridge once, runs the
// navigation steps and lets go of the panel's backdrop while the game's device is lost.
void PresentStep(HostWord device);
// The lost step, before the game's Reset: the panel's backdrop (default pool) goes, the
// isolated device is released and may be made again at once, however often it was refused
// before; the capture's picture is no longer shown until a new one is accepted.
void LostStep(HostWord device);

}  // namespace radar3d
