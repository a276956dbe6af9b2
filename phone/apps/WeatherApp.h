// The Weather app: the game's own weather shown as a forecast. The current card is the
// player's weather region (its conditions, temperature, the day's high and low and the next
// six hours), then one card for each other region. Conditions come from the game's weather
// state and its per-region lists of weather types; temperatures are made up from the
// region, the conditions and a daily curve. Nothing is kept: every frame is computed anew
// from the game. Game's main thread only, inside the HUD draw.
#pragma once

#include <cstdint>

// What a weather type looks like on the phone.
struct WeatherConditions {
  const char* name;  // "Sunny"...; "Strange Skies" for a type the phone does not know
  const char* icon;  // a sprite of the phone's texture set
  int32_t offset;    // degrees over or under the region's base
};

namespace WeatherApp {

constexpr int32_t kRegionCount = 5;

void Screen();

// The weather type of the game's region (0 to 4) so many game hours ahead: a forced type
// everywhere; the current blend's nearer end for the player's region now; else the region's
// list of types, or the blend's new type when the game has no list.
int32_t WeatherAt(int32_t region, int32_t hoursAhead);
// Day (hours 6 to 19) and night icons differ for the clear skies only.
WeatherConditions Conditions(int32_t type, int32_t hour);
// Whole degrees: the region's base and the conditions' offset at 15:00, 18 lower at 03:00.
int32_t Temperature(int32_t region, float hour, int32_t type);
// "Countryside", "Los Santos", "San Fierro", "Las Venturas", "Bone County"; clamped.
const char* RegionName(int32_t region);

}  // namespace WeatherApp
