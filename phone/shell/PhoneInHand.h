// The phone in CJ's hand: the steps behind PhonePose::HoldAsWeapon and
// PhonePose::FindPhoneWeaponType (declared with the pose), open to the tests.
#pragma once

#include <cstdint>

#include "host/HostTable.h"
#include "phone/shell/PhonePose.h"

namespace PhoneInHand {

constexpr int32_t kNotSearchedType = kPhoneWeaponNotSearched;

// The game's weapon types searched for the phone weapon (whose first model is
// HostAddress::PhoneWeaponModel): the game's own table to its real end, or a bigger table
// to type 511 when a setup has evidently put one in place (the table no longer lies in the
// executable). The type, or -1 with none; logs which.
int32_t SearchWeaponTypes();
// The highest weapon type that search reads.
int32_t LastSearchedType();

// One frame of holding: with the game's phone weapon of that type, or (type 0 or less)
// with the phone holding itself. The player ped is given.
void HoldPhoneWeapon(HostAddr ped, int32_t type);
void HoldItself(HostAddr ped);

}  // namespace PhoneInHand
