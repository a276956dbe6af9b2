// Index
// [SECTION] Colours: R5G6B5, the palette of a block
// [SECTION] The encoder: one colour exactly, the principal axis, least-squares refinement
// [SECTION] Pictures: blocks in and out
#include "tools/txd/Dxt1.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "data/LittleEndian.h"

namespace {

using LittleEndian::U16;

// [SECTION] Colours: R5G6B5, the palette of a block

struct Rgb {
  int c[3];  // red, green, blue, 0 to 255
};

constexpr int kBits[3] = {5, 6, 5};

constexpr int Expand(int code, int bits) { return bits == 5 ? (code << 3 | code >> 2) : (code << 2 | code >> 4); }

Rgb Unpack(uint16_t colour) {
  return {{Expand(colour >> 11, 5), Expand((colour >> 5) & 63, 6), Expand(colour & 31, 5)}};
}

uint16_t Pack(const int code[3]) { return static_cast<uint16_t>(code[0] << 11 | code[1] << 5 | code[2]); }

// The colour a third of the way from a to b. The decoder and the encoder's error measure
// use the same rounding, so what the encoder measures is what the reader shows.
int Third(int a, int b) { return (2 * a + b + 1) / 3; }

// The four colours of a block; in a three-colour block the last is transparent black.
std::array<uint32_t, 4> Palette(uint16_t c0, uint16_t c1) {
  const Rgb a = Unpack(c0), b = Unpack(c1);
  auto argb = [](int r, int g, int b) { return 0xFF000000u | static_cast<uint32_t>(r << 16 | g << 8 | b); };
  std::array<uint32_t, 4> palette{argb(a.c[0], a.c[1], a.c[2]), argb(b.c[0], b.c[1], b.c[2]), 0, 0};
  if (c0 > c1) {
    palette[2] = argb(Third(a.c[0], b.c[0]), Third(a.c[1], b.c[1]), Third(a.c[2], b.c[2]));
    palette[3] = argb(Third(b.c[0], a.c[0]), Third(b.c[1], a.c[1]), Third(b.c[2], a.c[2]));
  } else {
    palette[2] = argb((a.c[0] + b.c[0]) / 2, (a.c[1] + b.c[1]) / 2, (a.c[2] + b.c[2]) / 2);
  }
  return palette;
}

// Per 8-bit value: the nearest code of a 5- and a 6-bit channel, and the pair of codes whose
// two-thirds colour comes nearest it (the pair of one code when the value has a code of its
// own), the closest such pair when several are as near.
struct Tables {
  uint8_t nearest[2][256];
  uint8_t pair[2][256][2];
};

const Tables& Lookup() {
  static const Tables tables = [] {
    Tables t{};
    for (int width = 0; width < 2; ++width) {
      const int bits = width ? 6 : 5, codes = 1 << bits;
      for (int value = 0; value < 256; ++value) {
        int best = 1 << 30;
        for (int code = 0; code < codes; ++code) {
          const int miss = std::abs(Expand(code, bits) - value);
          if (miss < best) best = miss, t.nearest[width][value] = static_cast<uint8_t>(code);
        }
        best = 1 << 30;
        for (int a = 0; a < codes; ++a) {
          for (int b = 0; b < codes; ++b) {
            const int miss = std::abs(Third(Expand(a, bits), Expand(b, bits)) - value) * 256 + std::abs(a - b);
            if (miss < best) {
              best = miss;
              t.pair[width][value][0] = static_cast<uint8_t>(a);
              t.pair[width][value][1] = static_cast<uint8_t>(b);
            }
          }
        }
      }
    }
    return t;
  }();
  return tables;
}

uint16_t Quantize(const double colour[3]) {
  const Tables& tables = Lookup();
  int code[3];
  for (int c = 0; c < 3; ++c) {
    const int value = static_cast<int>(std::lround(std::clamp(colour[c], 0.0, 255.0)));
    code[c] = tables.nearest[kBits[c] == 6][value];
  }
  return Pack(code);
}

// [SECTION] The encoder: one colour exactly, the principal axis, least-squares refinement

// The pixels of one block that lie inside the picture, and their places in it.
struct Block {
  Rgb colour[16];
  int place[16];
  int count = 0;
};

struct Fit {
  uint16_t c0 = 0, c1 = 0;
  uint32_t indices = 0;
  uint64_t error = UINT64_MAX;
};

// The indices that come nearest each pixel with these two colours, in the four-colour form
// (colour 0 the greater); two equal colours have no such form, so every pixel takes
// colour 0, which means the same in both. Gives up, with the error above limit, as soon as
// the error passes limit.
Fit Evaluate(const Block& block, uint16_t c0, uint16_t c1, uint64_t limit = UINT64_MAX) {
  if (c0 < c1) std::swap(c0, c1);
  Fit fit{c0, c1, 0, 0};
  const Rgb a = Unpack(c0), b = Unpack(c1);
  Rgb palette[4] = {a, b, {}, {}};
  for (int c = 0; c < 3; ++c) {
    palette[2].c[c] = Third(a.c[c], b.c[c]);
    palette[3].c[c] = Third(b.c[c], a.c[c]);
  }
  const int choices = c0 == c1 ? 1 : 4;
  for (int i = 0; i < block.count; ++i) {
    int bestIndex = 0, bestMiss = INT_MAX;
    for (int k = 0; k < choices; ++k) {
      const int dr = block.colour[i].c[0] - palette[k].c[0], dg = block.colour[i].c[1] - palette[k].c[1],
                db = block.colour[i].c[2] - palette[k].c[2];
      const int miss = dr * dr + dg * dg + db * db;
      if (miss < bestMiss) bestMiss = miss, bestIndex = k;
    }
    fit.indices |= static_cast<uint32_t>(bestIndex) << (2 * block.place[i]);
    fit.error += static_cast<uint64_t>(bestMiss);
    if (fit.error > limit) return fit;
  }
  return fit;
}

// One colour as near as the format holds it: per channel the pair of codes whose
// two-thirds colour is nearest.
Fit OneColour(const Block& block, const int colour[3]) {
  const Tables& tables = Lookup();
  int a[3], b[3];
  for (int c = 0; c < 3; ++c) {
    const uint8_t* pair = tables.pair[kBits[c] == 6][colour[c]];
    a[c] = pair[0];
    b[c] = pair[1];
  }
  return Evaluate(block, Pack(a), Pack(b));
}

// The line through the block's colours that holds most of their spread: the covariance's
// principal eigenvector, by power iteration from its largest column.
void PrincipalAxis(const Block& block, const double mean[3], double axis[3]) {
  double cov[3][3] = {};
  for (int i = 0; i < block.count; ++i) {
    double d[3];
    for (int c = 0; c < 3; ++c) d[c] = block.colour[i].c[c] - mean[c];
    for (int r = 0; r < 3; ++r) {
      for (int c = 0; c < 3; ++c) cov[r][c] += d[r] * d[c];
    }
  }
  int start = 0;
  double largest = -1;
  for (int c = 0; c < 3; ++c) {
    const double norm = cov[0][c] * cov[0][c] + cov[1][c] * cov[1][c] + cov[2][c] * cov[2][c];
    if (norm > largest) largest = norm, start = c;
  }
  for (int c = 0; c < 3; ++c) axis[c] = cov[c][start];
  for (int round = 0; round < 8; ++round) {
    double next[3], length = 0;
    for (int r = 0; r < 3; ++r) {
      next[r] = cov[r][0] * axis[0] + cov[r][1] * axis[1] + cov[r][2] * axis[2];
      length += next[r] * next[r];
    }
    if (length < 1e-12) break;
    length = std::sqrt(length);
    for (int c = 0; c < 3; ++c) axis[c] = next[c] / length;
  }
}

// The endpoints that fit the indices best: by least squares, pixel i is taken as
// w * colour 0 + (1 - w) * colour 1 with the weight w of its index; then, since the codes are
// coarse, each channel takes the pair of codes around that solution whose colours come
// nearest the pixels with these indices. False when the indices do not tell the two
// endpoints apart (every pixel on one index).
bool Refit(const Block& block, const Fit& fit, uint16_t& c0, uint16_t& c1) {
  static constexpr double kWeight0[4] = {1.0, 0.0, 2.0 / 3.0, 1.0 / 3.0};
  int index[16];
  double aa = 0, ab = 0, bb = 0, ax[3] = {}, bx[3] = {};
  for (int i = 0; i < block.count; ++i) {
    index[i] = (fit.indices >> (2 * block.place[i])) & 3;
    const double a = kWeight0[index[i]], b = 1.0 - a;
    aa += a * a;
    ab += a * b;
    bb += b * b;
    for (int c = 0; c < 3; ++c) {
      ax[c] += a * block.colour[i].c[c];
      bx[c] += b * block.colour[i].c[c];
    }
  }
  const double det = aa * bb - ab * ab;
  if (det < 1e-6) return false;
  const Tables& tables = Lookup();
  int code0[3], code1[3];
  for (int c = 0; c < 3; ++c) {
    const int bits = kBits[c], top = (1 << bits) - 1;
    const auto nearest = [&](double value) {
      return static_cast<int>(tables.nearest[bits == 6][std::lround(std::clamp(value, 0.0, 255.0))]);
    };
    const int near0 = nearest((bb * ax[c] - ab * bx[c]) / det), near1 = nearest((aa * bx[c] - ab * ax[c]) / det);
    int bestMiss = INT_MAX;
    for (int a = std::max(0, near0 - 1); a <= std::min(top, near0 + 1); ++a) {
      for (int b = std::max(0, near1 - 1); b <= std::min(top, near1 + 1); ++b) {
        const int ea = Expand(a, bits), eb = Expand(b, bits);
        const int value[4] = {ea, eb, Third(ea, eb), Third(eb, ea)};
        int miss = 0;
        for (int i = 0; i < block.count; ++i) {
          const int d = block.colour[i].c[c] - value[index[i]];
          miss += d * d;
        }
        if (miss < bestMiss) bestMiss = miss, code0[c] = a, code1[c] = b;
      }
    }
  }
  c0 = Pack(code0);
  c1 = Pack(code1);
  return true;
}

Fit EncodeBlock(const Block& block) {
  double mean[3] = {};
  bool flat = true;
  for (int i = 0; i < block.count; ++i) {
    for (int c = 0; c < 3; ++c) {
      mean[c] += block.colour[i].c[c];
      flat = flat && block.colour[i].c[c] == block.colour[0].c[c];
    }
  }
  for (double& m : mean) m /= block.count;
  if (flat) return OneColour(block, block.colour[0].c);

  // The colours' extremes along their principal axis are the first endpoints.
  double axis[3];
  PrincipalAxis(block, mean, axis);
  double low = 0, high = 0;
  for (int i = 0; i < block.count; ++i) {
    double t = 0;
    for (int c = 0; c < 3; ++c) t += (block.colour[i].c[c] - mean[c]) * axis[c];
    low = std::min(low, t);
    high = std::max(high, t);
  }
  double colour0[3], colour1[3];
  for (int c = 0; c < 3; ++c) {
    colour0[c] = mean[c] + high * axis[c];
    colour1[c] = mean[c] + low * axis[c];
  }
  Fit best = Evaluate(block, Quantize(colour0), Quantize(colour1));

  // A block of nearly one colour can be held better as that one colour.
  int rounded[3];
  for (int c = 0; c < 3; ++c) rounded[c] = static_cast<int>(std::lround(mean[c]));
  const Fit one = OneColour(block, rounded);
  if (one.error < best.error) best = one;

  // Endpoints and indices are fitted to each other in turn while the error falls.
  for (int round = 0; round < 8 && best.error > 0; ++round) {
    uint16_t c0, c1;
    if (!Refit(block, best, c0, c1)) break;
    const Fit next = Evaluate(block, c0, c1, best.error);
    if (next.error >= best.error) break;
    best = next;
  }

  // Last, single steps of one channel of one endpoint, which may move pixels to other
  // indices, while any of them lowers the error.
  static constexpr int kShift[3] = {11, 5, 0};
  for (bool moved = true; moved && best.error > 0;) {
    moved = false;
    for (int step = 0; step < 12; ++step) {
      const int endpoint = step / 6, c = step / 2 % 3, delta = step % 2 ? 1 : -1, top = (1 << kBits[c]) - 1;
      uint16_t ends[2] = {best.c0, best.c1};
      const int code = (ends[endpoint] >> kShift[c] & top) + delta;
      if (code < 0 || code > top) continue;
      ends[endpoint] = static_cast<uint16_t>((ends[endpoint] & ~(top << kShift[c])) | code << kShift[c]);
      const Fit next = Evaluate(block, ends[0], ends[1], best.error);
      if (next.error < best.error) best = next, moved = true;
    }
  }
  return best;
}

}  // namespace

