// The calendar app: the civil day count (across eras, negative years and the int32 ends),
// month lengths and the grid's weekdays, the counted year against the game's month and the
// writes it makes (none once stable), stepping months, and the events as the editor stores
// them in the data file and a second game process reads them back.
//
// Index
//   [SECTION] Dates
//   [SECTION] The counted year
//   [SECTION] Events
//   [SECTION] The month view
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "phone/apps/CalendarApp.h"
#include "tests/native/ProcessState.h"
#include "tests/native/phone/apps/OrganizerFixtures.h"

using testsupport::FindText;
using testsupport::kOrganizerData;
using testsupport::OrganizerGame;
using testsupport::Tap;
using testsupport::TempDir;

namespace {

// [SECTION] Dates

TEST(DaysInMonth, LeapYearsAndClampedMonths) {
  // A year divisible by 100 is a leap year only if 400 divides it too, so 2000 has 29 days in
  // February and 2100 has 28; negative years follow the same rule. Month 13 is taken as 12 and
  // month 0 as 1, both with 31 days.
  const struct {
    int32_t year, month, days;
  } cases[] = {{2008, 2, 29}, {2100, 2, 28}, {2000, 2, 29}, {2007, 2, 28}, {2007, 4, 30}, {2007, 1, 31},
               {-4, 2, 29},   {-100, 2, 28}, {2007, 13, 31}, {2007, 0, 31}};
  for (const auto& c : cases) EXPECT_EQ(CalendarApp::DaysInMonth(c.year, c.month), c.days) << c.year << "-" << c.month;
}

// Compares differences, not the counts themselves, so the test does not fix which day is number 0.
// 400 years are 146097 days, 400 times 365 plus 97 leap days. The year from 1 March of -1 has 366
// because year 0 is a leap year and its 29 February falls inside.
TEST(DaysFromCivil, DifferencesAcrossErasAndNegativeYears) {
  const struct {
    const char* name;
    int64_t y1;
    int32_t m1, d1;
    int64_t y2;
    int32_t m2, d2;
    int64_t days;  // the second date less the first
  } cases[] = {
      {"counted from 1 March of year 0", 0, 3, 1, 1970, 1, 1, 719468},
      {"over the new year", 1999, 12, 31, 2000, 1, 1, 1},
      {"over a leap day", 2008, 2, 28, 2008, 3, 1, 2},
      {"over 2100's missing leap day", 2100, 2, 28, 2100, 3, 1, 1},
      {"one year before year 0", -1, 3, 1, 0, 3, 1, 366},
      {"an era before year 0", -400, 3, 1, 0, 3, 1, 146097},
      {"over the era's edge", -1, 12, 31, 0, 1, 1, 1},
      {"an era at the lowest int32 year", INT32_MIN, 1, 1, int64_t{INT32_MIN} + 400, 1, 1, 146097},
      {"an era below the highest int32 year", int64_t{INT32_MAX} - 400, 12, 31, INT32_MAX, 12, 31, 146097},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DaysFromCivil(c.y2, c.m2, c.d2) - DaysFromCivil(c.y1, c.m1, c.d1), c.days) << c.name;
  }
}

// The arguments are the year and month asked for, then today's year, month, day and weekday, with
// Sunday as 0. The answer is today's weekday moved by the days between, modulo 7.
TEST(FirstWeekday, AThursdayFirstOfJanuaryPutsFebruaryOnSunday) {
  // today = 4: Thursday, 1 January 2007.
  EXPECT_EQ(CalendarApp::FirstWeekday(2007, 1, 2007, 1, 1, 4), 4);
  // 31 days later: 4 + 31 is 35, a multiple of 7, so Sunday.
  EXPECT_EQ(CalendarApp::FirstWeekday(2007, 2, 2007, 1, 1, 4), 0);
  // 31 days earlier: 4 - 31 is -27, which has to wrap to 1 and not stay negative.
  EXPECT_EQ(CalendarApp::FirstWeekday(2006, 12, 2007, 1, 1, 4), 1) << "31 days before: a Monday";
  // Every 400 years the calendar repeats its weekdays, before year 0 too.
  EXPECT_EQ(CalendarApp::FirstWeekday(1607, 1, 2007, 1, 1, 4), 4);
  // 2400 years earlier, six whole repeats of the calendar.
  EXPECT_EQ(CalendarApp::FirstWeekday(-393, 1, 2007, 1, 1, 4), 4);
  EXPECT_EQ(CalendarApp::FirstWeekday(2407, 2, 2007, 1, 1, 4), 0);
}

