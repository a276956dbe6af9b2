// Index
//   [SECTION] Sampling textures
//   [SECTION] Rectangles, sprites and quads
//   [SECTION] Texts
//   [SECTION] The picture
#include "sim/SimPicture.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <mutex>

#include "sim/SimDraw.h"
#include "sim/SimFonts.h"
#include "sim/SimGame.h"
#include "sim/SimRender.h"
#include "sim/SimTextures.h"

namespace sim::SimPicture {
namespace {

using Picture::Clip;
using Picture::Image;

Clip ClipOf(const DrawItem& item, const Image& image) {
  Clip clip = image.Whole();
  if (item.scissorOn) {
    clip.left = std::max(clip.left, item.scissor.left);
    clip.top = std::max(clip.top, item.scissor.top);
    clip.right = std::min(clip.right, item.scissor.right);
    clip.bottom = std::min(clip.bottom, item.scissor.bottom);
  }
  return clip;
}

// The pixels whose centres lie in [from, to): the first and one past the last.
void Span(float from, float to, int low, int high, int& first, int& end) {
  first = std::max(low, static_cast<int>(std::ceil(std::min(from, to) - 0.5f)));
  end = std::min(high, static_cast<int>(std::ceil(std::max(from, to) - 0.5f)));
}

// [SECTION] Sampling textures

struct Level {
  const std::vector<uint32_t>* pixels;
  int width, height;
};

// The mip level whose texels come nearest to one a screen pixel for a texture shown
// shownWidth x shownHeight pixels big.
Level PickLevel(const Txd::Texture& texture, float shownWidth, float shownHeight) {
  const float ratio = std::max(texture.width / std::max(shownWidth, 1.0f), texture.height / std::max(shownHeight, 1.0f));
  int level = ratio > 1.0f ? static_cast<int>(std::floor(std::log2(ratio))) : 0;
  level = std::clamp(level, 0, static_cast<int>(texture.levels.size()) - 1);
  return {&texture.levels[level], std::max(texture.width >> level, 1), std::max(texture.height >> level, 1)};
}

// Bilinear, clamped to the edge (the phone's sprites are clamped in u and v).
uint32_t Sample(const Level& level, float u, float v) {
  const float x = std::clamp(u * level.width - 0.5f, 0.0f, level.width - 1.0f);
  const float y = std::clamp(v * level.height - 0.5f, 0.0f, level.height - 1.0f);
  const int x0 = static_cast<int>(x), y0 = static_cast<int>(y);
  const int x1 = std::min(x0 + 1, level.width - 1), y1 = std::min(y0 + 1, level.height - 1);
  const float fx = x - x0, fy = y - y0;
  const auto at = [&](int px, int py) { return (*level.pixels)[static_cast<size_t>(py) * level.width + px]; };
  const uint32_t p[4] = {at(x0, y0), at(x1, y0), at(x0, y1), at(x1, y1)};
  const float w[4] = {(1 - fx) * (1 - fy), fx * (1 - fy), (1 - fx) * fy, fx * fy};
  uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    float sum = 0.0f;
    for (int i = 0; i < 4; ++i) sum += static_cast<float>((p[i] >> shift) & 0xFF) * w[i];
    out |= static_cast<uint32_t>(std::lround(sum)) << shift;
  }
  return out;
}

uint32_t Checker(int x, int y) {
  return ((x / kCheckerCell + y / kCheckerCell) % 2) ? kCheckerDark : kCheckerLight;
}

// A texel of the item's texture at (u, v) tinted by its colour, or the checker at the pixel.
uint32_t Texel(const Txd::Texture* texture, const Level& level, uint32_t tint, float u, float v, int x, int y) {
  return texture ? Picture::Modulate(Sample(level, u, v), tint) : Checker(x, y);
}

// [SECTION] Rectangles, sprites and quads

void FillRect(Image& image, const DrawItem& item, const Clip& clip) {
  int x0, x1, y0, y1;
  Span(item.x[0], item.x[1], clip.left, clip.right, x0, x1);
  Span(item.y[0], item.y[1], clip.top, clip.bottom, y0, y1);
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) image.Blend(x, y, item.colour);
  }
}

