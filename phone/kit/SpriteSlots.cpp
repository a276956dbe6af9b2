/*
 * Gives texture dictionaries a numbered slot in the store and finds textures in them by name. Load
 * or LoadFromGame yields the slot number that FindTexture takes; until Host::IsChecked holds,
 * loading answers -1 and finding answers 0 without touching the store.
 */
#include "phone/kit/SpriteSlots.h"

#include "host/ExecutableCheck.h"
#include "host/HostMemory.h"
#include "host/Log.h"
#include "host/Platform.h"
#include "host/TextureStore.h"

namespace SpriteSlots {

namespace {
std::string g_gameFolder;
}  // namespace

int32_t Load(const std::string& name, const std::string& path) {
  if (!Host::IsChecked()) return -1;
  const int32_t found = TextureStore::FindSlot(name);
  if (found >= 0) return found;
  if (!Platform::FileExists(path)) {
    Log::Print("sprite: %s is not there", path.c_str());
    return -1;
  }
  const int32_t slot = TextureStore::AddSlot(name);
  if (slot < 0) {
    Log::Print("sprite: the texture store has no free slot for %s", name.c_str());
    return -1;
  }
  if (!TextureStore::LoadFile(slot, path)) {
    Log::Print("sprite: %s would not load", path.c_str());
    // Without this, the empty slot would keep the name and the next Load would return it as found.
    TextureStore::RemoveSlot(slot);
    return -1;
  }
  // Only a slot filled here gets a reference; one found by name returned earlier.
  TextureStore::AddRef(slot);
  Log::Print("sprite: loaded %s into slot %d", path.c_str(), slot);
  return slot;
}

int32_t LoadFromGame(const std::string& name, const std::string& pathInGame) {
  return Load(name, g_gameFolder + pathInGame);
}

void SetGameFolder(const std::string& folder) { g_gameFolder = folder; }

void Reset() { g_gameFolder.clear(); }

const std::string& GameFolder() { return g_gameFolder; }

HostAddr FindTexture(int32_t slot, std::string_view name) {
  if (!Host::IsChecked()) return 0;
  return TextureStore::FindTexture(TextureStore::Dictionary(slot), name);
}

}  // namespace SpriteSlots
