// The radar panel's exports other modules call: a HUD draws the 3D radar background into
// the game's radar place and projects world points onto it; a Lua HUD asks for the panel's
// rectangle and has it drawn. Plain C, cdecl, names undecorated (the .def file lists them),
// called on the game's render thread. No exception leaves them.
#pragma once

#include <cstdint>

extern "C" {

// Takes queued routes, follows the map waypoint, captures when due and draws the accepted
// capture into the radar panel, inside a state block of all states so the game's drawing
// goes on exactly as before. 1 when the panel was drawn; 0 without a device, a view, an
// accepted capture or a state block.
int32_t HoltmereRadar3DDrawBackground();
// 1 with (sx, sy) where the world point lies on the panel (0..1 from its left and top
// edges), a point off the picture or behind the camera pulled onto the border; 0, nothing
// written, for null outputs, a coordinate that is not finite, or before the first capture.
int32_t HoltmereRadar3DProjectWorld(float x, float y, float* sx, float* sy);
// The overlay's bodies (radar3d/RadarOverlay.h): the background drawn by the radar
// plug-in, and the panel's rectangle as x, y, width, height.
int32_t OstrelleRadarLuaDraw();
int32_t OstrelleRadarLuaLayout(float* bounds);

}
