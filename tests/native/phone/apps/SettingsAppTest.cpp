// The Settings app: each row's tap with the value it shows before and after and the one
// choice it writes into the data file (read back by a second game process), the volume's and
// the auto-lock's cycles, the key click's sample, the rows that leave the screen; the tone
// picker from each of its openers, its previews and its Back; the About screen's rows and
// tiles over a fixture table, and the phone's own table opening nothing. Screens are drawn
// one frame at a time with the canvas one point to one pixel; sessions play scripted input.
//
// Index
//   [SECTION] The fixture
//   [SECTION] The Settings rows
//   [SECTION] The tone picker
//   [SECTION] About
//   [SECTION] Frames
//   [SECTION] Sessions
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "data/PhoneSettings.h"
#include "data/PhoneStore.h"
#include "data/TonePlayer.h"
#include "data/ToneSynth.h"
#include "phone/apps/SettingsApp.h"
#include "phone/shell/PhoneScreens.h"
#include "phone/shell/ShellGlobals.h"
#include "tests/native/ProcessState.h"
#include "tests/native/phone/apps/CallFixtures.h"
#include "tests/native/phone/shell/WidgetFixtures.h"
#include "tools/tones/ToneFiles.h"

using testsupport::CursorOnText;
using testsupport::FindText;
using testsupport::PhoneSession;
using testsupport::Pointer;
using testsupport::Press;
using testsupport::Tap;
using testsupport::TempDir;
using testsupport::WidgetGame;

namespace {

// [SECTION] The fixture

// A phone whose data file holds its number and whatever a case adds.
constexpr const char* kPhoneData = "number\t161234\n";

// Puts a whole phone in place without playing a session: files go into the game's folder first,
// then each module is pointed at them and loaded. A case builds one, calls ScrollTo or sets
// g_phone.screen, then calls Draw once per frame. WidgetGame supplies the folder, the simulated
// game and the frame calls.
struct SettingsGame : WidgetGame {
  // settings: "ostrelle-phone.ini" as the player wrote it; data: the data file's lines, at
  // dataPath (in the game's folder when empty).
  explicit SettingsGame(const std::string& settings = {}, const std::string& data = kPhoneData,
                        const std::string& dataPath = {}) {
    // The dictionary must be on disk before SpriteSlots::Load reads it two lines down. The brand
    // names are the ones the About fixture's tiles use.
    testsupport::WriteDictionary(dir / "settings.txd", {"white", "wall_3", "g_wallpaper", "g_sounds", "g_lock", "g_keypad",
                                           "g_alarm", "g_speaker", "g_world", "g_timer", "g_about", "g_back",
                                           "brand_ostrelle", "brand_a", "brand_b", "brand_c", "brand_d"});
    g_phone.phoneSlot = SpriteSlots::Load("ostrelle_settings", dir / "settings.txd");
    PhoneCanvas::SetTextureSlot(g_phone.phoneSlot);
    testsupport::WriteFile(dir / "ostrelle-phone.ini", settings);
    PhoneSettings::Load(dir.Path());
    TonePlayer::SetGameFolder(dir.Path());
    // A case that hands its data to a second process passes a path outside this game's own folder.
    // The other cases leave it empty and keep the file in the game's folder.
    const std::string path = dataPath.empty() ? dir / "ostrelle-phone.dat" : dataPath;
    testsupport::WriteFile(path, data);
    PhoneStore::SetPath(path);
    PhoneStore::Load();
    PhoneStore::Save();  // the file as the store writes it: a tap's change is the only difference
    // The store keeps the volume in whole steps from 0 to 10 and the player takes a fraction, so a
    // stored 4 becomes 0.4. This has to follow Load, which fills in the stored volume.
    TonePlayer::SetVolume(static_cast<float>(PhoneStore::Get().volume) / 10.0f);
    g_phone.out = g_phone.focused = true;
    g_phone.raise = 1.0f;
    // Counted last, so that whatever loading the settings, the sprites and the store has logged
    // stays out of Lines().
    setupLines = testsupport::LogMessages(dir / "ostrelle-phone.log").size();
  }

  size_t setupLines = 0;
  // The log after the set-up's lines.
  std::vector<std::string> Lines() const {
    std::vector<std::string> lines = testsupport::LogMessages(dir / "ostrelle-phone.log");
    // The min keeps the erase within the vector when the log has fewer lines than were counted at
    // set-up; the result is then empty.
    lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(std::min(setupLines, lines.size())));
    return lines;
  }

  // Draws one frame: the pointer is set for the frame before the screen function runs, and the
  // list then holds what that function drew. A row is drawn before its tap acts, so a case that
  // wants the changed value calls this a second time without a pointer.
  sim::DisplayList Draw(ScreenFunction screen, const Pointer& pointer = {}) {
    Frame(pointer);
    screen();
    return List();
  }

