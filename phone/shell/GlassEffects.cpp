// Index
//   [SECTION] The record and the frame
//   [SECTION] Rain reaching the glass
//   [SECTION] Spawning and sliding
//   [SECTION] Blood and cracks under the drops
//   [SECTION] Drawing the drops
//   [SECTION] The per-frame entries
// Cracks, taps and blood are in GlassCracks.cpp.
#include "phone/shell/GlassEffects.h"

#include <algorithm>
#include <cmath>

#include "data/PhoneSettings.h"
#include "host/GameState.h"
#include "host/HostMemory.h"
#include "host/Platform.h"
#include "phone/kit/PhoneCanvas.h"
#include "phone/shell/PhoneState.h"
#include "phone/shell/ShellGlobals.h"

namespace GlassEffects {
namespace {

constexpr float kFullArea = 320.0f * 480.0f;  // the whole screen, where the rates are given
// Given for rain 1 on the full area and scaled by both in StepDrops: a glass of half the area gets
// 9 a second.
constexpr float kDropsPerSecond = 18.0f;
constexpr float kDropCap = 140.0f;
constexpr float kSpawnInset = 6.0f;
constexpr float kSlideRadius = 3.2f;  // smaller drops stay put
// Kept below kSlideRadius so that a drop which has just begun to slide does not stop after one
// trail droplet: from 3.2 it can leave about a dozen, at 0.05 each.
constexpr float kStopRadius = 2.6f;   // a sliding drop that shrinks below this stops
constexpr uint64_t kSlideAfterMs = 1200;
constexpr float kMaxSpeed = 75.0f;
constexpr float kMaxRadius = 7.0f;
constexpr float kFollowStrength = 0.8f;  // thinner crack lines lead no drop

float Area(const GlassFrame& frame) { return (frame.right - frame.left) * (frame.bottom - frame.top); }

// A drop whose dies equals now is already dead, so setting dies to now removes it from play at
// once.
bool Alive(const GlassDrop& drop, uint64_t now) { return Ticks(now, drop.dies) > 0; }

// Scales the top byte only: 0xD0 (208) at fade 0.5 becomes 104. The fade must not be negative,
// since a negative float has no defined unsigned value.
uint32_t WithAlpha(uint32_t colour, float fade) {
  const auto alpha = static_cast<uint32_t>(static_cast<float>(colour >> 24) * fade);
  return std::min(alpha, 255u) << 24 | (colour & 0xFFFFFFu);
}

}  // namespace

// [SECTION] The record and the frame

GlassRecord& Record() {
  // A function's static: built once, safely, whichever thread comes first.
  static GlassRecord record = [] {
    GlassRecord fresh;
    const uint32_t tick = Platform::TickCount();
    // Generators with the same seed yield the same sequence, but each advances on its own, so a
    // draw for blood never shifts the numbers the drops get.
    fresh.spawnRandom.engine.seed(tick);
    fresh.soakRandom.engine.seed(tick ^ 0x5EEDu);
    fresh.blowRandom.engine.seed(tick);
    fresh.bloodRandom.engine.seed(tick);
    return fresh;
  }();
  return record;
}

GlassFrame FrameNow() {
  const PhoneSettings& settings = PhoneSettings::Get();
  GlassFrame frame;
  // The HUD draw's tick of this frame, shared by every step and draw of the glass.
  frame.now = g_phone.lastDrawTick ? g_phone.lastDrawTick : Platform::TickCount64();
  // With rain off in the settings the game is not asked at all. The amount is applied after
  // RainOnGlass has capped its value at 1, and the product is not capped again here.
  frame.rain = settings.rain ? RainOnGlass() * settings.rainAmount : 0.0f;
  const float* glass = Shell().glassRect;
  frame.left = glass[0];
  frame.top = glass[1];
  frame.right = glass[2];
  frame.bottom = glass[3];
  return frame;
}

// [SECTION] Rain reaching the glass

bool IsOpenVehicle(int32_t model) {
  return std::find(std::begin(HostAddress::OpenVehicleModels), std::end(HostAddress::OpenVehicleModels), model) !=
         std::end(HostAddress::OpenVehicleModels);
}

float RainOnGlass() {
  const float rain = HostMem::ReadFloat(HostAddress::RainAmount);
  // Written as a negated test so that a NaN read also ends in 0.
  if (!(rain > 0.0f) || Host::CurrentInterior() != 0 || Host::NoSignalAmount() > 0.0f) return 0.0f;
  if (HostCall::Cdecl<uint8_t>(HostAddress::NoRainZoneCamera) || HostCall::Cdecl<uint8_t>(HostAddress::NoRainZonePlayer)) {
    return 0.0f;
  }
  PlayerVehicleInfo vehicle{};
  // When PlayerVehicle returns false the model is not looked at and the rain counts in full.
  if (Host::PlayerVehicle(vehicle) && !IsOpenVehicle(vehicle.model)) return 0.0f;
  return std::min(rain, 1.0f);
}

// [SECTION] Spawning and sliding

namespace {

void Spawn(GlassRecord& record, const GlassFrame& frame) {
  GlassRandom& random = record.spawnRandom;
  GlassDrop drop;
  // Four drops in five get a radius of 1.0 to 2.8 and the rest 2.8 to 5.0, so only drops of the
  // second kind can start to slide. The draws here stand in a fixed order; one more in between
  // would change every later drop for a given seed.
  drop.radius = random.Next() < 0.8f ? 1.0f + 1.8f * random.Next() : 2.8f + 2.2f * random.Next();
  const float left = frame.left + kSpawnInset, right = frame.right - kSpawnInset;
  const float top = frame.top + kSpawnInset, bottom = frame.bottom - kSpawnInset;
  drop.x = left + random.Next() * (right - left);
  drop.y = top + random.Next() * (bottom - top);
  drop.born = frame.now;
  // A life of 7 to 16 seconds, unless drying or another drop ends it sooner.
  drop.dies = frame.now + static_cast<uint64_t>(7000.0f + 9000.0f * random.Next());
  drop.phase = 6.28f * random.Next();
  drop.prevX = drop.x;
  drop.prevY = drop.y;
  record.drops.push_back(drop);
}

// Sliding drops it touches become part of it.
void Absorb(std::vector<GlassDrop>& drops, size_t index, uint64_t now) {
  GlassDrop& drop = drops[index];
  for (size_t other = 0; other < drops.size(); ++other) {
    GlassDrop& small = drops[other];
    if (other == index || !Alive(small, now) || small.sliding) continue;
    const float dx = small.x - drop.x, dy = small.y - drop.y;
    // The resting drop counts with 70% of its radius, so the two must visibly overlap: radii 2 and
    // 4 join at less than 5.4 points.
    if (std::sqrt(dx * dx + dy * dy) >= small.radius * 0.7f + drop.radius) continue;
    // Adds 60% of the small drop's area, not its radius: 2 into 4 gives sqrt(2.4 + 16), about 4.3.
    // The grown radius already counts for the next drop in this loop.
    drop.radius = std::min(std::sqrt(small.radius * small.radius * 0.6f + drop.radius * drop.radius), kMaxRadius);
    drop.red = std::max(drop.red, small.red * 0.8f);
    // Only marked dead here. StepDrops is walking the same vector by index, so erasing now would
    // shift the drops it has yet to visit.
    small.dies = now;
  }
}

void Slide(GlassRecord& record, size_t index, const GlassFrame& frame, float seconds) {
  GlassRandom& random = record.spawnRandom;
  const uint64_t now = frame.now;
  {
    GlassDrop& drop = record.drops[index];
    // The chance grows with the frame time, so the pauses do not depend on the frame rate: on
    // average one in about 1.4 seconds of sliding. The drop then holds for 150 to 700 ms and keeps
    // 30% of its speed.
    if (random.Next() < 0.7f * seconds) {
      drop.nextMove = now + static_cast<uint64_t>(150.0f + 550.0f * random.Next());
      drop.speed *= 0.3f;
      return;
    }
    drop.speed = std::min(drop.speed + 45.0f * seconds, kMaxSpeed);
    const float step = drop.speed * seconds;
    if (drop.follow > 0.0f) {
      drop.x += step * drop.followX;
      // Even along a level crack line the drop sinks by a fifth of its step.
      drop.y += std::max(drop.followY, 0.2f) * step;
      // May end slightly below 0, which reads as no line to follow.
      drop.follow -= step;
    } else {
      // The sideways waver is at most 35% of the downward step, and the phase keeps neighbouring
      // drops from swaying alike.
      drop.x += std::sin(drop.y * 0.07f + drop.phase) * 0.35f * step;
      drop.y += step;
    }
  }
  Absorb(record.drops, index, now);
  GlassDrop& drop = record.drops[index];
  // The gap is drawn anew each time, between 5 and 9 points, so the trail is uneven.
  if (drop.y - drop.trailY > 5.0f + 4.0f * random.Next()) {
    drop.trailY = drop.y;
    GlassDrop trail;
    trail.x = drop.x + 1.2f * random.Next() - 0.6f;
    trail.y = drop.y - drop.radius * 0.9f;
    trail.radius = 0.5f + 0.8f * random.Next();
    trail.born = now;
    trail.dies = now + static_cast<uint64_t>(3500.0f + 5500.0f * random.Next());
    trail.red = drop.red * 0.7f;
    trail.settled = true;
    trail.prevX = trail.x;
    trail.prevY = trail.y;
    // Collected apart because a push into record.drops could reallocate it and leave this
    // function's and StepDrops' references dangling.
    record.trails.push_back(trail);
    drop.radius = std::max(drop.radius - 0.05f, 2.3f);
  }
  if (drop.radius < kStopRadius) {
    drop.sliding = false;
    drop.speed = 0.0f;
  }
}

}  // namespace

void StepDrops(GlassRecord& record, const GlassFrame& frame, float seconds) {
  const uint64_t now = frame.now;
  std::vector<GlassDrop>& drops = record.drops;
  if (!(frame.rain > 0.0f)) {
    // The rain stopped: everything dries, bigger drops a little later.
    for (GlassDrop& drop : drops) {
      // A radius of 1 leaves 2.9 seconds and a radius of 5 leaves 4.5.
      const uint64_t dry = now + 2500 + static_cast<uint64_t>(drop.radius * 400.0f);
      // Death only ever moves earlier. As dry runs ahead with the clock, the first frame without
      // rain decides and later ones change nothing.
      if (Ticks(dry, drop.dies) > 0) drop.dies = dry;
    }
  } else {
    // Fractions carry over between frames: full rain on the full area at 60 frames a second owes
    // 0.3 a frame, so a drop lands about every fourth frame.
    record.spawnOwed += frame.rain * kDropsPerSecond * (Area(frame) / kFullArea) * seconds;
  }
  if (record.spawnOwed >= 1.0f) {
    // Held at 0 or more before the cast, as a reversed rectangle can have a negative area. Trail
    // droplets already in the list count towards this limit too.
    const auto limit = static_cast<size_t>(std::max(Area(frame) / kFullArea * kDropCap, 0.0f));
    while (drops.size() < limit && record.spawnOwed >= 1.0f) {
      record.spawnOwed -= 1.0f;
      Spawn(record, frame);
    }
    // A full glass owes nothing: the rain does not pile up behind the cap.
    if (record.spawnOwed >= 1.0f) record.spawnOwed = 0.0f;
  }

  record.trails.clear();
  for (size_t i = 0; i < drops.size(); ++i) {
    GlassDrop& drop = drops[i];
    // Done for resting drops as well, so that the path SoakDrops tests is this frame's movement
    // alone.
    drop.prevX = drop.x;
    drop.prevY = drop.y;
    if (!Alive(drop, now)) continue;
    if (!drop.sliding) {
      if (drop.radius < kSlideRadius || Ticks(drop.born, now) <= static_cast<int64_t>(kSlideAfterMs)) continue;
      drop.sliding = true;
      drop.trailY = drop.y;
    }
    if (Ticks(drop.nextMove, now) < 0) continue;
    Slide(record, i, frame, seconds);
  }

  // Removal waits until the walk by index is over. A drop leaves at the bottom only once its upper
  // edge has passed it.
  std::erase_if(drops, [&](const GlassDrop& drop) { return !Alive(drop, now) || drop.y - drop.radius > frame.bottom; });
  // All of a frame's trail or none: a run never leaves half its trail.
  if (drops.size() + record.trails.size() < kMaxDropEntries) {
    drops.insert(drops.end(), record.trails.begin(), record.trails.end());
  }
  record.trails.clear();
}

// [SECTION] Blood and cracks under the drops

namespace {

// The first crack line strong enough to lead it that the drop's path of this frame crosses.
const CrackSegment* CrossedLine(const std::vector<GlassCrack>& cracks, const GlassDrop& drop) {
  const float px = drop.x - drop.prevX, py = drop.y - drop.prevY;
  for (const GlassCrack& crack : cracks) {
    for (const CrackSegment& line : crack.segments) {
      if (line.strength < kFollowStrength) continue;
      const float ex = line.x1 - line.x0, ey = line.y1 - line.y0;
      // Solves for the crossing of two segments: t runs along the drop's path, s along the crack
      // line. A drop going from (0, 0) to (0, 10) over a line from (-5, 5) to (5, 5) gives d =
      // -100 and t = s = 0.5, a hit halfway on both.
      const float d = ey * px - ex * py;
      // Near 0 the two are parallel or the drop has not moved, and the divisions below would fail.
      if (std::fabs(d) < 0.00001f) continue;
      const float qx = line.x0 - drop.prevX, qy = line.y0 - drop.prevY;
      const float t = (ey * qx - ex * qy) / d;
      const float s = (py * qx - qy * px) / d;
      // Points into the crack's own vector, so it holds only while the cracks are left unchanged.
      if (t >= 0.0f && t <= 1.0f && s >= 0.0f && s <= 1.0f) return &line;
    }
  }
  return nullptr;
}

}  // namespace

void SoakDrops(GlassRecord& record, const GlassFrame& frame, float seconds) {
  const uint64_t now = frame.now;
  const float rain = std::min(frame.rain, 1.0f);
  // Full rain washes a mark off in 45 seconds; more than full rain does not speed that up.
  for (BloodMark& mark : record.blood) mark.washed = std::min(mark.washed + rain * seconds / 45.0f, 1.0f);

  for (GlassDrop& drop : record.drops) {
    for (BloodMark& mark : record.blood) {
      const float grown = std::clamp(static_cast<float>(Ticks(mark.born, now)) / 70.0f, 0.0f, 1.0f);
      const float reach = grown * mark.size * 0.45f;
      const float dx = drop.x - mark.x, dy = drop.y - mark.y;
      if (dx * dx + dy * dy > reach * reach) continue;
      // Landing on a fresh mark tints a drop to at least 0.45, once in its life. Trail droplets
      // are born settled and keep the share of red they were given.
      if (!drop.settled) drop.red = std::max(drop.red, (1.0f - mark.washed) * 0.45f);
      if (drop.sliding && drop.speed > 0.0f) {
        // Running through blood works both ways: the drop reddens fully within about a third of a
        // second on a fresh mark, while the mark loses 0.12 a second.
        drop.red = std::min(drop.red + 3.0f * seconds * (1.0f - mark.washed), 1.0f);
        mark.washed = std::min(mark.washed + 0.12f * seconds, 1.0f);
      }
    }
    // Set after the loop over the marks, so that a new drop is tested against all of them.
    drop.settled = true;

    if (!drop.sliding || !(drop.speed > 0.0f) || drop.follow > 0.0f || Ticks(drop.nextMove, now) < 0) continue;
    const CrackSegment* line = CrossedLine(record.cracks, drop);
    if (!line) continue;
    float ex = line->x1 - line->x0, ey = line->y1 - line->y0;
    // Turned to point downwards, so a drop never climbs a crack: (6, -8) becomes (-6, 8) and,
    // divided by its length 10, (-0.6, 0.8).
    if (ey < 0.0f) {
      ex = -ex;
      ey = -ey;
    }
    const float length = std::max(std::sqrt(ex * ex + ey * ey), 0.01f);
    drop.followX = ex / length;
    drop.followY = ey / length;
    GlassRandom& random = record.soakRandom;
    // The drop first hangs at the line for 250 to 1200 ms, as Slide is not called before nextMove,
    // then runs 6 to 22 points along it from a fifth of its speed.
    drop.follow = 6.0f + 16.0f * random.Next();
    drop.nextMove = now + static_cast<uint64_t>(250.0f + 950.0f * random.Next());
    drop.speed *= 0.2f;
  }
}

// [SECTION] Drawing the drops

uint32_t MixColour(uint32_t a, uint32_t b, float t) {
  uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const float from = static_cast<float>(a >> shift & 0xFF), to = static_cast<float>(b >> shift & 0xFF);
    // The clamp keeps a t outside 0 to 1 from spilling into the next byte. Alpha is mixed like the
    // colours: 0x30 to 0x90 at 0.5 gives 0x60.
    out |= static_cast<uint32_t>(std::clamp(from + (to - from) * t, 0.0f, 255.0f)) << shift;
  }
  return out;
}

