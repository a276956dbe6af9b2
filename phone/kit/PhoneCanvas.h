// The phone's screen as a drawing surface of 320 by 480 points, origin at the top left of
// the glass, x to the right and y down. Every screen draws on it in points; the canvas maps
// points to the game's screen pixels with one origin and one uniform scale, cuts what it
// draws to an optional band of rows, and hands the result to the draw kit (PhoneDraw). It
// also keeps the pointer - the mouse mapped into points with its press, drag, click and
// scroll - and the hit tests every widget asks. It owns the sprite cache (SpriteCache).
//
// Game's main thread only, inside the HUD draw (the texture slot is set from the frame
// update once, when the phone's dictionary is loaded). Colours are 0xAARRGGBB.
//
// Index
//   [SECTION] Records
//   [SECTION] Transform, band and slot
//   [SECTION] Drawing
//   [SECTION] The pointer
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "phone/kit/PhoneDraw.h"

// [SECTION] Records
// A rectangle in points; a point is inside when x <= px < x + w and y <= py < y + h.
struct CanvasRect {
  float x = 0.0f, y = 0.0f, w = 0.0f, h = 0.0f;
  bool Contains(float px, float py) const { return px >= x && px < x + w && py >= y && py < y + h; }
};

// The pointer, in points.
struct PointerState {
  float x = -10000.0f, y = -10000.0f;  // this frame; -10000 when parked
  bool pressed = false;         // the left button went down and has not been let go
  bool dragging = false;        // the press has moved more than 7 points from its start
  bool clicked = false;         // a click completed this frame
  bool clickConsumed = false;   // a hit test took this frame's click
  bool inputBlocked = false;    // pointer input is ignored for the rest of this frame
  float pressX = 0.0f, pressY = 0.0f;  // where the press started
  float lastX = 0.0f, lastY = 0.0f;    // the pointer at the press's previous update
  float clickX = 0.0f, clickY = 0.0f;  // where the click landed: the press's start
  float scrollY = 0.0f;  // this frame's vertical scroll in points; positive moves content up
  float scrollX = 0.0f;  // this frame's horizontal drag in points
};

namespace PhoneCanvas {

constexpr float kWidth = 320.0f;
constexpr float kHeight = 480.0f;
// A press that moves further than this from its start is a drag, not a click.
constexpr float kDragThreshold = 7.0f;
// Points one wheel step scrolls (towards the top for a step away from the user).
constexpr float kWheelStep = 44.0f;

// [SECTION] Transform, band and slot
// The mapping: canvas point (x, y) is screen pixel (originX + x * scale, originY + y * scale).
// The transform, the clip band, the texture slot and the pointer as at load.
void Reset();
void SetTransform(float originX, float originY, float scale);
float Scale();
float ToScreenX(float x);
float ToScreenY(float y);
// Cuts what is drawn to rows top (inclusive) to bottom (exclusive) until ClearClip.
void SetClipBand(float top, float bottom);
// The band is off; its bounds are kept.
void ClearClip();
// Whether the band is on, and its bounds.
bool ClipBand(float& top, float& bottom);
// The texture store's slot the phone's sprites come from; a new slot empties the cache.
void SetTextureSlot(int32_t slot);
int32_t TextureSlot();

// [SECTION] Drawing
// All in points, cut to the band when it is on; nothing for a rectangle of no height.
void FillRect(float x, float y, float w, float h, uint32_t colour);
// A vertical gradient; cut by the band, its cut edges take the colours the whole would have
// there.
void GradientRect(float x, float y, float w, float h, uint32_t top, uint32_t bottom);
// A frame of thickness t inside the rectangle: top, bottom, then the sides between them.
void OutlineRect(float x, float y, float w, float h, float t, uint32_t colour);
// A bar of thickness t through (x, y) along the angle (0 points up, growing clockwise), from
// back points behind the point to length points ahead of it: the "white" sprite on four
// corners. Not cut to the band.
void RotatedBar(float x, float y, float angle, float length, float back, float t, uint32_t colour);
// The named sprite of the phone's dictionary stretched over the rectangle, tinted with
// colour. Where the band cuts it, the whole sprite is drawn under a clip of the band's rows,
// so that what shows is the part of the uncut sprite the band lets through (without the
// game's device there is no clip, and the whole texture is squeezed into the cut instead).
void Sprite(std::string_view name, float x, float y, float w, float h, uint32_t colour);
// The same from any slot of the texture store; false only when the texture does not exist.
bool SlotSprite(int32_t slot, std::string_view name, float x, float y, float w, float h, uint32_t colour);
// One line with its anchor at (x, y), y the top of the line, in the style scaled to pixels
// (its size and the width factor as they are). With the band on, drawn only when the whole
// line, y to y + size, lies in it.
void Text(float x, float y, std::string_view text, const TextStyle& style);
// Whether Text at y in the style would be drawn: the band is off or holds the whole line.
// Marks drawn beside a text (a degree sign) ask it, so they go with the text.
bool TextShown(float y, const TextStyle& style);
// The width in points, measured by the game's font.
float TextWidth(std::string_view text, const TextStyle& style);
// PhoneDraw::Ellipsize at the canvas's scale, width in points; the second form writes into
// a string the caller keeps, which allocates nothing once it has its room.
std::string Ellipsize(std::string_view text, float width, const TextStyle& style);
void Ellipsize(std::string_view text, float width, const TextStyle& style, std::string& out);
// The text queued so far is drawn now, under what is drawn next.
void FlushText();
// Per channel round(from + (to - from) * t), halves away from zero; t is 0 to 1.
uint32_t LerpColour(uint32_t from, uint32_t to, float t);

// [SECTION] The pointer
// Once a frame before any screen runs: the pointer in screen pixels, whether the left
// button is held, went down or came up this frame, and this frame's wheel steps.
void UpdatePointer(float screenX, float screenY, bool held, bool wentDown, bool wentUp, int wheel);
// The pointer parked at (-10000, -10000) with no press, drag, click or scroll.
void ResetPointer();
// No pointer input for the rest of the frame: a layer drawn above a screen calls it once it
// has taken its own, so that the screen beneath sees none.
void BlockInput();
const PointerState& Pointer();
float PointerX();
float PointerY();
bool IsDragging();
// Scroll amounts; 0 while input is blocked.
float ScrollY();
float ScrollX();
// A click waits for a hit test.
bool ClickPending();
// The button is held on the rectangle, the press having started in it (and in the band).
bool IsPressed(const CanvasRect& rect);
// This frame's click landed in the rectangle (and in the band) and no earlier test took it:
// it is taken now.
bool Clicked(const CanvasRect& rect);
bool ClickedIn(float x, float y, float w, float h);
bool ClickedAt(const CanvasRect& rect, float& x, float& y);

}  // namespace PhoneCanvas
