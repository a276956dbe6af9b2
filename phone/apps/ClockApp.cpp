#include "phone/apps/ClockApp.h"

#include "data/PhoneStore.h"
#include "phone/shell/PhoneShell.h"

namespace ClockApp {
namespace {

constexpr int32_t kDefaultAlarm = 7 * 60;
constexpr int32_t kLastMinute = 24 * 60 - 1;

}  // namespace

int32_t AlarmMinutes() { return PhoneShell::StoreNumber("alarm", kDefaultAlarm, 0, kLastMinute); }

bool IsAlarmOn() { return PhoneShell::StoreFlag("alarm.on", false); }

const ToneEntry& AlarmTone() { return PhoneShell::ChosenTone(PhoneSettings::Get().ringtones, "alarmtone"); }

}  // namespace ClockApp
