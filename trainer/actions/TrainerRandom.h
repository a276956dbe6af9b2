// The trainer's random picks ("Surprise me", "Random", "Random Ride"). Seeded once, from
// the clock, on the first pick: the C library's rand() unseeded would make the same
// choices in the same order every session. A test puts a source of its own in.
#pragma once

#include <cstdint>

namespace TrainerRandom {

// A raw number from the source.
uint32_t Next();
// Next() mod count: a number from 0 to count - 1; count must be above 0.
uint32_t Below(uint32_t count);

// The numbers Next gives; null puts the clock-seeded generator back.
using Source = uint32_t (*)();
void SetSource(Source source);

}  // namespace TrainerRandom
