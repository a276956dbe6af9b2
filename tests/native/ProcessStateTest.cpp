// The resets a test runs in the test process by: the product's one ordered list of the
// modules' resets (plugin/ProcessResets.cpp), and what they put back.
//
// Index
//   [SECTION] The list, as the tests run it
//   [SECTION] Small cases
//   [SECTION] A session, then the resets
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "data/AssetBundle.h"
#include "data/PhoneSettings.h"
#include "data/PhoneStore.h"
#include "data/TonePlayer.h"
#include "data/ToneSynth.h"
#include "games/Game.h"
#include "games/GameKit.h"
#include "games/TestGame.h"
#include "host/CooperativeCallHook.h"
#include "host/ExecutableCheck.h"
#include "host/InputCapture.h"
#include "host/InstrumentBlock.h"
#include "host/Log.h"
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
#include "phone/apps/ServiceDispatcher.h"
#include "phone/apps/SettingsApp.h"
#include "phone/apps/StocksApp.h"
#include "phone/apps/TrainerApp.h"
#include "phone/apps/Viewfinder.h"
#include "phone/kit/PhoneCanvas.h"
#include "phone/kit/PhoneDraw.h"
#include "phone/kit/PhoneUi.h"
#include "phone/kit/Pictures.h"
#include "phone/kit/SpriteCache.h"
#include "phone/kit/SpriteSlots.h"
#include "phone/shell/PhoneApps.h"
#include "phone/shell/PhoneFrame.h"
#include "phone/shell/PhoneHud.h"
#include "phone/shell/PhonePose.h"
#include "phone/shell/PhoneScreens.h"
#include "phone/shell/PhoneShell.h"
#include "phone/shell/PhoneState.h"
#include "phone/shell/RasterTexture.h"
#include "phone/shell/ShellGlobals.h"
#include "phone/shell/SignalGrid.h"
#include "phone/shell/SignalModel.h"
#include "plugin/PhoneAppTable.h"
#include "plugin/ProcessResets.h"
#include "render/GameDevice.h"
#include "sim/SimArcadeTextures.h"
#include "tests/native/GameFixtures.h"
#include "tests/native/PackFixture.h"
#include "tests/native/ProcessState.h"
#include "tests/native/ScopedProcess.h"
#include "tests/native/phone/apps/CallFixtures.h"
#include "tests/native/phone/apps/PhotoFixtures.h"
#include "tests/native/phone/apps/WebFixtures.h"
#include "tests/native/phone/shell/PhoneSession.h"
#include "tools/web/WebPackWriter.h"

// [SECTION] The list, as the tests run it

// The product's ordered list, and the census of the native build's test game.
void testsupport::ResetPhoneProcess() {
  ProcessResets::ResetAll();
  games::TestGame::Counts() = {};
}

// With OSTRELLE_TRY_IN_PROCESS=1 the fresh-process runner takes the body in this process,
// reset around it: the way to find which of its tests need no process of their own.
void testsupport::ResetPhoneProcessHook() { testsupport::ResetPhoneProcess(); }

