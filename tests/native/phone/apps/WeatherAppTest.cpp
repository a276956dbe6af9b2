// The Weather app: which weather type each region has now and hours ahead (a forced type,
// the blend of the player's region, the region's list read with the game's region number
// lent for the call and put back, no list), temperatures from the daily curve, and the
// screen's cards, hours, caption and degree marks.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "phone/apps/WeatherApp.h"
#include "phone/kit/PhoneUi.h"
#include "tests/native/ProcessState.h"
#include "tests/native/phone/apps/AppScreenFixtures.h"

namespace {

using sim::SimGameWeather;
using testsupport::AppGame;

// A list whose entry i is 100 + i: no two entries alike (and none a type the blend or a
// forced type gives), so each answer tells exactly where it was read.
SimGameWeather::List Numbered() {
  SimGameWeather::List list{};
  for (size_t i = 0; i < list.size(); ++i) list[i] = static_cast<int16_t>(100 + i);
  return list;
}
int16_t EntryOf(int i) { return static_cast<int16_t>(100 + i); }

struct AtCase {
  const char* name;
  std::function<void(SimGameWeather&)> world;
  int32_t region;
  int32_t hours;
  int32_t expected;
};

// The player is in Los Santos (1); the blend goes from Cloudy (4) to Rain (8).
const std::vector<AtCase> kAt = {
    {"a forced type in another region, hours ahead", [](SimGameWeather& w) { w.SetForced(9); }, 3, 5, 9},
    {"a forced type in the player's region now", [](SimGameWeather& w) { w.SetForced(16); }, 1, 0, 16},
    {"the player's region now, blend 0.49: the old type", [](SimGameWeather& w) { w.SetBlend(4, 8, 0.49f); }, 1, 0, 4},
    {"the player's region now, blend 0.5: the new type", [](SimGameWeather& w) { w.SetBlend(4, 8, 0.5f); }, 1, 0, 8},
    {"a region number past the last is the last region", [](SimGameWeather& w) { w.SetRegion(7); }, 4, 0, 4},
    {"another region now: its list at the position", [](SimGameWeather& w) { w.SetListPosition(10); }, 2, 0,
     EntryOf(10)},
    {"the player's region hours ahead: its list", [](SimGameWeather& w) { w.SetListPosition(10); }, 1, 3, EntryOf(13)},
    {"hours ahead wrap round the list", [](SimGameWeather& w) { w.SetListPosition(60); }, 0, 6, EntryOf(2)},
    {"a negative position still lands in the list", [](SimGameWeather& w) { w.SetListPosition(-3); }, 3, 1,
     EntryOf(62)},
    {"a position more than a list below zero", [](SimGameWeather& w) { w.SetListPosition(-130); }, 2, 3,
     EntryOf(1)},
    {"a region without a list: the new type", [](SimGameWeather& w) { w.RemoveList(3); }, 3, 2, 8},
};

class At : public ::testing::TestWithParam<AtCase> {};

TEST_P(At, AnswersTheTypeAndPutsTheRegionBack) {
  const AtCase c = GetParam();
  OSTRELLE_IN_RESET_PROCESS([c] {
    AppGame g;
    SimGameWeather& w = g.game.Weather();
    for (int r = 0; r < SimGameWeather::kRegions; ++r) w.SetList(r, Numbered());
    w.SetBlend(4, 8, 0.2f);
    c.world(w);
    const int16_t region = w.Region();
    EXPECT_EQ(WeatherApp::WeatherAt(c.region, c.hours), c.expected);
    EXPECT_EQ(w.Region(), region);
    // The routine saw the asked region whenever it was asked.
    for (const int16_t seen : w.ListCalls()) EXPECT_EQ(seen, c.region);
  });
}

INSTANTIATE_TEST_SUITE_P(WeatherAt, At, ::testing::ValuesIn(kAt), testsupport::RowName<AtCase>);

TEST(WeatherAt, AsksTheGameNothingBeforeTheExecutableCheck) {
  OSTRELLE_IN_RESET_PROCESS([] {
    testsupport::TempDir dir;
    sim::SimGame game(testsupport::InFolder(dir));
    game.Weather().SetForced(9);
    EXPECT_EQ(WeatherApp::WeatherAt(2, 3), 0);
    EXPECT_TRUE(game.Weather().ListCalls().empty());
  });
}

TEST(Temperature, FollowsTheDailyCurveFromTheRegionAndConditions) {
  struct Case {
    int32_t region;
    float hour;
    int32_t type;
    int32_t expected;
  };
  const Case cases[] = {
      {1, 15.0f, 0, 83},   // Los Santos, Sunny: the peak
      {1, 3.0f, 0, 65},    // 18 below at 03:00
      {4, 15.0f, 16, 88},  // Bone County in a thunderstorm
      {2, 9.0f, 99, 57},   // San Fierro, strange skies: 66 + 9 cos(-pi/2) - 9
      {9, 15.0f, 8, 89},   // a region past the last is Bone County
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WeatherApp::Temperature(c.region, c.hour, c.type), c.expected) << c.region << " at " << c.hour;
  }
}

