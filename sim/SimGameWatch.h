// What the plug-in asked of the simulated game, as lines a person reads (the runner's
// --print-game): after each frame the watcher tells what the game's records gained since it
// last looked, one line each, with the frame it happened in:
//   frame 212: script 00A5(448, 2695, -1687, 13.5, L0)
//   frame 212: vehicle made - model 448, handle 100
//   frame 212: character made - model 155, handle 1000
//   frame 300: on-screen message "Ostrelle Trainer loaded - press ALT+Z (F5-F8 play, F9 stop)"
//   frame 320: sound - a tone of 250 ms on the wave-out device
//   frame 330: action - cheat ...; vehicle repaired; weapon 31 given with 500 rounds
// Script commands are kept by the game's interpreter as they run (sim/SimScript.h); the
// rest are the records of the drawing, the audio, the script world and the world.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace sim {

class SimGame;

class SimGameWatch {
 public:
  explicit SimGameWatch(SimGame& game) : game_(game) {}

  // The lines for what happened since the last call; frame is the one that just ended (the
  // frame a script command ran in is its own).
  std::vector<std::string> Take(uint64_t frame);

 private:
  SimGame& game_;
  size_t scripts_ = 0;
  size_t subtitles_ = 0;
  size_t tones_ = 0;
  size_t waves_ = 0;
  size_t radio_ = 0;
  size_t vehicles_ = 0;
  size_t chars_ = 0;
  size_t madeByGame_ = 0;
  size_t cheats_ = 0;
  size_t repairs_ = 0;
  size_t gifts_ = 0;
  int clears_ = 0;
  size_t teleports_ = 0;
};

}  // namespace sim
