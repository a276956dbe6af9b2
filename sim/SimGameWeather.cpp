/*
 * Keeps the weather and calendar as numbers in the simulated game's own memory: the setters poke
 * the globals, and PassHour reads them back to step on. Whether a region has a list, and the
 * record of calls, are members instead, guarded by mutex_. Install comes first, since it allocates
 * the lists whose addresses SetList, PassHour and the list routine use.
 */
#include "sim/SimGameWeather.h"

#include "sim/SimGame.h"

namespace sim {

void SimGameWeather::Install() {
  for (int r = 0; r < kRegions; ++r) {
    lists_[r] = game_.AllocHeap(2 * HostAddress::WeatherListLength);
    SetList(r, List{});
  }
  SetForced(-1);
  SetRegion(1);
  SetBlend(0, 0, 0.0f);
  SetListPosition(0);
  SetDate(1, 1);
  game_.DefineFunction(
      HostAddress::WeatherTypesList, CallConv::Cdecl,
      [this](const CallArgs&) {
        const int16_t region = Peek16(HostAddress::WeatherRegion);
        std::lock_guard<std::mutex> lock(mutex_);
        // Noted before the range check, so a call made with region 7 is on record although it gets
        // 0.
        if (keepRecords_) calls_.push_back(region);
        if (region < 0 || region >= kRegions || !present_[region]) return CallResult::Word(0);
        return CallResult::Word(lists_[region]);
      },
      "CWeather::FindWeatherTypesList");
}

void SimGameWeather::Poke16(HostAddr address, int16_t value) { game_.PokeBytes(address, &value, 2); }

int16_t SimGameWeather::Peek16(HostAddr address) {
  int16_t value = 0;
  game_.PeekBytes(address, &value, 2);
  return value;
}

void SimGameWeather::SetForced(int16_t type) { Poke16(HostAddress::WeatherForcedType, type); }
void SimGameWeather::SetRegion(int16_t region) { Poke16(HostAddress::WeatherRegion, region); }
int16_t SimGameWeather::Region() { return Peek16(HostAddress::WeatherRegion); }

void SimGameWeather::SetBlend(int16_t oldType, int16_t newType, float blend) {
  Poke16(HostAddress::WeatherOldType, oldType);
  Poke16(HostAddress::WeatherNewType, newType);
  game_.PokeFloat(HostAddress::WeatherBlend, blend);
}

void SimGameWeather::SetListPosition(int32_t position) {
  game_.Poke32(HostAddress::WeatherListPosition, static_cast<uint32_t>(position));
}

void SimGameWeather::SetList(int region, const List& types) {
  if (region < 0 || region >= kRegions) return;
  // The entries are written before the region is marked present, so the routine does not hand out
  // a new list half filled.
  game_.PokeBytes(lists_[region], types.data(), 2 * HostAddress::WeatherListLength);
  std::lock_guard<std::mutex> lock(mutex_);
  present_[region] = true;
}

void SimGameWeather::RemoveList(int region) {
  if (region < 0 || region >= kRegions) return;
  std::lock_guard<std::mutex> lock(mutex_);
  present_[region] = false;
}

void SimGameWeather::PassHour() {
  const int32_t position = static_cast<int32_t>(game_.Peek32(HostAddress::WeatherListPosition)) + 1;
  SetListPosition(position);
  const int16_t region = Region();
  // With a region outside 0 to 4 the new type stays, and the blend runs between two equal types.
  int16_t next = Peek16(HostAddress::WeatherNewType);
  if (region >= 0 && region < kRegions) {
    // The position wraps round the list: with 64 entries, 64 reads entry 0. The unsigned cast
    // keeps a negative position in range too, -5 giving 59.
    const uint32_t index = static_cast<uint32_t>(position) % HostAddress::WeatherListLength;
    next = Peek16(lists_[region] + 2 * index);
  }
  // The new type is read before SetBlend overwrites it, which is how it becomes the old one.
  SetBlend(Peek16(HostAddress::WeatherNewType), next, 0.0f);
}

void SimGameWeather::SetDate(uint8_t day, uint8_t month) {
  game_.Poke8(HostAddress::ClockDayOfMonth, day);
  game_.Poke8(HostAddress::ClockMonth, month);
}

std::vector<int16_t> SimGameWeather::ListCalls() {
  std::lock_guard<std::mutex> lock(mutex_);
  return calls_;
}

void SimGameWeather::KeepRecords(bool keep) {
  std::lock_guard<std::mutex> lock(mutex_);
  keepRecords_ = keep;
}

}  // namespace sim
