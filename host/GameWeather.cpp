/*
 * Copies the game's weather state and date, and fetches a region's weather list for ListEntry to
 * index. Only ListOf writes to the game, and it undoes that write before returning.
 */
#include "host/GameWeather.h"

#include "host/ExecutableCheck.h"
#include "host/HostTable.h"

namespace GameWeather {

bool Read(GameWeatherState& out) {
  if (!Host::IsChecked()) return false;
  // Read16 is unsigned, and the cast brings the sign back: 0xFFFF becomes -1, which reads as
  // nothing forced.
  out.forcedType = static_cast<int16_t>(HostMem::Read16(HostAddress::WeatherForcedType));
  out.region = static_cast<int16_t>(HostMem::Read16(HostAddress::WeatherRegion));
  out.oldType = static_cast<int16_t>(HostMem::Read16(HostAddress::WeatherOldType));
  out.newType = static_cast<int16_t>(HostMem::Read16(HostAddress::WeatherNewType));
  out.blend = HostMem::ReadFloat(HostAddress::WeatherBlend);
  out.listPosition = HostMem::ReadInt32(HostAddress::WeatherListPosition);
  return true;
}

HostAddr ListOf(int32_t region) {
  if (!Host::IsChecked()) return 0;
  // The routine knows only the player's region: it is lent the asked one for the call.
  const uint16_t saved = HostMem::Read16(HostAddress::WeatherRegion);
  HostMem::Write16(HostAddress::WeatherRegion, static_cast<uint16_t>(region));
  const HostAddr list = HostCall::Cdecl<HostAddr>(HostAddress::WeatherTypesList);
  // Put back straight after the call, or the game would carry on with the borrowed region as the
  // player's.
  HostMem::Write16(HostAddress::WeatherRegion, saved);
  return list;
}

int32_t ListEntry(HostAddr list, uint32_t index) {
  // The remainder keeps any index inside the list: with 64 entries, index 70 reads entry 6, at
  // byte 12. The list must not be 0, as that is not tested here.
  return static_cast<int16_t>(HostMem::Read16(list + 2 * (index % HostAddress::WeatherListLength)));
}

bool DateBytes(uint8_t& day, uint8_t& month) {
  if (!Host::IsChecked()) return false;
  day = HostMem::Read8(HostAddress::ClockDayOfMonth);
  month = HostMem::Read8(HostAddress::ClockMonth);
  return true;
}

}  // namespace GameWeather
