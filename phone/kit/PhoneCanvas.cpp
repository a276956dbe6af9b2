// Index
//   [SECTION] The canvas's state
//   [SECTION] Transform, band and slot
//   [SECTION] Drawing
//   [SECTION] The pointer
#include "phone/kit/PhoneCanvas.h"

#include <algorithm>
#include <cmath>

#include "phone/kit/PhoneDraw.h"
#include "phone/kit/SpriteCache.h"

namespace PhoneCanvas {
namespace {

// [SECTION] The canvas's state

struct CanvasState {
  // The origin is in screen pixels, while the band and the pointer are in canvas points.
  float originX = 0.0f, originY = 0.0f;
  float scale = 1.0f;
  bool bandOn = false;
  float bandTop = 0.0f, bandBottom = kHeight;
  // No slot yet: -1 makes the first SetTextureSlot with a real slot count as a change.
  int32_t slot = -1;
  PointerState pointer;
};

CanvasState g_canvas;

// The rows of y .. y + h the band lets through; false when it lets none (or h is not
// positive).
bool CutToBand(float y, float h, float& top, float& bottom) {
  top = y;
  bottom = y + h;
  if (g_canvas.bandOn) {
    // With a band of 64 to 480, a shape at y 50 of height 30 keeps rows 64 to 80.
    top = std::max(g_canvas.bandTop, y);
    bottom = std::min(g_canvas.bandBottom, y + h);
  }
  // True also promises a positive h, which GradientRect needs for its division. A shape that
  // merely touches the band's edge shows no row.
  return h > 0.0f && top < bottom;
}

bool InBand(float y) { return !g_canvas.bandOn || (y >= g_canvas.bandTop && y < g_canvas.bandBottom); }

// The style in pixels: the size at the canvas's scale.
TextStyle Scaled(const TextStyle& style) {
  TextStyle scaled = style;
  scaled.size = style.size * g_canvas.scale;
  return scaled;
}

// A texture of 0 draws nothing and is not counted; only a sprite the band hides entirely counts as
// left out.
void DrawTexture(HostAddr texture, float x, float y, float w, float h, uint32_t colour) {
  float top, bottom;
  if (!texture) return;
  if (!CutToBand(y, h, top, bottom)) {
    PhoneDraw::CountDrawLeftOut();
    return;
  }
  if (top > y || bottom < y + h) {
    // Cut by the band: the whole sprite, clipped to the rows that show.
    const size_t depth = PhoneDraw::ClipDepth();
    PhoneDraw::PushClip(ToScreenX(x), ToScreenY(top), ToScreenX(x + w), ToScreenY(bottom));
    // The depth grows only if the clip was really pushed, so PopClip runs only for a push that
    // took effect. Otherwise control falls to the draw below.
    if (PhoneDraw::ClipDepth() > depth) {
      PhoneDraw::TexturedRect(texture, ToScreenX(x), ToScreenY(y), ToScreenX(x + w), ToScreenY(y + h), colour);
      PhoneDraw::PopClip();
      return;
    }
  }
  // Serves the uncut sprite, where top and bottom are its own edges, as well as the cut one that
  // got no clip.
  PhoneDraw::TexturedRect(texture, ToScreenX(x), ToScreenY(top), ToScreenX(x + w), ToScreenY(bottom), colour);
}

}  // namespace

// [SECTION] Transform, band and slot

void SetTransform(float originX, float originY, float scale) {
  // The pointer is stored in points and is not remapped here, so the transform has to be set
  // before UpdatePointer converts the mouse.
  g_canvas.originX = originX;
  g_canvas.originY = originY;
  g_canvas.scale = scale;
}

float Scale() { return g_canvas.scale; }
float ToScreenX(float x) { return g_canvas.originX + x * g_canvas.scale; }
float ToScreenY(float y) { return g_canvas.originY + y * g_canvas.scale; }

// There is one band and no stack: a new one replaces the old instead of narrowing it. A caller
// that nests bands can read the old one with ClipBand and set it again.
void SetClipBand(float top, float bottom) {
  g_canvas.bandOn = true;
  g_canvas.bandTop = top;
  g_canvas.bandBottom = bottom;
}

void ClearClip() { g_canvas.bandOn = false; }

bool ClipBand(float& top, float& bottom) {
  top = g_canvas.bandTop;
  bottom = g_canvas.bandBottom;
  return g_canvas.bandOn;
}

void SetTextureSlot(int32_t slot) {
  // Setting the same slot again keeps the cached sprites.
  if (slot == g_canvas.slot) return;
  g_canvas.slot = slot;
  SpriteCache::Clear();
}

int32_t TextureSlot() { return g_canvas.slot; }

// [SECTION] Drawing

void FillRect(float x, float y, float w, float h, uint32_t colour) { GradientRect(x, y, w, h, colour, colour); }

void GradientRect(float x, float y, float w, float h, uint32_t top, uint32_t bottom) {
  float cutTop, cutBottom;
  if (!CutToBand(y, h, cutTop, cutBottom)) {
    PhoneDraw::CountDrawLeftOut();
    return;
  }
  // The fractions are measured on the uncut height: with y 0, height 100 and a band starting at
  // 25, the top edge takes the colour a quarter of the way down.
  const uint32_t topColour = LerpColour(top, bottom, (cutTop - y) / h);
  const uint32_t bottomColour = LerpColour(top, bottom, (cutBottom - y) / h);
  PhoneDraw::GradientRect(ToScreenX(x), ToScreenY(cutTop), ToScreenX(x + w), ToScreenY(cutBottom), topColour,
                          bottomColour);
}

void OutlineRect(float x, float y, float w, float h, float t, uint32_t colour) {
  FillRect(x, y, w, t, colour);
  FillRect(x, y + h - t, w, t, colour);
  // The sides leave out the corners the top and bottom strips cover, so a translucent colour is
  // not laid twice there. At a height of 2 * t or less, the sides have no rows and are dropped.
  FillRect(x, y + t, t, h - 2 * t, colour);
  FillRect(x + w - t, y + t, t, h - 2 * t, colour);
}

void RotatedBar(float x, float y, float angle, float length, float back, float t, uint32_t colour) {
  const HostAddr white = SpriteCache::Get("white");
  if (!white) return;
  // Along the bar, and across it to the right of that direction.
  const float alongX = std::sin(angle), alongY = -std::cos(angle);
  // Half the thickness to either side. At angle 0 the bar points along (0, -1), up the screen, and
  // across is (t / 2, 0), to the right.
  const float acrossX = -alongY * t * 0.5f, acrossY = alongX * t * 0.5f;
  const float startX = x - alongX * back, startY = y - alongY * back;
  const float endX = x + alongX * length, endY = y + alongY * length;
  // The bar's start is the texture's bottom edge, its end the top one.
  PhoneDraw::TexturedQuad(white, ToScreenX(startX - acrossX), ToScreenY(startY - acrossY), ToScreenX(startX + acrossX),
                          ToScreenY(startY + acrossY), ToScreenX(endX - acrossX), ToScreenY(endY - acrossY),
                          ToScreenX(endX + acrossX), ToScreenY(endY + acrossY), colour);
}

void Sprite(std::string_view name, float x, float y, float w, float h, uint32_t colour) {
  DrawTexture(SpriteCache::Get(name), x, y, w, h, colour);
}

bool SlotSprite(int32_t slot, std::string_view name, float x, float y, float w, float h, uint32_t colour) {
  const HostAddr texture = SpriteCache::GetFromSlot(slot, name);
  // Only a missing texture gives false; a sprite hidden by the band still returns true.
  if (!texture) return false;
  DrawTexture(texture, x, y, w, h, colour);
  return true;
}

bool TextShown(float y, const TextStyle& style) {
  // Text is never cut part way through a line. With a band ending at 480, a line of size 20 shows
  // at y 460 but not at 461.
  return !g_canvas.bandOn || (y >= g_canvas.bandTop && y + style.size <= g_canvas.bandBottom);
}

void Text(float x, float y, std::string_view text, const TextStyle& style) {
  if (text.empty()) return;
  if (!TextShown(y, style)) {
    PhoneDraw::CountDrawLeftOut();
    return;
  }
  PhoneDraw::PrintText(ToScreenX(x), ToScreenY(y), text, Scaled(style));
}

float TextWidth(std::string_view text, const TextStyle& style) {
  // The width is measured in pixels and divided back into points, so a scale of zero or less must
  // be caught first.
  if (text.empty() || !(g_canvas.scale > 0.0f)) return 0.0f;
  return PhoneDraw::TextWidth(text, Scaled(style)) / g_canvas.scale;
}

std::string Ellipsize(std::string_view text, float width, const TextStyle& style) {
  return PhoneDraw::Ellipsize(text, width * g_canvas.scale, Scaled(style));
}

void Ellipsize(std::string_view text, float width, const TextStyle& style, std::string& out) {
  PhoneDraw::Ellipsize(text, width * g_canvas.scale, Scaled(style), out);
}

void FlushText() { PhoneDraw::FlushText(); }

uint32_t LerpColour(uint32_t from, uint32_t to, float t) {
  uint32_t colour = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const float a = static_cast<float>((from >> shift) & 0xFFu), b = static_cast<float>((to >> shift) & 0xFFu);
    // Alpha is blended like the other channels. From 0 to 255 at t = 0.25 is 63.75, which gives
    // 64.
    colour |= (static_cast<uint32_t>(std::lround(a + (b - a) * t)) & 0xFFu) << shift;
  }
  return colour;
}

