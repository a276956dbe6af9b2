#include "phone/shell/PhoneHud.h"

namespace PhoneHud {

// The handset is not built yet; the HUD hook already calls this once per rendered frame.
void Draw() {}

}  // namespace PhoneHud