// [SECTION] The counted year

struct YearCase {
  const char* name;
  const char* data;  // besides the number
  uint8_t month;     // the game's
  // What GameYear must return, which may differ from the number in the file when that one is out
  // of range.
  int32_t year;      // returned
  const char* stored;  // "cal.year" and "cal.month" after, or "" when nothing is written
};

// The game supplies the month, and the year goes up when that month is lower than the stored one:
// 12 then 1 turns 2010 into 2011. Month 200 counts as 12, equal to the stored month, so nothing is
// written. The year 99999999999 is held at kMaxYear and January adds nothing to it. In the last
// row the month is unchanged, so the clamped year is returned but the file keeps its own text.
const YearCase kYears[] = {
    {"first run starts from the settings' year", "", 3, 2007, "2007 3"},
    {"December to January counts a year", "store\tcal.month\t12\nstore\tcal.year\t2010\n", 1, 2011, "2011 1"},
    {"an older save loaded counts a year too", "store\tcal.month\t5\nstore\tcal.year\t2010\n", 3, 2011, "2011 3"},
    {"a later month keeps the year", "store\tcal.month\t5\nstore\tcal.year\t2010\n", 9, 2010, "2010 9"},
    {"the same month writes nothing", "store\tcal.month\t5\nstore\tcal.year\t2010\n", 5, 2010, ""},
    {"values that are no numbers read as 0", "store\tcal.month\tx\nstore\tcal.year\tabc\n", 4, 0, "0 4"},
    {"a month the game cannot have is clamped", "store\tcal.month\t12\nstore\tcal.year\t2010\n", 200, 2010, ""},
    {"a hand-edited year past the range stays countable", "store\tcal.month\t12\nstore\tcal.year\t99999999999\n", 1,
     CalendarApp::kMaxYear, "1000000 1"},
    {"a hand-edited year below the range", "store\tcal.month\t1\nstore\tcal.year\t-99999999999\n", 1,
     CalendarApp::kMinYear, ""},
};

class GameYear : public ::testing::TestWithParam<YearCase> {};

TEST_P(GameYear, CountsFromTheGamesMonthAndWritesOnlyOnAChange) {
  const YearCase c = GetParam();
  OSTRELLE_IN_RESET_PROCESS([c] {
    OrganizerGame g(std::string(kOrganizerData) + c.data);
    // The month has to be set before the first GameYear call, which compares it with the stored
    // one.
    g.game.Weather().SetDate(1, c.month);
    // Read before the call under test, as that call may already write.
    const std::string before = OrganizerGame::File();
    EXPECT_EQ(CalendarApp::GameYear(), c.year);
    const std::string after = OrganizerGame::File();
    if (*c.stored) {
      // Splits the expected text at its blank: "2011 1" gives the year "2011" and the month "1".
      const std::string year = std::string(c.stored).substr(0, std::string(c.stored).find(' '));
      const std::string month = std::string(c.stored).substr(year.size() + 1);
      EXPECT_EQ(OrganizerGame::StoreLines("cal."), (std::vector<std::string>{"cal.month\t" + month, "cal.year\t" + year}));
    } else {
      EXPECT_EQ(after, before);
    }
    // Stable from here: the file is not written again, frame after frame.
    std::filesystem::remove(PhoneStore::Get().path);
    // With the file gone, any write would bring it back, so even one that stored the same content
    // is noticed.
    for (int frame = 0; frame < 3; ++frame) EXPECT_EQ(CalendarApp::GameYear(), c.year);
    EXPECT_FALSE(std::filesystem::exists(PhoneStore::Get().path)) << "written again";
  });
}

INSTANTIATE_TEST_SUITE_P(Table, GameYear, ::testing::ValuesIn(kYears), testsupport::RowName<YearCase>);

