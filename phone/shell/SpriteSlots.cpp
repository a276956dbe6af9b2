#include "phone/shell/SpriteSlots.h"

#include "host/ExecutableCheck.h"
#include "host/HostMemory.h"

namespace SpriteSlots {

// Waiting for the draw kit's own issue, which checks and loads the dictionary file (the
// phone's own is not in the asset pack yet). Until then the slot is only found or made in
// the game's texture store, so the phone has the slot it needs to come out; it draws no
// sprite from it yet.
int32_t Load(const std::string& name, const std::string&) {
  if (!Host::IsChecked()) return -1;
  const HostMem::HostText slotName(name.c_str());
  const int32_t found = HostCall::Cdecl<int32_t>(HostAddress::TxdFindSlot, slotName.Addr());
  if (found >= 0) return found;
  const int32_t added = HostCall::Cdecl<int32_t>(HostAddress::TxdAddSlot, slotName.Addr());
  return added >= 0 ? added : -1;
}

// Waiting for the draw kit's own issue.
HostAddr FindTexture(int32_t, const std::string&) { return 0; }

}  // namespace SpriteSlots
