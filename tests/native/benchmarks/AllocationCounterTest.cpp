// The benchmarks' allocation counter: every way of asking the C library for memory counts
// once, operator new's included, so that a steady frame's zero means nothing allocated.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <new>

#include "benchmarks/AllocationCounter.h"

namespace {

// Through pointers the compiler cannot see through: an allocation it could prove unused
// would be left out.
void* (*volatile g_malloc)(size_t) = std::malloc;
void* (*volatile g_calloc)(size_t, size_t) = std::calloc;
void* (*volatile g_realloc)(void*, size_t) = std::realloc;
void* (*volatile g_alignedAlloc)(size_t, size_t) = std::aligned_alloc;
int (*volatile g_posixMemalign)(void**, size_t, size_t) = posix_memalign;
void (*volatile g_free)(void*) = std::free;
void* (*volatile g_new)(size_t) = static_cast<void* (*)(size_t)>(&::operator new);
void (*volatile g_delete)(void*) = static_cast<void (*)(void*)>(&::operator delete);
void* (*volatile g_alignedNew)(size_t, std::align_val_t) =
    static_cast<void* (*)(size_t, std::align_val_t)>(&::operator new);
void (*volatile g_alignedDelete)(void*, std::align_val_t) =
    static_cast<void (*)(void*, std::align_val_t)>(&::operator delete);

TEST(AllocationCounter, CountsEveryWayOfAskingForMemoryOnce) {
  struct Way {
    const char* how;
    std::function<void()> allocateAndFree;
    uint64_t largest;
  };
  const Way ways[] = {
      {"malloc", [] { g_free(g_malloc(40)); }, 40},
      {"calloc", [] { g_free(g_calloc(10, 12)); }, 120},
      {"realloc of nothing", [] { g_free(g_realloc(nullptr, 56)); }, 56},
      {"aligned_alloc", [] { g_free(g_alignedAlloc(64, 128)); }, 128},
      {"posix_memalign",
       [] {
         void* memory = nullptr;
         ASSERT_EQ(g_posixMemalign(&memory, 32, 72), 0);
         g_free(memory);
       },
       72},
      {"new", [] { g_delete(g_new(88)); }, 88},
      {"new of an over-aligned type", [] { g_alignedDelete(g_alignedNew(256, std::align_val_t{128}), std::align_val_t{128}); },
       256},
  };
  for (const Way& way : ways) {
    AllocationCounter::TakeLargest();
    const uint64_t before = AllocationCounter::Count();
    way.allocateAndFree();
    EXPECT_EQ(AllocationCounter::Count() - before, 1u) << way.how;
    EXPECT_EQ(AllocationCounter::TakeLargest(), way.largest) << way.how;
  }
  // Growing a block is a request of its own.
  void* block = g_malloc(16);
  const uint64_t before = AllocationCounter::Count();
  block = g_realloc(block, 4096);
  EXPECT_EQ(AllocationCounter::Count() - before, 1u) << "realloc";
  g_free(block);
}

}  // namespace
