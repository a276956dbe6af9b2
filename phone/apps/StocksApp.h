// The Stocks app: "BAWSAQ", a small exchange of the companies the settings list. A price is
// a pure function of the stock's base price and drift and of the trading hours elapsed since
// 1 January in game time, so prices move only while the market is open, stand still
// overnight and at weekends, and are the same whenever the same game moment is viewed,
// in any run. Nothing is stored; the selected stock and the percent mode live for the run.
// Game's main thread only, inside the HUD draw.
#pragma once

#include <cstdint>

#include "phone/shell/PhoneState.h"

// Trading hours elapsed since 1 January, in game time.
struct MarketTime {
  double now = 0.0;
  double periodStart = 0.0;  // the start of the trading period the chart shows
  bool open = false;
};

// The selected stock and how changes are shown.
struct StocksState {
  bool operator==(const StocksState&) const = default;
  int32_t selectedStock = 0;
  bool stocksInPercent = false;
};
extern StocksState g_stocks;

namespace StocksApp {

// Every value of the app back to its start, as at load.
void ResetState();

void Screen();

// The stock's price (stocks in [Stocks] order) after so many trading hours.
float Price(int32_t stock, double tradingHours);
// The change as a percentage of the reference price; 0 for a reference at or below 0.
float ChangePercent(float change, float reference);
// Smooth value noise in -1..1: the lattice value at whole x, eased in between.
float StockNoise(int32_t seed, double x);
// The market at the game's date and time with the settings' trading hours.
MarketTime MarketClock();
// The same for a calendar as the game's bytes give it (day and month as stored, weekday
// 1 Sunday to 7) and trading hours open..close.
MarketTime MarketClockAt(uint8_t day, uint8_t month, int32_t weekday, int32_t hour, int32_t minute, float open,
                         float close);

}  // namespace StocksApp
