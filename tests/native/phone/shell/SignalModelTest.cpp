// The signal model: bars with hysteresis, quality, the corrections for interiors, vehicles,
// height and the game's no-signal value (read from the simulated game, the noise pinned),
// full signal when switched off, and the noise's bounds under an injected clock.
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

#include "phone/shell/SignalGrid.h"
#include "phone/shell/SignalModel.h"
#include "tests/native/GameFixtures.h"
#include "tests/native/ProcessState.h"

using testsupport::CheckedGame;

namespace {

// A grid of one loss over -1000..1000 both ways.
void UniformGrid(uint8_t loss) {
  // 20 cells of 100 units reach from -1000 to 1000. The tests stand at x 0, y 0, far from the edge
  // where the loss would fade towards 255, so sampling there gives exactly the loss passed in.
  SignalGrid& grid = SignalGrid::Get();
  grid = SignalGrid{};
  grid.originX = -1000;
  grid.originY = 1000;
  grid.cellSize = 100;
  grid.width = 20;
  grid.height = 20;
  // The 400 has to stay equal to width * height.
  grid.cells.assign(400, loss);
  grid.loaded = true;
}

// The noise neither drawn nor drifting: the level is the place's loss alone.
void PinNoise() {
  SignalModel& model = SignalModel::Get();
  // With the noise already at its target there is nothing to drift towards.
  model.noise = model.noiseTarget = 0.0f;
  // A tick the clock does not reach, so no new target is drawn.
  model.nextNoiseTick = std::numeric_limits<uint64_t>::max();
}

// The clock of the tests that inject their sources. It moves only when a test changes it, so
// elapsed time is exact.
uint64_t g_now = 0;
uint64_t InjectedNow() { return g_now; }
bool AtOrigin(float& x, float& y, float& z) {
  x = y = z = 0.0f;
  return true;
}
// Leaves the coordinates untouched; the false result alone says there is no position.
bool NoPlayer(float&, float&, float&) { return false; }

}  // namespace

TEST(SignalModel, BarsChangeOnlyOnceTheLevelIsOneAndAHalfPastAThreshold) {
  struct Case {
    const char* name;
    int32_t bars;
    float level;
    int32_t next;
  };
  // The thresholds in play are 115, 123, 131 and 150. A count drops at threshold + 1.5 and climbs
  // at threshold - 1.5: round 115, five bars let go at 116.5 and four climb at 113.5. The last row
  // is 131 - 1.5 = 129.5, which a float holds exactly, so it tests the equality itself.
  const Case cases[] = {
      {"five bars hold just past 115", 5, 116.4f, 5},
      {"five bars drop to four at 116.6", 5, 116.6f, 4},
      {"four bars hold just under 115", 4, 113.6f, 4},
      {"four bars climb to five at 113.4", 4, 113.4f, 5},
      {"four bars hold at 124 (123 + 1)", 4, 124.0f, 4},
      {"three bars hold at 122 (123 - 1)", 3, 122.0f, 3},
      {"three bars climb at 121.4", 3, 121.4f, 4},
      {"one bar holds at 151", 1, 151.0f, 1},
      {"one bar goes at 151.6", 1, 151.6f, 0},
      {"none hold at 149", 0, 149.0f, 0},
      {"none become one at 148.4", 0, 148.4f, 1},
      {"a fall far past several thresholds lands at once", 5, 160.0f, 0},
      {"a climb far past several thresholds lands at once", 0, 100.0f, 5},
      {"exactly 1.5 past a threshold is enough", 2, 129.5f, 3},
  };
  for (const Case& c : cases) EXPECT_EQ(SignalModel::NextBars(c.bars, c.level), c.next) << c.name;

  // A level hovering round 123 keeps whichever count it came with.
  for (const int32_t start : {3, 4}) {
    int32_t bars = start;
    for (int i = 0; i < 20; ++i) {
      // The result is fed back in, as in play. 124 and 122 are both only 1 away from 123, inside
      // the margin of 1.5, so neither start may move.
      bars = SignalModel::NextBars(bars, i % 2 ? 122.0f : 124.0f);
      EXPECT_EQ(bars, start) << "hovering round 123 from " << start << " bars, step " << i;
    }
  }
}

