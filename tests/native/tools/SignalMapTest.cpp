// The signal map the build makes (tools/signal) from resources/signal/coverage.txt: how a
// description becomes grids, read back by the phone's own loader; the state's map itself
// (full bars in the city centres, none in the remote pockets); and CJ walking out of Las
// Venturas into the desert while the bars fall.
#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

#include "phone/shell/SignalGrid.h"
#include "phone/shell/SignalModel.h"
#include "tests/native/GameFixtures.h"
#include "tests/native/ProcessState.h"
#include "tools/signal/SignalMap.h"

using testsupport::CheckedGame;
using testsupport::ReadFile;

namespace {

const std::string kCoverage = std::string(OSTRELLE_SOURCE_DIR) + "/resources/signal/coverage.txt";

// The grid file a description makes, written into dir.
std::string WriteGridFile(const CheckedGame& g, const SignalMap::Map& map) {
  const std::vector<uint8_t> bytes = SignalMap::FileBytes(map);
  const std::string path = g.dir / "ostrelle-signal.bin";
  testsupport::WriteFile(path, std::string(bytes.begin(), bytes.end()));
  return path;
}

SignalMap::Map StateMap() {
  SignalMap::Map map;
  std::string error;
  EXPECT_TRUE(SignalMap::Build(ReadFile(kCoverage), map, error)) << error;
  return map;
}

// Four cells of 100 units in a row, from x 0 eastwards, their centres at x 50, 150, 250, 350.
const std::string kRowMap = "map west 0 north 100 cell 100 columns 4 rows 1\n";

}  // namespace

TEST(SignalMap, EachKindMeetsWhatLiesBeneathByItsOwnRule) {
  struct Case {
    const char* name;
    std::string rules;
    std::vector<uint8_t> cells;
  };
  const std::vector<Case> cases = {
      {"the base everywhere", "base Land : 128 fade 0 everywhere\n", {128, 128, 128, 128}},
      {"weak lays its loss over", "base Land : 128 fade 0 everywhere\nweak Lake : 100 fade 0 rect 100 0 200 100\n",
       {128, 100, 128, 128}},
      {"strong only makes it better",
       "base Land : 128 fade 0 everywhere\nstrong Mast : 90 fade 0 circle 50 50 10\n"
       "strong Weak mast : 200 fade 0 rect 100 0 400 100\n",
       {90, 128, 128, 128}},
      {"absent only makes it worse",
       "base Land : 128 fade 0 everywhere\nabsent Pocket : 255 fade 0 circle 350 50 10\n"
       "absent Mild pocket : 50 fade 0 rect 0 0 300 100\n",
       {128, 128, 128, 255}},
      {"later lines lie over earlier ones",
       "base Land : 128 fade 0 everywhere\nstrong Mast : 90 fade 0 rect 0 0 400 100\n"
       "weak Hill : 140 fade 0 poly 200 0 300 0 300 100\n",
       {90, 90, 140, 90}},
      // The third centre lies 50 beyond the edge of a fade of 100: halfway, eased.
      {"a fade eases out beyond the edge",
       "base Land : 100 fade 0 everywhere\nabsent Pocket : 200 fade 100 rect -100 0 200 100\n", {200, 200, 150, 100}},
  };
  OSTRELLE_IN_RESET_PROCESS([&cases] {
    CheckedGame g;
    for (const Case& c : cases) {
      SignalMap::Map map;
      std::string error;
      ASSERT_TRUE(SignalMap::Build(kRowMap + "grid stock\n" + c.rules, map, error)) << c.name << ": " << error;
      // Read back by the phone's own loader, sampled at the cell centres.
      ASSERT_TRUE(SignalGrid::Load(WriteGridFile(g, map), false)) << c.name;
      EXPECT_EQ(SignalGrid::Get().cells, c.cells) << c.name;
      for (size_t i = 0; i < c.cells.size(); ++i) {
        EXPECT_FLOAT_EQ(SignalGrid::Sample(50.0f + 100.0f * static_cast<float>(i), 50.0f), c.cells[i]) << c.name;
      }
    }
  });
}

