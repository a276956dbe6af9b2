// The simulated process's clock and the plug-in's threads. The clock never moves while a
// thread of the plug-in is at work: it moves only once every thread the plug-in started
// (Platform::RunThread) sleeps or has ended, so the order in which those threads reach the
// game and the log is the same on every run, however busy the machine. A thread counts as
// asleep only inside a wait the simulated game sees (SleepMs, a named mutex's wait); one
// blocked on anything else counts as working.
//
// Index
//   [SECTION] The clock
//   [SECTION] Sleeping
//   [SECTION] The plug-in's threads
//   [SECTION] Wake-ups
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "host/Platform.h"

namespace sim {

enum class SleepPolicy {
  JumpWhenAllAsleep,  // the clock jumps to the earliest wake-up: tests that play no frames
  WaitForFrames,      // only frames move the clock, and each frame waits for the threads to
                      // sleep or end, before and after the clock moves: the runner
};

class SimClock {
 public:
  SimClock() = default;
  ~SimClock() { Shutdown(); }
  SimClock(const SimClock&) = delete;
  SimClock& operator=(const SimClock&) = delete;

  // [SECTION] The clock
  uint64_t Ticks() const { return ticks_.load(); }
  // Moves the clock on and wakes every sleeper whose time has come.
  void AdvanceClock(uint32_t milliseconds);
  void SetSleepPolicy(SleepPolicy policy);
  // The local time now; from then on it moves on with the clock, so that a run stamps the
  // same times whenever it is played. Unset, it is the machine's.
  void SetLocalTime(const Platform::LocalTime& time);
  Platform::LocalTime LocalNow() const;

  // [SECTION] Sleeping
  void Sleep(uint32_t milliseconds);
  // Returns once every thread of the plug-in sleeps or has ended. A thread that stays at
  // work for seconds of real time is a hang in the making: the run is aborted with a note.
  void WaitUntilThreadsAsleep();

  // [SECTION] The plug-in's threads
  bool RunThread(uint32_t (*procedure)());
  bool RunThread(uint32_t (*procedure)(void*), void* argument);
  void JoinThreads();
  // From now on waits end at once (the clock jumps); then every thread is joined.
  void Shutdown();
  // The process ends as the game's exit ends it: once every thread of the plug-in sleeps,
  // none wakes again - the clock stands still and their waits never end, so nothing of
  // theirs runs after the last frame. The process must then end without destroying the
  // clock (std::_Exit), as the threads are never joined.
  void Halt();

  // [SECTION] Wake-ups
  // Platform's auto-reset events. A thread waiting for one is asleep for the clock, with no
  // time at which it wakes by itself; a signal counts it as working at once, so the clock
  // cannot run on past the work it was woken for. The shut-down ends every wait with false.
  Platform::WakeUp OpenWakeUp();
  void Signal(Platform::WakeUp wakeUp);
  bool WaitForSignal(Platform::WakeUp wakeUp);

 private:
  struct Sleeper {
    uint64_t until;
    bool woken;
    bool pluginThread;
    bool* signal = nullptr;  // a wake-up's flag it waits for; UINT64_MAX then as until
  };
  bool Start(std::function<void()> body);
  void WakeDueLocked();
  void JumpIfAllAsleepLocked();
  // Sleeps until woken or the shut-down, keeping the count of working plug-in threads; true
  // when woken.
  bool WaitLocked(std::unique_lock<std::mutex>& lock, Sleeper& me);

  std::atomic<uint64_t> ticks_{1000000};
  std::condition_variable clockChanged_;
  std::mutex clockMutex_;
  SleepPolicy sleepPolicy_ = SleepPolicy::JumpWhenAllAsleep;  // under clockMutex_
  std::vector<Sleeper*> sleepers_;                            // under clockMutex_
  // Threads of the plug-in that are neither asleep nor ended, and woken sleepers of any
  // thread that have not yet left their Sleep; under clockMutex_.
  int working_ = 0;
  bool stopping_ = false;
  bool halted_ = false;  // under clockMutex_
  std::optional<Platform::LocalTime> localTime_;
  uint64_t localTimeTicks_ = 0;  // the clock when the local time was set
  std::deque<bool> wakeUps_;  // the flags of the wake-ups; under clockMutex_
  std::vector<std::thread> threads_;
  std::mutex threadsMutex_;
};

}  // namespace sim
