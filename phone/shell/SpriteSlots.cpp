#include "phone/shell/SpriteSlots.h"

#include "host/ExecutableCheck.h"
#include "host/HostMemory.h"
#include "host/Log.h"
#include "host/Platform.h"

namespace SpriteSlots {

int32_t Load(const std::string& name, const std::string& path) {
  if (!Host::IsChecked()) return -1;
  const HostMem::HostText slotName(name.c_str());
  const int32_t found = HostCall::Cdecl<int32_t>(HostAddress::TxdFindSlot, slotName.Addr());
  if (found >= 0) return found;
  if (!Platform::FileExists(path)) {
    Log::Print("sprite: %s is not there", path.c_str());
    return -1;
  }
  const int32_t slot = HostCall::Cdecl<int32_t>(HostAddress::TxdAddSlot, slotName.Addr());
  if (slot < 0) {
    Log::Print("sprite: the texture store has no free slot for %s", name.c_str());
    return -1;
  }
  const HostMem::HostText file(path.c_str());
  if (!HostCall::Cdecl<bool>(HostAddress::TxdLoad, slot, file.Addr())) {
    Log::Print("sprite: %s would not load", path.c_str());
    HostCall::Cdecl<void>(HostAddress::TxdRemoveSlot, slot);
    return -1;
  }
  HostCall::Cdecl<void>(HostAddress::TxdAddRef, slot);
  Log::Print("sprite: loaded %s into slot %d", path.c_str(), slot);
  return slot;
}

HostAddr FindTexture(int32_t slot, std::string_view name) {
  if (slot < 0 || !Host::IsChecked()) return 0;
  const HostAddr pool = HostMem::Read32(HostAddress::TxdPool);
  if (!pool || slot >= HostMem::ReadInt32(pool + HostOffset::TxdPoolSize)) return 0;
  const HostAddr slots = HostMem::Read32(pool + HostOffset::TxdPoolSlots);
  if (!slots) return 0;
  const HostAddr dictionary =
      HostMem::Read32(slots + static_cast<uint32_t>(slot) * HostOffset::TxdSlotSize + HostOffset::TxdSlotDictionary);
  if (!dictionary) return 0;
  // The game wants the name as a C string; a texture's name holds 31 characters at most.
  char text[32];
  if (name.size() >= sizeof text) return 0;
  name.copy(text, name.size());
  text[name.size()] = '\0';
  const HostMem::HostText hostName(text);
  return HostCall::Cdecl<HostAddr>(HostAddress::TexDictionaryFindNamed, dictionary, hostName.Addr());
}

}  // namespace SpriteSlots
