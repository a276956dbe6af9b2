// The signal as the player meets it: a whole session of the phone, the grid the build makes
// lying beside the game, and CJ walking out of Las Venturas into the desert while the frame
// update keeps the bars.
#include <algorithm>

#include "phone/shell/SignalModel.h"
#include "tests/native/phone/shell/PhoneSession.h"
#include "tools/signal/SignalMap.h"

using testsupport::PhoneSession;

namespace {

// Fresh game processes stay where a session starts the whole plug-in (its start-up, the trainer's
// hooks, the maps thread).
TEST(SignalWalk, TheFrameUpdateLetsTheBarsFallOnTheWayIntoTheDesert) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    SignalMap::Map map;
    std::string error;
    ASSERT_TRUE(SignalMap::Build(testsupport::ReadFile(std::string(OSTRELLE_SOURCE_DIR) + "/resources/signal/coverage.txt"),
                                 map, error))
        << error;
    // No asset pack in this process: the phone finds the grid in the game folder instead.
    PhoneSession s({}, [&map](sim::SimGame& game) {
      const std::vector<uint8_t> bytes = SignalMap::FileBytes(map);
      testsupport::WriteFile(std::filesystem::path(game.Process().GameDir()) / "ostrelle-signal.bin",
                             std::string(bytes.begin(), bytes.end()));
      game.World().SetPlayerPosition(2100.0f, 1500.0f, 12.0f);
    });
    s.PlayTo(2);
    SignalModel::Get().random.seed(1992);
    s.PlayTo(60);
    EXPECT_EQ(SignalModel::Bars(), 5) << "on the Strip";

    // A jog of 6 units a second westwards, a frame at a time.
    int lowestOnTheWay = 5;
    for (float x = 2100.0f; x > 250.0f; x -= 0.2f) {
      s.game.World().SetPlayerPosition(x, 1500.0f, 12.0f);
      s.game.RunFrame();
      if (x > 1900.0f) {
        EXPECT_EQ(SignalModel::Bars(), 5) << "still on the Strip at x " << x;
      }
      lowestOnTheWay = std::min(lowestOnTheWay, SignalModel::Bars());
    }
    s.PlayTo(s.game.FrameCount() + 30 * 30);
    EXPECT_LE(SignalModel::Bars(), 2) << "out in the desert";
    EXPECT_LE(lowestOnTheWay, 2);
    EXPECT_TRUE(s.game.Faults().empty());
  });
}

}  // namespace
