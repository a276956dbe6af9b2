// CJ's clothes: changes asked for by the Skin page, made by the tick.
#pragma once

#include "host/HostMemory.h"

namespace Clothes {

// From the stage "persistent effects and skin change": carries out a pending wear, remove or
// restore on the player ped (0 when there is none).
void ApplyPending(HostAddr playerPed);

}  // namespace Clothes