// The day is cut to the length of the new month: 31 December steps back to 30 November.
TEST(StepMonth, CrossesYearsAndKeepsTheDayInTheMonth) {
  OSTRELLE_IN_RESET_PROCESS([] {
    OrganizerGame g;
    g_calendar.calendarYear = 2007;
    g_calendar.calendarMonth = 1;
    g_calendar.calendarDay = 31;
    CalendarApp::StepMonth(-1);
    EXPECT_EQ(g_calendar.calendarYear, 2006);
    EXPECT_EQ(g_calendar.calendarMonth, 12);
    EXPECT_EQ(g_calendar.calendarDay, 31);
    CalendarApp::StepMonth(-1);
    EXPECT_EQ(g_calendar.calendarMonth, 11);
    EXPECT_EQ(g_calendar.calendarDay, 30);
    // At the highest year a step from December still moves to January, but of the same year, so
    // the year never leaves its range.
    g_calendar.calendarYear = CalendarApp::kMaxYear;
    g_calendar.calendarMonth = 12;
    CalendarApp::StepMonth(1);
    EXPECT_EQ(g_calendar.calendarYear, CalendarApp::kMaxYear) << "the year stays in range";
    EXPECT_EQ(g_calendar.calendarMonth, 1);
  });
}

// [SECTION] Events

TEST(DayKey, DecimalWithoutLeadingZerosAndWithTheSign) {
  // The key has no padding, so 9 March is "3.9" and not "03.09", and a year below 0 keeps its
  // minus sign inside the key.
  EXPECT_EQ(CalendarApp::DayKey(2007, 3, 9), "cal.2007.3.9");
  EXPECT_EQ(CalendarApp::DayKey(-45, 12, 31), "cal.-45.12.31");
}

struct EventCase {
  const char* name;
  // Events are separated by real newlines here; the test splits them before saving.
  const char* stored;  // the day's value before, "" for none
  int32_t index;       // the edited event; -1 new
  const char* text;    // the editor's
  bool remove;         // Delete Event rather than Done
  // As the line stands in the file, where the break between events is a backslash and an n, and a
  // tab parts key and value.
  const char* after;   // the day's store line after, "" for none
};

// Text made only of blanks counts as no event, so it adds nothing when new and deletes when it is
// an edit. A newline or carriage return inside the text turns into a blank, since a real one would
// split the event in two: "Milk\nEggs\r" is stored as "Milk Eggs " with the last blank kept. An
// index past the list appends on Done but is ignored on Delete.
const EventCase kEvents[] = {
    {"a new event is appended", "Gym", -1, "Dinner", false, "cal.2007.3.9\tGym\\nDinner"},
    {"a blank new event is not added", "Gym", -1, "   ", false, "cal.2007.3.9\tGym"},
    {"a blank first event adds no key", "", -1, "", false, ""},
    {"an edit replaces in place", "Gym\nDinner", 0, "Swim", false, "cal.2007.3.9\tSwim\\nDinner"},
    {"a blank edit deletes", "Gym\nDinner", 0, "  ", false, "cal.2007.3.9\tDinner"},
    {"a newline is stored as a blank", "", -1, "Milk\nEggs\r", false, "cal.2007.3.9\tMilk Eggs "},
    {"an index past the list is a new event", "Gym", 5, "Dinner", false, "cal.2007.3.9\tGym\\nDinner"},
    {"deleting the last event erases the key", "Gym", 0, "Gym", true, ""},
    {"delete keeps the others", "Gym\nDinner\nBed", 1, "Dinner", true, "cal.2007.3.9\tGym\\nBed"},
    {"delete past the list changes nothing", "Gym", 3, "", true, "cal.2007.3.9\tGym"},
};

class EventEdit : public ::testing::TestWithParam<EventCase> {};

