// Texture dictionaries loaded into named slots of the game's texture store, for the
// phone's sprites and the mini-games.
#pragma once

#include <cstdint>
#include <string>

#include "host/HostTable.h"

namespace SpriteSlots {

// The slot of that name, loading the dictionary file into a new one when there is none:
// the slot index, or -1.
int32_t Load(const std::string& name, const std::string& path);
// A texture of a loaded slot by name (a RenderWare texture), or 0.
HostAddr FindTexture(int32_t slot, const std::string& name);

}  // namespace SpriteSlots
