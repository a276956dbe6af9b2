#include "phone/shell/PhoneFrame.h"

namespace PhoneFrame {

// The phone shell is not built yet: the hook already calls this every frame, so the
// shell arrives without touching start-up.
void Update() {}

}  // namespace PhoneFrame
