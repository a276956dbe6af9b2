// The one started trainer the benchmarks share: a simulated game in a folder of its own
// whose map names 300 places (so the action table holds 416 actions, as a big map's
// does), the trainer started (once per process, as in the game) and two frames run, so its
// hooks are in place, its action table is built and its menu is set up. ImGui's own
// allocations are counted from the start.
#pragma once

#include <cstdint>

#include "sim/SimGame.h"

namespace StartedTrainer {

sim::SimGame& Game();
// Every allocation ImGui made through its allocator.
uint64_t ImGuiAllocations();

}  // namespace StartedTrainer
