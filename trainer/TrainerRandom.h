// The trainer's random picks ("Surprise me", "Random", "Random Ride"). Seeded once, from
// the clock, on the first pick: the C library's rand() unseeded would make the same
// choices in the same order every session.
#pragma once

#include <cstdint>

namespace TrainerRandom {

// A number from 0 to count - 1; count must be above 0.
uint32_t Below(uint32_t count);

}  // namespace TrainerRandom
