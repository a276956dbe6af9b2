// The status bar, through the display list it leaves: signal bars or "No Service", the
// carrier and the data mark, the clock or the padlock, the alarm and silent marks, and the
// battery the machine reports, read at most every 5 s.
//
// Index
//   [SECTION] Signal, carrier and the centre
//   [SECTION] Alarm and silent marks
//   [SECTION] Battery
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "data/PhoneStore.h"
#include "phone/kit/PhoneUi.h"
#include "phone/shell/ShellGlobals.h"
#include "phone/shell/SignalModel.h"
#include "tests/native/ProcessState.h"
#include "tests/native/phone/shell/WidgetFixtures.h"

using testsupport::FindRect;
using testsupport::FindText;
using testsupport::WidgetGame;

namespace {

// Each call starts a new frame before drawing, and that moves the clock on by 33 ms. The battery
// timing test counts on this.
sim::DisplayList Bar(WidgetGame& w) {
  w.Frame();
  PhoneUi::StatusBar();
  return w.List();
}

// [SECTION] Signal, carrier and the centre

struct SignalCase {
  const char* name;
  int32_t bars;
  ScreenId screen;
  bool carrier;
  bool dataMark;
  bool padlock;
};

// The data mark needs both a signal and one of the online screens, hence the Maps row without
// bars. The padlock goes by the screen alone: it shows with 4 bars and with none.
const SignalCase kSignalCases[] = {
    {"without bars No Service and nothing else of the signal", 0, ScreenId::Maps, false, false, false},
    {"the Maps screen with signal shows the data mark", 3, ScreenId::Maps, true, true, false},
    {"so does the browser's page", 1, ScreenId::BrowserPage, true, true, false},
    {"and its list of sites", 5, ScreenId::BrowserSites, true, true, false},
    {"other screens show none", 5, ScreenId::Settings, true, false, false},
    {"the lock screen has the padlock instead of the clock", 4, ScreenId::Lock, true, false, true},
    {"and the other lock screen", 0, ScreenId::LockAlt, false, false, true},
};

class StatusBarSignal : public ::testing::TestWithParam<SignalCase> {};

TEST_P(StatusBarSignal, ShowsWhatTheScreenAndTheSignalCallFor) {
  OSTRELLE_IN_RESET_PROCESS([] {
    const SignalCase& c = GetParam();
    WidgetGame w;
    w.game.World().SetGameClock(3, 13, 5);
    // Set directly, so the rows need no grid or player position.
    SignalModel::Get().bars = c.bars;
    g_phone.screen = c.screen;
    const sim::DisplayList list = Bar(w);
    EXPECT_EQ(FindRect(list, 0, 0, 320, 20)->colour, Shell().theme.panelDark);
    EXPECT_EQ(FindText(list, "No Service") != nullptr, c.bars == 0);
    EXPECT_EQ(FindText(list, "iFruit") != nullptr, c.carrier);
    // The five bars, 4 to 14 points high, lit as far as the signal goes.
    for (int i = 0; i < 5; ++i) {
      // Heights run 4, 6.5, 9, 11.5, 14. The rectangle looked up is the inside of the bar, 2
      // points shorter, and its foot is at 17 - h + h - 2 = 15 for each bar. Bar 2 is therefore at
      // x 16, y 8, 7 points high.
      const float h = 4 + 2.5f * i;
      const sim::DrawItem* inner = FindRect(list, 5.0f * i + 6, 17 - h, 2, h - 2);
      // Without a signal even the unlit bars are gone, since "No Service" takes their place.
      ASSERT_EQ(inner != nullptr, c.bars > 0) << "bar " << i;
      if (inner) {
        EXPECT_EQ(inner->colour, i < c.bars ? 0xFFFFFFFFu : 0xFF505050u) << "bar " << i;
      }
    }
    const TextStyle carrier{.size = 13, .edge = 1};
    // The mark follows the carrier's text, so its place is measured with the same size and edge
    // the text is drawn in. A change of the carrier's style has to be made here too.
    const float markX = PhoneCanvas::TextWidth("iFruit", carrier) + 37;
    EXPECT_EQ(FindRect(list, markX, 4, 11, 12) != nullptr, c.dataMark);
    EXPECT_EQ(FindText(list, "E") != nullptr, c.dataMark);
    if (c.dataMark) {
      // Half of the mark's 11 points: the letter is centred in it.
      EXPECT_FLOAT_EQ(FindText(list, "E")->x[0], markX + 5.5f);
    }
    // Two nested rectangles, the inner one a point in on each side. Both are centred on x 160, the
    // same middle the clock's text is anchored to.
    EXPECT_EQ(FindRect(list, 153.5f, 8.5f, 13, 9.5f) != nullptr, c.padlock);
    EXPECT_EQ(FindRect(list, 154.5f, 9.5f, 11, 7.5f) != nullptr, c.padlock);
    EXPECT_EQ(FindText(list, "1:05 PM") != nullptr, !c.padlock);
    if (!c.padlock) {
      EXPECT_FLOAT_EQ(FindText(list, "1:05 PM")->x[0], 160);
    }
  });
}

INSTANTIATE_TEST_SUITE_P(Table, StatusBarSignal, ::testing::ValuesIn(kSignalCases), testsupport::RowName<SignalCase>);

// [SECTION] Alarm and silent marks

struct MarkCase {
  const char* name;
  bool alarm, silent;
  std::vector<float> whiteMarks, greyMarks;  // the x of each "g_alarm" sprite in that colour
};

// The alarm keeps the place beside the battery when both are on, and the silent mark moves 20
// points left: its own 16 and a gap of 4.
const MarkCase kMarkCases[] = {
    {"neither", false, false, {}, {}},
    {"the alarm's mark at 262", true, false, {262}, {}},
    {"silent alone takes 262, crossed out", false, true, {}, {262}},
    {"alarm on and silent: the crossed-out mark moves to 242", true, true, {262}, {242}},
};

class StatusBarMarks : public ::testing::TestWithParam<MarkCase> {};

TEST_P(StatusBarMarks, SitLeftOfTheBattery) {
  OSTRELLE_IN_RESET_PROCESS([] {
    const MarkCase& c = GetParam();
    WidgetGame w;
    // When the alarm is off the key is left out altogether rather than stored as "0".
    if (c.alarm) PhoneStore::Get().values.emplace("alarm.on", "1");
    PhoneStore::Get().silent = c.silent;
    const sim::DisplayList list = Bar(w);
    std::vector<float> white, grey;
    for (const sim::DrawItem& item : list.items) {
      // Both marks use the same sprite, so only the colour tells the alarm (white) from silent
      // (grey).
      if (item.op != sim::DrawOp::Sprite || std::string(item.textureName) != "g_alarm") continue;
      EXPECT_FLOAT_EQ(item.y[0], 2);
      EXPECT_FLOAT_EQ(item.x[1] - item.x[0], 16);
      (item.colour == 0xFFFFFFFFu ? white : grey).push_back(item.x[0]);
      // Whatever is not white was filed under grey above, so the exact shade is checked here, or a
      // wrong colour would pass.
      if (item.colour != 0xFFFFFFFFu) {
        EXPECT_EQ(item.colour, 0xFFB0B0B0u);
      }
    }
    EXPECT_EQ(white, c.whiteMarks);
    EXPECT_EQ(grey, c.greyMarks);
    // The slash is the only bar drawn with a texture's four corners, red, across the mark.
    int slashes = 0;
    for (const sim::DrawItem& item : list.items) {
      if (item.op != sim::DrawOp::Quad) continue;
      ++slashes;
      EXPECT_EQ(item.colour, 0xFFE03030u);
      // Corners 0 and 3 lie opposite each other, so their midpoint is the centre of the slash. It
      // has to match the centre of the 16-point mark: 262 + 8 = 270 across and 2 + 8 = 10 down.
      const float middleX = (item.x[0] + item.x[3]) / 2, middleY = (item.y[0] + item.y[3]) / 2;
      EXPECT_NEAR(middleX, c.greyMarks.empty() ? 0 : c.greyMarks[0] + 8, 1e-3);
      EXPECT_NEAR(middleY, 10, 1e-3);
    }
    EXPECT_EQ(slashes, c.silent ? 1 : 0);
  });
}

INSTANTIATE_TEST_SUITE_P(Table, StatusBarMarks, ::testing::ValuesIn(kMarkCases), testsupport::RowName<MarkCase>);

// [SECTION] Battery

constexpr uint32_t kGreen = 0xFF5CB84A, kGreenLight = 0xFF9BE08A, kRedLight = 0xFFE06060;

struct BatteryCase {
  const char* name;
  std::optional<Platform::PowerStatus> status;  // {AC line, battery flag, percent}; none: the call fails
  float fill;                                   // points of the 22 the level fills
  bool low;
  bool charging;
};

const BatteryCase kBatteryCases[] = {
    {"a desktop without a battery shows a full one", Platform::PowerStatus{1, 128, 255}, 22, false, false},
    {"5 % is still 0.08 of the width, and red", Platform::PowerStatus{0, 2, 5}, 22 * 0.08f, true, false},
    {"15 % while charging is green with the bolt", Platform::PowerStatus{1, 8, 15}, 22 * 0.15f, false, true},
    {"20 % on the battery is low", Platform::PowerStatus{0, 2, 20}, 22 * 0.2f, true, false},
    {"21 % is not", Platform::PowerStatus{0, 0, 21}, 22 * 0.21f, false, false},
    {"full on mains is not charging", Platform::PowerStatus{1, 1, 100}, 22, false, false},
    {"on mains with an unknown line state the battery does not charge", Platform::PowerStatus{255, 0, 64},
     22 * 0.64f, false, false},
    {"an unknown level shows a full battery", Platform::PowerStatus{0, 0, 255}, 22, false, false},
    {"a level above 100 too", Platform::PowerStatus{1, 0, 101}, 22, false, false},
    {"a failed read shows a full battery that does not charge", std::nullopt, 22, false, false},
};

class StatusBarBattery : public ::testing::TestWithParam<BatteryCase> {};

TEST_P(StatusBarBattery, ShowsTheMachinesLevel) {
  OSTRELLE_IN_RESET_PROCESS([] {
    const BatteryCase& c = GetParam();
    WidgetGame w;
    // Set before the first bar is drawn, because that bar's reading is kept for the next 5
    // seconds.
    w.game.Process().SetPowerStatus(c.status);
    const sim::DisplayList list = Bar(w);
    // The case, the tip to its right and the dark inside. The inside runs from 284 to 308, and a
    // full fill from 285 to 307, which leaves a point free at either end.
    EXPECT_NE(FindRect(list, 282, 4, 28, 13), nullptr);
    EXPECT_NE(FindRect(list, 310, 7, 3.5f, 6), nullptr);
    EXPECT_EQ(FindRect(list, 284, 6, 24, 9)->colour, 0xFF2A2A2Au);
    // Looked up by the expected width, so a wrong level shows up as a missing rectangle. The light
    // strip covers the top 2 of the fill's 7 points at the same width.
    const sim::DrawItem* fill = FindRect(list, 285, 7, c.fill, 7);
    const sim::DrawItem* light = FindRect(list, 285, 7, c.fill, 2);
    ASSERT_NE(fill, nullptr);
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(fill->colour, c.low ? Shell().theme.red : kGreen);
    EXPECT_EQ(light->colour, c.low ? kRedLight : kGreenLight);
    // The bolt: two white strokes through the battery.
    int strokes = 0;
    // Adds 1 for each match. The colour matters: the silent mark's slash is a quad as well, but a
    // red one.
    for (const sim::DrawItem& item : list.items) strokes += item.op == sim::DrawOp::Quad && item.colour == 0xFFFFFFFFu;
    EXPECT_EQ(strokes, c.charging ? 2 : 0);
  });
}

INSTANTIATE_TEST_SUITE_P(Table, StatusBarBattery, ::testing::ValuesIn(kBatteryCases),
                         testsupport::RowName<BatteryCase>);

TEST(StatusBar, AsksTheMachineAtMostEveryFiveSecondsAndShowsTheLastAnswerBetween) {
  OSTRELLE_IN_RESET_PROCESS([] {
    WidgetGame w;
    sim::SimProcess& machine = w.game.Process();
    machine.SetPowerStatus(Platform::PowerStatus{0, 0, 50});
    Bar(w);
    EXPECT_EQ(machine.PowerStatusReads(), 1) << "the first bar reads at once";
    // Changed right after the first read, so the bar shows whether it uses the kept answer or a
    // new one.
    machine.SetPowerStatus(Platform::PowerStatus{0, 0, 10});
    // Bar() would move the clock by its usual 33 ms; this frame has to land exactly on 5000 ms,
    // which is not yet enough for a new read.
    w.Frame({}, 5000);
    PhoneUi::StatusBar();
    EXPECT_EQ(machine.PowerStatusReads(), 1) << "5000 ms after the read";
    EXPECT_NE(FindRect(w.List(), 285, 7, 11, 7), nullptr) << "still the 50 % read before";
    const sim::DisplayList later = Bar(w);
    EXPECT_EQ(machine.PowerStatusReads(), 2) << "5033 ms after it";
    // 10 % of 22 points, just above the 1.76 minimum, so the width still shows the new level.
    EXPECT_NE(FindRect(later, 285, 7, 2.2f, 7), nullptr);
    // 151 * 33 = 4983, counted from the second read. The next frame makes it 5016, past the limit,
    // and brings the third read.
    for (int i = 0; i < 151; ++i) Bar(w);  // 4983 ms
    EXPECT_EQ(machine.PowerStatusReads(), 2);
    Bar(w);
    EXPECT_EQ(machine.PowerStatusReads(), 3);
  });
}

}  // namespace
