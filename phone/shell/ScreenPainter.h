// The painter of the phone's 320 by 480 point screen, run once per HUD frame after the HUD
// draw has laid the canvas over the handset and taken the frame's input: the current screen
// through the router, or two screens while a change animates; the in-call screen sliding up
// over the screen it interrupts; then the layers above every screen (the power slider, the
// ringer and volume overlay, the toast), the brightness and dimming veils and the fades of
// the display's power. The router looks at the boot, the power, the call, the ringing alarm
// and a running mini-game (which it steps) before it draws the screen the state names.
//
// Game's main thread only, inside the HUD draw. Nothing here allocates.
#pragma once

#include <cstdint>

#include "phone/shell/PhoneState.h"

namespace PhoneHud {

// Paints the phone's screen for this frame.
void PaintScreen();
// Draws what the phone shows now: the boot animation, the dark screen of a phone switched
// off, the call, the ringing alarm or timer, a running mini-game, else the current screen.
void RouteScreen();
// What the phone shows now, by name, as the tests and the first word of a session's picture
// name it (the native build's plugin/ShownOnScreen.h names the game, the call's stage and
// the ringing title after it): "Away" while it is put away (or putting away), then as the
// router decides: "Boot", "PoweredOff", "ScreenOff" (powered, the display dark), "InCall",
// "Ringing", "MiniGame", else the enum's name of the screen (kScreenIdNames; during a
// change, the screen entered), "None" past the enum. The layers over a screen (the power
// slider, the ringer overlay, a toast) leave it named.
const char* ShownScreen();
// Draws one screen moved by (dx, dy) points and scaled about the pivot, then darkened (0 to
// 1). A screen drawn as a picture cannot navigate, take the keyboard or see Enter and the
// arrows.
void DrawScreenTransformed(ScreenId screen, bool asPicture, float dx, float dy, float scale, float pivotX,
                           float pivotY, float darkening);

// (now - start) / duration within 0 to 1; a start still to come is 0.
float Progress(uint64_t start, float durationMs);
// 1 - (1 - p)^3 for p within 0 to 1.
float EaseOutCubic(float p);

// The ringer or volume overlay, for 1.6 s after a change.
void RingerOverlay();
// The "slide to power off" slider over a veil.
void PowerSlider();

}  // namespace PhoneHud
