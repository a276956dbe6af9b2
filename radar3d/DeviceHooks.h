// The radar's two moments of the game's rendering: every Present of the game's device and
// every Reset of it, reached by replacing two entries of the device's virtual table in
// place and calling the previous entries on.
#pragma once

#include <cstdint>

#include "host/HostMemory.h"

namespace radar3d {

// Replaces Reset and Present in the game device's table; false when nothing was changed
// (no device yet, an entry that is not safe to chain to, a table that cannot be opened).
bool InstallDeviceHooks();

int32_t HOST_STDCALL PresentHook(HostAddr device, HostAddr source, HostAddr destination, HostAddr window,
                                 HostAddr dirty);
int32_t HOST_STDCALL ResetHook(HostAddr device, HostAddr parameters);

}  // namespace radar3d
