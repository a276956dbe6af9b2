// Every screen of the router's table (Apps().screens, plugin/PhoneAppTable.cpp) walked in one
// session of the whole plug-in: entered as a player enters it, warmed, then held to the rule
// that a frame of the phone - its frame update and its HUD draw - allocates nothing once warm.
// The walk takes its screens from the table, so a screen added there is walked without a test
// written for it.
//
// The phone has something to show on every screen: the build's asset pack (its sprites, the
// browser's pages, the signal grid), photos in the gallery, the standalone radar plug-in's map
// and a data file's worth of contacts, texts, recent calls, notes and today's events. A screen
// that shows what the screen before it chose (a contact's card, a conversation, a photo, a
// note or an event) is given the first of them; the camera is switched on, as its icon does.
// A screen that leaves itself while warm (it found nothing to show) fails the walk by name:
// give it its choice below. Two screens read the gallery's folders again every 3 s and may
// allocate in that frame (kRefreshes); no other frame of any screen may.
//
// A second walk gives the store texts of a megabyte and holds every screen's frame to what
// its counts of its work saw of them: it touches no more of them than it counted.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "benchmarks/AllocationCounter.h"
#include "benchmarks/ReadWatch.h"
#include "data/PhoneStore.h"
#include "phone/apps/CalendarApp.h"
#include "phone/apps/CameraApp.h"
#include "phone/apps/ContactsApp.h"
#include "phone/apps/MessagesApp.h"
#include "phone/apps/NotesApp.h"
#include "phone/apps/PhotosApp.h"
#include "phone/shell/PhoneApps.h"
#include "phone/shell/PhoneFrame.h"
#include "phone/shell/PhoneHud.h"
#include "phone/shell/PhoneShell.h"
#include "phone/shell/PhoneState.h"
#include "phone/shell/ScreenPainter.h"
#include "radar3d/MapsSetup.h"
#include "sim/SimArcadeTextures.h"
#include "sim/SimFrontendTextures.h"
#include "sim/SimImaging.h"
#include "sim/SimRadarPlugin.h"
#include "sim/SimRender.h"
#include "tests/native/ScopedProcess.h"
#include "tests/native/phone/shell/PhoneSession.h"
#include "trainer/menu/TrainerMenu.h"

