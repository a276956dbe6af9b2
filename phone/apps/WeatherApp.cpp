// Index
//   [SECTION] Regions, conditions and temperatures
//   [SECTION] The game's weather
//   [SECTION] The screen
#include "phone/apps/WeatherApp.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "data/GameClock.h"
#include "host/GameWeather.h"
#include "phone/kit/Palette.h"
#include "phone/kit/PhoneCanvas.h"
#include "phone/kit/PhoneUi.h"
#include "phone/shell/ShellGlobals.h"

namespace WeatherApp {

// [SECTION] Regions, conditions and temperatures

namespace {

// Turns the game's weather state into a scrolling page of cards. WeatherAt picks a weather type
// for a region and a number of hours ahead, Conditions maps that type to a name, an icon and a
// temperature offset, and Temperature combines the offset with the region's base and a cosine over
// the day. Screen chains the three for the current card, the next six hours and the other regions.
// It takes the scroll position first, lays the page out from it, and hands over the page's length
// at the end.
struct Region {
  const char* name;
  int32_t base;
};
// Indexed by the game's region number, so the order must not change. The base is the temperature
// at 15:00 before the conditions' offset is added.
constexpr Region kRegions[kRegionCount] = {
    {"Countryside", 76}, {"Los Santos", 80}, {"San Fierro", 66}, {"Las Venturas", 90}, {"Bone County", 97},
};

// A region outside the table lands on its nearest end: -1 becomes 0 and 7 becomes 4.
int32_t ClampRegion(int32_t region) { return std::clamp(region, 0, kRegionCount - 1); }

// By the game's weather type 0 to 19; the night icon differs only for clear skies.
struct Kind {
  const char* name;
  const char* day;
  const char* night;
  int32_t offset;
};
constexpr Kind kSunny{"Sunny", "w_sun", "w_moon", 3};
constexpr Kind kMostlySunny{"Mostly Sunny", "w_partly", "w_moon", 1};
constexpr Kind kHazy{"Hazy Sunshine", "w_haze", "w_moon", 3};
constexpr Kind kSmog{"Smog", "w_haze", "w_haze", 1};
constexpr Kind kCloudy{"Cloudy", "w_cloud", "w_cloud", -4};
constexpr Kind kRain{"Rain", "w_rain", "w_rain", -8};
constexpr Kind kFog{"Fog", "w_fog", "w_fog", -6};
constexpr Kind kStorm{"Thunderstorms", "w_storm", "w_storm", -9};
constexpr Kind kSandstorm{"Sandstorm", "w_sand", "w_sand", 2};
constexpr Kind kStrange{"Strange Skies", "w_cloud", "w_cloud", 0};
// The position in this table is the game's weather type, so 8 is rain and 16 is thunderstorms;
// several types share one entry.
constexpr Kind kKinds[20] = {
    kSunny, kMostlySunny, kHazy,        kSmog,  kCloudy, kMostlySunny, kSunny,  kCloudy, kRain,  kFog,
    kMostlySunny, kSunny, kCloudy, kSunny, kMostlySunny, kCloudy, kStorm, kSunny,  kMostlySunny, kSandstorm,
};

// Both ends count as day: 19:59 is still day, and night starts at 20:00.
bool IsDay(int32_t hour) { return hour >= 6 && hour <= 19; }

}  // namespace

const char* RegionName(int32_t region) { return kRegions[ClampRegion(region)].name; }

WeatherConditions Conditions(int32_t type, int32_t hour) {
  const Kind& kind = type >= 0 && type < 20 ? kKinds[type] : kStrange;
  return {kind.name, IsDay(hour) ? kind.day : kind.night, kind.offset};
}

int32_t Temperature(int32_t region, float hour, int32_t type) {
  constexpr float kTwoPi = 6.2831855f;
  // The hour passed to Conditions only picks the icon, so any hour gives the same offset.
  const float peak = static_cast<float>(kRegions[ClampRegion(region)].base + Conditions(type, 12).offset);
  // The cosine is 1 at 15:00 and -1 at 03:00. Sunny Los Santos peaks at 80 + 3 = 83, is 74 at
  // 09:00 and falls to 65 at 03:00.
  const float degrees = peak + 9.0f * std::cos(kTwoPi * (hour - 15.0f) / 24.0f) - 9.0f;
  return static_cast<int32_t>(std::round(degrees));
}

// [SECTION] The game's weather

int32_t WeatherAt(int32_t region, int32_t hoursAhead) {
  GameWeatherState w;
  GameWeather::Read(w);
  // Tested first, so that a forced type overrides both the blend and the lists, for every region
  // and hour.
  if (w.forcedType >= 0) return w.forcedType;
  // Only the player's own region at this moment follows the blend; the same region one hour ahead
  // already comes from its list.
  if (hoursAhead == 0 && region == ClampRegion(w.region)) return w.blend < 0.5f ? w.oldType : w.newType;
  const HostAddr list = GameWeather::ListOf(region);
  if (!list) return w.newType;
  // A non-negative remainder: a position the game left negative still lands in the list.
  const int64_t length = HostAddress::WeatherListLength;
  // The sum is made in 64 bits so that it cannot overflow. Position -1 with 0 hours ahead gives
  // remainder -1, then length - 1, the last entry; the outer remainder brings sums that were not
  // negative back under the length.
  const int64_t at = ((static_cast<int64_t>(w.listPosition) + hoursAhead) % length + length) % length;
  return GameWeather::ListEntry(list, static_cast<uint32_t>(at));
}

// [SECTION] The screen

namespace {

using Palette::kWhite;
using Palette::kBlack;
constexpr uint32_t kPale = 0xFFD8E4F4;
constexpr uint8_t kCentre = 0, kLeft = 1, kRight = 2;
constexpr float kTop = 64.0f;
constexpr float kBottom = 480.0f;

TextStyle Style(float size, uint32_t colour, uint8_t align, uint16_t edge = 1, uint16_t font = 1) {
  return TextStyle{.font = font, .size = size, .colour = colour, .align = align, .edge = edge};
}

void Card(float x, float y, float w, float h, bool day) {
  PhoneCanvas::GradientRect(x, y, w, h, day ? 0xFF3F8EDB : 0xFF2C2350, day ? 0xFF1D5FA8 : 0xFF140F2A);
  PhoneCanvas::OutlineRect(x, y, w, h, 2, kBlack);
}

// "12a" to "11p".
void HourLabel(int32_t hour, char* out, size_t size) {
  // Hours 0 and 12 both leave remainder 0 and must read 12: 0 gives "12a", 12 gives "12p", 13
  // gives "1p".
  const int32_t dial = hour % 12 == 0 ? 12 : hour % 12;
  std::snprintf(out, size, "%d%c", static_cast<int>(dial), hour < 12 ? 'a' : 'p');
}

}  // namespace

void Screen() {
  const ClockStamp clock = GameClock::Now();
  const int32_t hour = clock.hour;
  // Minutes count as a fraction, 14:30 being 14.5, so the large temperatures drift within the hour
  // while the forecast uses whole hours.
  const float hourOfDay = static_cast<float>(clock.hour) + static_cast<float>(clock.minute) / 60.0f;
  GameWeatherState w;
  GameWeather::Read(w);
  const int32_t here = ClampRegion(w.region);
  const bool day = IsDay(hour);

  PhoneCanvas::FillRect(0, 0, 320, 480, 0xFF0B0B0E);
  // Every row of the page is placed relative to y0, which is what makes it scroll as one piece.
  const float y0 = PhoneUi::KineticScroll(kTop, kBottom);

  // The current card.
  Card(8, y0 + 8, 304, 228, day);
  const int32_t now = WeatherAt(here, 0);
  const WeatherConditions current = Conditions(now, hour);
  PhoneCanvas::Text(22, y0 + 18, RegionName(here), Style(22, kWhite, kLeft));
  PhoneCanvas::Text(22, y0 + 46, current.name, Style(15, kPale, kLeft));
  PhoneUi::DegreesText(298, y0 + 16, Temperature(here, hourOfDay, now), Style(54, kWhite, kRight, 2, 3));
  PhoneCanvas::Sprite(current.icon, 162, y0 + 16, 64, 64, kWhite);
  int32_t high = INT32_MIN;
  int32_t low = INT32_MAX;
  // The high and low cover the 24 hours starting with this one, not the calendar day, each hour
  // with its own forecast type.
  for (int32_t k = 0; k < 24; ++k) {
    // The clock hour wraps at midnight, but WeatherAt gets the unwrapped k, because the list
    // position runs on past midnight.
    const int32_t h = (hour + k) % 24;
    const int32_t t = Temperature(here, static_cast<float>(h), WeatherAt(here, k));
    high = std::max(high, t);
    low = std::min(low, t);
  }
  char text[48];
  std::snprintf(text, sizeof text, "High %d  Low %d", static_cast<int>(high), static_cast<int>(low));
  PhoneCanvas::Text(22, y0 + 70, text, Style(15, kPale, kLeft));
  PhoneCanvas::FillRect(18, y0 + 100, 284, 1, 0x40FFFFFF);

  // The next six hours.
  for (int32_t i = 1; i <= 6; ++i) {
    // The centres of six equal columns across the 284 points of the line above: 41.67 for the
    // first, 278.33 for the last.
    const float x = (static_cast<float>(i) - 0.5f) * 47.333332f + 18;
    const int32_t h = (hour + i) % 24;
    const int32_t type = WeatherAt(here, i);
    HourLabel(h, text, sizeof text);
    PhoneCanvas::Text(x, y0 + 110, text, Style(13, kPale, kCentre));
    PhoneCanvas::Sprite(Conditions(type, h).icon, x - 18, y0 + 132, 36, 36, kWhite);
    PhoneUi::DegreesText(x, y0 + 174, Temperature(here, static_cast<float>(h), type), Style(16, kWhite, kCentre));
  }
  PhoneCanvas::Text(160, y0 + 204,
                    w.forcedType >= 0 ? "Unusual conditions - the forecast holds for now" : "Next six hours",
                    Style(12, 0xC0FFFFFF, kCentre, 0));

  // The other regions, from Los Santos round to the countryside.
  float y = y0 + 246;
  for (int32_t k = 1; k <= kRegionCount; ++k) {
    // The remainder turns k = 1 to 5 into regions 1, 2, 3, 4, 0.
    const int32_t r = k % kRegionCount;
    if (r == here) continue;
    const int32_t type = WeatherAt(r, 0);
    const WeatherConditions there = Conditions(type, hour);
    Card(8, y, 304, 64, day);
    PhoneCanvas::Text(20, y + 10, RegionName(r), Style(19, kWhite, kLeft));
    PhoneCanvas::Text(20, y + 36, there.name, Style(13, kPale, kLeft));
    PhoneCanvas::Sprite(there.icon, 184, y + 12, 40, 40, kWhite);
    PhoneUi::DegreesText(300, y + 12, Temperature(r, hourOfDay, type), Style(34, kWhite, kRight, 2, 3));
    // A card's 64 points and a gap of 8; the skipped region takes no space.
    y += 72;
  }
  PhoneCanvas::Text(160, y + 4, "Weather from the San Andreas Weather Service",
                    Style(12, Shell().theme.dimGrey, kCentre, 0));

  // Subtracting y0 takes the scroll offset out again, so the length stays the same wherever the
  // page stands.
  PhoneUi::ScrollArea(kTop, kBottom, y + 30 - y0);
  // Queued page text has to be drawn before the bars, or it would show on top of them.
  PhoneCanvas::FlushText();
  PhoneUi::StatusBar();
  PhoneUi::NavBar("Weather", nullptr, nullptr);
}

}  // namespace WeatherApp
