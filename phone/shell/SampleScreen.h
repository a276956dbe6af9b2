// A screen that shows what the draw kit draws, for the phone's screen until its own screens
// are painted there: the game's four fonts at several sizes and alignments with shadow and
// outline, an ellipsized and a wrapped text, sprites of the phone's dictionary tinted and
// whole, gradients, a rotated bar, a list in a band of the canvas scrolled by the wheel or a
// drag, text clipped on the game's device, and a button that counts the clicks it takes.
// Drawn on the canvas, through the kit, as every screen is.
#pragma once

namespace SampleScreen {

void Draw();

}  // namespace SampleScreen
