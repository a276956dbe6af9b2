#include "phone/shell/PhoneModel.h"

#include "phone/shell/ShellGlobals.h"

namespace PhoneModel {

// [SECTION] The hand-held model
// Waiting for the hand-held model's own issue: the game's own phone is drawn meanwhile.

bool Load(const std::string&, const std::string&) { return false; }

void MakeReflective(HostAddr, float) {}

bool PatchWeaponPass() { return false; }

void SwapIntoModel330(bool) {}

void RequestDraw(bool, const SettingsVector&, const SettingsVector&, bool) {}

void DrawOverFrame(HostAddr, const SettingsVector&, const SettingsVector&, bool) {}

}  // namespace PhoneModel

// [SECTION] The weapon icon
// Until the hand-held model's issue draws the phone's icon here, the game's own icon is
// drawn: the call goes on to whatever the site reached before.
template <int Site>
uint32_t HOST_CDECL WeaponIconDetour(HostAddr ped, int32_t x, int32_t y, float alpha) {
  const HostAddr previous = Shell().weaponIconSites[Site].previous.load(std::memory_order_acquire);
  return previous ? HostCall::Cdecl<uint32_t>(previous, ped, x, y, alpha) : 0;
}

template uint32_t HOST_CDECL WeaponIconDetour<0>(HostAddr, int32_t, int32_t, float);
template uint32_t HOST_CDECL WeaponIconDetour<1>(HostAddr, int32_t, int32_t, float);
