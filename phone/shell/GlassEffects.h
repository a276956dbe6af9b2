// Rain, cracks, taps and blood on the phone's glass, kept in canvas points inside the glass
// rectangle (the shell's global) and drawn through the canvas: over the painted screen for
// the flat handset, into the 3D handset's glass layer for the 3D one.
//
// The per-frame entries read the game, the settings and the clock and hand what they read
// to the steps below them, which take it all as arguments (one frame's tick, the rain, the
// glass) and draw their numbers from the record's own generators, so that a test can pin
// each of them.
//
// Index
//   [SECTION] What lies on the glass
//   [SECTION] The per-frame entries
//   [SECTION] Rain and drops
//   [SECTION] Cracks and taps
//   [SECTION] Blood
#pragma once

#include <cstdint>
#include <random>
#include <utility>
#include <vector>

#include "host/HostTable.h"

// [SECTION] What lies on the glass

struct GlassDrop {
  float x = 0, y = 0;  // centre, points
  float radius = 0;
  float speed = 0;  // points a second while sliding
  uint64_t born = 0, dies = 0;
  bool sliding = false;
  uint64_t nextMove = 0;  // a sliding drop neither moves nor decides before this tick
  float phase = 0;        // of its sideways waver
  float trailY = 0;       // where it last left a trail droplet
  float prevX = 0, prevY = 0;
  float followX = 0, followY = 0;  // along a crack line it follows
  float follow = 0;                // points still to run along it; 0 or less: none
  float red = 0;                   // blood colour it carries, 0 to 1
  bool settled = false;            // it has been tested against blood once
};

struct CrackSegment {
  float x0, y0, x1, y1;
  float strength;  // thickness, and whether a drop follows it
};
struct CrackShard {
  float x[4], y[4];
  uint32_t colour;
  float leanX, leanY;
};
struct CrackPit {
  float x, y, size;
};
struct CrackStripe {
  float column, width;
  uint32_t colour;
};

struct GlassCrack {
  float x = 0, y = 0;  // the impact
  uint64_t created = 0;
  std::vector<CrackSegment> segments;
  std::vector<CrackShard> shards;
  std::vector<CrackPit> pits;        // only for an impact on the display
  std::vector<CrackStripe> stripes;  // the same
};

struct BloodMark {
  float x = 0, y = 0, size = 0;
  float rotation = 0;  // degrees
  uint64_t born = 0;
  float washed = 0;  // 0 to 1, how much rain and drops have washed it off
};

struct GlassTap {
  float x, y;
  uint64_t tick;
};

namespace GlassEffects {

// A 32-bit Mersenne twister handing out uniform numbers in [0, 1) with 24 bits.
struct GlassRandom {
  std::mt19937 engine;
  float Next() { return static_cast<float>(engine() >> 8) * (1.0f / 16777216.0f); }
};

constexpr size_t kMaxCracks = 6;
constexpr size_t kMaxBloodMarks = 10;
constexpr size_t kMaxDropEntries = 400;  // trail droplets stop at this many entries

// The module's state, one for the run: every generator is seeded once from the tick count
// when the record is first reached.
struct GlassRecord {
  std::vector<GlassDrop> drops;
  std::vector<GlassDrop> trails;  // this frame's trail droplets, added after the step
  float spawnOwed = 0;            // drops owed to the rain, fractions included
  GlassRandom spawnRandom;        // new rain drops and their steps
  GlassRandom soakRandom;         // blood and crack following
  GlassRandom blowRandom;         // blow cracks
  GlassRandom bloodRandom;        // blood marks

  std::vector<GlassCrack> cracks;  // oldest first, at most kMaxCracks
  std::vector<BloodMark> blood;    // oldest first, at most kMaxBloodMarks
  std::vector<GlassTap> taps;
  int32_t blows = 0;  // since the last blow crack