  // Reads the file and not the store's memory, so a choice that was changed but not saved does not
  // show up here. The lines come back without their newlines, which is why the tables' written
  // lines have none.
  std::vector<std::string> DataLines() const {
    std::vector<std::string> lines;
    std::istringstream in(testsupport::ReadFile(PhoneStore::Get().path));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
};

// The Settings list scrolled so that a row offset rowY below the first is in view; returns
// the row's top on the canvas.
float ScrollTo(float rowY) {
  // Rows up to 300 below the first need no scrolling; later ones are brought up to exactly 300. A
  // rowY of 190 gives offset 0 and top 268, while 452 gives offset 152 and top 64 + 14 + 452 - 152
  // = 378. The largest rowY used, 554, needs 254, which is within the limit of 266.
  const float offset = std::max(0.0f, rowY - 300);
  // Set by hand because no frame has been drawn yet when a case calls this. 682 - 416 = 266 is the
  // list's furthest scroll, the same figure OnSettingsEnd uses.
  g_phone.scrollLimit[ScreenId::Settings] = 682 - 416;
  g_phone.scrollOffset[ScreenId::Settings] = offset;
  return 64 + 14 + rowY - offset;
}

// The value a settings row shows: the one text on the right of the row's band.
std::string RowValue(const sim::DisplayList& list, float top) {
  for (const sim::DrawItem& item : list.items) {
    if (item.op == sim::DrawOp::Text && item.y[0] >= top && item.y[0] < top + 44 && item.x[0] > 200) {
      return std::string(list.Text(item));
    }
  }
  return "<none>";
}

// The lines of after that before does not have.
std::vector<std::string> Added(const std::vector<std::string>& before, const std::vector<std::string>& after) {
  // Compares by content, not by position, so lines that only moved do not count, nor does a
  // further copy of a line that before already has. With the arguments swapped it gives the lines
  // that were lost.
  std::vector<std::string> added;
  for (const std::string& line : after) {
    if (std::find(before.begin(), before.end(), line) == before.end()) added.push_back(line);
  }
  return added;
}

// [SECTION] The Settings rows

struct RowCase {
  const char* name;
  float rowY;        // below the first row
  // Each line ends in its own newline, as it is appended directly to kPhoneData. Empty means the
  // choice is not in the file and the row shows its default.
  const char* data;  // the data file's lines besides the number
  const char* before;
  const char* after;
  const char* written;  // the data file's one new line
};

// Neighbouring rows are 44 apart within a group and 58 across a gap between groups: 190 to 234 is
// one row, 234 to 292 a row and a gap of 14. A row added to the screen shifts each rowY below it,
// here and in the other tables.
const RowCase kSettingsAppRows[] = {
    {"lock sounds on by default turn off", 190, "", "On", "Off", "store\tlocksounds\t0"},
    {"lock sounds off turn on", 190, "store\tlocksounds\t0\n", "Off", "On", "store\tlocksounds\t1"},
    {"keyboard clicks on by default turn off", 234, "", "On", "Off", "store\tkeyclicks\t0"},
    {"silent turns on", 292, "silent\t0\n", "Off", "On", "silent\t1"},
    {"silent turns off", 292, "silent\t1\n", "On", "Off", "silent\t0"},
    {"volume steps up", 336, "volume\t4\n", "4 / 10", "5 / 10", "volume\t5"},
    {"auto-brightness on by default turns off", 394, "", "On", "Off", "store\tautobright\t0"},
    {"auto-lock of 2 minutes by default goes to 5", 452, "", "2 Minutes", "5 Minutes", "store\tautolock\t5"},
    {"slide to unlock turns off", 496, "unlock\t1\n", "On", "Off", "unlock\t0"},
    {"slide to unlock turns on", 496, "unlock\t0\n", "Off", "On", "unlock\t1"},
};

class SettingsRow : public ::testing::TestWithParam<RowCase> {};

TEST_P(SettingsRow, ShowsItsValueChangesOneChoiceAndSavesIt) {
  const RowCase c = GetParam();
  // Owned by the test and not by either game, so the data file outlives the first process and is
  // still there for the second.
  const TempDir shared;
  const std::string data = shared / "ostrelle-phone.dat";
  OSTRELLE_IN_RESET_PROCESS([c, data] {
    SettingsGame g({}, std::string(kPhoneData) + c.data, data);
    const float top = ScrollTo(c.rowY);
    EXPECT_EQ(RowValue(g.Draw(SettingsApp::Screen), top), c.before);
    const std::vector<std::string> before = g.DataLines();
    // top + 22 is the middle of the 44-high row.
    const sim::DisplayList tapped = g.Draw(SettingsApp::Screen, Tap(160, top + 22));
    EXPECT_EQ(RowValue(tapped, top), c.before) << "drawn before it acted";
    EXPECT_NE(FindText(tapped, "Settings"), nullptr) << "the screen goes on drawing";
    EXPECT_EQ(g_phone.screen, ScreenId::Settings);
    // Compares the whole list, so a tap that also changed some other choice in the file fails
    // here.
    EXPECT_EQ(Added(before, g.DataLines()), std::vector<std::string>{c.written});
    // The arguments are swapped to count the lines the tap removed. A choice that was stored has
    // its old line replaced, which makes one; a choice at its default had no line to lose, which
    // makes none.
    EXPECT_EQ(Added(g.DataLines(), before).size(), std::string(c.data).empty() ? 0u : 1u) << "one line replaced";
    EXPECT_EQ(RowValue(g.Draw(SettingsApp::Screen), top), c.after);
  });
  // Another game process reads the choice back from the file.
  OSTRELLE_IN_RESET_PROCESS([c, data] {
    // The file is read as an argument, before the constructor's body writes to the same path, so
    // the fixture puts back what the first process saved.
    SettingsGame g({}, testsupport::ReadFile(data), data);
    const float top = ScrollTo(c.rowY);  // before the frame that draws the scrolled list
    EXPECT_EQ(RowValue(g.Draw(SettingsApp::Screen), top), c.after);
  });
}

INSTANTIATE_TEST_SUITE_P(Table, SettingsRow, ::testing::ValuesIn(kSettingsAppRows), testsupport::RowName<RowCase>);

TEST(SettingsVolume, StepsUpToTenThenWrapsToOffAndOne) {
  OSTRELLE_IN_RESET_PROCESS([] {
    SettingsGame g({}, std::string(kPhoneData) + "volume\t9\n");
    const float top = ScrollTo(336);
    EXPECT_EQ(RowValue(g.Draw(SettingsApp::Screen), top), "9 / 10");
    // A click at every step; at volume 0 it is silent.
    const struct {
      const char* shown;
      const char* written;
      // A running total over the loop, not a count for the step: the wrap to Off leaves it at 1
      // and the step to 1 / 10 brings it to 2.
      size_t clicks;
    } steps[] = {{"10 / 10", "volume\t10", 1}, {"Off", "volume\t0", 1}, {"1 / 10", "volume\t1", 2}};
    for (const auto& step : steps) {
      // Cleared before each tap, so that a tick other than 0 afterwards comes from this step and
      // not from the one before.
      g_phone.ringerTick = 0;
      g.Draw(SettingsApp::Screen, Tap(160, top + 22));
      EXPECT_EQ(RowValue(g.Draw(SettingsApp::Screen), top), step.shown);
      const std::vector<std::string> lines = g.DataLines();
      EXPECT_NE(std::find(lines.begin(), lines.end(), step.written), lines.end()) << step.written;
      // Every step, the wrap to Off too, shows the volume overlay and clicks.
      EXPECT_EQ(g_phone.ringerKind, 0);
      EXPECT_NE(g_phone.ringerTick, 0u);
      // The row must move the player's volume together with the stored one: 10 gives 1.0, 0 gives
      // 0.0 and 1 gives 0.1. A change to the store alone would be heard only after the next load.
      EXPECT_FLOAT_EQ(TonePlayer::Volume(), static_cast<float>(PhoneStore::Get().volume) / 10.0f);
      EXPECT_EQ(g.game.Audio().WaveOutPlays().size(), step.clicks);
    }
  });
}

struct SettingsAppAutoLockCase {
  const char* name;
  // "0" is a stored choice and means Never, while "" leaves the line out and gives the default of
  // 2 minutes.
  const char* stored;  // "" for none
  const char* before;
  const char* after;
  const char* written;
};

// The cycle is 1, 2, 5, Never and back to 1. A stored number outside it, such as 3 or 10, is still
// shown as it stands, and the next tap brings it into the cycle at 1.
const SettingsAppAutoLockCase kSettingsAppAutoLocks[] = {
    {"never goes to 1", "0", "Never", "1 Minute", "1"},
    {"1 goes to 2", "1", "1 Minute", "2 Minutes", "2"},
    {"2 goes to 5", "2", "2 Minutes", "5 Minutes", "5"},
    {"5 goes to never", "5", "5 Minutes", "Never", "0"},
    {"3 goes to 1", "3", "3 Minutes", "1 Minute", "1"},
    {"10 goes to 1", "10", "10 Minutes", "1 Minute", "1"},
    {"unset is 2", "", "2 Minutes", "5 Minutes", "5"},
};

class SettingsAutoLock : public ::testing::TestWithParam<SettingsAppAutoLockCase> {};

TEST_P(SettingsAutoLock, StepsAlongTheCycle) {
  const SettingsAppAutoLockCase c = GetParam();
  OSTRELLE_IN_RESET_PROCESS([c] {
    // Tests the first character, so "0" still writes its line; only the empty string leaves the
    // choice unset.
    const std::string stored = *c.stored ? std::string("store\tautolock\t") + c.stored + "\n" : "";
    SettingsGame g({}, kPhoneData + stored);
    const float top = ScrollTo(452);
    EXPECT_EQ(RowValue(g.Draw(SettingsApp::Screen), top), c.before);
    g.Draw(SettingsApp::Screen, Tap(160, top + 22));
    EXPECT_EQ(RowValue(g.Draw(SettingsApp::Screen), top), c.after);
    // Checked in the store's memory here and in the file below, since a value can be changed
    // without being saved.
    EXPECT_EQ(PhoneStore::Get().values["autolock"], c.written);
    const std::vector<std::string> lines = g.DataLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), std::string("store\tautolock\t") + c.written), lines.end());
  });
}

