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

// A walk read past this is the player steering CJ himself.
constexpr int kManualInput = 20;
// Timer differences are unsigned, so a step back shows as a huge number. From 5000 to 4000 gives
// 4294966296, above this limit, and is dropped; a wrap from 0xFFFFFFF0 to 0x10 gives 32 and counts
// as 32 ms.
constexpr uint32_t kClockBackwards = 0x80000000u;

// The state of the one playback, in parts that live for different times. The library lasts until
// ReleaseLibrary, the task and clip until StopTask, the options until the next StartTask, and the
// play clock runs on through all of them.
struct Player {
  // The library.
  std::string library;
  int32_t blockIndex = -1;
  // Set once the script request is made, so that it is made once and ReleaseLibrary knows to undo
  // it.
  bool requested = false;
  // True while one reference on the block is ours to give back.
  bool referenced = false;
  // The task and the ped it runs on.
  HostAddr task = 0;
  HostAddr ped = 0;
  // Tells whether the address in ped still belongs to the same ped, since an address alone can be
  // used again.
  int32_t handle = -1;
  HostAddr clump = 0;
  HostAddr clip = 0;
  bool clipSeen = false;
  // The step's options.
  bool loop = false;
  bool hold = false;
  bool paused = false;
  float speed = 1.0f;
  // Milliseconds of unpaused play; zero or less sets no limit.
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
Player g_player;

// A value that is no number is replaced before the clamp, whose comparisons would let it through.
float ClampSpeed(float speed) {
  return std::clamp(std::isfinite(speed) ? speed : 1.0f, AnimationPlayer::kMinSpeed, AnimationPlayer::kMaxSpeed);
}

uint16_t ClipFlags(HostAddr clip) { return HostMem::Read16(clip + HostOffset::ClipFlags); }
void SetClipFlags(HostAddr clip, uint16_t flags) { HostMem::Write16(clip + HostOffset::ClipFlags, flags); }
// 0 without a hierarchy, which the callers treat as a clip that cannot be played.
float ClipTotal(HostAddr clip) {
  const HostAddr hierarchy = HostMem::Read32(clip + HostOffset::ClipHierarchy);
  return hierarchy ? HostMem::ReadFloat(hierarchy + HostOffset::HierarchyTotalTime) : 0.0f;
}

void LogAnimation(const std::string& text) { Log::Print("Animation: %s", text.c_str()); }

// The player ped, but only while it is still the one our task runs on, unchanged.
HostAddr OwnedPlayer() {
  // The handle is checked first, before anything is read through the ped. The clump must be the
  // same one too, because the remembered clip belongs to it.
  if (!g_player.task || Host::PedAtHandle(g_player.handle) != g_player.ped) return 0;
  const HostAddr ped = Host::FindPlayerPed();
  if (ped != g_player.ped) return 0;
  const HostAddr intelligence = Host::PedIntelligence(ped);
  if (!intelligence || Host::PedClump(ped) != g_player.clump) return 0;
  if (Host::PrimaryTask(intelligence, HostOffset::PrimarySlotScripted) != g_player.task) return 0;
  return ped;
}

// With the menu open the pad does not count as steering. Otherwise either axis must go past the
// limit: 20 is still ignored, 21 interrupts.
bool ManualInput() {
  if (TrainerMenu::IsOpen()) return false;
  const HostAddr pad = Host::Pad(0);
  if (!pad) return false;
  return std::abs(Host::PadWalkLeftRight(pad)) > kManualInput || std::abs(Host::PadWalkUpDown(pad)) > kManualInput;
}

}  // namespace

