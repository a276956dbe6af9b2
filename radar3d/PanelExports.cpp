/*
 * Carries C calls into the radar's C++ code and turns its bool results into 1 or 0: drawing runs
 * navigation, then the capture, then the composite, and projection reads the view the last capture
 * left.
 */
#include "radar3d/PanelExports.h"

#include "host/GameState.h"
#include "radar3d/Capture.h"
#include "radar3d/CaptureState.h"
#include "radar3d/Composite.h"
#include "radar3d/Navigation.h"
#include "radar3d/PanelProjection.h"
#include "radar3d/RadarOverlay.h"
#include "render/GameDevice.h"
#include "render/StateBlockGuard.h"

extern "C" {

int32_t HoltmereRadar3DDrawBackground() {
  try {
    // Navigation comes before the device check, so routes are taken and an arrival is noticed even
    // on a frame that draws nothing.
    radar3d::TakePendingRoutes();
    radar3d::TrackMapMarker();
    float x = 0, y = 0;
    if (radar3d::PlayerPosition(x, y)) radar3d::ArrivalTick(x, y);
    const HostWord device = Host::GameDevice();
    if (!device) return 0;
    render::Device& game = GameDevice::Bind(device);
    if (!radar3d::Capture::Look(game) || !radar3d::CaptureState::Get().valid) return 0;
    StateBlockGuard guard(game);
    if (!guard.Captured()) return 0;
    return radar3d::Composite::Draw(game) ? 1 : 0;
  } catch (...) {
    // Out of memory on the way (a queued route, a route search): no panel this frame.
    return 0;
  }
}

int32_t HoltmereRadar3DProjectWorld(float x, float y, float* sx, float* sy) {
  if (!sx || !sy || !IsFiniteFloat(x) || !IsFiniteFloat(y)) return 0;
  // Locals take the result, so a failed projection leaves the caller's outputs untouched.
  float u = 0, v = 0;
  if (!radar3d::WorldToRadar(x, y, u, v)) return 0;
  *sx = u;
  *sy = v;
  return 1;
}

int32_t OstrelleRadarLuaDraw() { return RadarOverlay::LuaDraw() ? 1 : 0; }

int32_t OstrelleRadarLuaLayout(float* bounds) { return RadarOverlay::LuaLayout(bounds) ? 1 : 0; }

}  // extern "C"
