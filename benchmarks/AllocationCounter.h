// Counts every allocation through operator new in the benchmark program, so a benchmark of
// per-frame work can show that it allocates nothing.
#pragma once

#include <cstdint>

namespace AllocationCounter {

uint64_t Count();

}  // namespace AllocationCounter