namespace {

// [SECTION] Small cases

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

// [SECTION] A session, then the resets

// Every record the list resets, by name, with what a fresh one holds: its record compared
// whole where the module keeps it in the open, else what the module answers of it. A record
// the session no longer changes shows by name, and so does one a reset misses.
struct ResetRecord {
  const char* name;
  bool (*fresh)();
  const char* app = nullptr;  // the app of KnownAppNames whose reset puts it back
};

bool ProcessStateScreensAreTheTables() {
  for (const AppScreen& screen : Apps().screens) {
    if (PhoneScreens::Find(screen.id) != screen.draw) return false;
  }
  return PhoneScreens::InCall() == Apps().inCall && PhoneScreens::Ringing() == Apps().ringing;
}

bool ProcessStateNoGameNameCut() {
  for (size_t row = 0; row < games::GameTable.size(); ++row) {
    if (!GamesApp::CutName(row).empty()) return false;
  }
  return true;
}

const ResetRecord kResetRecords[] = {
    {"the phone (g_phone)", [] { return g_phone == PhoneState{}; }},
    {"the calculator (g_calculator)", [] { return g_calculator == CalculatorState{}; }, "Calculator"},
    {"the calendar (g_calendar)", [] { return g_calendar == CalendarState{}; }, "Calendar"},
    {"the calls (g_calls)", [] { return g_calls == CallsState{}; }, "Phone"},
    {"the camera (g_camera)", [] { return g_camera == CameraState{}; }, "Camera"},
    {"the clock (g_clock)", [] { return g_clock == ClockState{}; }, "Clock"},
    {"the contacts (g_contacts)", [] { return g_contacts == ContactsState{}; }, "Contacts"},
    {"the Games screen's names", ProcessStateNoGameNameCut, "Games"},
    {"the browser (g_browser)", [] { return g_browser == BrowserState{}; }, "Internet"},
    {"the map (g_mapView)", [] { return g_mapView == MapViewState{}; }, "Maps"},
    {"the texts (g_messages)", [] { return g_messages == MessagesState{}; }, "Text"},
    {"the notes (g_notes)", [] { return g_notes == NotesState{}; }, "Notes"},
    {"the page pack",
     [] { return !PagePack::HasPages() && PagePack::ShownPage() == -1 && PagePack::TileCount() == 0; }},
    {"the photo cropper", [] { return PhotoCropper::Idle(); }},
    {"the photos (g_gallery)", [] { return g_gallery == GalleryState{}; }, "Photos"},
    {"the radio (g_radio)", [] { return g_radio == RadioState{}; }, "Radio"},
    {"the save screen (g_saveGame)", [] { return g_saveGame == SaveGameState{}; }},
    {"the city services",
     [] {
       return !ServiceDispatcher::Sink() && ServiceDispatcher::PendingCount() == 0 &&
              ServiceDispatcher::Units().empty() && ServiceDispatcher::RestaurantNumber(0).empty();
     }},
    {"the tone picker (g_tonePicker)", [] { return g_tonePicker == TonePickerState{}; }, "Settings"},
    {"the stocks (g_stocks)", [] { return g_stocks == StocksState{}; }, "Stocks"},
    {"the trainer app (g_trainerApp)", [] { return g_trainerApp == TrainerAppState{}; }},
    {"the viewfinder", [] { return !Viewfinder::IsOn(); }},
    {"the apps' wiring", [] { return !PhoneAppTable::ServicesWired(); }},
    {"the router's screens", ProcessStateScreensAreTheTables},
    {"the shell's globals",
     [] {
       return Shell().phoneKey == PhoneSettings().key && Shell().gameFolder.empty() && Shell().queuedTexts.empty() &&
              Shell().canvasScale == 1.0f;
     }},
    {"the settings",
     [] {
       const PhoneSettings& settings = PhoneSettings::Get();
       const PhoneSettings fresh;
       return settings.key == fresh.key && settings.height == fresh.height &&
              settings.apps.size() == fresh.apps.size() && settings.dock.size() == fresh.dock.size() &&
              settings.contacts.size() == fresh.contacts.size();
     }},
    {"the store",
     [] {
       const PhoneStore& store = PhoneStore::Get();
       return store.path.empty() && store.number.empty() && store.contacts.empty() && store.messages.empty() &&
              store.recentCalls.empty() && store.values.empty();
     }},
    {"the canvas",
     [] {
       return PhoneCanvas::TextureSlot() == -1 && PhoneCanvas::Scale() == 1.0f && PhoneCanvas::ToScreenX(0) == 0.0f &&
              PhoneCanvas::ToScreenY(0) == 0.0f;
     }},
    {"the draw kit's clips", [] { return PhoneDraw::ClipDepth() == 0; }},
    {"the sprite cache", [] { return SpriteCache::Size() == 0; }},
    {"the sprite slots' game folder", [] { return SpriteSlots::GameFolder().empty(); }},
    {"the widgets' pictures", [] { return PhoneUi::PictureCount() == 0; }},
    {"the HUD draw", [] { return PhoneHud::HandsetWidth() == 0.0f; }},
    {"the frame update", [] { return !PhoneFrame::FirstRunDone(); }},
    {"the mini-games' playfield",
     [] {
       const games::Playfield& at = games::CurrentPlayfield();
       return at.scale == 1.0f && at.originX == 0.0f && at.originY == 0.0f;
     }},
    {"input capture", [] { return !InputCapture::IsCaptured(); }},
    {"the frame and HUD hooks",
     [] { return !Host::FrameHookSite().installed.load() && !Host::HudHookSite().installed.load(); }},
    {"the instrument block", [] { return !InstrumentBlock::IsAttached(); }},
    {"the executable check", [] { return !Host::IsChecked() && !Host::BuildName(); }},
    {"the tone player",
     [] { return TonePlayer::Volume() == 1.0f && TonePlayer::MissionState() == TonePlayer::MissionAudio::Idle; }},
    {"the clicks' wave-out device", [] { return !ToneSynth::HasDevice(); }},
    {"the asset bundle", [] { return AssetBundle::Folder().empty(); }},
    {"CJ's pose with the phone", [] { return PhonePose::Pose() == PoseRecord(); }},
    {"the imaging component", [] { return !Pictures::ImagingLookedFor(); }},
    {"the raster copies", [] { return RasterTexture::KeptCount() == 0; }},
    {"the game's device", [] { return !GameDevice::Get().native && !GameDevice::Get().defaultPool; }},
    {"the signal grid", [] { return SignalGrid::Get() == SignalGrid{}; }},
    {"the signal model",
     [] {
       const SignalModel& model = SignalModel::Get();
       return model.level == 100.0f && model.bars == 5 && model.noise == 0.0f && model.previousTick == 0;
     }},
    {"the log", [] { return !Log::IsOpen(); }},
};

// Every app of KnownAppNames has its row among the list's apps, naming its reset or none, and
// an app with a reset has its record above, so that the session below shows the reset works:
// an app added without them fails by name (docs/phone.md, "Adding an app").
TEST(ProcessState, EveryAppHasItsResetInTheList) {
  for (const char* app : KnownAppNames) {
    const ProcessResets::AppReset* row = ProcessResets::AppResetOf(app);
    if (!row) {
      ADD_FAILURE() << app << " has no row among the apps' resets (kAppResets, plugin/ProcessResets.cpp)";
      continue;
    }
    if (!row->reset) continue;  // it keeps nothing of its own, its row says
    EXPECT_TRUE(std::any_of(std::begin(kResetRecords), std::end(kResetRecords),
                            [&](const ResetRecord& r) { return r.app && std::string_view(r.app) == app; }))
        << app << "'s record is not in kResetRecords (tests/native/ProcessStateTest.cpp)";
  }
}

// A whole session of the plug-in in the simulated game, the player's keys and clicks
// through the game's input; the cursor put on the phone's points and texts.
struct ResetsSession : testsupport::PhoneSession {
  using PhoneSession::PhoneSession;

