// Index
//   [SECTION] State and the status
//   [SECTION] Queueing and controls
//   [SECTION] The tick
//   [SECTION] What the page reads
#include "trainer/animation/AnimationSequencer.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string_view>

#include "host/Log.h"
#include "trainer/animation/AnimationPlayer.h"

namespace {

// [SECTION] State and the status

constexpr size_t kMaxLibrary = 15;
constexpr size_t kMaxAnimation = 23;
// A step's flags may use only these bits: IsValidStep takes 0xC0 and refuses 0x100, which leaves a
// bit set under the inverted mask.
constexpr uint32_t kValidFlags = 0x20DC;
constexpr float kMaxBlend = 1000.0f;
constexpr uint32_t kHoldFlag = 0x4;
// TickLoading keeps waiting while less than this has passed, so the step fails once 15000 ms are
// reached.
constexpr uint64_t kLoadLimitMs = 15000;
// Compared with "greater than", so a task still without a clip fails at 5000 ms, counted from the
// tick that started it.
constexpr uint64_t kStartLimitMs = 4999;

enum class Mode : int { Idle = 0, Single = 1, Sequence = 2 };
enum class Phase : int { Loading = 0, Started = 1, Running = 2 };

struct Sequencer {
  std::string status = "Select an animation";
  Mode mode = Mode::Idle;
  Phase phase = Phase::Loading;
  std::vector<SequenceStep> steps;
  size_t index = 0;
  bool loop = false;
  bool startRequested = false;
  bool stopRequested = false;
  bool pauseWanted = false;
  // Stays set until ApplyControls reports that a clip took the values, so controls changed during
  // loading are not lost.
  bool controlsDirty = false;
  // Clock value the time limits count from; Tick, TickLoading and TickRunning set it, while Queue
  // leaves it to the next Tick.
  uint64_t phaseStart = 0;
  float speed = 1.0f;
  // A fraction from 0 to 1 while a seek is pending, -1 when none is.
  float position = -1.0f;
};

// Touched only on the game's main thread.
Sequencer g_sequencer;

// The status made of parts, stored and logged only when it differs from the one shown: the
// playing status is asked for every tick, and a steady tick allocates nothing.
void SetStatus(std::initializer_list<std::string_view> parts) {
  size_t size = 0;
  for (const std::string_view part : parts) size += part.size();
  // The total length is compared first, so the piecewise compare below never starts past the end
  // of the stored text, which would throw.
  bool same = size == g_sequencer.status.size();
  size_t at = 0;
  for (const std::string_view part : parts) {
    if (!same) break;
    same = g_sequencer.status.compare(at, part.size(), part) == 0;
    at += part.size();
  }
  if (same) return;
  g_sequencer.status.clear();
  for (const std::string_view part : parts) g_sequencer.status.append(part);
  Log::Print("Animation: %s", g_sequencer.status.c_str());
}

// The common way back to Idle. The step list is left alone because the parts may view strings
// inside it, and SetStatus reads them last; a caller that empties the list does so after this
// returns.
void Finish(std::initializer_list<std::string_view> parts) {
  AnimationPlayer::StopTask();
  AnimationPlayer::ReleaseLibrary();
  g_sequencer.mode = Mode::Idle;
  g_sequencer.pauseWanted = false;
  g_sequencer.controlsDirty = false;
  g_sequencer.position = -1.0f;
  SetStatus(parts);
}

// Only replaces the stored state; a task already running goes on until the next Tick takes it out.
// Queue clears a pending stop and Stop clears a pending start, so the later of the two calls wins.
// The controls are marked dirty so that the chosen speed, which outlives a queue, reaches the new
// clip.
void Queue(std::vector<SequenceStep> steps, Mode mode, bool loop) {
  g_sequencer.steps = std::move(steps);
  g_sequencer.index = 0;
  g_sequencer.mode = mode;
  g_sequencer.loop = loop;
  g_sequencer.startRequested = true;
  g_sequencer.stopRequested = false;
  g_sequencer.phase = Phase::Loading;
  g_sequencer.pauseWanted = false;
  g_sequencer.position = -1.0f;
  g_sequencer.controlsDirty = true;
  SetStatus({"Queued"});
}

}  // namespace

