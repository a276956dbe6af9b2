// Every animation the installed game can play, as (library, animation) pairs, read from
// the game's own animation files: "anim\ped.ifp" and each ".ifp" member of "anim\anim.img".
// Only the names are kept; playing an animation is the game's streaming's business.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "trainer/animation/IfpReader.h"

namespace AnimationCatalogue {

// No single file or archive member larger than this is read.
constexpr uint64_t MaxFileBytes = 64ull * 1024 * 1024;

// The catalogue, built on the first call and kept for the run; it may be empty.
const std::vector<AnimationEntry>& Get();

// Builds a catalogue from the game folder (with its trailing separator): sorted by library
// and then animation, byte by byte, without repeated rows. Logs one line with its size.
std::vector<AnimationEntry> Build(const std::string& gameFolder);

}  // namespace AnimationCatalogue
