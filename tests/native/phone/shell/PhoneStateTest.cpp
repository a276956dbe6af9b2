// The phone's state as the module is loaded, and the small services the frame update leans
// on: the chosen tone, the alarm's time, and the mini-games' input and playfield.
#include <gtest/gtest.h>

#include "data/PhoneSettings.h"
#include "data/PhoneStore.h"
#include "games/Game.h"
#include "host/InputCapture.h"
#include "phone/apps/ClockApp.h"
#include "phone/shell/PhoneShell.h"
#include "phone/shell/PhoneState.h"
#include "tests/native/GameFixtures.h"
#include "tests/native/ProcessState.h"
#include "tests/native/TestSupport.h"

namespace {

// No fixture and no frame here: the values are those the reset state starts with. A slot of -1
// means no sprites are loaded yet.
TEST(PhoneState, BeforeTheFirstFrameThePhoneCanNeitherComeOutNorBeDrawn) {
  OSTRELLE_IN_RESET_PROCESS([] {
    EXPECT_FALSE(g_phone.madeReady);
    EXPECT_EQ(g_phone.phoneSlot, -1);
    EXPECT_FALSE(g_phone.out);
    EXPECT_EQ(g_phone.screen, ScreenId::Lock);
    EXPECT_EQ(g_phone.returnScreen, ScreenId::Home);
    // The clock app's values are there before it is first opened.
    EXPECT_EQ(g_clock.timerDuration, 300000u);
    EXPECT_EQ(g_clock.ringTitle, "Alarm");
    // The alarm's minutes run from 0 to 1439, so -1 equals no minute of the day and the first one
    // that matches counts as new.
    EXPECT_EQ(g_clock.lastAlarmMinute, -1);
  });
}

// The phone's state owns its overlay. The inner block ends the state's life, and the game's
// destructor reports through the flag, which is declared outside the block so that it is still
// there to be written and read.
TEST(PhoneState, EndsARunningMiniGameWithIt) {
  struct Game : games::Game {
    explicit Game(bool& gone) : gone(gone) {}
    ~Game() override { gone = true; }
    bool Frame(const games::GameInput&, uint32_t, float) override { return true; }
    bool& gone;
  };
  bool gone = false;
  {
    PhoneState state;
    state.overlay = new Game(gone);
  }
  EXPECT_TRUE(gone);
}

// Two screen numbers count as locked. Code that compares with Lock alone would miss LockAlt; any
// other number, also one cast from an integer, has to answer false.
TEST(ScreenId, LockAltIsTheLockScreen) {
  EXPECT_TRUE(IsLockScreen(ScreenId::LockAlt));
  EXPECT_TRUE(IsLockScreen(ScreenId::Lock));
  EXPECT_FALSE(IsLockScreen(ScreenId::Home));
  EXPECT_FALSE(IsLockScreen(static_cast<ScreenId>(39)));
}

// [SECTION] The chosen tone and the alarm

struct ToneCase {
  const char* name;
  std::vector<ToneEntry> list;
  const char* stored;  // null: no value under the key
  // The name of the entry expected, which need not be the stored text.
  const char* chosen;
};

// Must stay above kToneCases: both are built at run time in the order they stand in the file, and
// the rows copy this list.
const std::vector<ToneEntry> kTones = {{"Ostrelle", "20600"}, {"Marimba", "20601"}, {"Chime", "tones\\chime.wav"}};

// In the old-name row Ostrelle is put second on purpose. The fallback would give Marimba, the
// first, so only a real translation of the old name reaches Ostrelle. The empty list still yields
// an entry, named None, so callers always have a tone to read.
const ToneCase kToneCases[] = {
    {"nothing stored: the first", kTones, nullptr, "Ostrelle"},
    {"the stored name", kTones, "Chime", "Chime"},
    {"a name no longer listed: the first", kTones, "Gone", "Ostrelle"},
    {"names are exact", kTones, "chime", "Ostrelle"},
    {"the built-in tone's old name", {{"Marimba", "1"}, {"Ostrelle", "2"}}, "Holtmere", "Ostrelle"},
    {"an empty list: None", {}, "Chime", "None"},
};

class ChosenTone : public ::testing::TestWithParam<ToneCase> {};

TEST_P(ChosenTone, Picks) {
  const ToneCase& c = GetParam();
  StoreValues& values = PhoneStore::Get().values;
  values.erase("alarmtone");
  if (c.stored) values["alarmtone"] = c.stored;
  const ToneEntry& tone = PhoneShell::ChosenTone(c.list, "alarmtone");
  // Cleared before the check, so the key is gone from the shared store whatever the comparison
  // says.
  values.erase("alarmtone");
  EXPECT_EQ(tone.name, c.chosen);
}

INSTANTIATE_TEST_SUITE_P(Table, ChosenTone, ::testing::ValuesIn(kToneCases));

struct AlarmCase {
  const char* stored;  // null: no "alarm" value
  // Minutes since midnight: 420 is 7:00 and 725 is 12:05.
  int32_t minutes;
};

// Leading spaces and a plus sign are accepted, digits are read up to the first other character,
// and the result is held to 0 to 1439, the last minute of a day. Only a missing key gives the
// default 420; an empty text is a stored value and reads as 0.
const AlarmCase kAlarmCases[] = {
    {nullptr, 420}, {"725", 725}, {" 30 minutes", 30}, {"+15", 15}, {"-5", 0},
    {"1440", 1439}, {"99999999999999999999", 1439},    {"x", 0},    {"", 0},
    {" 90x", 90},   {"abc", 0},                        {"99999", 1439},
};

class AlarmMinutes : public ::testing::TestWithParam<AlarmCase> {};

TEST_P(AlarmMinutes, ReadLikeTheClockAppWritesThem) {
  StoreValues& values = PhoneStore::Get().values;
  values.erase("alarm");
  if (GetParam().stored) values["alarm"] = GetParam().stored;
  EXPECT_EQ(ClockApp::AlarmMinutes(), GetParam().minutes);
  values.erase("alarm");
}

INSTANTIATE_TEST_SUITE_P(Table, AlarmMinutes, ::testing::ValuesIn(kAlarmCases));

// Unlike the minutes, the switch is compared as a whole text: "1 " with its space is off. A
// missing key is off too.
TEST(ClockApp, TheAlarmIsOnOnlyForExactlyOne) {
  StoreValues& values = PhoneStore::Get().values;
  for (const auto& [value, on] : std::vector<std::pair<const char*, bool>>{{"1", true}, {"0", false}, {"yes", false}, {"1 ", false}}) {
    values["alarm.on"] = value;
    EXPECT_EQ(ClockApp::IsAlarmOn(), on) << value;
  }
  values.erase("alarm.on");
  EXPECT_FALSE(ClockApp::IsAlarmOn());
}

// [SECTION] The mini-games' side

struct PlayfieldCase {
  const char* name;
  float x, y, width, height;
  // What the fit should give: the one scale for both directions, and the playfield's top left
  // corner in pixels.
  float scale, originX, originY;
};

// The playfield is 448 by 672 and takes the smaller of the two ratios. At 896 by 672 these are 2
// and 1, so it keeps scale 1 and the spare 448 pixels are halved: 10 + 224 = 234. At 224 by 672
// the ratio is 0.5, the height 336, and 336 spare pixels put the top at 20 + 168.
const PlayfieldCase kPlayfields[] = {
    {"its own size", 0, 0, 448, 672, 1.0f, 0, 0},
    {"wider: centred across", 10, 20, 896, 672, 1.0f, 234, 20},
    {"narrower: scaled down and centred down", 10, 20, 224, 672, 0.5f, 10, 20 + 168},
};

class Playfield : public ::testing::TestWithParam<PlayfieldCase> {};

// The fit is kept as one current playfield, so each row simply replaces the one before.
TEST_P(Playfield, FitsWithOneScale) {
  const PlayfieldCase& c = GetParam();
  games::FitPlayfield(c.x, c.y, c.width, c.height);
  EXPECT_FLOAT_EQ(games::CurrentPlayfield().scale, c.scale);
  EXPECT_FLOAT_EQ(games::CurrentPlayfield().originX, c.originX);
  EXPECT_FLOAT_EQ(games::CurrentPlayfield().originY, c.originY);
}

INSTANTIATE_TEST_SUITE_P(Table, Playfield, ::testing::ValuesIn(kPlayfields), testsupport::RowName<PlayfieldCase>);

TEST(GameInput, ReadsTheKeysHeldWhileTheGameIsInFront) {
  OSTRELLE_IN_RESET_PROCESS([] {
    testsupport::CheckedGame checked;
    sim::SimGame& game = checked.game;
    ASSERT_TRUE(InputCapture::Install());
    // Letters are given by their capital's code and the others by their Windows virtual key codes,
    // which the checks below name.
    for (const int key : {int{'A'}, 0x26, 0x0D, int{'E'}, 0x11}) game.Input().SetKey(key, true);
    games::GameInput input{};
    games::ReadInput(input);
    EXPECT_TRUE(input.left);   // A
    EXPECT_TRUE(input.up);     // the up arrow
    EXPECT_TRUE(input.fire);   // Enter
    EXPECT_TRUE(input.e);
    EXPECT_TRUE(input.click);  // Ctrl
    EXPECT_FALSE(input.right || input.down || input.back || input.shift || input.q);
    // The keys stay down in the simulation; only the window in front changes. The same input is
    // filled again, so ReadInput has to write false over the earlier trues and not just leave the
    // fields alone.
    game.Input().SetOtherWindowInFront(true);
    games::ReadInput(input);
    EXPECT_FALSE(input.left || input.up || input.fire || input.e || input.click);
  });
}

}  // namespace