INSTANTIATE_TEST_SUITE_P(Table, SettingsAutoLock, ::testing::ValuesIn(kSettingsAppAutoLocks),
                         testsupport::RowName<SettingsAppAutoLockCase>);

struct ClickCase {
  const char* name;
  const char* stored;  // "keyclicks" before the tap
  bool silent;
  bool clicks;
};

// The sample needs two things at once: the tap must turn the clicks on, and the phone must not be
// silent. Each of the last two cases takes away one of them.
const ClickCase kClicks[] = {
    {"turned on clicks once", "0", false, true},
    {"turned on while silent stays quiet", "0", true, false},
    {"turned off never clicks", "1", false, false},
};

class SettingsKeyClicks : public ::testing::TestWithParam<ClickCase> {};

TEST_P(SettingsKeyClicks, SampleTheClickOnlyWhenTurnedOnAloud) {
  const ClickCase c = GetParam();
  OSTRELLE_IN_RESET_PROCESS([c] {
    SettingsGame g({}, std::string(kPhoneData) + "silent\t" + (c.silent ? "1" : "0") + "\nstore\tkeyclicks\t" +
                           c.stored + "\n");
    const float top = ScrollTo(234);
    g.Draw(SettingsApp::Screen, Tap(160, top + 22));
    // Shows that the tap did reach the row, so that a case expecting no sound does not pass merely
    // because nothing was hit.
    EXPECT_NE(PhoneStore::Get().values["keyclicks"], c.stored);
    const std::vector<sim::WaveOutPlay> plays = g.game.Audio().WaveOutPlays();
    // An ASSERT, because plays[0] is read below and does not exist when nothing was played.
    ASSERT_EQ(plays.size(), c.clicks ? 1u : 0u);
    if (c.clicks) {
      std::vector<int16_t> click(ToneSynth::kMaxSamples);
      // Render fills the buffer at its full size and returns how many samples it wrote; the resize
      // then cuts off the rest. Rendering at the player's present volume is what lets the samples
      // be compared exactly.
      click.resize(ToneSynth::Render(ToneSynth::kKeyClick, TonePlayer::Volume(), click.data(), ToneSynth::kMaxSamples));
      EXPECT_EQ(plays[0].samples, click) << "the key click, kind 1";
    }
  });
}

