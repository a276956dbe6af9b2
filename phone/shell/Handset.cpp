#include "phone/shell/Handset.h"

namespace Handset {

// Waiting for the 3D handset's own issue: the flat handset is drawn meanwhile.
bool Load3D(HostWord) { return false; }

}  // namespace Handset