void DrawSprite(Image& image, const DrawItem& item, const Clip& clip, const Txd::Texture* texture) {
  const float w = item.x[1] - item.x[0], h = item.y[1] - item.y[0];
  if (w == 0.0f || h == 0.0f || (item.colour >> 24) == 0) return;
  const Level level = texture ? PickLevel(*texture, std::fabs(w), std::fabs(h)) : Level{};
  int x0, x1, y0, y1;
  Span(item.x[0], item.x[1], clip.left, clip.right, x0, x1);
  Span(item.y[0], item.y[1], clip.top, clip.bottom, y0, y1);
  for (int y = y0; y < y1; ++y) {
    const float v = (y + 0.5f - item.y[0]) / h;
    for (int x = x0; x < x1; ++x) {
      image.Blend(x, y, Texel(texture, level, item.colour, (x + 0.5f - item.x[0]) / w, v, x, y));
    }
  }
}

// The quad as two triangles, (bottom-left, bottom-right, top-left) and (bottom-right,
// top-right, top-left); a pixel on their shared edge belongs to the first only, so a
// translucent quad is blended once everywhere.
void DrawQuad(Image& image, const DrawItem& item, const Clip& clip, const Txd::Texture* texture) {
  if ((item.colour >> 24) == 0) return;
  const float* kU = item.u;
  const float* kV = item.v;
  const uint32_t opaque = item.opaque ? 0xFF000000u : 0u;
  constexpr int kTriangles[2][3] = {{0, 1, 2}, {1, 3, 2}};
  const float shownWidth = std::hypot(item.x[1] - item.x[0], item.y[1] - item.y[0]);
  const float shownHeight = std::hypot(item.x[2] - item.x[0], item.y[2] - item.y[0]);
  const Level level = texture ? PickLevel(*texture, shownWidth, shownHeight) : Level{};
  int x0, x1, y0, y1;
  Span(*std::min_element(item.x, item.x + 4), *std::max_element(item.x, item.x + 4) + 1.0f, clip.left, clip.right, x0, x1);
  Span(*std::min_element(item.y, item.y + 4), *std::max_element(item.y, item.y + 4) + 1.0f, clip.top, clip.bottom, y0, y1);
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      const float px = x + 0.5f, py = y + 0.5f;
      for (const auto& t : kTriangles) {
        const float ax = item.x[t[0]], ay = item.y[t[0]], bx = item.x[t[1]], by = item.y[t[1]];
        const float cx = item.x[t[2]], cy = item.y[t[2]];
        const float area = (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
        if (area == 0.0f) continue;
        const float wb = ((px - ax) * (cy - ay) - (py - ay) * (cx - ax)) / area;
        const float wc = ((bx - ax) * (py - ay) - (by - ay) * (px - ax)) / area;
        const float wa = 1.0f - wb - wc;
        constexpr float kEdge = -1e-5f;
        if (wa < kEdge || wb < kEdge || wc < kEdge) continue;
        const float u = wa * kU[t[0]] + wb * kU[t[1]] + wc * kU[t[2]];
        const float v = wa * kV[t[0]] + wb * kV[t[1]] + wc * kV[t[2]];
        image.Blend(x, y, Texel(texture, level, item.colour, u, v, x, y) | opaque);
        break;
      }
    }
  }
}

// A texture of the device's as the pictures' sprites hold theirs: every level's pixels.
Txd::Texture DeviceTexture(const render::Texture& texture) {
  Txd::Texture out;
  for (const auto& level : texture.levels) {
    if (out.levels.empty()) {
      out.width = static_cast<uint16_t>(level->desc.width);
      out.height = static_cast<uint16_t>(level->desc.height);
    }
    out.levels.push_back(SimRender::Pixels(level.get()));
    if (out.levels.back().empty()) out.levels.pop_back();
  }
  return out;
}

