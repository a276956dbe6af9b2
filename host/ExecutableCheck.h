// Is this the game we know? Decided once, before anything of the game is read or patched;
// every read of the game's state waits for the answer (host/GameState.h). Beside it, the two
// memory tests that make patching safe: a read-and-compare that cannot fault, and whether
// an address is code that a hook may chain onto.
#pragma once

#include <cstdint>

#include "host/HostMemory.h"

namespace Host {

bool CheckExecutable();
bool ProbeLayout();
bool MemoryEquals(HostAddr address, const void* expected, uint32_t count);
bool IsSafeChainTarget(HostWord address);
// True once CheckExecutable has accepted the executable, with the build's name for the log.
bool IsChecked();
const char* BuildName();
// Not checked, no build named: the next check runs as the first did (a simulated game that
// ended leaves the process to the next).
void ForgetCheck();

}  // namespace Host
