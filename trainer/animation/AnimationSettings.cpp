/*
 * Keeps the one settings object, created on first use, and copies its current values into a step,
 * so later edits leave that step unchanged.
 */
#include "trainer/animation/AnimationSettings.h"

namespace {

constexpr uint32_t kLockXFlag = 0x40;
constexpr uint32_t kLockYFlag = 0x80;

}  // namespace

AnimationSettings& AnimationSettings::Get() {
  static AnimationSettings settings;
  return settings;
}

SequenceStep AnimationSettings::MakeStep() {
  const AnimationSettings& settings = Get();
  SequenceStep step;
  step.library = settings.library;
  step.animation = settings.animation;
  // Both locks together give 0xC0.
  step.flags = (settings.lockX ? kLockXFlag : 0) | (settings.lockY ? kLockYFlag : 0);
  step.blend = settings.blend;
  step.durationMs = settings.durationMs;
  step.holdLastFrame = settings.holdLastFrame;
  return step;
}
