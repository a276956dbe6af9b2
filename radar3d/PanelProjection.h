// Where world points land on the radar panel, through the camera of the last capture: the
// two destination markers (projected while a capture is rendered, drawn by the composite)
// and the projection other modules ask for through HoltmereRadar3DProjectWorld. Both pull a
// point that misses the picture onto its edge, in the point's direction, so a destination
// behind the player still shows where to turn.
//
// Threads: the game's render thread only; the navigation records are copied under the
// navigation lock.
#pragma once

#include <cstdint>

#include "radar3d/Navigation.h"
#include "render/Render.h"

namespace radar3d {

// One disc on the panel. Index 0 is the ribbon's target; index 1 a second destination (the
// GPS one while the ribbon leads to the mission).
struct PanelMarker {
  float u = 0, v = 0;  // 0..1 across the capture picture from its left and top edges
  float alpha = 0;     // 0..1
  bool active = false;
  int32_t kind = RouteKindGps;  // RouteKindMission: the mission's colours
};

struct PanelMarkers {
  PanelMarker markers[2];
  static PanelMarkers& Get();
};

// The capture picture a marker is placed on: its size in pixels and the panel aspect the
// camera's projection was made for.
struct PictureShape {
  float width = 0, height = 0;
  float aspect = 1;
};

// The panel aspect the capture renders with (radar3d/CaptureRender.h), from the capture's
// state or, before its first step, the settings' own panel.
float CaptureRenderAspect();

// A destination seen through the capture's camera at the player's height z: faded out
// towards the far plane (hidden within 0.6 units of it) when inside the picture, on the
// picture's edge at full opacity when outside it or behind the camera. Inactive for an
// inactive record.
PanelMarker MarkerFor(const render::Matrix& camera, float z, const Destination& record, const PictureShape& picture);
// Sets marker index (0 or 1) from a record, with the capture's size and aspect.
void ProjectMarker(const render::Matrix& camera, float z, const Destination& record, int index);
// The capture render's marker step: marker 1 from the GPS destination while both kinds are
// active, marker 0 from the ribbon's target. A destination from the game's own objective
// marker gets no disc: the game's radar shows it already.
void ProjectMarkers(const render::Matrix& camera, float z);

// A world point on the radar panel: u from its left (0) to its right (1), v from its top
// (0) to its bottom (1), through the last capture's camera. A point off the picture or
// behind the camera is pulled onto the border. False without a capture view, or when the
// arithmetic gives no finite answer.
bool WorldToRadar(float x, float y, float& u, float& v);

}  // namespace radar3d
