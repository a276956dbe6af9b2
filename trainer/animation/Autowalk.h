// Autowalk: CJ keeps walking forward on foot without the forward key. The game's read of a
// pad's walk up/down value is taken by an inline hook (installed by the first switch-on and
// kept for the run): while autowalk is on, the player free and the real value 0, pad 0
// reads -64, half the full forward -128, a walk. Any real input passes as it is, so the
// player still steers, stops or walks back by hand. Game's main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "host/HostMemory.h"

namespace Autowalk {

// The tick's stage "autowalk": switches autowalk off for good once CJ has no ped, sits in
// a vehicle, is dead, the game is paused or not in front, or Escape is down.
void Tick();
// Switches autowalk off; the input hook stays.
void Off();
// Flips autowalk, installing its input hook the first time; false when there is no hook
// (nothing switched).
bool Toggle();
bool IsOn();
// Empty, or "Autowalk unavailable: input hook failed" (for the Player page).
const std::string& StatusText();
// The hook on the game's walk read, once; a failure sets the status and logs it, and a
// later toggle tries again.
void InstallHook();
// What takes the place of the game's walk read: the pad in, the walk value out.
int16_t OSTRELLE_THISCALL WalkInputDetour(HostAddr pad);

}  // namespace Autowalk
