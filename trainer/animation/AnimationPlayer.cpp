// Index
//   [SECTION] State and the play clock
//   [SECTION] The library
//   [SECTION] Starting
//   [SECTION] Watching the clip
//   [SECTION] Controls
//   [SECTION] Stopping
#include "trainer/animation/AnimationPlayer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "host/GameAnimation.h"
#include "host/GameOperations.h"
#include "host/HostMemory.h"
#include "host/Log.h"
#include "host/ScriptCommand.h"
#include "trainer/animation/AnimationSequencer.h"
#include "trainer/animation/Autowalk.h"
#include "trainer/menu/TrainerMenu.h"

namespace {

// [SECTION] State and the play clock

constexpr float kMinSpeed = 0.1f, kMaxSpeed = 3.0f;
// A walk read past this is the player steering CJ himself.
constexpr int kManualInput = 20;
constexpr uint32_t kClockBackwards = 0x80000000u;

struct Player {
  // The library.
  std::string library;
  int32_t blockIndex = -1;
  bool requested = false;
  bool referenced = false;
  // The task and the ped it runs on.
  HostAddr task = 0;
  HostAddr ped = 0;
  int32_t handle = -1;
  HostAddr clump = 0;
  HostAddr clip = 0;
  bool clipSeen = false;
  // The step's options.
  bool loop = false;
  bool hold = false;
  bool paused = false;
  float speed = 1.0f;
  int32_t durationMs = -1;
  // Unpaused play.
  uint64_t lastClock = 0;
  uint64_t elapsed = 0;
  // The play clock.
  uint32_t lastTimer = 0;
  bool timerRead = false;
  uint64_t clock = 0;
  PlaybackStatus status;
};

// Touched only on the game's main thread.
Player g;

float ClampSpeed(float speed) { return std::clamp(std::isfinite(speed) ? speed : 1.0f, kMinSpeed, kMaxSpeed); }

uint16_t ClipFlags(HostAddr clip) { return HostMem::Read16(clip + HostOffset::ClipFlags); }
void SetClipFlags(HostAddr clip, uint16_t flags) { HostMem::Write16(clip + HostOffset::ClipFlags, flags); }
float ClipTotal(HostAddr clip) {
  const HostAddr hierarchy = HostMem::Read32(clip + HostOffset::ClipHierarchy);
  return hierarchy ? HostMem::ReadFloat(hierarchy + HostOffset::HierarchyTotalTime) : 0.0f;
}

void LogAnimation(const std::string& text) { Log::Print("Animation: %s", text.c_str()); }

// The player ped, but only while it is still the one our task runs on, unchanged.
HostAddr OwnedPlayer() {
  if (!g.task || Host::PedAtHandle(g.handle) != g.ped) return 0;
  const HostAddr ped = Host::FindPlayerPed();
  if (ped != g.ped) return 0;
  const HostAddr intelligence = Host::PedIntelligence(ped);
  if (!intelligence || Host::PedClump(ped) != g.clump) return 0;
  if (Host::PrimaryTask(intelligence, HostOffset::PrimarySlotScripted) != g.task) return 0;
  return ped;
}

bool ManualInput() {
  if (TrainerMenu::IsOpen()) return false;
  const HostAddr pad = Host::Pad(0);
  if (!pad) return false;
  return std::abs(Host::PadWalkLeftRight(pad)) > kManualInput || std::abs(Host::PadWalkUpDown(pad)) > kManualInput;
}

}  // namespace

