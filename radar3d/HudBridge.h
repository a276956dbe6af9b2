// The bridge into a Lua HUD host plug-in ("CorvellLuaHudSA.asi"), which draws the game's HUD
// from a script "hud.lua" beside the game: its one call that loads Lua files is redirected
// here, so that a load of "hud.lua" loads the adapter script this program carries instead
// (under the chunk name "@ostrelle-embedded-km-hud"), which runs the player's own hud.lua
// and lets the 3D radar stand in for the HUD's radar map. Everything else still goes to the
// host's own loader. The player's files are never touched.
//
// Only one build of the host is known to this design, recognised by the FNV-1a 64-bit
// digest of its file and the call it holds at the patched site. No build of it is at hand
// here, so the program knows no digest: every build met is left unchanged, with one log
// line naming its digest. Supported() is where that one build's facts go.
//
// Installed from the radar mode of the game device's Present step, once per process.
// Threads: the game's render thread.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>

#include "host/HostMemory.h"

namespace radar3d {

// The FNV-1a 64-bit digest (the published offset basis and prime).
uint64_t Fnv1a64(const void* bytes, size_t count, uint64_t digest = 0xCBF29CE484222325ull);
// A whole file, read in blocks of 8192 bytes; false on a read error.
bool Fnv1a64File(FILE* file, uint64_t& digest);

namespace HudBridge {

// The supported build of the host: its file's digest; its call site's bytes are
// HostLuaHud::LoadCallBytes.
struct Build {
  uint64_t digest = 0;
};
// None in the product (see above); a test names the build of its fixture.
std::optional<Build>& Supported();

// Looks the host up; when it is loaded, tries the installation once for the process.
void Install();
// Whether the installation was tried (the host was found).
bool Tried();
// Forgets the try and the host's loaders (a new simulated process in the tests).
void Reset();

// The host's call, redirected: "hud.lua" (in any case) loads the adapter through the host's
// chunk loader; any other file goes to the host's file loader.
int32_t LoadFile(HostAddr lua, HostAddr fileName, HostAddr mode);
// The chunk loader's reader: the whole adapter once, then the end (null, size 0). data is
// the one-byte flag LoadFile hands the chunk loader.
HostAddr ReadChunk(HostAddr lua, HostAddr data, HostAddr size);

}  // namespace HudBridge
}  // namespace radar3d
