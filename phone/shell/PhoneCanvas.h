// The 320 by 480 point canvas of the phone's screen.
#pragma once

#include <cstdint>

namespace PhoneCanvas {

// The texture slot the canvas's sprites come from.
void SetTextureSlot(int32_t slot);

}  // namespace PhoneCanvas