namespace {

constexpr uint32_t kWalkFrameMs = 33;
// Frames on a screen before its frames are counted: the change's 330 ms, pictures from their
// worker, the map a tile a frame, the browser's page at the signal's pace.
constexpr int kWarmFrames = 150;
// Frames counted: three seconds, past three minutes of the game's clock (a second each), so
// the status bar's time turns among them.
constexpr int kCountedFrames = 90;

const char* const kThreadNumber = "5550142";

// Screens that list a folder again now and then, so that a photo taken meanwhile shows: that
// frame reads the folder and allocates. Each may allocate in one frame of so many, and in
// one more where the count cuts a period short.
struct EveryScreenRefresh {
  ScreenId screen;
  int everyFrames;
};
const EveryScreenRefresh kRefreshes[] = {
    {ScreenId::CameraRoll, 90},      // the gallery's folders, every 3 s
    {ScreenId::ContactPicture, 90},  // the same, for the picture picker's photos
};

// How many of the counted frames may allocate on the screen.
int EveryScreenAllowed(ScreenId screen) {
  for (const EveryScreenRefresh& refresh : kRefreshes) {
    if (refresh.screen == screen) return kCountedFrames / refresh.everyFrames + 1;
  }
  return 0;
}

// The game's side of a frame: the system's clock and the game's own millisecond timer move
// on, the game's clock turns a minute a second as the game's does, and the frame's display list
// starts empty.
void EveryScreenNextFrame(sim::SimGame& game) {
  static uint32_t frame = 0;
  ++frame;
  game.Clock().AdvanceClock(kWalkFrameMs);
  game.Poke32(HostAddress::GameTimerMs, game.Peek32(HostAddress::GameTimerMs) + kWalkFrameMs);
  const uint32_t minutes = 12 * 60 + frame * kWalkFrameMs / 1000;
  game.World().SetGameClock(1, static_cast<uint8_t>(minutes / 60 % 24), static_cast<uint8_t>(minutes % 60));
  game.Draw().BeginFrame();
}

// The phone's two callbacks, as the game's frame calls them.

void EveryScreenPhoneFrame() {
  PhoneFrame::Update();
  PhoneHud::Draw();
}

// A frame outside the count: the threads it woke (the picture worker) finish before the next.
void EveryScreenWarmFrame(sim::SimGame& game) {
  EveryScreenNextFrame(game);
  EveryScreenPhoneFrame();
  game.Clock().WaitUntilThreadsAsleep();
}

// The folder as the runner lays it: the build's pack and the trainer's icons as the plug-in's
// resources, the game's stand-in dictionaries, five photos in the gallery; the standalone
// radar plug-in, whose map comes at once.
void EveryScreenLayGame(sim::SimGame& game) {
  game.Process().SetPluginResourceFromFile(1, OSTRELLE_PACK_FILE);
  game.Process().SetPluginResourceFromFile(102, OSTRELLE_WEAPON_ICONS);
  const std::string folder = game.Process().GameDir();
  std::filesystem::create_directories(folder + "models");
  std::filesystem::copy_file(OSTRELLE_HUD_ICONS, folder + "models/hud.txd");
  std::string error;
  EXPECT_TRUE(sim::SimArcadeTextures::Write(folder, error)) << error;
  EXPECT_TRUE(sim::SimFrontendTextures::Write(folder, error)) << error;
  const std::string gallery = game.Process().UserDir() + "/Gallery/";
  std::filesystem::create_directories(gallery);
  for (int i = 1; i <= 5; ++i) {
    const int width = i % 3 ? 405 : 960, height = 540;
    sim::WriteJpeg(gallery + "gallery_" + std::to_string(i) + ".jpg", width, height,
                   sim::MakePhoto(width, height, static_cast<uint32_t>(i)));
  }
  sim::SimRadarPlugin::Load(game, sim::SimRadarPlugin::Exports::Both);
}

// What a data file holds after some play: added contacts (one with a picture), texts both
// ways with two numbers, recent calls, notes and three events today; saved, as the apps save.
void EveryScreenFillStore() {
  PhoneStore& store = PhoneStore::Get();
  store.contacts = {{"Ryder", "5550199", "hud:radar_SWEET"}, {"Cesar", "5550123", ""}, {"Kendl", "5550177", ""}};
  PhoneStore::SortContacts();
  for (int i = 0; i < 12; ++i) {
    TextMessage text;
    text.number = i % 3 ? kThreadNumber : "5550123";
    text.text = i % 2 ? "Meet me at the Ten Green Bottles after dark, and bring the van this time" : "ok";
    text.outgoing = i % 2 == 0;
    text.delivered = true;
    text.read = i < 10;
    text.stamp = {static_cast<uint8_t>(1 + i % 7), static_cast<uint8_t>(8 + i), static_cast<uint8_t>(i * 4)};
    store.messages.push_back(text);
  }
  store.recentCalls = {{"5550123", true, {1, 9, 30}}, {"911", true, {1, 9, 12}}, {"5550199", false, {7, 22, 5}}};
  PhoneStore::Save();
  NotesApp::Save({"Things to do\nspray the tags on Grove Street", "Milk\nEggs", "Call Sweet about the meet"});
  const int32_t year = CalendarApp::GameYear(), month = CalendarApp::GameMonth();
  CalendarApp::SaveDay(year, month, CalendarApp::GameDay(year, month),
                       {"Gym with the Grove Street boys", "Pick up the lowrider", "Call Sweet"});
}

// How the walk enters a screen: as a tap elsewhere leads to it, the first thing it could show
// chosen where a screen shows what the one before it chose; the camera by its switch.
void EveryScreenEnter(ScreenId screen) {
  switch (screen) {
    case ScreenId::ContactCard:
      g_contacts.contactIndex = 0;
      break;
    case ScreenId::Conversation:
      g_messages.conversationNumber = kThreadNumber;
      break;
    case ScreenId::PhotoViewer:
      PhotosApp::ListGallery();
      g_gallery.viewerIndex = 0;
      break;
    case ScreenId::NoteEditor:
      g_notes.noteIndex = 0;
      g_notes.noteText = NotesApp::Load().front();
      break;
    case ScreenId::CalendarEvent: {
      const int32_t year = CalendarApp::GameYear(), month = CalendarApp::GameMonth();
      const int32_t day = CalendarApp::GameDay(year, month);
      g_calendar.calendarYear = year;
      g_calendar.calendarMonth = month;
      g_calendar.calendarDay = day;
      g_calendar.calendarEvent = 0;
      g_calendar.calendarText = CalendarApp::LoadDay(year, month, day).front();
      break;
    }
    case ScreenId::Camera:
      CameraApp::TurnOn(false);
      return;
    default:
      break;
  }
  PhoneShell::GoToScreen(screen);
}

// The whole plug-in started in the session, ready, the store filled by fill and the phone up
// in the hand: false, with the failure told, when it did not get there.
bool EveryScreenStart(testsupport::PhoneSession& s, void (*fill)()) {
  sim::SimGame& game = s.game;
  // The maps thread waits 2 s, then the set-up 5 s more: some 210 frames of the game.
  for (int frame = 0; frame < 400 && !(g_phone.madeReady && radar3d::SetupFinished() && TrainerMenu::IsReady());
       ++frame) {
    game.RunFrame();
  }
  if (!g_phone.madeReady || g_phone.phoneSlot < 0) {
    ADD_FAILURE() << "the phone was not made ready";
    return false;
  }
  if (!TrainerMenu::IsReady()) {
    ADD_FAILURE() << "the trainer's menu was not set up";
    return false;
  }
  // The simulated game keeps no records of what it was asked (they would grow every frame,
  // which the game's do not), nor copies of the pixels its device is handed.
  game.Script().KeepRecords(false);
  game.Device().Render().KeepRecords(false);
  game.Weather().KeepRecords(false);
  sim::SimRadarPlugin::KeepRecords(false);
  sim::SimRender::TheAdapter().ownKeepRecords = false;
  sim::SimRender::TheAdapter().copyPixels = false;
  fill();
  // Held in the hand for minutes of frames: a player's phone locks itself after two idle ones.
  PhoneStore::Get().values.insert_or_assign("autolock", std::string(1, '0'));
  PhoneFrame::Open();
  PhoneFrame::Focus();
  for (int i = 0; i < 40; ++i) EveryScreenWarmFrame(game);
  if (g_phone.raise != 1.0f) {
    ADD_FAILURE() << "the phone did not come up";
    return false;
  }
  return true;
}

// The walk, in a session of the whole plug-in whose store fill filled: each screen of the
// table entered and warmed, then handed to visit; a screen the phone does not show once warm
// fails the walk by name. Fresh game processes stay where a session starts the whole plug-in
// (its start-up, the trainer's hooks, the maps thread).
void EveryScreenWalk(void (*fill)(), const std::function<void(sim::SimGame&, const AppScreen&)>& visit) {
  const testsupport::TempDir temp;  // where the pack is unpacked
  const testsupport::ScopedEnv tempFolder{"TMPDIR", temp.Path()};
  testsupport::PhoneSession s({}, EveryScreenLayGame);
  sim::SimGame& game = s.game;
  if (!EveryScreenStart(s, fill)) return;
  for (const AppScreen& row : Apps().screens) {
    const std::string name = ScreenIdName(row.id);
    EveryScreenEnter(row.id);
    for (int i = 0; i < kWarmFrames; ++i) EveryScreenWarmFrame(game);
    const std::string warm = PhoneHud::ShownScreen();
    if (warm == name) visit(game, row);
    if (g_phone.cameraOn) CameraApp::TurnOff(false);
    if (warm != name) {
      ADD_FAILURE() << name << ": the phone shows " << warm << " once warm: the walk did not reach the screen, or it"
                    << " left itself (give it what it shows in EveryScreenEnter)";
    }
  }
  EXPECT_TRUE(game.Faults().empty()) << game.Faults().front();
}

TEST(EveryScreen, AFrameOfThePhoneAllocatesNothingOnceWarm) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    EveryScreenWalk(EveryScreenFillStore, [](sim::SimGame& game, const AppScreen& row) {
      const std::string name = ScreenIdName(row.id);
      int allocating = 0, first = -1;  // the counted frames that allocated
      uint64_t firstCount = 0;
      for (int frame = 0; frame < kCountedFrames; ++frame) {
        EveryScreenNextFrame(game);
        const uint64_t before = AllocationCounter::Count();
        EveryScreenPhoneFrame();
        const uint64_t allocations = AllocationCounter::Count() - before;
        game.Clock().WaitUntilThreadsAsleep();
        if (!allocations) continue;
        ++allocating;
        if (first < 0) first = frame, firstCount = allocations;
      }
      EXPECT_LE(allocating, EveryScreenAllowed(row.id))
          << name << ": " << allocating << " of " << kCountedFrames << " frames allocated once warm; the first, counted frame "
          << first << ", asked for memory " << firstCount << " times";
      EXPECT_EQ(PhoneHud::ShownScreen(), name) << name << ": the screen left itself while counted";
    });
  });
}

