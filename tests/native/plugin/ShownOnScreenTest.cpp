// What the runner holds a session's picture to: the phone's screen as the router names it,
// then the running game by the short name of the table's row that made it, the call by its
// stage and whose menu it asks CJ to choose from, the ringing screen by its title, a
// conversation by its number.
#include <gtest/gtest.h>

#include <memory>

#include "games/Game.h"
#include "host/Platform.h"
#include "phone/apps/CallsApp.h"
#include "phone/apps/ClockApp.h"
#include "phone/apps/GamesApp.h"
#include "phone/apps/MessagesApp.h"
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
  OSTRELLE_IN_RESET_PROCESS([] {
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
  OSTRELLE_IN_RESET_PROCESS([] {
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

// Who answers, as the number dialled decides it: a menu is named by whose it is, and a call
// at another stage by its stage alone, a choice made too.
TEST(ShownOnScreen, NamesACallsMenuByWhoseItIs) {
  const struct {
    const char* number;
    const char* answered;
  } calls[] = {
      {"911", "InCall Choose Emergency"},
      {"311", "InCall Choose NonEmergency"},
      {"5557492", "InCall Choose Well Stacked Pizza"},
      {"5552874", "InCall Choose Burger Shot"},
      {"5552582", "InCall Choose Cluckin' Bell"},
      {"726", "InCall Describe"},
      {"666", "InCall Connected"},
      {"5550000", "InCall Unreachable"},
  };
  for (const auto& call : calls) {
    SCOPED_TRACE(call.number);
    OSTRELLE_IN_RESET_PROCESS([&call] {
      RouterGame r;
      CallsApp::StartCall(call.number);
      EXPECT_STREQ(ShownOnScreen::Name(), "InCall Dialing");
      CallsApp::Connect();
      EXPECT_STREQ(ShownOnScreen::Name(), call.answered);
      CallsApp::SetState(CallState::Ending);
      EXPECT_STREQ(ShownOnScreen::Name(), "InCall Ending");
    });
  }
}

// The conversation the screen shows, entered or shown: its number; a new message, which shows
// the thread of the number typed, is its screen alone.
TEST(ShownOnScreen, NamesAConversationByItsNumber) {
  OSTRELLE_IN_RESET_PROCESS([] {
    RouterGame r;
    g_phone.screen = ScreenId::Messages;
    g_messages.conversationNumber = "5551234";
    PhoneShell::GoToScreen(ScreenId::Conversation);
    EXPECT_STREQ(ShownOnScreen::Name(), "Conversation 5551234");
    g_messages.conversationNumber = "726";
    EXPECT_STREQ(ShownOnScreen::Name(), "Conversation 726");
    g_messages.conversationNumber.clear();
    EXPECT_STREQ(ShownOnScreen::Name(), "Conversation");
    g_messages.newMessageNumber = "726";
    PhoneShell::GoToScreen(ScreenId::NewMessage);
    EXPECT_STREQ(ShownOnScreen::Name(), "NewMessage");
  });
}

TEST(ShownOnScreen, NamesTheRingingScreenByItsTitleAndThePhoneAwayAlone) {
  OSTRELLE_IN_RESET_PROCESS([] {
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
