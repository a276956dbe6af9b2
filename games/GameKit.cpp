// Index
//   [SECTION] Input
//   [SECTION] The playfield
//   [SECTION] Rectangles and sprites
//   [SECTION] Text
//   [SECTION] Texture dictionaries
//   [SECTION] Random numbers
#include "games/GameKit.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "host/InputCapture.h"
#include "host/WindowMessages.h"
#include "phone/kit/SpriteSlots.h"

namespace games {
namespace {

bool Down(int key) { return InputCapture::IsKeyDown(key); }
bool Either(int first, int second) { return Down(first) || Down(second); }

// Shared by all drawing below: FitPlayfield has to set it before a game draws, since every
// position and text size goes through its scale.
Playfield g_playfield;
// Keyed by the name as asked: a dictionary is loaded once a run, and a failure is kept.
std::map<std::string, int32_t, std::less<>> g_dictionaries;

}  // namespace

// [SECTION] Input

GameInput& ReadInput(GameInput& out) {
  // Reports which keys are down now, not which were just pressed; a game compares two frames for
  // that. Letters are given as capitals because the Windows key codes for A to Z equal them.
  out.left = Either(VirtualKey::Left, 'A');
  out.right = Either(VirtualKey::Right, 'D');
  out.up = Either(VirtualKey::Up, 'W');
  out.down = Either(VirtualKey::Down, 'S');
  out.fire = Either(VirtualKey::Space, VirtualKey::Return);
  out.click = InputCapture::IsLeftDown() || Down(VirtualKey::Control);
  out.back = Down(VirtualKey::Back);
  out.shift = Down(VirtualKey::Shift);
  out.q = Down('Q');
  out.e = Down('E');
  return out;
}

// [SECTION] The playfield

void FitPlayfield(float x, float y, float width, float height) {
  // The smaller ratio keeps the whole playfield visible and undistorted, and the rest is split
  // evenly. An area twice as wide and three times as high gives a scale of 2, with half a
  // playfield height free above and below.
  g_playfield.scale = std::min(width / kPlayfieldWidth, height / kPlayfieldHeight);
  g_playfield.originX = x + (width - kPlayfieldWidth * g_playfield.scale) / 2.0f;
  g_playfield.originY = y + (height - kPlayfieldHeight * g_playfield.scale) / 2.0f;
}

const Playfield& CurrentPlayfield() { return g_playfield; }

float ToScreenX(float x) { return g_playfield.originX + g_playfield.scale * x; }
float ToScreenY(float y) { return g_playfield.originY + g_playfield.scale * y; }

// [SECTION] Rectangles and sprites

void FillRectCentred(float cx, float cy, float w, float h, uint32_t colour) {
  PhoneDraw::GradientRect(ToScreenX(cx - w / 2), ToScreenY(cy - h / 2), ToScreenX(cx + w / 2), ToScreenY(cy + h / 2),
                          colour, colour);
}

void ShadeRect(float x0, float y0, float x1, float y1) {
  PhoneDraw::GradientRect(ToScreenX(x0), ToScreenY(y0), ToScreenX(x1), ToScreenY(y1), kShade, kShade);
}

void DrawSprite(HostAddr texture, float cx, float cy, float w, float h, uint32_t colour) {
  DrawSpriteRotated(texture, cx, cy, w, h, 0.0f, colour);
}

void DrawSpriteRotated(HostAddr texture, float cx, float cy, float w, float h, float angleDegrees, uint32_t colour) {
  // FindTexture gives 0 for a dictionary that failed to load, so its sprites are simply left out.
  if (!texture) return;
  // The corners are turned in playfield units around the centre and scaled afterwards. As y grows
  // downwards, a positive angle turns clockwise.
  const float t = angleDegrees * 3.1415927f / 180.0f;
  const float c = std::cos(t), s = std::sin(t);
  // The texture's bottom-left, bottom-right, top-left and top-right corners, in that order.
  const float dx[4] = {-w / 2, w / 2, -w / 2, w / 2};
  const float dy[4] = {h / 2, h / 2, -h / 2, -h / 2};
  float x[4], y[4];
  for (int i = 0; i < 4; ++i) {
    x[i] = ToScreenX(cx + dx[i] * c - dy[i] * s);
    y[i] = ToScreenY(cy + dx[i] * s + dy[i] * c);
  }
  PhoneDraw::TexturedQuad(texture, x[0], y[0], x[1], y[1], x[2], y[2], x[3], y[3], colour);
}

// [SECTION] Text

TextStyle MakeTextStyle(const GameTextStyle& style) {
  TextStyle out;
  out.font = style.font;
  out.size = style.height * 9.0f * g_playfield.scale;
  out.colour = style.colour;
  out.align = style.align;
  out.shadow = style.shadow && style.edge == 0;
  out.edge = static_cast<uint16_t>(style.edge);
  // Twice the width over the height, so width 1 with height 2 gives a factor of 1. The fixed 0.5
  // avoids dividing by a zero height.
  out.widthFactor = style.height > 0.0f ? 2.0f * style.width / style.height : 0.5f;
  out.dropColour = kShade;
  return out;
}

void DrawText(float x, float y, std::string_view text, const GameTextStyle& style) {
  TextStyle printed = MakeTextStyle(style);
  // The room the playfield leaves, 8 units from its edges, on the side(s) the text grows to.
  float room;
  if (style.align == 1) room = kPlayfieldWidth - x - 8.0f;
  else if (style.align == 2) room = x - 8.0f;
  else room = 2.0f * (std::min(kPlayfieldWidth - x, x) - 8.0f);
  const float roomPixels = room * g_playfield.scale;
  if (roomPixels > 0.0f) {
    const float width = PhoneDraw::TextWidth(text, printed);
    // Shrinks text that is too wide in proportion: 300 pixels of text in a room of 200 is printed
    // at two thirds of its size. Without any room the size stays as it is.
    if (width > roomPixels) printed.size *= roomPixels / width;
  }
  PhoneDraw::PrintText(ToScreenX(x), ToScreenY(y), text, printed);
}

void DrawTextLines(std::string_view text) {
  constexpr std::string_view kSeparator = "~n~";
  constexpr GameTextStyle kHelp{.font = 1, .width = 0.5014f, .height = 1.8889f, .colour = 0xFFE1E1E1, .align = 1};
  // One line more than there are separators; three separators give four lines and a box that ends
  // at 26.1114 + 68. It is counted first because the shade must lie under the text.
  const auto pieces = static_cast<float>(1 + [&] {
    int count = 0;
    for (size_t at = text.find(kSeparator); at != std::string_view::npos; at = text.find(kSeparator, at + 3)) ++count;
    return count;
  }());
  ShadeRect(33.8609f, 18.1114f, 230.0f, 26.1114f + 17.0f * pieces);
  size_t start = 0;
  for (int i = 0;; ++i) {
    const size_t end = text.find(kSeparator, start);
    // For the last piece end is npos, and substr cuts the excess length down to what remains.
    DrawText(38.1753f, 20.4681f + 17.0f * static_cast<float>(i), text.substr(start, end - start), kHelp);
    if (end == std::string_view::npos) break;
    start = end + kSeparator.size();
  }
}

// [SECTION] Texture dictionaries

int32_t LoadGameTextures(std::string_view name) {
  std::map<std::string, int32_t, std::less<>>& cache = g_dictionaries;
  // A negative slot from a failed load is found here as well, so the load is not tried again until
  // ResetKit.
  if (const auto found = cache.find(name); found != cache.end()) return found->second;
  const std::string text(name);
  const int32_t slot = SpriteSlots::LoadFromGame("ostrelle_phone_" + text, "models\\txd\\" + text + ".txd");
  cache.emplace(text, slot);
  return slot;
}

HostAddr FindTexture(int32_t slot, std::string_view spriteName) {
  if (slot < 0) return 0;
  return SpriteSlots::FindTexture(slot, spriteName);
}

// [SECTION] Random numbers

int32_t RandomInt(Random& random, int32_t lo, int32_t hi) {
  // The upper end is excluded, and an empty range gives lo without using a draw. The width is
  // taken in 64 bits because hi - lo may not fit in 32.
  if (lo >= hi) return lo;
  const uint64_t range = static_cast<uint64_t>(static_cast<int64_t>(hi) - lo);
  // The largest multiple of range that a draw can reach: draws at or above it would favour
  // the low numbers, and are drawn again.
  const uint64_t limit = (uint64_t{1} << 32) - (uint64_t{1} << 32) % range;
  uint64_t draw;
  do {
    draw = random();
  } while (draw >= limit);
  return static_cast<int32_t>(static_cast<int64_t>(lo) + static_cast<int64_t>(draw % range));
}

// Dropping 8 bits of a 32-bit draw leaves 24, which a float holds exactly, so the result runs from
// 0 to just below 1 and never rounds up to 1.
float RandomUnit(Random& random) { return static_cast<float>(random() >> 8) * (1.0f / 16777216.0f); }

// Forgets the slots without unloading them; the next LoadGameTextures asks SpriteSlots again.
void ResetKit() {
  g_playfield = Playfield{};
  g_dictionaries.clear();
}

}  // namespace games
