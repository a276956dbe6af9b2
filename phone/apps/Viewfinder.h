// The camera's live viewfinder: a second view of the game world, from any eye, rendered into a
// texture the phone can draw. No pipeline of its own: while it is on, it takes over the
// game's mirror pass (the set-up of the mirror's camera replaced by ours, the mirror buffer
// neither drawn into the world nor released, the pass's scene call redirected so that the
// sky is drawn from our eye too) and wraps the mirror buffer in a texture. Switching off puts
// every byte back.
//
// Game's main thread only: the settings come from the frame update, the render happens in
// the game's own render of the frame, the texture is read by the HUD draw.
#pragma once

#include <cstdint>

#include "host/HostMemory.h"
#include "render/Render.h"

namespace Viewfinder {

// The view from eye towards target (world points); nothing changes when the two are less
// than 0.0001 apart.
void SetView(const float eye[3], const float target[3]);
// Camera mode: every frame, with the near plane pulled to 0.2 and the far one to 500 at most.
void SetFullRate();
// Reflection mode: every n-th frame, the far plane held to farLimit (0 or less: untouched).
void SetReflectionRate(int32_t n, float farLimit);
// Switches on or off; called every frame. Once switching on has failed it never tries again.
void SetEnabled(bool on);
// This very frame's picture (a RenderWare texture), or 0: none before the second render
// after switching on, none in a frame the mirror pass did not run.
HostAddr FrameTexture();
// The scene camera's view window x / y, or 16/9 when it has none or an odd one.
float GameAspect();
// The scene camera's view window when both values lie strictly between 0.01 and 10.
bool GameViewWindow(float& x, float& y);
// Lets the depth surface go (a reset of the device does it too).
void ReleaseDepthSurface();

// The depth surface the mirror render uses: one matching the device's render target 0 in
// size and samples, made once and remade at a new size, bound and cleared. False when none
// could be made (the game's own depth surface stays).
bool MatchDepthSurface(render::Device& device);

// Off, never failed, no view, the game's patches unapplied with their bytes unmade: as at
// load, for a game that ended (whose code went with it). The depth surface is the device's
// to drop, at its lost step, as for a reset of the device.
void Reset();
// Whether it is on (the game's mirror pass is ours).
bool IsOn();

// Installed into the game while on: the mirror camera's set-up (a method of the game's
// camera taking six stack words, which it removes) and the mirror pass's scene call.
void OSTRELLE_THISCALL SetupMirrorCamera(HostAddr camera, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t);
void RenderScene();

}  // namespace Viewfinder
