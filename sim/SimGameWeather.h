// The simulated game's weather and calendar, as host/GameWeather.h reads them: the weather
// globals (forced type, region, the blend's two types and its value, the list position),
// one 64-entry list of types per region, the game's routine that hands out the list of the
// region its global names at the moment of the call (null for a region without one), and
// the day-of-month and month bytes.
//
// Install starts clear: nothing forced, Los Santos (region 1), Sunny (0) blending to Sunny,
// the list position 0, every region's list all Sunny, 1 January. A test changes what it
// needs; PassHour moves the weather on as the game does each game hour. The routine's calls
// are counted with the region they found.
#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <vector>

#include "host/HostTable.h"

namespace sim {

class SimGame;

class SimGameWeather {
 public:
  using List = std::array<int16_t, HostAddress::WeatherListLength>;
  static constexpr int kRegions = 5;

  explicit SimGameWeather(SimGame& game) : game_(game) {}
  SimGameWeather(const SimGameWeather&) = delete;
  SimGameWeather& operator=(const SimGameWeather&) = delete;

  void Install();

  void SetForced(int16_t type);
  void SetRegion(int16_t region);
  void SetBlend(int16_t oldType, int16_t newType, float blend);
  void SetListPosition(int32_t position);
  // The region's list (0 to 4); RemoveList leaves the region without one.
  void SetList(int region, const List& types);
  void RemoveList(int region);
  // One game hour: the position moves on, the new type becomes the old one and the player's
  // region's list at the new position the new one, the blend starts again from 0.
  void PassHour();
  // The game's calendar bytes, as they are (no check).
  void SetDate(uint8_t day, uint8_t month);

  // The regions the game's global named at each call of the list routine, in order.
  std::vector<int16_t> ListCalls();
  // The calls are noted unless told otherwise: a world played for minutes keeps no notes,
  // which would grow with every frame as the game's memory does not.
  void KeepRecords(bool keep);
  int16_t Region();

 private:
  SimGame& game_;
  std::mutex mutex_;
  std::array<HostAddr, kRegions> lists_{};
  std::array<bool, kRegions> present_{};
  std::vector<int16_t> calls_;
  bool keepRecords_ = true;
  void Poke16(HostAddr address, int16_t value);
  int16_t Peek16(HostAddr address);
};

}  // namespace sim
