// The camera app's hold on the game's view and on the phone's frame.
#pragma once

namespace CameraApp {

// Runs before the game's world update each frame, so a camera move it makes is the one
// the game renders in that frame.
void MouseLook();
// Once per frame after the world update.
void Update();
// Starts the camera, the selfie camera when front is set: the camera screen opens.
void TurnOn(bool front);
// Switches the camera off; resetRoll also forgets the camera roll's place.
void TurnOff(bool resetRoll);

}  // namespace CameraApp