// [SECTION] The pointer

void UpdatePointer(float screenX, float screenY, bool held, bool wentDown, bool wentUp, int wheel) {
  PointerState& p = g_canvas.pointer;
  // Results of a single frame are cleared first; pressed, dragging and the last position carry
  // over, since a press spans frames.
  p.clicked = false;
  p.clickConsumed = false;
  p.inputBlocked = false;
  p.scrollX = 0.0f;
  // The inverse of ToScreenX and ToScreenY; the scale must not be zero.
  p.x = (screenX - g_canvas.originX) / g_canvas.scale;
  p.y = (screenY - g_canvas.originY) / g_canvas.scale;
  const float wheelScroll = static_cast<float>(wheel) * -kWheelStep;
  p.scrollY = wheelScroll;
  if (wentDown) {
    p.pressed = true;
    p.dragging = false;
    // The last position starts at the press, so a new press brings no scroll from where the
    // pointer was before.
    p.pressX = p.lastX = p.x;
    p.pressY = p.lastY = p.y;
  } else if (!p.pressed) {
    // Without a press that began here, a held button does nothing; the wheel's scroll is already
    // stored.
    return;
  }
  if (held) {
    // Exactly 7 points is still a click. Once dragging, the press stays a drag even if the pointer
    // returns to its start.
    if (!p.dragging && std::hypot(p.x - p.pressX, p.y - p.pressY) > kDragThreshold) p.dragging = true;
    if (p.dragging) {
      // Only the movement since the previous update counts, so content does not jump by the
      // threshold when a drag begins. Moving from y 200 to 190 scrolls by 10.
      p.scrollY = p.lastY - p.y + wheelScroll;
      p.scrollX = p.lastX - p.x;
    }
    p.lastX = p.x;
    p.lastY = p.y;
    // Going on from here ends the press. A frame with held false gets there even without wentUp,
    // and a press and release within one frame still makes a click.
    if (!wentUp) return;
  }
  // The press ends: without a drag it is a click where it began.
  p.pressed = false;
  if (!p.dragging) {
    p.clicked = true;
    p.clickX = p.pressX;
    p.clickY = p.pressY;
  }
  p.dragging = false;
}