// [SECTION] What a frame reads

// What a data file may hold that no screen shows whole: texts of a megabyte (a note of
// paragraphs and one of a single line, today's first event, a contact's name, a thread's
// newest text) and 5,000 texts of other numbers besides the walk's.
constexpr size_t kEveryScreenLongText = 1 << 20;

std::string EveryScreenLongText(const char* first, const char* piece) {
  std::string text = first;
  while (text.size() < kEveryScreenLongText) text += piece;
  return text;
}

void EveryScreenFillLongTexts() {
  EveryScreenFillStore();
  PhoneStore& store = PhoneStore::Get();
  store.contacts.push_back({EveryScreenLongText("Big Smoke", " and his order"), "5550166", ""});
  PhoneStore::SortContacts();
  std::vector<TextMessage> others;
  char number[16];
  for (int i = 0; i < 5000; ++i) {
    std::snprintf(number, sizeof number, "555%04d", 2000 + i % 300);
    others.push_back({.number = number, .text = "the van is outside", .outgoing = i % 2 == 0, .delivered = true,
                      .read = true, .stamp = {}});
  }
  store.messages.insert(store.messages.begin(), others.begin(), others.end());
  store.messages.push_back({.number = kThreadNumber,
                            .text = EveryScreenLongText("Listen", ", Ryder says the stash moved to the docks"),
                            .outgoing = false, .delivered = true, .read = false, .stamp = {2, 10, 0}});
  PhoneStore::Save();
  NotesApp::Save({EveryScreenLongText("Things to do", "\nspray the tags on Grove Street and Ganton, then the ones on "
                                                      "Idlewood, the Ballas' colours gone before the weekend"),
                  EveryScreenLongText("A line", " of the Ballas' tags on every wall"), "Milk\nEggs"});
  const int32_t year = CalendarApp::GameYear(), month = CalendarApp::GameMonth();
  CalendarApp::SaveDay(year, month, CalendarApp::GameDay(year, month),
                       {EveryScreenLongText("Gym", " with the Grove Street boys"), "Pick up the lowrider", "Call Sweet"});
}