INSTANTIATE_TEST_SUITE_P(Table, SettingsKeyClicks, ::testing::ValuesIn(kClicks), testsupport::RowName<ClickCase>);

struct LeavingCase {
  const char* name;
  float rowY;
  ScreenId screen;
  // -1 marks the rows that do not open the tone picker and so must leave its state alone.
  int32_t category;  // the tone picker's, for the tone rows
};

const LeavingCase kLeaving[] = {
    {"wallpaper opens the albums", 0, ScreenId::Albums, -1},
    {"ringtone opens the picker", 58, ScreenId::Sounds, 0},
    {"text tone opens the picker", 102, ScreenId::Sounds, 1},
    {"alarm tone opens the picker", 146, ScreenId::Sounds, 2},
    {"about opens about", 554, ScreenId::About, -1},
};

class SettingsLeaving : public ::testing::TestWithParam<LeavingCase> {};

TEST_P(SettingsLeaving, GoesAtOnceAndDrawsNothingMoreThatFrame) {
  const LeavingCase c = GetParam();
  OSTRELLE_IN_RESET_PROCESS([c] {
    SettingsGame g;
    // Values no tone row sets: the rows use categories 0 to 2 and return to Settings. Finding 7
    // and Home afterwards proves that the wallpaper and About rows did not touch the picker.
    g_tonePicker.toneCategory = 7;
    g_tonePicker.toneReturnScreen = ScreenId::Home;
    const float top = ScrollTo(c.rowY);
    const sim::DisplayList list = g.Draw(SettingsApp::Screen, Tap(160, top + 22));
    EXPECT_EQ(g_phone.screen, c.screen);
    EXPECT_EQ(FindText(list, "Settings"), nullptr) << "no navigation bar";
    EXPECT_EQ(FindText(list, "Hold the button on the right side"), nullptr) << "no footer";
    // About is the last row, at 554, so its absence tells something only when a row above it was
    // tapped.
    if (c.rowY < 554) {
      EXPECT_EQ(FindText(list, "About"), nullptr) << "no row after it";
    }
    EXPECT_EQ(g_tonePicker.toneCategory, c.category < 0 ? 7 : c.category);
    EXPECT_EQ(g_tonePicker.toneReturnScreen, c.category < 0 ? ScreenId::Home : ScreenId::Settings);
  });
}

INSTANTIATE_TEST_SUITE_P(Table, SettingsLeaving, ::testing::ValuesIn(kLeaving), testsupport::RowName<LeavingCase>);

TEST(SettingsScreen, ShowsTheWallpapersNameAndTheChosenTones) {
  OSTRELLE_IN_RESET_PROCESS([] {
    SettingsGame g("[Ringtones]\nBell=1001\nChime=1002\n[TextTones]\nPing=1003\n",
                   std::string(kPhoneData) + "wallpaper\t7\nstore\tringtone\tChime\nstore\talarmtone\tGone\n");
    // The returned top is not needed: at offset 0 the first row is at 64 + 14 = 78, and the rows
    // below are checked at 78 plus their rowY.
    ScrollTo(0);
    const sim::DisplayList list = g.Draw(SettingsApp::Screen);
    EXPECT_EQ(RowValue(list, 78), "Ganton Corner");
    EXPECT_EQ(RowValue(list, 78 + 58), "Chime");
    EXPECT_EQ(RowValue(list, 78 + 102), "Ping") << "unset: the list's first";
    EXPECT_EQ(RowValue(list, 78 + 146), "Bell") << "a name no tone has: the list's first";
  });
}

// [SECTION] The tone picker

constexpr const char* kToneSettings =
    "[Ringtones]\nBell=tones\\bell.wav\nChime=tones\\chime.wav\n[TextTones]\nPing=tones\\ping.wav\n";

// The tones' files, each of a length of its own.
void WriteTones(const SettingsGame& g) {
  // Makes the files that kToneSettings names, under the folder the tone player was given. They
  // hold 100, 200 and 300 samples, so the size of a playing image tells which tone it is. Call it
  // before a tap that should be heard; cases that only look at the list do without.
  std::filesystem::create_directories(g.dir / "tones");
  const char* const names[] = {"bell", "chime", "ping"};
  for (size_t i = 0; i < 3; ++i) {
    const std::vector<uint8_t> wave = ToneFiles::WaveFile(std::vector<int16_t>(100 * (i + 1), 1000));
    testsupport::WriteFile(g.dir / (std::string("tones/") + names[i] + ".wav"), std::string(wave.begin(), wave.end()));
  }
}

