// Index
//   [SECTION] The alarm's stored values
//   [SECTION] Stopwatch and timer
//   [SECTION] Tabs and the page frame
//   [SECTION] World Clock
//   [SECTION] Alarm
//   [SECTION] Stopwatch
//   [SECTION] Timer
//   [SECTION] Ringing
//   [SECTION] Firing
#include "phone/apps/ClockApp.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "data/GameClock.h"
#include "data/PhoneStore.h"
#include "data/TonePlayer.h"
#include "host/Log.h"
#include "host/Platform.h"
#include "phone/apps/SettingsApp.h"
#include "phone/kit/Palette.h"
#include "phone/kit/PhoneCanvas.h"
#include "phone/kit/PhoneUi.h"
#include "phone/shell/PhoneShell.h"
#include "phone/shell/ShellGlobals.h"

namespace ClockApp {
namespace {

// Minutes since midnight, as in all alarm values here: 420 is 07:00.
constexpr int32_t kDefaultAlarm = 7 * 60;
constexpr int32_t kMinutesPerDay = 24 * 60;
constexpr int32_t kLastMinute = kMinutesPerDay - 1;
constexpr int32_t kAlarmToneCategory = 2;
using Palette::kWhite;
using Palette::kBlack;
constexpr uint32_t kWallpaperTint = 0xFF6E6E6E;
constexpr uint32_t kShade = 0x96000000;
using Palette::kButtonGrey;
constexpr float kPi = 3.14159265358979f;

const ThemeColours& Theme() { return Shell().theme; }

// The big time figure of a page.
TextStyle BigFigure(float size) { return TextStyle{.font = 3, .size = size, .colour = kWhite, .align = 0, .edge = 2}; }

}  // namespace

// [SECTION] The alarm's stored values

int32_t AlarmMinutes() { return PhoneShell::StoreNumber("alarm", kDefaultAlarm, 0, kLastMinute); }

bool IsAlarmOn() { return PhoneShell::StoreFlag("alarm.on", false); }

// The timer rings with this same stored tone, so choosing one on either page changes both.
const ToneEntry& AlarmTone() { return PhoneShell::ChosenTone(PhoneSettings::Get().ringtones, "alarmtone"); }

int32_t StepAlarm(int32_t minutes, int32_t step) {
  // Each remainder lies above -1440, so two added days keep the sum positive and the last
  // remainder within the day. 00:30 stepped by -60 is 30 - 60 + 2880 = 2850, which gives 1410, or
  // 23:30.
  const int32_t sum = (minutes % kMinutesPerDay) + (step % kMinutesPerDay) + 2 * kMinutesPerDay;
  return sum % kMinutesPerDay;
}

void SetAlarm(int32_t minutes) {
  // Clamps where StepAlarm wraps: 1500 would be stored as 23:59 and not as 01:00. Callers that
  // step past midnight go through StepAlarm first.
  PhoneStore::Get().values["alarm"] = std::to_string(std::clamp(minutes, 0, kLastMinute));
  PhoneStore::Save(TextsChanged::No);
}

void ToggleAlarm() { SettingsApp::SetStoreFlag("alarm.on", !IsAlarmOn()); }

// [SECTION] Stopwatch and timer

ElapsedText FormatElapsed(uint64_t ms, bool withTenths) {
  ElapsedText out{};
  // Parts of a second are cut off, not rounded. With tenths the minutes run on past 59 and there
  // are no hours: 3725400 ms reads 62:05.4, and without tenths 1:02:05.
  const unsigned long long s = ms / 1000;
  if (withTenths) {
    std::snprintf(out.text, sizeof out.text, "%02llu:%02llu.%llu", s / 60, s % 60,
                  static_cast<unsigned long long>(ms / 100 % 10));
  } else {
    std::snprintf(out.text, sizeof out.text, "%llu:%02llu:%02llu", s / 3600, s / 60 % 60, s % 60);
  }
  return out;
}

// Finished runs are in the accumulated time and the current one is worked out from its start tick.
// Nothing has to count per frame, so the stopwatch goes on while its page is closed. A start later
// than now adds nothing.
uint64_t StopwatchElapsed(uint64_t now) {
  const uint64_t running = g_clock.stopwatchRunning && now > g_clock.stopwatchStart ? now - g_clock.stopwatchStart : 0;
  return g_clock.stopwatchAccumulated + running;
}

void StartStopStopwatch(uint64_t now) {
  if (g_clock.stopwatchRunning) {
    // Taken before the flag is cleared, since StopwatchElapsed counts the current run only while
    // the flag is set.
    g_clock.stopwatchAccumulated = StopwatchElapsed(now);
    g_clock.stopwatchRunning = false;
  } else {
    g_clock.stopwatchRunning = true;
    g_clock.stopwatchStart = now;
  }
}

void LapOrResetStopwatch(uint64_t now) {
  if (g_clock.stopwatchRunning) {
    // A lap holds the total time at that moment, not the time since the lap before. The newest
    // goes to the front, which the page's numbering relies on.
    g_clock.laps.insert(g_clock.laps.begin(), StopwatchElapsed(now));
    return;
  }
  // Reached only when stopped, so Reset cannot wipe a running stopwatch.
  g_clock.stopwatchStart = g_clock.stopwatchAccumulated = 0;
  g_clock.laps.clear();
}

uint64_t TimerRemaining(uint64_t now) {
  // A stopped timer shows the duration it is set to, so the full time returns after a cancel or
  // after it has rung.
  if (!g_clock.timerRunning) return g_clock.timerDuration;
  return now < g_clock.timerEnd ? g_clock.timerEnd - now : 0;
}

void AdjustTimer(int64_t deltaMs) {
  // Signed, so that a step below zero can be clamped: 30 s less one minute gives 0 and not a huge
  // unsigned number. The duration is limited before the conversion so that it fits.
  const int64_t duration = static_cast<int64_t>(std::min(g_clock.timerDuration, kTimerMaxMs));
  g_clock.timerDuration = static_cast<uint64_t>(std::clamp<int64_t>(duration + deltaMs, 0, kTimerMaxMs));
}

// The duration is left as it is in both directions, and the same timer can be started again with
// one press. A duration of 0 does not start.
void StartCancelTimer(uint64_t now) {
  if (g_clock.timerRunning) {
    g_clock.timerRunning = false;
  } else if (g_clock.timerDuration > 0) {
    // The end is a fixed moment, so FrameTimer and TimerRemaining only compare it with now.
    g_clock.timerEnd = now + g_clock.timerDuration;
    g_clock.timerRunning = true;
  }
}

// [SECTION] Tabs and the page frame

int32_t SelectedTab(ScreenId screen) {
  // The numbers are positions in the table in Tabs; World Clock and any other screen give 0.
  switch (screen) {
    case ScreenId::Alarm: return 1;
    case ScreenId::Stopwatch: return 2;
    case ScreenId::Timer: return 3;
    default: return 0;
  }
}

void Tabs() {
  static constexpr PhoneUi::Tab kTabs[] = {
      {"g_world", "World Clock"}, {"g_alarm", "Alarm"}, {"g_stopwatch", "Stopwatch"}, {"g_timer", "Timer"}};
  const int tapped = PhoneUi::TabBar(kTabs, 4, SelectedTab(g_phone.screen));
  // The tapped position is added to the World Clock's screen number. The four clock screens must
  // therefore follow one another in ScreenId in the order of the table. A negative result means no
  // tap.
  if (tapped >= 0) PhoneShell::GoToScreen(static_cast<ScreenId>(static_cast<int32_t>(ScreenId::WorldClock) + tapped));
}

namespace {

void PageBackground() {
  PhoneUi::Wallpaper(kWallpaperTint);
  PhoneCanvas::FillRect(0, 0, 320, 480, kShade);
}

// After the page's content: its text, the bars and the tabs over it.
void PageFrame(const char* title) {
  // The page's queued text has to go out first, or it would be drawn over the bars and the tabs.
  PhoneCanvas::FlushText();
  PhoneUi::StatusBar();
  PhoneUi::NavBar(title, nullptr, nullptr);
  Tabs();
}

}  // namespace

// [SECTION] World Clock

void WorldClock() {
  const ClockStamp c = GameClock::Now();
  PageBackground();
  PhoneCanvas::Sprite("clock_face", 56, 86, 208, 208, kWhite);
  // The minutes move the hour hand on between two figures: 15:30 is (3 + 0.5) / 12, about 0.29 of
  // a turn or 105 degrees.
  const float hourTurn = (static_cast<float>(c.hour % 12) + static_cast<float>(c.minute) / 60.0f) / 12.0f;
  const float minuteTurn = static_cast<float>(c.minute) / 60.0f;
  PhoneCanvas::RotatedBar(160, 190, hourTurn * 2 * kPi, 52, 10, 8, kBlack);
  PhoneCanvas::RotatedBar(160, 190, minuteTurn * 2 * kPi, 81.12f, 12, 5, kBlack);
  // Covers the pivot at (160, 190), where the two hands meet.
  PhoneCanvas::FillRect(155, 185, 10, 10, kBlack);
  const TextStyle caption{.font = 1, .size = 18, .colour = Theme().accent, .align = 0, .edge = 1};
  PhoneCanvas::Text(160, 306, "San Andreas", caption);
  char line[64];
  std::snprintf(line, sizeof line, "%s  %s", GameClock::WeekdayName(c.day), GameClock::FormatTime(c).c_str());
  TextStyle when = caption;
  when.colour = kWhite;
  PhoneCanvas::Text(160, 330, line, when);
  PageFrame("World Clock");
}

// [SECTION] Alarm

namespace {

struct AlarmStep {
  float x;
  const char* label;
  int32_t minutes;
};
constexpr AlarmStep kAlarmSteps[] = {{20, "-1 h", -60}, {92, "+1 h", 60}, {164, "-5 m", -5}, {236, "+5 m", 5}};

}  // namespace

void AlarmScreen() {
  const int32_t m = AlarmMinutes();
  PageBackground();
  char time[16];
  std::snprintf(time, sizeof time, "%02d:%02d", static_cast<int>(m / 60), static_cast<int>(m % 60));
  PhoneCanvas::Text(160, 94, time, BigFigure(64));
  PhoneCanvas::Text(160, 168, "Every day", TextStyle{.font = 1, .size = 14, .colour = Theme().grey, .align = 0});
  for (const AlarmStep& step : kAlarmSteps) {
    // Wraps round midnight, so +1 h at 23:30 sets 00:30. Each press saves the new time at once.
    if (PhoneUi::PushButton(step.x, 200, 64, 40, kButtonGrey, step.label, 15)) SetAlarm(StepAlarm(m, step.minutes));
  }
  if (PhoneUi::SwitchRow(264, "g_alarm", "Alarm", IsAlarmOn() ? "On" : "Off", true, true)) ToggleAlarm();
  if (PhoneUi::SwitchRow(322, "g_sounds", "Sound", AlarmTone().name, true, true)) {
    SettingsApp::OpenTonePicker(kAlarmToneCategory, ScreenId::Alarm);
  }
  PageFrame("Alarm");
}

// [SECTION] Stopwatch

void StopwatchPage() {
  // One tick serves the figure and both buttons, so a stop or a lap records exactly the time shown
  // in this frame.
  const uint64_t now = Platform::TickCount64();
  const uint64_t elapsed = StopwatchElapsed(now);
  PageBackground();
  PhoneCanvas::Text(160, 94, FormatElapsed(elapsed, true).c_str(), BigFigure(56));
  // Read once before the buttons, so both keep the labels of the same state even when the first
  // one changes it.
  const bool running = g_clock.stopwatchRunning;
  if (PhoneUi::PushButton(20, 174, 130, 48, running ? Theme().red : Theme().green, running ? "Stop" : "Start", 19)) {
    StartStopStopwatch(now);
  }
  if (PhoneUi::PushButton(170, 174, 130, 48, kButtonGrey, running ? "Lap" : "Reset", 19)) LapOrResetStopwatch(now);
  const TextStyle name{.font = 1, .size = 16, .colour = kWhite, .align = 1, .edge = 1};
  const TextStyle time{.font = 1, .size = 16, .colour = Theme().accent, .align = 2, .edge = 1};
  const size_t count = g_clock.laps.size();
  float y = 238;
  // Rows start at 238 and stand 30 apart, so the last one that fits is at 388: the six newest laps
  // show, and older ones stay in the list undrawn.
  for (size_t i = 0; i < count && y < 401; ++i, y += 30) {
    char label[32];
    // The newest lap is first but has the highest number: with eight laps the rows read Lap 8, Lap
    // 7 and so on.
    std::snprintf(label, sizeof label, "Lap %zu", count - i);
    PhoneCanvas::Text(24, y, label, name);
    PhoneCanvas::Text(296, y, FormatElapsed(g_clock.laps[i], true).c_str(), time);
    PhoneCanvas::FillRect(14, y + 25, 292, 1, Theme().separator);
  }
  PageFrame("Stopwatch");
}

// [SECTION] Timer

namespace {

constexpr struct {
  const char* label;
  int64_t ms;
} kTimerSteps[] = {{"-1 m", -60000}, {"+1 m", 60000}, {"-10 s", -10000}, {"+10 s", 10000}};

}  // namespace

void TimerPage() {
  const uint64_t now = Platform::TickCount64();
  PageBackground();
  PhoneCanvas::Text(160, 94, FormatElapsed(TimerRemaining(now), false).c_str(), BigFigure(56));
  const bool running = g_clock.timerRunning;
  // The steps change only the duration, not the end of a running timer, so they are offered while
  // it is stopped.
  if (!running) {
    float x = 20;
    for (const auto& step : kTimerSteps) {
      if (PhoneUi::PushButton(x, 174, 64, 40, kButtonGrey, step.label, 15)) AdjustTimer(step.ms);
      x += 72;
    }
  }
  if (PhoneUi::PushButton(20, 234, 280, 48, running ? Theme().red : Theme().green, running ? "Cancel" : "Start", 19)) {
    StartCancelTimer(now);
  }
  if (PhoneUi::SwitchRow(298, "g_sounds", "When Timer Ends", AlarmTone().name, true, true)) {
    SettingsApp::OpenTonePicker(kAlarmToneCategory, ScreenId::Timer);
  }
  PageFrame("Timer");
}

// [SECTION] Ringing

void RingingScreen() {
  PhoneState& p = g_phone;
  PhoneUi::Wallpaper(kWallpaperTint);
  PhoneUi::StatusBar();
  PhoneCanvas::FillRect(0, 20, 320, 140, Theme().panel);
  // The alarm's time also when the timer rang: the screen is the alarm's.
  const int32_t m = AlarmMinutes();
  char time[16];
  std::snprintf(time, sizeof time, "%02d:%02d", static_cast<int>(m / 60), static_cast<int>(m % 60));
  PhoneCanvas::Text(160, 38, time, BigFigure(56));
  PhoneCanvas::Text(160, 110, g_clock.ringTitle, TextStyle{.font = 1, .size = 22, .colour = Theme().accent, .align = 0, .edge = 1});
  if (PhoneUi::PushButton(20, 370, 280, 60, Theme().red, "Stop", 24)) {
    // Stopping needs nothing more: the timer cleared its running flag when it fired, and
    // FrameAlarm has already noted the minute, so neither rings again at once.
    p.ringing = false;
    TonePlayer::Stop();
  }
  PhoneCanvas::FlushText();
}

// [SECTION] Firing

namespace {

// Shared by alarm and timer, which differ in title and subtitle. A timer that ends while the alarm
// rings takes over the title and the tone.
void Ring(const char* title, const ToneEntry& tone, const char* subtitle) {
  PhoneState& p = g_phone;
  p.ringing = true;
  g_clock.ringTitle = title;
  TonePlayer::Play(tone.sound, true);
  PhoneShell::ShowSubtitle(subtitle);
}

}  // namespace

// Rings only on the change into the alarm's minute: set to the minute that is now, the
// alarm waits for that minute to come round again.
void FrameAlarm() {
  PhoneState& p = g_phone;
  if (!p.madeReady) return;
  const ClockStamp time = GameClock::Now();
  const int32_t minute = time.hour * 60 + time.minute;
  // Called many times within one game minute, so this lets each minute through once.
  if (minute == g_clock.lastAlarmMinute) return;
  // Noted before the conditions below. An alarm that meets another ring or a phone without power
  // in its minute is passed over, and is not made up for later in that minute.
  g_clock.lastAlarmMinute = minute;
  if (!ClockApp::IsAlarmOn() || minute != ClockApp::AlarmMinutes() || p.ringing || !PhoneStore::Get().power) return;
  Ring("Alarm", ClockApp::AlarmTone(), "CJ's phone alarm is ringing.");
  Log::Print("phone: alarm");
}

// Fires whether or not the phone is made ready or powered.
void FrameTimer(uint64_t now) {
  if (!g_clock.timerRunning || now < g_clock.timerEnd) return;
  // Cleared before ringing, so the timer fires once.
  g_clock.timerRunning = false;
  Ring("Timer Done", PhoneShell::ChosenTone(PhoneSettings::Get().ringtones, "alarmtone"),
       "CJ's phone: the timer is done.");
}

}  // namespace ClockApp

ClockState g_clock;

void ClockApp::ResetState() { g_clock = ClockState{}; }
