// What lies on the phone's glass: the rain that reaches it, drops spawned, merged, trailed
// and led along crack lines; taps and blows that crack it, the crack's pattern and timing;
// and the blood watch over the game's ped pool.
//
// Index
//   [SECTION] Rain reaching the glass
//   [SECTION] Drops
//   [SECTION] Taps and blows
//   [SECTION] The crack pattern and its timing
//   [SECTION] Blood from the ped pool
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "host/HostMemory.h"
#include "phone/shell/GlassEffects.h"
#include "tests/native/GameFixtures.h"
#include "tests/native/ProcessState.h"

using GlassEffects::GlassFrame;
using GlassEffects::GlassRecord;
using testsupport::CheckedGame;

namespace {

// Drives the glass effects directly on a GlassRecord, which holds the drops, taps, cracks, blood
// and random generators that the calls share. Time is passed in as a number, so ages are set by
// choosing stamps around one fixed now. StepDrops and SoakDrops take a GlassFrame with the time
// and the rain, while the pool tests go through a simulated ped pool and WatchPedPool. Where the
// outcome stays random, the checks give ranges. A glass is four numbers: left, top, right, bottom.
constexpr float kGlass[4] = {0, 0, 320, 480};
constexpr uint64_t kGlassEffectsNow = 1'000'000;

GlassFrame Frame(float rain, uint64_t now = kGlassEffectsNow) {
  GlassFrame frame;
  frame.now = now;
  frame.rain = rain;
  return frame;
}

// A record whose generators start from fixed seeds.
GlassRecord Pinned(uint32_t seed = 7) {
  GlassRecord record;
  // The generators get four different seeds, so no two of them run through the same draws.
  record.spawnRandom.engine.seed(seed);
  record.soakRandom.engine.seed(seed + 1);
  record.blowRandom.engine.seed(seed + 2);
  record.bloodRandom.engine.seed(seed + 3);
  return record;
}

// A seed whose first draws satisfy the test, found once: a generator pinned to an outcome.
uint32_t SeedWhere(const std::function<bool(GlassEffects::GlassRandom&)>& wanted) {
  // The search ends only when a seed fits, so the condition must be one that some seed can meet.
  for (uint32_t seed = 1;; ++seed) {
    GlassEffects::GlassRandom random;
    // Every seed is tried on a fresh generator, so the condition sees its first draws. A record
    // seeded with the result repeats exactly those draws.
    random.engine.seed(seed);
    if (wanted(random)) return seed;
  }
}

GlassDrop StillDrop(float x, float y, float radius) {
  GlassDrop drop;
  // The previous position equals the present one, so the drop has covered no path that could cross
  // a crack line.
  drop.x = drop.prevX = x;
  drop.y = drop.prevY = y;
  drop.radius = radius;
  // At 100 ms old the drop is too young to start sliding, whatever its radius, and it has 5
  // seconds left before it dries.
  drop.born = kGlassEffectsNow - 100;
  drop.dies = kGlassEffectsNow + 5000;
  return drop;
}

GlassDrop SlidingDrop(float x, float y, float radius) {
  GlassDrop drop = StillDrop(x, y, radius);
  drop.born = kGlassEffectsNow - 5000;
  drop.sliding = true;
  drop.speed = 40.0f;
  // The trail starts at the drop's own height, so no droplet is due yet. A test that wants one
  // moves trailY up.
  drop.trailY = y;
  return drop;
}

// [SECTION] Rain reaching the glass

struct RainCase {
  const char* name;
  std::function<void(sim::SimGame&)> arrange;
  float expected;
};

TEST(GlassRain, EachReasonForNoRainKeepsTheGlassDry) {
  const RainCase cases[] = {
      {"no rain falls", [](sim::SimGame& g) { g.World().SetRain(0); }, 0},
      {"on foot in a downpour, at most 1", [](sim::SimGame& g) { g.World().SetRain(1.5f); }, 1},
      {"a light rain", [](sim::SimGame& g) { g.World().SetRain(0.4f); }, 0.4f},
      {"indoors", [](sim::SimGame& g) { g.World().SetArea(3); }, 0},
      {"shut off from the open air", [](sim::SimGame& g) { g.World().SetNoSignalAmount(0.5f); }, 0},
      {"the camera under a roof", [](sim::SimGame& g) { g.World().SetNoRainZone(true, false); }, 0},
      {"the player under a roof", [](sim::SimGame& g) { g.World().SetNoRainZone(false, true); }, 0},
      {"in a closed car", [](sim::SimGame& g) { g.World().SeatPlayer(g.World().SpawnVehicle(411, 0, 0, 0)); }, 0},
      {"on a motorbike", [](sim::SimGame& g) { g.World().SeatPlayer(g.World().SpawnVehicle(461, 0, 0, 0)); }, 0.4f},
      {"in a boat", [](sim::SimGame& g) { g.World().SeatPlayer(g.World().SpawnVehicle(595, 0, 0, 0)); }, 0.4f},
  };
  for (const RainCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A reset for each row keeps the area, roof or vehicle of one row from deciding the next.
    OSTRELLE_IN_RESET_PROCESS([&] {
      CheckedGame g;
      // Rain falls before each row is arranged, so a dry result comes from the row's own reason
      // and not from a dry sky. Rows that set the rain themselves replace this value.
      g.game.World().SetRain(0.4f);
      c.arrange(g.game);
      EXPECT_FLOAT_EQ(GlassEffects::RainOnGlass(), c.expected);
    });
  }
}

// [SECTION] Drops

// The drops on a glass of that size after frames of a quarter second in that rain.
GlassRecord Rained(float rain, int frames, float right = 320, float bottom = 480) {
  GlassRecord record = Pinned();
  GlassFrame frame = Frame(rain);
  frame.right = right;
  frame.bottom = bottom;
  // Four such frames make one second.
  for (int i = 0; i < frames; ++i) GlassEffects::StepDrops(record, frame, 0.25f);
  return record;
}

TEST(GlassDrops, RainSpawnsEighteenDropsASecondOverTheWholeGlass) {
  const GlassRecord record = Rained(1.0f, 4);
  // At 18 a second each quarter-second frame owes 4.5 drops. The half must carry over to the next
  // frame: rounding down each time would give 16, and rounding up 20.
  EXPECT_EQ(record.drops.size(), 18u);
  for (const GlassDrop& drop : record.drops) {
    // Drops start at least 6 points in from the left and right edges of the 320-point glass.
    EXPECT_GE(drop.x, 6.0f);
    EXPECT_LE(drop.x, 314.0f);
    EXPECT_GE(drop.radius, 1.0f);
    EXPECT_LE(drop.radius, 5.0f);
  }
  // Half the glass gets half the rain.
  EXPECT_EQ(Rained(1.0f, 4, 320, 240).drops.size(), 9u);
}

// The limit goes with the glass's area: 140 for 320 x 480. On the 160-wide glass below, ten
// quarter seconds at rain 4 owe 4 x 18 x 0.5 x 2.5 = 90 drops, but 70 is the limit.
TEST(GlassDrops, AFullGlassTakesNoMoreAndOwesNothing) {
  GlassRecord record = Pinned();
  // One drop short of the limit, so exactly one of those owed still fits.
  for (int i = 0; i < 139; ++i) record.drops.push_back(StillDrop(10.0f + i, 100, 1));
  GlassEffects::StepDrops(record, Frame(4.0f), 0.1f);  // 7.2 drops owed
  EXPECT_EQ(record.drops.size(), 140u);
  // The 6.2 drops that found no room are forgotten. If they were kept, they would all come at once
  // as soon as places became free.
  EXPECT_EQ(record.spawnOwed, 0.0f);
  // Half the glass holds half as many.
  EXPECT_EQ(Rained(4.0f, 10, 160).drops.size(), 70u);
}

TEST(GlassDrops, WithoutRainEveryDropDriesWithinItsTime) {
  GlassRecord record = Pinned();
  record.drops = {StillDrop(50, 50, 2), StillDrop(90, 50, 1)};
  record.drops[1].dies = kGlassEffectsNow + 1000;  // already drying sooner
  GlassEffects::StepDrops(record, Frame(0.0f), 0.016f);
  ASSERT_EQ(record.drops.size(), 2u);
  // The first drop had 5000 ms left and is cut to 3300. The second keeps its 1000, since the end
  // of the rain may bring a drop's drying forward but not put it off.
  EXPECT_EQ(record.drops[0].dies, kGlassEffectsNow + 2500 + 800);
  EXPECT_EQ(record.drops[1].dies, kGlassEffectsNow + 1000);
}

TEST(GlassDrops, OnlyBigOldDropsSlideAndAShrunkenOneStops) {
  GlassRecord record = Pinned();
  // Each drop tests one limit. The small one is old enough but only 3.1 in radius, the big one
  // passes with 3.2 at 1300 ms, and the young one is large but only 1100 ms old. They lie 50
  // points apart, so none absorbs another.
  GlassDrop small = StillDrop(50, 50, 3.1f), big = StillDrop(100, 50, 3.2f), young = StillDrop(150, 50, 5);
  small.born = big.born = kGlassEffectsNow - 1300;
  young.born = kGlassEffectsNow - 1100;
  GlassDrop shrunk = SlidingDrop(200, 50, 2.55f);
  record.drops = {small, big, young, shrunk};
  // With a step of one millisecond, movement hardly matters and only the decision to slide or stop
  // shows.
  GlassEffects::StepDrops(record, Frame(0.0f), 0.001f);
  ASSERT_EQ(record.drops.size(), 4u);
  EXPECT_FALSE(record.drops[0].sliding);
  EXPECT_TRUE(record.drops[1].sliding);
  EXPECT_FALSE(record.drops[2].sliding);
  EXPECT_FALSE(record.drops[3].sliding);
  EXPECT_EQ(record.drops[3].speed, 0.0f);
}

TEST(GlassDrops, ASlidingDropAbsorbsStillOnesByTheRootOfTheirSquares) {
  struct Case {
    const char* name;
    float radius, absorbed, expected;
  };
  // The absorbed drop's square counts for 0.6: sqrt(9 x 0.6 + 16) is about 4.63. In the second row
  // sqrt(36 x 0.6 + 42.25) would be about 7.99, so the limit of 7 applies.
  const Case cases[] = {
      {"grows by the weighted root", 4.0f, 3.0f, std::sqrt(3.0f * 3.0f * 0.6f + 16.0f)},
      {"never beyond 7 points", 6.5f, 6.0f, 7.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GlassRecord record = Pinned();
    GlassDrop runner = SlidingDrop(100, 100, c.radius);
    // One point below the runner, so the two touch at once.
    GlassDrop still = StillDrop(100, 101, c.absorbed);
    still.red = 0.5f;
    record.drops = {runner, still};
    GlassEffects::StepDrops(record, Frame(0.0f), 0.001f);
    ASSERT_EQ(record.drops.size(), 1u);
    EXPECT_FLOAT_EQ(record.drops[0].radius, c.expected);
    // The runner takes on four fifths of the still drop's red, 0.5 x 0.8, in both rows, so the
    // radii play no part in it.
    EXPECT_FLOAT_EQ(record.drops[0].red, 0.4f);
  }
}

TEST(GlassDrops, AFramesTrailDropletsAreAddedWholeOrNotAtAll) {
  struct Case {
    const char* name;
    size_t others;
    size_t expected;
  };
  // The runner makes 301 entries and its droplet 302. With 398 others the runner is entry 399 and
  // a droplet would be number 400, so the trail is left out while the runner itself stays.
  const Case cases[] = {{"room for the trail", 300, 302}, {"399 entries: the trail is discarded", 398, 399}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GlassRecord record = Pinned();
    // These lie 300 points below the runner, out of its reach, so the final count changes by the
    // trail alone.
    for (size_t i = 0; i < c.others; ++i) record.drops.push_back(StillDrop(0.5f * i, 400, 0.5f));
    GlassDrop runner = SlidingDrop(200, 100, 5);
    runner.trailY = 80;  // far enough above for a droplet now
    record.drops.push_back(runner);
    GlassEffects::StepDrops(record, Frame(0.0f), 0.02f);
    EXPECT_EQ(record.drops.size(), c.expected);
    // True only for the row that expects a droplet. In the other row the last entry is the runner
    // itself.
    if (c.expected > c.others + 1) {
      EXPECT_TRUE(record.drops.back().settled);
      EXPECT_FALSE(record.drops.back().sliding);
      // The runner was added after the others and so sits at index c.others, with its droplet
      // behind it. Its radius went from 5 to 4.95 in this frame.
      EXPECT_FLOAT_EQ(record.drops[c.others].radius, 4.95f);
    }
  }
}

TEST(GlassDrops, ADropFollowsACrackLineOfStrengthPointEightAndNotBelow) {
  struct Case {
    const char* name;
    float strength;
    bool follows;
  };
  const Case cases[] = {{"strength 0.8", 0.8f, true}, {"strength 0.79", 0.79f, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GlassRecord record = Pinned();
    GlassCrack crack;
    // The line runs from (110, 106) to (90, 104), so its middle, (100, 105), lies on the drop's
    // path.
    crack.segments.push_back({110, 106, 90, 104, c.strength});  // drawn upward-left: turned down
    record.cracks.push_back(crack);
    GlassDrop drop = SlidingDrop(100, 110, 4);
    // Puts the drop's last position above the line, so this frame's path from y 100 to 110 crosses
    // it. With prevY still at 110 there would be no crossing.
    drop.prevY = 100;
    record.drops = {drop};
    GlassEffects::SoakDrops(record, Frame(0.0f), 0.016f);
    const GlassDrop& after = record.drops[0];
    EXPECT_EQ(after.follow > 0.0f, c.follows);
    if (!c.follows) continue;
    // How far the drop follows the line is drawn at random, from 6 to 22 points.
    EXPECT_GE(after.follow, 6.0f);
    EXPECT_LE(after.follow, 22.0f);
    // The direction has length 1 and points down the glass. The line was drawn as (-20, -2) and is
    // turned to (20, 2), which divided by its length of about 20.1 gives roughly (0.995, 0.0995).
    EXPECT_NEAR(after.followX, 20.0f / std::hypot(20.0f, 2.0f), 1e-5);
    EXPECT_NEAR(after.followY, 2.0f / std::hypot(20.0f, 2.0f), 1e-5);
    // Meeting the line slows the drop from 40 to a fifth of that, and its next move waits at least
    // 250 ms.
    EXPECT_FLOAT_EQ(after.speed, 8.0f);
    EXPECT_GE(after.nextMove, kGlassEffectsNow + 250);
  }
}

TEST(GlassDrops, DropsPickUpBloodAndRainWashesItOff) {
  GlassRecord record = Pinned();
  BloodMark mark;
  mark.x = 100;
  mark.y = 100;
  mark.size = 100;
  mark.born = kGlassEffectsNow - 1000;
  record.blood = {mark};
  // Five points from the centre of a mark of size 100, so the drop lies well within the blood.
  record.drops = {StillDrop(105, 100, 2)};
  GlassEffects::SoakDrops(record, Frame(1.0f), 0.9f);
  EXPECT_FLOAT_EQ(record.blood[0].washed, 0.02f);  // 45 s of full rain wash it off
  // Washing comes before soaking: 0.9 s of full rain takes 0.9 / 45 = 0.02 off the mark, and the
  // drop then reddens by 0.45 of the 0.98 that is left.
  EXPECT_FLOAT_EQ(record.drops[0].red, 0.98f * 0.45f);
  EXPECT_TRUE(record.drops[0].settled);
}

TEST(GlassDrops, TicksAreTakenSignedSoAStampJustAheadIsNoAgeOfYears) {
  // The result is the second time minus the first, as a signed number. Unsigned, a stamp 5 ms
  // ahead would give a huge age, and a crack just struck would count as long faded.
  EXPECT_EQ(GlassEffects::Ticks(kGlassEffectsNow + 5, kGlassEffectsNow), -5);
  const GlassEffects::CrackTiming timing = GlassEffects::TimingOf(-5, 60000.0f);
  EXPECT_EQ(timing.reach, 0.0f);
  EXPECT_EQ(timing.grow, 0.0f);
  EXPECT_EQ(timing.fade, 1.0f);
}

// [SECTION] Taps and blows

TEST(GlassTaps, TenTapsInOneSpotWithinFourSecondsCrackTheGlassAtTheirMean) {
  OSTRELLE_IN_RESET_PROCESS([] {
    CheckedGame g;
    GlassRecord record = Pinned();
    // Nine taps over 800 ms, at x 100, 101 and 102 in turn, are one short of a crack.
    for (int i = 0; i < 9; ++i) GlassEffects::TapAt(record, 100.0f + i % 3, 200.0f, kGlassEffectsNow + i * 100, 10, kGlass);
    EXPECT_TRUE(record.cracks.empty());
    // The tenth tap is 3900 ms after the first, still inside the four seconds. It lies 10 points
    // lower, which moves the mean height to (9 x 200 + 210) / 10 = 201.
    GlassEffects::TapAt(record, 101.0f, 210.0f, kGlassEffectsNow + 3900, 10, kGlass);
    ASSERT_EQ(record.cracks.size(), 1u);
    EXPECT_FLOAT_EQ(record.cracks[0].x, 101.0f);  // (3 x 100 + 3 x 101 + 3 x 102 + 101) / 10
    EXPECT_FLOAT_EQ(record.cracks[0].y, 201.0f);
    // The taps are used up by the crack. If they stayed, the very next tap could crack the glass
    // again.
    EXPECT_TRUE(record.taps.empty());
    EXPECT_EQ(g.Lines(), (std::vector<std::string>{"phone: the glass cracked at 101, 201"}));
  });
}

TEST(GlassTaps, SpreadOrOldTapsCrackNothing) {
  OSTRELLE_IN_RESET_PROCESS([] {
    CheckedGame g;
    GlassRecord record = Pinned();
    // Ten taps are enough in number and come quickly, but they run from x 100 to 136, too far
    // apart to be one spot.
    for (int i = 0; i < 10; ++i) GlassEffects::TapAt(record, 100.0f + i * 4, 200.0f, kGlassEffectsNow + i * 10, 10, kGlass);
    EXPECT_TRUE(record.cracks.empty());
    EXPECT_EQ(record.taps.size(), 10u);  // they stay until they age out
    GlassEffects::TapAt(record, 100.0f, 200.0f, kGlassEffectsNow + 4050, 10, kGlass);
    // The taps were stamped 0, 10 and so on to 90 ms. At 4050 the sixth, stamped 50, is exactly
    // 4000 ms old and stays, so five old ones and the new one remain.
    EXPECT_EQ(record.taps.size(), 6u);  // the first five are past 4 s
    EXPECT_TRUE(g.Lines().empty());
  });
}

TEST(GlassTaps, ASeventhCrackReplacesTheOldest) {
  GlassRecord record;
  for (int i = 0; i < 7; ++i) {
    GlassCrack crack;
    crack.x = static_cast<float>(i);
    GlassEffects::AddCrack(record, crack);
  }
  ASSERT_EQ(record.cracks.size(), 6u);
  // Cracks are kept in the order they came. Crack 0 leaves from the front, so 1 to 6 remain.
  EXPECT_EQ(record.cracks.front().x, 1.0f);
  EXPECT_EQ(record.cracks.back().x, 6.0f);
}

TEST(GlassBlows, TheThirdBlowSinceTheLastCrackAlwaysCracks) {
  OSTRELLE_IN_RESET_PROCESS([] {
    CheckedGame g;
    GlassRecord record;
    // Pinned to two misses: the first and second blows crack nothing.
    record.blowRandom.engine.seed(SeedWhere([](auto& r) { return r.Next() > 0.33f && r.Next() > 0.33f; }));
    // The two draws tried by SeedWhere are those of the first and second blow. Both lie above
    // 0.33, which is a miss.
    GlassEffects::CrackFromBlow(record, kGlassEffectsNow, kGlass);
    GlassEffects::CrackFromBlow(record, kGlassEffectsNow, kGlass);
    EXPECT_TRUE(record.cracks.empty());
    GlassEffects::CrackFromBlow(record, kGlassEffectsNow, kGlass);
    ASSERT_EQ(record.cracks.size(), 1u);
    // The crack sets the count back to 0, so the next certain crack is again three blows away.
    EXPECT_EQ(record.blows, 0);
    // A blow's place is random but stays 20 points inside each edge: 20 to 300 across and 20 to
    // 460 down.
    EXPECT_GE(record.cracks[0].x, 20.0f);
    EXPECT_LE(record.cracks[0].x, 300.0f);
    EXPECT_GE(record.cracks[0].y, 20.0f);
    EXPECT_LE(record.cracks[0].y, 460.0f);
    ASSERT_EQ(g.Lines().size(), 1u);
    // A search pinned to position 0 tests only how the line begins, because the random place
    // follows.
    EXPECT_EQ(g.Lines()[0].rfind("phone: the glass cracked from a blow at ", 0), 0u);
    // Pinned to a hit: the first blow cracks at once.
    GlassRecord lucky;
    lucky.blowRandom.engine.seed(SeedWhere([](auto& r) { return r.Next() <= 0.33f; }));
    GlassEffects::CrackFromBlow(lucky, kGlassEffectsNow, kGlass);
    EXPECT_EQ(lucky.cracks.size(), 1u);
  });
}

// [SECTION] The crack pattern and its timing

TEST(GlassCrackPattern, ThePatternStaysOnTheGlassAndOnlyTheDisplayGetsPitsAndStripes) {
  // This glass reaches 10 points beyond the 320 x 480 display on each side, so a crack can start
  // on the frame around the picture.
  const float glass[4] = {-10, -10, 330, 490};
  // The numbers of pits and stripes and the shapes vary with the seed, so the ranges are tried on
  // twenty of them.
  for (uint32_t seed = 1; seed <= 20; ++seed) {
    SCOPED_TRACE(seed);
    const GlassCrack crack = GlassEffects::MakeCrackPattern(160, 240, seed, glass, kGlassEffectsNow);
    EXPECT_EQ(crack.created, kGlassEffectsNow);
    EXPECT_GE(crack.segments.size(), 40u + 11u);  // the splinters and at least a step of each ray
    for (const CrackSegment& line : crack.segments) {
      // Rays stop at the edge; ring kinks lean out at most 4.2 points.
      EXPECT_GT(line.x1, glass[0] - 4.3f);
      EXPECT_LT(line.x1, glass[2] + 4.3f);
      EXPECT_GT(line.y1, glass[1] - 4.3f);
      EXPECT_LT(line.y1, glass[3] + 4.3f);
    }
    EXPECT_GE(crack.pits.size(), 5u);
    EXPECT_LE(crack.pits.size(), 8u);
    EXPECT_GE(crack.stripes.size(), 1u);
    EXPECT_LE(crack.stripes.size(), 3u);
    for (const CrackStripe& stripe : crack.stripes) {
      EXPECT_GE(stripe.column, 2.0f);
      EXPECT_LE(stripe.column, 318.0f);
    }
    // At x -5 the crack is still on the glass, which begins at -10, but off the display, which
    // begins at 0. Pits and stripes belong to the display and are left out.
    const GlassCrack onFrame = GlassEffects::MakeCrackPattern(-5, 240, seed, glass, kGlassEffectsNow);
    EXPECT_TRUE(onFrame.pits.empty());
    EXPECT_TRUE(onFrame.stripes.empty());
  }
  // One seed, one pattern.
  const GlassCrack a = GlassEffects::MakeCrackPattern(100, 100, 42, kGlass, kGlassEffectsNow);
  const GlassCrack b = GlassEffects::MakeCrackPattern(100, 100, 42, kGlass, kGlassEffectsNow);
  // Equal and non-empty lists are needed before the last segments are compared. The last one is a
  // good witness, as it comes after the draws for the earlier ones.
  ASSERT_EQ(a.segments.size(), b.segments.size());
  EXPECT_EQ(a.segments.back().x1, b.segments.back().x1);
  EXPECT_EQ(a.shards.size(), b.shards.size());
}

TEST(GlassCrackPattern, ACrackRunsOutFullyVisibleThenFadesInItsLastSixth) {
  struct Case {
    const char* name;
    int64_t age;
    float fade, reach;
  };
  // The crack runs out to 400 points in 90 ms, so 45 ms gives 200. Of its 60000 ms the last sixth
  // is 10000, so fading starts at 50000: at 55000 half is left, and at 60000 nothing.
  const Case cases[] = {
      {"just struck", 0, 1.0f, 0.0f},       {"half run out", 45, 1.0f, 200.0f},
      {"run out", 90, 1.0f, 400.0f},        {"last full moment", 49999, 1.0f, 400.0f},
      {"halfway through the fade", 55000, 0.5f, 400.0f}, {"gone", 60000, 0.0f, 400.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const GlassEffects::CrackTiming timing = GlassEffects::TimingOf(c.age, 60000.0f);
    EXPECT_FLOAT_EQ(timing.fade, c.fade);
    EXPECT_FLOAT_EQ(timing.reach, c.reach);
  }
  EXPECT_EQ(GlassEffects::CrackLifeMs(60000.0f), 60000);
}

TEST(GlassCrackPattern, DrawingLetsCracksPastTheirLifeGo) {
  OSTRELLE_IN_RESET_PROCESS([] {
    CheckedGame g;
    GlassRecord record;
    GlassCrack old, fresh;
    old.created = kGlassEffectsNow - 60001;  // the settings' 60 s
    fresh.created = kGlassEffectsNow - 60000;
    record.cracks = {old, fresh};
    // Drawing also clears the list, and only cracks older than the 60 s go. The one aged exactly
    // 60000 ms stays for this frame, although it has faded to 0 by then.
    GlassEffects::DrawCracksAt(record, kGlassEffectsNow, 0.0f);
    ASSERT_EQ(record.cracks.size(), 1u);
    EXPECT_EQ(record.cracks[0].created, kGlassEffectsNow - 60000);
  });
}

TEST(GlassBlood, MarksGoAfterTheirTimeOrOnceWashedOff) {
  GlassRecord record = Pinned();
  GlassEffects::AddBloodMark(record, kGlassEffectsNow - 60001, 1.0f);
  GlassEffects::AddBloodMark(record, kGlassEffectsNow - 60000, 1.0f);
  GlassEffects::AddBloodMark(record, kGlassEffectsNow, 1.0f);
  // This mark is new, so only its washed value can remove it.
  record.blood[2].washed = 1.0f;
  // The life is given in seconds here, while TimingOf takes milliseconds.
  GlassEffects::ExpireBlood(record, kGlassEffectsNow, 60.0f);
  ASSERT_EQ(record.blood.size(), 1u);
  EXPECT_EQ(record.blood[0].born, kGlassEffectsNow - 60000);
  // Eleven marks keep the ten newest; the damage scales the size within 0.7 to 1.4.
  for (int i = 0; i < 11; ++i) GlassEffects::AddBloodMark(record, kGlassEffectsNow + i, 5.0f);
  EXPECT_EQ(record.blood.size(), 10u);
  // The mark left from above and the eleven new ones make twelve. The two oldest go, that one and
  // the one born at now, so the list begins at now + 1.
  EXPECT_EQ(record.blood.front().born, kGlassEffectsNow + 1);
  for (const BloodMark& mark : record.blood) {
    // A damage of 5 is held to the upper scale of 1.4, so sizes drawn from 70 to 120 become 98 to
    // 168.
    EXPECT_GE(mark.size, 70.0f * 1.4f);
    EXPECT_LE(mark.size, 120.0f * 1.4f);
  }
}

// [SECTION] Blood from the ped pool

struct PoolGame : CheckedGame {
  static constexpr int32_t kPhoneWeapon = 47;
  HostAddr player = 0, victim = 0;
  GlassRecord record = Pinned();
  PoolGame() {
    game.World().SetUpPedPool(8);
    player = game.World().PlayerPed();
    game.World().SetPlayerPosition(0, 0, 10);
    victim = game.World().AddPoolPed(3, 2, 0, 10);
    game.World().SetPlayerWeapon(12, kPhoneWeapon, 1);
    game.World().SetActiveWeaponSlot(12);
  }
  void Watch() { GlassEffects::WatchPedPool(record, kPhoneWeapon, kGlassEffectsNow, kGlass); }
};

TEST(GlassBlood, AHurtPedCloseByMarksThePhoneAndCountsAsABlow) {
  OSTRELLE_IN_RESET_PROCESS([] {
    PoolGame g;
    // The first look logs the state of the pool and takes the health values as they are. Without
    // it there would be nothing to measure the loss against.
    g.Watch();
    g.game.World().HurtPed(g.victim, 80, g.player, g.kPhoneWeapon);
    g.Watch();
    ASSERT_EQ(g.record.blood.size(), 1u);
    EXPECT_GE(g.record.blood[0].size, 70.0f * 1.4f);  // 20 health lost: damage 2, at most 1.4
    // Whether the first blow already cracks the glass hangs on a random draw. Either the blow is
    // counted or the crack is there, with the count back at 0.
    EXPECT_TRUE(g.record.blows == 1 || g.record.cracks.size() == 1);
    const std::vector<std::string> lines = g.Lines();
    // At least three, because a crack from the blow would add a line of its own.
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], "phone: blood - 8 people in the game's list, CJ is in it where expected");
    EXPECT_EQ(lines[1], "phone: blood - someone hurt by CJ (weapon 47, 2.0 m away, phone in hand)");
    EXPECT_EQ(lines[2], "phone: blood on the phone");
  });
}

TEST(GlassBlood, NoMarkFarOffOrWithThePhoneAwayButTheLineIsLogged) {
  struct Case {
    const char* name;
    std::function<void(PoolGame&)> arrange;
    const char* line;
  };
  // Each row breaks one condition, the distance or the phone in hand, and keeps the other.
  const Case cases[] = {
      {"3.5 m away", [](PoolGame& g) { g.game.World().SetEntityPosition(g.victim, 3.5f, 0, 10); },
       "phone: blood - someone hurt by CJ (weapon 47, 3.5 m away, phone in hand)"},
      {"another weapon in hand", [](PoolGame& g) { g.game.World().SetActiveWeaponSlot(0); },
       "phone: blood - someone hurt by CJ (weapon 47, 2.0 m away, phone not in hand)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OSTRELLE_IN_RESET_PROCESS([&] {
      PoolGame g;
      c.arrange(g);
      g.Watch();
      g.game.World().HurtPed(g.victim, 80, g.player, g.kPhoneWeapon);
      g.Watch();
      EXPECT_TRUE(g.record.blood.empty());
      // An injury that leaves no mark does not count as a blow against the glass either.
      EXPECT_EQ(g.record.blows, 0);
      ASSERT_EQ(g.Lines().size(), 2u);
      EXPECT_EQ(g.Lines()[1], c.line);
    });
  }
}

TEST(GlassBlood, TheHurtLinesStopAtFiveAndHurtByOthersCountsNot) {
  OSTRELLE_IN_RESET_PROCESS([] {
    PoolGame g;
    // With the phone put away there are no marks and no blows, so the lines counted below are
    // those of the pool and of people hurt.
    g.game.World().SetActiveWeaponSlot(0);
    g.Watch();
    g.game.World().HurtPed(g.victim, 90, 0, 22);  // someone else's shot
    g.Watch();
    // The only line is the one about the pool, written by the first look.
    EXPECT_EQ(g.Lines().size(), 1u);
    for (int i = 0; i < 7; ++i) {
      // Health falls by 5 each time, from 80 down to 50, so every look finds a new injury and
      // seven lines would be due without the limit.
      g.game.World().HurtPed(g.victim, 80.0f - 5.0f * i, g.player, g.kPhoneWeapon);
      g.Watch();
    }
    EXPECT_EQ(g.Lines().size(), 1u + 5u);
  });
}

TEST(GlassBlood, APoolWithoutCJWhereExpectedTurnsBloodOffOnce) {
  OSTRELLE_IN_RESET_PROCESS([] {
    PoolGame g;
    const HostAddr pool = g.game.Peek32(HostAddress::PedPool);
    // Moves the start of the pool's objects to 4 bytes past the player, so his address no longer
    // falls on the beginning of a slot and the pool's layout cannot be relied on.
    g.game.Poke32(pool + HostOffset::PoolObjects, g.player + 4);  // CJ between two slots
    g.Watch();
    g.game.World().HurtPed(g.victim, 10, g.player, g.kPhoneWeapon);
    // The second look finds a badly hurt victim but leaves no mark and adds no line: the watch
    // stays off after the first answer.
    g.Watch();
    EXPECT_TRUE(g.record.blood.empty());
    EXPECT_EQ(g.Lines(), (std::vector<std::string>{"phone: blood - 8 people in the game's list, CJ is NOT in it where expected"}));
  });
}

}  // namespace
