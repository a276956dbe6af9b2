// Counts every allocation through operator new in the program it is linked into (the
// benchmarks, and the native suite), so that per-frame work can show it allocates nothing.
#pragma once

#include <cstdint>

namespace AllocationCounter {

uint64_t Count();
// The largest single request since the last call (0 when none), in bytes: a reader shows
// that a size it was handed never reached the allocator. Requests that fail count too.
uint64_t TakeLargest();

}  // namespace AllocationCounter