TEST_P(EventEdit, StoresTheDayAndASecondProcessReadsItBack) {
  const EventCase c = GetParam();
  // Belongs to the test itself and not to either process, so the data file is still there when the
  // second one starts.
  const TempDir shared;
  const std::string data = shared / "ostrelle-phone.dat";
  OSTRELLE_IN_RESET_PROCESS([c, data] {
    OrganizerGame g(kOrganizerData, data);
    g_calendar.calendarYear = 2007;
    g_calendar.calendarMonth = 3;
    g_calendar.calendarDay = 9;
    if (*c.stored) {
      std::vector<std::string> events;
      std::string text = c.stored;
      // Cuts one event off the front on each pass; the rest without a newline is added after the
      // loop. The search fails before the erase step could run with a position that was not found.
      for (size_t at; (at = text.find('\n')) != std::string::npos; text.erase(0, at + 1)) events.push_back(text.substr(0, at));
      events.push_back(text);
      CalendarApp::SaveDay(2007, 3, 9, events);
    }
    g_phone.screen = ScreenId::CalendarEvent;
    // The editor works on these globals, so the index and the text have to be in place before the
    // frame that takes the tap.
    g_calendar.calendarEvent = c.index;
    g_calendar.calendarText = c.text;
    if (c.remove) g.Draw(CalendarApp::EventEditor, Tap(160, 445));
    else g.Draw(CalendarApp::EventEditor, Tap(300, 44));
    EXPECT_EQ(g_phone.screen, ScreenId::Calendar);
    // The prefix includes the year, so the counter's own lines, "cal.month" and "cal.year", are
    // not picked up.
    const std::vector<std::string> lines = OrganizerGame::StoreLines("cal.2007");
    EXPECT_EQ(lines, *c.after ? std::vector<std::string>{c.after} : std::vector<std::string>{});
  });
  OSTRELLE_IN_RESET_PROCESS([c, data] {
    // The file's content is read while the arguments are evaluated, before the fixture is built,
    // so the second process starts from what the first one left.
    OrganizerGame g(testsupport::ReadFile(data), data);
    EXPECT_EQ(OrganizerGame::StoreLines("cal.2007"),
              *c.after ? std::vector<std::string>{c.after} : std::vector<std::string>{});
  });
}

INSTANTIATE_TEST_SUITE_P(Table, EventEdit, ::testing::ValuesIn(kEvents), testsupport::RowName<EventCase>);

// Cancel leaves the screen without saving but does not clear the typed text. The second half
// depends on that: nothing is typed again, and Enter stores "Cards" as a new event because the
// index is still -1.
TEST(EventEditor, EnterIsDoneAndCancelChangesNothing) {
  OSTRELLE_IN_RESET_PROCESS([] {
    OrganizerGame g;
    g_calendar.calendarYear = 2007;
    g_calendar.calendarMonth = 3;
    g_calendar.calendarDay = 9;
    g_calendar.calendarEvent = -1;
    g_calendar.calendarText.clear();
    g.Draw(CalendarApp::EventEditor);
    OrganizerGame::Type("Cards");
    g.Draw(CalendarApp::EventEditor, Tap(15, 44));
    EXPECT_EQ(g_phone.screen, ScreenId::Calendar);
    EXPECT_TRUE(CalendarApp::LoadDay(2007, 3, 9).empty()) << "Cancel";
    g_phone.screen = ScreenId::CalendarEvent;
    g_phone.enterPressed = true;
    g.Draw(CalendarApp::EventEditor);
    EXPECT_EQ(CalendarApp::LoadDay(2007, 3, 9), std::vector<std::string>{"Cards"});
  });
}

// The stored value splits into an empty line, "Gym", an empty line, "Bed" and an empty line, of
// which two remain. A day with no key gives an empty list.
TEST(LoadDay, DropsEmptyLines) {
  OSTRELLE_IN_RESET_PROCESS([] {
    OrganizerGame g(std::string(kOrganizerData) + "store\tcal.2007.3.9\t\\nGym\\n\\nBed\\n\n");
    EXPECT_EQ(CalendarApp::LoadDay(2007, 3, 9), (std::vector<std::string>{"Gym", "Bed"}));
    EXPECT_TRUE(CalendarApp::LoadDay(2007, 3, 10).empty());
  });
}

// [SECTION] The month view

// The item drawing the day's number in the grid.
const sim::DrawItem* DayNumber(const sim::DisplayList& list, int day) {
  // The position matters as much as the text: a number drawn at y 120 or above it belongs to
  // something over the grid and is passed by. Returns the first match, or null when the day is not
  // drawn.
  const std::string text = std::to_string(day);
  for (const sim::DrawItem& item : list.items) {
    if (item.op == sim::DrawOp::Text && list.Text(item) == text && item.y[0] > 120) return &item;
  }
  return nullptr;
}

