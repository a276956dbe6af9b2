// Rain, cracks, taps and blood on the phone's glass.
#pragma once

namespace GlassEffects {

// Once per frame: marks the phone with the blood of a ped killed close to CJ.
void BloodOnPhone();

}  // namespace GlassEffects
