// The boot animation of a phone switched on: the backlight coming up with a flicker, the
// mark fading in under its glow, a shine sweeping across it, and a progress bar filling by
// keyframes, all on a time line of 14000 units stretched or squeezed to [Features]
// StartupSeconds, then faded out. Drawn by the router while PhoneShell::IsBooting.
#pragma once

namespace PhoneShell {

// The units of the boot's time line.
constexpr float kBootTimeline = 14000.0f;

// Draws the boot animation at this moment.
void BootScreen();
// The progress bar's fill, 0 to 1, at t units of the time line.
float BootProgress(float t);

}  // namespace PhoneShell
