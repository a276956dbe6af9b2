// Autowalk: CJ keeps walking forward on foot without the forward key.
#pragma once

namespace Autowalk {

// The tick's stage "autowalk": switches autowalk off when it may not go on.
void Tick();
// Switches autowalk off; the input hook stays.
void Off();
// Flips autowalk, installing its input hook the first time; false when there is no hook
// (nothing switched).
bool Toggle();
bool IsOn();

}  // namespace Autowalk
