// The 3D handset drawn over the HUD in place of the flat picture.
#pragma once

#include "host/HostMemory.h"

namespace Handset {

// Sets the 3D handset up on the game's Direct3D 9 device (a pointer of the game's process,
// as render/GameDevice.h binds it) the first time; later, whether it can be drawn now.
bool Load3D(HostWord device);

}  // namespace Handset
