#include "phone/shell/SignalModel.h"

namespace SignalModel {

// Waiting for the signal model's own issue: without a grid the model reports full signal
// everywhere, and that is all this gives.
void Update(bool) {}

int32_t Bars() { return 5; }

bool HasSignal() { return Bars() > 0; }

float Quality() { return HasSignal() ? 1.0f : 0.0f; }

}  // namespace SignalModel