namespace AnimationSequencer {

bool IsValidStep(const SequenceStep& step) {
  return !step.library.empty() && step.library.size() <= kMaxLibrary && !step.animation.empty() &&
         step.animation.size() <= kMaxAnimation && (step.flags & ~kValidFlags) == 0 && std::isfinite(step.blend) &&
         step.blend > 0.0f && step.blend <= kMaxBlend && (step.durationMs == -1 || step.durationMs > 0);
}

// [SECTION] Queueing and controls

void PlayStep(const SequenceStep& step, bool loop) { Queue({step}, Mode::Single, loop); }

void PlaySequence(std::vector<SequenceStep> steps, bool loop) {
  if (steps.empty()) return;
  Queue(std::move(steps), Mode::Sequence, loop);
}

// IsActive turns false at once, but the task and the library are given back in the next Tick,
// which handles the request before its test for Idle.
void Stop() {
  g_sequencer.stopRequested = true;
  g_sequencer.startRequested = false;
  g_sequencer.mode = Mode::Idle;
  SetStatus({"Stopping"});
}

void SetPaused(bool paused) {
  g_sequencer.pauseWanted = paused;
  g_sequencer.controlsDirty = true;
}

void SetPosition(float fraction) {
  if (!std::isfinite(fraction)) return;
  g_sequencer.position = std::clamp(fraction, 0.0f, 1.0f);
  g_sequencer.pauseWanted = true;
  g_sequencer.controlsDirty = true;
}

void SetSpeed(float speed) {
  if (!std::isfinite(speed)) return;
  // Pause, speed and position are applied together, so a pose that is merely being held is first
  // turned into a wanted pause; otherwise the new speed would go out with paused set to false.
  if (g_sequencer.mode != Mode::Idle) g_sequencer.pauseWanted = IsPaused();
  g_sequencer.speed = std::clamp(speed, AnimationPlayer::kMinSpeed, AnimationPlayer::kMaxSpeed);
  g_sequencer.controlsDirty = true;
}

// Rewinds only the current clip: in a sequence the step index stays where it is.
void Restart() {
  if (g_sequencer.mode == Mode::Idle) return;
  g_sequencer.position = 0.0f;
  g_sequencer.pauseWanted = false;
  g_sequencer.controlsDirty = true;
}

// [SECTION] The tick

namespace {

// Serves both Started and Running. Pending controls go in before Progress is read, and any
// progress of Playing, Paused or Holding moves the phase to Running.
void TickRunning(const SequenceStep& step, uint64_t now) {
  if (g_sequencer.controlsDirty &&
      AnimationPlayer::ApplyControls(g_sequencer.pauseWanted, g_sequencer.speed, g_sequencer.position)) {
    g_sequencer.controlsDirty = false;
    g_sequencer.position = -1.0f;
  }
  switch (AnimationPlayer::Progress()) {
    case PlaybackProgress::Waiting:
      if (now - g_sequencer.phaseStart > kStartLimitMs)
        Finish({"Animation failed to start: ", step.library, " / ", step.animation});
      return;
    case PlaybackProgress::Paused:
      g_sequencer.phase = Phase::Running;
      SetStatus({"Paused"});
      return;
    case PlaybackProgress::Holding:
      g_sequencer.phase = Phase::Running;
      SetStatus({"Holding final pose"});
      return;
    case PlaybackProgress::Playing:
      g_sequencer.phase = Phase::Running;
      SetStatus({"Playing ", step.library, " / ", step.animation});
      return;
    case PlaybackProgress::Interrupted:
      Finish({"Animation interrupted; press Play to retry"});
      return;
    case PlaybackProgress::Finished:
      break;
  }
  // The finished step gives everything back before the next is chosen, since the following step
  // may need another library. A looping single step that finishes goes through loading again with
  // the same index.
  AnimationPlayer::StopTask();
  AnimationPlayer::ReleaseLibrary();
  if (g_sequencer.mode == Mode::Single) {
    if (!g_sequencer.loop) {
      Finish({"Finished"});
      return;
    }
  } else if (++g_sequencer.index >= g_sequencer.steps.size()) {
    if (!g_sequencer.loop) {
      Finish({"Sequence finished"});
      return;
    }
    g_sequencer.index = 0;
  }
  // A pause or seek belonged to the finished clip; the next one starts playing, and the dirty mark
  // carries the speed over to it.
  g_sequencer.pauseWanted = false;
  g_sequencer.position = -1.0f;
  g_sequencer.controlsDirty = true;
  g_sequencer.phase = Phase::Loading;
  g_sequencer.phaseStart = now;
  // Reads the list again because the index may have moved, while the step parameter still refers
  // to the finished one.
  SetStatus({"Loading ", g_sequencer.steps[g_sequencer.index].library, "..."});
}

// Polled once a tick until the library is in and the player is free; waiting for the player has no
// time limit of its own, and the library stays held meanwhile.
void TickLoading(const SequenceStep& step, uint64_t now) {
  switch (AnimationPlayer::EnsureLibrary(step.library)) {
    case AnimationPlayer::LibraryState::NotFound:
      Finish({"Animation library not found: ", step.library});
      return;
    case AnimationPlayer::LibraryState::Loading:
      if (now - g_sequencer.phaseStart < kLoadLimitMs) {
        SetStatus({"Loading ", step.library, "..."});
      } else {
        Finish({"Animation library did not load: ", step.library});
      }
      return;
    case AnimationPlayer::LibraryState::Ready:
      break;
  }
  if (AnimationPlayer::PlayerBusy()) {
    // The start's time limit counts only from a free player.
    g_sequencer.phaseStart = now;
    SetStatus({"Waiting for player to be on foot and free"});
    return;
  }
  // The hold settings are removed from a copy, so the queued step keeps what the caller asked for.
  // Of three steps without a loop, indexes 0 and 1 lose their hold and index 2 keeps it.
  SequenceStep copy = step;
  // Only the last step of a sequence that does not start over may hold its pose.
  if (g_sequencer.mode == Mode::Sequence && (g_sequencer.index + 1 < g_sequencer.steps.size() || g_sequencer.loop)) {
    copy.holdLastFrame = false;
    copy.flags &= ~kHoldFlag;
  }
  // A sequence loops by wrapping its index in TickRunning, so its steps are never started as
  // looping tasks.
  const bool loopTask = g_sequencer.mode == Mode::Single && g_sequencer.loop;
  std::string error;
  if (!AnimationPlayer::StartTask(copy, loopTask, error)) {
    Finish({error});
    return;
  }
  // Sends the speed, and any pause or seek made during loading, to the clip that is about to
  // appear.
  g_sequencer.controlsDirty = true;
  g_sequencer.phase = Phase::Started;
  g_sequencer.phaseStart = now;
  SetStatus({"Starting ", step.library, " / ", step.animation});
}

}  // namespace

// Requests come first, stop before start, and only then is the current step advanced. A new start
// falls through, so its loading begins in the same tick.
void Tick() {
  if (g_sequencer.stopRequested) {
    g_sequencer.stopRequested = false;
    Finish({"Stopped"});
    g_sequencer.steps.clear();
    return;
  }
  if (g_sequencer.startRequested) {
    g_sequencer.startRequested = false;
    AnimationPlayer::StopTask();
    AnimationPlayer::ReleaseLibrary();
    g_sequencer.phase = Phase::Loading;
    g_sequencer.phaseStart = AnimationPlayer::Clock();
    // The list must be known to be non-empty before the index is used further down.
    if (g_sequencer.steps.empty() || g_sequencer.steps.size() > kMaxSteps) {
      Finish({"Choose between 1 and 256 sequence steps"});
      return;
    }
    // The whole list is checked before its first step plays, so one bad step refuses the entire
    // sequence.
    if (!std::all_of(g_sequencer.steps.begin(), g_sequencer.steps.end(), IsValidStep)) {
      Finish({"Invalid animation name, library, blend speed or duration"});
      return;
    }
  }
  if (g_sequencer.mode == Mode::Idle) return;
  const uint64_t now = AnimationPlayer::Clock();
  if (!AnimationPlayer::PlayerPresent()) {
    Finish({"No player available"});
    return;
  }
  const SequenceStep& step = g_sequencer.steps[g_sequencer.index];
  if (g_sequencer.phase == Phase::Loading) {
    TickLoading(step, now);
  } else {
    TickRunning(step, now);
  }
}

// [SECTION] What the page reads

bool IsPaused() { return g_sequencer.pauseWanted || AnimationPlayer::Status().holding; }
bool IsActive() { return g_sequencer.mode != Mode::Idle; }
bool IsLive() {
  return g_sequencer.mode != Mode::Idle && g_sequencer.phase == Phase::Running && !g_sequencer.startRequested;
}
float CurrentTime() { return AnimationPlayer::Status().currentTime; }
float TotalTime() { return AnimationPlayer::Status().totalTime; }
float Speed() { return g_sequencer.speed; }
const std::string& StatusText() { return g_sequencer.status; }
// Counts from 0, and equals StepCount after a sequence has run out without looping.
size_t StepIndex() { return g_sequencer.index; }
size_t StepCount() { return g_sequencer.steps.size(); }

}  // namespace AnimationSequencer
