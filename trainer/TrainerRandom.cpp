/*
 * Draws evenly spread picks from one engine, built on the first call and shared by later ones.
 */
#include "trainer/TrainerRandom.h"

#include <random>

#include "host/Platform.h"

namespace TrainerRandom {

uint32_t Below(uint32_t count) {
  static std::mt19937 engine(static_cast<uint32_t>(Platform::TickCount64()));
  // Both bounds are inclusive: a count of 6 gives 0 to 5.
  return std::uniform_int_distribution<uint32_t>(0, count - 1)(engine);
}

}  // namespace TrainerRandom
