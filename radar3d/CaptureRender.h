// One capture picture on the radar's own device: a perspective view from behind and above
// the player, looking along the heading and down at the ground, with linear fog into a sky
// colour that follows the game's hour. The camera pulls in when map geometry stands between
// the player and the camera; the one group flagged as allowed to fade that hides the player
// fades to 12 % and back. The route ribbon is drawn between the opaque and the translucent
// geometry; the destination markers are projected through the same camera
// (radar3d/PanelProjection.h). The picture ends in the renderer's read-back surface for the step
// (radar3d/Capture.h) to judge; the camera and tile range stay in CaptureState.
//
// Threads: the game's render thread only.
//
// Index
//   [SECTION] The camera
//   [SECTION] The hour's sky
//   [SECTION] Pulling in and fading
//   [SECTION] The render
#pragma once

#include <cstdint>

#include "radar3d/MapCamera.h"
#include "radar3d/ViewSample.h"
#include "render/Render.h"

namespace radar3d {
namespace Capture {

// [SECTION] The camera
// Where the capture's camera stands and how it is turned: unit axes (the picture's x, its
// y and the depth) and the eye.
struct CaptureCamera {
  Point3 right, up, look;
  Point3 eye;
};

constexpr float kPitch = 0.88f;      // radians of the view axis from straight down
constexpr float kBehind = 20.0f;     // camera distance behind the player along the view axis
constexpr float kAbove = 6.928203f;  // along the camera's up axis: 12 tan 30 degrees
constexpr float kNearPlane = 1.0f;
constexpr float kFogStart = 125.0f, kFogEnd = 276.0f;

// The panel's shape as the render uses it, held to 0.05..20 like the capture size: a
// panel one pixel high would otherwise reach 100,000 units and visit 150,000 tiles.
float RenderAspect(float panelAspect);
// From behind and above the player at (x, y, z), zoom (0.3 to 1) times the full distance
// away: the player stands on the picture's vertical centre line, 80 % of the way down.
CaptureCamera CameraAt(float x, float y, float z, float heading, float zoom);
// Its transform, set as WORLD (radar3d/MapCamera.h).
render::Matrix Transform(const CaptureCamera& camera);
render::Matrix Projection(float aspect);

// [SECTION] The hour's sky
// 0 by day (6:00 to 18:00), 1 at night (21:00 to 3:00), linear at dusk and dawn.
float NightFactor(float hours);
// Opaque ARGB, (217, 217, 222) by day to (8, 16, 30) at night.
uint32_t SkyColour(uint8_t hour, uint8_t minute);

// [SECTION] Pulling in and fading
// What the camera's zoom should become when map geometry first meets the segment from the
// player's head to the camera at fraction t (1: nothing met): 0.85 t, or 1.
float ZoomWanted(float t);
// The zoom for the next render: straight in to a nearer wanted zoom (never below 0.3),
// back out by 12 % of the gap per render.
float NextZoom(float zoom, float wanted);
// A group's opacity after dt seconds (already held to 0.25) towards target (0.12 or 1):
// out at a rate of 3.4, in at 5.7, snapped onto the target within 0.002.
float FadeStep(float alpha, float target, float dt);
// Seconds since the last fade (1/60 when there was none), at most 0.25.
float FadeSeconds(uint32_t now, uint32_t lastFadeTick);

// [SECTION] The render
// Draws and reads back one picture of the view; false (no message) when the radar's device
// is not usable, the scene could not begin or end, nothing at all was drawn, or the picture
// could not be read back.
bool Render(render::Device& game, const ViewSample& view, uint8_t hour, uint8_t minute);

}  // namespace Capture
}  // namespace radar3d
