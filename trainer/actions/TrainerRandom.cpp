/*
 * Hands out raw numbers from a source set by the caller or, without one, from a single Mersenne
 * Twister engine seeded at its first use.
 */
#include "trainer/actions/TrainerRandom.h"

#include <random>

#include "host/Platform.h"

namespace TrainerRandom {
namespace {

Source g_source = nullptr;

}  // namespace

uint32_t Next() {
  if (g_source) return g_source();
  static std::mt19937 engine(static_cast<uint32_t>(Platform::TickCount64()));
  return engine();
}

uint32_t Below(uint32_t count) { return Next() % count; }

void SetSource(Source source) { g_source = source; }

}  // namespace TrainerRandom
