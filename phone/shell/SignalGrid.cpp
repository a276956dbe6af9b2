#include "phone/shell/SignalGrid.h"

namespace SignalGrid {

// Waiting for the signal grid's own issue: no grid is read, which the model takes as full
// signal everywhere.
bool Load(const std::string&, bool) { return false; }

float Sample(float, float) { return 0.0f; }

}  // namespace SignalGrid