TEST(SignalMap, CopyRepeatsAnEarlierGridsRulesAndGridsKeepTheirOrderAndNames) {
  OSTRELLE_IN_RESET_PROCESS([] {
    CheckedGame g;
    SignalMap::Map map;
    std::string error;
    ASSERT_TRUE(SignalMap::Build(kRowMap +
                                     "grid stock\nbase Land : 128 fade 0 everywhere\n"
                                     "grid kestmoor\ncopy stock\nstrong Mast : 90 fade 0 circle 350 50 10\n",
                                 map, error))
        << error;
    const std::string path = WriteGridFile(g, map);
    ASSERT_TRUE(SignalGrid::Load(path, false));
    EXPECT_EQ(SignalGrid::Get().cells, (std::vector<uint8_t>{128, 128, 128, 128}));
    ASSERT_TRUE(SignalGrid::Load(path, true));
    EXPECT_EQ(SignalGrid::Get().cells, (std::vector<uint8_t>{128, 128, 128, 90}));
    EXPECT_EQ(g.Lines(), (std::vector<std::string>{"signal: stock masts, 4 x 1 cells", "signal: kestmoor masts, 4 x 1 cells"}));
  });
}

TEST(SignalMap, ADescriptionItCannotReadNamesTheLineAndWhy) {
  struct Case {
    const char* name;
    std::string text;
    std::string error;
  };
  const std::string grid = kRowMap + "grid stock\nbase Land : 128 fade 0 everywhere\n";
  const std::vector<Case> cases = {
      {"an area before any grid", kRowMap + "strong Mast : 90 fade 0 circle 0 0 10\n", "line 2: \"strong\" outside a grid"},
      {"a grid before the map", "grid stock\n", "line 1: the map comes before the first grid"},
      {"a word it does not know", grid + "mast Tower : 90 fade 0 circle 0 0 10\n",
       "line 4: \"mast\" is not something a description says"},
      {"a number that is not one", grid + "strong Mast : 90 fade 0 circle 0 0 ten\n",
       "line 4: \"ten\" is not a number"},
      {"a loss past 255", grid + "absent Pocket : 300 fade 0 circle 0 0 10\n", "line 4: a loss is 0 to 255"},
      {"a polygon of two corners", grid + "weak Hill : 140 fade 0 poly 0 0 10 10\n",
       "line 4: \"poly\" with 4 numbers is not a shape"},
      {"the base in a shape", kRowMap + "grid stock\nbase Land : 128 fade 0 circle 0 0 10\n",
       "line 3: the base, and only the base, lies everywhere"},
      {"a grid name of 9 characters", kRowMap + "grid kestmoors\n", "line 2: a grid has one name of 1 to 8 characters"},
      {"a copy of a grid not yet described", grid + "grid kestmoor\ncopy other\n",
       "line 5: copy names no grid described before this one"},
      {"a grid without a base", kRowMap + "grid stock\nstrong Mast : 90 fade 0 circle 0 0 10\n",
       "grid stock has no base"},
      {"a map of no cells", "map west 0 north 0 cell 100 columns 0 rows 1\n",
       "line 1: the cell is at least 1 unit and the grid 1 to 4096 cells each way"},
  };
  for (const Case& c : cases) {
    SignalMap::Map map;
    std::string error;
    EXPECT_FALSE(SignalMap::Build(c.text, map, error)) << c.name;
    EXPECT_EQ(error, c.error) << c.name;
  }
}

TEST(SignalMap, TheStatesMapIsTheSameEveryBuildAndItsPicturesAreWritten) {
  const SignalMap::Map map = StateMap();
  ASSERT_EQ(map.grids.size(), 2u);
  EXPECT_EQ(map.grids[0].name, "stock");
  EXPECT_EQ(map.grids[1].name, "kestmoor");
  EXPECT_EQ(SignalMap::FileBytes(map), SignalMap::FileBytes(StateMap()));

  testsupport::TempDir dir;
  std::string error;
  ASSERT_TRUE(SignalMap::WriteAll(kCoverage, dir / "ostrelle-signal.bin", dir / "pictures", error)) << error;
  const std::vector<uint8_t> bytes = SignalMap::FileBytes(map);
  EXPECT_EQ(ReadFile(dir / "ostrelle-signal.bin"), std::string(bytes.begin(), bytes.end()));
  for (const char* picture : {"pictures/signal-stock.png", "pictures/signal-kestmoor.png"}) {
    EXPECT_EQ(ReadFile(dir / picture).substr(0, 8), "\x89PNG\r\n\x1a\n") << picture;
  }
}

