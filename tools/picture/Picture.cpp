// Index
//   [SECTION] Images and blending
//   [SECTION] Fonts and glyphs
//   [SECTION] Files
#include "tools/picture/Picture.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

// Both implementations stay inside this file, so that other programs linking their own copy
// of stb never clash with ours.
#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb/stb_truetype.h>
#include <zlib.h>

#include <cstdlib>

namespace {
// stb's own deflate searches hard for matches and took a quarter of the time a session spends
// keeping its pictures; zlib's fastest level does it in a fraction of that, in smaller files.
// The buffer is stb's to free, so it comes from malloc.
unsigned char* ZlibCompress(unsigned char* data, int length, int* outLength, int /*quality*/) {
  uLongf size = compressBound(static_cast<uLong>(length));
  auto* out = static_cast<unsigned char*>(std::malloc(size));
  if (!out) return nullptr;
  if (compress2(out, &size, data, static_cast<uLong>(length), Z_BEST_SPEED) != Z_OK) {
    std::free(out);
    return nullptr;
  }
  *outLength = static_cast<int>(size);
  return out;
}
}  // namespace

#define STBIW_ZLIB_COMPRESS ZlibCompress
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>

namespace Picture {

// [SECTION] Images and blending

uint32_t Over(uint32_t dst, uint32_t src) {
  const uint32_t sa = src >> 24;
  if (sa == 255) return src;
  if (sa == 0) return dst;
  const uint32_t da = dst >> 24;
  // Alpha times 255, so that the channels keep their precision until the one division.
  const uint32_t outA = sa * 255 + da * (255 - sa);
  uint32_t out = ((outA + 127) / 255) << 24;
  for (int shift = 0; shift < 24; shift += 8) {
    const uint32_t s = (src >> shift) & 0xFF, d = (dst >> shift) & 0xFF;
    const uint64_t sum = uint64_t(s) * sa * 255 + uint64_t(d) * da * (255 - sa);
    out |= static_cast<uint32_t>((sum + outA / 2) / outA) << shift;
  }
  return out;
}

uint32_t Modulate(uint32_t a, uint32_t b) {
  uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const uint32_t x = (a >> shift) & 0xFF, y = (b >> shift) & 0xFF;
    out |= ((x * y + 127) / 255) << shift;
  }
  return out;
}

Image::Image(int w, int h, uint32_t fill)
    : width(std::max(w, 0)), height(std::max(h, 0)), argb(static_cast<size_t>(width) * height, fill) {}

void Image::Blend(int x, int y, uint32_t colour) {
  if (x < 0 || y < 0 || x >= width || y >= height) return;
  uint32_t& pixel = argb[static_cast<size_t>(y) * width + x];
  pixel = Over(pixel, colour);
}

// [SECTION] Fonts and glyphs

struct Font::Data {
  std::vector<unsigned char> bytes;
  stbtt_fontinfo info{};
};

bool Font::Load(const std::string& path, std::string& error) {
  auto data = std::make_shared<Data>();
  std::ifstream in(path, std::ios::binary);
  data->bytes.assign(std::istreambuf_iterator<char>(in), {});
  if (data->bytes.empty() ||
      !stbtt_InitFont(&data->info, data->bytes.data(), stbtt_GetFontOffsetForIndex(data->bytes.data(), 0))) {
    error = "cannot read the font " + path;
    return false;
  }
  data_ = std::move(data);
  return true;
}

float Font::ScaleForHeight(float pixels) const { return data_ ? stbtt_ScaleForPixelHeight(&data_->info, pixels) : 0.0f; }

float Font::Ascent(float scale) const {
  if (!data_) return 0.0f;
  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(&data_->info, &ascent, &descent, &gap);
  return static_cast<float>(ascent) * scale;
}

float Font::Advance(int code, float scale) const {
  if (!data_) return 0.0f;
  int advance = 0, bearing = 0;
  stbtt_GetCodepointHMetrics(&data_->info, code, &advance, &bearing);
  return static_cast<float>(advance) * scale;
}

float Font::Kern(int code, int next, float scale) const {
  return data_ ? static_cast<float>(stbtt_GetCodepointKernAdvance(&data_->info, code, next)) * scale : 0.0f;
}

void Font::Glyph(Image& image, int code, float scaleX, float scaleY, float x, float y, uint32_t colour,
                 const Clip& clip) const {
  if (!data_ || !(scaleX > 0.0f) || !(scaleY > 0.0f)) return;
  // The glyph is rendered at its position's fraction of a pixel, so that a line placed by
  // its own advances keeps even spacing.
  const float baseX = std::floor(x), baseY = std::floor(y);
  int w = 0, h = 0, offsetX = 0, offsetY = 0;
  unsigned char* coverage = stbtt_GetCodepointBitmapSubpixel(&data_->info, scaleX, scaleY, x - baseX, y - baseY, code,
                                                             &w, &h, &offsetX, &offsetY);
  if (!coverage) return;
  const int left = static_cast<int>(baseX) + offsetX, top = static_cast<int>(baseY) + offsetY;
  const uint32_t alpha = colour >> 24;
  for (int gy = std::max(0, clip.top - top); gy < h && top + gy < clip.bottom; ++gy) {
    for (int gx = std::max(0, clip.left - left); gx < w && left + gx < clip.right; ++gx) {
      const uint32_t a = (coverage[gy * w + gx] * alpha + 127) / 255;
      if (a) image.Blend(left + gx, top + gy, a << 24 | (colour & 0xFFFFFF));
    }
  }
  stbtt_FreeBitmap(coverage, nullptr);
}

void Text(Image& image, const Font& font, std::string_view text, float pixels, float x, float y, uint32_t colour,
          const Clip& clip) {
  const float scale = font.ScaleForHeight(pixels);
  float pen = x;
  for (size_t i = 0; i < text.size(); ++i) {
    const int code = static_cast<unsigned char>(text[i]);
    font.Glyph(image, code, scale, scale, pen, y, colour, clip);
    pen += font.Advance(code, scale);
    if (i + 1 < text.size()) pen += font.Kern(code, static_cast<unsigned char>(text[i + 1]), scale);
  }
}

// [SECTION] Files

bool WritePng(const Image& image, const std::string& path, bool withAlpha, std::string& error) {
  const int channels = withAlpha ? 4 : 3;
  std::vector<uint8_t> bytes(static_cast<size_t>(image.width) * image.height * channels);
  for (size_t i = 0, at = 0; i < image.argb.size(); ++i) {
    const uint32_t p = image.argb[i];
    bytes[at++] = static_cast<uint8_t>(p >> 16);
    bytes[at++] = static_cast<uint8_t>(p >> 8);
    bytes[at++] = static_cast<uint8_t>(p);
    if (withAlpha) bytes[at++] = static_cast<uint8_t>(p >> 24);
  }
  // One filter for every row: stb otherwise filters each row all five ways to keep the best,
  // which took longer than drawing the picture. "Up" suits the screens' flat areas: the files
  // come out within 2% of the chosen-per-row ones. Set once, before any thread writes.
  static const bool filterChosen = (stbi_write_force_png_filter = 2, true);
  (void)filterChosen;
  if (image.width <= 0 || image.height <= 0 ||
      !stbi_write_png(path.c_str(), image.width, image.height, channels, bytes.data(), image.width * channels)) {
    error = "cannot write " + path;
    return false;
  }
  return true;
}

}  // namespace Picture
