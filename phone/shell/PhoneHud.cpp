#include "phone/shell/PhoneHud.h"

#include "host/GameState.h"
#include "phone/shell/PhoneFrame.h"
#include "phone/shell/PhoneState.h"

namespace PhoneHud {

// The handset, the screens and everything else the HUD draw shows arrive with the HUD
// compositor's own issue. What the frame update's put-away rules rely on is here already:
// the draw gives the phone up under the menu or when CJ cannot use it, and otherwise
// reports the frame in which it drew.
void Draw() {
  if (Host::IsMenuActive() || !PhoneFrame::CanUse()) {
    if (g_phone.focused) PhoneFrame::Unfocus();
    return;
  }
  g_phone.lastDrawnFrame = g_phone.frameCounter;
  g_phone.drawnSinceOpen = true;
}

}  // namespace PhoneHud
