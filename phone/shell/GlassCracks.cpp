// The glass effects' cracks, taps and blood (GlassEffects.h).
//
// Index
//   [SECTION] Taps and blows
//   [SECTION] The crack pattern
//   [SECTION] Drawing cracks
//   [SECTION] Blood marks
//   [SECTION] The blood watch over the ped pool
//   [SECTION] The per-frame entries
#include <algorithm>
#include <cmath>
#include <numbers>

#include "data/PhoneSettings.h"
#include "host/GameState.h"
#include "host/HostMemory.h"
#include "host/Log.h"
#include "host/Platform.h"
#include "phone/kit/PhoneCanvas.h"
#include "phone/kit/PhoneDraw.h"
#include "phone/kit/SpriteCache.h"
#include "phone/kit/SpriteSlots.h"
#include "phone/shell/GlassEffects.h"
#include "phone/shell/PhonePose.h"
#include "phone/shell/ShellGlobals.h"

namespace GlassEffects {
namespace {

constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;
constexpr int64_t kTapMemoryMs = 4000;
constexpr float kTapSpread = 14.0f;  // every tap this close to their mean: one spot
constexpr int32_t kSureBlow = 3;     // the blow since the last blow crack that always cracks
constexpr float kBlowChance = 0.33f;
constexpr float kBlowInset = 20.0f;
constexpr float kRunOutMs = 90.0f;  // a crack runs out to its full reach in this time
constexpr float kReach = 400.0f;
constexpr float kBloodReach = 3.5f;  // metres: closer hits splash the phone
constexpr int32_t kHurtLinesMax = 5;
constexpr uint32_t kStripeColours[5] = {0xD8FF30FF, 0xD830FF60, 0xD82850FF, 0xE8FFFFFF, 0xE0101010};

// Takes the alpha on a 0 to 255 scale, not as a fraction, and returns it in the top byte with the
// colour bits at 0, ready to be combined with an RGB value.
uint32_t Alpha(float alpha) { return static_cast<uint32_t>(std::clamp(alpha, 0.0f, 255.0f)) << 24; }

// Scales the colour's own alpha and leaves its RGB alone: 0xD8 is 216, so a fade of 0.5 gives 108.
uint32_t FadedColour(uint32_t colour, float fade) {
  return Alpha(static_cast<float>(colour >> 24) * fade) | (colour & 0xFFFFFFu);
}

}  // namespace

// [SECTION] Taps and blows

void AddCrack(GlassRecord& record, GlassCrack crack) {
  // The list is in order of arrival, so erasing the front drops the oldest crack to make room.
  if (record.cracks.size() >= kMaxCracks) record.cracks.erase(record.cracks.begin());
  record.cracks.push_back(std::move(crack));
}

void TapAt(GlassRecord& record, float x, float y, uint64_t now, int32_t crackTaps, const float glass[4]) {
  std::vector<GlassTap>& taps = record.taps;
  taps.push_back({x, y, now});
  // The new tap goes in before old ones are dropped, so it counts towards the crack itself.
  std::erase_if(taps, [&](const GlassTap& tap) { return Ticks(tap.tick, now) > kTapMemoryMs; });
  if (static_cast<int32_t>(taps.size()) < crackTaps) return;
  float mx = 0, my = 0;
  for (const GlassTap& tap : taps) {
    mx += tap.x;
    my += tap.y;
  }
  mx /= static_cast<float>(taps.size());
  my /= static_cast<float>(taps.size());
  for (const GlassTap& tap : taps) {
    // One tap too far from the mean stops the crack, but the taps are kept: a stray one goes on
    // counting until it is older than kTapMemoryMs.
    if (std::hypot(tap.x - mx, tap.y - my) > kTapSpread) return;
  }
  // The taps are used up, so the next crack needs a full new set.
  taps.clear();
  AddCrack(record, MakeCrackPattern(mx, my, glass, now));
  Log::Print("phone: the glass cracked at %.0f, %.0f", mx, my);
}

void CrackFromBlow(GlassRecord& record, uint64_t now, const float glass[4]) {
  if (!PhoneSettings::Get().cracks) return;
  GlassRandom& random = record.blowRandom;
  ++record.blows;
  // The third blow in a row without a crack skips the chance and cracks for certain; the random
  // number is not even drawn then. Each of the first two cracks with a chance of 0.33.
  if (record.blows < kSureBlow && !(random.Next() <= kBlowChance)) return;
  record.blows = 0;
  const float left = glass[0] + kBlowInset, right = glass[2] - kBlowInset;
  const float top = glass[1] + kBlowInset, bottom = glass[3] - kBlowInset;
  const float x = left + random.Next() * (right - left);
  const float y = top + random.Next() * (bottom - top);
  AddCrack(record, MakeCrackPattern(x, y, glass, now));
  Log::Print("phone: the glass cracked from a blow at %.0f, %.0f", x, y);
}

// [SECTION] The crack pattern

namespace {

struct CrackPoint {
  float x, y;
};

// What one pattern's rays and branches share while they grow: the random source, the glass's
// edges, the crack that collects the segments, and the points of the current ray.
struct CrackGrowth {
  GlassRandom random;
  float bounds[4];
  GlassCrack* crack;
  std::vector<CrackPoint> ray;  // the ray being grown, from the impact
};

bool Outside(const float bounds[4], float x, float y) {
  return x <= bounds[0] || x >= bounds[2] || y <= bounds[1] || y >= bounds[3];
}

// One ray of the crack with the branches it throws, until it has run its length or reaches
// the glass's edge.
void GrowCrackLines(CrackGrowth& growth, float x, float y, float angle, float length, float width, int depth) {
  GlassRandom& random = growth.random;
  float travelled = 0.0f;
  // Angles count from straight up, so a step adds sin to x and takes cos from y. With draws from 0
  // to 1 each step is 6 to 14 long and turns by at most 0.12 radians, which bends the line without
  // folding it back sharply.
  while (travelled < length) {
    const float step = 6.0f + 8.0f * random.Next();
    angle += 0.24f * random.Next() - 0.12f;
    const float nx = x + std::sin(angle) * step, ny = y - std::cos(angle) * step;
    // The step that would touch or cross the edge is dropped whole, not cut to fit. In a branch
    // this ends the branch alone, and the ray it left grows on.
    if (Outside(growth.bounds, nx, ny)) return;
    // The line thins from its full width at the start towards half of it at its length: a ray of
    // length 100 that has travelled 50 draws its next piece at 0.75 of the width.
    growth.crack->segments.push_back({x, y, nx, ny, (1.0f - travelled * 0.5f / length) * width});
    x = nx;
    y = ny;
    travelled += step;
    // Only the ray itself leaves points for the rings; branches at depth 1 and 2 add segments but
    // no points.
    if (depth == 0) growth.ray.push_back({x, y});
    if (depth < 2 && random.Next() < 0.1f) {
      const float side = random.Next() < 0.5f ? -1.0f : 1.0f;
      // A branch gets 0.3 to 0.6 of what is left to run. When the last step has overshot the
      // length this is negative, and the branch's loop then draws nothing.
      const float branchLength = (0.3f + 0.3f * random.Next()) * (length - travelled);
      const float branchAngle = angle + side * (0.35f + 0.45f * random.Next());
      GrowCrackLines(growth, x, y, branchAngle, branchLength, width * 0.7f, depth + 1);
    }
  }
}

// The first point of the ray at least that far from the impact.
const CrackPoint* PointBeyond(const std::vector<CrackPoint>& ray, float x, float y, float distance) {
  for (const CrackPoint& point : ray) {
    if (std::hypot(point.x - x, point.y - y) >= distance) return &point;
  }
  return nullptr;
}

}  // namespace

GlassCrack MakeCrackPattern(float x, float y, const float glass[4], uint64_t now) {
  // Mixing the place into the clock gives cracks made in the same tick at different spots
  // different seeds.
  const uint32_t seed = static_cast<uint32_t>(Platform::TickCount64()) ^ static_cast<uint32_t>(static_cast<int32_t>(x * 131.0f)) ^
                        static_cast<uint32_t>(static_cast<int32_t>(y * 7919.0f));
  return MakeCrackPattern(x, y, seed, glass, now);
}

// All draws come from one generator seeded here, so their order is part of the pattern: adding,
// removing or moving a draw changes everything after it for the same seed. The rays must come
// first, since the rings are hung between their points, and the shards between the rings.
GlassCrack MakeCrackPattern(float x, float y, uint32_t seed, const float glass[4], uint64_t now) {
  GlassCrack crack;
  crack.x = x;
  crack.y = y;
  CrackGrowth growth;
  growth.random.engine.seed(seed);
  std::copy_n(glass, 4, growth.bounds);
  growth.crack = &crack;
  GlassRandom& random = growth.random;

  // Rays, each kept as a line of points for the rings.
  const auto count = static_cast<int>(11.0f + 7.0f * random.Next());
  // One turn for the whole star, so that the first ray does not point up in every crack.
  const float base = kTwoPi * random.Next();
  std::vector<std::vector<CrackPoint>> rays(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    const float width = 1.1f + 0.6f * random.Next();
    const float length = 90.0f + 330.0f * random.Next();
    // Rays are spread evenly and each is shifted by up to 0.15 radians. Even 18 rays stand 0.349
    // apart, more than two opposite shifts of 0.15, so they start out in the order of i, which the
    // rings rely on when they join ray j to ray j + 1.
    const float angle = kTwoPi * static_cast<float>(i) / static_cast<float>(count) + base + 0.3f * random.Next() - 0.15f;
    // Each ray begins again with the impact as its only point. The swap below hands the finished
    // line over and leaves an empty vector behind for the next round.
    growth.ray.assign(1, {x, y});
    GrowCrackLines(growth, x, y, angle, length, width, 0);
    rays[static_cast<size_t>(i)].swap(growth.ray);
  }

  // Ring lines from ray to ray, in three kinked parts.
  const float radii[5] = {6.0f + 4.0f * random.Next(), 14.0f + 6.0f * random.Next(), 26.0f + 10.0f * random.Next(),
                          45.0f + 15.0f * random.Next(), 75.0f + 25.0f * random.Next()};
  struct RingPoint {
    bool found = false;
    CrackPoint a{}, b{};
  };
  // One entry for each ring and ray, ring by ring, at k * count + j. An entry stays not found
  // where a ring piece was skipped, and the shards look at that.
  std::vector<RingPoint> rings(5 * static_cast<size_t>(count));
  auto ring = [&](int k, int j) -> RingPoint& { return rings[static_cast<size_t>(k * count + j)]; };
  for (int k = 0; k < 5; ++k) {
    const float strength = 0.95f - 0.12f * static_cast<float>(k);
    for (int j = 0; j < count; ++j) {
      // Outer rings have more gaps: the chance of a piece falls from 0.95 at the innermost ring to
      // 0.27 at the outermost.
      if (!(random.Next() <= 0.95f - 0.17f * static_cast<float>(k))) continue;
      const CrackPoint* a = PointBeyond(rays[static_cast<size_t>(j)], x, y, radii[k]);
      if (!a) continue;
      const float target = (0.92f + 0.16f * random.Next()) * radii[k];
      // The remainder joins the last ray to the first, closing the ring. The far end aims at 0.92
      // to 1.08 of the radius, so pieces on either side of a ray need not meet exactly.
      const CrackPoint* b = PointBeyond(rays[static_cast<size_t>((j + 1) % count)], x, y, target);
      if (!b) continue;
      ring(k, j) = {true, *a, *b};
      CrackPoint from = *a;
      // The straight line from a to b is broken at one third and two thirds. Each break is pushed
      // away from the impact by up to 3 and shaken by up to 1.2 on both axes.
      for (int m = 1; m <= 2; ++m) {
        const float t = static_cast<float>(m) / 3.0f;
        float px = a->x + (b->x - a->x) * t, py = a->y + (b->y - a->y) * t;
        // The distance divides below, and a line from a to b can pass through the impact itself.
        const float distance = std::max(std::hypot(px - x, py - y), 0.01f);
        const float out = 3.0f * random.Next();
        const float jitterX = 2.4f * random.Next() - 1.2f;
        const float jitterY = 2.4f * random.Next() - 1.2f;
        px += (px - x) / distance * out + jitterX;
        py += (py - y) / distance * out + jitterY;
        crack.segments.push_back({from.x, from.y, px, py, strength});
        from = {px, py};
      }
      crack.segments.push_back({from.x, from.y, b->x, b->y, strength});
    }
  }

  // Loose shards between two rings, each catching the light its own way.
  for (int k = 0; k < 3; ++k) {
    // Rings 0 to 3 take part, in three pairs of neighbours. A shard needs its piece in both rings
    // of the pair, and then appears six times in ten.
    for (int j = 0; j < count; ++j) {
      const RingPoint &inner = ring(k, j), &outer = ring(k + 1, j);
      if (!inner.found || !outer.found || !(random.Next() <= 0.6f)) continue;
      const bool bright = random.Next() < 0.5f;
      // Bright shards get an alpha of 18 to 40, dark ones 18 to 36, so both only tint the picture
      // faintly.
      const float alpha = std::trunc(18.0f + random.Next() * ((bright ? 40.0f : 36.0f) - 18.0f));
      const float angle = 6.2832f * random.Next();
      // The lean shrinks with distance from the impact, by factors of 1, 0.75 and 0.5 for the
      // three bands. BendCracks turns it into the shard's colour in the bend layer.
      const float tilt = (0.12f + 0.28f * random.Next()) * (1.0f - 0.25f * static_cast<float>(k));
      CrackShard shard{{inner.a.x, inner.b.x, outer.b.x, outer.a.x},
                       {inner.a.y, inner.b.y, outer.b.y, outer.a.y},
                       Alpha(alpha) | (bright ? 0xFFFFFFu : 0u),
                       std::cos(angle) * tilt,
                       std::sin(angle) * tilt};
      crack.shards.push_back(shard);
    }
  }

  // Splinters at the impact.
  for (int i = 0; i < 40; ++i) {
    const float angle = kTwoPi * random.Next();
    const float r1 = 5.0f * random.Next();
    const float r2 = r1 + 1.5f + 3.5f * random.Next();
    const float strength = 0.5f + 0.5f * random.Next();
    crack.segments.push_back({x + std::sin(angle) * r1, y - std::cos(angle) * r1, x + std::sin(angle) * r2,
                              y - std::cos(angle) * r2, strength});
  }

  // A blow on the display kills pixels and columns of the panel.
  if (x > 0.0f && x < PhoneCanvas::kWidth && y > 0.0f && y < PhoneCanvas::kHeight) {
    const auto pits = static_cast<int>(5.0f + 4.0f * random.Next());
    for (int i = 0; i < pits; ++i) {
      const float angle = 6.2832f * random.Next();
      const float r = 16.0f * random.Next();
      const float size = 5.0f + 11.0f * random.Next();
      crack.pits.push_back({x + std::cos(angle) * r, y + std::sin(angle) * r, size});
    }
    const auto stripes = static_cast<int>(1.0f + 2.99f * random.Next());
    for (int i = 0; i < stripes; ++i) {
      // Stripes fall within 40 of the impact. The clamp keeps the widest one, 2.6 across, from
      // starting left of 0.
      const float column = std::clamp(x - 40.0f + 80.0f * random.Next(), 2.0f, 318.0f);
      const float width = 1.0f + 1.6f * random.Next();
      // With 4.99 in place of 5 the index stays at 4 or below even for a draw of exactly 1.
      const uint32_t colour = kStripeColours[static_cast<int>(4.99f * random.Next())];
      crack.stripes.push_back({column, width, colour});
    }
  }
  crack.created = now;
  return crack;
}

// [SECTION] Drawing cracks

// The fade starts a sixth before the end and lasts that sixth.
int64_t CrackLifeMs(float lifeMs) { return static_cast<int64_t>(lifeMs); }

// For a life of 60000 ms the fade starts at 50000 and is 0.5 at 55000. The reach gets to 200 after
// 45 ms and to its full 400 after 90, while the pits take 900 ms to grow. A negative age counts as
// 0, and a life under 6 ms still has a fade length of 1 to divide by.
CrackTiming TimingOf(int64_t ageMs, float lifeMs) {
  const int64_t sixth = static_cast<int64_t>(lifeMs / 6.0f);
  const int64_t fadeLength = std::max<int64_t>(sixth, 1);
  const int64_t fadeStart = static_cast<int64_t>(lifeMs) - sixth;
  const float age = static_cast<float>(std::max<int64_t>(ageMs, 0));
  CrackTiming timing;
  timing.fade = ageMs < fadeStart
                    ? 1.0f
                    : std::max(0.0f, 1.0f - static_cast<float>(ageMs - fadeStart) / static_cast<float>(fadeLength));
  timing.reach = std::min(age / kRunOutMs, 1.0f) * kReach;
  timing.grow = std::min(age / 900.0f, 1.0f);
  return timing;
}

namespace {

float LifeMs() { return PhoneSettings::Get().crackSeconds * 1000.0f; }

// While a crack runs out, its parts show as soon as the reach gets to their starting point, so the
// pattern spreads from the impact outwards.
bool Within(const GlassCrack& crack, float x, float y, float reach) { return std::hypot(x - crack.x, y - crack.y) <= reach; }

void Shard(const CrackShard& shard, uint32_t colour) {
  using PhoneCanvas::ToScreenX, PhoneCanvas::ToScreenY;
  // The game's quad takes its corners bottom-left, bottom-right, top-left, top-right; the
  // shard's run round it, so the third and fourth change places.
  PhoneDraw::TexturedQuad(SpriteCache::Get("white"), ToScreenX(shard.x[0]), ToScreenY(shard.y[0]), ToScreenX(shard.x[1]),
                          ToScreenY(shard.y[1]), ToScreenX(shard.x[3]), ToScreenY(shard.y[3]), ToScreenX(shard.x[2]),
                          ToScreenY(shard.y[2]), colour);
}

// A bar over the segment from a point of its own.
void Bar(const CrackSegment& line, float fromX, float fromY, float thickness, uint32_t colour) {
  // The angle is measured from straight up, as the rays were grown: a segment running right, with
  // dx = 10 and dy = 0, gives a quarter turn. The start is passed separately so that callers can
  // shift a copy of the line.
  const float dx = line.x1 - line.x0, dy = line.y1 - line.y0;
  PhoneCanvas::RotatedBar(fromX, fromY, std::atan2(dx, -dy), std::hypot(dx, dy), 0.0f, thickness, colour);
}

// How much blood lies under the middle of a crack line, 0 to 1.
float BloodUnder(const std::vector<BloodMark>& blood, const CrackSegment& line, uint64_t now) {
  const float mx = (line.x0 + line.x1) * 0.5f, my = (line.y0 + line.y1) * 0.5f;
  float most = 0.0f;
  for (const BloodMark& mark : blood) {
    const float age = std::max(static_cast<float>(Ticks(mark.born, now)), 0.0f);
    const float reach = (0.75f + 0.5f * std::min(age / 8000.0f, 1.0f)) * mark.size;
    const float d = std::hypot(mx - mark.x, my - mark.y);
    if (d < reach) most = std::max(most, (1.0f - mark.washed) * (1.0f - d / reach));
  }
  return most;
}

// 128 + 127 x lean, a channel of the bend layer.
uint32_t LeanByte(float lean) { return static_cast<uint32_t>(std::clamp(128.0f + 127.0f * lean, 0.0f, 255.0f)); }

// The lean across goes into the red byte and the lean down into the green one; alpha says how
// strongly the spot counts.
uint32_t BendColour(float alpha, float leanX, float leanY) {
  return Alpha(alpha) | LeanByte(leanX) << 16 | LeanByte(leanY) << 8 | 0x80u;
}

}  // namespace

void DrawCracksAt(GlassRecord& record, uint64_t now, float rain) {
  const float life = LifeMs();
  const int64_t lifeMs = CrackLifeMs(life);
  // Old cracks are removed here and not in BendCracks, which takes the record as const. A crack
  // past its life has a fade of 0 there, so its alphas come to 0.
  std::erase_if(record.cracks, [&](const GlassCrack& crack) { return Ticks(crack.created, now) > lifeMs; });
  for (const GlassCrack& crack : record.cracks) {
    const CrackTiming timing = TimingOf(Ticks(crack.created, now), life);
    const float fade = timing.fade;
    // Each crack is painted from the back: dead columns, pits, shards, the pale spot at the
    // impact, then the lines over all of them.
    for (const CrackStripe& stripe : crack.stripes) {
      PhoneCanvas::FillRect(stripe.column - stripe.width / 2.0f, 0.0f, stripe.width, PhoneCanvas::kHeight,
                            FadedColour(stripe.colour, fade));
    }
    for (const CrackPit& pit : crack.pits) {
      const float r = timing.grow * pit.size;
      // A wider, fainter disc goes down first and leaves a rim around the dark core drawn over it.
      PhoneCanvas::Sprite("disc", pit.x - 1.25f * r, pit.y - 1.25f * r, 2.5f * r, 2.5f * r, Alpha(fade * 96.0f) | 0x402070u);
      PhoneCanvas::Sprite("disc", pit.x - r, pit.y - r, 2.0f * r, 2.0f * r, Alpha(fade * 240.0f) | 0x050508u);
    }
    for (const CrackShard& shard : crack.shards) {
      if (Within(crack, shard.x[0], shard.y[0], timing.reach)) Shard(shard, FadedColour(shard.colour, fade));
    }
    PhoneCanvas::Sprite("disc", crack.x - 7.0f, crack.y - 7.0f, 14.0f, 14.0f, Alpha(fade * 80.0f) | 0xFFFFFFu);
    for (const CrackSegment& line : crack.segments) {
      // A segment shorter than 0.01 has no usable direction for the bar.
      if (!Within(crack, line.x0, line.y0, timing.reach) || std::hypot(line.x1 - line.x0, line.y1 - line.y0) < 0.01f) {
        continue;
      }
      // The dark copy, shifted right and down and a little wider, has to come before the light
      // line so that it shows only as a shadow beside it.
      Bar(line, line.x0 + 0.45f, line.y0 + 0.55f, line.strength + 0.6f, Alpha(fade * 120.0f));
      Bar(line, line.x0, line.y0, line.strength * 0.55f, Alpha(fade * 208.0f) | 0xFFFFFFu);
      const float blood = BloodUnder(record.blood, line, now);
      if (blood > 0.02f) {
        // The tint is already at its strongest when blood reaches 0.625, since 1.6 times that is
        // 1.
        Bar(line, line.x0, line.y0, line.strength + 0.9f, Alpha(fade * std::trunc(std::min(1.6f * blood, 1.0f) * 220.0f)) | 0x700606u);
      }
      if (rain > 0.0f) {
        Bar(line, line.x0 - 0.3f, line.y0 - 0.3f, line.strength * 0.4f, Alpha(fade * std::trunc(rain * 110.0f)) | 0xDDEEFFu);
      }
    }
  }
}

void BendCracks(const GlassRecord& record, uint64_t now) {
  const float life = LifeMs();
  for (const GlassCrack& crack : record.cracks) {
    const CrackTiming timing = TimingOf(Ticks(crack.created, now), life);
    const float fade = timing.fade;
    for (const CrackShard& shard : crack.shards) {
      if (Within(crack, shard.x[0], shard.y[0], timing.reach)) Shard(shard, BendColour(fade * 230.0f, shard.leanX, shard.leanY));
    }
    for (const CrackSegment& line : crack.segments) {
      const float dx = line.x1 - line.x0, dy = line.y1 - line.y0, length = std::hypot(dx, dy);
      if (!Within(crack, line.x0, line.y0, timing.reach) || length < 0.01f) continue;
      // The lean stands at right angles to the line, 0.7 strong. Dividing by the length makes it
      // independent of the segment's size, and the check above keeps that length away from 0. A
      // line running right leans straight down: 0 across, 0.7 down.
      Bar(line, line.x0, line.y0, line.strength * 2.2f, BendColour(fade * 220.0f, 0.7f * -dy / length, 0.7f * dx / length));
    }
    // Six drops around the impact, with radii from 3 to 10.5, lie over one another, so the bend
    // builds up towards the middle.
    for (int i = 0; i < 6; ++i) {
      const float r = 3.0f + 1.5f * static_cast<float>(i);
      PhoneCanvas::Sprite("bend_drop", crack.x - r, crack.y - r, 2.0f * r, 2.0f * r, Alpha(fade * 150.0f) | 0xFFFFFFu);
    }
  }
}

// [SECTION] Blood marks

void ExpireBlood(GlassRecord& record, uint64_t now, float bloodSeconds) {
  // The two parts are cut to whole milliseconds separately, just as DrawBloodAt cuts its fade
  // start and fade length, so a mark goes when its fade ends. For 10 seconds that is 7500 + 2500.
  const auto life = static_cast<int64_t>(bloodSeconds * 750.0f) + static_cast<int64_t>(bloodSeconds * 250.0f);
  std::erase_if(record.blood, [&](const BloodMark& mark) { return Ticks(mark.born, now) > life || mark.washed >= 1.0f; });
}

void AddBloodMark(GlassRecord& record, uint64_t now, float damage) {
  GlassRandom& random = record.bloodRandom;
  BloodMark mark;
  mark.x = 20.0f + 280.0f * random.Next();
  mark.y = -40.0f + 570.0f * random.Next();
  // WatchPedPool passes the health lost divided by 10, so a loss of 10 leaves the size as drawn.
  // Losses below 7 count as 7 and those above 14 as 14, for a size between 49 and 168.
  mark.size = (70.0f + 50.0f * random.Next()) * std::clamp(damage, 0.7f, 1.4f);
  mark.rotation = 360.0f * random.Next();
  mark.born = now;
  if (record.blood.size() >= kMaxBloodMarks) record.blood.erase(record.blood.begin());
  record.blood.push_back(mark);
}

// Returns RGB only; the caller adds the alpha. Fresh blood has a red of 150, which dries to 90
// over 30 seconds. Washing undoes the drying and lightens the mark, up to a red of 210 with 74 in
// green and blue.
uint32_t BloodColour(const BloodMark& mark, int64_t ageMs) {
  const float dry = std::clamp(static_cast<float>(ageMs) / 30000.0f, 0.0f, 1.0f);
  const auto red = static_cast<uint32_t>(std::clamp(150.0f - (1.0f - mark.washed) * dry * 60.0f + mark.washed * 60.0f, 0.0f, 255.0f));
  const auto pale = static_cast<uint32_t>(mark.washed * 70.0f + 4.0f);
  return red << 16 | pale << 8 | pale;
}

void DrawBloodAt(GlassRecord& record, uint64_t now, float bloodSeconds, HostAddr texture) {
  ExpireBlood(record, now, bloodSeconds);
  const auto fadeStart = static_cast<int64_t>(bloodSeconds * 750.0f);
  const auto fadeLength = std::max<int64_t>(static_cast<int64_t>(bloodSeconds * 250.0f), 1);
  for (const BloodMark& mark : record.blood) {
    const int64_t age = std::max<int64_t>(Ticks(mark.born, now), 0);
    const float fade =
        age < fadeStart ? 1.0f : std::max(0.0f, 1.0f - static_cast<float>(age - fadeStart) / static_cast<float>(fadeLength));
    // The mark spreads from nothing to its full size in 70 ms.
    const float side = std::min(static_cast<float>(age) / 70.0f, 1.0f) * mark.size;
    const uint32_t colour = BloodColour(mark, age);
    // Without the texture a plain disc of 0.6 of the side stands in, with the same fade, colour
    // and thinning by washing.
    if (!texture) {
      PhoneCanvas::Sprite("disc", mark.x - 0.3f * side, mark.y - 0.3f * side, 0.6f * side, 0.6f * side,
                          Alpha(fade * 220.0f * (1.0f - 0.75f * mark.washed)) | colour);
      continue;
    }
    // A square turned by the mark's rotation, its corners bottom-left, bottom-right,
    // top-left, top-right as the game's quad takes them.
    const float turn = mark.rotation * std::numbers::pi_v<float> / 180.0f;
    // Half the side times cosine and sine, so that corners given as -1 or 1 land on the turned
    // square around the mark's centre.
    const float c = std::cos(turn) * side * 0.5f, s = std::sin(turn) * side * 0.5f;
    auto cornerX = [&](float u, float v) { return PhoneCanvas::ToScreenX(mark.x + u * c - v * s); };
    auto cornerY = [&](float u, float v) { return PhoneCanvas::ToScreenY(mark.y + u * s + v * c); };
    PhoneDraw::TexturedQuad(texture, cornerX(-1, 1), cornerY(-1, 1), cornerX(1, 1), cornerY(1, 1), cornerX(-1, -1),
                            cornerY(-1, -1), cornerX(1, -1), cornerY(1, -1),
                            Alpha(fade * 235.0f * (1.0f - 0.75f * mark.washed)) | colour);
  }
}

// [SECTION] The blood watch over the ped pool

namespace {

bool PedPosition(HostAddr ped, float out[3]) {
  const HostAddr matrix = HostMem::EntityMatrix(ped);
  if (!matrix) return false;
  out[0] = HostMem::ReadFloat(matrix + HostOffset::MatrixPosX);
  out[1] = HostMem::ReadFloat(matrix + HostOffset::MatrixPosY);
  out[2] = HostMem::ReadFloat(matrix + HostOffset::MatrixPosZ);
  return true;
}

float DistanceBetween(HostAddr a, HostAddr b) {
  float pa[3], pb[3];
  // When either position is unknown the answer lies far beyond kBloodReach, so such a hit never
  // splashes the phone.
  if (!PedPosition(a, pa) || !PedPosition(b, pb)) return 99.0f;
  return std::sqrt((pa[0] - pb[0]) * (pa[0] - pb[0]) + (pa[1] - pb[1]) * (pa[1] - pb[1]) + (pa[2] - pb[2]) * (pa[2] - pb[2]));
}

// Once: CJ must lie in the pool where a ped of it would, else what is read there is not
// the pool's peds and the watch stays off.
bool PoolFits(GlassRecord& record, HostAddr player, HostAddr objects, uint32_t size) {
  // 0 means not yet checked; 1 and -1 keep the answer, so the test and its log line come once for
  // a record.
  if (record.poolCheck == 0) {
    const uint64_t offset = static_cast<uint64_t>(player) - objects;
    // The order matters: the subtraction wraps when the player lies below the pool, and this
    // comparison rules that out before the offset is used. The offset must then be a whole number
    // of strides and its index below the pool's size.
    const bool fits = player >= objects && offset % HostOffset::PedPoolStride == 0 &&
                      offset / HostOffset::PedPoolStride < size;
    record.poolCheck = fits ? 1 : -1;
    Log::Print("phone: blood - %d people in the game's list, CJ %s in it where expected", static_cast<int>(size),
               fits ? "is" : "is NOT");
  }
  return record.poolCheck > 0;
}

}  // namespace

void WatchPedPool(GlassRecord& record, int32_t phoneWeapon, uint64_t now, const float glass[4]) {
  const HostAddr player = Host::PlayerPed();
  const HostAddr pool = HostMem::Read32(HostAddress::PedPool);
  if (phoneWeapon <= 0 || !player || !pool) return;
  const HostAddr objects = HostMem::Read32(pool + HostOffset::PoolObjects);
  const HostAddr byteMap = HostMem::Read32(pool + HostOffset::PoolByteMap);
  const uint32_t size = HostMem::Read32(pool + HostOffset::PoolSize);
  // The size comes from the game's memory, so it is held to a limit before it sizes the watch list
  // and bounds the loop.
  if (size < 1 || size > HostOffset::PedPoolLimit || !PoolFits(record, player, objects, size)) return;

  const PhoneSettings& settings = PhoneSettings::Get();
  if (record.watched.size() != size) record.watched.resize(size, {0, 0.0f});
  const HostAddr slot12 = player + HostOffset::PedWeaponSlots + HostAddress::PhoneWeaponSlot * HostOffset::WeaponSlotSize;
  // Both are needed: the active slot must be the phone's, and the weapon in that slot must be the
  // phone's type.
  const bool inHand = HostMem::Read8(player + HostOffset::PedActiveWeaponSlot) == HostAddress::PhoneWeaponSlot &&
                      HostMem::ReadInt32(slot12 + HostOffset::WeaponSlotType) == phoneWeapon;
  for (uint32_t i = 0; i < size; ++i) {
    std::pair<HostAddr, float>& entry = record.watched[i];
    if (HostMem::Read8(byteMap + i) & HostOffset::PoolFreeBit) {
      // The entry is forgotten with the ped, so the next one to take this place is not compared
      // with its predecessor's health.
      entry = {0, 0.0f};
      continue;
    }
    const HostAddr ped = objects + i * HostOffset::PedPoolStride;
    const float health = HostMem::ReadFloat(ped + HostOffset::PedHealth);
    // A hit is a drop of more than 0.5 since the last pass, with the player as the last one to do
    // damage. A ped seen for the first time has no matching entry, so its health is only noted.
    if (ped != player && ped == entry.first && health < entry.second - 0.5f &&
        HostMem::Read32(ped + HostOffset::PedLastDamageEntity) == player) {
      const float distance = DistanceBetween(ped, player);
      // The count limits the log lines alone; blood and cracks carry on after the fifth.
      if (record.hurtLines < kHurtLinesMax) {
        ++record.hurtLines;
        Log::Print("phone: blood - someone hurt by CJ (weapon %d, %.1f m away, phone %s)",
                   HostMem::ReadInt32(ped + HostOffset::PedLastDamageWeapon), distance, inHand ? "in hand" : "not in hand");
      }
      if (inHand && distance < kBloodReach) {
        if (settings.blood) {
          AddBloodMark(record, now, (entry.second - health) / 10.0f);
          Log::Print("phone: blood on the phone");
        }
        // Outside the blood setting on purpose of the rules: a blow may crack the glass with blood
        // off, and CrackFromBlow tests the cracks setting itself.
        CrackFromBlow(record, now, glass);
      }
    }
    // Stored after the comparison, and for every occupied place whether hit or not, so the next
    // pass measures only the new loss.
    entry = {ped, health};
  }
}

// [SECTION] The per-frame entries

void TapGlass(float x, float y) {
  const PhoneSettings& settings = PhoneSettings::Get();
  if (!settings.cracks) return;
  TapAt(Record(), x, y, FrameNow().now, settings.crackTaps, Shell().glassRect);
}

void BloodOnPhone() {
  GlassRecord& record = Record();
  const uint64_t now = Platform::TickCount64();
  // Marks go in time even where no layer draws them (the flat handset), so that they do
  // not tint drops for ever.
  ExpireBlood(record, now, PhoneSettings::Get().bloodSeconds);
  WatchPedPool(record, PhonePose::FindPhoneWeaponType(), now, Shell().glassRect);
}

void DrawCracks() {
  const GlassFrame frame = FrameNow();
  // Rain is capped at 1, which holds the wet glint along the lines to an alpha of 110.
  DrawCracksAt(Record(), frame.now, std::min(frame.rain, 1.0f));
}

void DrawBlood() {
  GlassRecord& record = Record();
  // -2 stands for not tried yet. Any failure is stored as -1, so the file is tried once for a
  // record and the blood is drawn as discs from then on.
  if (record.particleSlot == -2) {
    record.particleSlot = SpriteSlots::Load("ostrelle_phone_particle", GameFolder() + "models\\particle.txd");
    if (record.particleSlot < 0) record.particleSlot = -1;
  }
  const HostAddr texture = record.particleSlot >= 0 ? SpriteSlots::FindTexture(record.particleSlot, "bloodpool_64") : 0;
  DrawBloodAt(record, FrameNow().now, PhoneSettings::Get().bloodSeconds, texture);
}

}  // namespace GlassEffects
