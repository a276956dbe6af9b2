#include "phone/apps/Viewfinder.h"

namespace Viewfinder {

// Waiting for the live viewfinder's own issue: no frame is rendered, so the handset mirrors
// its studio picture.
HostAddr FrameTexture() { return 0; }

}  // namespace Viewfinder
