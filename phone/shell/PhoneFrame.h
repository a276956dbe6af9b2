// The phone's work in every game frame that does not draw, run after the game's world
// update by the frame hook.
#pragma once

namespace PhoneFrame {

void Update();

}  // namespace PhoneFrame