namespace {

// Fading in over 150 ms and out over the last 1.5 s.
float DropFade(const GlassDrop& drop, uint64_t now) {
  const float in = std::min(static_cast<float>(Ticks(drop.born, now)) / 150.0f, 1.0f);
  const float out = std::min(static_cast<float>(Ticks(now, drop.dies)) / 1500.0f, 1.0f);
  // The floors at 0 keep a drop past its end invisible and the alpha casts of the callers valid.
  return std::max(in, 0.0f) * std::max(out, 0.0f);
}

// A pause lowers the speed but not to 0, so a paused drop keeps its stretched shape.
bool Running(const GlassDrop& drop) { return drop.sliding && drop.speed > 0.0f; }

}  // namespace

void DrawDropsAt(const GlassRecord& record, uint64_t now) {
  for (const GlassDrop& drop : record.drops) {
    const float fade = DropFade(drop, now);
    const float sx = Running(drop) ? 0.85f : 1.0f, sy = Running(drop) ? 1.3f : 1.0f;
    const float r = drop.radius, w = 2.0f * r * sx, h = 2.0f * r * sy;
    // Three discs from back to front: a black shadow set 0.35 of the radius lower, the body, then
    // a small highlight at the upper left. Blood makes the body denser as well as redder.
    PhoneCanvas::Sprite("disc", drop.x - sx * r, drop.y - sy * r + 0.35f * r, w, h,
                        static_cast<uint32_t>(70.0f * fade) << 24);
    PhoneCanvas::Sprite("disc", drop.x - sx * r, drop.y - sy * r, w, h,
                        WithAlpha(MixColour(0x30DCE8F0, 0x90A01010, drop.red), fade));
    PhoneCanvas::Sprite("disc", drop.x - 0.55f * r, drop.y - 0.6f * r, 0.55f * r, 0.55f * r,
                        WithAlpha(MixColour(0xD0FFFFFF, 0x90FFD0D0, drop.red), fade));
  }
}

