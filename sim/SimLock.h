// A lock for the simulated game's short critical sections on the seam's hot paths (a font
// setter, a display-list record): one locked instruction to take it and a plain store to
// give it back, where a mutex costs two locked instructions and some forty others. Held
// for a few dozen instructions at most and never across a call; a thread that finds it
// taken yields rather than spins on, so a holder that lost its core gets it back soon.
#pragma once

#include <atomic>
#include <thread>

namespace sim {

class SimLock {
 public:
  void lock() {
    while (taken_.exchange(true, std::memory_order_acquire)) {
      while (taken_.load(std::memory_order_relaxed)) std::this_thread::yield();
    }
  }
  bool try_lock() { return !taken_.load(std::memory_order_relaxed) && !taken_.exchange(true, std::memory_order_acquire); }
  void unlock() { taken_.store(false, std::memory_order_release); }

 private:
  std::atomic<bool> taken_{false};
};

}  // namespace sim
