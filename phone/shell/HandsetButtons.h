// The handset's hardware buttons around the glass: the home button below it, the silent
// switch and the two volume buttons on the left edge and the power button on the right.
// Each is hit-tested through the canvas pointer (in points, beyond the screen's edges) and
// shows a dark highlight while held. The home button goes home or closes what is open, the
// side buttons switch silent and step the volume, and the power button locks on a click and
// opens the power slider (or switches on) when held.
//
// Game's main thread only, inside the HUD draw, after the screen is painted.
#pragma once

namespace HandsetButtons {

// The flat handset on the game's screen, in pixels: its top-left corner and width (the body
// picture is twice as tall).
struct Placement {
  float x = 0.0f;
  float y = 0.0f;
  float width = 0.0f;
};

// Hit-tests, highlights and acts on the buttons for this frame.
void Run(const Placement& handset);

// How long the power button is held before it acts.
constexpr unsigned kPowerHoldMs = 900;

}  // namespace HandsetButtons
