/*
 * Turns idle time into one frame's dim target, lock and restart, and eases the shown dim towards
 * that target; the caller keeps all state between frames.
 */
#include "phone/shell/AutoLock.h"

#include <algorithm>

namespace AutoLock {
namespace {

constexpr uint64_t kMinuteMs = 60000;
constexpr float kDimmingRate = 2.5f, kBrighteningRate = 12.0f;
constexpr float kDark = 0.01f;  // below this the veil is gone

}  // namespace

Verdict Judge(uint64_t now, uint64_t lastActivity, int32_t minutes, bool held, bool unlockOn) {
  Verdict v;
  if (held || minutes <= 0 || lastActivity == 0) {
    v.restart = true;
    return v;
  }
  const uint64_t idle = now > lastActivity ? now - lastActivity : 0;
  const uint64_t period = static_cast<uint64_t>(minutes) * kMinuteMs;
  // With minutes at 1 the period is 60000 ms: past 50000 idle the target is 1, past 60000 a lock
  // puts it back to 0.
  if (idle + kDimLeadMs > period) v.dimTarget = 1.0f;
  if (idle > period && unlockOn) {
    v.lock = true;
    v.restart = true;
    v.dimTarget = 0.0f;
  }
  return v;
}

float EaseDim(float dim, float target, float seconds) {
  const float rate = target > dim ? kDimmingRate : kBrighteningRate;
  dim += (target - dim) * std::min(rate * seconds, 1.0f);
  return dim < kDark ? 0.0f : dim;
}

}  // namespace AutoLock
