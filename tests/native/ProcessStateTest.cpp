// The resets a test runs in the test process by: the product's one ordered list of the
// modules' resets (plugin/ProcessResets.cpp), and what they put back.
#include <gtest/gtest.h>

#include "data/PhoneSettings.h"
#include "data/PhoneStore.h"
#include "games/Game.h"
#include "games/TestGame.h"
#include "phone/apps/CalculatorApp.h"
#include "phone/apps/CalendarApp.h"
#include "phone/apps/CallsApp.h"
#include "phone/apps/CameraApp.h"
#include "phone/apps/ClockApp.h"
#include "phone/apps/ContactsApp.h"
#include "phone/apps/GamesApp.h"
#include "phone/apps/InternetApp.h"
#include "phone/apps/MapsApp.h"
#include "phone/apps/MessagesApp.h"
#include "phone/apps/NotesApp.h"
#include "phone/apps/PagePack.h"
#include "phone/apps/PhotoCropper.h"
#include "phone/apps/PhotosApp.h"
#include "phone/apps/RadioApp.h"
#include "phone/apps/SaveGameApp.h"
#include "phone/apps/SettingsApp.h"
#include "phone/apps/StocksApp.h"
#include "phone/apps/TrainerApp.h"
#include "phone/apps/Viewfinder.h"
#include "phone/shell/PhoneApps.h"
#include "phone/shell/PhoneState.h"
#include "phone/shell/ShellGlobals.h"
#include "phone/shell/SpriteSlots.h"
#include "plugin/ProcessResets.h"
#include "plugin/Startup.h"
#include "tests/native/GameFixtures.h"
#include "tests/native/ProcessState.h"
#include "tests/native/phone/apps/WebFixtures.h"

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

// A session as a player's, in this process: the phone's start-up (its settings, theme, tones),
// the browser's page pack with its worker, every screen of the app table drawn with taps all
// over it, the frame update's steps of the apps, a mini-game launched, a photo cropped, the
// viewfinder aimed. After the resets each app's record, the phone's and what the modules
// answer are as a fresh one's: the state a reset misses shows here by name.
bool ProcessStateCropAtOnce(uint32_t (*procedure)(void*), void* argument) {
  procedure(argument);
  return true;
}

TEST(ProcessState, ASessionLeavesEveryRecordAsAFreshOneAfterTheResets) {
  testsupport::ResetPhoneProcess();
  {
    testsupport::WebGame g(false);
    ApplyStartupConfig(g.dir.Path());
    PhoneStore::SetPath(g.dir / "ostrelle-phone.dat");
    PhoneStore::Load();
    ASSERT_TRUE(g.Load({testsupport::WebPage("www.home.sa", "Home"), testsupport::WebPage("www.home.sa/news", "News")}));
    g_phone.out = g_phone.focused = true;
    g_phone.raise = 1.0f;
    for (const AppScreen& screen : Apps().screens) {
      g_phone.screen = screen.id;
      for (float y = 60; y < 480; y += 70) {
        for (float x = 40; x < 320; x += 80) {
          g.Frame(testsupport::Tap(x, y));
          screen.draw();
          g.Frame();
          screen.draw();
        }
      }
      g_phone.screen = screen.id;
      g.Frame();
      screen.draw();
      PagePack::RequestImage(1);
    }
    const uint64_t now = Platform::TickCount64();
    Apps().callTiming(now);
    Apps().phoneRadio(now);
    Apps().alarm();
    Apps().timer(now);
    Apps().cityServices();
    Apps().receiveText("Sweet", "Grove Street");
    EXPECT_TRUE(GamesApp::Launch(games::GameTable[0]));
    PhotoCropper::SetThreadStarter(ProcessStateCropAtOnce);
    PhotoCropper::Start(g.dir / "gallery\\photo.jpg", 0.75f);
    const float eye[3] = {1, 2, 3}, target[3] = {4, 5, 6};
    Viewfinder::SetView(eye, target);
    Viewfinder::SetReflectionRate(3, 120.0f);
    EXPECT_NE(g_phone.overlay, nullptr);
    EXPECT_TRUE(PagePack::HasPages());
  }
  testsupport::ResetPhoneProcess();

  const PhoneState phone;
  EXPECT_TRUE(g_phone == phone) << "g_phone";
  EXPECT_TRUE(g_calculator == CalculatorState{}) << "g_calculator";
  EXPECT_TRUE(g_calendar == CalendarState{}) << "g_calendar";
  EXPECT_TRUE(g_calls == CallsState{}) << "g_calls";
  EXPECT_TRUE(g_camera == CameraState{}) << "g_camera";
  EXPECT_TRUE(g_clock == ClockState{}) << "g_clock";
  EXPECT_TRUE(g_contacts == ContactsState{}) << "g_contacts";
  EXPECT_TRUE(g_browser == BrowserState{}) << "g_browser";
  EXPECT_TRUE(g_mapView == MapViewState{}) << "g_mapView";
  EXPECT_TRUE(g_messages == MessagesState{}) << "g_messages";
  EXPECT_TRUE(g_notes == NotesState{}) << "g_notes";
  EXPECT_TRUE(g_gallery == GalleryState{}) << "g_gallery";
  EXPECT_TRUE(g_radio == RadioState{}) << "g_radio";
  EXPECT_TRUE(g_saveGame == SaveGameState{}) << "g_saveGame";
  EXPECT_TRUE(g_tonePicker == TonePickerState{}) << "g_tonePicker";
  EXPECT_TRUE(g_stocks == StocksState{}) << "g_stocks";
  EXPECT_TRUE(g_trainerApp == TrainerAppState{}) << "g_trainerApp";
  const PhoneSettings settings;
  EXPECT_EQ(Shell().phoneKey, settings.key) << "the shell's globals";
  EXPECT_TRUE(Shell().gameFolder.empty()) << "the shell's globals";
  EXPECT_TRUE(Shell().queuedTexts.empty()) << "the shell's globals";
  EXPECT_EQ(PhoneSettings::Get().apps.size(), settings.apps.size()) << "the settings";
  EXPECT_TRUE(PhoneStore::Get().path.empty()) << "the store";
  EXPECT_TRUE(PhoneStore::Get().messages.empty()) << "the store";
  EXPECT_FALSE(PagePack::HasPages()) << "the page pack";
  EXPECT_EQ(PagePack::ShownPage(), -1) << "the page pack";
  EXPECT_EQ(PagePack::TileCount(), 0) << "the page pack";
  std::vector<uint8_t> pixels;
  int32_t width = 0, height = 0;
  EXPECT_EQ(PagePack::PeekDone(pixels, width, height), -1) << "the page pack";
  EXPECT_TRUE(pixels.empty()) << "the page pack";
  std::string ended;
  EXPECT_FALSE(PhotoCropper::TakeEnded(ended)) << "the photo cropper";
  EXPECT_TRUE(PhotoCropper::Idle()) << "the photo cropper";
  EXPECT_EQ(Viewfinder::FrameTexture(), 0u) << "the viewfinder";
}

}  // namespace
