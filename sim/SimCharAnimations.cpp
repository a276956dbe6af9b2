/*
 * Models the one animation the player's ped can be playing and answers the script opcodes that
 * query or steer it. Requests go through StartLocked, which counts them by name and decides
 * whether the new animation takes over. Frame then moves the time on and, when a phone animation
 * ends, starts what follows or leaves nothing playing. SetPlaying puts an animation in place
 * directly, without counting a request. The script handlers and the public methods share this
 * state under one mutex.
 */
#include "sim/SimCharAnimations.h"

#include <algorithm>
#include <cmath>

#include "sim/SimGame.h"

namespace sim {

void SimCharAnimations::Install() {
  SimScript& script = game_.Script();
  script.Answer(HostOpcode::IsCharPlayingAnim, [this](const ScriptCall& call) {
    std::lock_guard<std::mutex> lock(mutex_);
    return ScriptReply{}.Condition(!playing_.empty() && playing_ == TextArg(call, 1));
  });
  script.Answer(HostOpcode::GetCharAnimCurrentTime, [this](const ScriptCall& call) {
    std::lock_guard<std::mutex> lock(mutex_);
    // An animation other than the current one reads as 0, just like one that has only now started.
    return ScriptReply{}.Float(playing_ == TextArg(call, 1) ? time_ : 0.0f);
  });
  script.Answer(HostOpcode::SetCharAnimPlayingFlag, [this](const ScriptCall& call) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (playing_ == TextArg(call, 1)) frozen_ = IntArg(call, 2) != 0;
    return ScriptReply{};
  });
  // The game's phone task on any other ped plays nothing this model knows of.
  script.Answer(HostOpcode::TaskUseMobilePhone, [this](const ScriptCall& call) {
    const HostAddr player = game_.World().PlayerPed();
    if (player && IntArg(call, 0) == game_.Script().HandleOf(player)) UsePhone(IntArg(call, 1) != 0);
    return ScriptReply{};
  });
}

// The caller must hold mutex_. A request counts even when it starts nothing: with
// SetPlaysAfter(name, 3) the first two leave the current animation alone, and the third and each
// later one start it from 0.
void SimCharAnimations::StartLocked(const std::string& name, bool looping) {
  const int asked = ++requests_[name];
  const auto found = playsAfter_.find(name);
  const int needed = found == playsAfter_.end() ? 1 : found->second;
  if (needed > 0 && asked >= needed) {
    playing_ = name;
    looping_ = looping;
    time_ = 0.0f;
    frozen_ = false;
    hasFollower_ = false;
    followedBy_.clear();
  }
}

void SimCharAnimations::Play(const std::string& name, bool looping) {
  std::lock_guard<std::mutex> lock(mutex_);
  StartLocked(name, looping);
}

void SimCharAnimations::UsePhone(bool toEar) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (toEar) {
    // Already talking: the task goes on without raising the phone again.
    if (playing_ == "phone_talk" || playing_ == "phone_in") return;
    StartLocked("phone_in", false);
    // StartLocked may have refused, and the follower must not be tied to whatever else is playing.
    if (playing_ == "phone_in") {
      hasFollower_ = true;
      followedBy_ = "phone_talk";
    }
    return;
  }
  if (playing_ != "phone_talk" && playing_ != "phone_in") return;
  playing_.clear();
  StartLocked("phone_out", false);
  if (playing_ == "phone_out") hasFollower_ = true;  // and then nothing
}

void SimCharAnimations::Frame(uint32_t ms) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (playing_.empty() || frozen_) return;
  time_ += static_cast<float>(ms) / 1000.0f;
  // At 0.9 s a step of 300 ms takes a looping animation to 0.2 and holds any other at 1.0.
  time_ = looping_ ? std::fmod(time_, 1.0f) : std::min(time_, 1.0f);
  if (looping_ || time_ < 1.0f || !hasFollower_) return;
  // Copied first, because the name is cleared before the follower is started.
  const std::string next = followedBy_;
  playing_.clear();
  hasFollower_ = false;
  followedBy_.clear();
  if (!next.empty()) StartLocked(next, true);
}

void SimCharAnimations::SetPlaysAfter(const std::string& name, int requests) {
  std::lock_guard<std::mutex> lock(mutex_);
  playsAfter_[name] = requests;
}

void SimCharAnimations::Stop() {
  std::lock_guard<std::mutex> lock(mutex_);
  playing_.clear();
  frozen_ = false;
  time_ = 0.0f;
  hasFollower_ = false;
  followedBy_.clear();
}

void SimCharAnimations::SetPlaying(const std::string& name) {
  std::lock_guard<std::mutex> lock(mutex_);
  playing_ = name;
  looping_ = true;
  time_ = 0.0f;
  frozen_ = false;
  hasFollower_ = false;
  followedBy_.clear();
}

std::string SimCharAnimations::Playing() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return playing_;
}

float SimCharAnimations::Time() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return time_;
}

bool SimCharAnimations::Frozen() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return frozen_;
}

int SimCharAnimations::PlayRequests(const std::string& name) const {
  std::lock_guard<std::mutex> lock(mutex_);
  const auto found = requests_.find(name);
  return found == requests_.end() ? 0 : found->second;
}

}  // namespace sim
