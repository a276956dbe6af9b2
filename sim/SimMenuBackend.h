// The trainer menu's back-ends in the simulated game (trainer/menu/MenuBackend.h natively): what
// the tests read of them. Built into the plug-in's native library, beside its copy of Dear
// ImGui, rather than into the simulated game's: ImGui's state must exist once.
#pragma once

#include "render/Render.h"

namespace sim::SimMenuBackend {

// Frames whose draw data reached the renderer.
int RenderedFrames();
// The font texture on the game's recording device, null while there is none.
render::Texture* FontTexture();
// The last frame's draw data used this texture in one of its commands.
bool DrewTexture(const void* texture);
// The renderer made its device objects this many times (the first frame, and after each
// successful Reset or a frame that found them gone).
int DeviceObjectsMade();

}  // namespace sim::SimMenuBackend
