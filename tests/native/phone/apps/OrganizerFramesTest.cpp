// The clock's, the calendar's, the calculator's and the notes' screens allocate nothing once
// warm: each drawn frame after frame over stored values that fill them (an alarm, a day of
// events, notes, laps, a long number), no other thread running meanwhile.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "phone/apps/CalculatorApp.h"
#include "phone/apps/CalendarApp.h"
#include "phone/apps/ClockApp.h"
#include "phone/apps/NotesApp.h"
#include "tests/native/ProcessState.h"
#include "tests/native/phone/apps/OrganizerFixtures.h"

namespace {

// Each record is one line of three fields split by tabs: store, a key and a value. The "\\n"
// inside a value is a backslash and an n in the data, not a line break, so an event day or a note
// with several lines still takes one record. The event's key ends in 3.9, the numbers the test
// gives SetDate(9, 3).
constexpr const char* kFilled =
    "store\talarm\t725\nstore\talarm.on\t1\nstore\tcal.month\t3\nstore\tcal.year\t2007\n"
    "store\tcal.2007.3.9\tDinner at the Cluckin' Bell in Willowfield with the whole crew\\nGym\\nBed\n"
    "store\tnote.0\tMilk\\nEggs and a long line of things to buy that wraps round the page\nstore\tnote.1\tCall\n";

struct ScreenCase {
  const char* name;
  ScreenId screen;
  void (*draw)();
};

// The ringing row shares ScreenId::Timer with the timer row, so only its draw function tells the
// two apart.
const ScreenCase kScreens[] = {
    {"world clock", ScreenId::WorldClock, ClockApp::WorldClock},
    {"alarm", ScreenId::Alarm, ClockApp::AlarmScreen},
    {"stopwatch", ScreenId::Stopwatch, ClockApp::StopwatchPage},
    {"timer", ScreenId::Timer, ClockApp::TimerPage},
    {"ringing", ScreenId::Timer, ClockApp::RingingScreen},
    {"month view", ScreenId::Calendar, CalendarApp::MonthView},
    {"event editor", ScreenId::CalendarEvent, CalendarApp::EventEditor},
    {"calculator", ScreenId::Calculator, CalculatorApp::Screen},
    {"notes list", ScreenId::Notes, NotesApp::List},
    {"note editor", ScreenId::NoteEditor, NotesApp::Editor},
};

class OrganizerFrames : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(OrganizerFrames, AllocateNothingOnceWarm) {
  const ScreenCase c = GetParam();
  OSTRELLE_IN_RESET_PROCESS([c] {
    std::string data = testsupport::kOrganizerData;
    data += kFilled;
    testsupport::OrganizerGame g(data);
    g.game.Weather().SetDate(9, 3);
    g_phone.screen = c.screen;
    g_clock.stopwatchRunning = true;
    g_clock.laps = {1000, 2000, 3000, 4000, 5000, 6000, 7000};
    g_clock.timerRunning = true;
    // 1073741824, set far ahead so that the timer is still running in the last of the few frames
    // drawn.
    g_clock.timerEnd = 1u << 30;
    g_calculator.calcDisplay = "-12345678.901";
    g_calendar.calendarEvent = 0;
    g_calendar.calendarText = "Dinner at the Cluckin' Bell";
    g_notes.noteIndex = 0;
    // Read from the store, so this needs the game built above with kFilled; its note.0 is what
    // makes index 0 exist.
    g_notes.noteText = NotesApp::Load()[0];
    const std::vector<uint64_t> allocations = testsupport::DrawAllocations(g, c.draw, 6);
    // Six frames are drawn. Frames 0, 1 and 2 may allocate while buffers and caches fill; 3, 4 and
    // 5 must not.
    for (size_t frame = 3; frame < allocations.size(); ++frame) EXPECT_EQ(allocations[frame], 0u) << "frame " << frame;
  });
}

INSTANTIATE_TEST_SUITE_P(Table, OrganizerFrames, ::testing::ValuesIn(kScreens), testsupport::RowName<ScreenCase>);

}  // namespace
