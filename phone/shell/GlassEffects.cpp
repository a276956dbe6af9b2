#include "phone/shell/GlassEffects.h"

namespace GlassEffects {

// Waiting for the glass effects' own issue.
void BloodOnPhone() {}

}  // namespace GlassEffects
