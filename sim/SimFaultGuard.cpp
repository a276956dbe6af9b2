// The fault guard's native backend: the simulated game's faults unwind to it as C++
// exceptions (sim/SimFaultGuard.h); any other C++ exception is reported as the guard
// reports one in the game.
#include "sim/SimFaultGuard.h"

#include "host/FaultGuard.h"

namespace sim {
namespace {

thread_local int g_depth = 0;

}  // namespace

bool InsideFaultGuard() { return g_depth > 0; }

}  // namespace sim

namespace FaultGuard {

Fault Run(void (*body)(void*), void* context) {
  Fault fault;
  ++sim::g_depth;
  try {
    body(context);
  } catch (const sim::HostFault& caught) {
    fault = {caught.code, caught.address};
  } catch (...) {
    fault = {kCppException, 0};
  }
  --sim::g_depth;
  return fault;
}

}  // namespace FaultGuard