TEST(MonthView, OpensOnTheGamesDateWithItsWeekdayAndShowsTheDaysEvents) {
  OSTRELLE_IN_RESET_PROCESS([] {
    OrganizerGame g(std::string(kOrganizerData) + "store\tcal.2007.1.1\tGym\\nDinner\\nBed\n");
    // The clock's weekday 5 is Thursday, one more than the 4 that FirstWeekday takes for it. Clock
    // and date are set before the first frame, because the view opens on them.
    g.game.World().SetGameClock(5, 12, 0);  // Thursday
    g.game.Weather().SetDate(1, 1);
    sim::DisplayList list = g.Draw(CalendarApp::MonthView);
    EXPECT_NE(FindText(list, "January 2007"), nullptr);
    const sim::DrawItem* first = DayNumber(list, 1);
    ASSERT_NE(first, nullptr);
    // Seven columns share the 320 points, about 45.7 each. Thursday is column 4 counted from 0, so
    // its centre is at 4.5 cells, about 205.7.
    const float cell = 320.0f / 7;
    EXPECT_NEAR(first->x[0], 4.5f * cell, 0.01f) << "under Thu";
    EXPECT_NE(FindText(list, "Gym"), nullptr);
    EXPECT_NE(FindText(list, "Dinner"), nullptr);
    EXPECT_EQ(FindText(list, "Bed"), nullptr) << "two rows at most";
    // Its cell (Thursday of the first week, selected) shows the dot; the 2nd's does not.
    EXPECT_NE(testsupport::FindBox(list, sim::DrawOp::Sprite, 4.5f * cell - 3, 122 + 35, 6, 6), nullptr);
    // The 2nd is one column to the right in the same row and has no events, so a dot there would
    // mean that dots ignore the stored days.
    EXPECT_EQ(testsupport::FindBox(list, sim::DrawOp::Sprite, 5.5f * cell - 3, 122 + 35, 6, 6), nullptr);
    // February: the 1st under Sun, no events.
    g.Draw(CalendarApp::MonthView, Tap(296, 80));
    // The frame that takes the tap is not examined; this next one shows the month moved to.
    list = g.Draw(CalendarApp::MonthView);
    EXPECT_NE(FindText(list, "February 2007"), nullptr);
    first = DayNumber(list, 1);
    ASSERT_NE(first, nullptr);
    EXPECT_NEAR(first->x[0], 0.5f * cell, 0.01f) << "under Sun";
    EXPECT_NE(FindText(list, "No Events"), nullptr);
    // The title goes back to today.
    g.Draw(CalendarApp::MonthView, Tap(160, 80));
    EXPECT_EQ(g_calendar.calendarMonth, 1);
  });
}

TEST(MonthView, ATappedDayIsSelectedAndTheRowOpensTheEditor) {
  OSTRELLE_IN_RESET_PROCESS([] {
    OrganizerGame g(std::string(kOrganizerData) + "store\tcal.2007.1.9\tGym\n");
    g.game.World().SetGameClock(5, 12, 0);
    g.game.Weather().SetDate(1, 1);
    g.Draw(CalendarApp::MonthView);
    // The 9th: the Friday of the second week.
    const float cell = 320.0f / 7;
    // The 1st is in column 4, so the 9th is cell 4 + 8 = 12, which is row 1, column 5. Rows are 44
    // high from y 122, and 22 more reaches the middle of the second.
    g.Draw(CalendarApp::MonthView, Tap(5.5f * cell, 122 + 44 + 22));
    EXPECT_EQ(g_calendar.calendarDay, 9);
    // The first event row under the grid. Tapping it must pass both the event's index and its text
    // to the editor, as the editor starts from these globals.
    g.Draw(CalendarApp::MonthView, Tap(160, 405));
    EXPECT_EQ(g_phone.screen, ScreenId::CalendarEvent);
    EXPECT_EQ(g_calendar.calendarEvent, 0);
    EXPECT_EQ(g_calendar.calendarText, "Gym");
  });
}

// The stored year "abc" reads as 0 and the stored month equals the game's, so the view opens on
// year 0. If 0 also meant "not opened yet", the frame after the tap would jump back to January.
TEST(MonthView, ACountedYearOf0IsNoFirstVisit) {
  OSTRELLE_IN_RESET_PROCESS([] {
    OrganizerGame g(std::string(kOrganizerData) + "store\tcal.month\t1\nstore\tcal.year\tabc\n");
    g.game.Weather().SetDate(1, 1);
    g.Draw(CalendarApp::MonthView);
    EXPECT_EQ(g_calendar.calendarYear, 0);
    g.Draw(CalendarApp::MonthView, Tap(296, 80));
    g.Draw(CalendarApp::MonthView);
    EXPECT_EQ(g_calendar.calendarMonth, 2) << "the view stays where it was moved";
  });
}

}  // namespace
