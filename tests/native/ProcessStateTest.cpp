// The resets a test runs in the test process by: the product's one ordered list of the
// modules' resets (plugin/ProcessResets.cpp), and what they put back.
#include <gtest/gtest.h>

#include "data/PhoneSettings.h"
#include "data/PhoneStore.h"
#include "games/Game.h"
#include "games/TestGame.h"
#include "phone/apps/CalculatorApp.h"
#include "phone/apps/CallsApp.h"
#include "phone/apps/CameraApp.h"
#include "phone/apps/ClockApp.h"
#include "phone/apps/InternetApp.h"
#include "phone/apps/PhotosApp.h"
#include "phone/shell/PhoneState.h"
#include "phone/shell/ShellGlobals.h"
#include "plugin/ProcessResets.h"
#include "tests/native/GameFixtures.h"
#include "tests/native/ProcessState.h"

// The product's ordered list, and the census of the native build's test game.
void testsupport::ResetPhoneProcess() {
  ProcessResets::ResetAll();
  games::TestGame::Counts() = {};
}

// With OSTRELLE_TRY_IN_PROCESS=1 the fresh-process runner takes the body in this process,
// reset around it: the way to find which of its tests need no process of their own.
void testsupport::ResetPhoneProcessHook() { testsupport::ResetPhoneProcess(); }

namespace {

TEST(ProcessState, EachAppsStateGoesBackToItsStart) {
  g_calculator.calcDisplay = "42";
  g_calls.dialled = "5550123";
  g_camera.cameraZoom = 3.0f;
  g_clock.timerDuration = 60000;
  g_clock.ringTitle = "Timer Done";
  g_browser.backPages = {1, 2};
  g_gallery.galleryFiles = {"a.jpg"};
  g_phone.screen = ScreenId::Calculator;
  g_phone.cameraOn = true;
  testsupport::ResetPhoneProcess();
  EXPECT_EQ(g_calculator.calcDisplay, "0");
  EXPECT_TRUE(g_calls.dialled.empty());
  EXPECT_EQ(g_camera.cameraZoom, 1.0f);
  EXPECT_EQ(g_clock.timerDuration, 300000u);
  EXPECT_EQ(g_clock.ringTitle, "Alarm");
  EXPECT_TRUE(g_browser.backPages.empty());
  EXPECT_TRUE(g_gallery.galleryFiles.empty());
  EXPECT_EQ(g_phone.screen, ScreenId::Lock);
  EXPECT_FALSE(g_phone.cameraOn);
}

TEST(ProcessState, ThePhonesResetEndsItsMiniGame) {
  struct Game : games::Game {
    explicit Game(bool& gone) : gone(gone) {}
    ~Game() override { gone = true; }
    bool Frame(const games::GameInput&, uint32_t, float) override { return true; }
    bool& gone;
  };
  bool gone = false;
  g_phone.overlay = new Game(gone);
  ResetPhone();
  EXPECT_TRUE(gone);
  EXPECT_EQ(g_phone.overlay, nullptr);
}

// A second game after the first ended finds the log, the settings and the store as a game
// process of its own would: its own log file, the defaults, an empty store.
TEST(ProcessState, ASecondGameStartsAsAFreshProcessWould) {
  for (int run = 0; run < 2; ++run) {
    testsupport::ResetPhoneProcess();
    testsupport::CheckedGame g;
    const std::vector<std::string> lines = testsupport::LogMessages(g.dir / "ostrelle-phone.log");
    ASSERT_FALSE(lines.empty()) << "run " << run;
    EXPECT_EQ(PhoneSettings::Get().key, PhoneSettings().key);
    EXPECT_TRUE(PhoneStore::Get().path.empty());
    EXPECT_EQ(Shell().phoneKey, PhoneSettings().key);
  }
  testsupport::ResetPhoneProcess();
}

}  // namespace