// With the noise pinned, on foot at street level.
TEST(SignalMap, CityCentresHaveFullBarsAndTheRemotePocketsNone) {
  struct Place {
    const char* name;
    float x, y;
    int32_t bars;
  };
  const Place places[] = {
      {"Downtown Los Santos", 1560, -1300, 5}, {"Downtown San Fierro", -1760, 850, 5},
      {"The Strip, Las Venturas", 2100, 1600, 5}, {"Back o' Beyond", -620, -2150, 0},
      {"the restricted area in the desert", 220, 1880, 0},
  };
  OSTRELLE_IN_RESET_PROCESS([&places] {
    CheckedGame g;
    const std::string path = WriteGridFile(g, StateMap());
    for (const bool kestmoor : {false, true}) {
      ASSERT_TRUE(SignalGrid::Load(path, kestmoor));
      for (const Place& p : places) {
        g.game.World().SetPlayerPosition(p.x, p.y, 10.0f);
        SignalModel& model = SignalModel::Get();
        model = SignalModel{};
        model.nextNoiseTick = std::numeric_limits<uint64_t>::max();
        SignalModel::Update(true);
        EXPECT_EQ(SignalModel::Bars(), p.bars) << p.name << (kestmoor ? " (kestmoor)" : " (stock)");
      }
    }
  });
}

// CJ jogs west from the Strip at 6 units a second, past the airport and out of the city,
// into Bone County's desert, and stands there half a minute: one update per frame at 30
// frames a second, with the noise live (a seeded generator) and the simulated game's clock
// and player position.
TEST(SignalMap, WalkingFromLasVenturasIntoTheDesertTheBarsFall) {
  OSTRELLE_IN_RESET_PROCESS([] {
    CheckedGame g;
    ASSERT_TRUE(SignalGrid::Load(WriteGridFile(g, StateMap()), false));
    SignalModel& model = SignalModel::Get();
    model = SignalModel{};
    model.random.seed(1992);

    constexpr float kStartX = 2100.0f, kEndX = 250.0f, kY = 1500.0f, kStep = 6.0f / 30.0f;
    struct Frame {
      float x;
      int32_t bars;
    };
    std::vector<Frame> walk, stand;
    for (float x = kStartX; x > kEndX; x -= kStep) {
      g.game.World().SetPlayerPosition(x, kY, 12.0f);
      g.game.Clock().AdvanceClock(33);
      SignalModel::Update(true);
      walk.push_back({x, SignalModel::Bars()});
    }
    for (int frame = 0; frame < 30 * 30; ++frame) {
      g.game.Clock().AdvanceClock(33);
      SignalModel::Update(true);
      stand.push_back({kEndX, SignalModel::Bars()});
    }

    // Full bars on the Strip; the city's edge lies at x 880 and the desert begins some 350 beyond.
    for (const Frame& f : walk) {
      if (f.x > 1900.0f) {
        EXPECT_EQ(f.bars, 5) << "on the Strip at x " << f.x;
      }
    }
    // The bars fall a step at a time, stretch by stretch, and never come back.
    std::set<int32_t> seen;
    double previousMean = 5.0;
    for (float from = kStartX; from > kEndX; from -= 200.0f) {
      double sum = 0.0;
      int count = 0;
      for (const Frame& f : walk) {
        if (f.x <= from && f.x > from - 200.0f) {
          sum += f.bars;
          ++count;
          seen.insert(f.bars);
        }
      }
      const double mean = sum / count;
      EXPECT_LE(mean, previousMean + 0.25) << "the 200 units west of x " << from;
      previousMean = std::min(previousMean, mean);
    }
    EXPECT_TRUE(seen.count(4) && seen.count(3) && seen.count(2)) << "no step skipped on the way out";
    // Out in the desert: a bar, two at best, none in a dip.
    for (const Frame& f : stand) EXPECT_LE(f.bars, 2);
    EXPECT_LE(previousMean, 1.5);
  });
}
