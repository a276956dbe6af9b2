#include "phone/apps/ClockApp.h"

#include <algorithm>
#include <cstdlib>

#include "data/PhoneStore.h"
#include "phone/shell/PhoneShell.h"

namespace ClockApp {
namespace {

constexpr int32_t kDefaultAlarm = 7 * 60;
constexpr int32_t kLastMinute = 24 * 60 - 1;

}  // namespace

int32_t AlarmMinutes() {
  const StoreValues& values = PhoneStore::Get().values;
  const auto found = values.find("alarm");
  if (found == values.end()) return kDefaultAlarm;
  // Digits after blanks and a sign, up to the first other character; none reads as 0. A
  // number too long for any clock clamps like any other.
  const long long minutes = std::strtoll(found->second.c_str(), nullptr, 10);
  return static_cast<int32_t>(std::clamp<long long>(minutes, 0, kLastMinute));
}

bool IsAlarmOn() {
  const StoreValues& values = PhoneStore::Get().values;
  const auto found = values.find("alarm.on");
  return found != values.end() && found->second == "1";
}

const ToneEntry& AlarmTone() { return PhoneShell::ChosenTone(PhoneSettings::Get().ringtones, "alarmtone"); }

}  // namespace ClockApp
