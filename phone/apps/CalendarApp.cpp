// Index
//   [SECTION] Dates
//   [SECTION] The year and the events
//   [SECTION] The month view
//   [SECTION] The event editor
#include "phone/apps/CalendarApp.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "data/GameClock.h"
#include "data/PhoneSettings.h"
#include "data/PhoneStore.h"
#include "host/GameWeather.h"
#include "phone/kit/Palette.h"
#include "phone/kit/PhoneCanvas.h"
#include "phone/kit/PhoneUi.h"
#include "phone/shell/PhoneShell.h"
#include "phone/shell/PhoneState.h"
#include "phone/shell/ShellGlobals.h"

// [SECTION] Dates

int64_t DaysFromCivil(int64_t year, int32_t month, int32_t day) {
  // Counts years from March, so that the leap day falls at the end of a year: January and February
  // belong to the year before.
  const int64_t y = month < 3 ? year - 1 : year;
  // Division truncates toward zero, so negative years are shifted by 399 first to round down: year
  // -1 falls in era -1, and yoe stays within 0 to 399.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  // The 153 / 5 term gives the days before each month counted from March: 0 for March, 31 for
  // April, 61 for May.
  const int64_t doy = (153 * (month < 3 ? month + 9 : month - 3) + 2) / 5 + day - 1;
  // An era of 400 years has 146097 days. Day 0 is 1 March of year 0, so 1 January 1970 gives
  // 719468; the calendar uses only differences between two such counts.
  return era * 146097 + yoe * 365 + yoe / 4 - yoe / 100 + doy;
}

