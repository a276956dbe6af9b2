// The simulated game's answers to the script commands that play an animation on CJ: a small
// model of one animation at a time. TASK_PLAY_ANIM asks for it; it starts once it has been
// asked for a set number of times (once by default, or never), runs at one second a play
// (a looping one wraps, a held one stops at its end), freezes on its playing flag, stops
// when the game knocks CJ out of it or his tasks are cleared. TASK_PLAY_ANIM and
// CLEAR_CHAR_TASKS reach it through SimGameScript, which answers them for its own characters.
//
//   game.CharAnimations().SetPlaysAfter("picstnd_in", 0);  // never plays
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>

namespace sim {

class SimGame;

class SimCharAnimations {
 public:
  explicit SimCharAnimations(SimGame& game) : game_(game) {}
  SimCharAnimations(const SimCharAnimations&) = delete;
  SimCharAnimations& operator=(const SimCharAnimations&) = delete;

  void Install();
  // The game's step: the playing animation moves on by ms.
  void Frame(uint32_t ms);

  // The animation starts on its requests-th request; 0: it never plays.
  void SetPlaysAfter(const std::string& name, int requests);
  // TASK_PLAY_ANIM on CJ.
  void Play(const std::string& name, bool looping);
  // Something knocks CJ out of his animation (or his tasks are cleared).
  void Stop();
  // An animation the game plays on CJ of its own (left over from the phone at the ear).
  void SetPlaying(const std::string& name);
  std::string Playing() const;
  float Time() const;
  bool Frozen() const;
  int PlayRequests(const std::string& name) const;

 private:
  SimGame& game_;
  mutable std::mutex mutex_;
  std::map<std::string, int> playsAfter_;
  std::map<std::string, int> requests_;
  std::string playing_;
  bool looping_ = false;
  float time_ = 0.0f;
  bool frozen_ = false;
};

}  // namespace sim
