#include "radar3d/DeviceSteps.h"

#include "host/DeviceHooks.h"
#include "radar3d/CaptureState.h"
#include "radar3d/IsolatedRenderer.h"
#include "radar3d/MapsSetup.h"
#include "render/GameDevice.h"

namespace radar3d {

bool InstallDeviceHooks() {
  if (DeviceHooks::CurrentStatus() == DeviceHooks::Status::Refused) return false;
  return DeviceHooks::Add(DeviceHooks::Moment::Present, PresentHook) &&
         DeviceHooks::Add(DeviceHooks::Moment::Lost, ResetHook);
}

void PresentHook(HostWord device) {
  if (PhoneMapOnly()) IsolatedRenderer::Ensure(GameDevice::Bind(device));
}

void ResetHook(HostWord) {
  IsolatedRenderer::Release();
  IsolatedRenderer::ForgetFailures();
  // No panel from a picture older than the reset.
  ClearCaptureValid();
}

}  // namespace radar3d
