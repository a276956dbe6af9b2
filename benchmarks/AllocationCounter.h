// Counts every allocation in the program it is linked into (the benchmarks, and the native
// suite), so that per-frame work can show it allocates nothing: every request that reaches
// the C library's allocator - malloc, calloc, realloc, reallocarray, the aligned forms
// (aligned_alloc, posix_memalign, memalign, valloc) and operator new, which asks malloc or
// aligned_alloc - on any thread, each request once.
#pragma once

#include <cstdint>

namespace AllocationCounter {

uint64_t Count();
// The largest single request since the last call (0 when none), in bytes: a reader shows
// that a size it was handed never reached the allocator. Requests that fail count too.
uint64_t TakeLargest();

}  // namespace AllocationCounter
