// The camera's live viewfinder: the game's view rendered into a texture of its own while the
// camera is on, shown on the phone's screen and, for the frames that ask for it, mirrored in
// the handset's glass.
#pragma once

#include "host/HostTable.h"

namespace Viewfinder {

// This frame's viewfinder picture (a RenderWare texture), or 0 when none was rendered.
HostAddr FrameTexture();

}  // namespace Viewfinder
