// The calendar app: a month grid on the game's own calendar and short text events per day.
// The game keeps a month and a day of the month only, so the app counts the years itself
// (from [Calendar] Year, one more each time the game's month is found to have gone back)
// and places weekdays by counting days from the game's own weekday today. Events and the
// counted year live in the phone's store values and are saved the moment they change; the
// shown month, the selected day and the editor's text are the phone state's. Game's main
// thread only.
//
// Index
//   [SECTION] Dates
//   [SECTION] The year and the events
//   [SECTION] Screens
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "phone/shell/PhoneState.h"

// [SECTION] Dates
// Days counted from 1 March of year 0 of the proleptic Gregorian calendar; only differences
// are used. In 64 bits: any int32 year gives a count that fits.
int64_t DaysFromCivil(int64_t year, int32_t month, int32_t day);

// The month shown, the selected day and the event in the editor.
struct CalendarState {
  bool operator==(const CalendarState&) const = default;
  int32_t calendarYear = 0;  // 0 until the month view first runs
  bool calendarShown = false;  // the month view has run (a counted year may itself be 0)
  int32_t calendarMonth = 1;
  int32_t calendarDay = 1;
  int32_t calendarEvent = -1;  // -1: a new event
  std::string calendarText;
};
extern CalendarState g_calendar;

namespace CalendarApp {

// Every value of the app back to its start, as at load.
void ResetState();

// The years the calendar counts within: far enough for any game, near enough that a year
// plus one and its day counts never overflow (a hand-edited "cal.year" is clamped here).
constexpr int32_t kMinYear = -1000000;
constexpr int32_t kMaxYear = 1000000;

// 28 to 31; the month clamped to 1 to 12.
int32_t DaysInMonth(int32_t year, int32_t month);
// "January" to "December"; the month clamped to 1 to 12.
const char* MonthName(int32_t month);
// The weekday (0 Sunday) of the 1st of year/month, with the game's today, gameYear/gameMonth/
// gameDay, on weekday today (0 Sunday).
int32_t FirstWeekday(int32_t year, int32_t month, int32_t gameYear, int32_t gameMonth, int32_t gameDay,
                     int32_t today);
// The game's month, 1 to 12, and its day of the month, 1 to the days of that month in year.
int32_t GameMonth();
int32_t GameDay(int32_t year, int32_t month);

// [SECTION] The year and the events
// The game's year: counted up when the game's month is lower than the one last stored (after
// December, or an older save loaded); "cal.year" and "cal.month" are written and saved only
// when they change or "cal.year" is missing.
int32_t GameYear();
// Moves the shown month by step (+1 or -1) across years; the selected day is kept within it.
void StepMonth(int32_t step);
// "cal.<y>.<m>.<d>".
std::string DayKey(int32_t year, int32_t month, int32_t day);
// The day's events, one a line; empty lines dropped.
std::vector<std::string> LoadDay(int32_t year, int32_t month, int32_t day);
// The same into events, whose strings keep their room: a list kept from frame to frame
// allocates nothing once it has grown to the day.
void LoadDay(int32_t year, int32_t month, int32_t day, std::vector<std::string>& events);
// Stores the events one a line (erasing the key when there are none) and saves the store.
void SaveDay(int32_t year, int32_t month, int32_t day, const std::vector<std::string>& events);
// The editor's Done on the selected day: the text's line breaks become blanks; a blank text
// deletes an existing event and adds no new one; an index past the list is a new event.
void CommitEvent(int32_t index, const std::string& text);
// The editor's Delete Event: the entry at index of the selected day goes, if there is one.
void DeleteEvent(int32_t index);

// [SECTION] Screens
// Screens 31 and 32, drawn by the router.
void MonthView();
void EventEditor();

}  // namespace CalendarApp
