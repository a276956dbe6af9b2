/*
 * Turns the game's clock bytes into a stamp, and stamps into text held in fixed buffers, with
 * FormatStamp putting the weekday in front of what FormatTime gives.
 */
#include "data/GameClock.h"

#include <algorithm>
#include <cstdio>

#include "host/GameState.h"

namespace GameClock {

ClockStamp Now() {
  uint8_t weekday = 0, hour = 0, minute = 0;
  if (!Host::ClockBytes(weekday, hour, minute)) return {};
  ClockStamp stamp;
  stamp.day = std::clamp<int32_t>(weekday, 1, 7);
  stamp.hour = std::min<int32_t>(hour, 23);
  stamp.minute = std::min<int32_t>(minute, 59);
  return stamp;
}

const char* WeekdayName(int32_t day) {
  static const char* const kNames[7] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
  // Clamping before the subtraction keeps the index within 0 to 6.
  return kNames[std::clamp<int32_t>(day, 1, 7) - 1];
}

ClockText FormatTime(const ClockStamp& stamp) {
  ClockText out{};
  // The remainder keeps the hour's sign, so 12 is added: -1 gives 11, 13 gives 1.
  const int32_t dial = (stamp.hour % 12 + 12) % 12;  // a stamp built by hand may hold anything
  const bool morning = stamp.hour >= 0 && stamp.hour <= 11;
  std::snprintf(out.text, sizeof out.text, "%d:%02d %s", dial == 0 ? 12 : dial, stamp.minute, morning ? "AM" : "PM");
  return out;
}

ClockText FormatStamp(const ClockStamp& stamp) {
  ClockText out{};
  const ClockText time = FormatTime(stamp);
  // A negative result means formatting failed, so the text is made empty.
  if (std::snprintf(out.text, sizeof out.text, "%s %s", WeekdayName(stamp.day), time.text) < 0) out.text[0] = '\0';
  return out;
}

}  // namespace GameClock
