// Counts the allocations a thread makes while it asks for them to be counted: the global
// new and delete replaced by malloc and free, as the library's own are. Include it in exactly
// one file of a program (a replacement is the program's one definition).
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace countingallocator {

inline thread_local bool t_counting = false;
inline std::atomic<uint64_t> g_allocations{0};

// Counts this thread's allocations from construction to destruction.
class Counting {
 public:
  Counting() { t_counting = true; }
  ~Counting() { t_counting = false; }
  Counting(const Counting&) = delete;
  Counting& operator=(const Counting&) = delete;
};

}  // namespace countingallocator

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(size_t size) {
  if (countingallocator::t_counting) countingallocator::g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop
