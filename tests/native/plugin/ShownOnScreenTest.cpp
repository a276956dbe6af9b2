// What the runner holds a session's picture to: the phone's screen as the router names it,
// then the running game by the short name of the table's row that made it, the call by its
// stage, the ringing screen by its title.
#include <gtest/gtest.h>

#include <memory>

#include "games/Game.h"
#include "host/Platform.h"
#include "phone/apps/CallsApp.h"
#include "phone/apps/ClockApp.h"
#include "phone/apps/GamesApp.h"
#include "phone/shell/PhoneShell.h"
#include "plugin/ShownOnScreen.h"
#include "tests/native/ProcessState.h"
#include "tests/native/phone/shell/RouterFixtures.h"

namespace {

using testsupport::NotingGame;
using testsupport::RouterGame;

std::unique_ptr<games::Game> MakeShownNotingGame() { return std::make_unique<NotingGame>(); }

// Two rows as the game table holds them: a title for the log, a short name for the grid.
const games::GameEntry kShownFirstRow{"The First Row's Long Title", "First", "app_games", MakeShownNotingGame};
const games::GameEntry kShownSecondRow{"The Second Row's Long Title", "Second Row", "app_games", MakeShownNotingGame};

TEST(ShownOnScreen, NamesTheRunningGameByItsRowsShortNameUntilItEnds) {
  IN_RESET_PROCESS([] {
    RouterGame r;
    g_phone.screen = ScreenId::Games;
    ASSERT_TRUE(GamesApp::Launch(kShownFirstRow));
    EXPECT_STREQ(ShownOnScreen::Name(), "MiniGame First");
    // Another launch takes its place, and its name.
    ASSERT_TRUE(GamesApp::Launch(kShownSecondRow));
    EXPECT_STREQ(ShownOnScreen::Name(), "MiniGame Second Row");
    PhoneShell::EndGame();
    EXPECT_STREQ(ShownOnScreen::Name(), "Games");
    // A game no row made has no name to give.
    g_phone.overlay = new NotingGame;
    EXPECT_STREQ(ShownOnScreen::Name(), "MiniGame");
  });
}

struct ShownCallCase {
  CallState state;
  const char* shown;
};

TEST(ShownOnScreen, NamesTheCallByItsStageOverTheGameItEnds) {
  IN_RESET_PROCESS([] {
    RouterGame r;
    ASSERT_TRUE(GamesApp::Launch(kShownFirstRow));
    g_phone.inCall = true;
    const ShownCallCase cases[] = {
        {CallState::Dialing, "InCall Dialing"},     {CallState::Unreachable, "InCall Unreachable"},
        {CallState::Connected, "InCall Connected"}, {CallState::Choose, "InCall Choose"},
        {CallState::Describe, "InCall Describe"},   {CallState::Ending, "InCall Ending"},
    };
    for (const ShownCallCase& c : cases) {
      g_calls.callState = c.state;
      EXPECT_STREQ(ShownOnScreen::Name(), c.shown);
    }
    g_phone.inCall = false;
    EXPECT_STREQ(ShownOnScreen::Name(), "MiniGame First");
  });
}

TEST(ShownOnScreen, NamesTheRingingScreenByItsTitleAndThePhoneAwayAlone) {
  IN_RESET_PROCESS([] {
    RouterGame r;
    g_phone.screen = ScreenId::Timer;
    g_clock.timerRunning = true;
    g_clock.timerEnd = 1;
    ClockApp::FrameTimer(Platform::TickCount64());
    EXPECT_STREQ(ShownOnScreen::Name(), "Ringing Timer Done");
    g_phone.out = false;
    EXPECT_STREQ(ShownOnScreen::Name(), "Away");
  });
}

}  // namespace
