// Index
//   [SECTION] The pose record and the game's commands
//   [SECTION] Starting a pose
//   [SECTION] Watching it
//   [SECTION] The after-check
//   [SECTION] Update and Off
#include "phone/shell/PhonePose.h"

#include <algorithm>

#include "data/PhoneSettings.h"
#include "host/GameState.h"
#include "host/Log.h"
#include "host/Platform.h"
#include "host/ScriptCommand.h"
#include "host/Text.h"
#include "phone/shell/PhoneFrame.h"
#include "phone/shell/PhoneState.h"

namespace PhonePose {
namespace {

// [SECTION] The pose record and the game's commands

enum PoseKind : int32_t { kNone = 0, kUse = 1, kCamera = 2, kSelfie = 3 };

constexpr float kBlend = 4.0f;
// An animation not seen on CJ this long after it was asked for is asked for again; a round
// is this many requests, and after this many rounds the animation is given up on.
constexpr uint64_t kRequestPatienceMs = 1000;
constexpr int32_t kRequestsPerRound = 6;
constexpr int32_t kRoundsBeforeGivingUp = 3;
// A held animation is frozen here, with the phone up.
constexpr float kHoldAt = 0.95f;
// How often a playing pose is checked for having been knocked off CJ.
constexpr uint64_t kWatchMs = 500;
// After the pose stops: the check of CJ's animations, and when the list is forgotten.
constexpr uint64_t kCheckAfterMs = 1500;
constexpr uint64_t kDropAfterMs = 4500;

// Ped states in which the game will not let CJ pose (41 to 61 without 46, 49 to 52 and 54
// to 56); what they mean is the game's.
constexpr int32_t kBusyStates[] = {41, 42, 43, 44, 45, 47, 48, 53, 57, 58, 59, 60, 61};

int32_t Handle() {
  const HostAddr ped = Host::PlayerPed();
  return ped ? ScriptCommand::PedHandle(ped) : -1;
}

bool PlayingAnim(int32_t handle, const std::string& name) {
  return ScriptCommand::Run(HostOpcode::IsCharPlayingAnim, {ScriptArg::Int(handle), ScriptArg::Text(name.c_str())});
}

void SetPlayingFlag(int32_t handle, const std::string& name, int32_t flag) {
  ScriptCommand::Run(HostOpcode::SetCharAnimPlayingFlag,
                     {ScriptArg::Int(handle), ScriptArg::Text(name.c_str()), ScriptArg::Int(flag)});
}

void ClearTasks(int32_t handle) { ScriptCommand::Run(HostOpcode::ClearCharTasks, {ScriptArg::Int(handle)}); }

void PlayAnim(int32_t handle, const PoseRecord& pose) {
  ScriptCommand::Run(HostOpcode::TaskPlayAnim,
                     {ScriptArg::Int(handle), ScriptArg::Text(pose.animName.c_str()),
                      ScriptArg::Text(pose.animFile.c_str()), ScriptArg::Float(kBlend), ScriptArg::Int(pose.loop ? 1 : 0),
                      ScriptArg::Int(0), ScriptArg::Int(0), ScriptArg::Int(pose.loop ? 0 : 1), ScriptArg::Int(-1)});
}

// The pose's animation is let go of CJ when it still plays (unfrozen first).
void StopAnimation(int32_t handle, const PoseRecord& pose) {
  if (!PlayingAnim(handle, pose.animName)) return;
  if (pose.paused) SetPlayingFlag(handle, pose.animName, 0);
  ClearTasks(handle);
}

const AnimationSetting& SettingFor(int32_t kind) {
  const PhoneSettings& settings = PhoneSettings::Get();
  return kind == kSelfie ? settings.selfieAnimation : kind == kCamera ? settings.cameraAnimation : settings.useAnimation;
}

int32_t WantedPose(int32_t handle, HostAddr ped) {
  const PhoneState& p = g_phone;
  if (!p.heldAsWeapon || p.atEar || (p.inCall && !p.speakerOn) || !PhoneFrame::CanUse() || Host::IsMenuActive() ||
      Host::PlayerInVehicle() || PedStateBusy(ped) ||
      ScriptCommand::Run(HostOpcode::IsCharInWater, {ScriptArg::Int(handle)}) ||
      ScriptCommand::Run(HostOpcode::IsCharInAir, {ScriptArg::Int(handle)})) {
    return kNone;
  }
  if (p.cameraOn) return p.selfie ? kSelfie : kCamera;
  return p.out && p.focused ? kUse : kNone;
}

// [SECTION] Starting a pose

void Start(int32_t wanted, int32_t handle, uint64_t now) {
  PoseRecord& pose = Pose();
  const AnimationSetting& s = SettingFor(wanted);
  if (s.animation.empty() || Text::EqualsNoCase(s.file + "/" + s.animation, pose.neverPlaysKey)) {
    Off();
    pose.poseKind = wanted;  // current, playing nothing
    return;
  }
  const bool pedFile = IsPedFile(s.file);
  if (!pedFile) {
    ScriptCommand::Run(HostOpcode::RequestAnimation, {ScriptArg::Text(s.file.c_str())});
    if (!ScriptCommand::Run(HostOpcode::HasAnimationLoaded, {ScriptArg::Text(s.file.c_str())})) return;
  }
  if (pose.poseKind != kNone && pose.playing) StopAnimation(handle, pose);
  const std::string oldFile = pose.requestedFile;
  if (std::find(pose.usedAnimations.begin(), pose.usedAnimations.end(), s.animation) == pose.usedAnimations.end()) {
    pose.usedAnimations.push_back(s.animation);
  }
  pose.dropTick = 0;
  pose.poseKind = wanted;
  pose.animName = s.animation;
  pose.animFile = s.file;
  pose.loop = s.loop;
  PlayAnim(handle, pose);
  Log::Print("phone: pose %s from %s (%s)", s.animation.c_str(), s.file.c_str(), s.loop ? "looping" : "held");
  pose.requestTick = pose.lastSeenTick = now;
  pose.playing = true;
  pose.took = false;
  pose.paused = false;
  pose.tries = 1;
  pose.requestedFile = pedFile ? std::string() : s.file;
  if (!oldFile.empty() && !Text::EqualsNoCase(oldFile, s.file)) {
    ScriptCommand::Run(HostOpcode::RemoveAnimation, {ScriptArg::Text(oldFile.c_str())});
  }
}

// [SECTION] Watching it

void Watch(int32_t handle, uint64_t now) {
  PoseRecord& pose = Pose();
  const bool playing = PlayingAnim(handle, pose.animName);
  if (!pose.took) {
    if (playing) {
      pose.took = true;
      pose.lastSeenTick = now;
      pose.rounds = 0;
      if (pose.tries > 1) Log::Print("phone: %s took on try %d", pose.animName.c_str(), static_cast<int>(pose.tries));
      return;
    }
    if (now - pose.requestTick <= kRequestPatienceMs) return;
    if (pose.tries >= kRequestsPerRound) {
      if (++pose.rounds >= kRoundsBeforeGivingUp) {
        Log::Print("phone: animation %s in %s.ifp never plays - check [Animations]", pose.animName.c_str(),
                   pose.animFile.c_str());
        pose.neverPlaysKey = pose.animFile + "/" + pose.animName;
        pose.playing = false;
        ReleaseAnimFile();
        return;
      }
      pose.tries = 0;
    } else if (pose.tries == 1) {
      Log::Print("phone: %s not on CJ yet - asking again", pose.animName.c_str());
    }
    PlayAnim(handle, pose);
    pose.requestTick = now;
    ++pose.tries;
    return;
  }
  if (!pose.loop && playing && !pose.paused) {
    ScriptLocals locals{};
    ScriptCommand::Run(HostOpcode::GetCharAnimCurrentTime,
                       {ScriptArg::Int(handle), ScriptArg::Text(pose.animName.c_str()), ScriptArg::Local(0)}, &locals);
    if (locals.Float(0) >= kHoldAt) {
      SetPlayingFlag(handle, pose.animName, 1);
      pose.paused = true;
    }
  }
  if (now - pose.lastSeenTick <= kWatchMs) return;
  pose.lastSeenTick = now;
  if (playing) return;
  Log::Print("phone: CJ was knocked out of the pose - lowering the phone");
  pose.poseKind = kNone;
  pose.playing = false;
  ReleaseAnimFile();
  PhoneFrame::Unfocus();
}

// [SECTION] The after-check

// A phone animation the game left on CJ once the phone went away is cleared, once.
void AfterCheck(int32_t handle, HostAddr ped, uint64_t now) {
  PoseRecord& pose = Pose();
  const PhoneState& p = g_phone;
  if (p.inCall || p.atEar || now >= pose.dropTick || pose.checked) {
    pose.usedAnimations.clear();
    return;
  }
  if (now < pose.checkTick || !PhoneFrame::CanUseNow() || PedStateBusy(ped)) return;
  for (const std::string& name : pose.usedAnimations) {
    if (!PlayingAnim(handle, name)) continue;
    Log::Print("phone: %s still on CJ %llu ms after the phone went away - cleared", name.c_str(),
               static_cast<unsigned long long>(pose.awayTick && pose.awayTick <= now ? now - pose.awayTick : 0));
    ClearTasks(handle);
    break;
  }
  pose.checked = true;
}

}  // namespace

// [SECTION] Update and Off

PoseRecord& Pose() {
  static PoseRecord pose;
  return pose;
}

void Reset() { Pose() = PoseRecord(); }

void Update() {
  PoseRecord& pose = Pose();
  const HostAddr ped = Host::PlayerPed();
  if (!ped) {
    pose.poseKind = kNone;
    pose.playing = false;
    return;
  }
  const uint64_t now = Platform::TickCount64();
  const int32_t handle = ScriptCommand::PedHandle(ped);
  const int32_t wanted = WantedPose(handle, ped);
  if (wanted == kNone && pose.poseKind == kNone && !pose.usedAnimations.empty()) AfterCheck(handle, ped, now);
  if (wanted == pose.poseKind) {
    if (wanted != kNone && pose.playing) Watch(handle, now);
    return;
  }
  if (wanted == kNone) {
    Off();
    return;
  }
  Start(wanted, handle, now);
}

void Off() {
  PoseRecord& pose = Pose();
  const uint64_t now = Platform::TickCount64();
  if (pose.poseKind != kNone && pose.playing) {
    Log::Print("phone: pose off (%s)", pose.animName.c_str());
    if (Host::PlayerPed()) StopAnimation(Handle(), pose);
  }
  pose.poseKind = kNone;
  pose.playing = false;
  ReleaseAnimFile();
  if (pose.usedAnimations.empty()) return;
  pose.awayTick = now;
  pose.checkTick = now + kCheckAfterMs;
  pose.checked = false;
  pose.dropTick = now + kDropAfterMs;
}

bool PedStateBusy(HostAddr ped) {
  if (!ped) return false;
  const int32_t state = Host::PedState(ped);
  return std::find(std::begin(kBusyStates), std::end(kBusyStates), state) != std::end(kBusyStates);
}

bool IsPedFile(const std::string& file) { return Text::EqualsNoCase(file, "ped"); }

void ReleaseAnimFile() {
  PoseRecord& pose = Pose();
  if (pose.requestedFile.empty()) return;
  ScriptCommand::Run(HostOpcode::RemoveAnimation, {ScriptArg::Text(pose.requestedFile.c_str())});
  pose.requestedFile.clear();
}

}  // namespace PhonePose
