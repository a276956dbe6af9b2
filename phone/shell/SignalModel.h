// The phone's mobile signal where CJ is, as bars 0 to 5, updated once per frame.
#pragma once

#include <cstdint>

namespace SignalModel {

void Update(bool enabled);
int32_t Bars();
bool HasSignal();  // bars > 0
// 0 without bars, else 0.05 to 1.
float Quality();

}  // namespace SignalModel
