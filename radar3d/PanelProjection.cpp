/*
 * Turns world points into panel positions: a point is moved into camera space, divided by its
 * depth and, if it misses the picture, pulled towards the border. Markers are worked out in pixels
 * of the capture picture and stored as fractions of it for later drawing. WorldToRadar works in
 * fractions throughout and reads the last capture's view. Both take the same aspect, so they agree
 * on scale.
 */
#include "radar3d/PanelProjection.h"

#include <algorithm>
#include <cmath>

#include "host/GameState.h"
#include "radar3d/Capture.h"
#include "radar3d/CaptureRender.h"
#include "radar3d/CaptureState.h"
#include "radar3d/IsolatedRenderer.h"
#include "radar3d/MapCamera.h"
#include "radar3d/RadarConfig.h"

namespace radar3d {
namespace {

constexpr float kFadeFrom = 276.0f;  // depth where a marker has faded out: the fog's end
constexpr float kFadeSpan = 151.0f;  // from the fog's start to its end
constexpr float kHiddenAlpha = 0.004f;
constexpr float kTiny = 0.0001f;

float Q() { return 1.0f / Capture::kTanHalfView; }

}  // namespace

PanelMarkers& PanelMarkers::Get() {
  static PanelMarkers markers;
  return markers;
}

float CaptureRenderAspect() {
  const CaptureState& s = CaptureState::Get();
  const RadarSettings& settings = RadarConfig::Current();
  return Capture::RenderAspect(s.panelAspect > 0 ? s.panelAspect : settings.Width / settings.Height);
}

PanelMarker MarkerFor(const render::Matrix& camera, float z, const Destination& record, const PictureShape& picture) {
  PanelMarker marker;
  if (!record.active) return marker;
  marker.kind = record.kind;
  const Point3 seen = MapCamera::Transform(camera, {record.x, record.y, z});
  const float d = seen.z;
  const float w = picture.width, h = picture.height;
  // Opaque up to depth 125 (276 - 151), half faded at 200.5, gone from 276 on.
  const float fade = std::clamp((kFadeFrom - d) / kFadeSpan, 0.0f, 1.0f);
  float px, py, alpha = 1;
  bool inside = false;
  if (d > 1) {
    px = (Q() / picture.aspect * seen.x / d * 0.5f + 0.5f) * w;
    py = (0.5f - Q() * seen.y / d * 0.5f) * h;
    inside = px >= 0 && px <= w && py >= 0 && py <= h;
  } else {
    // At depth 1 or less the division would blow up or mirror the point, so the bare camera
    // offsets give just a direction; inside stays false and the edge step below follows.
    px = w / 2 + seen.x;
    py = h / 2 - seen.y;
  }
  if (inside) {
    if (fade <= kHiddenAlpha) return marker;
    alpha = fade;
  } else {
    float ex = px - w / 2, ey = py - h / 2;
    // A point on the centre has no direction and would divide by zero below; this one sends it to
    // the middle of the top edge.
    if (std::fabs(ex) < kTiny && std::fabs(ey) < kTiny) {
      ex = 0;
      ey = -1;
    }
    // Scales the offset until its larger side meets the edge: in a 200 x 100 picture, (300, 50)
    // has ratios 3 and 1, so f is 1/3 and the marker sits 100 right and 16.7 down from the centre.
    const float f = 1.0f / std::max(std::fabs(ex) / (w / 2), std::fabs(ey) / (h / 2));
    px = w / 2 + f * ex;
    py = h / 2 + f * ey;
  }
  if (!IsFiniteFloat(px) || !IsFiniteFloat(py)) return marker;
  marker.active = true;
  marker.u = px / w;
  marker.v = py / h;
  marker.alpha = alpha;
  return marker;
}

void ProjectMarker(const render::Matrix& camera, float z, const Destination& record, int index) {
  const IsolatedRenderer::State& renderer = IsolatedRenderer::Current();
  const PictureShape picture{static_cast<float>(renderer.captureWidth), static_cast<float>(renderer.captureHeight),
                             CaptureRenderAspect()};
  // The mask keeps whatever index is passed inside the two-element array.
  PanelMarkers::Get().markers[index & 1] = MarkerFor(camera, z, record, picture);
}

void ProjectMarkers(const render::Matrix& camera, float z) {
  Destination ribbon, second;
  {
    // The lock covers just the copying; the projection then works on the copies.
    NavigationGuard guard;
    const NavigationState& s = NavigationState::Get();
    ribbon = s.ribbon;
    if (s.mission.active && s.gps.active) second = s.gps;
  }
  // Clears the flag in the copies alone. An inactive record is still projected, which overwrites
  // the marker of the previous capture.
  for (Destination* record : {&ribbon, &second}) {
    if (record->active && record->source == SourceObjective) record->active = false;
  }
  ProjectMarker(camera, z, second, 1);
  ProjectMarker(camera, z, ribbon, 0);
}

bool WorldToRadar(float x, float y, float& u, float& v) {
  const CaptureView& view = CaptureState::Get().last.view;
  if (!view.exists) return false;
  const Point3 p = MapCamera::Transform(view.camera, {x, y, view.z});
  if (!IsFiniteFloat(p.x) || !IsFiniteFloat(p.y) || !IsFiniteFloat(p.z)) return false;
  const float a = CaptureRenderAspect();
  float pu, pv;
  bool onPanel = false;
  if (p.z > 1) {
    pu = Q() / a * p.x / p.z * 0.5f + 0.5f;
    pv = 0.5f - Q() * p.y / p.z * 0.5f;
    onPanel = pu >= 0 && pu <= 1 && pv >= 0 && pv <= 1;
  } else {
    pu = p.x + 0.5f;
    pv = 0.5f - p.y;
  }
  if (!onPanel) {
    const float f = pu - 0.5f, e = pv - 0.5f;
    const float d = std::max(2 * std::fabs(f), 2 * std::fabs(e));
    if (d > 1) {
      // With pu 1.5 and pv 0.75, d is 2 and the point lands at (1, 0.625).
      pu = f / d + 0.5f;
      pv = e / d + 0.5f;
    }
  }
  if (!IsFiniteFloat(pu) || !IsFiniteFloat(pv)) return false;
  u = pu;
  v = pv;
  return true;
}

}  // namespace radar3d
