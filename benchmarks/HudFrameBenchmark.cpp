// One game frame of the phone, out and focused, as the game's thread pays for it: the frame
// update (PhoneFrame::Update) and the HUD draw (PhoneHud::Draw), in the benchmarks' world
// (the plug-in started as in the game, the phone made ready with its own texture set, the
// flat handset lit by its shader on the game's recording device), the mouse resting over
// the screen. The game's clock, the start of its frame and, where CJ walks, his step are its
// own book-keeping, timed apart and taken off the figure. A screen per case, with real
// content:
//   HudFrame/home             the home screen: under 50 us;
//   HudFrame/home/50000       the same with 50,000 texts in the store, read from the data
//                             file, its badge counting the unread: under 50 us;
//   HudFrame/contacts/N       the contact list with N contacts added (10, 100, 1,000 and
//                             10,000, as a data file may hold: nothing caps them), the
//                             settings' own beside them,
//   HudFrame/conversation     a thread of 128 texts,
//   HudFrame/calendar         a month with three events every day,
//   HudFrame/note             the editor on a note of 2,000 characters,
//   HudFrame/note/20000       the editor on a stored note of 20,000 characters in paragraphs
//                             of a few hundred (a data file caps no note),
//   HudFrame/note/2MB         the same note to 2,000,000 characters: the page costs what
//                             it shows, whatever the note's length,
//   HudFrame/note/line2MB     the editor on a stored note of one paragraph of 2,000,000
//                             characters of words, no line break,
//   HudFrame/note/word2MB     the same of one word, no blank,
//   HudFrame/note/emoji1MB    the same of a megabyte of four-byte letters, no blank (the
//                             game's font has none of them): each page costs what it shows,
//   HudFrame/notes/line2000   the Notes list, its first note one line of 2,000 characters,
//   HudFrame/notes/line2MB    the same, the line 2,000,000 characters long,
//   HudFrame/messages/5000    the Text list of 5,000 texts from 200 numbers, read from the
//                             data file (nothing caps them there),
//   HudFrame/messages/5000/changed  the same, each frame timed the one after a text arrives
//                             (the oldest going: the store keeps 5,000), the text stored
//                             outside the time, what the phone does with it timed,
//   HudFrame/conversation/others50000  the thread of 128 texts among 50,000 of other numbers,
//   HudFrame/conversation/50000  a thread of 50,000 texts, opened at its end (each laid
//                             out a frame's lines at a time: timed once it is whole),
//   HudFrame/conversation/1MB the thread of 128 texts, its newest one a megabyte of words
//                             (opened at its end, the bubble fills the screen),
//   HudFrame/conversation/opened  each frame the one that opens the thread of 128 texts from
//                             the list, the phone having shown another thread before,
//   HudFrame/conversation/opened/10MB  the same, its newest text ten megabytes of words,
//   HudFrame/conversation/opened/50000  the same with a thread of 50,000 texts,
//   HudFrame/conversation/opened/again  each frame the one after the thread's number is
//                             typed as a new message's, another number typed before it,
//   HudFrame/conversation/layout/50000, /500000, /1MB, /10MB  a thread of 50,000 or 500,000
//                             texts, or of 128 whose newest is one or ten megabytes of
//                             words, opened and laid out whole: its worst frame,
//   HudFrame/conversation/top/50000, /500000, /1MB, /10MB, /128x1MB  the same flicked up
//                             from the frame that opens it until its oldest text shows
//                             (128x1MB: 128 texts of a megabyte): its worst frame, and no
//                             more frames than over the thread laid out whole,
//   HudFrame/home/50000/saved, HudFrame/home/500000/saved  the home screen, each frame the
//                             one after a setting was saved, 50,000 and 500,000 texts in
//                             the store (under 50 us),
//   HudFrame/messages/50000/saved, HudFrame/messages/500000/saved  the Text list the same,
//   HudFrame/messages/50000/deleted, HudFrame/messages/500000/deleted  the Text list, each
//                             frame the one after its first conversation was deleted, as
//                             many texts stored besides,
//   HudFrame/photo            the viewer on a photo of the gallery,
//   HudFrame/browser          the browser on the tallest page of the shipped pack, loaded,
//   HudFrame/maps             Maps with the live map of the town around CJ standing still
//                             (the radar's kept picture answers every frame),
//   HudFrame/maps/walking     the same with CJ walking, 0.23 units a frame round a circle
//                             inside the tiles the map holds: the map follows him, so the
//                             radar renders the view again every frame:
//                             each under 150 us, the busiest phone screen's goal;
//   HudFrame/3d               the home screen on the 3D handset (its model and textures, its
//                             screen, glass and bend targets, the model pass and the outline),
//                             in a fresh process whose world has the 3D handset: under 150 us.
// Each must allocate nothing once warm, and each checks that its last frame drew what one of
// the last second of warm frames drew (a caret blinks): as many display-list items, of the
// same kinds in the same order (benchmarks/WarmFrames.h); and Maps with CJ walking, that the
// last frame's map was rendered whole where he stood then. Each case of a screen of texts
// (the home screen, the note editor, the Notes and Text lists, a thread) holds one more frame
// to its screen's bound of work and to the texts it touched (TextsCounted). The recording
// device keeps no records (they would grow with every frame, which the game's device does
// not); what it still costs - a state block's capture is a copy of every state it keeps - is
// in the figures. The frames that open a thread lay it out, which allocates its bubbles
// (counted, not failed), and draw what an opening frame shows: each checks that it drew the
// thread's end, laying out no more than its share.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "benchmarks/AllocationCounter.h"
#include "benchmarks/BenchWorld.h"
#include "benchmarks/FreshProcess.h"
#include "benchmarks/Goals.h"
#include "benchmarks/ReadWatch.h"
#include "benchmarks/TextScreenWork.h"
#include "benchmarks/WarmFrames.h"
#include "data/MessageIndex.h"
#include "data/PhoneStore.h"
#include "host/ExecutableCheck.h"
#include "host/GameState.h"
#include "phone/apps/CalendarApp.h"
#include "phone/apps/InternetApp.h"
#include "phone/apps/MapsApp.h"
#include "phone/apps/MessagesApp.h"
#include "phone/apps/NotesApp.h"
#include "phone/apps/PagePack.h"
#include "phone/apps/PhotosApp.h"
#include "phone/apps/SettingsApp.h"
#include "phone/apps/ThreadLayout.h"
#include "phone/kit/PhoneDraw.h"
#include "phone/shell/Handset.h"
#include "phone/shell/Phone3DRenderer.h"
#include "phone/shell/PhoneFrame.h"
#include "phone/shell/PhoneHud.h"
#include "phone/shell/PhoneShell.h"
#include "phone/shell/PhoneState.h"
#include "radar3d/PhoneMap.h"
#include "trainer/menu/TrainerMenu.h"

