#include "radar3d/DeviceHooks.h"

#include <atomic>

#include "host/ExecutableCheck.h"
#include "host/HostTable.h"

namespace radar3d {
namespace {

// Written on the maps thread before the table entries change, read on the render thread.
std::atomic<HostAddr> g_previousPresent{0};
std::atomic<HostAddr> g_previousReset{0};

HostAddr Entry(HostAddr table, uint32_t index) { return table + 4 * index; }

}  // namespace

bool InstallDeviceHooks() {
  const HostAddr device = HostMem::Read32(HostAddress::D3DDevicePtr);
  if (!device) return false;
  const HostAddr table = HostMem::Read32(device);
  if (!table) return false;
  const HostAddr reset = HostMem::Read32(Entry(table, HostAddress::DeviceVtableReset));
  const HostAddr present = HostMem::Read32(Entry(table, HostAddress::DeviceVtablePresent));
  if (!Host::IsSafeChainTarget(reset) || !Host::IsSafeChainTarget(present)) return false;
  g_previousPresent.store(present);
  g_previousReset.store(reset);

  // Reset and Present are neighbours in the table: one change of protection covers both.
  static_assert(HostAddress::DeviceVtablePresent == HostAddress::DeviceVtableReset + 1);
  const HostAddr first = Entry(table, HostAddress::DeviceVtableReset);
  uint32_t oldProtect = 0;
  if (!HostMem::Protect(first, 8, HostMem::PageExecuteReadWrite, oldProtect)) return false;
  // The game renders on while this runs: each entry changes in one aligned store.
  HostMem::AtomicWrite32(first, HostMem::CodeAddressStdcall(ResetHook));
  HostMem::AtomicWrite32(first + 4, HostMem::CodeAddressStdcall(PresentHook));
  HostMem::Protect(first, 8, oldProtect, oldProtect);
  return true;
}

// The radar's per-frame work joins here once its renderer exists; the game's own Present
// always runs, with the same arguments, and its result is the game's.
int32_t HOST_STDCALL PresentHook(HostAddr device, HostAddr source, HostAddr destination, HostAddr window,
                                 HostAddr dirty) {
  return HostCall::Stdcall<int32_t>(g_previousPresent.load(), device, source, destination, window, dirty);
}

int32_t HOST_STDCALL ResetHook(HostAddr device, HostAddr parameters) {
  return HostCall::Stdcall<int32_t>(g_previousReset.load(), device, parameters);
}

}  // namespace radar3d
