// The game's own weekday and time of day, as the stamp that texts and calls carry, and the
// forms the phone shows them in.
#pragma once

#include <cstdint>

// Day of week 1 to 7 (1 is Sunday), hour 0 to 23, minute 0 to 59.
struct ClockStamp {
  int32_t day = 1;
  int32_t hour = 0;
  int32_t minute = 0;
};

// A clock text held by value: the status bar and the lists format a stamp every frame, and
// a frame allocates nothing.
struct ClockText {
  char text[48];  // room for the longest weekday and any time
  const char* c_str() const { return text; }
};

namespace GameClock {

// The game's clock bytes, clamped: day 1 to 7 (0 reads as 1), hour at most 23, minute at
// most 59. Sunday 0:00 until the executable check has passed, without touching the game.
ClockStamp Now();
// "Sunday" to "Saturday" for 1 to 7; below 1 reads as 1, above 7 as 7.
const char* WeekdayName(int32_t day);
// "%d:%02d %s": the hour on a 12-hour dial (0 shows as 12), the minute, "AM" before noon.
ClockText FormatTime(const ClockStamp& stamp);
// The weekday's name, a space, and FormatTime.
ClockText FormatStamp(const ClockStamp& stamp);

}  // namespace GameClock
