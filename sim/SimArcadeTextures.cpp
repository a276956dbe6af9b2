#include "sim/SimArcadeTextures.h"

#include <array>
#include <cmath>
#include <cstring>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "tools/txd/TxdWriter.h"

namespace sim::SimArcadeTextures {
namespace {

// A texture of one level, 32-bit with alpha, from a function of the pixel's centre in
// -1..1 on both axes (y down) that gives its colour, 0 for clear.
template <class Paint>
Txd::Texture Drawn(const char* name, uint16_t width, uint16_t height, Paint paint) {
  Txd::Texture texture;
  texture.name = name;
  texture.width = width;
  texture.height = height;
  texture.alpha = true;
  std::vector<uint32_t> pixels(size_t{width} * height);
  for (uint16_t row = 0; row < height; ++row) {
    for (uint16_t column = 0; column < width; ++column) {
      const float x = (static_cast<float>(column) + 0.5f) / width * 2.0f - 1.0f;
      const float y = (static_cast<float>(row) + 0.5f) / height * 2.0f - 1.0f;
      pixels[size_t{row} * width + column] = paint(x, y);
    }
  }
  texture.levels = {std::move(pixels)};
  return texture;
}

template <class Paint>
Txd::Texture Drawn(const char* name, uint16_t size, Paint paint) {
  return Drawn(name, size, size, paint);
}

// A pale arrow-head pointing up, with a red engine at its base.
uint32_t Ship(float x, float y) {
  const float half = (y + 0.9f) * 0.45f;  // the hull widens from the nose down
  if (y < -0.9f || y > 0.8f || std::fabs(x) > half) return 0;
  if (y > 0.55f && std::fabs(x) < 0.25f) return 0xFFE04020;
  return std::fabs(x) < 0.12f && y < 0.1f ? 0xFF60A0F0 : 0xFFE8ECF0;
}

// A white disc (the game tints it) with a notch at its top.
uint32_t Coin(float x, float y) {
  const float r = std::sqrt(x * x + y * y);
  if (r > 0.95f) return 0;
  if (y < -0.35f && std::fabs(x) < 0.15f) return 0;
  return r > 0.7f ? 0xFFC8C8C8 : 0xFFFFFFFF;
}

// [SECTION] Colours and shapes shared by the games' sprites

// The phone's palette (resources/sprites/STYLE.md): the games wear the same hues.
constexpr uint32_t kInk = 0xFF101114, kSteel = 0xFF3A3A3E, kMist = 0xFFD8E4F4, kWhite = 0xFFFFFFFF;
constexpr uint32_t kVioletTop = 0xFFA58BE8, kVioletBottom = 0xFF5B3FA8;
constexpr uint32_t kAmberTop = 0xFFFFD166, kAmberBottom = 0xFFE09A1C;
constexpr uint32_t kGreenTop = 0xFF6CD47A, kGreenBottom = 0xFF2E8B3E;
constexpr uint32_t kRedTop = 0xFFF0605D, kRedBottom = 0xFFB4191D;
constexpr uint32_t kSkyTop = 0xFF8FD3F5, kSkyBottom = 0xFF3A8FD0;
constexpr uint32_t kTealTop = 0xFF4FD1C5, kTealBottom = 0xFF1E8C9A;
constexpr float kPi = 3.14159265f;

float Clamp01(float t) { return t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t); }

// Channel by channel from a to b, alpha included.
uint32_t Mix(uint32_t a, uint32_t b, float t) {
  t = Clamp01(t);
  uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const float from = static_cast<float>(a >> shift & 0xFF), to = static_cast<float>(b >> shift & 0xFF);
    out |= static_cast<uint32_t>(from + (to - from) * t + 0.5f) << shift;
  }
  return out;
}

// The colour with its alpha scaled by t.
uint32_t Fade(uint32_t colour, float t) {
  const uint32_t alpha = static_cast<uint32_t>(static_cast<float>(colour >> 24) * Clamp01(t) + 0.5f);
  return (colour & 0x00FFFFFF) | alpha << 24;
}

