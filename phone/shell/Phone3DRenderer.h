// The 3D handset's renderer: its shaders, targets and drawing.
#pragma once

#include <cstdint>

#include "host/HostMemory.h"

// What the HUD draw hands the 3D handset each frame, and the frame update once, to prepare
// its shaders and its wear texture.
struct HandsetPose {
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

namespace Phone3DRenderer {

// Compiles the shaders and makes the small textures; false when the shaders are not to be
// had (the flat handset is drawn then).
bool Prepare(HostWord device, const HandsetPose& pose);

}  // namespace Phone3DRenderer
