// The lock screen: the game's time large over the wallpaper with the weekday under it, and
// the "slide to unlock" knob, which let go past 0.92 of its track opens the screen that
// showed when the phone locked (home when that was the lock screen itself). Let go short of
// it, the knob springs back. Game's main thread only, drawn by the screen router.
#pragma once

namespace LockScreen {

// Draws and runs the lock screen for this frame.
void Draw();

}  // namespace LockScreen