namespace CalendarApp {
namespace {

constexpr const char* kMonths[12] = {"January", "February", "March",     "April",   "May",      "June",
                                     "July",    "August",   "September", "October", "November", "December"};
constexpr const char* kWeekdays[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr int32_t kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

bool IsLeap(int32_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

}  // namespace

// The month is clamped before it indexes the table, so a number outside 1 to 12 is treated as the
// nearest valid month.
int32_t DaysInMonth(int32_t year, int32_t month) {
  const int32_t m = std::clamp(month, 1, 12);
  return m == 2 && IsLeap(year) ? 29 : kDays[m - 1];
}

const char* MonthName(int32_t month) { return kMonths[std::clamp(month, 1, 12) - 1]; }

// Counts from the game's own date and weekday, so the columns agree with the game's day whatever
// the year says. The second modulo makes a negative remainder positive: if the 10th is weekday 3,
// the 1st is 9 days earlier, 3 - 9 = -6, which becomes 1.
int32_t FirstWeekday(int32_t year, int32_t month, int32_t gameYear, int32_t gameMonth, int32_t gameDay,
                     int32_t today) {
  const int64_t offset = DaysFromCivil(year, month, 1) - DaysFromCivil(gameYear, gameMonth, gameDay);
  return static_cast<int32_t>(((today + offset) % 7 + 7) % 7);
}

int32_t GameMonth() {
  uint8_t month = 0, day = 0;
  if (!GameWeather::DateBytes(day, month)) return 1;
  return std::clamp<int32_t>(month, 1, 12);
}

int32_t GameDay(int32_t year, int32_t month) {
  uint8_t hostMonth = 0, day = 0;
  if (!GameWeather::DateBytes(day, hostMonth)) return 1;
  // The day is fitted to the length of the month in the calendar's year, so a 29 in February
  // becomes 28 when that year is no leap year.
  return std::clamp<int32_t>(day, 1, DaysInMonth(year, month));
}

// [SECTION] The year and the events

int32_t GameYear() {
  // The date bytes give no year, so it is counted here from the months seen: a month lower than
  // the stored one means that a year has turned. Stored 12 and now 1 adds a year; stored 3 and now
  // 5 does not. This works only if it is called often enough to see the month fall.
  const int32_t month = GameMonth();
  const StoreValues& values = PhoneStore::Get().values;
  const bool known = values.count("cal.year") != 0;
  const int32_t year = PhoneShell::StoreNumber("cal.year", PhoneSettings::Get().calendarYear, kMinYear, kMaxYear);
  const int32_t stored = PhoneShell::StoreNumber("cal.month", month, 0, 255);  // a byte the game kept
  const int32_t counted = month < stored ? std::min(year + 1, kMaxYear) : year;
  // MonthView calls this each time it draws, so the store is written only when the month has
  // changed or no year has been kept yet. Saving the month along with the year keeps one turn from
  // being counted twice.
  if (month != stored || !known) {
    PhoneStore& store = PhoneStore::Get();
    store.values["cal.year"] = std::to_string(counted);
    store.values["cal.month"] = std::to_string(month);
    PhoneStore::Save(TextsChanged::No);
  }
  return counted;
}

// The step must be 1 or -1: crossing either end of the year sets the month to 12 or 1 and moves a
// single year, without carrying a larger step over.
void StepMonth(int32_t step) {
  g_calendar.calendarMonth += step;
  if (g_calendar.calendarMonth < 1) {
    g_calendar.calendarMonth = 12;
    g_calendar.calendarYear = std::max(g_calendar.calendarYear - 1, kMinYear);
  } else if (g_calendar.calendarMonth > 12) {
    g_calendar.calendarMonth = 1;
    g_calendar.calendarYear = std::min(g_calendar.calendarYear + 1, kMaxYear);
  }
  // Keeps the selected day within the new month: stepping back from 31 March selects 28 or 29
  // February.
  g_calendar.calendarDay = std::min(g_calendar.calendarDay, DaysInMonth(g_calendar.calendarYear, g_calendar.calendarMonth));
}

// Numbers are not padded, as in "cal.2024.3.5", so each lookup must build its key here to match
// what SaveDay stored. The digit after "cal." keeps day keys apart from "cal.year" and
// "cal.month".
std::string DayKey(int32_t year, int32_t month, int32_t day) {
  char key[48];
  std::snprintf(key, sizeof key, "cal.%d.%d.%d", static_cast<int>(year), static_cast<int>(month), static_cast<int>(day));
  return key;
}

std::vector<std::string> LoadDay(int32_t year, int32_t month, int32_t day) {
  std::vector<std::string> events;
  LoadDay(year, month, day, events);
  return events;
}

// Fills the caller's vector in place, reusing the strings already in it, and cuts off any left
// over at the end. Empty lines are skipped and take no index: "a\n\nb" gives "a" at 0 and "b" at
// 1. A day without a key leaves the vector empty.
void LoadDay(int32_t year, int32_t month, int32_t day, std::vector<std::string>& events) {
  size_t count = 0;
  const StoreValues& values = PhoneStore::Get().values;
  const auto found = values.find(DayKey(year, month, day));
  if (found != values.end()) {
    const std::string& text = found->second;
    // When the last line has no line end, end is the text's size, and start = end + 1 then stops
    // the loop.
    for (size_t start = 0; start <= text.size();) {
      size_t end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      if (end > start) {
        if (count == events.size()) events.emplace_back();
        events[count++].assign(text, start, end - start);
      }
      start = end + 1;
    }
  }
  events.resize(count);
}

void SaveDay(int32_t year, int32_t month, int32_t day, const std::vector<std::string>& events) {
  std::string joined;
  for (size_t i = 0; i < events.size(); ++i) {
    if (i) joined += '\n';
    joined += events[i];
  }
  StoreValues& values = PhoneStore::Get().values;
  const std::string key = DayKey(year, month, day);
  // A day without events loses its key altogether, because the month view marks a day by the
  // presence of its key alone.
  if (joined.empty()) values.erase(key);
  else values[key] = joined;
  PhoneStore::Save(TextsChanged::No);
}

// An index that names no event, such as the -1 of a new one, appends the text; a valid index
// replaces its event. Blank text adds nothing, and deletes the event when the index is valid.
void CommitEvent(int32_t index, const std::string& text) {
  std::vector<std::string> events = LoadDay(g_calendar.calendarYear, g_calendar.calendarMonth, g_calendar.calendarDay);
  std::string line = text;
  // A line end separates events in the store, so one inside a title would split it into two events
  // on the next load.
  std::replace(line.begin(), line.end(), '\n', ' ');
  std::replace(line.begin(), line.end(), '\r', ' ');
  const bool blank = line.find_first_not_of(' ') == std::string::npos;
  if (index < 0 || static_cast<size_t>(index) >= events.size()) {
    if (!blank) events.push_back(line);
  } else if (blank) {
    events.erase(events.begin() + index);
  } else {
    events[static_cast<size_t>(index)] = line;
  }
  SaveDay(g_calendar.calendarYear, g_calendar.calendarMonth, g_calendar.calendarDay, events);
}

void DeleteEvent(int32_t index) {
  std::vector<std::string> events = LoadDay(g_calendar.calendarYear, g_calendar.calendarMonth, g_calendar.calendarDay);
  // An index outside the list removes nothing; the day is then written back with the same events.
  if (index >= 0 && static_cast<size_t>(index) < events.size()) events.erase(events.begin() + index);
  SaveDay(g_calendar.calendarYear, g_calendar.calendarMonth, g_calendar.calendarDay, events);
}

// [SECTION] The month view

namespace {

using Palette::kWhite;
constexpr uint32_t kInk = 0xFF2A2C33;
constexpr uint32_t kDimInk = 0xFF4A4C55;
constexpr uint32_t kToday = 0xFF2F6FD0;
constexpr float kCellWidth = 320.0f / 7.0f;
// Six rows of 44 from y 122 end at 386, just above the event rows, which start at 390.
constexpr float kCellHeight = 44.0f;

TextStyle Style(float size, uint32_t colour, uint8_t align) {
  return TextStyle{.font = 1, .size = size, .colour = colour, .align = align};
}

// A piece of text that turns the Band colour while its area is held; true when tapped.
bool TextButton(float x, float y, const char* text, float size, uint32_t colour, const CanvasRect& area) {
  PhoneCanvas::Text(x, y, text, Style(size, PhoneCanvas::IsPressed(area) ? Shell().theme.band : colour, 0));
  return PhoneCanvas::Clicked(area);
}

// An index of -1 stands for a new event. Index and text are both set before the screen changes,
// since the editor works on them and on the selected day.
void OpenEditor(int32_t index, const std::string& text) {
  g_calendar.calendarEvent = index;
  g_calendar.calendarText = text;
  PhoneShell::GoToScreen(ScreenId::CalendarEvent);
}

}  // namespace

void MonthView() {
  const int32_t gameYear = GameYear();
  const int32_t gameMonth = GameMonth();
  const int32_t gameDay = GameDay(gameYear, gameMonth);
  const int32_t today = GameClock::Now().day - 1;
  const auto goToToday = [&] {
    g_calendar.calendarYear = gameYear;
    g_calendar.calendarMonth = gameMonth;
    g_calendar.calendarDay = gameDay;
  };
  // Only the first showing jumps to today; later ones keep the month and day last chosen.
  if (!g_calendar.calendarShown) {
    goToToday();
    g_calendar.calendarShown = true;
  }

  PhoneCanvas::FillRect(0, 0, 320, 480, 0xFFE9EAEE);
  PhoneCanvas::GradientRect(0, 64, 320, 58, 0xFFF6F6F8, 0xFFCDCED4);
  char title[48];
  std::snprintf(title, sizeof title, "%s %d", MonthName(g_calendar.calendarMonth), static_cast<int>(g_calendar.calendarYear));
  // These taps are handled before the grid is worked out, so the cells below already belong to the
  // new month in this frame, while the title follows in the next.
  if (TextButton(160, 70, title, 20, kInk, CanvasRect{70, 64, 180, 34})) goToToday();
  if (TextButton(24, 68, "<", 22, kDimInk, CanvasRect{0, 64, 60, 34})) StepMonth(-1);
  if (TextButton(296, 68, ">", 22, kDimInk, CanvasRect{260, 64, 60, 34})) StepMonth(1);
  for (int32_t i = 0; i < 7; ++i) {
    PhoneCanvas::Text((static_cast<float>(i) + 0.5f) * kCellWidth, 102, kWeekdays[i], Style(11, kDimInk, 0));
  }

  const int32_t first = FirstWeekday(g_calendar.calendarYear, g_calendar.calendarMonth, gameYear, gameMonth, gameDay, today);
  const int32_t days = DaysInMonth(g_calendar.calendarYear, g_calendar.calendarMonth);
  const bool todaysMonth = g_calendar.calendarYear == gameYear && g_calendar.calendarMonth == gameMonth;
  const StoreValues& values = PhoneStore::Get().values;
  // Six weeks hold any month: at worst 6 cells before the 1st and 31 days, 37 in all.
  for (int32_t i = 0; i < 42; ++i) {
    // With first at 3, cell 3 is day 1. Cells before it come out at 0 or below and those after the
    // month above days; both are drawn blank.
    const int32_t day = i - first + 1;
    const float x = static_cast<float>(i % 7) * kCellWidth;
    const float y = 122 + static_cast<float>(i / 7) * kCellHeight;
    const bool inMonth = day >= 1 && day <= days;
    const bool selected = inMonth && day == g_calendar.calendarDay;
    const bool isToday = inMonth && todaysMonth && day == gameDay;
    const uint32_t fill = !inMonth ? 0xFFD6D7DC : selected ? (isToday ? kToday : 0xFF6B7890) : 0xFFF8F8FA;
    PhoneCanvas::FillRect(x, y, kCellWidth, kCellHeight, fill);
    // One unit wider and higher than the cell, so that neighbouring outlines overlap into a single
    // line.
    PhoneCanvas::OutlineRect(x, y, kCellWidth + 1, 45, 1, 0xFFB4B6BE);
    if (isToday && !selected) PhoneCanvas::OutlineRect(x + 2, y + 2, kCellWidth - 3, 41, 2, kToday);
    if (!inMonth) continue;
    char number[12];
    std::snprintf(number, sizeof number, "%d", static_cast<int>(day));
    const uint32_t ink = selected ? kWhite : kInk;
    PhoneCanvas::Text(x + kCellWidth / 2, y + 12, number, Style(18, ink, 0));
    if (values.count(DayKey(g_calendar.calendarYear, g_calendar.calendarMonth, day))) {
      PhoneCanvas::Sprite("disc", x + kCellWidth / 2 - 3, y + 35, 6, 6, selected ? kWhite : kDimInk);
    }
    // The cells are already drawn with the old selection, so the highlight moves in the next
    // frame, but the event list below shows the new day at once.
    if (PhoneCanvas::ClickedIn(x, y, kCellWidth, kCellHeight)) g_calendar.calendarDay = day;
  }

  // The day's events, one a line, read where the store keeps them and only as far as the rows
  // show them: a data file may hold a day of any length.
  static std::string cut;
  // The view points into the store's own string, so the store must not change while the rows are
  // drawn.
  const auto found = values.find(DayKey(g_calendar.calendarYear, g_calendar.calendarMonth, g_calendar.calendarDay));
  const std::string_view day = found == values.end() ? std::string_view() : std::string_view(found->second);
  float y = 390;
  int32_t shown = 0;
  // Rows are 30 high and start at 390 and 420, so two events are shown at most.
  for (size_t start = 0; start <= day.size() && y < 450;) {
    const std::string_view rest = day.substr(start);
    // A blank line, or the day's end: its one byte looked at.
    if (PhoneDraw::LineEnd(rest.substr(0, 1)) == 0) {
      ++start;
      continue;
    }
    // A row cuts its event to its width, which reads no more than the event's measured start:
    // its end is looked for further only when another row or a tap needs it.
    const std::string_view look = PhoneDraw::MeasuredStart(rest);
    const size_t lookEnd = PhoneDraw::LineEnd(look);
    // The event's end is known if it lies within the measured start, or if that start already
    // covers all that remains of the day.
    const bool endSeen = lookEnd < look.size() || look.size() == rest.size();
    const auto eventEnd = [&] { return endSeen ? lookEnd : PhoneDraw::LineEnd(rest); };
    const CanvasRect row{0, y, 320, 30};
    if (PhoneCanvas::IsPressed(row)) PhoneCanvas::FillRect(0, y, 320, 30, 0x302F6FD0);
    PhoneCanvas::FillRect(12, y + 9, 4, 12, kToday);
    const TextStyle style = Style(15, kInk, 1);
    PhoneCanvas::Ellipsize(look.substr(0, lookEnd), 284, style, cut);
    PhoneCanvas::Text(24, y + 6, cut, style);
    // The row number serves as the event's index in LoadDay's list, which holds because both skip
    // empty lines. The editor gets the full text, not the shortened one.
    if (PhoneCanvas::Clicked(row)) OpenEditor(shown, std::string(rest.substr(0, eventEnd())));
    ++shown;
    y += 30;
    // Moves on only when another row fits, which saves searching a long event for its end after
    // the last row.
    if (y < 450) start += eventEnd() + 1;
  }
  if (shown == 0) PhoneCanvas::Text(160, 402, "No Events", Style(16, 0xFF8A8C95, 0));

  PhoneCanvas::FlushText();
  PhoneUi::StatusBar();
  if (PhoneUi::NavBar("Calendar", nullptr, "+") == 1) OpenEditor(-1, {});
}

// [SECTION] The event editor

void EventEditor() {
  PhoneState& p = g_phone;
  const ThemeColours& theme = Shell().theme;
  PhoneUi::Wallpaper(0xFF6E6E6E);
  PhoneCanvas::FillRect(0, 0, 320, 480, 0x96000000);
  char heading[64];
  std::snprintf(heading, sizeof heading, "%s %d, %d", MonthName(g_calendar.calendarMonth), static_cast<int>(g_calendar.calendarDay),
                static_cast<int>(g_calendar.calendarYear));
  PhoneCanvas::Text(160, 78, heading, TextStyle{.font = 1, .size = 16, .colour = theme.accent, .align = 0, .edge = 1});
  // The field edits calendarText directly; the store stays untouched until CommitEvent.
  PhoneUi::TextField(10, 108, 300, 40, g_calendar.calendarText, "Title", true, 60, false, nullptr);
  const bool existing = g_calendar.calendarEvent >= 0;
  if (existing && PhoneUi::PushButton(20, 424, 280, 42, theme.red, "Delete Event", 17)) {
    DeleteEvent(g_calendar.calendarEvent);
    PhoneShell::GoToScreen(ScreenId::Calendar);
    // Leaves before Done or Enter is looked at: after the deletion the index may name the
    // following event, which a commit would overwrite.
    return;
  }
  PhoneCanvas::FlushText();
  PhoneUi::StatusBar();
  const int button = PhoneUi::NavBar(existing ? "Edit Event" : "New Event", "Cancel", "Done");
  // Cancel is tested first, so it wins over Enter in the same frame. The edited text is simply
  // left behind, and OpenEditor replaces it next time.
  if (button == -1) {
    PhoneShell::GoToScreen(ScreenId::Calendar);
  } else if (button == 1 || p.enterPressed) {
    CommitEvent(g_calendar.calendarEvent, g_calendar.calendarText);
    PhoneShell::GoToScreen(ScreenId::Calendar);
  }
}

}  // namespace CalendarApp

CalendarState g_calendar;

// Resets only the view and editor state; the events and the counted year live in PhoneStore and
// remain.
void CalendarApp::ResetState() { g_calendar = CalendarState{}; }
