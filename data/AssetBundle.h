// The asset pack the DLL carries (RT_RCDATA 1, magic "OPAK") and the folder it is unpacked
// into. The game's loaders want files, so the start thread writes the pack's files once per
// pack build into a folder of the user's temporary directory; everything else asks
// ResolveFile for a path and falls back to the game folder itself when it gets none.
//
// The pack, all integers little-endian:
//   "OPAK", version 1 (32-bit), entry count (32-bit), then per entry:
//   name length n (16-bit), n bytes of name (a relative path with backslashes, no
//   terminator), data size s (32-bit), s bytes of data.
#pragma once

#include <cstdint>
#include <string>

namespace AssetBundle {

constexpr uint16_t kPackResourceId = 1;
constexpr uint32_t kPackVersion = 1;

// Unpacks resource 1 of the program's own module (ExtractPack). Run once, by the start
// thread, before the settings are read.
bool Extract();

// Unpacks a pack that is already in memory into "<temp>ostrelle-phone-%08x\", the number a
// hash of the pack, so an unchanged pack reuses its files and a new build gets a folder of
// its own. Files already there with the entry's size are left alone. Sets the bundle folder
// on success; leaves it empty on any failure.
bool ExtractPack(const uint8_t* pack, uint32_t size);

// The bundle folder, with its trailing backslash; empty until an extraction succeeded.
const std::string& Folder();
// No bundle folder, as at loading: for a game that ended.
void Reset();

// Bundle folder + name when that file exists there; otherwise empty (callers then look in
// the game folder themselves).
std::string ResolveFile(const std::string& name);

// Creates every folder on the way to path: each prefix that ends just before a separator at
// index 3 or later (so "C:\" is never asked for). The last part is not created; failures are
// ignored, the file's own creation reports them.
bool MakeDirectories(const std::string& path);

}  // namespace AssetBundle
