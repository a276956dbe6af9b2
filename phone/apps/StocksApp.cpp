// Index
//   [SECTION] Prices
//   [SECTION] The market's clock
//   [SECTION] The screen
#include "phone/apps/StocksApp.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "data/GameClock.h"
#include "data/PhoneSettings.h"
#include "host/GameWeather.h"
#include "phone/kit/Palette.h"
#include "phone/kit/PhoneCanvas.h"
#include "phone/kit/PhoneUi.h"
#include "phone/shell/PhoneState.h"
#include "phone/shell/ShellGlobals.h"

namespace StocksApp {

// [SECTION] Prices
// The precision of each step is part of the result: the same game moment must give the same
// price on every machine and in every run.

namespace {

// Turns a lattice point's number into a fixed, random-looking value from -1 to 1. The low 16 bits
// are scaled: 0 gives -1 and 65535 gives 65535 / 32767.5 - 1 = 1. The products wrap at 32 bits,
// which unsigned arithmetic defines, so the result is repeatable.
float Lattice(uint32_t u) {
  u ^= u >> 16;
  u *= 0x7FEB352Du;
  u ^= u >> 15;
  u *= 0x846CA68Bu;
  u ^= u >> 16;
  return static_cast<float>(u & 0xFFFFu) / 32767.5f - 1.0f;
}

}  // namespace

// Smooth noise over x: a blend of the lattice values on either side. At a whole x it is the left
// value exactly, halfway it is their mean, and neighbouring stretches share a point, so the curve
// has no jumps.
float StockNoise(int32_t seed, double x) {
  const double whole = std::floor(x);
  const int32_t i = static_cast<int32_t>(whole);
  // Subtracted in double and narrowed afterwards, which keeps the fraction exact enough when x is
  // large.
  const float f = static_cast<float>(x - whole);
  const float s = f * f * (3.0f - 2.0f * f);
  // Seeds lie 7919 lattice points apart, so neighbouring seeds do not read the same points until x
  // has run that far.
  const uint32_t u = static_cast<uint32_t>(seed) * 7919u + static_cast<uint32_t>(i);
  return Lattice(u) * (1.0f - s) + Lattice(u + 1) * s;
}

float Price(int32_t stock, double tradingHours) {
  const std::vector<StockEntry>& stocks = PhoneSettings::Get().stocks;
  if (stock < 0 || stock >= static_cast<int32_t>(stocks.size())) return 0.0f;
  // The stock's index sets the seeds, so moving a stock in the list gives it another curve. The
  // weights add up to 1.32, which bounds n on both sides.
  const StockEntry& entry = stocks[static_cast<size_t>(stock)];
  // Octaves whose lattice steps are 9, 60 and 2/3 trading hours.
  const float n = 0.4f * StockNoise(stock + 101, tradingHours / 9) + 0.8f * StockNoise(stock + 1, tradingHours / 60) +
                  0.12f * StockNoise(stock + 201, 1.5 * tradingHours);
  // The exponential keeps a positive base price positive. With a price of 100 and a drift of 0.1,
  // the result stays between about 87.63 and 114.11.
  return entry.price * static_cast<float>(std::exp(static_cast<double>(entry.drift * n)));
}

// A reference of 0, which Price returns for an unknown stock, gives 0 in place of a division by
// zero.
float ChangePercent(float change, float reference) { return reference > 0 ? change / reference * 100 : 0.0f; }

// [SECTION] The market's clock

MarketTime MarketClockAt(uint8_t day, uint8_t month, int32_t weekday, int32_t hour, int32_t minute, float open,
                         float close) {
  static constexpr int32_t kDaysBefore[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
  // Clamped before use, as the month indexes the table: a month of 0 reads as January.
  const int32_t m = std::clamp<int32_t>(month, 1, 12);
  const int32_t d = std::clamp<int32_t>(day, 1, 31);
  const int32_t yearDay = d - 1 + kDaysBefore[m - 1];
  const int32_t w = std::clamp(weekday, 1, 7) - 1;  // 0 Sunday
  // The weekday of 1 January, counted back from today. The remainder of a negative number is
  // negative in C++, hence the added 7: a Monday 11 January gives (1 - 10) % 7 = -2, then 5, a
  // Friday.
  const int32_t firstWeekday = ((w - yearDay) % 7 + 7) % 7;
  const auto trading = [](int32_t weekdayIndex) { return weekdayIndex != 0 && weekdayIndex != 6; };
  // Any seven days in a row hold five trading days, so only the rest is counted singly. For that
  // 11 January: one week gives 5, then Friday, Saturday and Sunday add 1, making 6.
  const int32_t weeks = yearDay / 7;
  int32_t days = weeks * 5;
  for (int32_t q = 0; q < yearDay % 7; ++q) days += trading((firstWeekday + weeks * 7 + q) % 7);
  const float length = close - open;
  // Trading hours completed before today; nights and weekends take no time on this clock. Six days
  // from 9:30 to 16:00 make 39.
  const double before = static_cast<double>(days) * static_cast<double>(length);
  const double hf = hour + minute / 60.0;

  MarketTime t;
  const bool tradingDay = trading(w);
  t.open = tradingDay && open <= hf && hf < close;
  if (tradingDay && hf >= open) {
    // At 11:00 on that day now is 39 + 11 - 9.5 = 40.5. After closing it stands still at 45.5,
    // which is also where the next trading day begins, so prices do not jump overnight.
    t.now = before + std::min(hf, static_cast<double>(close)) - open;
    t.periodStart = before;
  } else {
    t.now = before;
    // Before opening and at weekends the period is the last finished trading day. Early in the
    // year there may be none, and the period is then empty.
    t.periodStart = std::max(before - length, 0.0);
  }
  return t;
}

MarketTime MarketClock() {
  uint8_t day = 1, month = 1;
  GameWeather::DateBytes(day, month);
  const ClockStamp clock = GameClock::Now();
  const PhoneSettings& settings = PhoneSettings::Get();
  return MarketClockAt(day, month, clock.day, clock.hour, clock.minute, settings.stocksOpen, settings.stocksClose);
}

// [SECTION] The screen

namespace {

using Palette::kWhite;
using Palette::kBlack;
constexpr uint32_t kGreen = 0xFF7ED67E;
constexpr uint8_t kLeft = 1, kRight = 2;
constexpr float kListTop = 64.0f;
constexpr float kListBottom = 304.0f;
constexpr float kRow = 46.0f;
constexpr int kSteps = 40;
// The chart's plot: the trading day across, its price range down.
constexpr float kPlotX = 44.0f;
constexpr float kPlotY = 340.0f;
constexpr float kPlotWidth = 264.0f;
constexpr float kPlotHeight = 112.0f;

TextStyle Style(float size, uint32_t colour, uint8_t align, uint16_t edge = 1) {
  return TextStyle{.size = size, .colour = colour, .align = align, .edge = edge};
}

// One row: ticker, price and the change pill, which flips the change to percent for all.
void Row(int32_t k, float y, const MarketTime& market) {
  // The change is measured from the period's start, so before opening the row still shows the
  // previous trading day's change.
  const float cur = Price(k, market.now);
  const float ref = Price(k, market.periodStart);
  const float change = cur - ref;
  const CanvasRect row{0, y, 320, kRow};
  const CanvasRect pill{216, y + 8, 94, 30};
  if (k == g_stocks.selectedStock) {
    PhoneCanvas::FillRect(0, y, 320, kRow, 0xFF1E2A3C);
  } else if (PhoneCanvas::IsPressed(row)) {
    PhoneCanvas::FillRect(0, y, 320, kRow, 0xFF1A1A1E);
  }
  char text[32];
  PhoneCanvas::Text(12, y + 12, PhoneSettings::Get().stocks[static_cast<size_t>(k)].ticker, Style(19, kWhite, kLeft));
  std::snprintf(text, sizeof text, "%.2f", static_cast<double>(cur));
  PhoneCanvas::Text(200, y + 13, text, Style(18, kWhite, kRight));
  PhoneCanvas::FillRect(pill.x, pill.y, pill.w, pill.h, change >= 0 ? 0xFF3AA33A : 0xFFD0342C);
  PhoneCanvas::OutlineRect(pill.x, pill.y, pill.w, pill.h, 1.5f, kBlack);
  if (g_stocks.stocksInPercent) {
    std::snprintf(text, sizeof text, "%+.2f%%", static_cast<double>(ChangePercent(change, ref)));
  } else {
    std::snprintf(text, sizeof text, "%+.2f", static_cast<double>(change));
  }
  PhoneCanvas::Text(302, y + 14, text, Style(16, kWhite, kRight));
  // The pill lies inside the row, so a click on it hits both. It is tested first, or switching to
  // percent would select the stock as well.
  if (PhoneCanvas::Clicked(pill)) {
    g_stocks.stocksInPercent = !g_stocks.stocksInPercent;
  } else if (PhoneCanvas::Clicked(row)) {
    g_stocks.selectedStock = k;
  }
  PhoneCanvas::FillRect(0, y + 45, 320, 1, 0xFF2A2A30);
}

void Chart(const MarketTime& market, float tradingDay) {
  const ThemeColours& theme = Shell().theme;
  const int32_t selected = g_stocks.selectedStock;
  PhoneCanvas::GradientRect(0, 304, 320, 176, 0xFF2A2C33, 0xFF121317);
  PhoneCanvas::FillRect(0, 304, 320, 2, kBlack);
  PhoneCanvas::Text(12, 312, PhoneSettings::Get().stocks[static_cast<size_t>(selected)].name, Style(17, kWhite, kLeft));
  PhoneCanvas::Text(308, 314, market.open ? "Market Open" : "Market Closed",
                    Style(13, market.open ? kGreen : theme.dimGrey, kRight));

  const double start = market.periodStart;
  // At the opening now equals start; the least span of 0.05 hours keeps the samples apart and the
  // line from having no width.
  const double span = std::max(market.now, start + 0.05) - start;
  std::array<float, kSteps + 1> v;
  float hi = -1e9f, lo = 1e9f;
  for (int i = 0; i <= kSteps; ++i) {
    v[i] = Price(selected, start + i * span / kSteps);
    hi = std::max(hi, v[i]);
    lo = std::min(lo, v[i]);
  }
  // A flat price is given some height, since the range divides below. It also keeps the three
  // labels from reading the same.
  if (hi - lo < 0.02f) {
    hi += 0.01f;
    lo -= 0.01f;
  }
  const float range = hi - lo;
  char text[32];
  for (int g = 0; g < 3; ++g) {
    PhoneCanvas::FillRect(kPlotX, kPlotY + 56 * g, kPlotWidth, 1, 0x30FFFFFF);
    std::snprintf(text, sizeof text, "%.2f", static_cast<double>(hi - range * g / 2));
    PhoneCanvas::Text(40, 333 + 56 * g, text, Style(11, theme.dimGrey, kRight, 0));
  }
  // A finished trading day fills the width, a running one its elapsed part.
  const float width = static_cast<float>(span / tradingDay) * kPlotWidth;
  const uint32_t colour = v[kSteps] >= v[0] ? kGreen : 0xFFFF6A5E;
  for (int i = 0; i < kSteps; ++i) {
    const float x0 = kPlotX + i * width / kSteps, x1 = kPlotX + (i + 1) * width / kSteps;
    // Screen y grows downwards, so the highest price lies at 340 and the lowest at 452.
    const float y0 = kPlotY + (hi - v[i]) * kPlotHeight / range, y1 = kPlotY + (hi - v[i + 1]) * kPlotHeight / range;
    // The bar's angle counts clockwise from straight up.
    PhoneCanvas::RotatedBar(x0, y0, std::atan2(x1 - x0, y0 - y1), std::hypot(x1 - x0, y1 - y0), 0, 2, colour);
  }
  // Fixed texts: they do not follow [Stocks] Open and Close.
  PhoneCanvas::Text(44, 456, "9:30", Style(11, theme.dimGrey, kLeft, 0));
  PhoneCanvas::Text(308, 456, "4:00", Style(11, theme.dimGrey, kRight, 0));
}

}  // namespace

void Screen() {
  const PhoneSettings& settings = PhoneSettings::Get();
  const int32_t count = static_cast<int32_t>(settings.stocks.size());
  // Read once, so that the rows and the chart show the same moment.
  const MarketTime market = MarketClock();
  PhoneCanvas::FillRect(0, 0, 320, 480, kBlack);
  if (count == 0) {  // the settings always give one; a record made otherwise shows the bars only
    PhoneCanvas::FlushText();
    PhoneUi::StatusBar();
    PhoneUi::NavBar("BAWSAQ", nullptr, nullptr);
    return;
  }
  const float y0 = PhoneUi::KineticScroll(kListTop, kListBottom);
  // Row and Chart index the list without a check of their own and rely on this. The clamp needs at
  // least one stock, which the return above ensures.
  g_stocks.selectedStock = std::clamp(g_stocks.selectedStock, 0, count - 1);
  for (int32_t k = 0; k < count; ++k) Row(k, y0 + kRow * static_cast<float>(k), market);
  PhoneUi::ScrollArea(kListTop, kListBottom, kRow * static_cast<float>(count));
  Chart(market, settings.stocksClose - settings.stocksOpen);
  PhoneCanvas::FlushText();
  PhoneUi::StatusBar();
  PhoneUi::NavBar("BAWSAQ", nullptr, nullptr);
}

}  // namespace StocksApp

StocksState g_stocks;

void StocksApp::ResetState() { g_stocks = StocksState{}; }