TEST(Conditions, NameTheTypeWithDayAndNightIcons) {
  EXPECT_STREQ(WeatherApp::Conditions(2, 19).icon, "w_haze");
  EXPECT_STREQ(WeatherApp::Conditions(2, 20).icon, "w_moon");
  EXPECT_STREQ(WeatherApp::Conditions(17, 5).icon, "w_moon");
  EXPECT_STREQ(WeatherApp::Conditions(3, 23).icon, "w_haze");
  EXPECT_STREQ(WeatherApp::Conditions(16, 12).name, "Thunderstorms");
  EXPECT_STREQ(WeatherApp::Conditions(20, 12).name, "Strange Skies");
  EXPECT_STREQ(WeatherApp::Conditions(-1, 12).icon, "w_cloud");
  EXPECT_EQ(WeatherApp::Conditions(-1, 12).offset, 0);
}

// [SECTION] The screen

sim::DisplayList WeatherAppDrawAt(AppGame& g, uint8_t hour, uint8_t minute = 0) {
  g_phone.screen = ScreenId::Weather;  // whose scroll offset the list takes
  g.game.World().SetGameClock(3, hour, minute);
  return g.Draw(WeatherApp::Screen);
}

TEST(WeatherScreen, LosSantosSunnyPeaksAtThreeInTheAfternoon) {
  OSTRELLE_IN_RESET_PROCESS([] {
    AppGame g;
    // Los Santos, Sunny everywhere: the current card's number comes first.
    EXPECT_EQ(testsupport::BigNumbers(WeatherAppDrawAt(g, 15)).front(), "83");
    EXPECT_EQ(testsupport::BigNumbers(WeatherAppDrawAt(g, 3)).front(), "65");
    EXPECT_NE(testsupport::FindText(WeatherAppDrawAt(g, 15), "High 83  Low 65"), nullptr);
  });
}

TEST(WeatherScreen, LabelsTheNextSixHoursOnATwelveHourDial) {
  OSTRELLE_IN_RESET_PROCESS([] {
    AppGame g;
    const auto labels = [&](uint8_t hour) {
      const sim::DisplayList list = WeatherAppDrawAt(g, hour);
      std::vector<std::string> found;
      for (const std::string& text : testsupport::Texts(list)) {
        if (text.size() <= 3 && (text.back() == 'a' || text.back() == 'p')) found.push_back(text);
      }
      return found;
    };
    EXPECT_EQ(labels(11), (std::vector<std::string>{"12p", "1p", "2p", "3p", "4p", "5p"}));
    EXPECT_EQ(labels(23), (std::vector<std::string>{"12a", "1a", "2a", "3a", "4a", "5a"}));
  });
}