TEST(SignalModel, QualityIsFullToLevel115AndFallsToAFloorWhileABarRemains) {
  struct Case {
    const char* name;
    float level;
    int32_t bars;
    float quality;
  };
  // Between 115 and 150 the quality is (150 - level) / 35: 132.5 gives 17.5 / 35 = 0.5 and 148.25
  // gives 1.75 / 35 = 0.05. At 151 the formula would go below zero, and the floor of 0.05 holds
  // instead. Zero bars override both the formula and the floor.
  const Case cases[] = {
      {"full signal", 100.0f, 5, 1.0f},
      {"level 115", 115.0f, 5, 1.0f},
      {"halfway", 132.5f, 3, 0.5f},
      {"level 148.25 reaches the floor", 148.25f, 1, 0.05f},
      {"the floor holds to the last bar", 151.0f, 1, 0.05f},
      {"no bars", 160.0f, 0, 0.0f},
      {"no bars, whatever the level says", 120.0f, 0, 0.0f},
  };
  SignalModel& model = SignalModel::Get();
  for (const Case& c : cases) {
    // Level and bars are set directly, without Update, so a row can pair values that do not fit
    // together, such as level 120 with no bars.
    model.level = c.level;
    model.bars = c.bars;
    EXPECT_FLOAT_EQ(SignalModel::Quality(), c.quality) << c.name;
    EXPECT_EQ(SignalModel::HasSignal(), c.bars > 0) << c.name;
    EXPECT_EQ(SignalModel::Bars(), c.bars) << c.name;
  }
  // This test runs without a reset process, so it puts the shared model back itself.
  model = SignalModel{};
}

TEST(SignalModel, CorrectsTheGridForInteriorsVehiclesHeightAndTheGamesNoSignalValue) {
  struct Case {
    const char* name;
    std::function<void(sim::SimWorld&)> place;
    float level;
    int32_t bars;
  };
  // Over the grid's 100, an interior adds 16 and a vehicle 6, and both add up to 122. Height above
  // 80 takes off 1 per 15 units, at most 12: at 140 that is 60 / 15 = 4. Indoors, 116 still shows
  // five bars because they let go only at 116.5.
  const std::vector<Case> cases = {
      {"outdoors on foot", [](sim::SimWorld&) {}, 100.0f, 5},
      {"indoors", [](sim::SimWorld& w) { w.SetArea(3); }, 116.0f, 5},
      {"in a vehicle", [](sim::SimWorld& w) { w.SeatPlayer(w.SpawnVehicle(411, 0, 0, 0)); }, 106.0f, 5},
      {"a passenger indoors",
       [](sim::SimWorld& w) {
         w.SetArea(1);
         // The false seats the player as a passenger; the vehicle's 6 counts just as it does for
         // the driver.
         w.SeatPlayer(w.SpawnVehicle(411, 0, 0, 0), false);
       },
       122.0f, 4},
      {"at height 80 nothing is bought back", [](sim::SimWorld& w) { w.SetPlayerPosition(0, 0, 80); }, 100.0f, 5},
      {"at height 140", [](sim::SimWorld& w) { w.SetPlayerPosition(0, 0, 140); }, 96.0f, 5},
      {"at height 500 at most 12", [](sim::SimWorld& w) { w.SetPlayerPosition(0, 0, 500); }, 88.0f, 5},
      {"below the sea", [](sim::SimWorld& w) { w.SetPlayerPosition(0, 0, -40); }, 100.0f, 5},
      {"the game's no-signal value above 0", [](sim::SimWorld& w) { w.SetNoSignalAmount(0.25f); }, 255.0f, 0},
      {"the no-signal value wins over height",
       [](sim::SimWorld& w) {
         // Height alone would give 88. The expected 255 shows that the height's 12 is not taken
         // off the no-signal level either.
         w.SetPlayerPosition(0, 0, 500);
         w.SetNoSignalAmount(1.0f);
       },
       255.0f, 0},
      {"a no-signal value of 0 is none", [](sim::SimWorld& w) { w.SetNoSignalAmount(0.0f); }, 100.0f, 5},
  };
  OSTRELLE_IN_RESET_PROCESS([&cases] {
    CheckedGame g;
    sim::SimWorld& world = g.game.World();
    UniformGrid(100);
    for (const Case& c : cases) {
      // One world serves all rows, so each starts from the same neutral state: on foot, outdoors,
      // no no-signal value, at the origin.
      world.SeatPlayer(0);
      world.SetArea(0);
      world.SetNoSignalAmount(0.0f);
      world.SetPlayerPosition(0, 0, 0);
      c.place(world);
      // The bars depend on the count before them, so a model left from the last row could change
      // the result. The noise is pinned after this, since the reset would undo the pinning.
      SignalModel::Get() = SignalModel{};
      PinNoise();
      SignalModel::Update(true);
      EXPECT_FLOAT_EQ(SignalModel::Get().level, c.level) << c.name;
      EXPECT_EQ(SignalModel::Bars(), c.bars) << c.name;
    }
  });
}

