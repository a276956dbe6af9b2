// Counts the allocations the whole benchmark program makes (every operator new), so that a
// benchmark can show a per-frame path allocates nothing: read Count() before and after.
#pragma once

#include <cstdint>

namespace AllocationCounter {

uint64_t Count();

}  // namespace AllocationCounter