// Each triangle filled where a pixel's centre lies inside it (its top and left edges
// included, as Direct3D fills), its corners' colours and texture coordinates blended across
// it, the texel tinted by the colour. A pixel on an edge two triangles share belongs to one
// of them only, so that a translucent shape is blended once everywhere.
void DrawTriangles(Image& image, const DrawItem& item, const Clip& clip, const std::vector<TriangleCorner>& corners,
                   const Txd::Texture* texture) {
  const Level level = texture ? Level{&texture->levels[0], texture->width, texture->height} : Level{};
  const uint32_t end = std::min<uint32_t>(item.cornersAt + item.cornerCount, static_cast<uint32_t>(corners.size()));
  for (uint32_t first = item.cornersAt; first + 3 <= end; first += 3) {
    TriangleCorner c[3] = {corners[first], corners[first + 1], corners[first + 2]};
    float area = (c[1].x - c[0].x) * (c[2].y - c[0].y) - (c[1].y - c[0].y) * (c[2].x - c[0].x);
    if (area == 0.0f || !std::isfinite(area)) continue;
    if (area < 0.0f) {
      std::swap(c[1], c[2]);
      area = -area;
    }
    int x0, x1, y0, y1;
    Span(std::min({c[0].x, c[1].x, c[2].x}), std::max({c[0].x, c[1].x, c[2].x}), clip.left, clip.right, x0, x1);
    Span(std::min({c[0].y, c[1].y, c[2].y}), std::max({c[0].y, c[1].y, c[2].y}), clip.top, clip.bottom, y0, y1);
    // An edge owns the pixels on it when it is a top or a left edge of the triangle.
    const auto owns = [&](const TriangleCorner& a, const TriangleCorner& b) {
      return (a.y == b.y && b.x < a.x) || b.y < a.y;
    };
    const bool own[3] = {owns(c[1], c[2]), owns(c[2], c[0]), owns(c[0], c[1])};
    for (int y = y0; y < y1; ++y) {
      const float py = y + 0.5f;
      for (int x = x0; x < x1; ++x) {
        const float px = x + 0.5f;
        float w[3];
        bool inside = true;
        for (int i = 0; i < 3 && inside; ++i) {
          const TriangleCorner& a = c[(i + 1) % 3];
          const TriangleCorner& b = c[(i + 2) % 3];
          w[i] = ((b.x - a.x) * (py - a.y) - (b.y - a.y) * (px - a.x)) / area;
          inside = w[i] > 0.0f || (w[i] == 0.0f && own[i]);
        }
        if (!inside) continue;
        uint32_t colour = 0;
        for (int shift = 0; shift < 32; shift += 8) {
          float sum = 0.0f;
          for (int i = 0; i < 3; ++i) sum += static_cast<float>((c[i].colour >> shift) & 0xFF) * w[i];
          colour |= static_cast<uint32_t>(std::clamp(std::lround(sum), 0L, 255L)) << shift;
        }
        if (texture) {
          const float u = w[0] * c[0].u + w[1] * c[1].u + w[2] * c[2].u;
          const float v = w[0] * c[0].v + w[1] * c[1].v + w[2] * c[2].v;
          colour = Picture::Modulate(Sample(level, u, v), colour);
        }
        image.Blend(x, y, colour);
      }
    }
  }
}

// [SECTION] Texts

// The faces, read once for the whole process.
const Picture::Font& Face(uint16_t font) {
  static std::mutex mutex;
  static std::array<Picture::Font, SimFonts::kCount> faces;
  static std::array<bool, SimFonts::kCount> tried{};
  const uint16_t index = font < SimFonts::kCount ? font : 1;
  std::lock_guard<std::mutex> lock(mutex);
  if (!tried[index]) {
    tried[index] = true;
    std::string error;
    if (!faces[index].Load(SimFonts::FacePath(index), error)) std::fprintf(stderr, "sim: %s\n", error.c_str());
  }
  return faces[index];
}

uint32_t WithAlphaOf(uint32_t colour, uint32_t alphaFrom) {
  const uint32_t alpha = ((colour >> 24) * (alphaFrom >> 24) + 127) / 255;
  return alpha << 24 | (colour & 0xFFFFFF);
}

