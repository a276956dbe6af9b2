// The simulated game the benchmarks run in: a game folder laid out with everything the
// cases draw from, and the plug-in started in it as the game starts it.
//
// The folder holds the asset pack (handed to the plug-in as its resource, which it unpacks),
// the trainer's weapon icons, the game's stand-in HUD, frontend and arcade dictionaries, the
// radar's tile set beside the game, a map of 300 places (so the trainer's action table holds
// 416 actions, as a big map's does), animation files with 20,000 animations and five photos
// in the gallery. The flat handset is chosen: the recording device runs no shaders, so the
// 3D one is measured in a world of its own (a fresh process, benchmarks/FreshProcess.h).
//
// Game() is the one world every case of a process shares: made at the first case that asks,
// the plug-in started through ProcessAttach (the trainer, then the phone's start-up thread and
// its maps thread, run to their end), frames played until the phone is made ready and the
// trainer's menu is built, and never destroyed, like the plug-in's own globals. Whatever ran
// before, a case finds it so; a case that changes what others rely on (the phone out, the
// menu open) puts it back.
//
// The game keeps no records of its own here (the script commands it ran, the device's calls):
// they would grow with every frame, which the game's do not. ImGui's own allocations are
// counted from the start.
#pragma once

#include <cstdint>
#include <string>

#include "sim/SimGame.h"

namespace BenchWorld {

// The shared world; Problem() says what went wrong when it is not as the cases expect.
sim::SimGame& Game();
// Empty once the shared world is ready: the phone made ready, the maps found their tiles
// and the trainer's menu is set up.
const std::string& Problem();

// For a world of a fresh process: the folder laid out (the flat handset or the 3D one) and
// the game made, records off; nothing of the plug-in started. Once per process.
sim::SimGame& Lay(bool flatHandset);
// The plug-in's start, as the loader and the game do it: ProcessAttach, then the start-up
// thread run to its end; the maps thread sleeps through its wait (only frames move the clock).
void Start();
// Frames until the phone is made ready and the trainer's menu is set up; false with why.
bool Settle(std::string& why);

// The laid-out folder removed, as the end of the process removes it: a fresh process ends
// without its exit handlers (like the game, with the plug-in's globals left up) and calls
// this itself, or its 36 MB would stay behind at every run.
void RemoveFolder();

// Every allocation ImGui made through its allocator since the world was laid out.
uint64_t ImGuiAllocations();

// How often the plug-in has reached into the shared game so far: its reads, writes and calls
// through the seam, on every thread. A case holds what its calls did against a warm call's.
uint64_t GameTouches();

}  // namespace BenchWorld
