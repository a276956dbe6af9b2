/*
 * Tests coordinates for travel and holds the one Go Back record, handed out by reference.
 */
#include "trainer/TravelState.h"

#include <cmath>

namespace TravelState {

bool IsValidPosition(float x, float y, float z) {
  constexpr float kLimit = 200000.0f;
  for (const float value : {x, y, z}) {
    // NaN needs the isfinite test, as it compares false with any limit. Exactly 200000 is refused.
    if (!std::isfinite(value) || std::fabs(value) >= kLimit) return false;
  }
  return true;
}

GoBackRecord& GoBack() {
  static GoBackRecord record;
  return record;
}

}  // namespace TravelState
