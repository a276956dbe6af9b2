// "ostrelle-signal.bin" as the phone reads it, for either grid it may want, and the grid it
// loads sampled on the map, at its edges and far off it: a loss is always 0 to 255.
#include <cmath>
#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "phone/shell/SignalGrid.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = fuzz::WriteInput("ostrelle-signal.bin", data, size);
  for (const bool kestmoor : {false, true}) {
    if (!SignalGrid::Load(path, kestmoor)) continue;
    const SignalGrid& grid = SignalGrid::Get();
    const float x0 = static_cast<float>(grid.originX), y0 = static_cast<float>(grid.originY);
    const float span = static_cast<float>(grid.cellSize) * static_cast<float>(grid.width);
    for (const float x : {x0, x0 + span / 2, x0 + span, -3.0e38f, 3.0e38f}) {
      for (const float y : {y0, y0 - span / 2, 3.0e38f}) {
        const float loss = SignalGrid::Sample(x, y);
        fuzz::Require(loss >= 0.0f && loss <= 255.0f, "a sampled loss lies from 0 to 255");
      }
    }
  }
  return 0;
}