// Every screen of the table with texts no screen shows whole: a frame's update and its draw
// touch no more of them than the frame's counts of its work say it read, by the pages they
// touched (ReadWatch::WatchPhoneTexts). Code that reads a text by itself (a search, a copy, a
// loop over the store's texts) reads it where no count sees it, and whole: an app reads a
// text's bytes through the kit's bounded calls, or counts what it reads.
TEST(EveryScreen, AFrameReadsNoMoreOfTheTextsThanItsCountsSee) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    EveryScreenWalk(EveryScreenFillLongTexts, [](sim::SimGame& game, const AppScreen& row) {
      const std::string name = ScreenIdName(row.id);
      // The update and the draw apart: the draw starts the kit's count of the frame anew.
      EveryScreenNextFrame(game);
      const ReadWatch::PhoneTextsRead update = ReadWatch::WatchPhoneTexts(PhoneFrame::Update);
      const ReadWatch::PhoneTextsRead draw = ReadWatch::WatchPhoneTexts(PhoneHud::Draw);
      game.Clock().WaitUntilThreadsAsleep();
      ASSERT_TRUE(update.watched && draw.watched) << "the texts could not be watched";
      EXPECT_LE(update.touched, update.counted) << name << ": the frame's update touched " << update.touched
                                                << " bytes of the texts where its counts saw " << update.counted;
      EXPECT_LE(draw.touched, draw.counted) << name << ": the frame's draw touched " << draw.touched
                                            << " bytes of the texts where its counts saw " << draw.counted;
    });
  });
}

}  // namespace
