/*
 * Resolves the menu's icons once and then answers look-ups by index. Load fills two texture-store
 * slots, one for weapons and one for the HUD, and searches their dictionaries by name. The
 * addresses found are kept in one shared state, which starts with zeros, so a look-up before Load
 * finds no icon. The look-ups check the range and ask the store for the device texture at each
 * call.
 */
#include "trainer/menu/TrainerIcons.h"

#include <string>

#include "data/ModuleResource.h"
#include "host/Platform.h"
#include "host/TextureStore.h"
#include "trainer/menu/MenuIcons.h"

namespace TrainerIcons {
namespace {

// Touched only on the game's main thread.
struct Icons {
  bool loaded = false;
  int32_t hudSlot = -1;
  int32_t weaponSlot = -1;
  HostAddr weapons[MenuIcons::kWeaponTypes] = {};  // RenderWare textures, 0 when missing
  HostAddr tabs[MenuIcons::kTabCount] = {};
};
Icons g;

// A new slot loaded by load; -1, and no slot left behind, when either fails.
template <class LoadInto>
int32_t LoadedSlot(const char* name, LoadInto load) {
  // The reference is taken only after a successful load; on failure the new slot is removed, so
  // the caller never holds a half-made one.
  const int32_t slot = TextureStore::AddSlot(name);
  if (slot < 0) return -1;
  if (!load(slot)) {
    TextureStore::RemoveSlot(slot);
    return -1;
  }
  TextureStore::AddRef(slot);
  return slot;
}

}  // namespace

void Load() {
  if (g.loaded) return;
  // Set before the work, so a failed load is not tried again on every tick.
  g.loaded = true;
  const std::string folder = Platform::FolderOf(Platform::ExecutablePath());
  g.hudSlot = LoadedSlot("ostrelle_trainer_hud",
                         [&](int32_t slot) { return TextureStore::LoadFile(slot, folder + "models\\hud.txd"); });
  g.weaponSlot = LoadedSlot("ostrelle_trainer_weapons", [&](int32_t slot) {
    const ModuleResource resource = LoadModuleResource(kWeaponIconsResource);
    // The embedded resource wins; the file is looked for only when the resource is absent or
    // empty.
    if (resource.data && resource.size) return TextureStore::LoadBytes(slot, resource.data, resource.size);
    const std::string file = folder + "ostrelle-trainer-weapons.txd";
    return Platform::FileExists(file) && TextureStore::LoadFile(slot, file);
  });
  // Without the game's store (no pool yet) neither slot has a dictionary to look in.
  if (const HostAddr weapons = TextureStore::Dictionary(g.weaponSlot)) {
    // Types start at 1 and entry 0 stays zero. A type with an empty model name is skipped, which
    // leaves its icon missing.
    for (int type = 1; type < MenuIcons::kWeaponTypes; ++type) {
      if (!*MenuIcons::kWeaponModels[type]) continue;
      g.weapons[type] =
          TextureStore::FindTexture(weapons, std::string(MenuIcons::kWeaponModels[type]) + MenuIcons::kWeaponIconSuffix);
    }
  }
  if (const HostAddr hud = TextureStore::Dictionary(g.hudSlot)) {
    for (int tab = 0; tab < MenuIcons::kTabCount; ++tab) g.tabs[tab] = TextureStore::FindTexture(hud, MenuIcons::kTabIcons[tab]);
  }
}

HostWord WeaponIcon(int weaponType) {
  if (weaponType < 1 || weaponType >= MenuIcons::kWeaponTypes) return 0;
  return TextureStore::DeviceTexture(g.weapons[weaponType]);
}

uint64_t NavigationIcon(int tab) {
  if (tab < 0 || tab >= MenuIcons::kTabCount) return 0;
  return TextureStore::DeviceTexture(g.tabs[tab]);
}

}  // namespace TrainerIcons
