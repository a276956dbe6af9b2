#include "phone/apps/FlashlightApp.h"

namespace FlashlightApp {

// Waiting for the Flashlight app's own issue.
void CastLight() {}

}  // namespace FlashlightApp
