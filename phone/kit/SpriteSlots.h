// Texture dictionaries loaded into named slots of the game's texture store, for the phone's
// sprites and the mini-games, and textures found in them by name. Game's main thread: the
// frame update loads the phone's slots once, when the phone first becomes ready.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "host/HostTable.h"

namespace SpriteSlots {

// The slot of that name when the store has one, whatever it holds (the file is not looked
// at); otherwise a new slot with the dictionary file loaded into it and a reference taken,
// so that the game never unloads it. -1, with one log line, when the file is not there,
// the store has no free slot or the file will not load (the slot is freed again).
int32_t Load(const std::string& name, const std::string& path);
// The same for a dictionary of the game's own, its path from the game's folder (for the
// mini-games, which know the game's files but not where the game lives).
int32_t LoadFromGame(const std::string& name, const std::string& pathInGame);
// The game's folder (ending in a backslash) LoadFromGame reads from: start-up hands it in
// with the shell's, once, before any hook exists.
void SetGameFolder(const std::string& folder);
// A texture of a slot's dictionary by name (a RenderWare texture, owned by the
// dictionary); 0 for a negative slot, a slot past the store's end, an empty slot or a name
// the dictionary lacks.
HostAddr FindTexture(int32_t slot, std::string_view name);

// No game folder, as at load.
void Reset();
// The game folder SetGameFolder handed in; empty before.
const std::string& GameFolder();

}  // namespace SpriteSlots
