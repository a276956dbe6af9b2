// The game's model records, looked up by model id. The table is found through operands of
// the game's own code and read with reads that fail instead of faulting: a bad id, a table
// another modification moved or resized, or an unreadable entry gives no record.
#pragma once

#include <cstdint>

#include "host/HostMemory.h"

namespace GameModels {

// The record of model id, or 0 when there is none.
HostAddr ModelInfo(int32_t id);

}  // namespace GameModels
