// The animation sequencer: the one owner of CJ's animation player. Callers queue a step
// or a list of steps and set its controls; its tick (once a game tick, from the animation
// hotkeys' stage) drives the steps through loading, starting and playing, keeps one status
// text (each new one logged once as "Animation: %s") and stops on the first failure. Every
// way out (a failure, the end, a stop) takes the task out and gives the library back.
// Game's main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One animation step.
struct SequenceStep {
  std::string library;    // the game's animation block, 1 to 15 characters
  std::string animation;  // inside the library, 1 to 23 characters
  uint32_t flags = 0;     // Lock X 0x40, Lock Y 0x80; valid: no bit outside 0x20DC
  float blend = 8.0f;       // valid: finite, above 0, at most 1000
  int32_t durationMs = -1;  // -1: the clip's own length; else above 0, of unpaused play
  bool holdLastFrame = false;
};

namespace AnimationSequencer {

constexpr size_t kMaxSteps = 256;

// The queue and the controls take effect at the next tick.
void PlayStep(const SequenceStep& step, bool loop);
// Nothing for an empty list.
void PlaySequence(std::vector<SequenceStep> steps, bool loop);
void Stop();
void SetPaused(bool paused);
bool IsPaused();
// The wanted position as a fraction of the clip: 1 jumps to its end. Seeking pauses.
void SetPosition(float fraction);
// 0.1 to 3; a pause or a held pose stays.
void SetSpeed(float speed);
// Only while active: from the start, playing.
void Restart();
// Once per tick, from the animation hotkeys' stage.
void Tick();

bool IsActive();
// Active, the clip running and no start pending.
bool IsLive();
float CurrentTime();
float TotalTime();
float Speed();
const std::string& StatusText();
size_t StepIndex();
size_t StepCount();
// Within the limits of SequenceStep.
bool IsValidStep(const SequenceStep& step);

}  // namespace AnimationSequencer