namespace AnimationPlayer {

PlaybackStatus Status() { return g_player.status; }

// Adds up the game timer's forward steps, so the result never goes back even when the timer does.
// The first call only notes the timer and adds nothing. The last timer value is stored even after
// a step back, so counting goes on from there.
uint64_t Clock() {
  const uint32_t timer = Host::GameTimerMs();
  if (!g_player.timerRead) {
    g_player.timerRead = true;
  } else if (timer - g_player.lastTimer < kClockBackwards) {
    g_player.clock += timer - g_player.lastTimer;
  }
  g_player.lastTimer = timer;
  return g_player.clock;
}

// [SECTION] The library

LibraryState EnsureLibrary(const std::string& library) {
  // To be called again while it answers Loading; it never waits. The block is looked up before the
  // held library is released, so an unknown name leaves that one in place.
  const HostAddr block = Host::FindAnimBlock(library.c_str());
  if (!block) return LibraryState::NotFound;
  if (library != g_player.library) {
    ReleaseLibrary();
    g_player.library = library;
    g_player.blockIndex = Host::AnimBlockIndex(library.c_str());
  }
  if (g_player.blockIndex < 0) return LibraryState::NotFound;
  // A block that is already loaded is never requested; it only gets our reference, once, however
  // often this is called.
  if (Host::AnimBlockLoaded(block)) {
    if (!g_player.referenced) {
      Host::AddAnimBlockRef(g_player.blockIndex);
      g_player.referenced = true;
    }
    return LibraryState::Ready;
  }
  if (!g_player.requested) {
    ScriptCommand::Run(HostOpcode::RequestAnimation, {ScriptArg::Text(library.c_str())});
    g_player.requested = true;
  }
  return LibraryState::Loading;
}

// Undoes only what was really done: the request if one was made, the reference if one was taken.
// The fields are then cleared, so a second call does nothing.
void ReleaseLibrary() {
  if (g_player.requested && !g_player.library.empty()) {
    ScriptCommand::Run(HostOpcode::RemoveAnimation, {ScriptArg::Text(g_player.library.c_str())});
  }
  if (g_player.referenced && g_player.blockIndex >= 0) Host::RemoveAnimBlockRef(g_player.blockIndex);
  g_player.library.clear();
  g_player.blockIndex = -1;
  g_player.requested = false;
  g_player.referenced = false;
}

// [SECTION] Starting

bool StartTask(const SequenceStep& step, bool loop, std::string& error) {
  // Every check comes before the task is allocated, so a refusal changes neither the ped's tasks
  // nor the state kept here, and only fills in error. The library must already be loaded; this
  // does not request it.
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
  // Of the step's own flags only those inside the mask reach the task.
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
  // From here the slot holds our task, and finding this same address there is how the other
  // methods know that the playback is still ours.
  Host::SetPrimaryTask(intelligence, HostOffset::PrimarySlotScripted, task);

  g_player.task = task;
  g_player.ped = ped;
  g_player.handle = Host::PedHandle(ped);
  g_player.clump = Host::PedClump(ped);
  // The task has no clip to show yet; Progress picks it up on a later call.
  g_player.clip = 0;
  g_player.clipSeen = false;
  g_player.loop = loop;
  // Looping wins over holding: a looped step that reaches its duration finishes instead of
  // freezing.
  g_player.hold = step.holdLastFrame && !loop;
  g_player.paused = false;
  g_player.speed = 1.0f;
  g_player.durationMs = step.durationMs;
  g_player.lastClock = Clock();
  g_player.elapsed = 0;
  g_player.status = PlaybackStatus{};
  Autowalk::Off();
  LogAnimation("Task started: " + step.library + " / " + step.animation +
               " in scripted primary slot; default task preserved");
  return true;
}

// [SECTION] Watching the clip

PlaybackProgress Progress() {
  // Looks at the task and clip, counts the time and reports. Interrupted and Finished leave the
  // task where it is: taking it down is StopTask's work.
  const HostAddr ped = OwnedPlayer();
  if (!ped || Host::HealthOf(ped) <= 0.0f || Host::PedInVehicle(ped) || ManualInput()) {
    return PlaybackProgress::Interrupted;
  }
  // The game put a response or an event above ours.
  const HostAddr intelligence = Host::PedIntelligence(ped);
  for (uint32_t slot = 0; slot < HostOffset::PrimarySlotScripted; ++slot) {
    if (Host::PrimaryTask(intelligence, slot)) return PlaybackProgress::Interrupted;
  }
  // A finished task counts as an interruption. The clip's regular end is recognised below by its
  // time, while the task still runs.
  if (HostMem::Read8(g_player.task + HostOffset::TaskFlags) & HostOffset::TaskFinishedBit)
    return PlaybackProgress::Interrupted;
  if (!g_player.clipSeen) {
    const HostAddr clip = HostMem::Read32(g_player.task + HostOffset::TaskClip);
    if (!clip) return PlaybackProgress::Waiting;
    if (!HostMem::Read32(clip + HostOffset::ClipHierarchy)) return PlaybackProgress::Interrupted;
    g_player.clip = clip;
    g_player.clipSeen = true;
    // The count starts again here, so the wait for the clip is not taken from the step's duration.
    g_player.lastClock = Clock();
    char duration[48];
    std::snprintf(duration, sizeof duration, "%.6f", static_cast<double>(ClipTotal(clip)));
    LogAnimation(std::string("Association ready; duration=") + duration + " seconds");
  }
  // The clip is remembered from an earlier call, so its hierarchy is checked again before its
  // times are read.
  if (!HostMem::Read32(g_player.clip + HostOffset::ClipHierarchy)) return PlaybackProgress::Interrupted;

  const uint64_t now = Clock();
  // The last clock value moves on even while paused. After a pause of 5000 ms the next unpaused
  // call adds only the time since the call before it, not the 5000.
  if (!g_player.paused) g_player.elapsed += now - g_player.lastClock;
  g_player.lastClock = now;
  const float total = ClipTotal(g_player.clip);
  if (!std::isfinite(total) || total <= 0.0f) return PlaybackProgress::Interrupted;
  const float current = HostMem::ReadFloat(g_player.clip + HostOffset::ClipCurrentTime);
  // Filled in before the end is tested, so the last position is kept when the step ends. This also
  // clears holding, which is set again below while the hold lasts.
  g_player.status = PlaybackStatus{current, total, g_player.speed, true, g_player.paused, false};
  // A negative blend delta means the clip is being faded out, so it is no longer ours to watch.
  if (HostMem::ReadFloat(g_player.clip + HostOffset::ClipBlendDelta) < 0.0f) return PlaybackProgress::Interrupted;
  if (g_player.paused) return PlaybackProgress::Paused;

  // A looping clip has no end of its own; only the duration or an interruption stops it.
  const bool reachedEnd = !g_player.loop && current >= total;
  // The duration is in clock time, not clip time, so speed does not stretch it. A 2 second clip at
  // half speed with a duration of 3000 is cut after 3 seconds, about 1.5 seconds into the clip.
  const bool durationReached =
      g_player.durationMs > 0 && g_player.elapsed >= static_cast<uint64_t>(g_player.durationMs);
  if (!reachedEnd && !durationReached) return PlaybackProgress::Playing;
  if (!g_player.hold) return PlaybackProgress::Finished;
  // Speed 0 freezes the clip where it is, which is partway through when the duration ended it.
  // Both end conditions stay true, so later calls keep answering Holding.
  HostMem::WriteFloat(g_player.clip + HostOffset::ClipSpeed, 0.0f);
  g_player.status.holding = true;
  return PlaybackProgress::Holding;
}

// [SECTION] Controls

bool ApplyControls(bool paused, float speed, float position) {
  // The position is a fraction of the clip; a negative one, or one that is no number, leaves the
  // time alone. Nothing can be applied until Progress has seen the clip.
  if (!OwnedPlayer() || !g_player.clipSeen) return false;
  if (HostMem::Read8(g_player.task + HostOffset::TaskFlags) & HostOffset::TaskFinishedBit) return false;
  const float total = ClipTotal(g_player.clip);
  if (!HostMem::Read32(g_player.clip + HostOffset::ClipHierarchy) || !std::isfinite(total) || total <= 0.0f)
    return false;

  // Leaving a hold starts the duration afresh; a used-up one would freeze the clip again at the
  // next Progress.
  if (!paused && g_player.status.holding) g_player.elapsed = 0;
  g_player.paused = paused;
  g_player.speed = ClampSpeed(speed);
  if (std::isfinite(position) && position >= 0.0f) {
    const float time = std::clamp(position, 0.0f, 1.0f) * total;
    // The game's setter wraps a looping clip's time: its end would be its start.
    const uint16_t flags = ClipFlags(g_player.clip);
    SetClipFlags(g_player.clip, flags & ~HostOffset::ClipLoopedBit);
    Host::SetClipTime(g_player.clip, time);
    // The loop bit comes from the flags read before the call, all others from a fresh read, so
    // changes the setter made to them are kept.
    SetClipFlags(g_player.clip,
                 (ClipFlags(g_player.clip) & ~HostOffset::ClipLoopedBit) | (flags & HostOffset::ClipLoopedBit));
    // With a total of 2.5 seconds, position 0.5 sets 1.25 and plays on. Position 1 sets 2.5 and
    // pauses there; otherwise the restart below would send it straight back to 0.
    if (time >= total) g_player.paused = true;
    SetClipFlags(g_player.clip, ClipFlags(g_player.clip) | HostOffset::ClipStartedBit);
    g_player.lastClock = Clock();
  }
  HostMem::WriteFloat(g_player.clip + HostOffset::ClipSpeed, g_player.paused ? 0.0f : g_player.speed);
  if (!g_player.paused && HostMem::ReadFloat(g_player.clip + HostOffset::ClipCurrentTime) >= total) {
    // Playing on from the end starts over.
    Host::SetClipTime(g_player.clip, 0.0f);
    SetClipFlags(g_player.clip, ClipFlags(g_player.clip) | HostOffset::ClipStartedBit);
    g_player.elapsed = 0;
  }
  return true;
}

// [SECTION] Stopping

void StopTask() {
  // If the handle no longer leads to our ped, nothing in the game is touched and only the state
  // here is cleared.
  const HostAddr ped = g_player.task && Host::PedAtHandle(g_player.handle) == g_player.ped ? g_player.ped : 0;
  const bool sameClump = ped && Host::PedClump(ped) == g_player.clump;
  if (ped && sameClump && g_player.clip) {
    // The clip is searched for in the clump's own list rather than written through the remembered
    // address, because the game may have removed it since.
    for (HostAddr clip = Host::FirstClip(g_player.clump); clip; clip = Host::NextClip(clip)) {
      if (clip != g_player.clip) continue;
      SetClipFlags(clip, static_cast<uint16_t>((ClipFlags(clip) & ~HostOffset::ClipLoopedBit) |
                                               HostOffset::ClipRemoveAtEndBit | HostOffset::ClipFreezeLastFrameBit));
      HostMem::WriteFloat(clip + HostOffset::ClipBlendDelta, HostOffset::ClipBlendOutAtOnce);
      break;
    }
  }
  const HostAddr intelligence = ped ? Host::PedIntelligence(ped) : 0;
  // Only our own task is taken out; one that has replaced it in the slot is left alone.
  if (g_player.task && intelligence &&
      Host::PrimaryTask(intelligence, HostOffset::PrimarySlotScripted) == g_player.task) {
    HostMem::Write8(g_player.task + HostOffset::TaskFlags,
                    HostMem::Read8(g_player.task + HostOffset::TaskFlags) & ~HostOffset::TaskHoldLastFrameBit);
    if (sameClump) {
      Host::MakeTaskAbortable(g_player.task, ped);
    } else {
      // The clip it points at went with the old clump.
      HostMem::Write32(g_player.task + HostOffset::TaskClip, 0);
    }
    // Emptied last, after the task has been told to abort or has lost its clip pointer.
    Host::SetPrimaryTask(intelligence, HostOffset::PrimarySlotScripted, 0);
  }
  // The library is not released here, so another step from it can start without loading it again.
  g_player.task = 0;
  g_player.ped = 0;
  g_player.handle = -1;
  g_player.clump = 0;
  g_player.clip = 0;
  g_player.clipSeen = false;
  g_player.status = PlaybackStatus{};
}

// [SECTION] The player

bool PlayerPresent() {
  // The same three things StartTask asks for first.
  const HostAddr ped = Host::FindPlayerPed();
  return ped && Host::PedIntelligence(ped) && Host::PedClump(ped);
}

// Having no player counts as busy. The scripted slot is included here, unlike in Progress, so this
// is also true while our own task sits in it.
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
