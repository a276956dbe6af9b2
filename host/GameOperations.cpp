#include "host/GameOperations.h"

#include "host/HostMemory.h"

namespace Host {

bool IsGamePaused() {
  return HostMem::Read8(HostAddress::PausedByUser) != 0 || HostMem::Read8(HostAddress::PausedByGame) != 0;
}

void ShowHudMessage(const char* text, uint32_t durationMs) {
  // The flag the trainer always passes, and "previous brief" on.
  constexpr uint16_t kFlag = 0;
  HostCall::Cdecl<void>(HostAddress::MessageShowNow, HostMem::LastingText(text), durationMs, kFlag, true);
}

void RunCheat(HostAddr routine) { HostCall::Cdecl<void>(routine); }

}  // namespace Host
