// The phone in CJ's hand: the game's phone weapon when a setup provides one, else the
// phone holding itself (PhoneModel draws it). Implements the hand side of PhonePose.
//
// Index
//   [SECTION] The phone weapon's type
//   [SECTION] Holding the phone weapon
//   [SECTION] Holding the phone itself
//   [SECTION] PhonePose's entries
#include "phone/shell/PhoneInHand.h"

#include "data/PhoneSettings.h"
#include "host/GameState.h"
#include "host/HostMemory.h"
#include "host/Log.h"
#include "phone/shell/PhoneFrame.h"
#include "phone/shell/PhoneModel.h"
#include "phone/shell/PhonePose.h"
#include "phone/shell/PhoneState.h"

namespace PhoneInHand {
namespace {

constexpr int32_t kNone = -1;

HostAddr WeaponInfo(int32_t type) {
  return HostCall::Cdecl<HostAddr>(HostAddress::WeaponInfoGet, type, HostAddress::WeaponSkillPoor);
}

bool InsideImage(HostAddr address) { return address >= HostAddress::ImageBase && address < HostAddress::ImageEnd; }

int32_t ActiveSlot(HostAddr ped) { return HostMem::Read8(ped + HostOffset::PedActiveWeaponSlot); }

int32_t SlotType(HostAddr ped, uint32_t slot) {
  return HostMem::ReadInt32(ped + HostOffset::PedWeaponSlots + slot * HostOffset::WeaponSlotSize +
                            HostOffset::WeaponSlotType);
}

void Select(HostAddr ped, int32_t slot) { HostCall::Thiscall<void>(HostAddress::PedSetCurrentWeapon, ped, slot); }

void LoadModel(int32_t model) {
  HostCall::Cdecl<void>(HostAddress::StreamingRequestModel, model, HostAddress::StreamingKeepLoaded);
  HostCall::Cdecl<void>(HostAddress::StreamingLoadRequested, 0);
}

bool OnFoot() {
  PlayerVehicleInfo vehicle{};
  return !Host::PlayerVehicle(vehicle);
}

}  // namespace

// [SECTION] The phone weapon's type

int32_t LastSearchedType() {
  // The game's own table lies in the executable, and types past its end read whatever
  // follows it; only a table moved out of the executable is evidently bigger.
  const HostAddr first = WeaponInfo(HostAddress::WeaponTypeFirst);
  return first && !InsideImage(first) ? HostAddress::WeaponTypeSearchLast : HostAddress::WeaponInfoCount - 1;
}

int32_t SearchWeaponTypes() {
  int32_t found = kNone;
  const int32_t last = LastSearchedType();
  for (int32_t type = HostAddress::WeaponTypeFirst; type <= last; ++type) {
    const HostAddr info = WeaponInfo(type);
    int32_t model = 0;
    // A record that cannot be read ends the table.
    if (!info || HostMem::SafeRead(info + HostOffset::WeaponInfoModel, &model, sizeof model) != sizeof model) break;
    if (model == HostAddress::PhoneWeaponModel) {
      found = type;
      break;
    }
  }
  if (found > 0) {
    Log::Print("phone: the phone is a weapon (type %d)", static_cast<int>(found));
  } else {
    Log::Print("phone: no phone weapon - it holds itself");
  }
  return found;
}

// [SECTION] Holding the phone weapon

void HoldPhoneWeapon(HostAddr ped, int32_t type) {
  PhoneState& p = g_phone;
  constexpr int32_t kPhoneSlot = static_cast<int32_t>(HostAddress::PhoneWeaponSlot);
  if (SlotType(ped, HostAddress::PhoneWeaponSlot) == 0) {
    LoadModel(HostAddress::PhoneWeaponModel);
    HostCall::Thiscall<void>(HostAddress::PedGiveWeapon, ped, type, 1u, 0u);
  }
  if (SlotType(ped, HostAddress::PhoneWeaponSlot) != type) {
    // The slot holds another gift: the phone is not CJ's weapon now.
    p.phoneWeaponSelected = false;
    p.heldAsWeapon = false;
    return;
  }
  const bool onFoot = OnFoot();
  const bool selected = onFoot && ActiveSlot(ped) == kPhoneSlot;
  const bool wanted = (p.out || p.cameraOn) && onFoot && PhoneFrame::CanUse();
  const bool wasSelected = p.phoneWeaponSelected;
  bool settled = false;
  if (selected && !wasSelected && !p.out && PhoneFrame::CanUse() && !Host::IsMenuActive()) {
    // CJ picked the phone weapon himself: the phone comes out, leaving the mouse to the game.
    p.previousWeaponSlot = 0;
    PhoneFrame::Open();
    if (p.out) PhoneFrame::Unfocus();
    settled = true;
  } else if (!selected && wasSelected && p.out) {
    // He switched away from it: the phone goes, and his choice stays.
    p.previousWeaponSlot = -1;
    PhoneFrame::PutAway();
    settled = true;
  }
  if (!settled) {
    if (wanted && !selected && !wasSelected) {
      p.previousWeaponSlot = ActiveSlot(ped);
      Select(ped, kPhoneSlot);
    } else if (!wanted && selected && wasSelected) {
      Select(ped, p.previousWeaponSlot < 0 ? 0 : p.previousWeaponSlot);
    }
  }
  const bool holding = ActiveSlot(ped) == kPhoneSlot && onFoot;
  p.phoneWeaponSelected = holding;
  p.heldAsWeapon = holding;
}

// [SECTION] Holding the phone itself

void HoldItself(HostAddr ped) {
  PhoneState& p = g_phone;
  const bool wanted = (p.out || p.cameraOn) && OnFoot() && PhoneFrame::CanUse();
  if (wanted && !p.heldAsWeapon) {
    LoadModel(HostAddress::ModelCellphone);
    PhoneModel::SwapIntoModel330(true);
    // His hands are freed for the phone; what they held comes back after.
    p.previousWeaponSlot = ActiveSlot(ped);
    if (p.previousWeaponSlot != 0) Select(ped, 0);
    p.heldAsWeapon = true;
  } else if (wanted) {
    if (ActiveSlot(ped) != 0) Select(ped, 0);
    if (!p.atEar) PhoneModel::SwapIntoModel330(true);
  } else if (p.heldAsWeapon) {
    PhoneModel::DropCopy();
    if (p.previousWeaponSlot > 0 && ActiveSlot(ped) == 0) Select(ped, p.previousWeaponSlot);
    if (!p.atEar) PhoneModel::SwapIntoModel330(false);
    p.previousWeaponSlot = 0;
    p.heldAsWeapon = false;
  }
}

}  // namespace PhoneInHand

// [SECTION] PhonePose's entries

namespace PhonePose {

int32_t FindPhoneWeaponType() {
  int32_t& type = Pose().phoneWeaponType;
  if (type != PhoneInHand::kNotSearchedType) return type;
  // No game to search yet: asked again later.
  if (Host::IsGameStarting()) return -1;
  type = PhoneInHand::SearchWeaponTypes();
  return type;
}

void HoldAsWeapon() {
  const HostAddr ped = Host::PlayerPed();
  if (!ped) {
    g_phone.heldAsWeapon = false;
    return;
  }
  const int32_t type = FindPhoneWeaponType();
  if (type > 0) {
    PhoneInHand::HoldPhoneWeapon(ped, type);
  } else {
    PhoneInHand::HoldItself(ped);
  }
}

}  // namespace PhonePose
