#include "phone/apps/RadioApp.h"

#include "host/GameActions.h"
#include "host/GameState.h"
#include "host/Log.h"
#include "host/Platform.h"
#include "phone/shell/PhoneState.h"
#include "phone/shell/ShellGlobals.h"

namespace RadioApp {

void StartStation(int32_t station) {
  PlayerVehicleInfo vehicle;
  if (Host::PlayerVehicle(vehicle)) {
    Host::RetuneRadio(station);
    g_phone.radioStation = 0;
    return;
  }
  if (g_phone.radioStation != 0) {
    Host::StopRadio();
    g_phone.radioStation = 0;
  }
  Host::StartRadio(station);
  g_phone.radioStation = station;
  g_phone.radioStartTick = Platform::TickCount64();
  Log::Print("phone: radio station %d started", static_cast<int>(station));
}

// Waiting for the radio app's own issue, which keeps the game's radio playing while the
// phone radio plays on foot: until then every call goes on to whatever its site reached
// before, and the game stops a phone radio on foot as it would any radio.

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
