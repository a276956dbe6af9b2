// The clock app (the stored alarm value is read as the phone state's tests show): the
// alarm's time and switch as the page shows and writes them (read back by a second game
// process, and left alone while the store holds saving off), the duration texts, the
// stopwatch and the timer on the simulated tick, the tabs, and the ringing screen with its
// Stop. Pages are drawn one frame at a time, one point to one pixel.
//
// Index
//   [SECTION] The alarm
//   [SECTION] Durations
//   [SECTION] Stopwatch and timer
//   [SECTION] Tabs and ringing
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/TonePlayer.h"
#include "host/Platform.h"
#include "phone/apps/ClockApp.h"
#include "phone/apps/SettingsApp.h"
#include "tests/native/ProcessState.h"
#include "tests/native/phone/apps/OrganizerFixtures.h"

using testsupport::FindText;
using testsupport::kOrganizerData;
using testsupport::OrganizerGame;
using testsupport::Tap;
using testsupport::TempDir;

namespace {

// [SECTION] The alarm

struct StepCase {
  const char* name;
  // Store lines added to the common data. Empty, it leaves the alarm without a stored time, and
  // the page then shows 07:00.
  const char* data;
  float buttonX;  // the step's button at y 200
  const char* before;
  const char* after;
  // The time is stored in minutes since midnight: 07:00 less an hour is 420 - 60 = 360. Results
  // outside the day wrap by 1440: 3 - 5 = -2 becomes 1438, and 1410 + 60 = 1470 becomes 30.
  const char* stored;
};

const StepCase kSteps[] = {
    {"no alarm set, -1 h", "", 52, "07:00", "06:00", "alarm\t360"},
    {"00:03 - 5 m wraps to the day before", "store\talarm\t3\n", 196, "00:03", "23:58", "alarm\t1438"},
    {"23:30 + 1 h wraps to the next day", "store\talarm\t1410\n", 124, "23:30", "00:30", "alarm\t30"},
    {"12:00 + 5 m", "store\talarm\t720\n", 268, "12:00", "12:05", "alarm\t725"},
};

class AlarmStep : public ::testing::TestWithParam<StepCase> {};

// The first process changes the alarm and saves it; the second starts from the text of that file
// alone, so what it shows must have been stored. The directory is made outside both, as it has to
// outlast the first.
TEST_P(AlarmStep, WrapsRoundTheDayIsSavedAndReadBack) {
  const StepCase c = GetParam();
  const TempDir shared;
  const std::string data = shared / "ostrelle-phone.dat";
  OSTRELLE_IN_RESET_PROCESS([c, data] {
    OrganizerGame g(std::string(kOrganizerData) + c.data + "store\talarm.on\t1\n", data);
    EXPECT_NE(FindText(g.Draw(ClockApp::AlarmScreen), c.before), nullptr);
    g.Draw(ClockApp::AlarmScreen, Tap(c.buttonX, 220));
    EXPECT_EQ(OrganizerGame::StoreLines("alarm"), (std::vector<std::string>{c.stored, "alarm.on\t1"}))
        << "saved at once; the switch untouched";
    // Read from a new draw after the one that took the tap, so the check does not depend on
    // whether the page handles its buttons before or after drawing the time.
    EXPECT_NE(FindText(g.Draw(ClockApp::AlarmScreen), c.after), nullptr);
  });
  OSTRELLE_IN_RESET_PROCESS([c, data] {
    OrganizerGame g(testsupport::ReadFile(data), data);
    const sim::DisplayList list = g.Draw(ClockApp::AlarmScreen);
    EXPECT_NE(FindText(list, c.after), nullptr);
    EXPECT_NE(FindText(list, "On"), nullptr);
  });
}

INSTANTIATE_TEST_SUITE_P(Table, AlarmStep, ::testing::ValuesIn(kSteps), testsupport::RowName<StepCase>);

TEST(AlarmSwitch, TurnsOnAndOffAndIsSavedEachTime) {
  const TempDir shared;
  const std::string data = shared / "ostrelle-phone.dat";
  OSTRELLE_IN_RESET_PROCESS([data] {
    OrganizerGame g(kOrganizerData, data);
    EXPECT_NE(FindText(g.Draw(ClockApp::AlarmScreen), "Off"), nullptr);
    g.Draw(ClockApp::AlarmScreen, Tap(160, 286));
    // The switch is the one line stored: turning the alarm on does not write the 07:00 that the
    // page shows by default.
    EXPECT_EQ(OrganizerGame::StoreLines("alarm"), std::vector<std::string>{"alarm.on\t1"});
    EXPECT_TRUE(ClockApp::IsAlarmOn());
  });
  OSTRELLE_IN_RESET_PROCESS([data] {
    OrganizerGame g(testsupport::ReadFile(data), data);
    EXPECT_NE(FindText(g.Draw(ClockApp::AlarmScreen), "On"), nullptr);
    g.Draw(ClockApp::AlarmScreen, Tap(160, 286));
    EXPECT_EQ(OrganizerGame::StoreLines("alarm"), std::vector<std::string>{"alarm.on\t0"});
  });
}

// With saving held, a tap on +1 h and one on the switch still change the running values, 420 + 60
// = 480 minutes and on, while the file must stay the same to the byte.
TEST(AlarmSaving, HeldOffLeavesTheFileUntouched) {
  OSTRELLE_IN_RESET_PROCESS([] {
    OrganizerGame g;
    const std::string before = OrganizerGame::File();
    PhoneStore::Get().savingHeld = true;
    g.Draw(ClockApp::AlarmScreen, Tap(124, 220));
    g.Draw(ClockApp::AlarmScreen, Tap(160, 286));
    EXPECT_EQ(ClockApp::AlarmMinutes(), 480) << "the change holds for the run";
    EXPECT_TRUE(ClockApp::IsAlarmOn());
    EXPECT_EQ(OrganizerGame::File(), before);
  });
}

TEST(AlarmSound, OpensTheTonePickerOnTheAlarmToneComingBackToThePage) {
  const struct {
    void (*page)();
    float rowY;
    ScreenId back;
  } cases[] = {{ClockApp::AlarmScreen, 344, ScreenId::Alarm}, {ClockApp::TimerPage, 320, ScreenId::Timer}};
  for (const auto& c : cases) {
    OSTRELLE_IN_RESET_PROCESS([c] {
      OrganizerGame g;
      // Draw calls the page function directly, so the current screen is set by hand to match it;
      // the picker has to come back to this one.
      g_phone.screen = c.back;
      g.Draw(c.page, Tap(160, c.rowY));
      EXPECT_EQ(g_phone.screen, ScreenId::Sounds);
      EXPECT_EQ(g_tonePicker.toneCategory, 2);
      EXPECT_EQ(g_tonePicker.toneReturnScreen, c.back);
    });
  }
}

// [SECTION] Durations

TEST(FormatElapsed, Table) {
  // Values are cut off, never rounded up: 61250 ms reads 01:01.2 and 59999 reads 00:59.9. The
  // largest unit does not wrap, so 6000000 ms is 100 minutes and 90061999 is 25 hours. The last
  // row needs 64-bit hours: 18446744073709551 s are 5124095576030 h and 1551 s, which is 25:51.
  const struct {
    uint64_t ms;
    bool tenths;
    const char* text;
  } cases[] = {
      {0, true, "00:00.0"},          {61250, true, "01:01.2"},      {6000000, true, "100:00.0"},
      {59999, true, "00:59.9"},      {0, false, "0:00:00"},         {5000, false, "0:00:05"},
      {300000, false, "0:05:00"},    {86399000, false, "23:59:59"}, {90061999, false, "25:01:01"},
      {UINT64_MAX, false, "5124095576030:25:51"},
  };
  for (const auto& c : cases) {
    EXPECT_STREQ(ClockApp::FormatElapsed(c.ms, c.tenths).c_str(), c.text) << c.ms << (c.tenths ? " with" : " without");
  }
}

// [SECTION] Stopwatch and timer

// The stopwatch's and the timer's buttons.
constexpr float kStartX = 85, kLapX = 235, kButtonsY = 198;

// Keeps the order of the texts in the display list, so the caller can check the order of the laps
// as well as which of them are shown.
std::vector<std::string> LapLabels(const sim::DisplayList& list) {
  std::vector<std::string> labels;
  for (const std::string& text : testsupport::Texts(list)) {
    if (text.rfind("Lap ", 0) == 0) labels.push_back(text);
  }
  return labels;
}

TEST(Stopwatch, RunsOnTheTickLapsNewestFirstShowsSixAndResets) {
  OSTRELLE_IN_RESET_PROCESS([] {
    OrganizerGame g;
    g_phone.screen = ScreenId::Stopwatch;
    g.Draw(ClockApp::StopwatchPage, Tap(kStartX, kButtonsY));
    EXPECT_TRUE(g_clock.stopwatchRunning);
    g.Draw(ClockApp::StopwatchPage, {}, 61250);
    EXPECT_NE(FindText(g.Draw(ClockApp::StopwatchPage, {}, 0), "01:01.2"), nullptr);
    // The tick moves 1000 ms for each lap, so the entries differ and a newer one holds the larger
    // reading. Seven laps are one more than the page shows, which pushes out Lap 1.
    for (int i = 0; i < 7; ++i) g.Draw(ClockApp::StopwatchPage, Tap(kLapX, kButtonsY), 1000);
    ASSERT_EQ(g_clock.laps.size(), 7u);
    EXPECT_GT(g_clock.laps[0], g_clock.laps[6]) << "the newest first";
    const sim::DisplayList list = g.Draw(ClockApp::StopwatchPage, {}, 0);
    EXPECT_EQ(LapLabels(list), (std::vector<std::string>{"Lap 7", "Lap 6", "Lap 5", "Lap 4", "Lap 3", "Lap 2"}));
    // Stopped, the reading stands still; Reset clears it and the laps.
    g.Draw(ClockApp::StopwatchPage, Tap(kStartX, kButtonsY));
    const uint64_t stopped = ClockApp::StopwatchElapsed(Platform::TickCount64());
    g.Draw(ClockApp::StopwatchPage, {}, 5000);
    EXPECT_EQ(ClockApp::StopwatchElapsed(Platform::TickCount64()), stopped);
    // The same button as Lap; with the stopwatch stopped it resets.
    g.Draw(ClockApp::StopwatchPage, Tap(kLapX, kButtonsY));
    EXPECT_TRUE(g_clock.laps.empty());
    EXPECT_NE(FindText(g.Draw(ClockApp::StopwatchPage), "00:00.0"), nullptr);
  });
}

struct TimerCase {
  const char* name;
  // In milliseconds and unsigned, so a step below zero has to be caught before subtracting: 5000 -
  // 10000 would otherwise wrap to a huge time. At the top, 23:59:30 and a minute is cut to
  // 23:59:59. Unlike the alarm's time, a duration does not wrap round the day.
  uint64_t duration;
  float buttonX;  // the step's button at y 194
  const char* shown;
};

const TimerCase kTimer[] = {
    {"23:59:30 + 1 m stops at 23:59:59", 86370000, 124, "23:59:59"},
    {"0:00:05 - 10 s stops at nothing", 5000, 196, "0:00:00"},
    {"0:05:00 + 10 s", 300000, 268, "0:05:10"},
    {"0:00:30 - 1 m stops at nothing", 30000, 52, "0:00:00"},
};

class TimerStep : public ::testing::TestWithParam<TimerCase> {};

TEST_P(TimerStep, ClampsWithinTheDay) {
  const TimerCase c = GetParam();
  OSTRELLE_IN_RESET_PROCESS([c] {
    OrganizerGame g;
    g_clock.timerDuration = c.duration;
    g.Draw(ClockApp::TimerPage, Tap(c.buttonX, 194));
    EXPECT_NE(FindText(g.Draw(ClockApp::TimerPage), c.shown), nullptr);
  });
}

INSTANTIATE_TEST_SUITE_P(Table, TimerStep, ::testing::ValuesIn(kTimer), testsupport::RowName<TimerCase>);

TEST(Timer, StartsFromFiveMinutesCountsDownAndCancelKeepsTheDuration) {
  OSTRELLE_IN_RESET_PROCESS([] {
    OrganizerGame g;
    EXPECT_NE(FindText(g.Draw(ClockApp::TimerPage), "0:05:00"), nullptr);
    g.Draw(ClockApp::TimerPage, Tap(160, 258));
    ASSERT_TRUE(g_clock.timerRunning);
    // The end is kept as an absolute tick, not as a count that each frame lowers. After 61 s there
    // are 300 - 61 = 239 s left, shown as 0:03:59. Cancel drops the end but not the duration, so
    // five minutes show again.
    EXPECT_EQ(g_clock.timerEnd, Platform::TickCount64() + 300000);
    const sim::DisplayList running = g.Draw(ClockApp::TimerPage, {}, 61000);
    EXPECT_NE(FindText(running, "0:03:59"), nullptr);
    EXPECT_EQ(FindText(running, "+1 m"), nullptr) << "no steps while it runs";
    g.Draw(ClockApp::TimerPage, Tap(160, 258));
    EXPECT_FALSE(g_clock.timerRunning);
    EXPECT_NE(FindText(g.Draw(ClockApp::TimerPage), "0:05:00"), nullptr);
  });
}

// An end set zero milliseconds ahead would be due at once, so Start must leave the timer off and
// the button must still read Start.
TEST(Timer, StartWithNothingSetDoesNothing) {
  OSTRELLE_IN_RESET_PROCESS([] {
    OrganizerGame g;
    g_clock.timerDuration = 0;
    g.Draw(ClockApp::TimerPage, Tap(160, 258));
    EXPECT_FALSE(g_clock.timerRunning);
    EXPECT_NE(FindText(g.Draw(ClockApp::TimerPage), "Start"), nullptr);
  });
}

// [SECTION] Tabs and ringing

TEST(ClockTabs, TabIGoesToScreen18PlusIAndTheSelectedOneDoesNothing) {
  constexpr ScreenId kPages[] = {ScreenId::WorldClock, ScreenId::Alarm, ScreenId::Stopwatch, ScreenId::Timer};
  // Tries all sixteen pairs of page and tab, each in its own process so that no pair inherits the
  // screen left by another. The tabs are 80 points wide with centres at 40, 120, 200 and 280.
  for (int from = 0; from < 4; ++from) {
    for (int tab = 0; tab < 4; ++tab) {
      OSTRELLE_IN_RESET_PROCESS([from, tab, &kPages] {
        OrganizerGame g;
        g_phone.screen = kPages[from];
        EXPECT_EQ(ClockApp::SelectedTab(g_phone.screen), from);
        g.Draw(ClockApp::Tabs, Tap(40 + 80 * static_cast<float>(tab), 455));
        EXPECT_EQ(g_phone.screen, tab == from ? kPages[from] : kPages[tab]) << "from " << from << " tab " << tab;
      });
    }
  }
}

// The title comes from the timer but the time from the stored alarm: 390 minutes are 06:30.
// Ringing is set up by hand, without waiting for a timer to run out.
TEST(Ringing, AfterTheTimerShowsTimerDoneUnderTheAlarmsTimeAndStopEndsIt) {
  OSTRELLE_IN_RESET_PROCESS([] {
    OrganizerGame g(std::string(kOrganizerData) + "store\talarm\t390\n");
    g_phone.ringing = true;
    g_clock.ringTitle = "Timer Done";
    TonePlayer::Play(ClockApp::AlarmTone().sound, true);  // a mission-audio track by default
    // Makes sure that the tone has really started; otherwise the Idle state after Stop would prove
    // nothing.
    ASSERT_NE(TonePlayer::MissionState(), TonePlayer::MissionAudio::Idle);
    const sim::DisplayList list = g.Draw(ClockApp::RingingScreen);
    EXPECT_NE(FindText(list, "06:30"), nullptr);
    EXPECT_NE(FindText(list, "Timer Done"), nullptr);
    g.Draw(ClockApp::RingingScreen, Tap(160, 400));
    EXPECT_FALSE(g_phone.ringing);
    EXPECT_EQ(TonePlayer::MissionState(), TonePlayer::MissionAudio::Idle) << "the tone stopped";
  });
}

}  // namespace