TEST(SignalModel, FullSignalEverywhereWhenSwitchedOffOrWithoutAGrid) {
  OSTRELLE_IN_RESET_PROCESS([] {
    CheckedGame g;
    g.game.World().SetNoSignalAmount(1.0f);  // no signal at all, were the model to look
    UniformGrid(255);
    SignalModel::Update(true);
    // Makes sure the bars really are gone first; otherwise the five bars below would prove
    // nothing.
    ASSERT_EQ(SignalModel::Bars(), 0);

    SignalModel::Update(false);
    EXPECT_EQ(SignalModel::Get().level, 100.0f);
    EXPECT_EQ(SignalModel::Bars(), 5);
    EXPECT_EQ(SignalModel::Quality(), 1.0f);

    // Back to no bars with the grid still in place, so the recovery below can only come from
    // taking the grid away.
    SignalModel::Update(true);
    ASSERT_EQ(SignalModel::Bars(), 0);
    SignalGrid::Get() = SignalGrid{};
    SignalModel::Update(true);
    EXPECT_EQ(SignalModel::Get().level, 100.0f);
    EXPECT_EQ(SignalModel::Bars(), 5);
  });
}

TEST(SignalModel, WithoutAPlayerToAskTheBarsStayAsTheyWere) {
  // A loss of 200 would take all the bars if it were sampled, so an unchanged level and count show
  // that Update stopped short of using the grid.
  UniformGrid(200);
  SignalModel& model = SignalModel::Get();
  model = SignalModel{};
  model.sources = {InjectedNow, NoPlayer};
  model.level = 120.0f;
  model.bars = 4;
  g_now = 1000;
  SignalModel::Update(true);
  EXPECT_EQ(model.level, 120.0f);
  EXPECT_EQ(SignalModel::Bars(), 4);
  model = SignalModel{};
  SignalGrid::Get() = SignalGrid{};
}

// Ten minutes at a place of loss 100, 20 frames a second, the clock and the position
// injected and the generator seeded: the level drifts both ways within the noise's bounds,
// with the odd dip, and never jumps.
TEST(SignalModel, TheNoiseDriftsSmoothlyWithinItsBoundsAndDipsNowAndThen) {
  UniformGrid(100);
  SignalModel& model = SignalModel::Get();
  model = SignalModel{};
  model.sources = {InjectedNow, AtOrigin};
  // Seeded after the reset above, which would replace the generator. A fixed seed gives the same
  // drift on each run, and the checks that a dip and a low point occur rely on that.
  model.random.seed(20261214);
  g_now = 5000;

  // Also draws the time of the first new target, 800 to 2200 ms ahead.
  SignalModel::Update(true);
  EXPECT_EQ(model.level, 100.0f) << "the first update has no time to drift in";
  EXPECT_GE(model.nextNoiseTick, g_now + 800);
  EXPECT_LE(model.nextNoiseTick, g_now + 2200);

  float lowest = model.level, highest = model.level, largestStep = 0.0f, previous = model.level;
  // 12000 frames of 50 ms are 600 seconds.
  for (int frame = 0; frame < 12000; ++frame) {
    g_now += 50;
    SignalModel::Update(true);
    lowest = std::min(lowest, model.level);
    highest = std::max(highest, model.level);
    largestStep = std::max(largestStep, std::fabs(model.level - previous));
    previous = model.level;
  }
  // A drift of 5 either way gives 95 to 105, and a dip's 9 raises the top to 114. The outer limits
  // test the bounds; below 98 and above 106 show that the noise really used the range, the latter
  // only possible with a dip.
  EXPECT_GE(lowest, 95.0f);
  EXPECT_LT(lowest, 98.0f);
  EXPECT_LE(highest, 114.0f);
  EXPECT_GT(highest, 106.0f) << "a dip adds 9 to a drift of at most 5";
  // A target moves at most 19 away; followed over 1.2 s, 50 ms moves the level under 0.8.
  EXPECT_LT(largestStep, 0.8f);

  // A stall of ten seconds counts as a quarter of one.
  model.noise = 0.0f;
  model.noiseTarget = 14.0f;
  // Keeps the stall from drawing a new target in place of the 14 set above.
  model.nextNoiseTick = std::numeric_limits<uint64_t>::max();
  g_now += 10000;
  SignalModel::Update(true);
  // The step is 14 * 0.25 / 1.2, about 2.92, for a level of about 102.92. Uncapped, ten seconds
  // would be far longer than the 1.2 s the noise takes to follow its target.
  EXPECT_FLOAT_EQ(model.level, 100.0f + 14.0f * 0.25f / 1.2f);

  // Drops the injected clock and position too, which later tests would otherwise inherit.
  model = SignalModel{};
  SignalGrid::Get() = SignalGrid{};
}
