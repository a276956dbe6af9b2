// A started trainer whose animation sequencer is driven through the game's frames: the
// game's step moves the clips, then the trainer's tick polls the hotkeys and ticks the
// sequencer. Besides the simulated game's own "ped" and "DANCING", the library "SHORT"
// (resident) holds three clips of half a second, and "ABCDEFGHIJKLMNO" (15 characters) one
// animation of 23. Frames last 100 ms unless a test says otherwise.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/native/trainer/MenuGame.h"
#include "trainer/animation/AnimationSequencer.h"

namespace testsupport {

inline SequenceStep Step(const std::string& library, const std::string& animation, int32_t durationMs = -1,
                         bool hold = false) {
  SequenceStep step;
  step.library = library;
  step.animation = animation;
  step.durationMs = durationMs;
  step.holdLastFrame = hold;
  return step;
}

constexpr const char* kLongLibrary = "ABCDEFGHIJKLMNO";
constexpr const char* kLongAnimation = "ABCDEFGHIJKLMNOPQRSTUVW";

struct AnimationGame : MenuGame {
  AnimationGame() : MenuGame([](sim::SimGame& game) {
    game.Animation().AddLibrary("SHORT", {{"a", 0.5f}, {"b", 0.5f}, {"c", 0.5f}}, true);
    game.Animation().AddLibrary(kLongLibrary, {{kLongAnimation, 1.0f}}, true);
    game.SetFrameTime(100);
  }) {}

  const std::string& Status() { return AnimationSequencer::StatusText(); }
  // The sequencer's statuses as the log has them since the start.
  std::vector<std::string> Statuses() const {
    std::vector<std::string> statuses;
    for (const std::string& line : NewLines()) {
      if (line.rfind("Animation: ", 0) == 0) statuses.push_back(line.substr(11));
    }
    return statuses;
  }
  // Nothing held of the game's (library references and requests, tasks) and nothing done
  // that would crash it.
  void ExpectBalanced() {
    EXPECT_EQ(game.Animation().Balance(), std::vector<std::string>{});
    EXPECT_EQ(game.Faults(), std::vector<std::string>{});
  }
  // Frames until the status is text (at most limit of them); whether it came.
  bool FramesUntil(const std::string& text, int limit = 300) {
    for (int i = 0; i < limit && Status() != text; ++i) game.RunFrame();
    return Status() == text;
  }
};

}  // namespace testsupport