// The tone names the picker lists, top to bottom.
std::vector<std::string> Listed(const sim::DisplayList& list) {
  std::vector<std::string> names;
  for (const sim::DrawItem& item : list.items) {
    // Tone names are picked out by their left edge at 24, which the title and the Back label do
    // not share. The order is that of drawing.
    if (item.op == sim::DrawOp::Text && testsupport::Near(item.x[0], 24)) names.emplace_back(list.Text(item));
  }
  return names;
}

// Sets the opener as the current screen first, so that the ASSERT proves OpenTonePicker itself
// made the change. A failed ASSERT leaves only this helper; the calling case runs on.
void OpenPicker(int32_t category, ScreenId back) {
  g_phone.screen = back;
  SettingsApp::OpenTonePicker(category, back);
  ASSERT_EQ(g_phone.screen, ScreenId::Sounds);
}

struct PickerCase {
  const char* name;
  // 0 is the ringtone, 1 the text tone and 2 the alarm tone. The alarm tone has no list of its own
  // and offers the ringtones.
  int32_t category;
  ScreenId opener;
  std::vector<std::string> tones;
  const char* title;
  // The label on the Back button, which names the screen the picker was opened from.
  const char* back;
};

const PickerCase kPickers[] = {
    {"ringtone from settings", 0, ScreenId::Settings, {"Bell", "Chime"}, "Ringtone", "Settings"},
    {"text tone from settings", 1, ScreenId::Settings, {"Ping"}, "Text Tone", "Settings"},
    {"alarm tone from settings", 2, ScreenId::Settings, {"Bell", "Chime"}, "Alarm Tone", "Settings"},
    {"alarm tone from the alarm", 2, ScreenId::Alarm, {"Bell", "Chime"}, "Alarm Tone", "Alarm"},
    {"alarm tone from the timer", 2, ScreenId::Timer, {"Bell", "Chime"}, "Alarm Tone", "Timer"},
};

class TonePickerOpened : public ::testing::TestWithParam<PickerCase> {};

TEST_P(TonePickerOpened, ListsItsTonesUnderItsTitleAndGoesBack) {
  const PickerCase c = GetParam();
  OSTRELLE_IN_RESET_PROCESS([c] {
    SettingsGame g(kToneSettings);
    OpenPicker(c.category, c.opener);
    const sim::DisplayList list = g.Draw(SettingsApp::TonePicker);
    EXPECT_EQ(Listed(list), c.tones);
    EXPECT_NE(FindText(list, c.title), nullptr);
    EXPECT_NE(FindText(list, c.back), nullptr);
    // The point lies on the Back button at the left of the navigation bar.
    g.Draw(SettingsApp::TonePicker, Tap(30, 42));
    EXPECT_EQ(g_phone.screen, c.opener);
  });
}

INSTANTIATE_TEST_SUITE_P(Table, TonePickerOpened, ::testing::ValuesIn(kPickers), testsupport::RowName<PickerCase>);

// Where the picker draws its check mark: the row's top, or -1.
float CheckedRow(const sim::DisplayList& list) {
  // The check mark is drawn as the text "v", 10 below its row's top, so a mark at y 88 belongs to
  // the row at 78. No mark gives -1, which is no row's top.
  const sim::DrawItem* mark = FindText(list, "v");
  return mark ? mark->y[0] - 10 : -1;
}

TEST(TonePicker, ATapSavesAndPreviewsOnceAndBackStopsIt) {
  OSTRELLE_IN_RESET_PROCESS([] {
    SettingsGame g(kToneSettings);
    WriteTones(g);
    OpenPicker(0, ScreenId::Settings);
    EXPECT_EQ(CheckedRow(g.Draw(SettingsApp::TonePicker)), 78) << "unset: the first";
    // The second row: 78 + 44 is its top and 22 more its middle.
    const sim::DisplayList tapped = g.Draw(SettingsApp::TonePicker, Tap(160, 78 + 44 + 22));
    EXPECT_EQ(CheckedRow(tapped), 78) << "drawn as it was chosen before the tap";
    EXPECT_EQ(PhoneStore::Get().values["ringtone"], "Chime");
    // The newline is part of the search, so a longer name that merely begins with Chime does not
    // match.
    EXPECT_NE(testsupport::ReadFile(PhoneStore::Get().path).find("store\tringtone\tChime\n"), std::string::npos);
    const std::optional<sim::WaveImagePlay> playing = g.game.Audio().NowPlaying();
    ASSERT_TRUE(playing);
    EXPECT_FALSE(playing->loop);
    // The 200 samples are the chime's; the bell's file has 100 and the ping's 300. Comparing whole
    // file sizes takes the wave header into account on both sides.
    EXPECT_EQ(playing->image.size(), ToneFiles::WaveFile(std::vector<int16_t>(200, 1000)).size()) << "the chime";
    EXPECT_EQ(g_phone.screen, ScreenId::Sounds) << "the picker stays";
    EXPECT_EQ(CheckedRow(g.Draw(SettingsApp::TonePicker)), 78 + 44);

    // Taken after the preview has begun, so that the rise below is Back's own doing and not a stop
    // made while starting the tone.
    const int stops = g.game.Audio().WaveImageStops();
    g.Draw(SettingsApp::TonePicker, Tap(30, 42));
    EXPECT_GT(g.game.Audio().WaveImageStops(), stops);
    EXPECT_FALSE(g.game.Audio().NowPlaying());
    EXPECT_EQ(g_phone.screen, ScreenId::Settings);
  });
}