// A hue's vertical gradient, top at y = -1.
uint32_t Hue(uint32_t top, uint32_t bottom, float y) { return Mix(top, bottom, (y + 1.0f) / 2.0f); }

// Distance across the edge of a picture that tiles: the shorter way round.
float Wrapped(float d) {
  d = std::fabs(d);
  return std::fmin(d, 2.0f - d);
}

// Fixed scattered points in -1..1, the same in every build (a small linear congruential
// sequence of our own).
template <size_t N>
std::array<std::array<float, 3>, N> Scatter(uint32_t seed) {
  std::array<std::array<float, 3>, N> points{};
  uint32_t state = seed;
  const auto next = [&state] {
    state = state * 1664525u + 1013904223u;
    return static_cast<float>(state >> 8) / 16777216.0f;
  };
  for (auto& point : points) point = {next() * 2.0f - 1.0f, next() * 2.0f - 1.0f, next()};
  return points;
}

// Soft stars on a tiling ground: each point a star whose size and brightness its third
// value gives; the brightest light of any star at (x, y), 0 to 1.
template <size_t N>
float Starlight(const std::array<std::array<float, 3>, N>& stars, float x, float y, float size) {
  float light = 0.0f;
  for (const auto& star : stars) {
    const float dx = Wrapped(x - star[0]), dy = Wrapped(y - star[1]);
    const float radius = size * (0.4f + star[2]);
    light = std::fmax(light, Clamp01(1.0f - std::sqrt(dx * dx + dy * dy) / radius) * (0.35f + 0.65f * star[2]));
  }
  return light;
}

