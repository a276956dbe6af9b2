// ANP3 animation files as the catalogue reads ped.ifp and each archive member: all of the
// file or nothing of it.
#include <cstdint>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "trainer/animation/IfpReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<AnimationEntry> catalogue;
  const bool accepted = IfpReader::ReadNames(data, size, "ped", catalogue);
  fuzz::Require(accepted || catalogue.empty(), "a refused file adds no animation");
  for (const AnimationEntry& entry : catalogue) {
    fuzz::Require(!entry.animation.empty() && entry.animation.size() <= 23, "an animation name has 1 to 23 characters");
  }
  return 0;
}
