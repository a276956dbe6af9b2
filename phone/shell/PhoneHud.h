// Everything the phone shows on the game's screen, drawn by the HUD hook right after the
// game has flushed its own HUD text.
#pragma once

namespace PhoneHud {

void Draw();

}  // namespace PhoneHud
