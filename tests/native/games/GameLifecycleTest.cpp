// A game's life on the phone, in sessions of the simulated game: launched as the Games screen
// launches it, stepped by the screen router from the next frame with its keys read while the
// phone is focused, and ended by each thing that ends it (its own false, a call, the phone
// put away or locked, the home button, Escape, another launch): destroyed exactly once and
// never stepped again. While the alarm rings it is not stepped, and its first step after
// that is 100 ms long.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "games/TestGame.h"
#include "host/InputCapture.h"
#include "host/Platform.h"
#include "phone/apps/GamesApp.h"
#include "phone/kit/PhoneCanvas.h"
#include "phone/shell/PhoneFrame.h"
#include "phone/shell/PhoneShell.h"
#include "phone/shell/ShellGlobals.h"
#include "sim/SimArcadeTextures.h"
#include "tests/native/phone/shell/PhoneSession.h"

namespace {

using games::TestGame;
using testsupport::PhoneSession;

// The session: the phone out at frame 5, the test game launched at frame 10.
constexpr uint64_t kLaunch = 10;
constexpr uint64_t kEvent = 20;

void WriteArcade(sim::SimGame& game) {
  std::string error;
  EXPECT_TRUE(sim::SimArcadeTextures::Write(game.Process().GameDir(), error)) << error;
}

// A tap on the Games screen.
void GameLifecycleLaunch(sim::SimGame&) {
  g_phone.screen = ScreenId::Games;
  ASSERT_TRUE(GamesApp::Launch(games::kTestGameEntry));
}

// The pointer on the handset's home button (its place on the flat handset's picture).
void GameLifecycleOnHome(sim::SimGame&) {
  const float w = PhoneCanvas::Scale() * 320 / 0.8372f;
  InputCapture::SetCursor(Shell().canvasOriginX - 0.0814f * w + 0.5f * w,
                          Shell().canvasOriginY - 0.12791f * 2 * w + 0.82171f * 2 * w);
}

struct GameLifecycleEndCase {
  const char* name;
  std::string script;  // beyond taking the phone out; what it does lands in frame kEvent
  std::function<void(sim::SimGame&)> act;  // just before frame actFrame
  bool relaunched;
  uint64_t actFrame = kEvent;
};

const std::vector<GameLifecycleEndCase> kGameLifecycleEnds = {
    {"Backspace: the game answers false", "20 press Backspace", {}, false},
    {"a call", "", [](sim::SimGame&) {
       g_phone.inCall = true;
       g_phone.callShownTick = Platform::TickCount64();
     }, false},
    {"the phone put away", "", [](sim::SimGame&) { PhoneFrame::PutAway(); }, false},
    {"the phone locked", "", [](sim::SimGame&) { PhoneShell::Lock(); }, false},
    // A click lands when the button comes up.
    {"the home button", "19 click left", GameLifecycleOnHome, false, kEvent - 2},
    {"Escape", "20 press Escape", {}, false},
    {"another launch", "", GameLifecycleLaunch, true},
};

class Ends : public ::testing::TestWithParam<GameLifecycleEndCase> {};

// Fresh game processes stay where a session starts the whole plug-in (its start-up, the trainer's
// hooks, the maps thread).
TEST_P(Ends, DestroyTheGameOnceAndItIsNeverSteppedAgain) {
  const GameLifecycleEndCase c = GetParam();
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([c] {
    PhoneSession s({}, WriteArcade);
    std::string error;
    ASSERT_TRUE(s.game.Input().LoadScript("5 press P\n" + c.script, error)) << error;
    TestGame::Census& counts = TestGame::Counts();
    std::vector<testsupport::At> at = {{kLaunch, GameLifecycleLaunch}};
    if (c.act) at.push_back({c.actFrame, c.act});
    s.PlayTo(kEvent, at);
    ASSERT_EQ(counts.made, 1);
    EXPECT_EQ(counts.steps, static_cast<int>(kEvent - kLaunch)) << "stepped from the frame of its launch";
    games::Game* first = g_phone.overlay;
    s.PlayTo(kEvent + 1, at);
    EXPECT_EQ(counts.destroyed, 1);
    const int stepsThen = counts.steps;
    s.PlayTo(kEvent + 10);
    EXPECT_EQ(counts.destroyed, 1) << "once";
    if (c.relaunched) {
      EXPECT_EQ(counts.made, 2);
      EXPECT_NE(g_phone.overlay, nullptr);
      EXPECT_NE(g_phone.overlay, first);
      EXPECT_EQ(counts.steps, stepsThen + 9) << "the new game runs on";
      EXPECT_EQ(testsupport::LinesBeginning(s.Log(), "phone: playing Test Game"), 2);
    } else {
      EXPECT_EQ(g_phone.overlay, nullptr);
      EXPECT_EQ(counts.steps, stepsThen) << "never stepped again";
      EXPECT_EQ(testsupport::LinesBeginning(s.Log(), "phone: playing Test Game"), 1);
    }
  });
}

INSTANTIATE_TEST_SUITE_P(Table, Ends, ::testing::ValuesIn(kGameLifecycleEnds), testsupport::RowName<GameLifecycleEndCase>);

TEST(GameLifecycle, TheFirstStepAfterTheAlarmRangIs100Milliseconds) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    PhoneSession s({}, WriteArcade);
    std::string error;
    ASSERT_TRUE(s.game.Input().LoadScript("5 press P\n12 down Right", error)) << error;
    s.PlayTo(20, {{kLaunch, GameLifecycleLaunch}});
    const auto x = [] { return static_cast<TestGame*>(g_phone.overlay)->state.x; };
    const float before = x();
    s.PlayTo(21);
    EXPECT_NEAR(x() - before, 6.0f * 33 / 20, 0.01f) << "a 33 ms frame";
    const int steps = TestGame::Counts().steps;
    const auto ring = [](bool on) { return [on](sim::SimGame&) { g_phone.ringing = on; }; };
    s.PlayTo(40, {{21, ring(true)}});
    EXPECT_EQ(TestGame::Counts().steps, steps) << "not stepped while it rings";
    const float paused = x();
    s.PlayTo(41, {{40, ring(false)}});
    EXPECT_NEAR(x() - paused, 6.0f * 100 / 20, 0.01f) << "100 ms at most";
    EXPECT_EQ(TestGame::Counts().destroyed, 0);
  });
}

}  // namespace
