// The camera's frozen picture: when the shutter is pressed the game's screen, with the phone
// drawn over it, is copied into a texture of its own, which is shown over the whole screen
// while the picture is being kept. The texture is a render target of the default pool: it
// is held only from the capture until the camera is back to its live view (or off), and a
// reset of the device drops it at once (render/DefaultPool.h); a capture after that makes a
// new one.
//
// The device's thread only (see render/Render.h).
#pragma once

#include "render/Render.h"

namespace CameraSnapshot {

// Copies the device's render target 0 into the snapshot texture, made (again) when there is
// none or it is of another size; true when the copy succeeded.
bool Capture(render::Device& device);
// The snapshot texture; null when there is none (never captured, let go, or dropped by a
// reset of its device).
render::Texture* Texture();
// Lets the texture go.
void Release();

}  // namespace CameraSnapshot
