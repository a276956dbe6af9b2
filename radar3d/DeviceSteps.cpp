#include "radar3d/DeviceSteps.h"

#include "host/DeviceHooks.h"
#include "radar3d/CaptureState.h"
#include "radar3d/Composite.h"
#include "radar3d/HudBridge.h"
#include "radar3d/IsolatedRenderer.h"
#include "radar3d/MapsSetup.h"
#include "radar3d/Navigation.h"
#include "render/GameDevice.h"
#include "render/RenderDevice.h"

namespace radar3d {

bool RegisterDeviceSteps() {
  if (DeviceHooks::CurrentStatus() == DeviceHooks::Status::Refused) return false;
  return DeviceHooks::Add(DeviceHooks::Moment::Present, PresentStep) &&
         DeviceHooks::Add(DeviceHooks::Moment::Lost, LostStep);
}

void PresentStep(HostWord device) {
  if (PhoneMapOnly()) {
    IsolatedRenderer::Ensure(GameDevice::Bind(device));
    return;
  }
  HudBridge::Install();
  render::Device& game = GameDevice::Bind(device);
  IsolatedRenderer::Ensure(game);
  TakePendingRoutes();
  TrackMapMarker();
  float x = 0, y = 0;
  if (PlayerPosition(x, y)) ArrivalTick(x, y);
  // This frame's judgement of the game's device, made at its end of scene: a lost device
  // must not keep the backdrop, which lives in its default pool.
  if (!RenderDevice::CanDraw(game)) ReleaseBackdrop();
}

void LostStep(HostWord) {
  ReleaseBackdrop();
  IsolatedRenderer::Release();
  IsolatedRenderer::ForgetFailures();
  // No panel from a picture older than the reset.
  ClearCaptureValid();
}

}  // namespace radar3d
