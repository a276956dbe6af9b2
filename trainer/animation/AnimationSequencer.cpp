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
constexpr uint32_t kValidFlags = 0x20DC;
constexpr float kMaxBlend = 1000.0f;
constexpr uint32_t kHoldFlag = 0x4;
constexpr uint64_t kLoadLimitMs = 15000;
constexpr uint64_t kStartLimitMs = 4999;
constexpr float kMinSpeed = 0.1f, kMaxSpeed = 3.0f;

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
  bool controlsDirty = false;
  uint64_t phaseStart = 0;
  float speed = 1.0f;
  float position = -1.0f;
};

// Touched only on the game's main thread.
Sequencer g;

// The status made of parts, stored and logged only when it differs from the one shown: the
// playing status is asked for every tick, and a steady tick allocates nothing.
void SetStatus(std::initializer_list<std::string_view> parts) {
  size_t size = 0;
  for (const std::string_view part : parts) size += part.size();
  bool same = size == g.status.size();
  size_t at = 0;
  for (const std::string_view part : parts) {
    if (!same) break;
    same = g.status.compare(at, part.size(), part) == 0;
    at += part.size();
  }
  if (same) return;
  g.status.clear();
  for (const std::string_view part : parts) g.status.append(part);
  Log::Print("Animation: %s", g.status.c_str());
}

void Finish(std::initializer_list<std::string_view> parts) {
  AnimationPlayer::StopTask();
  AnimationPlayer::ReleaseLibrary();
  g.mode = Mode::Idle;
  g.pauseWanted = false;
  g.controlsDirty = false;
  g.position = -1.0f;
  SetStatus(parts);
}

void Queue(std::vector<SequenceStep> steps, Mode mode, bool loop) {
  g.steps = std::move(steps);
  g.index = 0;
  g.mode = mode;
  g.loop = loop;
  g.startRequested = true;
  g.stopRequested = false;
  g.phase = Phase::Loading;
  g.pauseWanted = false;
  g.position = -1.0f;
  g.controlsDirty = true;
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

void Stop() {
  g.stopRequested = true;
  g.startRequested = false;
  g.mode = Mode::Idle;
  SetStatus({"Stopping"});
}

void SetPaused(bool paused) {
  g.pauseWanted = paused;
  g.controlsDirty = true;
}

void SetPosition(float fraction) {
  if (!std::isfinite(fraction)) return;
  g.position = std::clamp(fraction, 0.0f, 1.0f);
  g.pauseWanted = true;
  g.controlsDirty = true;
}

void SetSpeed(float speed) {
  if (!std::isfinite(speed)) return;
  if (g.mode != Mode::Idle) g.pauseWanted = IsPaused();
  g.speed = std::clamp(speed, kMinSpeed, kMaxSpeed);
  g.controlsDirty = true;
}

void Restart() {
  if (g.mode == Mode::Idle) return;
  g.position = 0.0f;
  g.pauseWanted = false;
  g.controlsDirty = true;
}

// [SECTION] The tick

namespace {

void TickRunning(const SequenceStep& step, uint64_t now) {
  if (g.controlsDirty && AnimationPlayer::ApplyControls(g.pauseWanted, g.speed, g.position)) {
    g.controlsDirty = false;
    g.position = -1.0f;
  }
  switch (AnimationPlayer::Progress()) {
    case PlaybackProgress::Waiting:
      if (now - g.phaseStart > kStartLimitMs) Finish({"Animation failed to start: ", step.library, " / ", step.animation});
      return;
    case PlaybackProgress::Paused:
      g.phase = Phase::Running;
      SetStatus({"Paused"});
      return;
    case PlaybackProgress::Holding:
      g.phase = Phase::Running;
      SetStatus({"Holding final pose"});
      return;
    case PlaybackProgress::Playing:
      g.phase = Phase::Running;
      SetStatus({"Playing ", step.library, " / ", step.animation});
      return;
    case PlaybackProgress::Interrupted:
      Finish({"Animation interrupted; press Play to retry"});
      return;
    case PlaybackProgress::Finished:
      break;
  }
  AnimationPlayer::StopTask();
  AnimationPlayer::ReleaseLibrary();
  if (g.mode == Mode::Single) {
    if (!g.loop) {
      Finish({"Finished"});
      return;
    }
  } else if (++g.index >= g.steps.size()) {
    if (!g.loop) {
      Finish({"Sequence finished"});
      return;
    }
    g.index = 0;
  }
  g.pauseWanted = false;
  g.position = -1.0f;
  g.controlsDirty = true;
  g.phase = Phase::Loading;
  g.phaseStart = now;
  SetStatus({"Loading ", g.steps[g.index].library, "..."});
}

void TickLoading(const SequenceStep& step, uint64_t now) {
  switch (AnimationPlayer::EnsureLibrary(step.library)) {
    case AnimationPlayer::LibraryState::NotFound:
      Finish({"Animation library not found: ", step.library});
      return;
    case AnimationPlayer::LibraryState::Loading:
      if (now - g.phaseStart < kLoadLimitMs) {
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
    g.phaseStart = now;
    SetStatus({"Waiting for player to be on foot and free"});
    return;
  }
  SequenceStep copy = step;
  // Only the last step of a sequence that does not start over may hold its pose.
  if (g.mode == Mode::Sequence && (g.index + 1 < g.steps.size() || g.loop)) {
    copy.holdLastFrame = false;
    copy.flags &= ~kHoldFlag;
  }
  const bool loopTask = g.mode == Mode::Single && g.loop;
  std::string error;
  if (!AnimationPlayer::StartTask(copy, loopTask, error)) {
    Finish({error});
    return;
  }
  g.controlsDirty = true;
  g.phase = Phase::Started;
  g.phaseStart = now;
  SetStatus({"Starting ", step.library, " / ", step.animation});
}

}  // namespace

void Tick() {
  if (g.stopRequested) {
    g.stopRequested = false;
    Finish({"Stopped"});
    g.steps.clear();
    return;
  }
  if (g.startRequested) {
    g.startRequested = false;
    AnimationPlayer::StopTask();
    AnimationPlayer::ReleaseLibrary();
    g.phase = Phase::Loading;
    g.phaseStart = AnimationPlayer::Clock();
    if (g.steps.empty() || g.steps.size() > kMaxSteps) {
      Finish({"Choose between 1 and 256 sequence steps"});
      return;
    }
    if (!std::all_of(g.steps.begin(), g.steps.end(), IsValidStep)) {
      Finish({"Invalid animation name, library, blend speed or duration"});
      return;
    }
  }
  if (g.mode == Mode::Idle) return;
  const uint64_t now = AnimationPlayer::Clock();
  if (!AnimationPlayer::PlayerPresent()) {
    Finish({"No player available"});
    return;
  }
  const SequenceStep& step = g.steps[g.index];
  if (g.phase == Phase::Loading) {
    TickLoading(step, now);
  } else {
    TickRunning(step, now);
  }
}

// [SECTION] What the page reads

bool IsPaused() { return g.pauseWanted || AnimationPlayer::Status().holding; }
bool IsActive() { return g.mode != Mode::Idle; }
bool IsLive() { return g.mode != Mode::Idle && g.phase == Phase::Running && !g.startRequested; }
float CurrentTime() { return AnimationPlayer::Status().currentTime; }
float TotalTime() { return AnimationPlayer::Status().totalTime; }
float Speed() { return g.speed; }
const std::string& StatusText() { return g.status; }
size_t StepIndex() { return g.index; }
size_t StepCount() { return g.steps.size(); }

}  // namespace AnimationSequencer