TEST(TonePicker, ANameNoToneHasMarksTheFirstRow) {
  OSTRELLE_IN_RESET_PROCESS([] {
    SettingsGame g(kToneSettings, std::string(kPhoneData) + "store\ttexttone\tGone\n");
    OpenPicker(1, ScreenId::Settings);
    const sim::DisplayList list = g.Draw(SettingsApp::TonePicker);
    EXPECT_EQ(CheckedRow(list), 78);
    const sim::DrawItem* name = FindText(list, "Ping");
    ASSERT_NE(name, nullptr);
    // The chosen row's name is drawn in the accent colour, so the fallback to the first row must
    // reach the name as well as the mark.
    EXPECT_EQ(name->colour, Shell().theme.accent);
  });
}

TEST(TonePicker, AnEmptyListShowsNoRowsAndSettingsShowsNone) {
  OSTRELLE_IN_RESET_PROCESS([] {
    SettingsGame g;
    // The loader always lists the phone's own tone; an empty list is a record made otherwise.
    const_cast<PhoneSettings&>(PhoneSettings::Get()).ringtones.clear();
    OpenPicker(0, ScreenId::Settings);
    // Taps where the first row would be, to show that with no tones a tap there chooses nothing.
    const sim::DisplayList picker = g.Draw(SettingsApp::TonePicker, Tap(160, 78 + 22));
    EXPECT_TRUE(Listed(picker).empty());
    EXPECT_EQ(CheckedRow(picker), -1);
    // Uses count because reading through operator[] would itself add the key.
    EXPECT_EQ(PhoneStore::Get().values.count("ringtone"), 0u);
    g_phone.screen = ScreenId::Settings;
    ScrollTo(0);
    EXPECT_EQ(RowValue(g.Draw(SettingsApp::Screen), 78 + 58), "None");
  });
}

// [SECTION] About

// The fixture's table: the maker's row and one tile with addresses, one tile without.
const SettingsApp::AboutContent kFixtureAbout = {
    .supportLabel = "Tip Jar",
    .supportValue = "tips.test",
    .supportAddress = "https://tips.test/maker",
    .makerCredit = "Made by the maker.",
    .gameCredit = "Thanks to the testers.",
    .tiles = {{"brand_a", "Alpha", "https://alpha.test/", ""},
              {SettingsApp::kOwnBrand, "Ours", "https://ours.test/", ""},
              {"brand_b", "Beta", "", "unlinked"},
              {"brand_c", "Gamma", "https://gamma.test/", ""},
              {"brand_d", "Delta", "", ""}},
};

// Puts the fixture's table in place of the phone's own for as long as the game lives; the
// destructor takes it out again. The base is built first, so the sprites the tiles name are
// already loaded.
struct AboutGame : SettingsGame {
  AboutGame() {
    SettingsApp::SetAboutContent(&kFixtureAbout);
    g_phone.screen = ScreenId::About;
  }
  ~AboutGame() { SettingsApp::SetAboutContent(nullptr); }

  // The list scrolled to its end, where the tiles are.
  sim::DisplayList AtTheEnd(const Pointer& pointer = {}) {
    // The first frame is drawn only so that the screen works out its scroll limit, which is read
    // on the next line. The pointer goes to the second frame, where the rows are at their final
    // places.
    Draw(SettingsApp::AboutScreen);
    g_phone.scrollOffset[ScreenId::About] = g_phone.scrollLimit[ScreenId::About];
    return Draw(SettingsApp::AboutScreen, pointer);
  }
};

// The tiles: the sprites drawn as a row's icon, top to bottom.
std::vector<std::string> SettingsAppTiles(const sim::DisplayList& list) {
  std::vector<std::string> tiles;
  for (const sim::DrawItem& item : list.items) {
    // An icon's left edge is at 18; sprites drawn elsewhere are passed over. The texture's name
    // identifies the tile.
    if (item.op == sim::DrawOp::Sprite && testsupport::Near(item.x[0], 18)) tiles.emplace_back(item.textureName);
  }
  return tiles;
}

// The top of the row whose title is drawn.
float RowOf(const sim::DisplayList& list, const char* title) {
  const sim::DrawItem* text = FindText(list, title);
  // A row's title is drawn 13 below its top. A title that is not found gives -1000, far outside
  // the canvas, so a tap worked out from it hits nothing.
  return text ? text->y[0] - 13 : -1000;
}

TEST(AboutScreen, ListsExactlyTheFourRelatedProjects) {
  OSTRELLE_IN_RESET_PROCESS([] {
    AboutGame g;
    const sim::DisplayList list = g.AtTheEnd();
    // The table has five tiles and the one with kOwnBrand is left out. Delta is listed although it
    // has neither an address nor a subtitle.
    EXPECT_EQ(SettingsAppTiles(list), (std::vector<std::string>{"brand_a", "brand_b", "brand_c", "brand_d"}));
    EXPECT_EQ(FindText(list, "Ours"), nullptr);
    EXPECT_NE(FindText(list, "unlinked"), nullptr) << "the subtitle where a value goes";
  });
}

