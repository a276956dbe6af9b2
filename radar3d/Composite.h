// The radar panel on the game's screen: the accepted capture drawn straight on the game's
// device in the place of the game's radar, as a rounded rectangle at 80 % over a blurred
// copy of what the screen had there, with a thin light border, the destination markers as
// discs, and a status emblem (or three stepping dots while a route is on its way) whenever
// no route ribbon can be shown. The caller wraps it in a state block of all states
// (HoltmereRadar3DDrawBackground), so it sets whatever states it needs.
//
// Kept on the game's device: the backdrop copy (40 x 40, default pool: dropped before
// every Reset, made again on the next draw) and the emblem (managed, made once from the
// mask the program carries).
//
// Threads: the game's render thread only. Nothing here allocates once the two textures
// exist.
//
// Index
//   [SECTION] The panel's place
//   [SECTION] Status
//   [SECTION] Drawing
#pragma once

#include <cstdint>

#include "radar3d/RadarConfig.h"
#include "render/Render.h"

namespace radar3d {

// [SECTION] The panel's place
// The settings' panel (in the game's 640 x 448 HUD units) on a screen of W x H pixels.
struct PanelGeometry {
  float sx = 0, sy = 0;  // pixels per HUD unit across and down
  float hw = 0, hh = 0;  // half width and half height in pixels
  float cx = 0, cy = 0;  // centre
};
PanelGeometry PanelOf(float screenWidth, float screenHeight, const RadarSettings& settings);
// 0.18 of the shorter half side.
float CornerRadius(const PanelGeometry& panel);

// The rounded rectangle's outline: 9 points on each corner's quarter circle, clockwise from
// the top right corner's top (screen y down), the 37th repeating the first.
constexpr uint32_t kRingPoints = 37;
struct PanelRing {
  float x[kRingPoints], y[kRingPoints];
};
PanelRing RingOf(const PanelGeometry& panel);

// [SECTION] Status
// What the panel shows besides the picture when no ribbon is drawn.
enum class PanelStatus : uint8_t { Ribbon, Dots, Emblem };
struct StatusInputs {
  bool ribbonShown = false;  // a current route and the ribbon drawn into the capture
  bool destination = false;  // the ribbon's target is active
  bool noRoad = false;       // the last search found no road towards it
  bool roads = false;        // the road graph is ready or being loaded
};
PanelStatus StatusFor(const StatusInputs& in);
// Which of the three dots is bright at a tick: each in turn for 250 ms.
uint32_t BrightDot(uint32_t tick);

// Disc radii for the markers: the outline's, and the fill's inside it (never below a third).
struct MarkerRadii {
  float outline, fill;
};
MarkerRadii MarkerRadiiFor(float markerSize, float outlineWidth, float scale);

// [SECTION] Drawing
namespace Composite {

// The panel on a screen of W x H pixels; true when the capture itself was drawn. False,
// drawing nothing, for a screen without size, without a capture texture or while the
// capture holds no accepted picture.
bool DrawOn(render::Device& game, float screenWidth, float screenHeight);
// The same with the game's screen size.
bool Draw(render::Device& game);
// Lets go of everything the panel keeps on the device, the emblem too: for a device that
// goes away (the game keeps its own for the whole run; a test does not).
void ReleaseAll();

}  // namespace Composite

// The active markers as discs (outline, then fill) over the panel centred at (cx, cy) with
// half sides hw, hh; scale turns the settings' marker size into pixels.
void DrawMarkers(render::Device& device, float cx, float cy, float hw, float hh, float scale);

// Lets go of the backdrop's surface, then its texture (before a Reset of the game's device,
// and while the device is lost).
void ReleaseBackdrop();

}  // namespace radar3d
