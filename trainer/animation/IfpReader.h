// The animation names of an ANP3 animation file (the game's ".ifp"), checked whole before
// any of them is taken.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// One animation the game can play: its library (the game's animation block) and its name.
struct AnimationEntry {
  std::string library;    // 1 to 15 characters
  std::string animation;  // 1 to 23 characters
};

namespace IfpReader {

// The bounds past which a file is no animation file of this game.
constexpr uint32_t MaxAnimations = 10000;
constexpr uint32_t MaxObjects = 256;
constexpr uint32_t MaxFrames = 100000;

// Walks a whole ANP3 file held in memory; only when all of it is well formed does it
// append one row per animation (library, name) to the catalogue, in file order. True when
// the file was accepted.
bool ReadNames(const uint8_t* data, size_t size, const std::string& library, std::vector<AnimationEntry>& catalogue);

}  // namespace IfpReader
