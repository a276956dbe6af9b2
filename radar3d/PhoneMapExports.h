// The phone-map exports: the Maps app (and any other module) asks for the 3D map picture and
// places its icons on it. Plain C, cdecl, names undecorated (the .def file lists them); the
// standalone radar plug-in exports the same two with the same contract. Both are called on
// the game's render thread; no exception leaves them.
#pragma once

#include <cstdint>

#include "radar3d/PhoneMap.h"

// Direct3D's own texture interface: the DLL hands out the game device's texture itself.
struct IDirect3DTexture9;

extern "C" {

// The map view of request at width x height as a texture of the game's device, or null (a
// null request, no game device, the radar's device missing or lost, a size that is negative
// or ends below 16 pixels, a render that failed). The texture stays the radar's: draw it
// this frame, never release it.
IDirect3DTexture9* OstrelleRadarPhoneMap(const radar3d::PhoneMapRequest* request, int32_t width, int32_t height);
// 1 with uv set to where the world point xyz lies on the last map picture (u 0..1 left to
// right, v 0..1 top to bottom, beyond for points off it); 0, uv untouched, before the first
// picture, for a null pointer, or for a point behind the camera.
int32_t OstrelleRadarPhoneMapProject(const float* xyz, float* uv);

}