void DrawText(Image& image, const DrawItem& item, const Clip& clip, std::string_view text) {
  const FontState& font = item.font;
  if (text.empty() || !(font.scaleY > 0.0f) || !(font.scaleX > 0.0f)) return;
  const Picture::Font& face = Face(font.style);
  const float scaleY = face.ScaleForHeight(SimFonts::kLineHeight * font.scaleY);
  // The simulated widths are twice the face's advance at scale 1: a font scaled wider or
  // narrower than half its height stretches its glyphs by as much.
  const float scaleX = scaleY * font.scaleX * 2.0f / font.scaleY;
  const float width = SimDraw::StringWidth(font, text);
  const float left = font.orientation == 0 ? item.x[0] - width / 2 : font.orientation == 2 ? item.x[0] - width : item.x[0];
  const float baseline = item.y[0] + face.Ascent(scaleY);
  const auto pass = [&](float dx, float dy, uint32_t colour) {
    float pen = left + dx;
    for (const char c : text) {
      const unsigned char code = static_cast<unsigned char>(c);
      if (face.Loaded()) {
        face.Glyph(image, code, scaleX, scaleY, pen, baseline + dy, colour, clip);
      } else if (code != ' ') {  // no face to draw with: a box where each character is
        DrawItem box;
        box.x[0] = pen + 1;
        box.x[1] = pen + SimFonts::CharWidth(font.style, code, font.proportional) * font.scaleX - 1;
        box.y[0] = item.y[0] + dy;
        box.y[1] = item.y[0] + dy + SimFonts::kLineHeight * font.scaleY;
        box.colour = colour;
        FillRect(image, box, clip);
      }
      pen += SimFonts::CharWidth(font.style, code, font.proportional) * font.scaleX;
    }
  };
  const uint32_t drop = WithAlphaOf(font.dropColour, item.colour);
  if (font.edge > 0) {
    for (int dy = -font.edge; dy <= font.edge; ++dy) {
      for (int dx = -font.edge; dx <= font.edge; ++dx) {
        if (dx || dy) pass(static_cast<float>(dx), static_cast<float>(dy), drop);
      }
    }
  } else if (font.dropShadow != 0) {
    pass(font.dropShadow, font.dropShadow, drop);
  }
  pass(0.0f, 0.0f, item.colour);
}

}  // namespace

// [SECTION] The picture

Image Render(const DisplayList& list, SimTextures& textures, int width, int height, uint32_t backdrop) {
  Image image(width, height, backdrop);
  std::map<const render::Texture*, Txd::Texture> deviceTextures;
  for (const DrawItem& item : list.items) {
    const Clip clip = ClipOf(item, image);
    if (clip.left >= clip.right || clip.top >= clip.bottom) continue;
    switch (item.op) {
      case DrawOp::Rect:
        FillRect(image, item, clip);
        break;
      case DrawOp::Sprite:
        DrawSprite(image, item, clip, textures.Pixels(item.texture));
        break;
      case DrawOp::Quad:
        DrawQuad(image, item, clip, textures.Pixels(item.texture));
        break;
      case DrawOp::Text:
        DrawText(image, item, clip, list.Text(item));
        break;
      case DrawOp::DeviceQuad: {
        const Txd::Texture pixels = DeviceTexture(*item.deviceTexture);
        DrawQuad(image, item, clip, pixels.levels.empty() ? nullptr : &pixels);
        break;
      }
      case DrawOp::Triangles: {
        // A menu's draw commands mostly share its font: each texture is read once a picture.
        const Txd::Texture* pixels = nullptr;
        if (item.deviceTexture) {
          auto found = deviceTextures.find(item.deviceTexture);
          if (found == deviceTextures.end()) {
            found = deviceTextures.emplace(item.deviceTexture, DeviceTexture(*item.deviceTexture)).first;
          }
          if (!found->second.levels.empty()) pixels = &found->second;
        }
        DrawTriangles(image, item, clip, list.corners, pixels);
        break;
      }
    }
  }
  return image;
}

bool Write(SimGame& game, const std::string& path, std::string& error) {
  const Image image = Render(game.Draw().List(), game.Textures(), game.Draw().Width(), game.Draw().Height());
  return Picture::WritePng(image, path, false, error);
}

}  // namespace sim::SimPicture
