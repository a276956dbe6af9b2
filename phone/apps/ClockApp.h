// The clock app: the alarm kept in the phone's store values, the stopwatch and the timer.
// Its pages arrive with the clock app; the values the frame update rings by are here.
#pragma once

#include <cstdint>

#include "data/PhoneSettings.h"  // ToneEntry

namespace ClockApp {

// The alarm time in minutes after midnight, 0 to 1439 (07:00 when none was set).
int32_t AlarmMinutes();
bool IsAlarmOn();
// The tone of the alarm and the timer.
const ToneEntry& AlarmTone();

}  // namespace ClockApp
