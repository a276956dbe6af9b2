#include "benchmarks/AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<uint64_t> g_count{0};
std::atomic<uint64_t> g_largest{0};

void Note(std::size_t size) {
  g_count.fetch_add(1, std::memory_order_relaxed);
  uint64_t largest = g_largest.load(std::memory_order_relaxed);
  while (size > largest && !g_largest.compare_exchange_weak(largest, size, std::memory_order_relaxed)) {
  }
}

void* Allocate(std::size_t size) {
  Note(size);
  if (void* memory = std::malloc(size ? size : 1)) return memory;
  throw std::bad_alloc();
}

}  // namespace

uint64_t AllocationCounter::Count() { return g_count.load(std::memory_order_relaxed); }

uint64_t AllocationCounter::TakeLargest() { return g_largest.exchange(0, std::memory_order_relaxed); }

// Every form that pairs with the deletes below is ours, the nothrow ones too (std::stable_sort
// takes its buffer that way): a form left to the runtime would hand memory that is not
// malloc's to free, which AddressSanitizer stops as a mismatch. The aligned forms keep the
// runtime's pairs.
void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  Note(size);
  return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t& nothrow) noexcept { return operator new(size, nothrow); }
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete(void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
