// The textures of the phone's sprites by name, looked up in the game's dictionary once and
// then served from a hash map (32-bit FNV-1a over the name's bytes). The canvas owns it: the
// names are looked up in the canvas's texture slot, and a change of slot empties it.
// Game's main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "host/HostTable.h"

namespace SpriteCache {

// The named texture of the canvas's slot (a RenderWare texture), or 0. A name found is kept;
// a name missing is looked up again on the next call, so a sprite shows as soon as its
// dictionary is there.
HostAddr Get(std::string_view name);
// The named texture of any slot, for sprites of the game's own dictionaries. Unlike Get, the
// first answer is kept for good: a name once missing stays missing.
HostAddr GetFromSlot(int32_t slot, std::string_view name);
// Forgets every name of the canvas's slot (the slot changed).
void Clear();
// Both caches empty, as at load.
void Reset();
// How many names the two caches hold, missing ones too.
size_t Size();
// 32-bit FNV-1a of the bytes, the caches' hash.
uint32_t Hash(std::string_view bytes);

}  // namespace SpriteCache
