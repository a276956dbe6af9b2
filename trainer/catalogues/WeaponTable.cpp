/*
 * Limits ammunition amounts to the range the trainer allows.
 */
#include "trainer/catalogues/WeaponTable.h"

#include <algorithm>

static_assert(WeaponTable::Count == 29);

namespace WeaponTable {

// Clamped before the cast: -1 gives 0, not 4294967295.
uint32_t ClampAmmo(int32_t amount) { return static_cast<uint32_t>(std::clamp(amount, 0, MaxAmmo)); }

}  // namespace WeaponTable
