// The game device's moments, shared by every part of the plug-in that draws on it or keeps
// objects on it: each end of scene (where the trainer draws its menu), each Present (where
// the radar keeps its own device alive), and each Reset, split into a lost step before the
// game's Reset (default-pool objects must be gone by then) and a restored step after a
// successful one. Parts register plain functions; the hooks that call them are patched into
// the game device's virtual table here and nowhere else.
//
// The table is shared by every device of the same Direct3D in the process (the radar's own
// device included): the hooks run the steps only for the game's device and chain straight
// on for any other. They never fail on their own: the game's Present, EndScene and Reset
// always run with the same arguments, and their result is the game's.
//
// Installing (where), the hooks (the trampolines through the kept entries) and the steps
// (the work) are the three parts; the entries stay patched for the run.
//
// Threads: Add from any thread, at any time (start-up, the maps thread); Install from the
// start-up thread or the game's thread; the steps run on the game's thread, inside the
// game's calls of its device.
#pragma once

#include <cstdint>

#include "host/HostMemory.h"

namespace DeviceHooks {

enum class Moment : uint8_t { Present, EndScene, Lost, Restored };
constexpr uint32_t kMoments = 4;
// Room per moment; registering takes a slot, never memory.
constexpr uint32_t kMaxSteps = 8;

// A step gets the game's device (a pointer of the game's process: render/GameDevice.h turns
// it into something to draw on).
using Step = void (*)(HostWord device);

// Registers a step for a moment; the same step twice is kept once. False (one log line)
// when the moment has no room left.
bool Add(Moment moment, Step step);
// Whether a step is registered for a moment.
bool Has(Moment moment, Step step);

enum class Status : uint8_t {
  NotYet,     // no device yet: try again later (the game makes it after our start-up)
  Installed,  // the table's entries lead through our hooks
  Refused,    // a table we must not touch; logged once, never tried again
};

// Patches Reset, Present and EndScene in the table of the game's device, once; later calls
// answer the same without touching anything.
Status Install(HostWord gameDevice);
// The same with the device the game keeps at its host table's pointer.
Status InstallForGame();
Status CurrentStatus();

// The hooks, as the table holds them once installed.
int32_t OSTRELLE_STDCALL PresentHook(HostWord device, HostWord source, HostWord destination, HostWord window,
                                 HostWord dirty);
int32_t OSTRELLE_STDCALL EndSceneHook(HostWord device);
int32_t OSTRELLE_STDCALL ResetHook(HostWord device, HostWord parameters);

}  // namespace DeviceHooks
