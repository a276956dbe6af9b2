// The resets a test runs in the test process by: each app's state, the shell's and the
// modules beside them back to how loading left them, and a reset of a game that ended.
#include <gtest/gtest.h>

#include "data/AssetBundle.h"
#include "data/PhoneSettings.h"
#include "data/PhoneStore.h"
#include "games/Game.h"
#include "games/GameKit.h"
#include "games/TestGame.h"
#include "host/CooperativeCallHook.h"
#include "host/InputCapture.h"
#include "host/InstrumentBlock.h"
#include "host/Log.h"
#include "phone/apps/CalculatorApp.h"
#include "phone/apps/CallsApp.h"
#include "phone/apps/CameraApp.h"
#include "phone/apps/ClockApp.h"
#include "phone/apps/InternetApp.h"
#include "phone/apps/PhotosApp.h"
#include "phone/shell/PhoneCanvas.h"
#include "phone/shell/PhoneDraw.h"
#include "phone/shell/PhoneFrame.h"
#include "phone/shell/PhoneHud.h"
#include "phone/shell/PhonePose.h"
#include "phone/shell/PhoneScreens.h"
#include "phone/shell/PhoneState.h"
#include "phone/shell/PhoneUi.h"
#include "phone/shell/Pictures.h"
#include "phone/shell/RasterTexture.h"
#include "phone/shell/ShellGlobals.h"
#include "phone/shell/SpriteCache.h"
#include "phone/shell/SignalGrid.h"
#include "phone/shell/SignalModel.h"
#include "plugin/ModuleResets.h"
#include "plugin/PhoneAppTable.h"
#include "render/GameDevice.h"
#include "tests/native/GameFixtures.h"
#include "tests/native/ProcessState.h"

void testsupport::ResetPhoneProcess() {
  ResetPhone();
  PhoneAppTable::ResetApps();
  PhoneScreens::Reset();
  ResetShell();
  PhoneSettings::Reset();
  PhoneStore::Reset();
  PhoneCanvas::Reset();
  PhoneDraw::Reset();
  SpriteCache::Reset();
  PhoneUi::Reset();
  PhoneHud::Reset();
  PhoneFrame::Reset();
  games::ResetKit();
  games::TestGame::Counts() = {};
  InputCapture::Reset();
  Host::ForgetHooks();
  InstrumentBlock::Detach();
  Host::ForgetCheck();
  TonePlayer::Reset();
  ToneSynth::Reset();
  AssetBundle::Reset();
  PhonePose::Reset();
  Pictures::Reset();
  RasterTexture::Reset();
  GameDevice::Reset();
  SignalGrid::Get() = SignalGrid();
  SignalModel::Get() = SignalModel();
  Log::Close();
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
