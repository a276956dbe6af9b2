#include "phone/apps/RadioApp.h"

#include "phone/shell/ShellGlobals.h"

// Waiting for the radio app's own issue, which keeps the game's radio playing while the
// phone radio plays on foot. Until then no station plays through the phone, and the
// detours let every call go on to whatever its site reached before.

namespace RadioApp {

void StartStation(int32_t) {}

bool HOST_THISCALL PauseCheckHook(HostAddr self) {
  const HostAddr previous = Shell().radioPauseSite.previous.load(std::memory_order_acquire);
  return previous && HostCall::Thiscall<bool>(previous, self);
}

}  // namespace RadioApp

template <int Site>
uint32_t HOST_THISCALL AmbienceStopDetour(HostAddr self, uint32_t a, uint32_t b) {
  const HostAddr previous = Shell().ambienceStopSites[Site].previous.load(std::memory_order_acquire);
  return previous ? HostCall::Thiscall<uint32_t>(previous, self, a, b) : 0;
}

template uint32_t HOST_THISCALL AmbienceStopDetour<0>(HostAddr, uint32_t, uint32_t);
template uint32_t HOST_THISCALL AmbienceStopDetour<1>(HostAddr, uint32_t, uint32_t);
template uint32_t HOST_THISCALL AmbienceStopDetour<2>(HostAddr, uint32_t, uint32_t);
