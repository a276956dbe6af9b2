#include "phone/shell/Phone3DRenderer.h"

namespace Phone3DRenderer {

// Waiting for the 3D handset's own issue.
bool Prepare(HostWord, const HandsetPose&) { return false; }

}  // namespace Phone3DRenderer