void ResetPointer() {
  PointerState& p = g_canvas.pointer;
  p.x = p.y = -10000.0f;
  // With pressed cleared, a button still held down is ignored until it goes down again.
  p.pressed = p.dragging = p.clicked = false;
  p.scrollX = p.scrollY = 0.0f;
}

// Lasts until the next UpdatePointer clears it. Pointer, PointerX and PointerY go on giving the
// raw values meanwhile.
void BlockInput() { g_canvas.pointer.inputBlocked = true; }

const PointerState& Pointer() { return g_canvas.pointer; }
float PointerX() { return g_canvas.pointer.x; }
float PointerY() { return g_canvas.pointer.y; }
bool IsDragging() { return g_canvas.pointer.dragging && !g_canvas.pointer.inputBlocked; }
float ScrollY() { return g_canvas.pointer.inputBlocked ? 0.0f : g_canvas.pointer.scrollY; }
float ScrollX() { return g_canvas.pointer.inputBlocked ? 0.0f : g_canvas.pointer.scrollX; }

bool ClickPending() {
  const PointerState& p = g_canvas.pointer;
  return p.clicked && !p.clickConsumed && !p.inputBlocked;
}

bool IsPressed(const CanvasRect& rect) {
  const PointerState& p = g_canvas.pointer;
  // The press must have started on the rectangle and the pointer must still be over it, so sliding
  // off lets the widget go.
  return !p.inputBlocked && p.pressed && !p.dragging && InBand(p.pressY) && rect.Contains(p.pressX, p.pressY) &&
         rect.Contains(p.x, p.y);
}

bool Clicked(const CanvasRect& rect) {
  PointerState& p = g_canvas.pointer;
  if (!ClickPending() || !InBand(p.clickY) || !rect.Contains(p.clickX, p.clickY)) return false;
  // The first test that hits takes the click, so whatever lies on top must ask first; a miss
  // leaves the click for the next one.
  p.clickConsumed = true;
  return true;
}

bool ClickedIn(float x, float y, float w, float h) { return Clicked({x, y, w, h}); }

bool ClickedAt(const CanvasRect& rect, float& x, float& y) {
  // On false, x and y keep the caller's values.
  if (!Clicked(rect)) return false;
  x = g_canvas.pointer.clickX;
  y = g_canvas.pointer.clickY;
  return true;
}

// The slot goes back to -1 without emptying the sprite cache; the next SetTextureSlot with a real
// slot does that.
void Reset() { g_canvas = CanvasState{}; }

}  // namespace PhoneCanvas
