// The signal grid: loss values over the game map, shipped in the asset pack as
// "ostrelle-signal.bin" and read once when the phone is made ready.
#pragma once

#include <string>

namespace SignalGrid {

// Reads the grid named "kestmoor" (when KMCore.asi lies in the game folder) or "stock".
bool Load(const std::string& path, bool kestmoor);
// The signal loss at a world point, 0 (best) to 255 (none).
float Sample(float x, float y);

}  // namespace SignalGrid
