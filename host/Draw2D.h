// The game's own 2D drawing, in screen pixels, and the screen it draws on: rectangles,
// sprites (a texture over a rectangle or a quad) and the font, whose strings are queued with
// the state its setters left and drawn when the queue is flushed. The phone's draw kit
// (phone/kit/PhoneDraw.h) and everything else that draws flat goes through here.
//
// Index
//   [SECTION] The screen
//   [SECTION] Rectangles and sprites
//   [SECTION] The font
#pragma once

#include <cstdint>

#include "host/HostTable.h"

namespace Host {

// [SECTION] The screen
struct ScreenDims {
  float width;
  float height;
};

// The game lays out its HUD on a virtual screen of this size and stretches it over the
// real one: positions given in HUD units are scaled by the screen size over this.
constexpr ScreenDims kHudSpace{640.0f, 448.0f};

// Unguarded, as everything below but DrawFonts: their callers run only inside hooks, which
// exist only after the executable check.
ScreenDims ScreenSize();
// The screen's height over the HUD's; 1 when the game reports no height.
float HudScale();

// An 0xAARRGGBB colour as the game's colour record (CRGBA: the bytes red, green, blue,
// alpha) read as one little-endian word: red and blue swap places.
constexpr uint32_t GameColour(uint32_t argb) {
  return (argb & 0xFF00FF00u) | ((argb >> 16) & 0xFFu) | ((argb & 0xFFu) << 16);
}

// [SECTION] Rectangles and sprites
void FillRect(float left, float top, float right, float bottom, uint32_t colour);
// A texture (RwTexture*) over the rectangle, tinted with colour (white leaves it as it is).
void DrawSprite(HostAddr texture, float x, float y, float width, float height, uint32_t colour);
// A texture on a quad: corners as x, y pairs, the texture's bottom-left, bottom-right,
// top-left and top-right corners in that order.
void DrawSpriteQuad(HostAddr texture, const float corners[8], uint32_t colour);

// [SECTION] The font
// The setters, one each, as the game names them.
void FontSetStyle(uint16_t font);
void FontSetScale(float x, float y);
void FontSetProportional(bool on);
void FontSetBackground(bool on, bool includeWrap);
void FontSetJustify(bool on);
void FontSetOrientation(uint8_t align);
void FontSetDropShadow(int16_t pixels);
void FontSetEdge(int16_t edge);
void FontSetDropColour(uint32_t colour);
void FontSetColour(uint32_t colour);
void FontSetWrapx(float x);
void FontSetCentreSize(float width);
void FontSetRightWrap(float x);
// Queues a string at the point with the state set now.
void FontPrint(float x, float y, const char* text);
// The whole string's width in pixels with the state set now.
float FontStringWidth(const char* text);
// Draws every queued string, with the device's state (its scissor) as it is now. Guarded:
// nothing is called while the executable check has not passed.
void DrawFonts();

}  // namespace Host