// [SECTION] The per-frame entries

void SpawnDrops(float seconds) { StepDrops(Record(), FrameNow(), seconds); }

// Has to follow SpawnDrops in a frame: the sliding happens there, and this step tests the path it
// leaves between the previous and the present position.
void MoveDrops(float seconds) { SoakDrops(Record(), FrameNow(), seconds); }

void DrawDrops() { DrawDropsAt(Record(), FrameNow().now); }

void DrawBendMarks() {
  const GlassRecord& record = Record();
  const uint64_t now = FrameNow().now;
  for (const GlassDrop& drop : record.drops) {
    // The same stretch as in DrawDropsAt, so that the bending lies exactly under the drawn drop.
    const float sx = Running(drop) ? 0.85f : 1.0f, sy = Running(drop) ? 1.3f : 1.0f;
    const float w = 2.0f * drop.radius * sx, h = 2.0f * drop.radius * sy;
    PhoneCanvas::Sprite("bend_drop", drop.x - w * 0.5f, drop.y - h * 0.5f, w, h,
                        static_cast<uint32_t>(235.0f * DropFade(drop, now)) << 24 | 0xFFFFFFu);
  }
  BendCracks(record, now);
  for (const BloodMark& mark : record.blood) {
    // Grows over the first 70 ms like the reach in SoakDrops, and the bending weakens as the mark
    // is washed.
    const float grown = std::clamp(static_cast<float>(Ticks(mark.born, now)) / 70.0f, 0.0f, 1.0f);
    const float side = grown * mark.size * 0.75f;
    PhoneCanvas::Sprite("bend_drop", mark.x - side * 0.5f, mark.y - side * 0.5f, side, side,
                        static_cast<uint32_t>((1.0f - mark.washed) * 90.0f) << 24 | 0xFFFFFFu);
  }
}

}  // namespace GlassEffects