  // The blood watch over the game's ped pool.
  int32_t poolCheck = 0;  // 0 not checked, 1 CJ lies where expected, -1 he does not
  std::vector<std::pair<HostAddr, float>> watched;  // ped and its health, by pool slot
  int32_t hurtLines = 0;
  int32_t particleSlot = -2;  // the particle dictionary's slot; -2 not tried, -1 failed
};
GlassRecord& Record();

// What a frame of the glass sees: one tick for all its steps and draws, the rain that
// reaches the glass times the settings' amount (0 with rain off), and the glass rectangle.
struct GlassFrame {
  uint64_t now = 0;
  float rain = 0;
  float left = 0, top = 0, right = 320, bottom = 480;
};
// This HUD frame's, from the game and the settings.
GlassFrame FrameNow();

// Signed milliseconds from a tick to another, so that a tick just past another never reads
// as an age of years.
inline int64_t Ticks(uint64_t from, uint64_t to) { return static_cast<int64_t>(to - from); }

// [SECTION] The per-frame entries

// Once per frame from the frame update: marks the phone with the blood of a ped CJ hurts
// close by with the phone weapon, and lets old marks go.
void BloodOnPhone();
// A tap on the glass at (x, y) in canvas points (the flat handset's only); taps enough in
// one place crack it.
void TapGlass(float x, float y);
// Rain drops land, grow and run down the glass; seconds since the last frame.
void SpawnDrops(float seconds);
void MoveDrops(float seconds);
void DrawDrops();
void DrawCracks();
// The blood marks, drawn in the 3D handset's glass layer only.
void DrawBlood();
// The marks by which the drops, cracks and blood bend the light of the 3D handset's glass,
// drawn into its bend layer.
void DrawBendMarks();

// [SECTION] Rain and drops
// How much rain reaches the glass now, 0 to 1: none indoors, under a roof the game knows,
// where no open air reaches the player, or in a closed vehicle.
float RainOnGlass();
// Whether rain falls on the player sitting in a vehicle of that model.
bool IsOpenVehicle(int32_t model);
// The steps of SpawnDrops and MoveDrops, and the draws, for one frame.
void StepDrops(GlassRecord& record, const GlassFrame& frame, float seconds);
void SoakDrops(GlassRecord& record, const GlassFrame& frame, float seconds);
void DrawDropsAt(const GlassRecord& record, uint64_t now);
// A colour lerp byte by byte, each trunc(a + (b - a) t).
uint32_t MixColour(uint32_t a, uint32_t b, float t);

// [SECTION] Cracks and taps
// A tap at (x, y); crackTaps of them within 4 s and 14 points of their mean crack the glass.
void TapAt(GlassRecord& record, float x, float y, uint64_t now, int32_t crackTaps, const float glass[4]);
// A blow CJ struck: the first and second crack the glass a third of the time, the third
// always; the impact lies anywhere 20 points inside the glass.
void CrackFromBlow(GlassRecord& record, uint64_t now, const float glass[4]);
// A new crack at the impact, its pattern drawn from a generator seeded with seed and cut
// to the glass.
GlassCrack MakeCrackPattern(float x, float y, uint32_t seed, const float glass[4], uint64_t now);
// The same seeded from the tick count and the impact, at the moment of the tick.
GlassCrack MakeCrackPattern(float x, float y, const float glass[4], uint64_t now);
// Cracks beyond the cap go, oldest first.
void AddCrack(GlassRecord& record, GlassCrack crack);

// How a crack of that age looks with cracks that live lifeMs.
struct CrackTiming {
  float fade;   // 1, then down to 0 over the last sixth
  float reach;  // points from the impact the lines have run out to
  float grow;   // 0 to 1 over the first 900 ms
};
CrackTiming TimingOf(int64_t ageMs, float lifeMs);
// The tick after which a crack is gone.
int64_t CrackLifeMs(float lifeMs);
void DrawCracksAt(GlassRecord& record, uint64_t now, float rain);
void BendCracks(const GlassRecord& record, uint64_t now);

// [SECTION] Blood
// Marks past their time or washed off go; bloodSeconds is the settings' lifetime.
void ExpireBlood(GlassRecord& record, uint64_t now, float bloodSeconds);
// A mark for damage (health lost over 10) at a random place of the phone.
void AddBloodMark(GlassRecord& record, uint64_t now, float damage);
void DrawBloodAt(GlassRecord& record, uint64_t now, float bloodSeconds, HostAddr texture);
// The colour of a mark: dark red, darker as it dries, paler as it is washed.
uint32_t BloodColour(const BloodMark& mark, int64_t ageMs);
// One frame's look over the game's ped pool: a ped CJ hurt within 3.5 m while holding the
// phone weapon (phoneWeapon, above 0) marks the phone and counts as a blow.
void WatchPedPool(GlassRecord& record, int32_t phoneWeapon, uint64_t now, const float glass[4]);

}  // namespace GlassEffects