// A five by seven pixel letter of our own: one row a string, '#' lit.
struct Glyph {
  char letter;
  const char* rows[7];
};
constexpr Glyph kGlyphs[] = {
    {'A', {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'B', {"####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."}},
    {'C', {".####", "#....", "#....", "#....", "#....", "#....", ".####"}},
    {'E', {"#####", "#....", "#....", "####.", "#....", "#....", "#####"}},
    {'H', {"#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'I', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "#####"}},
    {'K', {"#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"}},
    {'L', {"#....", "#....", "#....", "#....", "#....", "#....", "#####"}},
    {'M', {"#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"}},
    {'N', {"#...#", "##..#", "#.#.#", "#.#.#", "#..##", "#...#", "#...#"}},
    {'O', {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'P', {"####.", "#...#", "#...#", "####.", "#....", "#....", "#...."}},
    {'Q', {".###.", "#...#", "#...#", "#...#", "#.#.#", "#..#.", ".##.#"}},
    {'R', {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"}},
    {'S', {".####", "#....", "#....", ".###.", "....#", "....#", "####."}},
    {'T', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."}},
    {'U', {"#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'X', {"#...#", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "#...#"}},
    {'Y', {"#...#", "#...#", ".#.#.", "..#..", "..#..", "..#..", "..#.."}},
    {'Z', {"#####", "....#", "...#.", "..#..", ".#...", "#....", "#####"}},
    {'1', {"..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."}},
    {'2', {".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"}},
    {'3', {"####.", "....#", "....#", ".###.", "....#", "....#", "####."}},
    {'-', {".....", ".....", ".....", ".###.", ".....", ".....", "....."}},
};

// A word set in the letters above, centred in a box of the picture: whether the point (in
// the box's -1..1) lies on a lit pixel of it, grown by "bold" of a letter pixel all round.
struct Lettering {
  const char* word;
  float aspect;          // the picture's width over its height, as it is drawn
  float fill;            // the part of the height the letters take
  float across = 0.92f;  // the most of the width they may take

  bool Lit(float x, float y, float bold = 0.0f) const {
    const int count = static_cast<int>(std::strlen(word));
    const float columns = static_cast<float>(count * 6 - 1);
    // One letter pixel in the box's units, as large as the box's height and width allow.
    const float cell = std::fmin(2.0f * fill / 7.0f, 2.0f * across * aspect / columns);
    const float u = (x * aspect + columns * cell / 2.0f) / cell;  // in letter pixels
    const float v = (y + 3.5f * cell) / cell;
    for (float du : {-bold, 0.0f, bold}) {
      for (float dv : {-bold, 0.0f, bold}) {
        const float cu = u + du, cv = v + dv;
        if (cu < 0.0f || cv < 0.0f || cv >= 7.0f) continue;
        const int column = static_cast<int>(cu), row = static_cast<int>(cv);
        const int letter = column / 6, inLetter = column % 6;
        if (letter >= count || inLetter == 5) continue;
        for (const Glyph& glyph : kGlyphs) {
          if (glyph.letter == word[letter] && glyph.rows[row][inLetter] == '#') return true;
        }
      }
    }
    return false;
  }
};

// [SECTION] LD_SPAC: Zarozir

// Deep space, violet over ink, with faint bands of nebula that wrap at the edges.
uint32_t SpaceGround(float x, float y) {
  static const auto stars = Scatter<14>(7);
  const float nebula = 0.5f + 0.25f * std::cos(kPi * x) * std::cos(2.0f * kPi * y) + 0.25f * std::sin(kPi * (x + y));
  const uint32_t ground = Mix(kInk, 0xFF2A1F4A, nebula * 0.8f);
  return Mix(ground, kMist, Starlight(stars, x, y, 0.035f));
}

// The nearer layers: clear but for stars and a thin dust, so the ground shows through.
uint32_t SpaceLayer(float x, float y) {
  static const auto stars = Scatter<9>(31);
  const float light = Starlight(stars, x, y, 0.05f);
  const float dust = Clamp01(0.5f + 0.5f * std::sin(kPi * (2.0f * x - y))) * 0.12f;
  return Fade(Mix(kVioletTop, kWhite, light), std::fmax(light, dust));
}

// The ship, nose up: a violet arrow with steel wings and a mist canopy.
uint32_t RockShip(float x, float y) {
  const float ax = std::fabs(x);
  const bool hull = y > -0.9f && y < 0.6f && ax < (y + 0.9f) * 0.28f;
  const bool wings = y > 0.05f && y < 0.75f && ax < 0.85f && ax < (y + 0.1f) * 1.3f && y > ax * 0.55f - 0.1f;
  if (!hull && !wings) return 0;
  if (hull && std::hypot(x, (y + 0.25f) * 0.6f) < 0.14f) return kMist;
  if (hull) return Hue(kVioletTop, kVioletBottom, y);
  return ax > 0.7f ? kRedBottom : Mix(kSteel, kMist, 0.25f);
}

// The flame behind the ship, bright where it leaves the engine (at the top).
uint32_t Thrust(float x, float y) {
  const float width = 0.7f * (1.0f - (y + 1.0f) / 2.0f);
  if (y < -0.95f || std::fabs(x) > width) return 0;
  const float core = 1.0f - std::fabs(x) / std::fmax(width, 0.01f);
  return Fade(Mix(kAmberBottom, kWhite, core * (1.0f - (y + 1.0f) / 2.0f)), 0.35f + 0.65f * core);
}

// A rock or orb: a ball lit from the top left; the dark one violet with craters, the light
// one amber and white.
uint32_t Ball(float x, float y, uint32_t lit, uint32_t shade, bool craters) {
  const float r = std::hypot(x, y);
  if (r > 0.95f) return r > 1.0f ? 0 : Fade(shade, (1.0f - r) * 20.0f);
  const float light = Clamp01(0.55f - 0.45f * (x + y) / 1.4f + 0.3f * (1.0f - r));
  uint32_t colour = Mix(shade, lit, light);
  if (craters) {
    for (const auto& c : {std::array<float, 3>{-0.3f, 0.25f, 0.22f}, {0.35f, -0.2f, 0.16f}, {0.2f, 0.5f, 0.12f}}) {
      if (std::hypot(x - c[0], y - c[1]) < c[2]) colour = Mix(colour, kInk, 0.45f);
    }
  }
  return colour;
}
uint32_t DarkBall(float x, float y) { return Ball(x, y, kVioletTop, kInk, true); }
uint32_t LightBall(float x, float y) { return Ball(x, y, kWhite, kAmberBottom, false); }

uint32_t Shot(float x, float y) {
  const float r = std::hypot(x, y);
  return r > 1.0f ? 0 : Fade(Mix(kWhite, kTealTop, r), 1.0f - r * r);
}

// The gauges' fillings: a vertical gradient with a light edge.
uint32_t HealthFill(float x, float y) { return std::fabs(x) > 0.75f ? kRedTop : Hue(kRedTop, kRedBottom, y); }
uint32_t PowerFill(float x, float y) { return std::fabs(x) > 0.75f ? kTealTop : Hue(kTealTop, kTealBottom, y); }

// The logo: the game's name in violet, edged white on the black half and ink on the white
// half, inside a split orbit.
uint32_t Logo(float x, float y) {
  static constexpr Lettering kName{"ZAROZIR", 2.0f, 0.4f, 0.74f};
  const bool left = x < 0.0f;
  if (kName.Lit(x, y)) return Hue(kVioletTop, kVioletBottom, y * 2.5f);
  if (kName.Lit(x, y, 0.5f)) return left ? kWhite : kInk;
  const float ring = std::hypot(x, y / 0.85f);
  if (ring > 0.9f && ring < 0.98f) return left ? kMist : kSteel;
  return 0;
}

// Pictures of a blast, stage 0 to 3: a fireball that grows and burns out to smoke.
Txd::Texture Blast(const char* name, float stage) {
  return Drawn(name, 32, [stage](float x, float y) {
    const float grown = 0.45f + 0.17f * stage;
    const float r = std::hypot(x, y) / grown;
    const float flicker = 0.08f * std::sin(7.0f * std::atan2(y, x) + stage);
    if (r > 1.0f + flicker) return 0u;
    const float heat = Clamp01(1.0f - r) * (1.0f - 0.22f * stage);
    const uint32_t fire = Mix(Mix(kSteel, kRedBottom, heat * 2.0f), Mix(kAmberTop, kWhite, heat), heat);
    return Fade(fire, 1.0f - 0.2f * stage);
  });
}

uint32_t Plain(uint32_t colour) { return colour; }

// [SECTION] ld_grav: Bumble

// A summer sky with soft clouds that wrap at the edges.
uint32_t Sky(float x, float y) {
  static const auto clouds = Scatter<6>(101);
  float cloud = 0.0f;
  for (const auto& c : clouds) {
    const float dx = Wrapped(x - c[0]) / (0.35f + 0.3f * c[2]), dy = Wrapped(y - c[1]) / (0.14f + 0.08f * c[2]);
    cloud = std::fmax(cloud, Clamp01(1.2f - std::sqrt(dx * dx + dy * dy)));
  }
  const uint32_t air = Mix(kSkyTop, kSkyBottom, 0.25f + 0.1f * std::cos(kPi * y));
  return Mix(air, kWhite, cloud * 0.85f);
}

// A round badge of a hue, the panel's ground under an icon.
uint32_t Badge(float x, float y, uint32_t top, uint32_t bottom) {
  const float r = std::hypot(x, y);
  if (r > 0.96f) return 0;
  return r > 0.84f ? kWhite : Hue(top, bottom, y);
}

// The bee seen from above, head up: an amber body with ink bands, two wings that are
// raised (up) or lowered.
uint32_t Bee(float x, float y, bool wingsUp, bool ghost) {
  const float ax = std::fabs(x);
  const float wingY = wingsUp ? -0.3f : 0.15f;
  const bool wing = std::hypot((ax - 0.45f) / 0.42f, (y - wingY) / (wingsUp ? 0.3f : 0.24f)) < 1.0f;
  const bool body = std::hypot(x / 0.34f, (y - 0.1f) / 0.7f) < 1.0f;
  const bool head = std::hypot(x, y + 0.62f) < 0.24f;
  if (ghost) {
    if (body || head) return Fade(kWhite, 0.75f);
    return wing ? Fade(kMist, 0.5f) : 0;
  }
  if (head) return kInk;
  if (body) {
    const bool band = std::fmod(y + 2.0f, 0.36f) < 0.15f && y > -0.35f;
    return band ? kInk : Hue(kAmberTop, kAmberBottom, y);
  }
  return wing ? Fade(kMist, 0.8f) : 0;
}

// A leaf lying flat, drawn twice as wide as it is tall: a green lens with its midrib.
uint32_t Leaf(float x, float y) {
  const float edge = 1.0f - x * x;
  if (std::fabs(y) > 0.9f * edge) return 0;
  if (std::fabs(y - 0.05f * x) < 0.1f) return Mix(kGreenTop, kWhite, 0.3f);
  return Hue(kGreenTop, kGreenBottom, y);
}

// A flower: five red petals round an amber heart.
uint32_t Flower(float x, float y) {
  const float r = std::hypot(x, y);
  if (r < 0.3f) return Hue(kAmberTop, kAmberBottom, y);
  const float petal = 0.65f + 0.3f * std::cos(5.0f * std::atan2(y, x));
  if (r > petal) return 0;
  return Mix(kRedTop, kRedBottom, r / petal);
}

// A bramble across its picture (twice as wide as tall): a dark stem with spikes both ways.
uint32_t Thorn(float x, float y) {
  const float stem = 0.12f * std::sin(kPi * x * 1.5f);
  if (std::fabs(y - stem) < 0.14f && std::fabs(x) < 0.96f) return Mix(kSteel, kGreenBottom, 0.35f);
  // A spike every quarter: a triangle from the stem out to the picture's edge.
  const float cell = std::fmod(x + 1.0f, 0.25f) / 0.25f - 0.5f;  // -0.5..0.5 within a spike's place
  const bool up = static_cast<int>((x + 1.0f) / 0.25f) % 2 == 0;
  const float reach = up ? stem - y : y - stem;  // 0 at the stem, growing outwards
  if (reach > 0.0f && reach < 0.9f && std::fabs(cell) < 0.42f * (1.0f - reach / 0.9f)) return Mix(kInk, kRedBottom, 0.3f);
  return 0;
}

// The hive: an amber dome of bands with a dark door.
uint32_t Hive(float x, float y) {
  if (y > 0.85f || std::hypot(x / 0.85f, (y - 0.85f) / 1.7f) > 1.0f) return 0;
  if (std::hypot(x, y - 0.6f) < 0.22f && y < 0.85f) return kInk;
  const bool seam = std::fmod(y + 2.0f, 0.34f) < 0.07f;
  return seam ? kAmberBottom : Hue(kAmberTop, Mix(kAmberBottom, kWhite, 0.2f), y);
}

// A clock face with its hands at ten past two.
uint32_t Timer(float x, float y) {
  const float r = std::hypot(x, y);
  if (r > 0.95f) return 0;
  if (r > 0.8f) return kWhite;
  const auto hand = [&](float angle, float length) {
    const float hx = std::sin(angle), hy = -std::cos(angle);
    const float along = x * hx + y * hy;
    return along > -0.05f && along < length && std::fabs(x * hy - y * hx) < 0.09f;
  };
  if (hand(0.35f * kPi, 0.5f) || hand(2.0f * kPi * 10.0f / 60.0f + 0.0f, 0.7f)) return kInk;
  return Hue(kSkyTop, kSkyBottom, y);
}

// The game's logo: its short name in amber, edged in ink, with a bee's stripes underneath.
uint32_t BumbleLogo(float x, float y) {
  static constexpr Lettering kName{"BUMBLE", 2.0f, 0.5f};
  if (kName.Lit(x, y)) return Hue(kAmberTop, kAmberBottom, y * 2.0f);
  if (kName.Lit(x, y, 0.45f)) return kInk;
  return 0;
}

// A menu button: its word in white, or in amber when chosen, edged in ink.
Txd::Texture Button(const char* name, uint16_t width, const char* word, bool chosen) {
  const Lettering lettering{word, static_cast<float>(width) / 32.0f, 0.62f};
  return Drawn(name, width, 32, [lettering, chosen](float x, float y) {
    if (lettering.Lit(x, y)) return chosen ? kAmberTop : kWhite;
    if (lettering.Lit(x, y, 0.4f)) return kInk;
    return 0u;
  });
}

// [SECTION] LD_NONE: Uranus

// The player's ship lying along the ring, nose up (towards the centre): a wide teal wing
// with a mist canopy; warping, the same ship wrapped in an amber glow.
uint32_t RingShip(float x, float y, bool warping) {
  const float ax = std::fabs(x);
  const bool wing = y > -0.2f && y < 0.7f && ax < 0.95f && y > ax * 0.9f - 0.45f;
  const bool hull = ax < 0.18f && y > -0.95f && y < 0.75f;
  if (hull && y < -0.2f) return kMist;
  if (wing || hull) return warping ? Mix(Hue(kAmberTop, kAmberBottom, y), kWhite, 0.2f) : Hue(kTealTop, kTealBottom, y);
  if (!warping) return 0;
  const float glow = Clamp01(1.0f - std::hypot(x, y * 0.8f));
  return glow > 0.0f ? Fade(kAmberTop, glow * 0.8f) : 0;
}

// An alien, nose up (the way it flies): a body of its hue with two claws and an ink eye.
uint32_t Alien(float x, float y, uint32_t top, uint32_t bottom, float claws) {
  const float ax = std::fabs(x);
  const bool body = std::hypot(x / 0.55f, (y - 0.1f) / 0.75f) < 1.0f;
  const bool claw = ax > 0.35f && ax < 0.35f + claws && y > -0.85f && y < 0.2f && ax - 0.35f < (0.2f - y) * 0.5f;
  if (body && std::hypot(x, y + 0.15f) < 0.18f) return kInk;
  if (body) return Hue(top, bottom, y);
  return claw ? Mix(bottom, kInk, 0.3f) : 0;
}

// A round glow, white at its heart (the game tints it).
uint32_t Glow(float x, float y) {
  const float r = std::hypot(x, y);
  return r > 1.0f ? 0 : Fade(Mix(kWhite, kMist, r), 1.0f - r * r);
}

// The shield: a pale arc over the ship's nose side, fading at its ends.
uint32_t Shield(float x, float y) {
  const float r = std::hypot(x, (y - 0.6f) * 0.62f);
  if (std::fabs(r - 0.85f) > 0.12f || y > 0.5f) return 0;
  return Fade(kWhite, 1.0f - std::fabs(r - 0.85f) / 0.12f);
}

// The warp token: a violet ring round a white spark.
uint32_t WarpToken(float x, float y) {
  const float r = std::hypot(x, y);
  if (r < 0.3f) return Mix(kWhite, kVioletTop, r / 0.3f);
  if (r > 0.65f && r < 0.95f) return Hue(kVioletTop, kVioletBottom, y);
  return 0;
}

// The title: the short name in teal, edged in mist, over a faint ringed planet.
uint32_t UranusTitle(float x, float y) {
  static constexpr Lettering kName{"URANUS", 2.0f, 0.42f};
  if (kName.Lit(x, y)) return Hue(kTealTop, kTealBottom, y * 2.5f);
  if (kName.Lit(x, y, 0.45f)) return kMist;
  const float ring = std::hypot(x, y * 4.0f);
  if (ring > 0.88f && ring < 0.96f) return Fade(kMist, 0.6f);
  return 0;
}

// [SECTION] ld_shtr: Space Monkey

// Deep blue space with stars that wrap at the edges, so that the ground tiles.
uint32_t StarGround(float x, float y) {
  static const auto stars = Scatter<18>(211);
  const float haze = 0.5f + 0.5f * std::sin(kPi * x) * std::cos(kPi * y);
  const uint32_t ground = Mix(kInk, 0xFF1A2A52, haze * 0.7f);
  return Mix(ground, kWhite, Starlight(stars, x, y, 0.03f));
}

// The title: both words in amber, edged in ink.
uint32_t MonkeyTitle(float x, float y) {
  static constexpr Lettering kTop{"SPACE", 2.0f, 0.36f};
  static constexpr Lettering kBottom{"MONKEY", 2.0f, 0.36f};
  const Lettering& word = y < 0.0f ? kTop : kBottom;
  const float v = y < 0.0f ? y + 0.45f : y - 0.45f;
  if (word.Lit(x, v)) return Hue(kAmberTop, kAmberBottom, v * 2.5f);
  if (word.Lit(x, v, 0.45f)) return kInk;
  return 0;
}

// A saucer: a steel disc with a sky dome and amber lights.
uint32_t Saucer(float x, float y) {
  if (std::hypot(x, (y + 0.15f) / 0.8f) < 0.42f && y < -0.05f) return Hue(kSkyTop, kSkyBottom, y * 2.0f);
  if (std::hypot(x / 0.95f, (y - 0.1f) / 0.3f) < 1.0f) {
    return std::fmod(x + 2.0f, 0.4f) < 0.12f && std::fabs(y - 0.1f) < 0.1f ? kAmberTop : Mix(kSteel, kMist, 0.4f - y);
  }
  return 0;
}

// A power-up: a badge with its letters.
Txd::Texture PowerUp(const char* name, const char* word, uint32_t top, uint32_t bottom) {
  const Lettering lettering{word, 1.0f, 0.5f, 0.6f};
  return Drawn(name, 32, [lettering, top, bottom](float x, float y) {
    if (std::hypot(x, y) <= 0.84f && lettering.Lit(x, y)) return kWhite;
    return Badge(x, y, top, bottom);
  });
}

bool WriteDictionary(const std::filesystem::path& path, const Txd::Dictionary& dictionary, std::string& error) {
  std::vector<uint8_t> bytes;
  if (!TxdWriter::Write(dictionary, bytes, error)) return false;
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (out.good()) return true;
  error = "cannot write " + path.string();
  return false;
}

}  // namespace

bool Write(const std::string& gameDir, std::string& error) {
  const std::filesystem::path folder = std::filesystem::path(gameDir) / "models" / "txd";
  std::error_code failed;
  std::filesystem::create_directories(folder, failed);
  Txd::Dictionary test;
  test.textures = {Drawn("ship", 32, Ship), Drawn("coin", 16, Coin)};
  if (!WriteDictionary(folder / "arcade_test.txd", test, error)) return false;

  Txd::Dictionary space;
  space.textures = {Drawn("backgnd", 128, SpaceGround),
                    Drawn("layer", 128, SpaceLayer),
                    Drawn("rockshp", 64, RockShip),
                    Drawn("thrustG", 32, Thrust),
                    Drawn("dark", 32, DarkBall),
                    Drawn("light", 32, LightBall),
                    Drawn("white", 8, [](float, float) { return Plain(kWhite); }),
                    Drawn("shoot", 16, Shot),
                    Drawn("Health", 16, HealthFill),
                    Drawn("power", 16, PowerFill),
                    Drawn("DUALITY", 256, 128, Logo),
                    Drawn("black", 8, [](float, float) { return Plain(kInk); }),
                    Blast("ex1", 0),
                    Blast("ex2", 1),
                    Blast("ex3", 2),
                    Blast("ex4", 3)};
  if (!WriteDictionary(folder / "LD_SPAC.txd", space, error)) return false;

  Txd::Dictionary garden;
  garden.textures = {Drawn("sky", 128, Sky),
                     Drawn("beea", 32, [](float x, float y) { return Badge(x, y, kAmberTop, kAmberBottom); }),
                     Drawn("flwra", 32, [](float x, float y) { return Badge(x, y, kGreenTop, kGreenBottom); }),
                     Drawn("ghost", 32, [](float x, float y) { return Bee(x, y, true, true); }),
                     Drawn("leaf", 128, 32, Leaf),
                     Drawn("flwr", 32, Flower),
                     Drawn("thorn", 128, 64, Thorn),
                     Drawn("bee1", 32, [](float x, float y) { return Bee(x, y, false, false); }),
                     Drawn("bee2", 32, [](float x, float y) { return Bee(x, y, true, false); }),
                     Drawn("hive", 32, Hive),
                     Drawn("timer", 32, Timer),
                     Drawn("bumble", 256, 128, BumbleLogo),
                     Button("playw", 64, "PLAY", false),
                     Button("playy", 64, "PLAY", true),
                     Button("hiscorew", 128, "HI-SCORE", false),
                     Button("hiscorey", 128, "HI-SCORE", true),
                     Button("exitw", 64, "EXIT", false),
                     Button("exity", 64, "EXIT", true)};
  if (!WriteDictionary(folder / "ld_grav.txd", garden, error)) return false;

  Txd::Dictionary ring;
  ring.textures = {Drawn("ship", 32, [](float x, float y) { return Alien(x, y, kRedTop, kRedBottom, 0.25f); }),
                   Drawn("ship2", 32, [](float x, float y) { return Alien(x, y, kGreenTop, kGreenBottom, 0.4f); }),
                   Drawn("ship3", 32, [](float x, float y) { return Alien(x, y, kVioletTop, kVioletBottom, 0.1f); }),
                   Drawn("shoot", 16, Glow),
                   Drawn("light", 16, Glow),
                   Drawn("force", 64, 32, Shield),
                   Drawn("warp", 32, WarpToken),
                   Drawn("shpnorm", 64, 32, [](float x, float y) { return RingShip(x, y, false); }),
                   Drawn("shpwarp", 64, 32, [](float x, float y) { return RingShip(x, y, true); }),
                   Drawn("title", 256, 128, UranusTitle)};
  for (int i = 1; i <= 12; ++i) {
    char name[32];  // room for any int: the sanitizer build's warning cannot see i's range
    std::snprintf(name, sizeof name, "explm%02d", i);
    ring.textures.push_back(Blast(name, 3.0f * static_cast<float>(i - 1) / 11.0f));
  }
  if (!WriteDictionary(folder / "LD_NONE.txd", ring, error)) return false;

  Txd::Dictionary shooter;
  shooter.textures = {Drawn("splsh", 256, 128, MonkeyTitle),
                      Drawn("bstars", 128, StarGround),
                      Button("hi_a", 64, "PLAY", true),
                      Button("hi_b", 128, "HI-SCORE", true),
                      Button("hi_c", 64, "QUIT", true),
                      Button("un_a", 64, "PLAY", false),
                      Button("un_b", 128, "HI-SCORE", false),
                      Button("un_c", 64, "QUIT", false),
                      Drawn("ship", 32, [](float x, float y) { return RockShip(y, -x); }),
                      Drawn("fire", 16, Shot),
                      Drawn("ufo", 32, Saucer),
                      Drawn("nmef", 16, [](float x, float y) { return (Glow(x, y) & 0xFF000000u) | (kRedTop & 0x00FFFFFFu); }),
                      Blast("ex1", 0),
                      Blast("ex2", 1),
                      Blast("ex3", 2),
                      Blast("ex4", 3),
                      PowerUp("pa", "A", kRedTop, kRedBottom),
                      PowerUp("pm2", "M2", kGreenTop, kGreenBottom),
                      PowerUp("pm3", "M3", kGreenTop, kGreenBottom),
                      PowerUp("ps1", "S1", kSkyTop, kSkyBottom),
                      PowerUp("ps2", "S2", kSkyTop, kSkyBottom),
                      PowerUp("ps3", "S3", kSkyTop, kSkyBottom)};
  return WriteDictionary(folder / "ld_shtr.txd", shooter, error);
}

}  // namespace sim::SimArcadeTextures
