// Counts every allocation through operator new in the program it is linked into (the
// benchmarks, and the native suite), so that per-frame work can show it allocates nothing.
#pragma once

#include <cstdint>

namespace AllocationCounter {

uint64_t Count();

}  // namespace AllocationCounter