struct TileCase {
  const char* name;
  const char* label;
  // Must agree with the tile's entry in kFixtureAbout, as it is both the expected link and the
  // sign of whether the tile has one.
  const char* address;  // "" for none
};

const TileCase kTileTaps[] = {
    {"an unlinked tile neither shows pressed nor opens", "Beta", ""},
    {"a linked tile logs then opens its address", "Gamma", "https://gamma.test/"},
};

class AboutTile : public ::testing::TestWithParam<TileCase> {};

// Pressed, released (the tap), then pressed and released in one frame.
TEST_P(AboutTile, Tapped) {
  const TileCase c = GetParam();
  OSTRELLE_IN_RESET_PROCESS([c] {
    AboutGame g;
    // The scroll offset stays in g_phone, so the plain Draw calls below still find the tile at
    // this top.
    const float top = RowOf(g.AtTheEnd(), c.label);
    const sim::DisplayList pressed = g.Draw(SettingsApp::AboutScreen, Press(160, top + 22));
    // The row's background, 300 by 44 from x 10, whose colour shows whether the row looks pressed.
    const sim::DrawItem* row = testsupport::FindRect(pressed, 10, top, 300, 44);
    ASSERT_NE(row, nullptr);
    const bool linked = c.address[0] != 0;
    EXPECT_EQ(row->colour, linked ? Shell().theme.accentBar : 0xC8101012u) << "pressed look only with a link";
    std::vector<std::string> opened, lines;
    // Adds what one tap should have caused to both expected lists. For a tile without an address
    // it adds nothing, so both must stay empty through both taps. For a linked one they hold one
    // entry after the release and two after the second tap.
    const auto tapped = [&] {
      if (!linked) return;
      opened.push_back(c.address);
      lines.push_back(std::string("phone: opening ") + c.address);
    };
    g.Draw(SettingsApp::AboutScreen, testsupport::Release(160, top + 22));
    tapped();
    EXPECT_EQ(g.game.User32().OpenedLinks(), opened);
    EXPECT_EQ(g.Lines(), lines);
    g.Draw(SettingsApp::AboutScreen, Tap(160, top + 22));
    tapped();
    EXPECT_EQ(g.game.User32().OpenedLinks(), opened);
    EXPECT_EQ(g.Lines(), lines);
    EXPECT_EQ(g_phone.screen, ScreenId::About);
  });
}

INSTANTIATE_TEST_SUITE_P(Table, AboutTile, ::testing::ValuesIn(kTileTaps), testsupport::RowName<TileCase>);

TEST(AboutScreen, TheSupportRowOpensTheMakersPage) {
  OSTRELLE_IN_RESET_PROCESS([] {
    AboutGame g;
    const sim::DisplayList list = g.Draw(SettingsApp::AboutScreen);
    EXPECT_EQ(RowValue(list, RowOf(list, "Tip Jar")), "tips.test");
    // The row stands near the top, so no scrolling is needed, and the top taken from the earlier
    // frame still holds.
    g.Draw(SettingsApp::AboutScreen, Tap(160, RowOf(list, "Tip Jar") + 22));
    EXPECT_EQ(g.game.User32().OpenedLinks(), std::vector<std::string>{"https://tips.test/maker"});
  });
}

TEST(AboutScreen, ShowsTheInfoRowsAndTheStoredNumberUnchanged) {
  OSTRELLE_IN_RESET_PROCESS([] {
    AboutGame g;
    // Set in memory after loading; the brackets, space and dash must reach the screen as they are,
    // with no reformatting.
    PhoneStore::Get().number = "(555) 0100-7";
    const sim::DisplayList list = g.Draw(SettingsApp::AboutScreen);
    // The first row's top is 64 + 16 + 128 = 208; the other three follow at 252, 296 and 340.
    const float first = 64 + 16 + 128;
    const char* const values[] = {"Carl's iFruit", "(555) 0100-7", "iFruit", "Ostrelle OS 0.2.0"};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(RowValue(list, first + 44.0f * static_cast<float>(i)), values[i]) << i;
    EXPECT_NE(FindText(list, "version 0.2.0"), nullptr);
    g.Draw(SettingsApp::AboutScreen, Tap(30, 42));
    EXPECT_EQ(g_phone.screen, ScreenId::Settings);
  });
}

TEST(AboutScreen, ThePhonesOwnContentOpensNothingItHasNoAddressFor) {
  OSTRELLE_IN_RESET_PROCESS([] {
    SettingsGame g;
    g_phone.screen = ScreenId::About;
    // As in AtTheEnd, a frame must be drawn before the scroll limit can be read.
    g.Draw(SettingsApp::AboutScreen);
    g_phone.scrollOffset[ScreenId::About] = g_phone.scrollLimit[ScreenId::About];
    const sim::DisplayList list = g.Draw(SettingsApp::AboutScreen);
    const SettingsApp::AboutContent& about = SettingsApp::About();
    int tiles = 0;
    for (const SettingsApp::BrandTile& tile : about.tiles) {
      // The screen leaves this tile out, so looking for its row would fail the ASSERT below.
      if (std::string(tile.sprite) == SettingsApp::kOwnBrand) continue;
      ++tiles;
      const float top = RowOf(list, tile.title);
      // 64 is where the list begins. The check catches a tile that was not drawn, whose top is
      // -1000, as well as one scrolled above the list, so that each tap really lands on a row.
      ASSERT_GT(top, 64) << tile.title;
      g.Draw(SettingsApp::AboutScreen, Tap(160, top + 22));
    }
    // Without this count, an empty table would let the loop pass having tapped nothing.
    EXPECT_EQ(tiles, 4);
    // The support row is at the start of the list, so the scroll is undone and a new frame drawn
    // before its top is looked up.
    g_phone.scrollOffset[ScreenId::About] = 0;
    const sim::DisplayList top = g.Draw(SettingsApp::AboutScreen);
    g.Draw(SettingsApp::AboutScreen, Tap(160, RowOf(top, about.supportLabel) + 22));
    EXPECT_TRUE(g.game.User32().OpenedLinks().empty());
  });
}

