// The clock app: four pages under one tab bar (World Clock, Alarm, Stopwatch, Timer) and the
// ringing screen the router shows over everything while the alarm or the timer rings. The
// alarm lives in the phone's store values and is saved the moment it changes; the stopwatch
// and the timer run on the tick count and live in the phone state for the run. The frame
// update rings by the accessors here. Game's main thread only.
//
// Index
//   [SECTION] The alarm's stored values
//   [SECTION] Stopwatch and timer
//   [SECTION] Screens
#pragma once

#include <cstdint>

#include "data/PhoneSettings.h"  // ToneEntry
#include "phone/shell/PhoneState.h"

// The alarm's last tested minute, what rings, the stopwatch and the timer (whether it rings
// is the shell's: the router shows the ringing view by it).
struct ClockState {
  bool operator==(const ClockState&) const = default;
  int32_t lastAlarmMinute = -1;  // the minute of the day last tested
  std::string ringTitle = "Alarm";
  bool stopwatchRunning = false;
  uint64_t stopwatchStart = 0;
  uint64_t stopwatchAccumulated = 0;
  std::vector<uint64_t> laps;  // the newest first
  bool timerRunning = false;
  uint64_t timerDuration = 300000;
  uint64_t timerEnd = 0;
};
extern ClockState g_clock;

namespace ClockApp {

// Every value of the app back to its start, as at load.
void ResetState();

// [SECTION] The alarm's stored values
// The alarm time in minutes after midnight, 0 to 1439 (07:00 when none was set).
int32_t AlarmMinutes();
bool IsAlarmOn();
// The tone of the alarm and the timer.
const ToneEntry& AlarmTone();
// The alarm moved by step minutes round the day's clock: 0 to 1439 whatever the step.
int32_t StepAlarm(int32_t minutes, int32_t step);
// Stores the alarm time (its on/off state is left alone) and saves the store.
void SetAlarm(int32_t minutes);
// Turns the alarm on when it was off, else off, and saves the store.
void ToggleAlarm();

// The frame update's steps: the alarm rings on the change into its minute, while the phone is
// made ready and powered; the timer rings when it runs out, whatever the phone's state.
void FrameAlarm();
void FrameTimer(uint64_t now);

// [SECTION] Stopwatch and timer
// A duration as text held by value (the pages draw one every frame and allocate nothing).
struct ElapsedText {
  char text[32];
  const char* c_str() const { return text; }
};
// With tenths "MM:SS.t", the minutes counted on past 59 ("100:00.0"); without "H:MM:SS".
ElapsedText FormatElapsed(uint64_t ms, bool withTenths);

// The stopwatch's reading at tick now.
uint64_t StopwatchElapsed(uint64_t now);
// Start when stopped, stop (keeping the reading) when running.
void StartStopStopwatch(uint64_t now);
// Lap while running (the reading goes in front of the laps), reset while stopped.
void LapOrResetStopwatch(uint64_t now);

// The longest timer, 23:59:59.
constexpr uint64_t kTimerMaxMs = 86399000;
// The timer's reading at tick now: the time left while it runs, else its set duration.
uint64_t TimerRemaining(uint64_t now);
// The set duration moved by deltaMs, within 0 to kTimerMaxMs.
void AdjustTimer(int64_t deltaMs);
// Starts a stopped timer from now (nothing with a zero duration), cancels a running one
// (its duration is kept).
void StartCancelTimer(uint64_t now);

// [SECTION] Screens
// The tab bar's selected entry for a screen: 1 to 3 for Alarm, Stopwatch and Timer, else 0.
int32_t SelectedTab(ScreenId screen);
// The tab bar of the four pages; a tap on another tab goes to its page.
void Tabs();
// Pages 18 to 21 and the ringing screen, drawn by the router.
void WorldClock();
void AlarmScreen();
void StopwatchPage();
void TimerPage();
void RingingScreen();

}  // namespace ClockApp
