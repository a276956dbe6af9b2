// PNG files of the kinds a page picture may come as - a palette, grey, 8-bit RGBA, 16-bit
// RGBA and Adam7-interlaced RGB - written by a small encoder of the tests' own (stored
// deflate blocks), with the 32-bit pixels (blue, green, red, alpha) every decoder must give
// for them. The native suite decodes them with stb_image, the Windows tests with WIC: both
// against the same expectation.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace pngfixture {

struct Fixture {
  std::string name;
  std::vector<uint8_t> png;
  uint32_t width = 0, height = 0;
  std::vector<uint8_t> bgra;  // what a decoder must give
};

namespace detail {

inline uint32_t Crc(const uint8_t* data, size_t size, uint32_t crc = 0xFFFFFFFFu) {
  for (size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return crc;
}

inline void Be32(std::vector<uint8_t>& out, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<uint8_t>(v >> s));
}

inline void Chunk(std::vector<uint8_t>& png, const char* type, const std::vector<uint8_t>& data) {
  Be32(png, static_cast<uint32_t>(data.size()));
  std::vector<uint8_t> body(type, type + 4);
  body.insert(body.end(), data.begin(), data.end());
  png.insert(png.end(), body.begin(), body.end());
  Be32(png, Crc(body.data(), body.size()) ^ 0xFFFFFFFFu);
}

// A zlib stream of stored blocks.
inline std::vector<uint8_t> Zlib(const std::vector<uint8_t>& raw) {
  std::vector<uint8_t> out = {0x78, 0x01};
  size_t at = 0;
  do {
    const size_t n = std::min<size_t>(65535, raw.size() - at);
    out.push_back(at + n == raw.size() ? 1 : 0);
    out.push_back(static_cast<uint8_t>(n));
    out.push_back(static_cast<uint8_t>(n >> 8));
    out.push_back(static_cast<uint8_t>(~n));
    out.push_back(static_cast<uint8_t>(~n >> 8));
    out.insert(out.end(), raw.begin() + static_cast<ptrdiff_t>(at), raw.begin() + static_cast<ptrdiff_t>(at + n));
    at += n;
  } while (at < raw.size());
  uint32_t a = 1, b = 0;
  for (uint8_t c : raw) {
    a = (a + c) % 65521;
    b = (b + a) % 65521;
  }
  Be32(out, b << 16 | a);
  return out;
}

// The colour of a pixel: red, green, blue, alpha.
struct Rgba {
  uint8_t r, g, b, a;
};
inline Rgba Colour(uint32_t x, uint32_t y) {
  return {static_cast<uint8_t>(x * 37 + y * 5), static_cast<uint8_t>(y * 41 + 3), static_cast<uint8_t>((x ^ y) * 23),
          static_cast<uint8_t>(255 - x * 7)};
}

// colourType 0 grey, 2 RGB, 3 palette, 6 RGBA; sample writes one pixel's samples.
template <class Sample>
Fixture Make(const std::string& name, uint32_t w, uint32_t h, uint8_t depth, uint8_t colourType, bool interlaced,
             const std::vector<uint8_t>& palette, Sample sample) {
  Fixture f{name, {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}, w, h, {}};
  std::vector<uint8_t> header;
  Be32(header, w);
  Be32(header, h);
  header.insert(header.end(), {depth, colourType, 0, 0, static_cast<uint8_t>(interlaced ? 1 : 0)});
  Chunk(f.png, "IHDR", header);
  if (!palette.empty()) Chunk(f.png, "PLTE", palette);
  std::vector<uint8_t> raw;
  struct Pass {
    uint32_t x0, y0, dx, dy;
  };
  const std::vector<Pass> passes = interlaced ? std::vector<Pass>{{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                                                  {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}}
                                              : std::vector<Pass>{{0, 0, 1, 1}};
  for (const Pass& pass : passes) {
    if (pass.x0 >= w || pass.y0 >= h) continue;  // an empty pass has no rows
    for (uint32_t y = pass.y0; y < h; y += pass.dy) {
      raw.push_back(0);
      for (uint32_t x = pass.x0; x < w; x += pass.dx) sample(raw, x, y);
    }
  }
  Chunk(f.png, "IDAT", Zlib(raw));
  Chunk(f.png, "IEND", {});
  return f;
}

}  // namespace detail

// The table: each kind of picture with what it decodes to.
inline std::vector<Fixture> Fixtures() {
  using detail::Colour;
  using detail::Rgba;
  constexpr uint32_t w = 13, h = 11;  // odd sizes: the interlace's passes are uneven
  std::vector<Fixture> out;
  auto expect = [&](Fixture f, auto colour) {
    for (uint32_t y = 0; y < h; ++y) {
      for (uint32_t x = 0; x < w; ++x) {
        const Rgba c = colour(x, y);
        f.bgra.insert(f.bgra.end(), {c.b, c.g, c.r, c.a});
      }
    }
    out.push_back(std::move(f));
  };
  // A palette of 16 colours, indexed by (x + y) % 16.
  std::vector<uint8_t> palette;
  for (uint32_t i = 0; i < 16; ++i) {
    const Rgba c = Colour(i, i * 3);
    palette.insert(palette.end(), {c.r, c.g, c.b});
  }
  const auto paletteColour = [](uint32_t x, uint32_t y) {
    const Rgba c = Colour((x + y) % 16, (x + y) % 16 * 3);
    return Rgba{c.r, c.g, c.b, 255};
  };
  expect(detail::Make("palette", w, h, 8, 3, false, palette,
                      [](std::vector<uint8_t>& raw, uint32_t x, uint32_t y) { raw.push_back((x + y) % 16); }),
         paletteColour);
  const auto grey = [](uint32_t x, uint32_t y) {
    const uint8_t g = static_cast<uint8_t>(x * 19 + y * 7);
    return Rgba{g, g, g, 255};
  };
  expect(detail::Make("grey", w, h, 8, 0, false, {},
                      [&](std::vector<uint8_t>& raw, uint32_t x, uint32_t y) { raw.push_back(grey(x, y).r); }),
         grey);
  expect(detail::Make("rgba", w, h, 8, 6, false, {},
                      [](std::vector<uint8_t>& raw, uint32_t x, uint32_t y) {
                        const Rgba c = Colour(x, y);
                        raw.insert(raw.end(), {c.r, c.g, c.b, c.a});
                      }),
         Colour);
  // 16 bits a sample, each v x 257 so that any rounding down to 8 bits gives v; opaque.
  const auto opaque = [](uint32_t x, uint32_t y) {
    Rgba c = Colour(x, y);
    c.a = 255;
    return c;
  };
  expect(detail::Make("16-bit", w, h, 16, 6, false, {},
                      [&](std::vector<uint8_t>& raw, uint32_t x, uint32_t y) {
                        const Rgba c = opaque(x, y);
                        for (uint8_t v : {c.r, c.g, c.b, c.a}) raw.insert(raw.end(), {v, v});
                      }),
         opaque);
  expect(detail::Make("interlaced", w, h, 8, 2, true, {},
                      [&](std::vector<uint8_t>& raw, uint32_t x, uint32_t y) {
                        const Rgba c = opaque(x, y);
                        raw.insert(raw.end(), {c.r, c.g, c.b});
                      }),
         opaque);
  return out;
}

}  // namespace pngfixture