TEST(WeatherScreen, ListsTheOtherRegionsFromLosSantosRound) {
  struct Case {
    int16_t region;
    std::vector<std::string> cards;
  };
  const Case cases[] = {
      {0, {"Countryside", "Los Santos", "San Fierro", "Las Venturas", "Bone County"}},
      {2, {"San Fierro", "Los Santos", "Las Venturas", "Bone County", "Countryside"}},
  };
  for (const Case& c : cases) {
    OSTRELLE_IN_RESET_PROCESS([c] {
      AppGame g;
      g.game.Weather().SetRegion(c.region);
      const std::vector<std::string> top = testsupport::Texts(WeatherAppDrawAt(g, 12));
      EXPECT_TRUE(testsupport::Has(top, c.cards.front())) << "the current card";
      // Scrolled to the end (148 points: the list is 564 high in a band of 416), the other
      // four cards lie in the band and the current card's name above it.
      g_phone.scrollOffset[ScreenId::Weather] = 148;
      const sim::DisplayList list = WeatherAppDrawAt(g, 12);
      std::vector<std::string> names = {c.cards.front()};
      for (const std::string& text : testsupport::Texts(list)) {
        for (int r = 0; r < WeatherApp::kRegionCount; ++r) {
          if (text == WeatherApp::RegionName(r)) names.push_back(text);
        }
      }
      EXPECT_EQ(names, c.cards);
    });
  }
}

TEST(WeatherScreen, HazySunshineTurnsToTheMoonAfterSeven) {
  OSTRELLE_IN_RESET_PROCESS([] {
    AppGame g;
    g.game.Weather().SetBlend(2, 2, 0.0f);
    // The current card's icon, the list at rest at the top of the band (64).
    EXPECT_NE(testsupport::FindSprite(WeatherAppDrawAt(g, 19), "w_haze", 162, 80, 64, 64), nullptr);
    EXPECT_NE(testsupport::FindSprite(WeatherAppDrawAt(g, 20), "w_moon", 162, 80, 64, 64), nullptr);
  });
}

TEST(WeatherScreen, AForcedTypeHoldsEverywhereWithItsCaption) {
  OSTRELLE_IN_RESET_PROCESS([] {
    AppGame g;
    SimGameWeather::List rain;
    rain.fill(8);
    for (int r = 0; r < SimGameWeather::kRegions; ++r) g.game.Weather().SetList(r, rain);
    const sim::DisplayList calm = WeatherAppDrawAt(g, 12);
    EXPECT_NE(testsupport::FindText(calm, "Next six hours"), nullptr);

    g.game.Weather().SetForced(19);
    const sim::DisplayList list = WeatherAppDrawAt(g, 12);
    EXPECT_NE(testsupport::FindText(list, "Unusual conditions - the forecast holds for now"), nullptr);
    // Sandstorm's +2 over Los Santos all day: the high and low are the curve's alone.
    EXPECT_NE(testsupport::FindText(list, "High 82  Low 64"), nullptr);
    EXPECT_NE(testsupport::FindSprite(list, "w_sand", 162, 80, 64, 64), nullptr) << "the current card";
    for (int i = 1; i <= 6; ++i) {
      const float x = (static_cast<float>(i) - 0.5f) * 47.333332f + 18;
      EXPECT_NE(testsupport::FindSprite(list, "w_sand", x - 18, 64 + 132, 36, 36), nullptr) << "hour " << i;
    }
    // The other regions' cards, scrolled into the band (to its end, 148).
    g_phone.scrollOffset[ScreenId::Weather] = 148;
    const sim::DisplayList cards = WeatherAppDrawAt(g, 12);
    for (int k = 0; k < 4; ++k) {
      const float y = 64 - 148 + 246 + 72 * static_cast<float>(k);
      EXPECT_NE(testsupport::FindSprite(cards, "w_sand", 184, y + 12, 40, 40), nullptr) << "card " << k;
    }
    for (const sim::DisplayList* drawn : {&list, &cards}) {
      for (const std::string& name : testsupport::Sprites(*drawn)) EXPECT_NE(name, "w_rain");
    }
  });
}

