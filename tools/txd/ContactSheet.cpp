#include "tools/txd/ContactSheet.h"

#include <algorithm>
#include <vector>

#include "phone/kit/PhoneSprites.h"
#include "tools/picture/Picture.h"

namespace {

constexpr int kColumns = 10;
constexpr int kBox = 160;          // a texture is shown at most this big, never enlarged but for tiny ones
constexpr int kCellWidth = 176;
constexpr int kCellHeight = kBox + 58;
constexpr int kHeader = 48;

// One line of text with its left edge at x and its baseline at y, cut off at right.
void Text(Picture::Image& canvas, const Picture::Font& font, const std::string& text, float pixels, int x, int y,
          uint32_t rgb, int right) {
  Picture::Text(canvas, font, text, pixels, static_cast<float>(x), static_cast<float>(y), 0xFF000000 | rgb,
                {0, 0, right, canvas.height});
}

// The texture's level 0 scaled into w x h at (x, y): each shown pixel the mean of the source
// pixels it covers (the nearest one when enlarging), their colours weighted by alpha.
void Thumbnail(Picture::Image& canvas, const Txd::Texture& texture, bool ignoreAlpha, int x, int y, int w, int h) {
  const std::vector<uint32_t>& source = texture.levels.front();
  for (int ty = 0; ty < h; ++ty) {
    const int y0 = ty * texture.height / h, y1 = std::max(y0 + 1, (ty + 1) * texture.height / h);
    for (int tx = 0; tx < w; ++tx) {
      const int x0 = tx * texture.width / w, x1 = std::max(x0 + 1, (tx + 1) * texture.width / w);
      uint64_t sum[3] = {}, alpha = 0, count = 0;
      for (int sy = y0; sy < y1; ++sy) {
        for (int sx = x0; sx < x1; ++sx) {
          const uint32_t p = source[static_cast<size_t>(sy) * texture.width + sx];
          const uint32_t a = ignoreAlpha ? 255 : p >> 24;
          for (int c = 0; c < 3; ++c) sum[c] += ((p >> (16 - 8 * c)) & 0xFF) * a;
          alpha += a;
          ++count;
        }
      }
      if (alpha == 0) continue;
      uint32_t pixel = static_cast<uint32_t>((alpha + count / 2) / count) << 24;
      for (int c = 0; c < 3; ++c) pixel |= static_cast<uint32_t>(sum[c] / alpha) << (16 - 8 * c);
      canvas.Blend(x + tx, y + ty, pixel);
    }
  }
}

const char* Kind(const Txd::Texture& texture) {
  const PhoneSprites::Sprite* sprite = PhoneSprites::Find(texture.name);
  if (sprite && sprite->pixels == PhoneSprites::Pixels::Data) return "data";
  return texture.alpha ? "alpha" : "opaque";
}

}  // namespace

namespace ContactSheet {

bool Write(const Txd::Dictionary& dictionary, const std::string& title, const std::string& fontPath,
           const std::string& pngPath, std::string& error) {
  Picture::Font font;
  if (!font.Load(fontPath, error)) return false;
  const int count = static_cast<int>(dictionary.textures.size());
  const int rows = std::max(1, (count + kColumns - 1) / kColumns);
  Picture::Image canvas(kColumns * kCellWidth, kHeader + rows * kCellHeight, 0xFF262626);
  Text(canvas, font, title, 22, 12, 32, 0xFFFFFF, canvas.width);
  for (int i = 0; i < count; ++i) {
    const Txd::Texture& texture = dictionary.textures[i];
    const int cx = (i % kColumns) * kCellWidth + (kCellWidth - kBox) / 2, cy = kHeader + (i / kColumns) * kCellHeight;
    for (int y = 0; y < kBox; ++y) {
      for (int x = 0; x < kBox; ++x) canvas.Blend(cx + x, cy + y, ((x / 8 + y / 8) % 2) ? 0xFF6A6A6A : 0xFF545454);
    }
    if (texture.levels.empty()) continue;
    // Shown as the phone draws it: wallpapers are held 1:2 but cover the 2:3 screen.
    const bool wallpaper = texture.name.rfind("wall_", 0) == 0;
    const float shownWidth = wallpaper ? texture.height * 2.0f / 3.0f : texture.width;
    // Never enlarged, except textures so small that they would hardly show.
    const float fit = std::min(kBox / shownWidth, static_cast<float>(kBox) / texture.height);
    const float scale = shownWidth < 32 && texture.height < 32 ? fit : std::min(1.0f, fit);
    const int w = std::max(1, static_cast<int>(shownWidth * scale)), h = std::max(1, static_cast<int>(texture.height * scale));
    Thumbnail(canvas, texture, std::string(Kind(texture)) == "data", cx + (kBox - w) / 2, cy + (kBox - h) / 2, w, h);
    Text(canvas, font, texture.name, 13, cx, cy + kBox + 17, 0xFFFFFF, cx + kCellWidth - 10);
    const std::string size =
        std::to_string(texture.width) + "x" + std::to_string(texture.height) + "  " + std::to_string(texture.levels.size()) +
        " levels";
    Text(canvas, font, size, 11, cx, cy + kBox + 33, 0xA8A8A8, cx + kCellWidth - 10);
    const std::string storage = std::string(Kind(texture)) + ", " +
                                (texture.storage == Txd::Storage::Dxt1 ? "DXT1" : "32-bit");
    Text(canvas, font, storage, 11, cx, cy + kBox + 47, 0xA8A8A8, cx + kCellWidth - 10);
  }
  return Picture::WritePng(canvas, pngPath, false, error);
}

}  // namespace ContactSheet
