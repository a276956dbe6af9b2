// The Flashlight app: the phone's light, cast into the game world while it is on.
#pragma once

namespace FlashlightApp {

// Once per frame.
void CastLight();

}  // namespace FlashlightApp