TEST(WeatherScreen, FollowsTheListAsGameHoursPass) {
  OSTRELLE_IN_RESET_PROCESS([] {
    AppGame g;
    SimGameWeather& w = g.game.Weather();
    SimGameWeather::List list{};
    list[1] = 8;  // rain in the next hour, then sun again
    w.SetList(1, list);
    const auto current = [&](uint8_t hour) {
      const sim::DisplayList drawn = WeatherAppDrawAt(g, hour);
      return testsupport::FindText(drawn, "Rain") != nullptr;
    };
    EXPECT_FALSE(current(10));
    w.PassHour();
    EXPECT_FALSE(current(11)) << "the blend has only begun";
    w.SetBlend(0, 8, 0.6f);
    EXPECT_TRUE(current(11));
    w.PassHour();
    w.SetBlend(8, 0, 0.7f);
    EXPECT_FALSE(current(12));
  });
}

// [SECTION] The degree mark

TEST(DegreesText, PlacesNumberAndMarkAsOneByTheAlignment) {
  struct Case {
    const char* name;
    uint8_t align;
    float size;
    float shift;  // of the left edge, in units of (1.6 d + w)
  };
  const Case cases[] = {{"left", 1, 30, 0}, {"centred", 0, 30, 0.5f}, {"right", 2, 30, 1}, {"small", 2, 10, 1}};
  for (const Case& c : cases) {
    OSTRELLE_IN_RESET_PROCESS([c] {
      AppGame g;
      g.Frame();
      const TextStyle style{.size = c.size, .colour = 0xFF112233, .align = c.align, .edge = 1};
      const float w = PhoneCanvas::TextWidth("-12", style);
      const float d = std::max(c.size * 0.16f, 3.0f);
      PhoneUi::DegreesText(100, 50, -12, style);
      const sim::DisplayList list = g.List();
      const sim::DrawItem* text = testsupport::FindText(list, "-12");
      ASSERT_NE(text, nullptr) << c.name;
      EXPECT_EQ(text->font.orientation, 1) << c.name;
      const float x = 100 - c.shift * (1.6f * d + w);
      EXPECT_NEAR(text->x[0], x, 1e-3) << c.name;
      const sim::DrawItem* mark = testsupport::FindSprite(list, "disc", x + w + 0.5f * d, 50 + 0.08f * c.size, d, d);
      ASSERT_NE(mark, nullptr) << c.name;
      EXPECT_EQ(mark->colour, 0xFF112233u) << c.name;
    });
  }
}

// At a scrolling band's edge the number is dropped whole, and its mark goes with it; inside
// the band both are drawn.
TEST(DegreesText, TheMarkGoesWithTheNumberAtTheBandsEdge) {
  struct Case {
    const char* name;
    float y;
    bool shown;
  };
  const Case cases[] = {{"inside", 150, true}, {"across the top", 90, false}, {"across the bottom", 290, false}};
  for (const Case& c : cases) {
    OSTRELLE_IN_RESET_PROCESS([c] {
      AppGame g;
      g.Frame();
      PhoneCanvas::SetClipBand(100, 300);
      PhoneUi::DegreesText(100, c.y, 21, TextStyle{.size = 30, .colour = 0xFF112233, .align = 2, .edge = 1});
      PhoneCanvas::ClearClip();
      const sim::DisplayList list = g.List();
      EXPECT_EQ(testsupport::FindText(list, "21") != nullptr, c.shown) << c.name;
      size_t marks = 0;
      for (const sim::DrawItem& item : list.items) {
        marks += item.op == sim::DrawOp::Sprite && std::string_view(item.textureName) == "disc" ? 1 : 0;
      }
      EXPECT_EQ(marks, c.shown ? 1u : 0u) << c.name;
    });
  }
}

}  // namespace
