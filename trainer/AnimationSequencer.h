// The animation sequencer: the one owner of CJ's animation player. Callers queue a step
// or a list of steps and set its controls; its tick plays them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One animation step.
struct SequenceStep {
  std::string library;    // the game's animation block, 1 to 15 characters
  std::string animation;  // inside the library, 1 to 23 characters
  uint32_t flags = 0;     // Lock X 0x40, Lock Y 0x80
  float blend = 8.0f;
  int32_t durationMs = -1;  // -1: the clip's own length
  bool holdLastFrame = false;
};

namespace AnimationSequencer {

void PlayStep(const SequenceStep& step, bool loop);
// Nothing for an empty list.
void PlaySequence(std::vector<SequenceStep> steps, bool loop);
void Stop();
void SetPaused(bool paused);
bool IsPaused();
void Restart();
// The wanted position as a fraction of the clip: 1 jumps to its end.
void SetPosition(float fraction);
// Once per tick, from the animation hotkeys' stage.
void Tick();

}  // namespace AnimationSequencer
