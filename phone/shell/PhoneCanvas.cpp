#include "phone/shell/PhoneCanvas.h"

namespace PhoneCanvas {

// Waiting for the canvas's own issue.
void SetTextureSlot(int32_t) {}

}  // namespace PhoneCanvas
