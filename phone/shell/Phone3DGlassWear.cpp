// The glass's wear (Phone3DShaders.h, its last section): the scratches and scuffs of the
// handset's glass drawn into a texture the surface program reads, gathered at its corners and
// edges, and the look that program gives them.
#include "phone/shell/Phone3DShaders.h"

#include <algorithm>
#include <cmath>

namespace Phone3DRenderer {
namespace {

constexpr float kPi = 3.14159265358979f;
// The corners the wear gathers at, and the centres of the glass's rounded corners.
constexpr float kWearCorners[4][2] = {{40, 40}, {472, 40}, {40, 984}, {472, 984}};
constexpr float kRoundCentres[4][2] = {{65, 65}, {447, 65}, {65, 959}, {447, 959}};
constexpr float kRoundRadius = 58;

struct XorShift {
  uint32_t x;
  float Uniform() {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return static_cast<float>(x & 0xFFFFFF) * (1.0f / 16777216.0f);
  }
};

struct WearBuffer {
  std::vector<float> values = std::vector<float>(size_t{kWearWidth} * kWearHeight, 0.0f);
  float gain;

  // The four texels round (x, y), each by its bilinear weight, keep the larger value.
  void Splat(float x, float y, float value) {
    const float fx = x - 0.5f, fy = y - 0.5f;
    const float x0 = std::floor(fx), y0 = std::floor(fy);
    const float tx = fx - x0, ty = fy - y0;
    for (int k = 0; k < 4; ++k) {
      const int ix = static_cast<int>(x0) + (k & 1), iy = static_cast<int>(y0) + (k >> 1);
      if (ix < 0 || iy < 0 || ix >= static_cast<int>(kWearWidth) || iy >= static_cast<int>(kWearHeight)) continue;
      const float weight = ((k & 1) ? tx : 1 - tx) * ((k >> 1) ? ty : 1 - ty);
      float& texel = values[static_cast<size_t>(iy) * kWearWidth + static_cast<size_t>(ix)];
      texel = std::max(texel, value * weight * gain);
    }
  }
};

// A point distance from a corner, at an angle into the glass.
void FromCorner(int corner, float distance, float angle, float& x, float& y) {
  x = kWearCorners[corner][0] + std::cos(angle) * distance * ((corner == 1 || corner == 3) ? -1.0f : 1.0f);
  y = kWearCorners[corner][1] + std::sin(angle) * distance * (corner >= 2 ? -1.0f : 1.0f);
}

float Falloff(float u, float scale) { return -std::log(std::max(u, 0.0001f)) * scale; }

}  // namespace

bool InsideGlassShape(float x, float y) {
  if (!(x > 7 && x < 505 && y > 7 && y < 1017)) return false;
  const bool cornerX = x < kRoundCentres[0][0] || x > kRoundCentres[1][0];
  const bool cornerY = y < kRoundCentres[0][1] || y > kRoundCentres[2][1];
  if (!cornerX || !cornerY) return true;
  float nearest = 1e30f;
  for (const auto& c : kRoundCentres) nearest = std::min(nearest, std::hypot(x - c[0], y - c[1]));
  return nearest <= kRoundRadius;
}

std::vector<float> WearValues(float amount, uint32_t seed, bool strong) {
  amount = std::clamp(amount, 0.0f, 3.0f);
  XorShift random{seed ? seed : 1};
  WearBuffer wear;
  wear.gain = strong ? 1.6f : 1.0f;

  const int scratches = static_cast<int>((strong ? 240.0f : 150.0f) * amount);
  for (int s = 0; s < scratches; ++s) {
    float x, y;
    const float zone = random.Uniform();
    if (zone < 0.62f) {
      const int corner = static_cast<int>(4 * random.Uniform()) & 3;
      const float distance = Falloff(random.Uniform(), 48);
      FromCorner(corner, distance, random.Uniform() * kPi / 2, x, y);
    } else if (zone < 0.78f) {
      x = 20 + 472 * random.Uniform();
      const float e = Falloff(random.Uniform(), 30);
      y = random.Uniform() < 0.5f ? 20 + e : 1004 - e;
    } else {
      x = 512 * random.Uniform();
      y = 1024 * random.Uniform();
    }
    const bool deep = random.Uniform() < (strong ? 0.06f : 0.04f);
    const float lu = random.Uniform();
    const float length = strong ? (deep ? 50 + 110 * lu : 2.5f + 34 * std::pow(lu, 2.4f))
                                : (deep ? 40 + 80 * lu : 2 + 22 * std::pow(lu, 2.6f));
    const float bu = random.Uniform();
    const float brightness = strong ? (deep ? 0.22f + 0.25f * bu : 0.35f + 0.65f * bu)
                                    : (deep ? 0.15f + 0.2f * bu : 0.25f + 0.55f * bu);
    float heading = 2 * kPi * random.Uniform();
    const float bend = (random.Uniform() - 0.5f) * 0.012f;
    for (float t = 0; t <= length; t += 0.5f) {
      const float arc = std::max(0.0f, std::sin(kPi * t / std::max(1.0f, length)));
      const float value = std::sqrt(arc) * brightness * (0.75f + 0.25f * random.Uniform());
      if (InsideGlassShape(x, y)) wear.Splat(x, y, value);
      x += 0.5f * std::cos(heading);
      y += 0.5f * std::sin(heading);
      heading += bend;
    }
  }

  const int scuffs = static_cast<int>((strong ? 160.0f : 110.0f) * amount);
  for (int s = 0; s < scuffs; ++s) {
    const int corner = static_cast<int>(4 * random.Uniform()) & 3;
    const float distance = Falloff(random.Uniform(), 36);
    const float angle = random.Uniform() * kPi / 2;
    const float u = random.Uniform();
    const float brightness = strong ? 0.25f + 0.45f * u : 0.2f + 0.35f * u;
    float x, y;
    FromCorner(corner, distance, angle, x, y);
    if (InsideGlassShape(x, y)) wear.Splat(x, y, brightness);
  }

  const float cornerWear = std::min(amount, 1.0f) * (strong ? 0.07f : 0.05f);
  // The glass, its corners and their wear are mirror images across the middle of the
  // texture both ways (a texel's offsets from its quarter's corner are the mirrored texel's,
  // negated): the top left quarter is worked out and written into all four, a quarter of the
  // cost of every texel alone, and the same values. Each quarter's corner is its nearest.
  constexpr uint32_t kHalfWidth = kWearWidth / 2, kHalfHeight = kWearHeight / 2;
  const float* corner = kWearCorners[0];
  for (uint32_t iy = 0; iy < kHalfHeight; ++iy) {
    for (uint32_t ix = 0; ix < kHalfWidth; ++ix) {
      const float x = static_cast<float>(ix) + 0.5f, y = static_cast<float>(iy) + 0.5f;
      if (!InsideGlassShape(x, y)) continue;
      const float value = std::exp(-std::hypot(x - corner[0], y - corner[1]) / 55) * cornerWear;
      const size_t top = size_t{iy} * kWearWidth, bottom = size_t{kWearHeight - 1 - iy} * kWearWidth;
      for (const size_t at : {top + ix, top + (kWearWidth - 1 - ix), bottom + ix, bottom + (kWearWidth - 1 - ix)}) {
        wear.values[at] = std::max(wear.values[at], value);
      }
    }
  }
  return std::move(wear.values);
}

void WearLook(bool strong, float out[3]) {
  const float look[2][3] = {{16, 0.6f, 0.07f}, {6, 1.3f, 0.35f}};
  std::copy_n(look[strong], 3, out);
}

}  // namespace Phone3DRenderer
