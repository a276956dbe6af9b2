// Auto-lock and dimming: a phone left alone dims ten seconds before its auto-lock time and
// then locks (with the store's unlock setting on) or stays dim until it is used again (with
// it off). The rules as plain decisions; the HUD draw feeds them the frame and carries out
// what they say.
#pragma once

#include <cstdint>

namespace AutoLock {

// How long before the lock the screen starts to dim.
constexpr uint64_t kDimLeadMs = 10000;

struct Verdict {
  float dimTarget = 0.0f;  // 1 dims the screen, 0 brightens it
  bool lock = false;       // lock the phone now
  bool restart = false;    // count idleness from now (the last activity becomes now)
};

// The decision for this frame: minutes is the auto-lock period (0: never); held says
// something keeps the phone awake (no power, a dark screen, a call, the camera, a game, the
// alarm, the power slider, the lock screen itself); unlockOn is the store's unlock setting.
Verdict Judge(uint64_t now, uint64_t lastActivity, int32_t minutes, bool held, bool unlockOn);

// dim eased towards the target by min(rate x seconds, 1) of the gap: 2.5 a second while
// dimming, 12 while brightening; below 0.01 it is 0.
float EaseDim(float dim, float target, float seconds);

}  // namespace AutoLock