namespace Dxt1 {

// [SECTION] Pictures: blocks in and out

std::vector<uint8_t> Encode(const uint32_t* pixels, uint32_t width, uint32_t height) {
  std::vector<uint8_t> out(static_cast<size_t>(LevelBytes(width, height)));
  uint8_t* p = out.data();
  for (uint32_t by = 0; by < std::max(1u, (height + 3) / 4); ++by) {
    for (uint32_t bx = 0; bx < std::max(1u, (width + 3) / 4); ++bx) {
      Block block;
      for (uint32_t y = 0; y < 4; ++y) {
        for (uint32_t x = 0; x < 4; ++x) {
          const uint32_t px = bx * 4 + x, py = by * 4 + y;
          if (px >= width || py >= height) continue;
          const uint32_t pixel = pixels[static_cast<size_t>(py) * width + px];
          block.colour[block.count] = {{static_cast<int>((pixel >> 16) & 0xFF), static_cast<int>((pixel >> 8) & 0xFF),
                                        static_cast<int>(pixel & 0xFF)}};
          block.place[block.count++] = static_cast<int>(4 * y + x);
        }
      }
      const Fit fit = block.count ? EncodeBlock(block) : Fit{0, 0, 0, 0};
      const uint8_t bytes[8] = {static_cast<uint8_t>(fit.c0),          static_cast<uint8_t>(fit.c0 >> 8),
                                static_cast<uint8_t>(fit.c1),          static_cast<uint8_t>(fit.c1 >> 8),
                                static_cast<uint8_t>(fit.indices),     static_cast<uint8_t>(fit.indices >> 8),
                                static_cast<uint8_t>(fit.indices >> 16), static_cast<uint8_t>(fit.indices >> 24)};
      p = std::copy(bytes, bytes + 8, p);
    }
  }
  return out;
}

void Decode(const uint8_t* blocks, uint32_t width, uint32_t height, uint32_t* pixels) {
  const uint32_t across = std::max(1u, (width + 3) / 4), down = std::max(1u, (height + 3) / 4);
  for (uint32_t by = 0; by < down; ++by) {
    for (uint32_t bx = 0; bx < across; ++bx) {
      const uint8_t* block = blocks + (static_cast<size_t>(by) * across + bx) * kBlockBytes;
      const std::array<uint32_t, 4> palette = Palette(U16(block), U16(block + 2));
      const uint32_t indices = LittleEndian::U32(block + 4);
      for (uint32_t y = 0; y < 4; ++y) {
        for (uint32_t x = 0; x < 4; ++x) {
          const uint32_t px = bx * 4 + x, py = by * 4 + y;
          if (px >= width || py >= height) continue;
          pixels[static_cast<size_t>(py) * width + px] = palette[(indices >> (2 * (4 * y + x))) & 3];
        }
      }
    }
  }
}

}  // namespace Dxt1
