// The game's own 2D drawing, in screen pixels, and the screen it draws on: the vocabulary
// the phone shell draws its flat parts with.
#pragma once

#include <cstdint>

namespace Host {

struct ScreenDims {
  float width;
  float height;
};

// The game lays out its HUD on a virtual screen of this size and stretches it over the
// real one: positions given in HUD units are scaled by the screen size over this.
constexpr ScreenDims kHudSpace{640.0f, 448.0f};

// Guarded: nothing is called while the executable check has not passed.
void DrawFonts();

// Unguarded: their callers run only inside hooks, which exist only after the check.
ScreenDims ScreenSize();
// The screen's height over the HUD's; 1 when the game reports no height.
float HudScale();
void FillRect(float left, float top, float right, float bottom, uint32_t colour);

}  // namespace Host
