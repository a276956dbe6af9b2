// The current animation settings and the sequence builder: one instance for the run,
// shared by the Animations page and the animation actions, so that a bound key and the
// page act on one state. Never saved.
#pragma once

#include <cstdint>
#include <vector>

#include "trainer/animation/AnimationSequencer.h"

struct AnimationSettings {
  static constexpr size_t kMaxBuilderSteps = 256;

  char library[32] = "DANCING";
  char animation[32] = "DAN_LOOP_A";
  float blend = 8.0f;
  int32_t durationMs = -1;
  bool lockX = false;
  bool lockY = false;
  bool loop = false;
  bool holdLastFrame = false;
  bool loopSequence = true;
  std::vector<SequenceStep> builder;  // at most kMaxBuilderSteps
  char filter[64] = "";

  static AnimationSettings& Get();
  // The settings as one step: library and animation from the buffers, the lock flags, blend,
  // duration and hold.
  static SequenceStep MakeStep();
};