namespace {

constexpr uint32_t kFrameMs = 33;
// The warm frames a timed frame is held against: a second of them.
constexpr int kWarmShown = 30;

// What the game does in a frame before the phone's callbacks besides its clock and its
// display list, per case: CJ takes a step, say. Null when nothing.
using GameStep = void (*)(sim::SimGame&);

// The game's side of a frame: its clock moves on, its world takes its step and its frame's
// display list starts empty.
void NextFrame(sim::SimGame& game, GameStep step = nullptr) {
  game.Clock().AdvanceClock(kFrameMs);
  if (step) step(game);
  game.Draw().BeginFrame();
}

// The phone's two callbacks, as the game's frame calls them.
void PhoneFrameNow() {
  PhoneFrame::Update();
  PhoneHud::Draw();
}

// A frame played outside the time: the threads the phone woke (the picture worker) finish
// their work before the next, as in the runner.
void WarmFrame(sim::SimGame& game, GameStep step = nullptr) {
  NextFrame(game, step);
  PhoneFrameNow();
  game.Clock().WaitUntilThreadsAsleep();
}

// The phone out, focused, on the screen, up in the hand; the mouse over its screen. Held in
// the hand for minutes of frames: the player's phone locks itself after two idle ones, so
// this one never does.
bool PhoneOutOn(sim::SimGame& game, ScreenId screen) {
  TrainerMenu::Close();
  PhoneStore::Get().values.insert_or_assign("autolock", std::string(1, '0'));
  if (!g_phone.out) PhoneFrame::Open();
  if (!g_phone.focused) PhoneFrame::Focus();
  g_phone.screen = screen;
  for (int i = 0; i < 40; ++i) WarmFrame(game);
  return g_phone.out && g_phone.focused && g_phone.raise == 1.0f;
}

// [SECTION] Content

// count contacts added, as a data file holds them: sorted once, as its load sorts them.
void Contacts(int count) {
  PhoneStore& store = PhoneStore::Get();
  store.contacts.clear();
  const char* first[] = {"Ada", "Big", "Cesar", "Denise", "Emmet", "Frank", "Gloria", "Hector", "Iris", "Jethro"};
  for (int i = 0; i < count; ++i) {
    char name[48], number[16];
    std::snprintf(name, sizeof name, "%s %sson %02d", first[i % 10], first[i / 10 % 10], i);
    std::snprintf(number, sizeof number, "555%04d", 1000 + i % 9000);
    store.contacts.push_back({name, number, i % 3 ? "" : "hud:radar_SWEET"});
  }
  PhoneStore::SortContacts();
}

const char* const kThreadNumber = "5550142";

// A thread of count texts, the two sides in turn, most of them of two lines.
void ThreadOfTexts(int count) {
  PhoneStore& store = PhoneStore::Get();
  store.messages.clear();
  for (int i = 0; i < count; ++i) {
    TextMessage text;
    text.number = kThreadNumber;
    char words[96];
    std::snprintf(words, sizeof words,
                  i % 3 ? "Meet me at the Ten Green Bottles after dark, and bring the van this time. Text %d" : "ok %d", i);
    text.text = words;
    text.outgoing = i % 2 == 0;
    text.delivered = true;
    text.stamp = {static_cast<uint8_t>(1 + i % 7), static_cast<uint8_t>(i % 24), static_cast<uint8_t>(i % 60)};
    store.messages.push_back(text);
  }
  g_messages.conversationNumber = kThreadNumber;
}

void LongThread() { ThreadOfTexts(128); }

// Three events on every day of the month the calendar opens on (today's).
void MonthOfEvents() {
  const int32_t year = CalendarApp::GameYear(), month = CalendarApp::GameMonth();
  StoreValues& values = PhoneStore::Get().values;
  for (int32_t day = 1; day <= CalendarApp::DaysInMonth(year, month); ++day) {
    char events[96];
    std::snprintf(events, sizeof events, "Pick up the lowrider at %d\nGym with the Grove Street boys\nCall Sweet",
                  day % 12 + 1);
    values[CalendarApp::DayKey(year, month, day)] = events;
  }
  g_calendar.calendarShown = false;
}

void LongNote() {
  std::string note = "Things to do before the weekend\n";
  while (note.size() < 1990) note += "buy spray paint for the tags on Grove Street, ";
  note.resize(2000);
  g_notes.noteIndex = -1;
  g_notes.noteText = note;
}

void GalleryPhoto() {
  PhotosApp::ListGallery();
  g_gallery.viewerIndex = 1;
}

// The tallest page of the pack, loaded through to its last step.
void TallestPage() {
  int32_t tallest = 0;
  for (int32_t i = 0; i < PagePack::PageCount(); ++i) {
    if (PagePack::Page(i).height > PagePack::Page(tallest).height) tallest = i;
  }
  InternetApp::Navigate(tallest);
}

void LiveMap() {
  g_mapView.mapViewReady = false;
  g_mapView.mapFollow = true;
}

// CJ walking: a new position every frame, 0.23 units on from the last (a walk's pace at 30
// frames a second), round a circle of 40 units about a point 40 units west of where he
// stood, facing where he goes; the warm frames take him once round, so that every tile the
// view needs on the way is loaded before the timed ones.
constexpr float kWalkStep = 0.23f;
constexpr float kWalkRadius = 40.0f;
struct Walk {
  float centreX = 0, centreY = 0, z = 0, angle = 0;
  float x = 0, y = 0;  // where he stands now
};
Walk g_walk;

void WalkingMap() {
  LiveMap();
  sim::SimWorld& world = BenchWorld::Game().World();
  float x = 0, y = 0, z = 0;
  world.EntityPosition(world.PlayerPed(), x, y, z);
  g_walk = {x - kWalkRadius, y, z, 0, x, y};
}

void Step(sim::SimGame& game) {
  g_walk.angle += kWalkStep / kWalkRadius;
  g_walk.x = g_walk.centreX + kWalkRadius * std::cos(g_walk.angle);
  g_walk.y = g_walk.centreY + kWalkRadius * std::sin(g_walk.angle);
  game.World().SetPlayerPosition(g_walk.x, g_walk.y, g_walk.z);
  // Going anticlockwise, he faces (-sin, cos) of his angle round the circle: that heading.
  game.World().SetEntityHeading(game.World().PlayerPed(), g_walk.angle);
}

// Walked back to where he stood: the other cases find him there.
void StopWalking(sim::SimGame& game) {
  game.World().SetPlayerPosition(g_walk.centreX + kWalkRadius, g_walk.centreY, g_walk.z);
  game.World().SetEntityHeading(game.World().PlayerPed(), 0.0f);
}

// Whether the screen shows what the case is about once warm.
bool PhotoShown() { return g_gallery.viewerPicture.texture != 0; }
bool PageShown() { return g_browser.pageIndex >= 0 && InternetApp::LoadProgress() >= 1.0f && PagePack::TileCount() > 0; }
bool MapShown() { return radar3d::PhoneMapCache::Get().complete; }

// The last frame's map was rendered whole where CJ stood then: the map followed him.
const char* MapFollowedCj() {
  const radar3d::PhoneMapCache& map = radar3d::PhoneMapCache::Get();
  if (!map.complete) return "the map lost its tiles";
  if (map.request.x != g_walk.x || map.request.y != g_walk.y) return "the map did not follow CJ";
  return nullptr;
}

struct Screen {
  ScreenId id;
  std::function<void()> fill;
  bool (*shown)() = nullptr;
  double goalUs = 0.0;
  GameStep step = nullptr;  // the game's side of each frame besides its clock and list
  // What the timed frames must have done besides drawing a warm frame's items: null when
  // they did, else why not.
  const char* (*done)() = nullptr;
  void (*after)(sim::SimGame&) = nullptr;  // puts the world back
  // A change of the texts before each timed frame, for the frame after it: what the store
  // does (a text stored, the oldest dropped) outside the time, then what the phone does with
  // it (saving, and whatever follows the save) timed with the frame by the thread's clock.
  void (*edit)() = nullptr;
  void (*told)() = nullptr;
  // The timed frames are each the one that opens a thread: laying it out makes its bubbles
  // (their allocations are counted, not failed) and it draws what the opening shows, not what
  // a warm frame does; the check (done) says what it must have drawn.
  bool opens = false;
  // Frames before the timed ones at most, for the content to show, and more once it shows (a
  // thread laid out over many frames scrolled as it grew: its scroll bar fades first);
  // iterations fixed (0 for the library's choice), where the change before each frame costs
  // far more than the frame.
  int mostWarm = 300;
  int settle = 0;
  int iterations = 0;
  // For a screen of texts: the most its frame does by its counts (benchmarks/TextScreenWork.h),
  // held once more after the timed frames (TextsCounted). Null when the case holds none.
  const TextScreenWork::Bound* texts = nullptr;
};

// [SECTION] What a frame of texts counts

// One more frame of the case after the timed ones, as they were made (a change before it
// where they had one), its update and its draw watched apart (the draw starts the kit's count
// anew): null when its counts are within the screen's bound and saw all it read, by the pages
// of the texts it touched (ReadWatch::WatchPhoneTexts), else why not.
const char* TextsCounted(sim::SimGame& game, const Screen& screen) {
  const TextScreenWork::Bound& bound = *screen.texts;
  if (screen.edit) screen.edit();
  NextFrame(game, screen.step);
  const uint64_t lookedBefore = MessageIndex::TextsLooked();
  const ReadWatch::PhoneTextsRead update = ReadWatch::WatchPhoneTexts([&screen] {
    if (screen.told) screen.told();
    PhoneFrame::Update();
  });
  const ReadWatch::PhoneTextsRead draw = ReadWatch::WatchPhoneTexts(PhoneHud::Draw);
  const PhoneDraw::Work work = PhoneDraw::FrameWork();
  const uint64_t looked = MessageIndex::TextsLooked() - lookedBefore;
  game.Clock().WaitUntilThreadsAsleep();
  static char why[160];
  const auto over = [](const char* what, uint64_t done, uint64_t most) {
    std::snprintf(why, sizeof why, "the frame%s: %llu where %llu", what, static_cast<unsigned long long>(done),
                  static_cast<unsigned long long>(most));
    return why;
  };
  if (!update.watched || !draw.watched) return "the texts could not be watched";
  if (update.touched > update.counted) {
    return over("'s update touched more bytes of texts than its counts saw", update.touched, update.counted);
  }
  if (draw.touched > draw.counted) {
    return over("'s draw touched more bytes of texts than its counts saw", draw.touched, draw.counted);
  }
  if (work.bytesRead > bound.most.bytesRead) {
    return over(" read more bytes of texts than its screen shows", work.bytesRead, bound.most.bytesRead);
  }
  if (work.linesLaidOut > bound.most.linesLaidOut) {
    return over(" laid out more lines than its screen shows", work.linesLaidOut, bound.most.linesLaidOut);
  }
  if (work.draws > bound.most.draws) {
    return over(" asked for more draws than its screen shows", work.draws, bound.most.draws);
  }
  if (looked > bound.mostLooked) return over(" looked at more texts than its screen shows", looked, bound.mostLooked);
  return nullptr;
}

void HudFrame(benchmark::State& state, const Screen& screen) {
  sim::SimGame& game = BenchWorld::Game();
  if (!BenchWorld::Problem().empty()) return state.SkipWithError(BenchWorld::Problem().c_str());
  benchsupport::Goal(state, screen.goalUs);
  if (screen.fill) screen.fill();
  if (!PhoneOutOn(game, screen.id)) return state.SkipWithError("the phone did not come out");
  // Pictures come from the worker a frame or more later, the map a tile a frame.
  for (int i = 0; i < screen.mostWarm && screen.shown && !screen.shown(); ++i) WarmFrame(game, screen.step);
  if (screen.shown && !screen.shown()) return state.SkipWithError("the screen's content did not show");
  // More frames: the screen's lists and buffers grow to their size (and a walk goes once
  // round, loading what it passes).
  const int warm = (screen.step ? static_cast<int>(2 * 3.14159265f * kWalkRadius / kWalkStep) + 1 : 30) + screen.settle;
  for (int i = 0; i < warm - kWarmShown; ++i) WarmFrame(game, screen.step);
  // What the last warm frames drew, a second of them: a caret blinks, a clock turns.
  static benchsupport::WarmFrames warmFrames;
  benchsupport::ForgetWarmFrames(warmFrames);
  for (int i = 0; i < kWarmShown; ++i) {
    WarmFrame(game, screen.step);
    benchsupport::NoteWarmFrame(warmFrames, game.Draw().List());
  }
  uint64_t allocations = 0, frames = 0;
  if (screen.edit) {
    // The store's side of the change and the game's book-keeping are left out of the time;
    // the allocations counted are the frame's alone (storing a text makes its strings).
    for (auto _ : state) {
      screen.edit();
      NextFrame(game, screen.step);
      const double start = FreshProcess::ThreadSeconds();
      screen.told();
      const uint64_t before = AllocationCounter::Count();
      PhoneFrameNow();
      allocations += AllocationCounter::Count() - before;
      state.SetIterationTime(FreshProcess::ThreadSeconds() - start);
      ++frames;
    }
  } else {
    benchsupport::Bookkeeping(state, [&game, &screen] { NextFrame(game, screen.step); });
    for (auto _ : state) {
      NextFrame(game, screen.step);
      const uint64_t before = AllocationCounter::Count();
      PhoneFrameNow();
      allocations += AllocationCounter::Count() - before;
      ++frames;
    }
  }
  const bool drewAsWarm = screen.opens || benchsupport::DrewAsWarm(warmFrames, game.Draw().List());
  const char* undone = screen.done ? screen.done() : nullptr;
  state.counters["items"] = static_cast<double>(game.Draw().List().items.size());
  if (const char* uncounted = screen.texts ? TextsCounted(game, screen) : nullptr; !undone) undone = uncounted;
  const bool stayed = g_phone.out && g_phone.screen == screen.id;
  PhoneFrame::PutAway();
  if (screen.after) screen.after(game);
  if (screen.opens) {
    state.counters["allocations/frame"] = frames ? static_cast<double>(allocations) / static_cast<double>(frames) : 0.0;
  } else {
    benchsupport::SteadyAllocations(state, allocations, frames);
  }
  if (!stayed) state.SkipWithError("the phone left the screen");
  if (!drewAsWarm) state.SkipWithError("the frames did not draw what a warm frame draws");
  if (undone) state.SkipWithError(undone);
}

void Register(const char* name, Screen screen) {
  benchmark::internal::Benchmark* registered =
      benchmark::RegisterBenchmark(name, [screen](benchmark::State& state) { HudFrame(state, screen); });
  registered->Unit(benchmark::kMicrosecond);
  if (screen.edit) registered->UseManualTime();
  if (screen.iterations > 0) registered->Iterations(screen.iterations);
}

// A case of a screen of texts, its frames held to the bound.
void RegisterTexts(const char* name, Screen screen, const TextScreenWork::Bound& bound) {
  screen.texts = &bound;
  Register(name, screen);
}

const bool kRegistered = [] {
  RegisterTexts("HudFrame/home", {ScreenId::Home, nullptr, nullptr, 50}, TextScreenWork::kHome);
  for (const int count : {10, 100, 1000, 10000}) {
    const std::string name = "HudFrame/contacts/" + std::to_string(count);
    Register(name.c_str(), {ScreenId::Contacts, [count] { Contacts(count); }, nullptr, 150, nullptr, nullptr,
                            [](sim::SimGame&) { Contacts(0); }});
  }
  RegisterTexts("HudFrame/conversation", {ScreenId::Conversation, LongThread, nullptr, 150}, TextScreenWork::kThread);
  Register("HudFrame/calendar", {ScreenId::Calendar, MonthOfEvents, nullptr, 150});
  RegisterTexts("HudFrame/note", {ScreenId::NoteEditor, LongNote, nullptr, 150}, TextScreenWork::kNoteEditor);
  Register("HudFrame/photo", {ScreenId::PhotoViewer, GalleryPhoto, PhotoShown, 150});
  Register("HudFrame/browser", {ScreenId::BrowserPage, TallestPage, PageShown, 150});
  Register("HudFrame/maps", {ScreenId::Maps, LiveMap, MapShown, 150});
  Register("HudFrame/maps/walking",
           {ScreenId::Maps, WalkingMap, MapShown, 150, Step, MapFollowedCj, StopWalking});
  return true;
}();

// [SECTION] Long texts
// A data file is the player's, and another program may write it: nothing caps a note's
// length or the texts it holds. Each frame must cost what the screen shows.

// What the frame drew: its display list, read once per check.
const sim::DrawItem* TextItem(const sim::DisplayList& list, bool (*match)(std::string_view)) {
  for (const sim::DrawItem& item : list.items) {
    if (item.op == sim::DrawOp::Text && match(list.Text(item))) return &item;
  }
  return nullptr;
}

constexpr const char* kNoteTitle = "Ledger for the week";
constexpr uint32_t kInk = 0xFF2A2A2A;  // the editor's ink

// Paragraphs of 400 to 500 characters of plain words under a title line, to size: the page
// shows the title, one whole paragraph and the start of the next, which runs on past the
// glass's bottom.
std::string LongNote(size_t size) {
  const char* const words[] = {"paint",  "the",   "lowrider", "before", "Sweet", "sees",  "it,",  "then",
                               "pick",   "up",    "Ryder",    "from",   "the",   "barber", "and", "drive"};
  std::string note = kNoteTitle;
  size_t word = 0;
  while (note.size() < size) {
    note += '\n';
    const size_t length = 400 + note.size() * 7 % 101;
    const size_t start = note.size();
    while (note.size() - start < length) {
      note += words[word++ % std::size(words)];
      note += ' ';
    }
    note.pop_back();
  }
  note.resize(size);
  return note;
}

// A note of kSize bytes made by kNote, stored and open in the editor.
template <std::string (*kNote)(size_t), size_t kSize>
void StoredNote() {
  const std::string note = kNote(kSize);
  PhoneStore::Get().values["note.0"] = note;
  g_notes.noteIndex = 0;
  g_notes.noteText = note;
}

// The lines of the editor's ink the last frame drew: how many, and the first one's text.
struct Ink {
  size_t lines = 0;
  std::string first;
};

Ink InkLines() {
  const sim::DisplayList list = BenchWorld::Game().Draw().List();
  Ink ink;
  for (const sim::DrawItem& item : list.items) {
    if (item.op != sim::DrawOp::Text || item.colour != kInk) continue;
    if (ink.lines++ == 0) ink.first = list.Text(item);
  }
  return ink;
}

// The editor drew the note's title line first and a line on every row of the page down to
// where the paragraphs stop starting (76 to 406, 22 apart): what a player reads.
const char* NoteShown() {
  const Ink ink = InkLines();
  if (ink.lines == 0 || ink.first != kNoteTitle) return "the editor did not draw the note's title line first";
  if (ink.lines < 16) return "the editor did not fill its page with the note";
  return nullptr;
}

// Notes of one paragraph that runs on far past the page, each its own way.
constexpr const char* const kParagraphWords[] = {"paint", "the",   "lowrider", "before", "Sweet",  "sees",
                                                 "it,",   "then",  "pick",     "up",     "Ryder",  "from",
                                                 "the",   "barber", "and",     "drive",  "south."};

// Plain words and single blanks to size, no line break.
std::string ParagraphOfWords(size_t size) {
  std::string note;
  for (size_t word = 0; note.size() < size; ++word) {
    note += kParagraphWords[word % std::size(kParagraphWords)];
    note += ' ';
  }
  note.resize(size);
  return note;
}

// The same words with no blank between them: one word, which the page must break.
std::string OneWord(size_t size) {
  std::string note;
  for (size_t word = 0; note.size() < size; ++word) note += kParagraphWords[word % std::size(kParagraphWords)];
  note.resize(size);
  return note;
}

// Four-byte letters (U+1F600, a smiling face) and nothing else: the game's font has none of
// them, so the game is handed nothing of the note.
std::string FourByteLetters(size_t size) {
  std::string note;
  while (note.size() < size) note += "\xF0\x9F\x98\x80";
  return note;
}

// The editor drew a line on each of the page's 19 rows down to the glass's bottom (76 to
// 472, 22 apart), the first what the game is handed of the note's start: the paragraph runs
// on past the glass.
const char* ParagraphFillsThePage() {
  const Ink ink = InkLines();
  if (ink.lines != 19) return "the editor did not draw a line on each row of its page";
  const std::string start = PhoneDraw::SafeText(std::string_view(g_notes.noteText).substr(0, 4096));
  if (!start.starts_with(ink.first)) return "the editor's first line is not the note's start";
  // A page's work, by the draw kit's count of the frame's: its 19 lines, each read a few times
  // (to wrap, make safe and print it) to its reach of some 1,100 bytes, whatever the note's
  // length or bytes.
  if (PhoneDraw::FrameWork().bytesRead > TextScreenWork::kNoteEditor.most.bytesRead) {
    return "the editor read more of the note than its page";
  }
  return nullptr;
}

// The note's first line, kSize characters of words, first in the list; a few short ones after.
template <size_t kSize>
void OneLineNoteFirst() {
  std::string line;
  while (line.size() < kSize) line += "spray the Ballas' tags on Grove Street and Ganton, ";
  line.resize(kSize);
  StoreValues& values = PhoneStore::Get().values;
  values["note.0"] = line;
  values["note.1"] = "Milk\nEggs";
  values["note.2"] = "Call Sweet about the meet";
  values["note.3"] = "Gym";
}

// Its title row shows the line's start cut with dots.
const char* LongTitleShown() {
  const sim::DisplayList list = BenchWorld::Game().Draw().List();
  const bool cut = TextItem(list, [](std::string_view text) {
    return text.starts_with("spray the Ballas") && text.ends_with("...") && text.size() < 100;
  });
  return cut ? nullptr : "the list did not show the long note's title cut to its row";
}

void NoNotes() {
  StoreValues& values = PhoneStore::Get().values;
  for (size_t n = 0; values.erase("note." + std::to_string(n)) != 0; ++n) {
  }
}

void NoStoredNotes(sim::SimGame&) { NoNotes(); }

// Texts from 200 numbers, written to the data file and read back from it as a start reads
// it (5,000 for the list, 50,000 for the home screen). The last 200 are one from each number,
// so the list's rows go in their order, newest first; the last 20 are unread, the incoming
// half of them counted on the home screen's badge. The record the world had comes back after
// the case.
constexpr size_t kNumbers = 200;
PhoneStore g_keptStore;
size_t g_texts = 0;    // the texts the file held
size_t g_arrived = 0;  // texts that arrived since, one from each number in turn

std::string NumberOf(size_t text) {
  char number[16];
  std::snprintf(number, sizeof number, "555%04zu", 1000 + text * 7 % kNumbers);
  return number;
}

// The file's text i of count.
TextMessage FileText(size_t i, size_t count) {
  TextMessage text;
  text.number = NumberOf(i);
  text.text = i % 5 ? "Meet me at the Ten Green Bottles after dark, and bring the van this time" : "ok";
  if (i % 50 == 0) {
    while (text.text.size() < 600) text.text += ", and tell Ryder to keep his mouth shut about the deal";
  }
  text.outgoing = i % 2 == 0;
  text.delivered = true;
  text.read = i + 20 < count;
  text.stamp = {static_cast<uint8_t>(1 + i % 7), static_cast<uint8_t>(i % 24), static_cast<uint8_t>(i % 60)};
  return text;
}

// The file's texts after its count of the 200 numbers' texts: one from each of as many other
// numbers, read (a conversation of one text each, the newest of them last).
std::string OneTextNumber(size_t i) {
  char number[16];
  std::snprintf(number, sizeof number, "556%04zu", i);
  return number;
}

void FileOfTexts(size_t count, size_t oneTextConversations) {
  g_keptStore = PhoneStore::Get();
  g_texts = count;
  g_arrived = 0;
  PhoneStore& store = PhoneStore::Get();
  store.messages.clear();
  for (size_t i = 0; i < count; ++i) store.messages.push_back(FileText(i, count));
  for (size_t i = 0; i < oneTextConversations; ++i) {
    TextMessage text;
    text.number = OneTextNumber(i);
    text.text = "Wrong number, homie";
    text.outgoing = false;
    text.delivered = true;
    store.messages.push_back(std::move(text));
  }
  PhoneStore::Save();
  PhoneStore::Load();
  PhoneStore::Get().values.insert_or_assign("autolock", std::string(1, '0'));
}

template <size_t kCount>
void ManyTexts() {
  FileOfTexts(kCount, 0);
}

// The list read all the texts, and its rows are the numbers newest first.
const char* ConversationsShown() {
  if (PhoneStore::Get().messages.size() != g_texts) return "the data file did not give back every text";
  const sim::DisplayList list = BenchWorld::Game().Draw().List();
  for (size_t row = 0; row < 6; ++row) {
    const std::string number = NumberOf(g_texts + g_arrived - 1 - row);
    bool shown = false;
    for (const sim::DrawItem& item : list.items) shown = shown || (item.op == sim::DrawOp::Text && list.Text(item) == number);
    if (!shown) return "the list did not show the conversations newest first";
  }
  return nullptr;
}

void KeptStore(sim::SimGame&) {
  PhoneStore::Get() = g_keptStore;
  PhoneStore::Save();
}

// The 5,000 texts of the file, a text arriving before every timed frame from the next
// number in turn, and the oldest going, as at the bound of what the phone keeps: the store
// keeps 5,000. Saving is held, so that a save counts the change and writes no file (the
// file's writing is the store's, not the frame's).
void ManyTextsArriving() {
  ManyTexts<5000>();
  PhoneStore::Get().savingHeld = true;
}

void TextArrives() {
  MessageIndex::Refresh();
  std::vector<TextMessage>& messages = PhoneStore::Get().messages;
  TextMessage text;
  text.number = NumberOf(g_texts + g_arrived++);
  text.text = "Where are you? The van is outside the Ten Green Bottles";
  text.outgoing = false;
  text.delivered = true;
  text.read = false;
  text.stamp = {3, 21, static_cast<uint8_t>(g_arrived % 60)};
  messages.push_back(std::move(text));
  messages.erase(messages.begin());
}

// As the Text app tells the index of a text it stored, and saves.
void ArrivalSaved() {
  MessageIndex::Appended(1);
  MessageIndex::Save();
}

// The home screen's badge on the Text icon counts the incoming texts not read.
const char* UnreadBadgeShown() {
  if (PhoneStore::Get().messages.size() != g_texts) return "the data file did not give back every text";
  size_t unread = 0;
  for (const TextMessage& text : PhoneStore::Get().messages) unread += !text.outgoing && !text.read;
  static std::string digits;
  digits = std::to_string(unread);
  const bool shown = unread > 0 && TextItem(BenchWorld::Game().Draw().List(),
                                            [](std::string_view text) { return text == digits; });
  return shown ? nullptr : "the home screen did not show the unread texts on its badge";
}

// The thread of 128 texts among 50,000 of 200 other numbers, spread between them; the record
// the world had comes back after the case.
constexpr size_t kOtherTexts = 50000;

void ThreadAmongOthers() {
  g_keptStore = PhoneStore::Get();
  LongThread();
  std::vector<TextMessage> thread = std::move(PhoneStore::Get().messages);
  std::vector<TextMessage>& messages = PhoneStore::Get().messages;
  messages.clear();
  const size_t every = (kOtherTexts + thread.size()) / thread.size();
  for (size_t i = 0, next = 0; i < kOtherTexts + thread.size(); ++i) {
    if (i % every == every - 1 && next < thread.size()) messages.push_back(std::move(thread[next++]));
    else messages.push_back(FileText(i, kOtherTexts));
  }
  PhoneStore::Save();
}

// The thread opened at its end: its newest text's last words on the screen.
const char* ThreadEndShown() {
  if (PhoneStore::Get().messages.size() != kOtherTexts + 128) return "the store lost texts";
  const sim::DisplayList list = BenchWorld::Game().Draw().List();
  const bool shown = TextItem(list, [](std::string_view text) { return text.ends_with("Text 127"); });
  return shown ? nullptr : "the thread did not show its newest text";
}

// A thread of 50,000 texts, saved as a file holds them; the record the world had comes back
// after the case.
constexpr int kLongThreadTexts = 50000;

void ThreadOfFiftyThousand() {
  g_keptStore = PhoneStore::Get();
  ThreadOfTexts(kLongThreadTexts);
  PhoneStore::Save();
}

// The thread opened at its end, its newest text's last words on the screen, all 50,000 texts
// laid out (its scroll's limit is their height); and the last frame, by the thread's count of
// its work, laid out none and placed no more bubbles than the screen meets and the bounds where
// a float's sum rounds (ThreadLayout::LastWork), rather than going through all of them.
const char* LongThreadShown() {
  if (PhoneStore::Get().messages.size() != static_cast<size_t>(kLongThreadTexts)) return "the store lost texts";
  if (ThreadLayout::Count() != static_cast<size_t>(kLongThreadTexts)) return "the thread did not lay out every text";
  if (g_phone.scrollLimit[ScreenId::Conversation] < 50.0f * kLongThreadTexts) return "the thread's height is not its texts'";
  const sim::DisplayList list = BenchWorld::Game().Draw().List();
  if (!TextItem(list, [](std::string_view text) { return text.ends_with("Text 49999"); })) {
    return "the thread did not show its newest text";
  }
  const ThreadLayout::Work& work = ThreadLayout::LastWork();
  if (work.laidOut != 0 || PhoneDraw::FrameWork().linesLaidOut != 0) return "a steady frame laid out a text";
  if (work.placed == 0 || work.placed > 34) return "the frame placed other bubbles than those its screen meets";
  return nullptr;
}

// The thread of 128 texts, the newest a megabyte of words from the other side, its last
// words its own.
constexpr const char* kLastWords = "and that is all I know about the deal at the Pig Pen";

void ThreadEndingInAMegabyte() {
  LongThread();
  TextMessage& newest = PhoneStore::Get().messages.back();
  newest.text.clear();
  while (newest.text.size() < (1u << 20)) newest.text += "Ryder says the Ballas moved the stash from Idlewood to the docks, ";
  newest.text += kLastWords;
  newest.outgoing = false;
}

// The thread opened at its end: the megabyte's last words are on the screen, and the frame
// asked the draw kit for what the screen shows (some 20 lines and their bubbles, a hundred
// draws and more), not for each of the megabyte's 30,000 lines.
const char* LastWordsShown() {
  const sim::DisplayList list = BenchWorld::Game().Draw().List();
  const bool shown = TextItem(list, [](std::string_view text) { return text.ends_with("at the Pig Pen"); });
  if (!shown) return "the thread did not show the long text's last words";
  if (PhoneDraw::FrameWork().draws > 300) return "the thread asked for more lines than its screen shows";
  return nullptr;
}

const bool kLongTextsRegistered = [] {
  using TextScreenWork::kNoteEditor, TextScreenWork::kNotesList, TextScreenWork::kTextList,
      TextScreenWork::kTextListChanged, TextScreenWork::kHome, TextScreenWork::kThread;
  RegisterTexts("HudFrame/note/20000",
                {ScreenId::NoteEditor, StoredNote<LongNote, 20000>, nullptr, 150, nullptr, NoteShown, NoStoredNotes},
                kNoteEditor);
  RegisterTexts("HudFrame/note/2MB",
                {ScreenId::NoteEditor, StoredNote<LongNote, 2000000>, nullptr, 150, nullptr, NoteShown, NoStoredNotes},
                kNoteEditor);
  RegisterTexts("HudFrame/note/line2MB",
                {ScreenId::NoteEditor, StoredNote<ParagraphOfWords, 2000000>, nullptr, 150, nullptr,
                 ParagraphFillsThePage, NoStoredNotes},
                kNoteEditor);
  RegisterTexts("HudFrame/note/word2MB",
                {ScreenId::NoteEditor, StoredNote<OneWord, 2000000>, nullptr, 150, nullptr, ParagraphFillsThePage,
                 NoStoredNotes},
                kNoteEditor);
  RegisterTexts("HudFrame/note/emoji1MB",
                {ScreenId::NoteEditor, StoredNote<FourByteLetters, (1u << 20)>, nullptr, 150, nullptr,
                 ParagraphFillsThePage, NoStoredNotes},
                kNoteEditor);
  RegisterTexts("HudFrame/notes/line2000",
                {ScreenId::Notes, OneLineNoteFirst<2000>, nullptr, 150, nullptr, LongTitleShown, NoStoredNotes},
                kNotesList);
  RegisterTexts("HudFrame/notes/line2MB",
                {ScreenId::Notes, OneLineNoteFirst<2000000>, nullptr, 150, nullptr, LongTitleShown, NoStoredNotes},
                kNotesList);
  RegisterTexts("HudFrame/messages/5000",
                {ScreenId::Messages, ManyTexts<5000>, nullptr, 150, nullptr, ConversationsShown, KeptStore}, kTextList);
  RegisterTexts("HudFrame/messages/5000/changed",
                {ScreenId::Messages, ManyTextsArriving, nullptr, 150, nullptr, ConversationsShown, KeptStore,
                 TextArrives, ArrivalSaved},
                kTextListChanged);
  RegisterTexts("HudFrame/home/50000",
                {ScreenId::Home, ManyTexts<50000>, nullptr, 50, nullptr, UnreadBadgeShown, KeptStore}, kHome);
  RegisterTexts("HudFrame/conversation/others50000",
                {ScreenId::Conversation, ThreadAmongOthers, nullptr, 150, nullptr, ThreadEndShown, KeptStore}, kThread);
  // A long thread is laid out a frame's share at a time: its frames are timed once it is whole.
  RegisterTexts("HudFrame/conversation/50000",
                {.id = ScreenId::Conversation, .fill = ThreadOfFiftyThousand, .shown = ThreadLayout::Whole,
                 .goalUs = 150, .done = LongThreadShown, .after = KeptStore, .mostWarm = 5000, .settle = 60},
                kThread);
  RegisterTexts("HudFrame/conversation/1MB",
                {.id = ScreenId::Conversation, .fill = ThreadEndingInAMegabyte, .shown = ThreadLayout::Whole,
                 .goalUs = 150, .done = LastWordsShown, .mostWarm = 5000, .settle = 60},
                kThread);
  return true;
}();

// [SECTION] The frame that opens a thread, and the frame after a save
// A thread is laid out from its end, what the view shows first: the frame that opens one
// costs what the screen shows and a frame's share, whatever the thread's length or its texts'. Each
// timed frame opens the thread anew: the phone showed another thread before it (a short
// one), from the list, or typed as a new message's number after another number.

const char* const kOtherThreadNumber = "5550199";

// The thread of count texts, and two texts of another number after it.
void ThreadAndAnother(int count) {
  ThreadOfTexts(count);
  std::vector<TextMessage>& messages = PhoneStore::Get().messages;
  for (int i = 0; i < 2; ++i) {
    TextMessage text;
    text.number = kOtherThreadNumber;
    text.text = i ? "See you at the Pig Pen" : "Where are you?";
    text.outgoing = i % 2 == 0;
    text.delivered = true;
    messages.push_back(text);
  }
}

void OpenedThread() { ThreadAndAnother(128); }

// A megabyte times ten of words, the thread's newest text.
void OpenedThreadEndingInTenMegabytes() {
  ThreadAndAnother(128);
  TextMessage& newest = PhoneStore::Get().messages[127];
  newest.text.clear();
  while (newest.text.size() < (10u << 20)) newest.text += "Ryder says the Ballas moved the stash from Idlewood to the docks, ";
  newest.outgoing = false;
}

void OpenedThreadOfFiftyThousand() {
  g_keptStore = PhoneStore::Get();
  ThreadAndAnother(kLongThreadTexts);
  PhoneStore::Save();
}

// Outside the time: the other thread open, then the list, each a frame (the layout holds the
// other thread's bubbles).
void OtherThreadThenTheList() {
  sim::SimGame& game = BenchWorld::Game();
  g_messages.conversationNumber = kOtherThreadNumber;
  g_phone.screen = ScreenId::Conversation;
  WarmFrame(game);
  g_phone.screen = ScreenId::Messages;
  WarmFrame(game);
}

// Timed with the frame: the thread tapped on the list, as the list opens it.
void ThreadTapped() {
  g_messages.conversationNumber = kThreadNumber;
  PhoneShell::GoToScreen(ScreenId::Conversation);
}

// Outside the time: the other number typed as a new message's, a frame drawn; timed with the
// frame: the thread's number typed in its place.
void OtherNumberTyped() {
  g_messages.newMessageNumber = kOtherThreadNumber;
  WarmFrame(BenchWorld::Game());
}

void ThreadNumberTyped() { g_messages.newMessageNumber = kThreadNumber; }

void NewMessageToTheThread() {
  OpenedThread();
  g_messages.newMessageNumber = kThreadNumber;
  g_messages.newMessageNumberFocused = true;
}

// The opening frame drew the thread's end (its newest text's last line), laid out what its
// screen shows and no more than a frame's share above it, and asked the draw kit for no more
// than its screen's lines.
const char* OpenedShown() {
  if (ThreadLayout::Count() == 0) return "the opening frame laid out no bubble";
  const size_t newest = ThreadLayout::Count() - 1;
  if (MessageIndex::Text(ThreadLayout::SerialOf(newest)).number != kThreadNumber) {
    return "the opening frame laid out another thread";
  }
  const std::string last(ThreadLayout::Line(newest, ThreadLayout::At(newest).lines - 1));
  const sim::DisplayList list = BenchWorld::Game().Draw().List();
  bool drawn = false;
  for (const sim::DrawItem& item : list.items) drawn = drawn || (item.op == sim::DrawOp::Text && list.Text(item) == last);
  if (!drawn) return "the opening frame did not draw the thread's end";
  if (ThreadLayout::LastWork().wrapped > ThreadLayout::kMostBytesForAView) {
    return "the opening frame laid out more than a frame's share";
  }
  if (PhoneDraw::FrameWork().draws > 300) return "the opening frame asked for more lines than its screen shows";
  return nullptr;
}

// The frame after a save that changed no text: a setting switched and saved as the Settings
// app does, outside the time (saving held: the save counts what it changed and writes no
// file, whose writing is the store's). The texts the index looked at in each timed frame, the most of
// them, against what a still frame of the screen looks at.
uint64_t g_lookedBefore = 0;
uint64_t g_mostLooked = 0;

void SettingSaved() {
  if (g_lookedBefore != 0) g_mostLooked = std::max(g_mostLooked, MessageIndex::TextsLooked() - g_lookedBefore);
  SettingsApp::SetStoreFlag("autobright", !PhoneShell::StoreFlag("autobright", true));
}

void LookedFrom() { g_lookedBefore = MessageIndex::TextsLooked(); }

template <size_t kCount>
void ManyTextsSaving() {
  ManyTexts<kCount>();
  PhoneStore::Get().savingHeld = true;
  g_lookedBefore = g_mostLooked = 0;
}

// After each save the frame looked at no more texts than the screen shows: none for the
// home screen, the rows of the list.
template <uint64_t kMostLooked, const char* (*kShown)()>
const char* SavedAndShown() {
  if (g_lookedBefore != 0) g_mostLooked = std::max(g_mostLooked, MessageIndex::TextsLooked() - g_lookedBefore);
  if (g_mostLooked > kMostLooked) return "a frame after a save looked at more texts than its screen shows";
  return kShown();
}

// The frame after a conversation was deleted on the Text list, as the app deletes it, outside
// the time (saving held, as above): the list's first row each time, the newest conversation.
// Those are conversations of one text each, after the file's count of the 200 numbers' texts,
// so that the store keeps that count whatever the frames deleted.
constexpr size_t kDeletable = 320;  // more than the timed frames and the one after them
size_t g_deleted = 0;

template <size_t kCount>
void ManyTextsDeleting() {
  FileOfTexts(kCount, kDeletable);
  PhoneStore::Get().savingHeld = true;
  g_phone.listEditMode = true;
  g_lookedBefore = g_mostLooked = 0;
  g_deleted = 0;
}

void NewestConversationDeleted() {
  if (g_lookedBefore != 0) g_mostLooked = std::max(g_mostLooked, MessageIndex::TextsLooked() - g_lookedBefore);
  if (MessageIndex::ConversationCount() == 0) return;
  const std::string newest = MessageIndex::ConversationAt(0).number;
  MessagesApp::DeleteConversation(newest);
  ++g_deleted;
}

// Each frame after a deletion looked at no more texts than the list's rows; the store lost
// the deleted conversations' texts alone, and the list's first rows are the newest
// conversations left.
const char* DeletedAndShown() {
  if (g_lookedBefore != 0) g_mostLooked = std::max(g_mostLooked, MessageIndex::TextsLooked() - g_lookedBefore);
  if (g_mostLooked > TextScreenWork::kTextListEditing.mostLooked) {
    return "a frame after a deletion looked at more texts than its screen shows";
  }
  if (g_deleted + 6 > kDeletable) return "the case deleted more conversations than it made";
  if (PhoneStore::Get().messages.size() != g_texts + kDeletable - g_deleted) {
    return "a deletion dropped other texts than its conversation's";
  }
  const sim::DisplayList list = BenchWorld::Game().Draw().List();
  for (size_t row = 0; row < 6; ++row) {
    const std::string number = OneTextNumber(kDeletable - 1 - g_deleted - row);
    bool shown = false;
    for (const sim::DrawItem& item : list.items) shown = shown || (item.op == sim::DrawOp::Text && list.Text(item) == number);
    if (!shown) return "the list did not show the conversations left newest first";
  }
  return nullptr;
}

void KeptStoreNotEditing(sim::SimGame& game) {
  g_phone.listEditMode = false;
  KeptStore(game);
}

const bool kOpeningRegistered = [] {
  Register("HudFrame/conversation/opened", {.id = ScreenId::Conversation, .fill = OpenedThread, .goalUs = 150,
                                            .done = OpenedShown, .edit = OtherThreadThenTheList,
                                            .told = ThreadTapped, .opens = true});
  Register("HudFrame/conversation/opened/10MB",
           {.id = ScreenId::Conversation, .fill = OpenedThreadEndingInTenMegabytes, .goalUs = 150, .done = OpenedShown,
            .edit = OtherThreadThenTheList, .told = ThreadTapped, .opens = true});
  Register("HudFrame/conversation/opened/50000",
           {.id = ScreenId::Conversation, .fill = OpenedThreadOfFiftyThousand, .goalUs = 150, .done = OpenedShown,
            .after = KeptStore, .edit = OtherThreadThenTheList, .told = ThreadTapped, .opens = true});
  Register("HudFrame/conversation/opened/again",
           {.id = ScreenId::NewMessage, .fill = NewMessageToTheThread, .goalUs = 150, .done = OpenedShown,
            .edit = OtherNumberTyped, .told = ThreadNumberTyped, .opens = true});
  RegisterTexts("HudFrame/home/50000/saved",
                {.id = ScreenId::Home, .fill = ManyTextsSaving<50000>, .goalUs = 50,
                 .done = SavedAndShown<0, UnreadBadgeShown>, .after = KeptStore, .edit = SettingSaved, .told = LookedFrom,
                 .iterations = 300},
                TextScreenWork::kHome);
  RegisterTexts("HudFrame/home/500000/saved",
                {.id = ScreenId::Home, .fill = ManyTextsSaving<500000>, .goalUs = 50,
                 .done = SavedAndShown<0, UnreadBadgeShown>, .after = KeptStore, .edit = SettingSaved, .told = LookedFrom,
                 .iterations = 300},
                TextScreenWork::kHome);
  RegisterTexts("HudFrame/messages/50000/saved",
                {.id = ScreenId::Messages, .fill = ManyTextsSaving<50000>, .goalUs = 150,
                 .done = SavedAndShown<8, ConversationsShown>, .after = KeptStore, .edit = SettingSaved,
                 .told = LookedFrom, .iterations = 300},
                TextScreenWork::kTextList);
  RegisterTexts("HudFrame/messages/500000/saved",
                {.id = ScreenId::Messages, .fill = ManyTextsSaving<500000>, .goalUs = 150,
                 .done = SavedAndShown<8, ConversationsShown>, .after = KeptStore, .edit = SettingSaved,
                 .told = LookedFrom, .iterations = 300},
                TextScreenWork::kTextList);
  RegisterTexts("HudFrame/messages/50000/deleted",
                {.id = ScreenId::Messages, .fill = ManyTextsDeleting<50000>, .goalUs = 150, .done = DeletedAndShown,
                 .after = KeptStoreNotEditing, .edit = NewestConversationDeleted, .told = LookedFrom,
                 .iterations = 300},
                TextScreenWork::kTextListEditing);
  RegisterTexts("HudFrame/messages/500000/deleted",
                {.id = ScreenId::Messages, .fill = ManyTextsDeleting<500000>, .goalUs = 150, .done = DeletedAndShown,
                 .after = KeptStoreNotEditing, .edit = NewestConversationDeleted, .told = LookedFrom,
                 .iterations = 300},
                TextScreenWork::kTextListEditing);
  return true;
}();

// [SECTION] A thread laid out, and flicked to its top, frame by frame
// A thread opened from the list (another one shown before it) is laid out over many frames,
// what its view shows first: each iteration plays the frames from the one that opens it until
// it is laid out whole, or, flicked up every sixth frame at 20,000 points a second (as fast
// as the list goes), until its oldest text shows at its top; each frame timed alone by the
// thread's clock, the game's side of it left out. The iteration's time is its worst frame,
// held to the busiest screen's goal; its counters, the frames played and their mean. Flicked
// to the top, the frames the same flicks take over the thread laid out whole beforehand too
// (untimed): no more may be played while it is laid out.

constexpr int kFlickEvery = 6;
constexpr float kFlickSpeed = -20000.0f;

// The thread of count texts, the newest of newest bytes of words when not 0 (every text when
// all), saved as a file holds them, and another thread after it.
void ThreadToLayOut(int count, size_t newest, bool all) {
  g_keptStore = PhoneStore::Get();
  ThreadAndAnother(count);
  std::vector<TextMessage>& messages = PhoneStore::Get().messages;
  for (TextMessage& text : messages) text.read = true;  // opening it saves nothing
  for (int i = all ? 0 : count - 1; newest > 0 && i < count; ++i) {
    std::string& text = messages[static_cast<size_t>(i)].text;
    text.clear();
    while (text.size() < newest) text += "Ryder says the Ballas moved the stash from Idlewood to the docks, ";
  }
  PhoneStore::Save();
}

bool ReachedTheOldest() { return ThreadLayout::Whole() && g_phone.scrollOffset[ScreenId::Conversation] <= 0; }

// Frames played, flicked up or not, until done; each timed when times is given.
int PlayedUntil(sim::SimGame& game, bool flicked, bool (*done)(), std::vector<double>* times) {
  int frames = 0;
  for (; frames < 2000000 && !(frames > 0 && done()); ++frames) {
    NextFrame(game);
    if (frames == 0 && times) ThreadTapped();
    if (flicked && frames % kFlickEvery == 0) g_phone.scrollVelocity[ScreenId::Conversation] = kFlickSpeed;
    const double start = FreshProcess::ThreadSeconds();
    PhoneFrameNow();
    if (times) times->push_back(FreshProcess::ThreadSeconds() - start);
    game.Clock().WaitUntilThreadsAsleep();
  }
  return frames;
}

void ThreadFrames(benchmark::State& state, int count, size_t newest, bool all, bool toTop) {
  sim::SimGame& game = BenchWorld::Game();
  if (!BenchWorld::Problem().empty()) return state.SkipWithError(BenchWorld::Problem().c_str());
  benchsupport::Goal(state, 150);
  ThreadToLayOut(count, newest, all);
  if (!PhoneOutOn(game, ScreenId::Messages)) return state.SkipWithError("the phone did not come out");
  // The same frames played three times from the same opening: each frame's time is the least
  // of its three, which a machine shared with other work adds to but never takes from.
  constexpr int kPlays = 3;
  std::vector<double> times, least;
  times.reserve(1 << 20);
  least.reserve(1 << 20);
  int frames = 0;
  for (auto _ : state) {
    for (int play = 0; play < kPlays; ++play) {
      OtherThreadThenTheList();
      times.clear();
      frames = PlayedUntil(game, toTop, toTop ? ReachedTheOldest : ThreadLayout::Whole, &times);
      if (play == 0) least = times;
      for (size_t i = 0; i < std::min(least.size(), times.size()); ++i) least[i] = std::min(least[i], times[i]);
      if (times.size() != least.size()) return state.SkipWithError("the plays went otherwise");
    }
    state.SetIterationTime(*std::max_element(least.begin(), least.end()));
  }
  double sum = 0;
  for (const double t : least) sum += t;
  state.counters["frames"] = frames;
  state.counters["mean us"] = least.empty() ? 0.0 : sum / static_cast<double>(least.size()) * 1e6;
  state.counters["over goal"] = static_cast<double>(std::count_if(least.begin(), least.end(), [](double t) { return t > 150e-6; }));
  state.counters["worst at"] = static_cast<double>(std::max_element(least.begin(), least.end()) - least.begin());
  const char* undone = nullptr;
  if (toTop) {
    if (ThreadLayout::SerialOf(0) != MessageIndex::Find(kThreadNumber)->texts.front()) undone = "the oldest text is not at the top";
    // The same flicks over the thread laid out whole, from its end.
    PlayedUntil(game, false, ThreadLayout::Whole, nullptr);
    g_phone.scrollOffset[ScreenId::Conversation] = g_phone.scrollLimit[ScreenId::Conversation];
    g_phone.scrollVelocity[ScreenId::Conversation] = 0;
    WarmFrame(game);
    const int whole = PlayedUntil(game, true, ReachedTheOldest, nullptr);
    state.counters["frames laid out whole"] = whole;
    static char why[160];
    std::snprintf(why, sizeof why, "the oldest text took more frames than over the thread laid out whole: %d where %d",
                  frames, whole);
    if (frames > whole) undone = why;
  } else if (!ThreadLayout::Whole()) {
    undone = "the thread was not laid out whole";
  }
  PhoneFrame::PutAway();
  KeptStore(game);
  if (undone) state.SkipWithError(undone);
}

void RegisterThreadFrames(const std::string& name, int count, size_t newest, bool all, bool toTop) {
  benchmark::RegisterBenchmark(name.c_str(), [=](benchmark::State& state) { ThreadFrames(state, count, newest, all, toTop); })
      ->UseManualTime()
      ->Iterations(1)
      ->Unit(benchmark::kMicrosecond);
}

const bool kThreadFramesRegistered = [] {
  for (const bool toTop : {false, true}) {
    const std::string way = toTop ? "HudFrame/conversation/top/" : "HudFrame/conversation/layout/";
    RegisterThreadFrames(way + "50000", 50000, 0, false, toTop);
    RegisterThreadFrames(way + "500000", 500000, 0, false, toTop);
    RegisterThreadFrames(way + "1MB", 128, 1 << 20, false, toTop);
    RegisterThreadFrames(way + "10MB", 128, 10 << 20, false, toTop);
  }
  RegisterThreadFrames("HudFrame/conversation/top/128x1MB", 128, 1 << 20, true, true);
  return true;
}();

// [SECTION] The 3D handset, in a world of its own

void Measure3D(uint64_t frames, FreshProcess::Figures& figures) {
  sim::SimGame& game = BenchWorld::Lay(false);
  BenchWorld::Start();
  if (!BenchWorld::Settle(figures.error)) return;
  if (!PhoneOutOn(game, ScreenId::Home)) {
    figures.error = "the phone did not come out";
    return;
  }
  for (int i = 0; i < 30; ++i) WarmFrame(game);
  float corners[6];
  if (!Handset::Load3D(Host::GameDevice()) || !Phone3DRenderer::ScreenCorners(corners)) {
    figures.error = "the 3D handset was not drawn";
    return;
  }
  benchsupport::WarmFrames warmFrames;
  for (int i = 0; i < kWarmShown; ++i) {
    WarmFrame(game);
    benchsupport::NoteWarmFrame(warmFrames, game.Draw().List());
  }
  // The game's side of each frame is timed apart, for the table to take off, as in the
  // shared world.
  double start = FreshProcess::ThreadSeconds();
  for (uint64_t frame = 0; frame < frames; ++frame) NextFrame(game);
  const double bookkeeping = FreshProcess::ThreadSeconds() - start;
  uint64_t allocations = 0;
  start = FreshProcess::ThreadSeconds();
  for (uint64_t frame = 0; frame < frames; ++frame) {
    NextFrame(game);
    const uint64_t before = AllocationCounter::Count();
    PhoneFrameNow();
    allocations += AllocationCounter::Count() - before;
  }
  figures.seconds = FreshProcess::ThreadSeconds() - start;
  figures.counters.emplace_back(benchsupport::kBookkeepingCounter, bookkeeping / static_cast<double>(frames) * 1e6);
  figures.counters.emplace_back("allocations/frame", static_cast<double>(allocations) / static_cast<double>(frames));
  if (allocations) figures.error = "a steady frame allocated";
  else if (!benchsupport::DrewAsWarm(warmFrames, game.Draw().List())) {
    figures.error = "the frames did not draw what a warm frame draws";
  }
}
const bool k3DRegistered = FreshProcess::Register("hud-3d", Measure3D);

void HudFrame3D(benchmark::State& state) {
  benchsupport::Goal(state, 150);
  const FreshProcess::Figures figures = FreshProcess::Run("hud-3d", static_cast<uint64_t>(state.max_iterations));
  if (!figures.error.empty()) return state.SkipWithError(figures.error.c_str());
  for (auto _ : state) state.SetIterationTime(figures.seconds / static_cast<double>(state.max_iterations));
  for (const auto& [name, value] : figures.counters) state.counters[name] = value;
}
BENCHMARK(HudFrame3D)->Name("HudFrame/3d")->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
