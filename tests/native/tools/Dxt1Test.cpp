// The DXT1 encoder and decoder the texture dictionary uses for opaque pictures: small
// pictures through both with the error each kind of picture may take, and hand-made blocks
// against the layout Direct3D samples.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "tools/txd/Dxt1.h"

namespace {

constexpr uint32_t Dxt1Rgb(uint32_t r, uint32_t g, uint32_t b) { return 0xFF000000u | r << 16 | g << 8 | b; }

// The colour an R5G6B5 code gives, as a decoder widens it.
constexpr uint32_t Exact(uint32_t r5, uint32_t g6, uint32_t b5) {
  return Dxt1Rgb(r5 << 3 | r5 >> 2, g6 << 2 | g6 >> 4, b5 << 3 | b5 >> 2);
}

// The largest difference in any channel of any pixel, and the root of the mean square of
// all channels' differences.
struct Error {
  int worst = 0;
  double rms = 0;
};

Error CompareTexels(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
  Error error;
  for (size_t i = 0; i < a.size(); ++i) {
    for (int shift = 0; shift <= 16; shift += 8) {
      const int d = static_cast<int>((a[i] >> shift) & 0xFF) - static_cast<int>((b[i] >> shift) & 0xFF);
      error.worst = std::max(error.worst, std::abs(d));
      error.rms += d * d;
    }
  }
  error.rms = std::sqrt(error.rms / (3.0 * a.size()));
  return error;
}

}  // namespace

TEST(Dxt1, PicturesComeBackWithinTheirBound) {
  // Red and blue have 32 steps of 8.2, so an endpoint may miss by 4; a block holds four
  // colours on a line, so one with more shades, or off a line, is held less closely.
  struct Case {
    const char* name;
    uint32_t width, height;
    std::function<uint32_t(uint32_t x, uint32_t y)> pixel;
    int worst;
    double rms;
  } cases[] = {
      {"a flat colour R5G6B5 holds", 8, 8, [](uint32_t, uint32_t) { return Exact(20, 40, 9); }, 0, 0},
      {"a flat colour between R5G6B5's steps", 8, 8, [](uint32_t, uint32_t) { return Dxt1Rgb(0x2A, 0x3A, 0x6A); }, 1, 1},
      {"every grey, one per block", 64, 64,
       [](uint32_t x, uint32_t y) {
         const uint32_t grey = x / 4 + y / 4 * 16;
         return Dxt1Rgb(grey, grey, grey);
       },
       1, 1},
      {"two colours in every block", 8, 8,
       [](uint32_t x, uint32_t y) { return (x + y) % 3 ? Exact(31, 10, 3) : Exact(2, 60, 25); }, 0, 0},
      {"two colours on a level of 2 x 2", 2, 2,
       [](uint32_t x, uint32_t) { return x ? Exact(0, 0, 31) : Exact(31, 63, 0); }, 0, 0},
      {"one pixel", 1, 1, [](uint32_t, uint32_t) { return Exact(7, 7, 7); }, 0, 0},
      {"colours a step apart", 8, 8,
       [](uint32_t x, uint32_t y) { return (x + y) % 2 ? Dxt1Rgb(128, 128, 128) : Dxt1Rgb(129, 129, 129); }, 1, 1},
      {"a ramp across, four shades a block", 16, 4,
       [](uint32_t x, uint32_t) { return Dxt1Rgb(x * 17, 255 - x * 17, 64 + x * 4); }, 4, 2},
      {"a ramp down a wallpaper's sky", 8, 32, [](uint32_t, uint32_t y) { return Dxt1Rgb(40 + y * 2, 90 + y * 3, 200 - y); }, 4, 2},
      {"a diagonal ramp, seven shades a block", 16, 16,
       [](uint32_t x, uint32_t y) { return Dxt1Rgb(x * 8 + y * 8, 128, 255 - x * 8 - y * 8); }, 9, 4},
  };
  for (const Case& c : cases) {
    std::vector<uint32_t> picture(static_cast<size_t>(c.width) * c.height);
    for (uint32_t y = 0; y < c.height; ++y) {
      for (uint32_t x = 0; x < c.width; ++x) picture[y * c.width + x] = c.pixel(x, y);
    }
    const std::vector<uint8_t> blocks = Dxt1::Encode(picture.data(), c.width, c.height);
    ASSERT_EQ(blocks.size(), Dxt1::LevelBytes(c.width, c.height)) << c.name;
    std::vector<uint32_t> back(picture.size(), 0x12345678);
    Dxt1::Decode(blocks.data(), c.width, c.height, back.data());
    const Error error = CompareTexels(picture, back);
    EXPECT_LE(error.worst, c.worst) << c.name;
    EXPECT_LE(error.rms, c.rms) << c.name;
    // Four-colour blocks only: an opaque picture never comes back with a clear pixel.
    EXPECT_TRUE(std::all_of(back.begin(), back.end(), [](uint32_t p) { return p >> 24 == 0xFF; })) << c.name;
  }
}

TEST(Dxt1, BlocksDecodeAsTheDeviceSamplesThem) {
  // Four colours: red above blue. Pixel 0 takes index 0, pixel 1 index 1, pixel 4 (the
  // second row's first) index 2 and pixel 15 index 3; the rest index 0.
  const uint8_t four[8] = {0x00, 0xF8, 0x1F, 0x00, 0b0100, 0b10, 0, 0b11000000};
  std::vector<uint32_t> pixels(16);
  Dxt1::Decode(four, 4, 4, pixels.data());
  EXPECT_EQ(pixels[0], 0xFFFF0000u);
  EXPECT_EQ(pixels[1], 0xFF0000FFu);
  EXPECT_EQ(pixels[4], 0xFFAA0055u);   // two thirds red, one third blue
  EXPECT_EQ(pixels[15], 0xFF5500AAu);  // one third red, two thirds blue
  EXPECT_EQ(pixels[5], 0xFFFF0000u);

  // Three colours and clear: blue not above red, so index 2 is their middle and index 3
  // transparent black.
  const uint8_t three[8] = {0x1F, 0x00, 0x00, 0xF8, 0b11100100, 0, 0, 0};
  Dxt1::Decode(three, 4, 4, pixels.data());
  EXPECT_EQ(pixels[0], 0xFF0000FFu);
  EXPECT_EQ(pixels[1], 0xFFFF0000u);
  EXPECT_EQ(pixels[2], 0xFF7F007Fu);
  EXPECT_EQ(pixels[3], 0x00000000u);

  // A level smaller than its block writes only its own pixels.
  std::vector<uint32_t> small(3, 0x12345678);
  Dxt1::Decode(four, 2, 1, small.data());
  EXPECT_EQ(small, (std::vector<uint32_t>{0xFFFF0000u, 0xFF0000FFu, 0x12345678}));
}

TEST(Dxt1, LevelsTakeWholeBlocks) {
  struct Case {
    uint32_t width, height;
    uint64_t bytes;
  } cases[] = {{512, 1024, 128 * 256 * 8}, {8, 4, 16}, {4, 4, 8}, {2, 1, 8}, {1, 1, 8}, {6, 8, 32}};
  for (const Case& c : cases) EXPECT_EQ(Dxt1::LevelBytes(c.width, c.height), c.bytes) << c.width << "x" << c.height;
}
