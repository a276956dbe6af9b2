#include "phone/apps/CameraApp.h"

namespace CameraApp {

// The camera app is not built yet; the frame hook already calls this before each update.
void MouseLook() {}

}  // namespace CameraApp
