// The game's weather and calendar as the phone's Weather and Stocks apps read them. Each
// read answers nothing (false, a null list) and touches nothing of the game until the
// executable check has passed. Game's main thread only: a list is asked for by moving the
// game's region number for the length of one call.
#pragma once

#include <cstdint>

#include "host/HostMemory.h"

// The weather state the game keeps, as it keeps it.
struct GameWeatherState {
  int16_t forcedType = -1;  // negative: nothing forced
  int16_t region = 0;       // not clamped
  int16_t oldType = 0;
  int16_t newType = 0;
  float blend = 0.0f;         // 0 the old type, 1 the new one
  int32_t listPosition = 0;   // not reduced to the list's length
};

namespace GameWeather {

bool Read(GameWeatherState& out);
// The region's 64-entry list of weather types, from the game's own routine with the region
// number set to region for the call and put back after it; 0 when the game has none (or
// before the check).
HostAddr ListOf(int32_t region);
// The type at entry index (0 to 63) of a list ListOf gave.
int32_t ListEntry(HostAddr list, uint32_t index);
// The game's day of the month and month bytes, as they are.
bool DateBytes(uint8_t& day, uint8_t& month);

}  // namespace GameWeather
