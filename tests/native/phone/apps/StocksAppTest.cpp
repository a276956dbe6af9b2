// The Stocks app: the noise prices are made of (its lattice values by the hash steps,
// continuous, in range), prices as pure functions of trading time (the same in another
// game process, a drift of 0 standing still), the market's clock over the game's calendar,
// and the screen: the change pill for every row, selection, and a chart that grows
// through a trading day and stands still overnight and at weekends.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "phone/apps/StocksApp.h"
#include "tests/native/ProcessState.h"
#include "tests/native/phone/apps/AppScreenFixtures.h"

namespace {

using testsupport::AppGame;

constexpr const char* kSettings =
    "[Stocks]\nAAA=Alpha Corp,10.5,0.3\nBBB=Beta Holdings,200,1\nFLAT=Flat Line,12.34,0\n";

// [SECTION] Noise and prices

TEST(StockNoise, GivesTheLatticeValueOfTheHashAtWholeNumbers) {
  struct Case {
    int32_t seed;
    double x;
    float expected;  // the hash steps worked by hand: (u & 0xFFFF) / 32767.5 - 1
  };
  const Case cases[] = {
      {1, 0.0, -0x1.7c957cp-2f},   // u = 7919
      {1, 1.0, -0x1.0f1d10p-2f},   // u = 7920
      {101, 5.0, -0x1.ac6facp-1f}, // u = 799824
      {101, 6.0, 0x1.795180p-4f},
      {201, -3.0, -0x1.393338p-1f},  // a negative lattice point
      {1, 0.5, -0x1.45d946p-2f},   // halfway: s = 0.5 between the first two
  };
  for (const Case& c : cases) EXPECT_EQ(StocksApp::StockNoise(c.seed, c.x), c.expected) << c.seed << " " << c.x;
}

TEST(StockNoise, IsContinuousAcrossWholeNumbersAndStaysInRange) {
  for (int32_t seed : {1, 102, 203}) {
    for (int32_t n = -50; n <= 50; ++n) {
      EXPECT_NEAR(StocksApp::StockNoise(seed, n - 1e-7), StocksApp::StockNoise(seed, n), 1e-5) << seed << " " << n;
    }
    for (double x = -20; x < 20; x += 0.013) {
      const float v = StocksApp::StockNoise(seed, x);
      EXPECT_GE(v, -1.0f);
      EXPECT_LE(v, 1.0f);
    }
  }
}

TEST(StockPrice, StaysInItsBandAndADriftOfZeroNeverMoves) {
  OSTRELLE_IN_RESET_PROCESS([] {
    AppGame g(kSettings);
    for (double t = 0; t < 1700; t += 0.37) {
      EXPECT_EQ(StocksApp::Price(2, t), 12.34f);
      const float beta = StocksApp::Price(1, t);
      EXPECT_GE(beta, 200 * std::exp(-1.32f) * 0.9999f);
      EXPECT_LE(beta, 200 * std::exp(1.32f) * 1.0001f);
    }
    EXPECT_EQ(StocksApp::Price(3, 5.0), 0.0f) << "no such stock";
  });
}

TEST(StockPrice, IsTheSameInAnotherGameProcess) {
  testsupport::TempDir dir;
  const std::string out = dir / "prices";
  const auto write = [out](const char* file) {
    return [out, file] {
      AppGame g(kSettings);
      std::ofstream stream(out + file, std::ios::binary);
      for (int32_t k = 0; k < 2; ++k) {
        for (double t = 0; t < 400; t += 1.75) {
          const float price = StocksApp::Price(k, t);
          stream.write(reinterpret_cast<const char*>(&price), sizeof price);
        }
      }
    };
  };
  OSTRELLE_IN_RESET_PROCESS(write("-1"));
  OSTRELLE_IN_RESET_PROCESS(write("-2"));
  const std::string first = testsupport::ReadFile(out + "-1");
  EXPECT_EQ(first.size(), 2 * 229 * sizeof(float));
  EXPECT_EQ(first, testsupport::ReadFile(out + "-2"));
}

TEST(ChangePercent, IsZeroForAReferenceAtOrBelowZero) {
  EXPECT_FLOAT_EQ(StocksApp::ChangePercent(1.5f, 30.0f), 5.0f);
  EXPECT_EQ(StocksApp::ChangePercent(1.5f, 0.0f), 0.0f);
  EXPECT_EQ(StocksApp::ChangePercent(1.5f, -2.0f), 0.0f);
}

// [SECTION] The market's clock

struct StocksAppClockCase {
  const char* name;
  uint8_t day, month;
  int32_t weekday, hour, minute;
  double now, start;
  bool open;
};

// The default hours, 9:30 to 16:00: 6.5 trading hours a day. 1 January is a Monday in each
// of these calendars; 10 January a Wednesday with 7 trading days before it.
const std::vector<StocksAppClockCase> kClock = {
    {"noon on a weekday", 10, 1, 4, 12, 0, 48.0, 45.5, true},
    {"five in the afternoon", 10, 1, 4, 17, 0, 52.0, 45.5, false},
    {"nine in the morning: yesterday in full", 10, 1, 4, 9, 0, 45.5, 39.0, false},
    {"the opening minute", 10, 1, 4, 9, 30, 45.5, 45.5, true},
    {"the closing minute", 10, 1, 4, 16, 0, 52.0, 45.5, false},
    {"Saturday: Friday in full", 13, 1, 7, 12, 0, 65.0, 58.5, false},
    {"Sunday: Friday in full", 14, 1, 1, 12, 0, 65.0, 58.5, false},
    {"the first trading day before the opening", 1, 1, 2, 8, 0, 0.0, 0.0, false},
    {"day and month 0 read as 1 January", 0, 0, 2, 12, 0, 2.5, 0.0, true},
    {"a month past December reads as December", 1, 13, 4, 12, 0, (334 / 7 * 5 + 3) * 6.5 + 2.5,
     (334 / 7 * 5 + 3) * 6.5, true},
};

class Clock : public ::testing::TestWithParam<StocksAppClockCase> {};

TEST_P(Clock, CountsTradingHoursSinceTheNewYear) {
  const StocksAppClockCase& c = GetParam();
  const MarketTime t = StocksApp::MarketClockAt(c.day, c.month, c.weekday, c.hour, c.minute, 9.5f, 16.0f);
  EXPECT_DOUBLE_EQ(t.now, c.now);
  EXPECT_DOUBLE_EQ(t.periodStart, c.start);
  EXPECT_EQ(t.open, c.open);
}

INSTANTIATE_TEST_SUITE_P(MarketClock, Clock, ::testing::ValuesIn(kClock), testsupport::RowName<StocksAppClockCase>);

// [SECTION] The screen

// The chart line's right end: the furthest corner of its bars.
float ChartEnd(const sim::DisplayList& list) {
  float end = 0;
  int bars = 0;
  for (const sim::DrawItem& item : list.items) {
    if (item.op != sim::DrawOp::Quad || (item.colour != 0xFF7ED67E && item.colour != 0xFFFF6A5E)) continue;
    ++bars;
    for (float x : item.x) end = std::max(end, x);
  }
  EXPECT_EQ(bars, 40);
  return end;
}

sim::DisplayList DrawAt(AppGame& g, uint8_t day, uint8_t weekday, uint8_t hour, const testsupport::Pointer& p = {}) {
  g_phone.screen = ScreenId::Stocks;
  g.game.Weather().SetDate(day, 1);
  g.game.World().SetGameClock(weekday, hour, 0);
  return g.Draw(StocksApp::Screen, p);
}

TEST(StocksScreen, TheChartGrowsThroughTheTradingDayAndStandsStillAfter) {
  OSTRELLE_IN_RESET_PROCESS([] {
    AppGame g(kSettings);
    g_stocks.selectedStock = 1;
    struct Moment {
      uint8_t day, weekday, hour;
      float width;  // of the 264-point plot
      const char* market;
    };
    const Moment moments[] = {
        {10, 4, 10, 0.5f / 6.5f, "Market Open"},  {10, 4, 12, 2.5f / 6.5f, "Market Open"},
        {10, 4, 15, 5.5f / 6.5f, "Market Open"},  {10, 4, 17, 1.0f, "Market Closed"},
        {11, 5, 9, 1.0f, "Market Closed"},        {13, 7, 12, 1.0f, "Market Closed"},
        {14, 1, 12, 1.0f, "Market Closed"},
    };
    for (const Moment& m : moments) {
      const sim::DisplayList list = DrawAt(g, m.day, m.weekday, m.hour);
      EXPECT_NEAR(ChartEnd(list), 44 + 264 * m.width, 1.01f) << int(m.day) << " at " << int(m.hour);
      EXPECT_NE(testsupport::FindText(list, m.market), nullptr) << int(m.day) << " at " << int(m.hour);
      EXPECT_NE(testsupport::FindText(list, "Beta Holdings"), nullptr);
    }
    // Over the weekend the prices stand at Friday's close.
    const sim::DisplayList friday = DrawAt(g, 12, 6, 17);
    const sim::DisplayList saturday = DrawAt(g, 13, 7, 17);
    EXPECT_EQ(testsupport::Texts(friday), testsupport::Texts(saturday));
  });
}

TEST(StocksScreen, BeforeTheFirstOpeningEveryChangeIsZeroAndGreen) {
  OSTRELLE_IN_RESET_PROCESS([] {
    AppGame g(kSettings);
    const sim::DisplayList list = DrawAt(g, 1, 2, 8);
    for (int k = 0; k < 3; ++k) {
      const float y = 64 + 46 * k;
      const sim::DrawItem* pill = testsupport::FindRect(list, 216, y + 8, 94, 30);
      ASSERT_NE(pill, nullptr) << k;
      EXPECT_EQ(pill->colour, 0xFF3AA33Au) << k;
    }
    int zeros = 0;
    for (const std::string& text : testsupport::Texts(list)) zeros += text == "+0.00";
    EXPECT_EQ(zeros, 3);
    EXPECT_NE(testsupport::FindText(list, "12.34"), nullptr);
  });
}

TEST(StocksScreen, ThePillFlipsEveryRowToPercentAndARowTapSelects) {
  OSTRELLE_IN_RESET_PROCESS([] {
    AppGame g(kSettings);
    const auto percents = [](const sim::DisplayList& list) {
      int n = 0;
      for (const std::string& text : testsupport::Texts(list)) n += !text.empty() && text.back() == '%';
      return n;
    };
    EXPECT_EQ(percents(DrawAt(g, 10, 4, 12)), 0);
    DrawAt(g, 10, 4, 12, testsupport::Tap(260, 64 + 46 + 20));  // the second row's pill
    EXPECT_TRUE(g_stocks.stocksInPercent);
    EXPECT_EQ(g_stocks.selectedStock, 0) << "the pill's tap selects nothing";
    EXPECT_EQ(percents(DrawAt(g, 10, 4, 12)), 3);
    DrawAt(g, 10, 4, 12, testsupport::Tap(60, 64 + 2 * 46 + 20));
    EXPECT_EQ(g_stocks.selectedStock, 2);
    const sim::DisplayList list = DrawAt(g, 10, 4, 12);
    EXPECT_NE(testsupport::FindText(list, "Flat Line"), nullptr);
    EXPECT_NE(testsupport::FindText(list, "+0.00%"), nullptr);
    const sim::DrawItem* selected = testsupport::FindRect(list, 0, 64 + 2 * 46, 320, 46);
    ASSERT_NE(selected, nullptr);
    EXPECT_EQ(selected->colour, 0xFF1E2A3Cu);
  });
}

}  // namespace
