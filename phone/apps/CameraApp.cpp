#include "phone/apps/CameraApp.h"

#include "host/Log.h"
#include "phone/shell/PhoneShell.h"
#include "phone/shell/PhoneState.h"

namespace CameraApp {

// Waiting for the camera app's own issue; the frame hook already calls these.
void MouseLook() {}

void Update() {}

// Until the camera app takes the game's view, starting it opens its screen as the camera
// will: straight onto the screen, grown out of the icon, and said in the log.
void TurnOn(bool front) {
  PhoneState& p = g_phone;
  p.cameraReturnScreen = p.screen == ScreenId::CameraRoll ? ScreenId::CameraRoll : ScreenId::Home;
  PhoneShell::StartTransition(p.screen, ScreenId::Camera);
  p.screen = ScreenId::Camera;
  Log::Print("phone: camera on (%s)", front ? "front" : "back");
}

void TurnOff(bool) {}

}  // namespace CameraApp
