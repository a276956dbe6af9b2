// How a fault in the simulated game reaches the plug-in's fault guard. In the real process
// a crash inside the guarded code unwinds to the guard's frame; here the simulated game,
// on finding what would crash the game, throws a HostFault while a guard runs on the
// thread, and the guard's native backend (sim/SimFaultGuard.cpp) catches it.
#pragma once

#include <cstdint>

#include "host/HostTable.h"

namespace sim {

struct HostFault {
  uint32_t code;
  HostAddr address;
};

// True on a thread inside FaultGuard::Run.
bool InsideFaultGuard();

}  // namespace sim
