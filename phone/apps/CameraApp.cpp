#include "phone/apps/CameraApp.h"

namespace CameraApp {

// Waiting for the camera app's own issue; the frame hook already calls these.
void MouseLook() {}

void Update() {}

void TurnOff(bool) {}

}  // namespace CameraApp
