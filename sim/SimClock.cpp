// Index
//   [SECTION] The clock
//   [SECTION] Sleeping
//   [SECTION] The plug-in's threads
//   [SECTION] Wake-ups
#include "sim/SimClock.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace sim {
namespace {
thread_local bool t_pluginThread = false;
}

// [SECTION] The clock

void SimClock::AdvanceClock(uint32_t milliseconds) {
  {
    std::lock_guard<std::mutex> lock(clockMutex_);
    if (halted_) return;
    ticks_ += milliseconds;
    WakeDueLocked();
  }
  clockChanged_.notify_all();
}

void SimClock::SetSleepPolicy(SleepPolicy policy) {
  {
    std::lock_guard<std::mutex> lock(clockMutex_);
    sleepPolicy_ = policy;
    JumpIfAllAsleepLocked();
  }
  clockChanged_.notify_all();
}

// A woken sleeper counts as working from the moment the clock reaches it, not from when the
// system gets round to running it: otherwise the clock could run on past it meanwhile.
void SimClock::WakeDueLocked() {
  for (Sleeper* sleeper : sleepers_) {
    if (!sleeper->woken && sleeper->until <= ticks_) {
      sleeper->woken = true;
      ++working_;
    }
  }
}

void SimClock::JumpIfAllAsleepLocked() {
  if (sleepPolicy_ != SleepPolicy::JumpWhenAllAsleep || working_ != 0) return;
  uint64_t earliest = UINT64_MAX;
  for (const Sleeper* sleeper : sleepers_) {
    if (!sleeper->woken) earliest = std::min(earliest, sleeper->until);
  }
  if (earliest == UINT64_MAX) return;
  if (ticks_ < earliest) ticks_ = earliest;
  WakeDueLocked();
}

void SimClock::SetLocalTime(const Platform::LocalTime& time) {
  localTime_ = time;
  localTimeTicks_ = ticks_.load();
}

Platform::LocalTime SimClock::LocalNow() const {
  if (localTime_) {
    // The calendar's arithmetic in UTC, which has no clock changes to skip or repeat.
    std::tm at{};
    at.tm_year = localTime_->year - 1900;
    at.tm_mon = localTime_->month - 1;
    at.tm_mday = localTime_->day;
    at.tm_hour = localTime_->hour;
    at.tm_min = localTime_->minute;
    at.tm_sec = localTime_->second;
    const std::time_t then = timegm(&at) + static_cast<std::time_t>((ticks_.load() - localTimeTicks_) / 1000);
    std::tm now{};
    gmtime_r(&then, &now);
    return {now.tm_year + 1900, now.tm_mon + 1, now.tm_mday, now.tm_hour, now.tm_min, now.tm_sec};
  }
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
}

// [SECTION] Sleeping

void SimClock::Sleep(uint32_t milliseconds) {
  std::unique_lock<std::mutex> lock(clockMutex_);
  if (stopping_ && !halted_) {
    // Shutting down: waits end at once, the clock jumping for each.
    ticks_ += milliseconds;
    WakeDueLocked();
    lock.unlock();
    clockChanged_.notify_all();
    return;
  }
  Sleeper me{ticks_ + milliseconds, false, t_pluginThread};
  // Cut short by the shutdown, the clock still reaches the wake time.
  if (!WaitLocked(lock, me) && ticks_ < me.until) ticks_ = me.until;
  lock.unlock();
  clockChanged_.notify_all();
}

bool SimClock::WaitLocked(std::unique_lock<std::mutex>& lock, Sleeper& me) {
  sleepers_.push_back(&me);
  if (me.pluginThread) --working_;
  JumpIfAllAsleepLocked();
  clockChanged_.notify_all();
  clockChanged_.wait(lock, [&] { return !halted_ && (me.woken || stopping_); });
  sleepers_.erase(std::find(sleepers_.begin(), sleepers_.end(), &me));
  if (!me.woken) {
    if (me.pluginThread) ++working_;
  } else if (!me.pluginThread) {
    // A test's own thread is not watched once it has left its wait.
    --working_;
    JumpIfAllAsleepLocked();
  }
  return me.woken;
}

void SimClock::WaitUntilThreadsAsleep() {
  std::unique_lock<std::mutex> lock(clockMutex_);
  if (!clockChanged_.wait_for(lock, std::chrono::seconds(30),
                              [&] { return working_ == 0 || (stopping_ && !halted_); })) {
    std::fprintf(stderr, "sim: a thread of the plug-in has worked for 30 s without sleeping - a hang, or a wait "
                         "the simulated game cannot see\n");
    std::abort();
  }
}

// [SECTION] The plug-in's threads

bool SimClock::RunThread(uint32_t (*procedure)()) {
  return Start([procedure] { procedure(); });
}

bool SimClock::RunThread(uint32_t (*procedure)(void*), void* argument) {
  return Start([procedure, argument] { procedure(argument); });
}

bool SimClock::Start(std::function<void()> body) {
  {
    // Working from now, so that a frame run straight after this waits for the thread.
    std::lock_guard<std::mutex> lock(clockMutex_);
    ++working_;
  }
  std::lock_guard<std::mutex> lock(threadsMutex_);
  threads_.emplace_back([this, body = std::move(body)] {
    t_pluginThread = true;
    body();
    {
      std::lock_guard<std::mutex> clock(clockMutex_);
      --working_;
      JumpIfAllAsleepLocked();
    }
    clockChanged_.notify_all();
  });
  return true;
}

void SimClock::JoinThreads() {
  for (;;) {
    std::thread thread;
    {
      std::lock_guard<std::mutex> lock(threadsMutex_);
      if (threads_.empty()) return;
      thread = std::move(threads_.back());
      threads_.pop_back();
    }
    if (thread.joinable()) thread.join();
  }
}

void SimClock::Shutdown() {
  // The plug-in's set-up threads end on their own once their waits are over: let the
  // clock run for them rather than cut them off half-way through the game's memory.
  {
    std::lock_guard<std::mutex> lock(clockMutex_);
    stopping_ = true;
  }
  clockChanged_.notify_all();
  JoinThreads();
}

void SimClock::Halt() {
  WaitUntilThreadsAsleep();
  std::lock_guard<std::mutex> lock(clockMutex_);
  halted_ = true;
}

// [SECTION] Wake-ups

Platform::WakeUp SimClock::OpenWakeUp() {
  std::lock_guard<std::mutex> lock(clockMutex_);
  wakeUps_.push_back(false);
  return &wakeUps_.back();
}

void SimClock::Signal(Platform::WakeUp wakeUp) {
  if (!wakeUp) return;
  {
    std::lock_guard<std::mutex> lock(clockMutex_);
    bool* flag = static_cast<bool*>(wakeUp);
    *flag = true;
    for (Sleeper* sleeper : sleepers_) {
      if (sleeper->signal == flag && !sleeper->woken) {
        sleeper->woken = true;
        ++working_;
        break;
      }
    }
  }
  clockChanged_.notify_all();
}

bool SimClock::WaitForSignal(Platform::WakeUp wakeUp) {
  if (!wakeUp) return false;
  bool* flag = static_cast<bool*>(wakeUp);
  std::unique_lock<std::mutex> lock(clockMutex_);
  if (stopping_ && !halted_) return false;
  if (*flag) {
    *flag = false;
    return true;
  }
  Sleeper me{UINT64_MAX, false, t_pluginThread, flag};
  if (!WaitLocked(lock, me)) return false;  // the shut-down
  *flag = false;
  lock.unlock();
  clockChanged_.notify_all();
  return true;
}

}  // namespace sim
