// The game's clock as the phone reads and shows it.
#include <string>

#include "data/GameClock.h"
#include "host/ExecutableCheck.h"
#include "sim/SimGame.h"
#include "tests/native/ProcessState.h"
#include "tests/native/TestSupport.h"

namespace {

// Each row pairs the three bytes put into the simulated world with the day, hour and minute that
// Now must give back for them.
struct ClockCase {
  const char* name;
  uint8_t weekday, hour, minute;
  int32_t day, wantHour, wantMinute;
};

TEST(GameClock, NowClampsTheGamesBytes) {
  OSTRELLE_IN_RESET_PROCESS([] {
    sim::SimGame game;
    // Has to come before Now: without the check Now reads nothing and gives Sunday 0:00, as the
    // next test shows.
    ASSERT_TRUE(Host::CheckExecutable());
    const ClockCase cases[] = {
        {"a Wednesday afternoon", 4, 15, 42, 4, 15, 42},
        {"Sunday midnight", 1, 0, 0, 1, 0, 0},
        {"Saturday's last minute", 7, 23, 59, 7, 23, 59},
        {"day 0 reads as Sunday", 0, 8, 5, 1, 8, 5},
        {"day, hour and minute past their ends", 9, 24, 60, 7, 23, 59},
        {"every byte at its top", 255, 255, 255, 7, 23, 59},
    };
    for (const ClockCase& c : cases) {
      // Each part is clamped by itself and nothing carries over: 9, 24 and 60 give day 7 at 23:59,
      // not an hour of the next day.
      game.World().SetGameClock(c.weekday, c.hour, c.minute);
      const ClockStamp now = GameClock::Now();
      EXPECT_EQ(now.day, c.day) << c.name;
      EXPECT_EQ(now.hour, c.wantHour) << c.name;
      EXPECT_EQ(now.minute, c.wantMinute) << c.name;
    }
  });
}

TEST(GameClock, NowReadsNothingBeforeTheExecutableCheck) {
  OSTRELLE_IN_RESET_PROCESS([] {
    sim::SimGame game;
    game.World().SetGameClock(5, 17, 30);
    const ClockStamp now = GameClock::Now();
    EXPECT_EQ(now.day, 1);
    EXPECT_EQ(now.hour, 0);
    EXPECT_EQ(now.minute, 0);
    // The count shows that the game's memory was left alone, not read and then thrown away.
    EXPECT_EQ(game.SeamStats().reads, 0u);
  });
}

TEST(GameClock, WeekdayNames) {
  const struct {
    int32_t day;
    const char* name;
  } cases[] = {{1, "Sunday"},   {2, "Monday"}, {3, "Tuesday"},  {4, "Wednesday"}, {5, "Thursday"},
               {6, "Friday"},   {7, "Saturday"}, {0, "Sunday"}, {-40, "Sunday"},  {8, "Saturday"}};
  // Days outside 1 to 7 go to the nearer end: 0 and -40 give Sunday, 8 gives Saturday.
  for (const auto& c : cases) EXPECT_STREQ(GameClock::WeekdayName(c.day), c.name) << "day " << c.day;
}

TEST(GameClock, TextForms) {
  const struct {
    ClockStamp stamp;
    const char* time;
    const char* stamped;
  } cases[] = {
      {{1, 0, 5}, "12:05 AM", "Sunday 12:05 AM"},
      {{2, 11, 59}, "11:59 AM", "Monday 11:59 AM"},
      {{4, 12, 0}, "12:00 PM", "Wednesday 12:00 PM"},
      {{6, 13, 7}, "1:07 PM", "Friday 1:07 PM"},
      {{7, 23, 59}, "11:59 PM", "Saturday 11:59 PM"},
  };
  // Hour 0 shows as 12 AM, 12 as 12 PM and 13 as 1 PM. The minute is padded to two digits, the
  // hour is not, so 13 and 7 give "1:07 PM".
  for (const auto& c : cases) {
    EXPECT_STREQ(GameClock::FormatTime(c.stamp).c_str(), c.time);
    EXPECT_STREQ(GameClock::FormatStamp(c.stamp).c_str(), c.stamped);
  }
}

}  // namespace
