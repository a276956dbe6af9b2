// The camera app's hold on the game's view.
#pragma once

namespace CameraApp {

// Runs before the game's world update each frame, so a camera move it makes is the one
// the game renders in that frame.
void MouseLook();

}  // namespace CameraApp
