// The 3D handset's renderer: its shaders, targets and drawing. The HUD draw paints the
// phone's screen into the screen target and what lies on the glass into the glass and bend
// targets, then has the model drawn over the game with them; whenever any of it fails the
// flat handset is drawn in that frame instead.
#pragma once

#include <cstdint>

#include "host/HostMemory.h"
#include "render/Render.h"

// What the HUD draw hands the 3D handset each frame, and the frame update once, to prepare
// its shaders and its wear texture.
struct HandsetPose {
  // The seed the 3D glass's scratches are made from: the same scratches in every run.
  static constexpr uint32_t kScratchSeed = 0x5C7A7C4E;

  float screenX = 0.0f, screenY = 0.0f;  // the screen origin, screen pixels
  float canvasWidth = 0.0f, canvasHeight = 0.0f;
  float shiftX = 0.0f, shiftY = 0.0f;
  float turn = 0.0f, tilt = 0.0f, roll = 0.0f;
  float brightness = 1.0f;
  float screenEffect = 0.0f;
  float screenRect[4] = {0.0573836f, 0.1425515f, 0.9426164f, 0.8423253f};  // left, top, right, bottom
  bool glassLayerReady = false;
  bool bendLayerReady = false;
  float scratchAmount = 0.0f;
  uint32_t scratchSeed = 0;
  bool scratchLookStrong = true;
  uint32_t ink = 0xFF000000;
};

// The light of the 3D handset: the HUD's light record, the live mirror view in use, and that
// view's window (tangents of half its view across and up).
struct Phone3DLight {
  float direction[3] = {0, 0, 1};
  float sun[4] = {1, 1, 1, 1};
  float ambient[3] = {};
  float environment[3] = {};  // offset x, offset y, reflection strength
  bool liveMirror = false;
  float liveWindow[2] = {0.7f, 0.4f};
};

namespace Phone3DRenderer {

// Compiles the shaders and makes the small textures; false when the shaders are not to be
// had (the flat handset is drawn then).
bool Prepare(HostWord device, const HandsetPose& pose);

// Binds a target of width x height pixels (made or remade as needed) in place of the game's
// render target, which is kept, and clears it; false leaves the game's target bound.
bool BeginScreenTarget(render::Device& device, uint32_t width, uint32_t height);
bool BeginGlassTarget(render::Device& device, uint32_t width, uint32_t height);
bool BeginBendTarget(render::Device& device, uint32_t width, uint32_t height);
// Binds the game's kept target again (the layer targets' blending off first).
void EndTarget(render::Device& device);
void EndLayerTarget(render::Device& device);
// The screen target's texture; none before the first begin.
render::Texture* ScreenTarget();
// The model with its screen, glass and outline drawn over the game's target; false when it
// could not be.
bool Draw(render::Device& device, const HandsetPose& pose, const Phone3DLight& light, render::Texture* environment,
          float inkScale, float seconds);
// The display's top-left, top-right and bottom-left corners on the game's screen as the last
// draw projected them (six floats); false before any draw.
bool ScreenCorners(float corners[6]);

}  // namespace Phone3DRenderer
