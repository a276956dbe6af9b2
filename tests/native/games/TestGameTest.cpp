// The test game in the harness, which is how the phone's games are tested: its generator
// seeded from the simulated clock, the ship flown by held keys at its step speed and held
// inside the playfield, the round's first coin scored, a timed round ending in the initials
// or the table, Backspace closing it, the help box's three seconds, a game without its
// dictionary, and a steady frame allocating nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "benchmarks/AllocationCounter.h"
#include "games/TestGame.h"
#include "tests/native/ProcessState.h"
#include "tests/native/games/GameHarness.h"

namespace {

using games::GameInput;
using games::TestGame;
using games::TestGameState;
using testsupport::GameHarness;

constexpr float kTestGameNear = 0.01f;

int TestGameCount(const sim::DisplayList& list, sim::DrawOp op) {
  return static_cast<int>(std::count_if(list.items.begin(), list.items.end(), [op](const sim::DrawItem& item) { return item.op == op; }));
}

using testsupport::Printed;

// In the test process: the games' kit and the sprite slots' game folder have resets of their
// own.
TEST(TestGame, ItsGeneratorIsSeededWithTheSimulatedClock) {
  OSTRELLE_IN_RESET_PROCESS([] {
    GameHarness h;
    const uint32_t seed = h.Seed();
    const TestGame& game = h.Start<TestGame>();
    EXPECT_EQ(game.state.random, games::Random(seed)) << "nothing drawn before the first coin is taken";
    EXPECT_EQ(TestGame::Counts().made, 1);
  });
}

TEST(TestGame, TheShipFliesAtItsStepSpeedAndStaysInThePlayfield) {
  OSTRELLE_IN_RESET_PROCESS([] {
    GameHarness h;
    TestGame& game = h.Start<TestGame>();
    h.Hold(&GameInput::right);
    ASSERT_TRUE(h.Wait(10));
    EXPECT_NEAR(game.state.x, 224 + 60, kTestGameNear) << "6 units a 20 ms step";
    const sim::DrawItem* ship = testsupport::FindSprite(h.Last(), games::kTestShip);
    ASSERT_NE(ship, nullptr);
    EXPECT_NEAR(testsupport::QuadCentreX(*ship), 284, kTestGameNear);
    EXPECT_NEAR(testsupport::QuadCentreY(*ship), 520, kTestGameNear);
    ASSERT_TRUE(h.Wait(40));
    EXPECT_NEAR(game.state.x, 448 - 24, kTestGameNear) << "held at the edge";
    h.Release(&GameInput::right);
    h.Hold(&GameInput::down);
    ASSERT_TRUE(h.Wait(40));
    EXPECT_NEAR(game.state.y, 672 - 24, kTestGameNear);
  });
}

TEST(TestGame, FlyingThroughTheRoundsFirstCoinScoresTen) {
  OSTRELLE_IN_RESET_PROCESS([] {
    GameHarness h;
    TestGame& game = h.Start<TestGame>();
    const sim::DrawItem* coin = nullptr;
    ASSERT_TRUE(h.Step());
    coin = testsupport::FindSprite(h.Last(), games::kTestCoin);
    ASSERT_NE(coin, nullptr);
    EXPECT_NEAR(testsupport::QuadCentreY(*coin), games::kTestFirstCoinY, kTestGameNear);
    h.Hold(&GameInput::up);
    // 30 steps up from 520 leave the ship 40 units short of the coin at 300, out of its
    // 36 units' reach; the 31st takes it.
    ASSERT_TRUE(h.Wait(30));
    EXPECT_EQ(game.state.score, 0);
    ASSERT_TRUE(h.Step());
    EXPECT_EQ(game.state.score, 10);
    EXPECT_TRUE(Printed(h.Last(), "10"));
    EXPECT_NE(game.state.random, games::Random(h.Seed())) << "the next coin is drawn";
    EXPECT_GE(game.state.coinX, 32);
    EXPECT_LT(game.state.coinX, 416);
  });
}

TEST(TestGame, ARoundThatMakesTheTableTakesInitialsAndSavesThemAtTheThirdConfirm) {
  OSTRELLE_IN_RESET_PROCESS([] {
    GameHarness h;
    TestGame& game = h.Start<TestGame>();
    ASSERT_TRUE(h.Step());
    game.state.score = 55;
    // The round's clock runs from its first step: 6000 ms are 300 steps later.
    ASSERT_TRUE(h.Wait(299));
    EXPECT_EQ(game.state.screen, TestGameState::Screen::Play);
    ASSERT_TRUE(h.Step());
    ASSERT_EQ(game.state.screen, TestGameState::Screen::Initials);
    EXPECT_EQ(game.state.entry.editRow, 4) << "above the 50";
    for (int confirm = 0; confirm < 3; ++confirm) {
      EXPECT_EQ(PhoneStore::Get().values.count("testgame"), 0u);
      ASSERT_TRUE(h.Step());
      ASSERT_TRUE(h.Press(&GameInput::fire));
    }
    EXPECT_EQ(game.state.screen, TestGameState::Screen::Table);
    EXPECT_EQ(PhoneStore::Get().values.at("testgame").substr(0, 40), "DOT:90,EVE:80,FIN:70,GUS:60,AAA:55,HAL:5");
    ASSERT_TRUE(h.Step());
    EXPECT_TRUE(Printed(h.Last(), "HI-SCORE"));
    EXPECT_TRUE(Printed(h.Last(), "55"));
    ASSERT_TRUE(h.Press(&GameInput::fire));
    EXPECT_EQ(game.state.screen, TestGameState::Screen::Play) << "a new round";
    EXPECT_EQ(game.state.score, 0);
  });
}

TEST(TestGame, ARoundThatDoesNotMakeTheTableShowsIt) {
  OSTRELLE_IN_RESET_PROCESS([] {
    GameHarness h;
    TestGame& game = h.Start<TestGame>();
    ASSERT_TRUE(h.Wait(301));
    EXPECT_EQ(game.state.screen, TestGameState::Screen::Table);
    EXPECT_EQ(game.state.entry.editRow, -1);
    EXPECT_EQ(PhoneStore::Get().values.count("testgame"), 0u);
  });
}

TEST(TestGame, TheTimerShrinksAndTheHelpBoxShowsForThreeSeconds) {
  OSTRELLE_IN_RESET_PROCESS([] {
    GameHarness h;
    h.Start<TestGame>();
    // The timer bar, the only rectangle at the playfield's foot.
    const auto timerWidth = [&h] {
      for (const sim::DrawItem& item : h.Last().items) {
        if (item.op == sim::DrawOp::Rect && item.colour == 0xFF40C060u) return (item.x[1] - item.x[0]) / games::CurrentPlayfield().scale;
      }
      return -1.0f;
    };
    ASSERT_TRUE(h.Step());
    EXPECT_NEAR(timerWidth(), 448, kTestGameNear);
    EXPECT_TRUE(Printed(h.Last(), "Arrows Move"));
    ASSERT_TRUE(h.Wait(150));
    EXPECT_NEAR(timerWidth(), 224, kTestGameNear);
    EXPECT_FALSE(Printed(h.Last(), "Arrows Move"));
  });
}

TEST(TestGame, BackspaceClosesIt) {
  OSTRELLE_IN_RESET_PROCESS([] {
    GameHarness h;
    h.Start<TestGame>();
    ASSERT_TRUE(h.Step());
    EXPECT_FALSE(h.Press(&GameInput::back));
  });
}

TEST(TestGame, WithoutItsDictionaryItPlaysWithRectanglesAndTextOnly) {
  OSTRELLE_IN_RESET_PROCESS([] {
    GameHarness h;
    std::filesystem::remove(h.dir / "models/txd/arcade_test.txd");
    TestGame& game = h.Start<TestGame>();
    EXPECT_EQ(game.state.slot, -1);
    ASSERT_TRUE(h.Step());
    EXPECT_EQ(TestGameCount(h.Last(), sim::DrawOp::Quad), 0);
    EXPECT_GT(TestGameCount(h.Last(), sim::DrawOp::Rect), 0);
    EXPECT_TRUE(Printed(h.Last(), "0"));
  });
}

TEST(TestGame, ASteadyFrameAllocatesNothing) {
  OSTRELLE_IN_RESET_PROCESS([] {
    GameHarness h;
    TestGame& game = h.Start<TestGame>();
    h.Hold(&GameInput::up);
    ASSERT_TRUE(h.Wait(40));  // through a coin: its score's text grows to two digits
    ASSERT_EQ(game.state.score, 10);
    h.Hold(&GameInput::left);
    EXPECT_EQ(testsupport::AllocationsOfSteps(h, game, 20), std::vector<uint64_t>(20, 0));
  });
}

}  // namespace