// [SECTION] Frames

struct SettingsAppScreenCase {
  const char* name;
  ScreenId screen;
  ScreenFunction draw;
};

const SettingsAppScreenCase kSettingsAppScreens[] = {
    {"settings", ScreenId::Settings, SettingsApp::Screen},
    {"the tone picker", ScreenId::Sounds, SettingsApp::TonePicker},
    {"about", ScreenId::About, SettingsApp::AboutScreen},
};

class SettingsFrames : public ::testing::TestWithParam<SettingsAppScreenCase> {};

TEST_P(SettingsFrames, AllocateNothingOnceWarm) {
  const SettingsAppScreenCase c = GetParam();
  OSTRELLE_IN_RESET_PROCESS([c] {
    SettingsGame g(kToneSettings);
    g_phone.screen = c.screen;
    const std::vector<uint64_t> allocations = testsupport::DrawAllocations(g, c.draw, 6);
    // Frames 0 to 2 may allocate while buffers grow to size; frames 3 to 5 must not. An allocation
    // in the steady state would recur for as long as the screen is open.
    for (size_t frame = 3; frame < allocations.size(); ++frame) EXPECT_EQ(allocations[frame], 0u) << "frame " << frame;
  });
}

INSTANTIATE_TEST_SUITE_P(Table, SettingsFrames, ::testing::ValuesIn(kSettingsAppScreens), testsupport::RowName<SettingsAppScreenCase>);

// [SECTION] Sessions

// P takes the phone out at frame 5; on frame 30 it shows Settings.
constexpr const char* kOut = "5 press P\n";
void OnSettings(sim::SimGame&) { g_phone.screen = ScreenId::Settings; }
// Settings scrolled to the end of its list.
void OnSettingsEnd(sim::SimGame&) {
  g_phone.screen = ScreenId::Settings;
  // Limit and offset are set together to 266, so the list is at its end from the next frame and
  // the lower rows are in view for CursorOnText.
  g_phone.scrollLimit[ScreenId::Settings] = g_phone.scrollOffset[ScreenId::Settings] = 682 - 416;
}

// Fresh game processes stay where a session starts the whole plug-in (its start-up, the trainer's
// hooks, the maps thread).
TEST(SettingsSession, SlideToUnlockOffBringsThePhoneBackWhereItWas) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    PhoneSession s;
    std::string error;
    // The row tapped at the list's end; the phone put away and taken out.
    ASSERT_TRUE(s.game.Input().LoadScript(std::string(kOut) + "81 click left\n100 press P\n140 press P\n", error))
        << error;
    // The cursor is placed a frame before the click at 81 and well after the scroll at 30, so it
    // is aimed at the row where it is already drawn. The same list goes to each PlayTo, which
    // plays on from the frame reached before.
    const std::vector<testsupport::At> at = {{30, OnSettingsEnd}, {80, CursorOnText("Slide to Unlock")}};
    s.PlayTo(84, at);
    ASSERT_FALSE(PhoneStore::Get().unlock);
    s.PlayTo(120, at);
    // Proves that the press at 100 put the phone away; otherwise finding it out at frame 170 would
    // say nothing about the press at 140.
    ASSERT_FALSE(g_phone.out);
    s.PlayTo(170, at);
    EXPECT_TRUE(g_phone.out);
    EXPECT_EQ(g_phone.screen, ScreenId::Settings);
  });
}

// Whether the status bar shows the silent mark: its red stroke within the bar (the ringer
// overlay in the middle of the screen strikes through in the same red).
bool SilentMark(sim::SimGame& game) {
  const sim::DisplayList list = game.Draw().List();
  // A session does not draw one point to one pixel as the fixture does, so the bar's lower edge at
  // canvas y 20 is converted to screen pixels before it is compared with the items.
  const float barBottom = PhoneCanvas::ToScreenY(20);
  return std::any_of(list.items.begin(), list.items.end(), [&](const sim::DrawItem& item) {
    return item.colour == 0xFFE03030u && item.y[0] < barBottom;
  });
}

TEST(SettingsSession, TheSilentRowPutsTheSilentMarkOnTheStatusBar) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    PhoneSession s;
    std::string error;
    ASSERT_TRUE(s.game.Input().LoadScript(std::string(kOut) + "41 click left\n", error)) << error;
    const std::vector<testsupport::At> at = {{30, OnSettings}, {40, CursorOnText("Silent")}};
    // Stops just before the click at frame 41, so the check without the mark and the one with it
    // at 46 lie on either side of the tap.
    s.PlayTo(40, at);
    EXPECT_FALSE(SilentMark(s.game));
    s.PlayTo(46, at);
    EXPECT_TRUE(PhoneStore::Get().silent);
    EXPECT_TRUE(SilentMark(s.game));
  });
}

}  // namespace