namespace AnimationPlayer {

PlaybackStatus Status() { return g.status; }

uint64_t Clock() {
  const uint32_t timer = Host::GameTimerMs();
  if (!g.timerRead) {
    g.timerRead = true;
  } else if (timer - g.lastTimer < kClockBackwards) {
    g.clock += timer - g.lastTimer;
  }
  g.lastTimer = timer;
  return g.clock;
}

// [SECTION] The library

LibraryState EnsureLibrary(const std::string& library) {
  const HostAddr block = Host::FindAnimBlock(library.c_str());
  if (!block) return LibraryState::NotFound;
  if (library != g.library) {
    ReleaseLibrary();
    g.library = library;
    g.blockIndex = Host::AnimBlockIndex(library.c_str());
  }
  if (g.blockIndex < 0) return LibraryState::NotFound;
  if (Host::AnimBlockLoaded(block)) {
    if (!g.referenced) {
      Host::AddAnimBlockRef(g.blockIndex);
      g.referenced = true;
    }
    return LibraryState::Ready;
  }
  if (!g.requested) {
    ScriptCommand::Run(HostOpcode::RequestAnimation, {ScriptArg::Text(library.c_str())});
    g.requested = true;
  }
  return LibraryState::Loading;
}

void ReleaseLibrary() {
  if (g.requested && !g.library.empty()) {
    ScriptCommand::Run(HostOpcode::RemoveAnimation, {ScriptArg::Text(g.library.c_str())});
  }
  if (g.referenced && g.blockIndex >= 0) Host::RemoveAnimBlockRef(g.blockIndex);
  g.library.clear();
  g.blockIndex = -1;
  g.requested = false;
  g.referenced = false;
}

// [SECTION] Starting

bool StartTask(const SequenceStep& step, bool loop, std::string& error) {
  const HostAddr ped = Host::FindPlayerPed();
  const HostAddr intelligence = ped ? Host::PedIntelligence(ped) : 0;
  if (!intelligence || !Host::PedClump(ped)) {
    error = "No player available";
    return false;
  }
  const HostAddr block = Host::FindAnimBlock(step.library.c_str());
  if (!block || !Host::AnimBlockLoaded(block)) {
    error = "Animation library is not loaded";
    return false;
  }
  if (!Host::FindAnimation(step.animation.c_str(), block)) {
    error = "Animation not found: " + step.library + " / " + step.animation;
    return false;
  }
  uint32_t flags = (step.flags & HostAddress::RunNamedAnimStepMask) | HostAddress::RunNamedAnimStarted;
  if (loop) flags |= HostAddress::RunNamedAnimLooped;
  // Another script's (or mission's) task is never replaced.
  if (Host::PrimaryTask(intelligence, HostOffset::PrimarySlotScripted)) {
    error = "Another scripted action is active";
    return false;
  }
  const HostAddr task = Host::AllocateTask(HostAddress::TaskRunNamedAnimSize);
  if (!task) {
    // The game's task pool is full: nothing to construct, and the start is reported as it
    // would be had the clip never come.
    error = "Animation failed to start: " + step.library + " / " + step.animation;
    return false;
  }
  Host::ConstructRunNamedAnim(task, step.animation.c_str(), step.library.c_str(), flags, step.blend);
  Host::SetPrimaryTask(intelligence, HostOffset::PrimarySlotScripted, task);

  g.task = task;
  g.ped = ped;
  g.handle = Host::PedHandle(ped);
  g.clump = Host::PedClump(ped);
  g.clip = 0;
  g.clipSeen = false;
  g.loop = loop;
  g.hold = step.holdLastFrame && !loop;
  g.paused = false;
  g.speed = 1.0f;
  g.durationMs = step.durationMs;
  g.lastClock = Clock();
  g.elapsed = 0;
  g.status = PlaybackStatus{};
  Autowalk::Off();
  LogAnimation("Task started: " + step.library + " / " + step.animation +
               " in scripted primary slot; default task preserved");
  return true;
}

// [SECTION] Watching the clip

PlaybackProgress Progress() {
  const HostAddr ped = OwnedPlayer();
  if (!ped || Host::HealthOf(ped) <= 0.0f || Host::PedInVehicle(ped) || ManualInput()) {
    return PlaybackProgress::Interrupted;
  }
  // The game put a response or an event above ours.
  const HostAddr intelligence = Host::PedIntelligence(ped);
  for (uint32_t slot = 0; slot < HostOffset::PrimarySlotScripted; ++slot) {
    if (Host::PrimaryTask(intelligence, slot)) return PlaybackProgress::Interrupted;
  }
  if (HostMem::Read8(g.task + HostOffset::TaskFlags) & HostOffset::TaskFinishedBit) return PlaybackProgress::Interrupted;
  if (!g.clipSeen) {
    const HostAddr clip = HostMem::Read32(g.task + HostOffset::TaskClip);
    if (!clip) return PlaybackProgress::Waiting;
    if (!HostMem::Read32(clip + HostOffset::ClipHierarchy)) return PlaybackProgress::Interrupted;
    g.clip = clip;
    g.clipSeen = true;
    g.lastClock = Clock();
    char duration[48];
    std::snprintf(duration, sizeof duration, "%.6f", static_cast<double>(ClipTotal(clip)));
    LogAnimation(std::string("Association ready; duration=") + duration + " seconds");
  }
  if (!HostMem::Read32(g.clip + HostOffset::ClipHierarchy)) return PlaybackProgress::Interrupted;

  const uint64_t now = Clock();
  if (!g.paused) g.elapsed += now - g.lastClock;
  g.lastClock = now;
  const float total = ClipTotal(g.clip);
  if (!std::isfinite(total) || total <= 0.0f) return PlaybackProgress::Interrupted;
  const float current = HostMem::ReadFloat(g.clip + HostOffset::ClipCurrentTime);
  g.status = PlaybackStatus{current, total, g.speed, true, g.paused, false};
  if (HostMem::ReadFloat(g.clip + HostOffset::ClipBlendDelta) < 0.0f) return PlaybackProgress::Interrupted;
  if (g.paused) return PlaybackProgress::Paused;

  const bool reachedEnd = !g.loop && current >= total;
  const bool durationReached = g.durationMs > 0 && g.elapsed >= static_cast<uint64_t>(g.durationMs);
  if (!reachedEnd && !durationReached) return PlaybackProgress::Playing;
  if (!g.hold) return PlaybackProgress::Finished;
  HostMem::WriteFloat(g.clip + HostOffset::ClipSpeed, 0.0f);
  g.status.holding = true;
  return PlaybackProgress::Holding;
}

// [SECTION] Controls

bool ApplyControls(bool paused, float speed, float position) {
  if (!OwnedPlayer() || !g.clipSeen) return false;
  if (HostMem::Read8(g.task + HostOffset::TaskFlags) & HostOffset::TaskFinishedBit) return false;
  const float total = ClipTotal(g.clip);
  if (!HostMem::Read32(g.clip + HostOffset::ClipHierarchy) || !std::isfinite(total) || total <= 0.0f) return false;

  if (!paused && g.status.holding) g.elapsed = 0;
  g.paused = paused;
  g.speed = ClampSpeed(speed);
  if (std::isfinite(position) && position >= 0.0f) {
    const float time = std::clamp(position, 0.0f, 1.0f) * total;
    // The game's setter wraps a looping clip's time: its end would be its start.
    const uint16_t flags = ClipFlags(g.clip);
    SetClipFlags(g.clip, flags & ~HostOffset::ClipLoopedBit);
    Host::SetClipTime(g.clip, time);
    SetClipFlags(g.clip, (ClipFlags(g.clip) & ~HostOffset::ClipLoopedBit) | (flags & HostOffset::ClipLoopedBit));
    if (time >= total) g.paused = true;
    SetClipFlags(g.clip, ClipFlags(g.clip) | HostOffset::ClipStartedBit);
    g.lastClock = Clock();
  }
  HostMem::WriteFloat(g.clip + HostOffset::ClipSpeed, g.paused ? 0.0f : g.speed);
  if (!g.paused && HostMem::ReadFloat(g.clip + HostOffset::ClipCurrentTime) >= total) {
    // Playing on from the end starts over.
    Host::SetClipTime(g.clip, 0.0f);
    SetClipFlags(g.clip, ClipFlags(g.clip) | HostOffset::ClipStartedBit);
    g.elapsed = 0;
  }
  return true;
}

// [SECTION] Stopping

void StopTask() {
  const HostAddr ped = g.task && Host::PedAtHandle(g.handle) == g.ped ? g.ped : 0;
  const bool sameClump = ped && Host::PedClump(ped) == g.clump;
  if (ped && sameClump && g.clip) {
    for (HostAddr clip = Host::FirstClip(g.clump); clip; clip = Host::NextClip(clip)) {
      if (clip != g.clip) continue;
      SetClipFlags(clip, static_cast<uint16_t>((ClipFlags(clip) & ~HostOffset::ClipLoopedBit) |
                                               HostOffset::ClipRemoveAtEndBit | HostOffset::ClipFreezeLastFrameBit));
      HostMem::WriteFloat(clip + HostOffset::ClipBlendDelta, HostOffset::ClipBlendOutAtOnce);
      break;
    }
  }
  const HostAddr intelligence = ped ? Host::PedIntelligence(ped) : 0;
  if (g.task && intelligence && Host::PrimaryTask(intelligence, HostOffset::PrimarySlotScripted) == g.task) {
    HostMem::Write8(g.task + HostOffset::TaskFlags,
                    HostMem::Read8(g.task + HostOffset::TaskFlags) & ~HostOffset::TaskHoldLastFrameBit);
    if (sameClump) {
      Host::MakeTaskAbortable(g.task, ped);
    } else {
      // The clip it points at went with the old clump.
      HostMem::Write32(g.task + HostOffset::TaskClip, 0);
    }
    Host::SetPrimaryTask(intelligence, HostOffset::PrimarySlotScripted, 0);
  }
  g.task = 0;
  g.ped = 0;
  g.handle = -1;
  g.clump = 0;
  g.clip = 0;
  g.clipSeen = false;
  g.status = PlaybackStatus{};
}

// [SECTION] The player

bool PlayerPresent() {
  const HostAddr ped = Host::FindPlayerPed();
  return ped && Host::PedIntelligence(ped) && Host::PedClump(ped);
}

bool PlayerBusy() {
  const HostAddr ped = Host::FindPlayerPed();
  const HostAddr intelligence = ped ? Host::PedIntelligence(ped) : 0;
  if (!intelligence || Host::HealthOf(ped) <= 0.0f || Host::PedInVehicle(ped)) return true;
  for (uint32_t slot = 0; slot <= HostOffset::PrimarySlotScripted; ++slot) {
    if (Host::PrimaryTask(intelligence, slot)) return true;
  }
  return false;
}

}  // namespace AnimationPlayer
