// The host seam's queries and patch helpers on a real Windows process.
#include "host/HostMemory.h"

#include <windows.h>

namespace HostMem {

uint32_t SafeRead(HostAddr address, void* out, uint32_t count) {
  SIZE_T got = 0;
  // A read running into an unreadable page fails as a whole; callers want all or nothing.
  if (!ReadProcessMemory(GetCurrentProcess(), ToPointer(address), out, count, &got)) return 0;
  return static_cast<uint32_t>(got);
}

bool Query(HostWord address, Region& out) {
  MEMORY_BASIC_INFORMATION info{};
  if (VirtualQuery(ToPointer(address), &info, sizeof info) == 0) return false;
  // Above 4 GiB (only in the 64-bit test program) the base is no game address: cut, unused.
  out.base = static_cast<HostAddr>(reinterpret_cast<uintptr_t>(info.BaseAddress));
  out.size = static_cast<uint32_t>(info.RegionSize);
  out.state = info.State;
  out.protect = info.State == MEM_COMMIT ? info.Protect : 0;
  return true;
}

bool Protect(HostWord address, uint32_t size, uint32_t newProtect, uint32_t& oldProtect) {
  DWORD previous = 0;
  const BOOL ok = VirtualProtect(ToPointer(address), size, newProtect, &previous);
  oldProtect = previous;
  return ok != FALSE;
}

void FlushCode(HostAddr address, uint32_t size) {
  FlushInstructionCache(GetCurrentProcess(), ToPointer(address), size);
}

HostAddr ProcessModuleBase() {
  return static_cast<HostAddr>(reinterpret_cast<uintptr_t>(GetModuleHandleA(nullptr)));
}

}  // namespace HostMem
