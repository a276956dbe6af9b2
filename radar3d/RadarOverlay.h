// The overlay that lets a Lua HUD lay the 3D radar into the game's radar place: the panel's
// rectangle on the screen from the radar settings, the background drawn by the standalone
// radar plug-in (its own HoltmereRadar3DDrawBackground, not this module's), and the
// remaining route distance printed in the panel's top left corner in the player's units.
// The bodies of OstrelleRadarLuaDraw and OstrelleRadarLuaLayout.
//
// The overlay acts only while its enable flag is set. Nothing in this program sets it, so
// both Lua exports answer 0 here; the flag is for a caller on the game's render thread that
// knows the game drew its radar this frame (and for the tests).
//
// Threads: the game's render thread only; the two look-ups need no lock there.
#pragma once

#include <cstdint>

#include "radar3d/RadarConfig.h"

namespace RadarOverlay {

struct ScreenRect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
};

void SetEnabled(bool enabled);
bool Enabled();

// The panel on a W x H screen, truncated towards zero and held to the screen; false when
// the screen has no size or the rectangle is empty.
bool RectFor(int32_t screenWidth, int32_t screenHeight, const RadarSettings& settings, ScreenRect& out);
// The same with the game's screen, only while enabled.
bool RadarRect(ScreenRect& out);

// The remaining distance r (world units, metres) as the label shows it: "%.0f m" or
// "%.2f km" in metric, "%.0f ft" or "%.2f mi" in imperial, cut to fit out; false (out empty)
// when r is negative: no route.
bool FormatDistance(float remaining, uint8_t units, char (&out)[32]);

// The radar plug-in's background (looked up once); false while disabled or without it.
bool DrawBackground();
// The radar plug-in's remaining distance (looked up once), printed when there is one.
void DrawRouteLabel();
// The game's font set up for the label: colour ARGB, scale.
void SetLabelFont(uint32_t colour, float scale);

bool LuaDraw();
bool LuaLayout(float* bounds);

}  // namespace RadarOverlay
