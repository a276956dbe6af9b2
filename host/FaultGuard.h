// The fault guard: runs a function and, when a fault ends it early (an access violation, a
// division by zero, an illegal instruction, a breakpoint, a raised exception, a C++
// exception), hands back the fault's code and address instead of letting it kill the game.
//
// It is a structured-exception frame of the guard's own, not a vectored handler: frames
// below it (the game's, the system's, a nested guard) see a fault first and keep what they
// handle; only what nobody below wants reaches the guard. Its handler only records the code
// and address and unwinds to the guard's call, so nothing runs on the faulting stack: what
// to say and do about the fault is the caller's, after it returned.
//   i686: a registration record on fs:[0], unwound with RtlUnwind (FaultGuard_win32.cpp);
//   x86_64: .seh_handler on the guard's frame, unwound with RtlUnwindEx;
//   native: the simulated game's faults unwind to it (sim/SimFaultGuard.cpp).
// On i686 the plug-in's C++ frames between the fault and the guard are dropped without
// their destructors (their unwinding is DWARF's, not the system's); the guarded code holds
// no lock and allocates nothing it would leak for long.
//
// A stack overflow is caught only when the stack's guard page can be set up again behind
// it; otherwise it is raised again, as if no guard were there: a second overflow without a
// guard page would take the process down with no report at all.
#pragma once

#include <cstdint>

#include "host/HostMemory.h"

namespace FaultGuard {

// The codes the system gives the faults we meet most, and the one code every C++
// exception is reported with.
constexpr uint32_t kAccessViolation = 0xC0000005;
constexpr uint32_t kStackOverflow = 0xC00000FD;
constexpr uint32_t kCppException = 0xE06D7363;

struct Fault {
  uint32_t code = 0;     // 0: the function ran to its end
  HostWord address = 0;  // the faulting instruction; 0 for a C++ exception
  explicit operator bool() const { return code != 0; }
};

Fault Run(void (*body)(void*), void* context);

}  // namespace FaultGuard
