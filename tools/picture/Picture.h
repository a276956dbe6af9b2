// Pictures for people to look at: an RGBA image with source-over blending, glyphs of a real
// TrueType font (stb_truetype, from Debian's libstb-dev) and PNG files (stb_image_write).
// The build's contact sheets and the simulated game's screen pictures are drawn with it.
// Nothing here is product code: it runs in build tools and in the simulated game only.
//
// Index
//   [SECTION] Images and blending
//   [SECTION] Fonts and glyphs
//   [SECTION] Files
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Picture {

// [SECTION] Images and blending
// Colours are 0xAARRGGBB words, as the game's and Direct3D's 8888 pixels are.

// src over dst, both with straight (not premultiplied) alpha; the result is straight too.
uint32_t Over(uint32_t dst, uint32_t src);
// Each channel of a and b multiplied, 255 x 255 -> 255 (a texel tinted by a colour).
uint32_t Modulate(uint32_t a, uint32_t b);

// A rectangle of pixels that drawing may touch: left and top inclusive, right and bottom
// exclusive.
struct Clip {
  int left, top, right, bottom;
};

struct Image {
  int width = 0, height = 0;
  std::vector<uint32_t> argb;  // rows top down

  Image() = default;
  Image(int w, int h, uint32_t fill);
  uint32_t At(int x, int y) const { return argb[static_cast<size_t>(y) * width + x]; }
  Clip Whole() const { return {0, 0, width, height}; }
  // colour over the pixel; nothing outside the image.
  void Blend(int x, int y, uint32_t colour);
};

// [SECTION] Fonts and glyphs
// A TrueType font read from a file once and shared by copies.
class Font {
 public:
  // False, with a reason, when the file cannot be read or is no font.
  bool Load(const std::string& path, std::string& error);
  bool Loaded() const { return data_ != nullptr; }
  // The scale that makes the font's ascent to descent this many pixels.
  float ScaleForHeight(float pixels) const;
  // Pixels from the top of a line to its baseline at a scale.
  float Ascent(float scale) const;
  // The font's own advance of a character and the kerning to the next, in pixels.
  float Advance(int code, float scale) const;
  float Kern(int code, int next, float scale) const;
  // One glyph with its pen at x and its baseline at y; each pixel gets colour with its alpha
  // scaled by the glyph's coverage. scaleX and scaleY may differ (a stretched font).
  void Glyph(Image& image, int code, float scaleX, float scaleY, float x, float y, uint32_t colour,
             const Clip& clip) const;

 private:
  struct Data;
  std::shared_ptr<const Data> data_;
};

// One line in the font's own advances and kerning, its left edge at x and its baseline at
// y, cut off at the clip.
void Text(Image& image, const Font& font, std::string_view text, float pixels, float x, float y, uint32_t colour,
          const Clip& clip);

// [SECTION] Files
// The image as a PNG: RGBA, or RGB when withAlpha is false (an opaque picture). False, with
// a reason, when the file cannot be written.
bool WritePng(const Image& image, const std::string& path, bool withAlpha, std::string& error);

}  // namespace Picture