  // Plays a script whose frames count from the next frame, then so many frames in all.
  void Play(const std::string& script, uint64_t frames) {
    const uint64_t start = game.FrameCount();
    std::string shifted, line;
    std::istringstream in(script);
    while (std::getline(in, line)) {
      const size_t space = line.find(' ');
      shifted += std::to_string(start + std::stoull(line.substr(0, space))) + line.substr(space) + "\n";
    }
    std::string error;
    ASSERT_TRUE(game.Input().LoadScript(shifted, error)) << error;
    PlayTo(start + frames);
  }
  void Frames(uint64_t frames) { PlayTo(game.FrameCount() + frames); }
  // Characters typed, as the script's "type" sends them (which takes no '#').
  void Type(const std::string& text) {
    constexpr uint32_t kWmChar = 0x0102;
    for (const char c : text) game.Input().Send(kWmChar, static_cast<unsigned char>(c));
    Frames(3);
  }
  // The cursor on a canvas point, a click there.
  void TapAt(float x, float y) {
    testsupport::CursorAt(x, y)(game);
    Play("0 click left", 4);
  }
  // The cursor on a text the last frame drew, a click there.
  void TapText(const std::string& text) {
    testsupport::CursorOnText(text)(game);
    Play("0 click left", 4);
  }
  // A screen change as a tap in the phone makes it, animated.
  void Open(ScreenId screen) {
    PhoneShell::GoToScreen(screen);
    Frames(15);
  }
};

// The session's own screen in the router in place of the Weather app's, as the router's
// tests put theirs in.
void ProcessStateWeather() { PhoneCanvas::FillRect(0, 0, 320, 480, 0xFF203040); }

// The asset pack the plug-in carries: the browser's pages and the signal grid.
std::vector<uint8_t> ProcessStatePack() {
  const std::vector<uint8_t> pages = webpack::Write(
      {testsupport::WebPage("www.ostrelle.sa", "Home"), testsupport::WebPage("www.ostrelle.sa/news", "News")}, 2);
  return testsupport::OpakBytes({{"ostrelle-web.dat", std::string(pages.begin(), pages.end())},
                                 {"ostrelle-signal.bin", testsupport::SignalGridOfLevel(0)}});
}

// The whole plug-in started (the trainer and the maps thread with it, which no reset covers:
// hence a game process of its own), played through every app, the game ended, the resets.
TEST(ProcessState, ASessionLeavesEveryRecordAsAFreshOneAfterTheResets) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    {
      const testsupport::TempDir temp;  // where the pack is unpacked
      const testsupport::ScopedEnv tempFolder{"TMPDIR", temp.Path()};
      testsupport::HeldCrop crop;  // the photo's crop still running when the game ends
      PhoneScreens::Set(ScreenId::Weather, ProcessStateWeather);
      ResetsSession s("[Icons]\nNotes=note.png\n", [](sim::SimGame& game) {
        std::string error;
        EXPECT_TRUE(sim::SimArcadeTextures::Write(game.Process().GameDir(), error)) << error;
        testsupport::WriteBands(game.Process().GameDir() + "note.png", 8, 8, {}, {0xFF40A040});
        game.Process().SetPluginResource(AssetBundle::kPackResourceId, ProcessStatePack());
      });
      s.Play("0 press P", 40);  // out on the lock screen, made ready
      s.Open(ScreenId::Home);
      s.Open(ScreenId::Calculator);
      s.Type("12+30");
      s.Open(ScreenId::NewMessage);
      s.Type("5550101");
      s.Play("0 press Enter", 3);  // on to the message
      s.Type("On my way");
      s.Open(ScreenId::Notes);
      s.TapAt(294, 42);  // a new note
      s.Type("Meet at Grove");
      s.Open(ScreenId::Radio);
      s.TapText("K-DST");
      s.Open(ScreenId::Keypad);
      s.Type("*#31590#");
      s.Play("0 press Enter", 20);  // the trainer's dial code
      s.TapText("Get a Weapon");
      s.Open(ScreenId::Games);
      s.TapAt(40, 100);  // Zarozir
      s.Play("0 down Left\n10 up Left\n12 press Escape", 20);
      s.Open(ScreenId::Calendar);
      s.Open(ScreenId::Contacts);
      s.TapText("Big Smoke");
      s.Open(ScreenId::Maps);
      s.Open(ScreenId::BrowserPage);
      s.Frames(30);  // the page loads
      s.Open(ScreenId::CameraRoll);
      s.Open(ScreenId::Settings);
      s.TapText("Text Tone");
      s.Open(ScreenId::Stocks);
      s.TapAt(100, 133);  // the second stock
      s.Open(ScreenId::Weather);
      s.Open(ScreenId::SaveGame);
      s.Play("0 press Enter\n3 press P", 15);  // saved, and out again before it is down
      s.Open(ScreenId::Keypad);
      s.Type("555");
      s.Open(ScreenId::Home);
      s.TapAt(120, 62);  // the camera
      s.Frames(30);
      s.Play("0 click left", 30);  // a picture taken
      PhoneDraw::PushClip(0, 0, 10, 10);  // the game ends inside a HUD frame
    }
    for (const ResetRecord& record : kResetRecords) {
      EXPECT_FALSE(record.fresh()) << record.name << " is as a fresh one after the session: it changes nothing there";
    }
    testsupport::ResetPhoneProcess();
    for (const ResetRecord& record : kResetRecords) {
      EXPECT_TRUE(record.fresh()) << record.name << " is not as a fresh one after the resets";
    }
  });
}

}  // namespace
