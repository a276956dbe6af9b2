// The widget kit, through the display lists its widgets leave and the pointer frames they
// are given: kinetic scrolling with a fixed frame step (resistance past the ends, the spring
// back, a wheel's throw and its decay, the rubber band's limit), the scroll bar's showing and
// its thumb, the toast's timing and restart, what the navigation and tab bars return, the
// text field's tail and keyboard target, the rows' and buttons' layout and presses, the
// alert's rise, and the icon's sources.
//
// Index
//   [SECTION] Kinetic scrolling
//   [SECTION] The scroll bar
//   [SECTION] The toast and the alert
//   [SECTION] Navigation and tab bars
//   [SECTION] The text field
//   [SECTION] Rows, buttons and texts
//   [SECTION] Icons
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "phone/apps/CallsApp.h"
#include "phone/apps/MessagesApp.h"
#include "phone/kit/PhoneDraw.h"
#include "phone/kit/PhoneUi.h"
#include "phone/shell/ShellGlobals.h"
#include "tests/native/ProcessState.h"
#include "tests/native/phone/shell/WidgetFixtures.h"

using testsupport::FindRect;
using testsupport::FindText;
using testsupport::Tap;
using testsupport::WidgetGame;

namespace {

// The band is 367 points high. The literals 431 and 49 in the tab bar tests and 431 in the bar
// table repeat this lower edge, so a change here has to be carried there by hand.
constexpr float kTop = 64, kBottom = 431;  // a list under the navigation bar, over a tab bar

float& Offset() { return g_phone.scrollOffset[g_phone.screen]; }
float& Velocity() { return g_phone.scrollVelocity[g_phone.screen]; }

// One frame of a list: where its top is drawn.
float ListFrame(WidgetGame& w, const testsupport::Pointer& pointer = {}) {
  // The frame comes first because it supplies the pointer and the clock step that KineticScroll
  // works from.
  w.Frame(pointer);
  const float top = PhoneUi::KineticScroll(kTop, kBottom);
  // KineticScroll leaves its band as the clip, and ScrollArea would normally lift it. These tests
  // stop before ScrollArea, so the clip is dropped by hand to keep it from reaching the next
  // frame.
  PhoneCanvas::ClearClip();
  return top;
}

// [SECTION] Kinetic scrolling

TEST(KineticScroll, PastTheTopTheListFollowsAtResistanceAndSpringsBackToRestExactly) {
  // The limit is written directly because ScrollArea, which would work it out from the content
  // height, is not called here. The pointer's path is 200, 210, 230: the first 10 points count
  // whole, the next 20 count as 20 x 0.45 = 9, which gives -10 and then -19.
  OSTRELLE_IN_RESET_PROCESS([] {
    WidgetGame w;
    g_phone.scrollLimit[g_phone.screen] = 500;
    ListFrame(w, testsupport::Press(100, 200));
    // The first move that makes a drag takes the list along whole: it is still at its top.
    ListFrame(w, testsupport::Hold(100, 210));
    EXPECT_FLOAT_EQ(Offset(), -10);
    // Past the top the list follows 0.45 of the pointer.
    EXPECT_FLOAT_EQ(ListFrame(w, testsupport::Hold(100, 230)), kTop + 19);
    EXPECT_FLOAT_EQ(Offset(), -19);
    // Let go, it springs back and comes to rest at 0 exactly, never past it.
    ListFrame(w, testsupport::Release(100, 230));
    // One frame after the release the list must still be out, which tells a spring from a jump
    // straight to 0.
    EXPECT_LT(Offset(), 0);
    // The release frame counts as the first, so the loop's bound of 30 frames is one second at the
    // fixed step of 1/30 s.
    int frames = 1;
    while (Offset() != 0 && frames < 30) {
      ListFrame(w);
      // Checked in each frame and not just at the end, since a spring that swings through 0 and
      // returns would pass the final check.
      EXPECT_LE(Offset(), 0);
      ++frames;
    }
    // The comparison is exact on purpose: the loop above ends on Offset() != 0, and a spring that
    // merely came close to 0 would keep the list moving by tiny amounts.
    EXPECT_EQ(Offset(), 0.0f) << "still out after a second";
    EXPECT_EQ(Velocity(), 0.0f);
    // Further frames without a pointer show that rest is stable and that no leftover speed moves
    // the list again.
    ListFrame(w);
    EXPECT_EQ(Offset(), 0.0f);
    EXPECT_FLOAT_EQ(ListFrame(w), kTop);
  });
}

TEST(KineticScroll, AWheelStepThrowsTheListAndItsSpeedDiesWithinASecond) {
  OSTRELLE_IN_RESET_PROCESS([] {
    WidgetGame w;
    g_phone.scrollLimit[g_phone.screen] = 1000;
    // Starting 100 points in keeps the throw clear of both ends, so the resistance and the spring
    // take no part in the numbers below.
    Offset() = 100;
    // One step towards the player: 44 points become 7 x 44 points a second, moved for one
    // frame and slowed by e^(-7 dt).
    ListFrame(w, testsupport::Wheel(-1));
    // The move uses the full speed, 308 / 30 = 10.27 points, and the braking comes after it,
    // leaving about 308 x 0.792 = 243.9 points a second. Braking first would give a shorter step
    // and fail here.
    EXPECT_NEAR(Offset(), 100 + 308.0f / 30, 1e-3);
    EXPECT_NEAR(Velocity(), 308 * std::exp(-7.0f / 30), 1e-3);
    int frames = 1;
    // The decay is exponential and would not reach 0 by itself in this time, so the loop also
    // proves that a small remaining speed is cut to exactly 0.
    while (Velocity() != 0 && frames < 30) {
      ListFrame(w);
      ++frames;
    }
    EXPECT_EQ(Velocity(), 0.0f);
    EXPECT_LT(frames, 30);
    // All told the list moved about the step's 44 points.
    EXPECT_GT(Offset(), 100 + 40);
    EXPECT_LT(Offset(), 100 + 50);
  });
}

TEST(KineticScroll, AWheelStepUpOnAListAtRestAtItsTopBouncesBack) {
  OSTRELLE_IN_RESET_PROCESS([] {
    WidgetGame w;
    g_phone.scrollLimit[g_phone.screen] = 1000;
    ListFrame(w, testsupport::Wheel(1));
    // v = 7 x -44 = -308 moved the list past its top; heading further out it is braked.
    EXPECT_LT(Offset(), 0);
    // Two brakes multiply here: the usual e^(-7/30) and, because the list is outside and still
    // heading out, e^(-30/30). That leaves about -308 x 0.792 x 0.368 = -89.7 points a second
    // after one frame.
    EXPECT_NEAR(Velocity(), -308 * std::exp(-7.0f / 30) * std::exp(-30.0f / 30), 1e-2);
    // Thirty more frames are one second, in which the list has to turn round and come home to
    // exactly 0.
    for (int i = 0; i < 30; ++i) ListFrame(w);
    EXPECT_EQ(Offset(), 0.0f);
  });
}

// The two rows mirror each other, one at each end of a list whose limit is 500, so a band that is
// wrong at one end alone shows up as a single failing row.
struct Band {
  const char* name;
  float start;        // the offset the list rests at
  float pointerStep;  // points the pointer moves each frame
  float limit;        // the offset the rubber band stops at
};

const Band kBands[] = {
    {"dragged down from its top it shows at most 90 points above", 0, 20, -90},
    {"dragged up from its end it shows at most 90 points below", 500, -20, 590},
};

class RubberBand : public ::testing::TestWithParam<Band> {};

TEST_P(RubberBand, StopsAt90PointsPastTheEnd) {
  OSTRELLE_IN_RESET_PROCESS([] {
    // GetParam() is a static member of the gtest fixture, so the lambda can call it without
    // capturing anything.
    const Band& b = GetParam();
    WidgetGame w;
    g_phone.scrollLimit[g_phone.screen] = 500;
    Offset() = b.start;
    float y = 240;
    ListFrame(w, testsupport::Press(100, y));
    // The first step counts whole and the later ones at 0.45, so the offset goes -20, -29, -38 and
    // would pass -90 at the ninth move. The remaining frames keep pulling, far off the screen, to
    // show that the limit holds.
    for (int i = 0; i < 60; ++i) {
      y += b.pointerStep;
      ListFrame(w, testsupport::Hold(100, y));
      // The distance is taken from the starting end, so the same check serves both directions, and
      // it runs in each frame because an overshoot that was later corrected would escape the final
      // comparison.
      EXPECT_LE(std::fabs(Offset() - b.start), 90.0f);
    }
    EXPECT_FLOAT_EQ(Offset(), b.limit);
  });
}

INSTANTIATE_TEST_SUITE_P(Table, RubberBand, ::testing::ValuesIn(kBands), testsupport::RowName<Band>);

// The drag goes 300, 290, 250, upwards, so the offset grows by 10 and then 40. With a limit of
// 2000 the coast ends well inside the list, and what stops it is the decay and not an end.
TEST(KineticScroll, AFlungListCoastsAfterTheReleaseAndStopsWithinItsEnds) {
  OSTRELLE_IN_RESET_PROCESS([] {
    WidgetGame w;
    g_phone.scrollLimit[g_phone.screen] = 2000;
    Offset() = 200;
    ListFrame(w, testsupport::Press(100, 300));
    ListFrame(w, testsupport::Hold(100, 290));
    ListFrame(w, testsupport::Hold(100, 250));
    // Each drag frame's speed is averaged in: 0.5 x 40 x 30 + 0.5 x (0.5 x 10 x 30).
    EXPECT_FLOAT_EQ(Velocity(), 675);
    EXPECT_FLOAT_EQ(Offset(), 250);
    ListFrame(w, testsupport::Release(100, 250));
    // The release frame already coasts: 675 / 30 = 22.5 points on top of 250. The speed gathered
    // in the drag has to survive the release for this to hold.
    EXPECT_NEAR(Offset(), 250 + 675.0f / 30, 1e-3);
    for (int i = 0; i < 60; ++i) ListFrame(w);
    EXPECT_EQ(Velocity(), 0.0f);
    // Smooth decay would carry the list 675 / 7 = 96.4 points. Moving by whole frames takes it
    // somewhat further, to at most about 108, so the smooth distance serves as a lower bound.
    EXPECT_GT(Offset(), 250 + 675.0f / 7);
    EXPECT_LT(Offset(), 2000);
  });
}

TEST(KineticScroll, EachScreenKeepsItsOwnPlaceAndTheListIsCutToTheBand) {
  OSTRELLE_IN_RESET_PROCESS([] {
    WidgetGame w;
    g_phone.scrollLimit[ScreenId::Settings] = 500;
    // The offset goes to the screen the fixture starts on, which has to be Settings for the check
    // after the return from Notes to find the 120 again.
    Offset() = 120;
    g_phone.screen = ScreenId::Notes;
    EXPECT_FLOAT_EQ(ListFrame(w), kTop);
    g_phone.screen = ScreenId::Settings;
    w.Frame();
    // KineticScroll is called directly and not through ListFrame, because the clip it leaves is
    // what the next lines test.
    EXPECT_FLOAT_EQ(PhoneUi::KineticScroll(kTop, kBottom), kTop - 120);
    // The rectangle covers the whole screen but is drawn under the list's clip, so it should reach
    // the display list cut to 64 .. 431.
    PhoneCanvas::FillRect(0, 0, 320, 480, 0xFF102030);
    // ScrollArea ends the list: it lifts the clip, so the next rectangle, which lies wholly above
    // the band, is recorded. It also replaces the hand-set limit of 500 with 1000 - 367 = 633.
    PhoneUi::ScrollArea(kTop, kBottom, 1000);
    PhoneCanvas::FillRect(0, 0, 320, 10, 0xFF102030);
    EXPECT_NE(FindRect(w.List(), 0, kTop, 320, kBottom - kTop), nullptr);
    EXPECT_NE(FindRect(w.List(), 0, 0, 320, 10), nullptr) << "the band is lifted after the list";
    EXPECT_FLOAT_EQ(g_phone.scrollLimit[ScreenId::Settings], 1000 - (kBottom - kTop));
  });
}

// [SECTION] The scroll bar

// The bar's two rectangles at x 314 and 314.5, or nulls.
struct PhoneUiBar {
  // Both pointers point into the list that was searched, so that list has to outlive the bar. They
  // stay null when nothing matches.
  const sim::DrawItem* dark = nullptr;
  const sim::DrawItem* light = nullptr;
};

PhoneUiBar FindBar(const sim::DisplayList& list) {
  PhoneUiBar bar;
  // Items are matched by their x range alone, leaving y, height and colour for the test to judge,
  // so a thumb in the wrong place is reported as such and not as missing. If several match, the
  // last one is kept.
  for (const sim::DrawItem& item : list.items) {
    if (item.op != sim::DrawOp::Rect) continue;
    if (testsupport::Near(item.x[0], 314) && testsupport::Near(item.x[1], 317.5f)) bar.dark = &item;
    if (testsupport::Near(item.x[0], 314.5f) && testsupport::Near(item.x[1], 317)) bar.light = &item;
  }
  return bar;
}

// The expected thumb fields have defaults because rows with shown set to false leave them out, and
// the test returns before it reads them.
struct BarCase {
  const char* name;
  // The height of the whole list. What exceeds the band's 367 points becomes the scroll limit:
  // 1000 points give 633, 20000 give 19633.
  float content;
  float offset;       // moved to before the bar's frame (from 0)
  uint32_t afterMs;   // the bar's frame comes this long after the move
  bool picture;       // the screen is drawn only as a transition picture
  bool shown;
  float thumbY = 0, thumbHeight = 0;
  uint32_t alpha = 0;
};

// The band is 64 .. 431 (367 points); with 1000 points of content the limit is 633 and the
// whole thumb 367 x 367 / 1000 = 134.689 points.
const BarCase kBarCases[] = {
    {"a screen never scrolled shows none", 1000, 0, 0, false, false},
    {"content that fits shows none even when moved", 368, 1, 0, false, false},
    {"right after a move the thumb is solid where the offset is", 1000, 100, 0, false, true,
     (367 - 6 - 134.689f) * 100 / 633 + 67, 134.689f, 150},
    {"solid up to half a second", 1000, 100, 500, false, true, (367 - 6 - 134.689f) * 100 / 633 + 67, 134.689f, 150},
    {"then fading over 0.4 s", 1000, 100, 700, false, true, (367 - 6 - 134.689f) * 100 / 633 + 67, 134.689f, 75},
    {"gone 0.9 s after the last move", 1000, 100, 901, false, false},
    {"past the top the thumb shrinks by the overscroll and stays at the top", 1000, -50, 0, false, true, 67,
     134.689f - 50, 150},
    {"past the end it shrinks too, at the bottom", 1000, 633 + 40, 0, false, true, 431 - 3 - (134.689f - 40),
     134.689f - 40, 150},
    {"never less than 18 points", 20000, 300, 0, false, true, (367 - 6 - 18) * 300.0f / 19633 + 67, 18, 150},
    {"a transition picture shows none", 1000, 100, 0, true, false},
};

class ScrollBar : public ::testing::TestWithParam<BarCase> {};

TEST_P(ScrollBar, ShowsWhileTheListMoves) {
  OSTRELLE_IN_RESET_PROCESS([] {
    const BarCase& c = GetParam();
    WidgetGame w;
    // Set before the first frame so that the flag holds through all three ScrollArea calls,
    // including the one that notices the move.
    Shell().pictureOnly = c.picture;
    w.Frame();
    // This first call lets the kit see the list at offset 0. The bar shows on a change of offset,
    // so without a place to compare with there would be no move to notice.
    PhoneUi::ScrollArea(kTop, kBottom, c.content);
    ASSERT_EQ(FindBar(w.List()).dark, nullptr) << "before any move";
    // The offset is set by hand, without pointer or speed. The ScrollArea call in the next frame
    // sees the change, and afterMs counts from that frame.
    Offset() = c.offset;
    w.Frame();
    PhoneUi::ScrollArea(kTop, kBottom, c.content);
    // The frame starts a fresh display list, so what is checked below comes from the last
    // ScrollArea call alone, with the offset unchanged and just the clock moved on.
    w.Frame({}, c.afterMs);
    PhoneUi::ScrollArea(kTop, kBottom, c.content);
    // Kept in a local because the bar's pointers lead into it and are read until the end of the
    // test.
    const sim::DisplayList list = w.List();
    const PhoneUiBar bar = FindBar(list);
    ASSERT_EQ(bar.dark != nullptr, c.shown);
    ASSERT_EQ(bar.light != nullptr, c.shown);
    if (!c.shown) return;
    // The thumb travels between 3 points below the band's top, 67, and 3 above its bottom, 428
    // less its own height. At offset 100 of 633 that is (361 - 134.689) x 100 / 633 + 67, about
    // 102.75.
    EXPECT_NEAR(bar.dark->y[0], c.thumbY, 1e-3);
    EXPECT_NEAR(bar.dark->y[1] - bar.dark->y[0], c.thumbHeight, 1e-3);
    // The light rectangle lies half a point inside the dark one on each side, which leaves the
    // dark one showing as a thin rim.
    EXPECT_NEAR(bar.light->y[0], c.thumbY + 0.5f, 1e-3);
    EXPECT_NEAR(bar.light->y[1] - bar.light->y[0], c.thumbHeight - 1, 1e-3);
    // The alpha sits in the top byte over a fixed colour, so both parts fade together. At 700 ms,
    // 200 of the 400 ms of fading are left, and 150 x 200 / 400 = 75.
    EXPECT_EQ(bar.dark->colour, c.alpha << 24 | 0x101010u);
    EXPECT_EQ(bar.light->colour, c.alpha << 24 | 0xE8E8E8u);
  });
}

INSTANTIATE_TEST_SUITE_P(Table, ScrollBar, ::testing::ValuesIn(kBarCases), testsupport::RowName<BarCase>);

// [SECTION] The toast and the alert

// The toast's box: the first rectangle in its colour.
const sim::DrawItem* ToastBox(const sim::DisplayList& list) {
  // The result points into the list passed in, or is null when there is no toast, which is how the
  // tests ask whether one is shown.
  for (const sim::DrawItem& item : list.items) {
    if (item.op == sim::DrawOp::Rect && item.colour == 0xE8101012u) return &item;
  }
  return nullptr;
}

struct ToastCase {
  const char* name;
  uint32_t elapsedMs;
  bool shown;
  float boxY;  // one line: the box is 32 points high and rests at 20 - 32 + 32
};

// The expected places follow two cubic curves. Going in, the share shown is 1 - (1 - t / 240)^3,
// so 120 ms gives 0.875. Going out, it is ((3400 - t) / 300)^3, so 3250 ms gives 0.125. Each share
// is multiplied by the box's 32 points.
const ToastCase kToastCases[] = {
    {"it starts hidden behind the status bar", 0, true, -12},
    {"half way in at 120 ms, eased", 120, true, -12 + 0.875f * 32},
    {"down at 240 ms", 240, true, -12 + 32},
    {"still down at 3100 ms", 3100, true, -12 + 32},
    {"half way back up at 3250 ms", 3250, true, -12 + 0.125f * 32},
    {"still there 1 ms before the end", 3399, true, -12 + std::pow(1.0f / 300, 3.0f) * 32},
    {"gone at 3400 ms", 3400, false, 0},
};

class ToastTiming : public ::testing::TestWithParam<ToastCase> {};

TEST_P(ToastTiming, SlidesDownAndBackUp) {
  OSTRELLE_IN_RESET_PROCESS([] {
    const ToastCase& c = GetParam();
    WidgetGame w;
    // The toast's time runs from this call, so it has to come before the frame that moves the
    // clock by elapsedMs.
    PhoneUi::ShowToast("Saved");
    w.Frame({}, c.elapsedMs);
    PhoneUi::DrawToast();
    const sim::DisplayList list = w.List();
    const sim::DrawItem* box = ToastBox(list);
    ASSERT_EQ(box != nullptr, c.shown);
    if (!c.shown) {
      // A finished toast must leave the list quite empty: the status bar that is redrawn over a
      // sliding toast is not drawn either.
      EXPECT_TRUE(list.items.empty());
      return;
    }
    // With the numbers put in, the box is at 16 after 120 ms, at 20 at rest and at -8 after 3250
    // ms. At 3399 ms it is within a millionth or so of -12, so that row is really about the box
    // still being there.
    EXPECT_NEAR(box->y[0], c.boxY, 1e-3);
    EXPECT_NE(FindRect(list, 0, c.boxY + 30, 320, 2), nullptr) << "the black line under it";
    const sim::DrawItem* text = FindText(list, "Saved");
    ASSERT_NE(text, nullptr);
    EXPECT_NEAR(text->y[0], c.boxY + 7, 1e-3);
    EXPECT_EQ(text->font.orientation, 0);
    // The status bar is drawn again after it, on top.
    EXPECT_NE(FindRect(list, 0, 0, 320, 20), nullptr);
    // Both pointers lead into the same item vector, so the higher address is the later item, and a
    // later item is drawn on top.
    EXPECT_GT(FindRect(list, 0, 0, 320, 20), box);
  });
}

INSTANTIATE_TEST_SUITE_P(Table, ToastTiming, ::testing::ValuesIn(kToastCases), testsupport::RowName<ToastCase>);

TEST(Toast, ShowsTwoLinesAtMost) {
  OSTRELLE_IN_RESET_PROCESS([] {
    WidgetGame w;
    const std::string text =
        "A notice long enough to need three lines of the toast, which has room for two of them and no more than that";
    // A guard on the test's own text: if the font's widths changed so that it fitted two lines,
    // the limit would no longer be tested. The width and size have to be the toast's own.
    ASSERT_GE(PhoneDraw::WrapLines(text, 296, TextStyle{.size = 14}).size(), 3u);
    PhoneUi::ShowToast(text);
    // At 1000 ms the toast is fully down, with its top at 20, so its lines and the status bar's
    // texts are clearly apart for the count below.
    w.Frame({}, 1000);
    PhoneUi::DrawToast();
    const sim::DisplayList list = w.List();
    const sim::DrawItem* box = ToastBox(list);
    ASSERT_NE(box, nullptr);
    // Two lines of 18 points and 14 of padding make 50. The same sum with one line gives the 32
    // points of the timing table.
    EXPECT_FLOAT_EQ(box->y[1] - box->y[0], 2 * 18 + 14);
    int lines = 0;  // below the status bar's texts
    for (const sim::DrawItem& item : list.items) lines += item.op == sim::DrawOp::Text && item.y[0] >= box->y[0];
    EXPECT_EQ(lines, 2);
  });
}

TEST(Toast, ANewToastReplacesTheOldOneAndSlidesInAgain) {
  OSTRELLE_IN_RESET_PROCESS([] {
    WidgetGame w;
    PhoneUi::ShowToast("First");
    // By now the first toast is at rest. If the second inherited its start time, it would be at
    // 2120 ms and drawn at 20, and not at the 16 expected 120 ms into a new slide.
    w.Frame({}, 2000);
    PhoneUi::ShowToast("Second");
    w.Frame({}, 120);
    PhoneUi::DrawToast();
    const sim::DisplayList list = w.List();
    EXPECT_EQ(FindText(list, "First"), nullptr);
    ASSERT_NE(FindText(list, "Second"), nullptr);
    EXPECT_NEAR(ToastBox(list)->y[0], -12 + 0.875f * 32, 1e-3);
    // Nothing at all without a text.
    PhoneUi::ShowToast("");
    w.Frame();
    PhoneUi::DrawToast();
    EXPECT_TRUE(w.List().items.empty());
  });
}

// The alert's box: the black rectangle 268 points wide at x 26.
const sim::DrawItem* AlertFrame(const sim::DisplayList& list) {
  // The box is recognised by its left and right edges, 26 and 294, and not by its y, because the
  // tests use it to find out how far the alert has risen.
  for (const sim::DrawItem& item : list.items) {
    if (item.op == sim::DrawOp::Rect && testsupport::Near(item.x[0], 26) && testsupport::Near(item.x[1], 294)) {
      return &item;
    }
  }
  return nullptr;
}

TEST(AlertBox, RisesIntoPlaceWhenFirstShownAndAgainAfterAPause) {
  OSTRELLE_IN_RESET_PROCESS([] {
    WidgetGame w;
    // One line of message: the box is 19 + 124 points high, at rest at (480 - 143) / 2.
    const float rest = (480 - 143) / 2.0f;
    w.Frame();
    // The result is the y at which the caller should place its buttons, 56 points above the box's
    // bottom. It has to move with the box: 204.5 + 143 - 56 = 291.5 at the start, 255.5 at rest.
    float buttons = PhoneUi::AlertBox("Delete Photo", "Gone for good.");
    EXPECT_NEAR(AlertFrame(w.List())->y[0], rest + 36, 1e-3);
    EXPECT_NEAR(buttons, rest + 36 + 143 - 56, 1e-3);
    EXPECT_NE(FindRect(w.List(), 0, 0, 320, 480), nullptr);
    EXPECT_EQ(FindRect(w.List(), 0, 0, 320, 480)->colour, 0x00000000u) << "the backdrop starts clear";
    // After 240 ms the rise and the darkening are both complete: the 36 points are gone and the
    // backdrop's alpha has gone from 0 to 0x80.
    w.Frame({}, 240);
    buttons = PhoneUi::AlertBox("Delete Photo", "Gone for good.");
    EXPECT_NEAR(AlertFrame(w.List())->y[0], rest, 1e-3);
    EXPECT_NEAR(buttons, rest + 143 - 56, 1e-3);
    EXPECT_EQ(FindRect(w.List(), 0, 0, 320, 480)->colour, 0x80000000u);
    const sim::DisplayList shown = w.List();  // the items found below point into it
    const sim::DrawItem* title = FindText(shown, "Delete Photo");
    ASSERT_NE(title, nullptr);
    EXPECT_NEAR(title->y[0], rest + 16, 1e-3);
    ASSERT_NE(FindText(w.List(), "Gone for good."), nullptr);
    EXPECT_NEAR(FindText(w.List(), "Gone for good.")->y[0], rest + 46, 1e-3);
    // Drawn again after one frame without it, it stays in place; after three, it rises again.
    g_phone.frameCounter += 1;
    w.Frame();
    PhoneUi::AlertBox("Delete Photo", "Gone for good.");
    EXPECT_NEAR(AlertFrame(w.List())->y[0], rest, 1e-3);
    // The counter is moved on by hand to stand for frames in which the alert was not drawn. The
    // clock plays no part in this: it is the gap in frames that makes the alert count as newly
    // shown.
    g_phone.frameCounter += 2;
    w.Frame();
    PhoneUi::AlertBox("Delete Photo", "Gone for good.");
    EXPECT_NEAR(AlertFrame(w.List())->y[0], rest + 36, 1e-3);
    // Another title rises at once.
    w.Frame({}, 500);
    // The 500 ms before this call are long enough for the previous alert to have come to rest, so
    // finding the box 36 points low again shows that the changed title restarted the rise.
    PhoneUi::AlertBox("Delete Note", "Gone for good.");
    EXPECT_NEAR(AlertFrame(w.List())->y[0], rest + 36, 1e-3);
  });
}

// [SECTION] Navigation and tab bars

// One-point-wide rectangles: the columns of a back arrow.
int ArrowColumns(const sim::DisplayList& list) {
  // The arrow's slope is built from upright strips one point wide, so counting them tells an arrow
  // from a plain button without naming their places.
  int columns = 0;
  for (const sim::DrawItem& item : list.items) {
    columns += item.op == sim::DrawOp::Rect && testsupport::Near(item.x[1] - item.x[0], 1);
  }
  return columns;
}

TEST(NavBar, BackIsAnArrowWhileEditDoneAndCancelArePlain) {
  OSTRELLE_IN_RESET_PROCESS([] {
    WidgetGame w;
    // Has to match the style the bar uses for its button labels, because the expected widths are
    // measured with it.
    const TextStyle label{.size = 13, .align = 0, .edge = 1};
    for (const char* plain : {"Edit", "Done", "Cancel"}) {
      w.Frame();
      PhoneUi::NavBar("Title", plain, nullptr);
      EXPECT_EQ(ArrowColumns(w.List()), 0) << plain;
      // A plain button is its label with 10 points on each side. The outline is the full box at
      // (6, 27), and the face lies 1.5 points inside it all round.
      const float width = PhoneCanvas::TextWidth(plain, label) + 20;
      EXPECT_NE(FindRect(w.List(), 6, 27, width, 30), nullptr) << plain;
      EXPECT_NE(FindRect(w.List(), 7.5f, 28.5f, width - 3, 27), nullptr) << plain;
      EXPECT_NEAR(FindText(w.List(), plain)->x[0], 6 + width / 2, 1e-3) << plain;
    }
    w.Frame();
    PhoneUi::NavBar("Title", "Back", nullptr);
    // Eleven outline columns (the first has no height) and ten face columns within them.
    EXPECT_EQ(ArrowColumns(w.List()), 21);
    // The arrow takes the first 12 points of the button, so its body starts at 6 + 12 = 18 and is
    // 12 narrower. The label is centred in the body: 18 + (width - 12) / 2 is the 6 + 6 + width /
    // 2 expected below.
    const float width = PhoneCanvas::TextWidth("Back", label) + 26;
    EXPECT_NE(FindRect(w.List(), 18, 27, width - 12, 30), nullptr);
    EXPECT_NEAR(FindText(w.List(), "Back")->x[0], 6 + 6 + width / 2, 1e-3);
    // The bar itself: a gradient from 20 to 64 and a black line at 62.
    EXPECT_NE(FindRect(w.List(), 0, 62, 320, 2), nullptr);
    EXPECT_NE(FindText(w.List(), "Title"), nullptr);
    EXPECT_FLOAT_EQ(FindText(w.List(), "Title")->y[0], 31);
  });
}

// A null label means that side has no button. A name such as g_call on the right is drawn as a
// glyph and answers clicks just as a text label does.
struct NavCase {
  const char* name;
  const char* left;
  const char* right;
  testsupport::Pointer tap;
  int result;
};

const NavCase kNavCases[] = {
    {"the left button gives -1", "Back", "Edit", Tap(20, 40), -1},
    {"the right button gives 1", "Back", "Edit", Tap(300, 40), 1},
    {"the right one alone", nullptr, "Done", Tap(300, 40), 1},
    {"the title gives 0", "Back", "Edit", Tap(160, 40), 0},
    {"no click gives 0", "Back", "Edit", {}, 0},
    {"a glyph button on the right", nullptr, "g_call", Tap(300, 40), 1},
};

class NavBarReturns : public ::testing::TestWithParam<NavCase> {};

TEST_P(NavBarReturns, WhichButtonWasClicked) {
  OSTRELLE_IN_RESET_PROCESS([] {
    const NavCase& c = GetParam();
    WidgetGame w;
    w.Frame(c.tap);
    EXPECT_EQ(PhoneUi::NavBar("Title", c.left, c.right), c.result);
  });
}

INSTANTIATE_TEST_SUITE_P(Table, NavBarReturns, ::testing::ValuesIn(kNavCases), testsupport::RowName<NavCase>);

TEST(NavBar, TheTitleIsCutShorterBesideButtons) {
  OSTRELLE_IN_RESET_PROCESS([] {
    WidgetGame w;
    const std::string title = "A title far too long for the navigation bar of the phone, even without buttons";
    // Has to match the bar's title style, or the widths measured below would say nothing about
    // where the bar cuts.
    const TextStyle style{.size = 20, .align = 0, .edge = 1};
    for (const bool buttons : {false, true}) {
      w.Frame();
      PhoneUi::NavBar(title, buttons ? "Back" : nullptr, nullptr);
      const sim::DisplayList list = w.List();
      std::string shown;
      for (const std::string& text : testsupport::Texts(list)) {
        // The shortened title is picked out by its closing dots, since its length is not known
        // beforehand and the list holds other texts too.
        if (text.size() > 3 && text.substr(text.size() - 3) == "...") shown = text;
      }
      ASSERT_FALSE(shown.empty());
      const float room = buttons ? 150 : 290;
      EXPECT_LE(PhoneCanvas::TextWidth(shown, style), room);
      // Shows that the cut is no shorter than needed. The shown text ends in three dots, so size()
      // - 2 characters of the title are one more than were kept: 20 shown are 17 kept, and 18 with
      // dots must overflow the room.
      EXPECT_GT(PhoneCanvas::TextWidth(title.substr(0, shown.size() - 2) + "...", style), room);
    }
  });
}

// Four tabs share the 320 points, 80 each, so a tap at x 200 falls in cell 2 and one at x 100 in
// cell 1, the selected one in these tests.
const PhoneUi::Tab kPhoneUiTabs[4] = {{"g_world", "World"}, {"g_alarm", "Alarm"}, {"g_call", "Call"}, {"g_back", "Back"}};

struct PhoneUiTabCase {
  const char* name;
  testsupport::Pointer tap;
  int result;
};

const PhoneUiTabCase kTabCases[] = {
    {"another tab gives its index", Tap(200, 450), 2},
    {"the selected tab gives -1", Tap(100, 450), -1},
    {"the first tab", Tap(1, 470), 0},
    {"above the bar nothing", Tap(200, 420), -1},
    {"no click nothing", {}, -1},
};

class TabBarReturns : public ::testing::TestWithParam<PhoneUiTabCase> {};

TEST_P(TabBarReturns, TheTappedTab) {
  OSTRELLE_IN_RESET_PROCESS([] {
    WidgetGame w;
    w.Frame(GetParam().tap);
    EXPECT_EQ(PhoneUi::TabBar(kPhoneUiTabs, 4, 1), GetParam().result);
  });
}

INSTANTIATE_TEST_SUITE_P(Table, TabBarReturns, ::testing::ValuesIn(kTabCases), testsupport::RowName<PhoneUiTabCase>);

TEST(TabBar, TheSelectedCellIsLitAndAPressedOneBrightens) {
  OSTRELLE_IN_RESET_PROCESS([] {
    WidgetGame w;
    // The press is in cell 2 while cell 1 is selected, so one frame shows a selected, a pressed
    // and two idle cells at once.
    w.Frame(testsupport::Press(200, 450));
    PhoneUi::TabBar(kPhoneUiTabs, 4, 1);
    const sim::DisplayList list = w.List();
    EXPECT_NE(FindRect(list, 0, 431, 320, 49), nullptr);
    // The light lies 3 points inside the cell: 80 + 3 = 83, 80 - 6 = 74 wide and 49 - 6 = 43 high.
    ASSERT_NE(FindRect(list, 83, 434, 74, 43), nullptr);
    EXPECT_EQ(FindRect(list, 83, 434, 74, 43)->colour, 0x40FFFFFFu);
    const uint32_t icons[4] = {0xFF808080, 0xFFFFFFFF, 0xFFB0B0B0, 0xFF808080};
    for (int i = 0; i < 4; ++i) {
      // A 28-point icon centred in its 80-point cell starts (80 - 28) / 2 = 26 points in.
      const sim::DrawItem* icon = testsupport::FindBox(list, sim::DrawOp::Sprite, 80.0f * i + 26, 434, 28, 28);
      ASSERT_NE(icon, nullptr) << i;
      EXPECT_EQ(icon->colour, icons[i]) << i;
      const sim::DrawItem* label = FindText(list, kPhoneUiTabs[i].label);
      ASSERT_NE(label, nullptr);
      EXPECT_FLOAT_EQ(label->x[0], 80.0f * i + 40);
      EXPECT_EQ(label->font.colour, i == 1 ? 0xFFFFFFFFu : Shell().theme.dimGrey);
    }
    w.Frame();
    // With a count of 0 there is no cell width to divide out, and the bar has to return -1 while
    // still drawing its background.
    EXPECT_EQ(PhoneUi::TabBar(kPhoneUiTabs, 0, 0), -1);
    EXPECT_EQ(w.List().items.size(), 2u) << "no tabs: the band and its line only";
  });
}

// [SECTION] The text field

// Milliseconds from now to the next half second in which the field's mark is on, or off.
uint32_t UntilMark(WidgetGame& w, bool on) {
  // The mark is on while the tick count / 500 is even. From 1200 the next boundary is 1500, where
  // 1500 / 500 = 3 is odd, so asking for "on" moves to 2000 and returns 800. The result lies
  // between 1 and 1000 and lands exactly on a boundary.
  const uint64_t now = w.game.Clock().Ticks();
  uint64_t next = (now / 500 + 1) * 500;
  if (((next / 500) % 2 == 0) != on) next += 500;
  return static_cast<uint32_t>(next - now);
}

// The field's shown text: the one text drawn.
std::string Shown(const sim::DisplayList& list) {
  // Any other number of texts comes back as a message such as "(2 texts)", so a failed comparison
  // says what was drawn and no index is read from an empty vector.
  const std::vector<std::string> texts = testsupport::Texts(list);
  return texts.size() == 1 ? texts[0] : "(" + std::to_string(texts.size()) + " texts)";
}

TEST(TextField, AFocusedFieldIsTheKeyboardsTargetForThisFrame) {
  OSTRELLE_IN_RESET_PROCESS([] {
    WidgetGame w;
    w.Frame();
    PhoneUi::TextField(20, 100, 280, 36, g_calls.dialled, "Number", false, 12, true, nullptr);
    // An unfocused field must leave the target alone, since a screen may draw it after the one
    // that has the focus.
    EXPECT_EQ(g_phone.keyboardTarget.text, nullptr);
    EXPECT_EQ(FindRect(w.List(), 20, 100, 280, 1.5f)->colour, 0xFF5A5A5Au);
    w.Frame();
    PhoneUi::TextField(20, 100, 280, 36, g_calls.dialled, "Number", true, 12, true, nullptr);
    // The target holds the address of the caller's string, not a copy, so the string has to
    // outlive the call, as the global used here does.
    EXPECT_EQ(g_phone.keyboardTarget.text, &g_calls.dialled);
    EXPECT_EQ(g_phone.keyboardTarget.maxLength, 12);
    EXPECT_TRUE(g_phone.keyboardTarget.digitsOnly);
    EXPECT_EQ(FindRect(w.List(), 20, 100, 280, 1.5f)->colour, Shell().theme.accent);
    EXPECT_EQ(FindRect(w.List(), 20, 100, 280, 36)->colour, 0xC8000000u);
  });
}

TEST(TextField, ShowsThePlaceholderOnlyEmptyAndUnfocused) {
  OSTRELLE_IN_RESET_PROCESS([] {
    WidgetGame w;
    // The string is still empty here because the body starts from reset state, and the placeholder
    // checks rely on that.
    std::string& text = g_messages.composeText;
    w.Frame();
    PhoneUi::TextField(20, 100, 280, 36, text, "Text message", false, 128, false, nullptr);
    const sim::DisplayList drawn = w.List();  // the placeholder found below points into it
    const sim::DrawItem* placeholder = FindText(drawn, "Text message");
    ASSERT_NE(placeholder, nullptr);
    EXPECT_EQ(placeholder->font.colour, Shell().theme.dimGrey);
    EXPECT_FLOAT_EQ(placeholder->x[0], 30);
    // The 15-point text is centred in the 36-point box: (36 - 15) / 2 = 10.5.
    EXPECT_FLOAT_EQ(placeholder->y[0], 100 + 10.5f);
    // Focused: the cursor mark blinks, on while the tick count / 500 is even.
    w.Frame({}, UntilMark(w, true));
    PhoneUi::TextField(20, 100, 280, 36, text, "Text message", true, 128, false, nullptr);
    EXPECT_EQ(Shown(w.List()), "_");
    // Exactly half a second after a boundary at which the mark came on, so this frame falls in the
    // off half.
    w.Frame({}, 500);
    PhoneUi::TextField(20, 100, 280, 36, text, "Text message", true, 128, false, nullptr);
    // The box itself must still be drawn, so the list has items but no text. The placeholder must
    // stay away too, because the field has the focus.
    EXPECT_TRUE(w.List().items.size() > 0 && testsupport::Texts(w.List()).empty()) << "blinked off: nothing";
    text = "hi";
    w.Frame();
    PhoneUi::TextField(20, 100, 280, 36, text, "Text message", false, 128, false, nullptr);
    EXPECT_EQ(Shown(w.List()), "hi");
  });
}

TEST(TextField, ATextWiderThanTheBoxShowsItsEnd) {
  OSTRELLE_IN_RESET_PROCESS([] {
    WidgetGame w;
    std::string& text = g_messages.composeText;
    text = "the start of a sentence typed into a field far too narrow for it, and its end";
    const TextStyle style{.size = 15};
    for (const bool focused : {false, true}) {
      w.Frame();
      PhoneUi::TextField(10, 50, 120, 30, text, "", focused, 128, false, nullptr);
      const std::string shown = Shown(w.List());
      // This frame's time was not chosen with UntilMark, so the test works out the blink from the
      // clock and accepts either half.
      const bool mark = focused && (w.game.Clock().Ticks() / 500) % 2 == 0;
      const std::string whole = text + (mark ? "_" : "");
      ASSERT_LT(shown.size(), whole.size());
      EXPECT_EQ(whole.substr(whole.size() - shown.size()), shown) << "the text's tail";
      // The text has the box's 120 points less 10 on each side.
      EXPECT_LE(PhoneCanvas::TextWidth(shown, style), 100);
      // One more character at the front must overflow, which proves that the field shows as much
      // of the tail as fits and not merely some shorter piece of it.
      EXPECT_GT(PhoneCanvas::TextWidth(whole.substr(whole.size() - shown.size() - 1), style), 100);
    }
  });
}

TEST(TextField, TellsWhetherItWasClicked) {
  OSTRELLE_IN_RESET_PROCESS([] {
    WidgetGame w;
    // Starts as true so that the first check proves the field writes false on a miss, and does not
    // just leave the flag as it was.
    bool clicked = true;
    w.Frame(Tap(300, 300));
    PhoneUi::TextField(20, 100, 280, 36, g_calls.dialled, "", false, 12, true, &clicked);
    EXPECT_FALSE(clicked);
    w.Frame(Tap(30, 110));
    PhoneUi::TextField(20, 100, 280, 36, g_calls.dialled, "", false, 12, true, &clicked);
    EXPECT_TRUE(clicked);
  });
}

// [SECTION] Rows, buttons and texts

TEST(Rows, AnIconRowLaysOutItsIconTitleAndDetailAndPressesOnlyWhenInteractive) {
  OSTRELLE_IN_RESET_PROCESS([] {
    WidgetGame w;
    const ThemeColours& theme = Shell().theme;
    w.Frame(testsupport::Press(100, 120));
    // False although the row is pressed: a press lights it, and the click comes with the release.
    EXPECT_FALSE(PhoneUi::IconRow(100, "app_maps", "Maps", "Kestle", true, false, true));
    sim::DisplayList list = w.List();
    EXPECT_EQ(FindRect(list, 10, 100, 300, 44)->colour, theme.accentBar);
    EXPECT_NE(FindRect(list, 10, 100, 300, 2), nullptr) << "the group's top";
    // The separator starts at 22, not at the row's edge at 10, and takes the last of the row's 44
    // points, 100 + 43.
    EXPECT_EQ(FindRect(list, 22, 143, 288, 1)->colour, theme.separator);
    EXPECT_NE(FindRect(list, 10, 100, 2, 44), nullptr);
    EXPECT_NE(FindRect(list, 308, 100, 2, 44), nullptr);
    EXPECT_NE(testsupport::FindBox(list, sim::DrawOp::Sprite, 18, 106, 32, 32), nullptr);
    // The title starts 8 points after the icon: 18 + 32 + 8 = 58. Without an icon it moves left to
    // 22, as the second half checks.
    EXPECT_FLOAT_EQ(FindText(list, "Maps")->x[0], 58);
    EXPECT_FLOAT_EQ(FindText(list, "Maps")->y[0], 113);
    EXPECT_FLOAT_EQ(FindText(list, "Kestle")->x[0], 298);
    EXPECT_EQ(FindText(list, "Kestle")->font.orientation, 2);
    EXPECT_EQ(FindText(list, "Kestle")->font.colour, theme.accent);

    w.Frame(testsupport::Release(100, 120));
    // The release over the row does make a click, but a row that is not interactive must neither
    // report it nor use it up. The third call, in the same frame, proves that by still getting it.
    EXPECT_FALSE(PhoneUi::IconRow(100, nullptr, "Maps", "", false, true, false)) << "not interactive";
    list = w.List();
    EXPECT_EQ(FindRect(list, 10, 100, 300, 44)->colour, 0xC8101012u);
    EXPECT_NE(FindRect(list, 10, 142, 300, 2), nullptr) << "the group's bottom";
    EXPECT_FLOAT_EQ(FindText(list, "Maps")->x[0], 22);
    EXPECT_EQ(testsupport::Count(list, sim::DrawOp::Sprite), 0);
    // The click was still there for a widget that wants it.
    EXPECT_TRUE(PhoneUi::IconRow(100, nullptr, "Maps", "", false, true, true));
  });
}

TEST(Rows, TheSwitchRowsTitleMakesRoomForItsValue) {
  OSTRELLE_IN_RESET_PROCESS([] {
    WidgetGame w;
    w.Frame(Tap(200, 220));
    const std::string title = "A setting whose name runs on and on past the value beside it";
    EXPECT_TRUE(PhoneUi::SwitchRow(200, "g_alarm", title, "Off", false, false));
    const sim::DisplayList list = w.List();
    EXPECT_NE(testsupport::FindBox(list, sim::DrawOp::Sprite, 18, 208, 28, 28), nullptr);
    EXPECT_NE(FindRect(list, 54, 243, 256, 1), nullptr);
    // These two styles have to match the row's own, since the room for the title is worked out
    // from the measured width of the value.
    const TextStyle value{.size = 14, .align = 2, .edge = 1};
    const TextStyle titleStyle{.size = 16, .edge = 1};
    for (const std::string& text : testsupport::Texts(list)) {
      if (text == "Off") continue;
      EXPECT_EQ(text.substr(text.size() - 3), "...");
      // The title may take 240 points less the value's width and a gap of 10, so a wider value
      // shortens the title and the two do not run into each other.
      EXPECT_LE(PhoneCanvas::TextWidth(text, titleStyle), 240 - PhoneCanvas::TextWidth("Off", value) - 10);
      EXPECT_FLOAT_EQ(FindText(list, text)->x[0], 54);
    }
  });
}

TEST(Rows, TwoLineAndSelectRowsLightWhilePressed) {
  OSTRELLE_IN_RESET_PROCESS([] {
    WidgetGame w;
    const ThemeColours& theme = Shell().theme;
    // The press lies in the first row, 100 .. 160, and outside the second at 300, so one frame
    // shows a lit row and an unlit one.
    w.Frame(testsupport::Press(100, 130));
    EXPECT_FALSE(PhoneUi::TwoLineRow(100, 60, "Marta", "12:00 PM", 0xFFFF0000));
    EXPECT_FALSE(PhoneUi::SelectRow(300, "Police"));
    sim::DisplayList list = w.List();
    EXPECT_EQ(FindRect(list, 0, 100, 320, 60)->colour, theme.accentBar);
    EXPECT_NE(FindRect(list, 10, 159, 300, 1), nullptr);
    EXPECT_FLOAT_EQ(FindText(list, "Marta")->y[0], 100 + 21 - 1);
    EXPECT_EQ(FindText(list, "Marta")->font.colour, 0xFFFF0000u);
    EXPECT_FLOAT_EQ(FindText(list, "12:00 PM")->x[0], 308);
    EXPECT_FLOAT_EQ(FindText(list, "12:00 PM")->y[0], 123);
    // At rest a select row draws no rectangle of its own, so the background appears just while it
    // is pressed, together with the change of the label from the accent colour to white.
    EXPECT_EQ(FindRect(list, 10, 300, 300, 40), nullptr) << "the select row is not pressed";
    EXPECT_EQ(FindText(list, "Police")->font.colour, theme.accent);
    w.Frame(testsupport::Press(100, 310));
    PhoneUi::SelectRow(300, "Police");
    EXPECT_EQ(FindRect(w.List(), 10, 300, 300, 40)->colour, theme.accentBar);
    EXPECT_EQ(FindText(w.List(), "Police")->font.colour, 0xFFFFFFFFu);
    w.Frame(testsupport::Release(100, 310));
    EXPECT_TRUE(PhoneUi::SelectRow(300, "Police"));
  });
}

TEST(Buttons, APushButtonTurnsWhiteWithABlackLabelWhilePressed) {
  OSTRELLE_IN_RESET_PROCESS([] {
    WidgetGame w;
    w.Frame();
    EXPECT_FALSE(PhoneUi::PushButton(20, 200, 120, 40, 0xFF3A3A3E, "Cancel", 18));
    EXPECT_EQ(FindRect(w.List(), 20, 200, 120, 40)->colour, 0xFF3A3A3Eu);
    EXPECT_FLOAT_EQ(FindText(w.List(), "Cancel")->x[0], 80);
    // The 18-point label is centred in the 40 points, (40 - 18) / 2 = 11, and then raised by 1.
    EXPECT_FLOAT_EQ(FindText(w.List(), "Cancel")->y[0], 200 + 11 - 1);
    EXPECT_EQ(FindText(w.List(), "Cancel")->font.edge, 1);
    w.Frame(testsupport::Press(30, 210));
    PhoneUi::PushButton(20, 200, 120, 40, 0xFF3A3A3E, "Cancel", 18);
    EXPECT_EQ(FindRect(w.List(), 20, 200, 120, 40)->colour, 0xFFFFFFFFu);
    EXPECT_EQ(FindText(w.List(), "Cancel")->font.colour, 0xFF000000u);
    // The label's edge is dropped together with the change to black on white, and it must be back
    // once the button is let go.
    EXPECT_EQ(FindText(w.List(), "Cancel")->font.edge, 0);
    EXPECT_NE(FindRect(w.List(), 20, 200, 120, 2), nullptr) << "its outline";
    w.Frame(testsupport::Release(30, 210));
    EXPECT_TRUE(PhoneUi::PushButton(20, 200, 120, 40, 0xFF3A3A3E, "Cancel", 18));
  });
}

TEST(Buttons, AButtonCentresItsIconAndLabelAndADisabledOneTakesNoClick) {
  OSTRELLE_IN_RESET_PROCESS([] {
    WidgetGame w;
    const TextStyle label{.size = 18, .edge = 1};
    // Measured in the button's own label style, because the place of the icon depends on how wide
    // the label is.
    const float labelWidth = PhoneCanvas::TextWidth("Call", label);
    w.Frame(Tap(60, 430));
    EXPECT_TRUE(PhoneUi::Button(20, 410, 280, 52, 0xFFB4191D, "g_call", "Call", true));
    sim::DisplayList list = w.List();
    // The icon is min(52 - 10, 32) = 32 square; icon, 6 points and label are centred together.
    const float iconX = (280 - 32 - 6 - labelWidth) / 2 + 20;
    EXPECT_NE(testsupport::FindBox(list, sim::DrawOp::Sprite, iconX, 420, 32, 32), nullptr);
    // The label follows the icon's 32 points and the gap of 6. Vertically it is centred as in
    // PushButton: (52 - 18) / 2 = 17, less 1.
    EXPECT_FLOAT_EQ(FindText(list, "Call")->x[0], iconX + 38);
    EXPECT_FLOAT_EQ(FindText(list, "Call")->y[0], 410 + 17 - 1);

    w.Frame(testsupport::Press(60, 430));
    // Without a label the gap goes too, so the icon stands at 20 + (280 - 32) / 2 = 144. The press
    // lies on the button, which must still keep its colour because it is disabled.
    EXPECT_FALSE(PhoneUi::Button(20, 410, 280, 52, 0xFFB4191D, "g_call", nullptr, false));
    list = w.List();
    EXPECT_EQ(FindRect(list, 20, 410, 280, 52)->colour, 0xFFB4191Du) << "never pressed";
    const sim::DrawItem* icon = testsupport::FindBox(list, sim::DrawOp::Sprite, 144, 420, 32, 32);
    ASSERT_NE(icon, nullptr) << "alone, the icon is centred";
    EXPECT_EQ(icon->colour, 0x70FFFFFFu);
    w.Frame(testsupport::Release(60, 430));
    EXPECT_FALSE(PhoneUi::Button(20, 410, 280, 52, 0xFFB4191D, "g_call", "Call", false));
    EXPECT_EQ(FindText(w.List(), "Call")->font.colour, Shell().theme.dimGrey);
    // A disabled button must not swallow the click, or a widget drawn later in the same frame
    // would miss it.
    EXPECT_TRUE(PhoneCanvas::ClickPending()) << "the click is left for others";
  });
}

TEST(Texts, AParagraphWrapsTo284PointsAndReturnsItsHeight) {
  OSTRELLE_IN_RESET_PROCESS([] {
    WidgetGame w;
    const std::string text = "A paragraph of the About screen, long enough to be wrapped onto a few lines of the "
                             "phone's screen at its small size, each line eighteen points below the one before.";
    const TextStyle style{.size = 14};
    // The expected number of lines comes from the same wrapping function, so the test does not
    // depend on the font's exact widths. The width is the screen's 320 less 18 on each side.
    const size_t lines = PhoneDraw::WrapLines(text, 284, style).size();
    ASSERT_GE(lines, 2u);
    w.Frame();
    EXPECT_FLOAT_EQ(PhoneUi::Paragraph(100, text, 0xFFE0E0E0), 18.0f * lines);
    const sim::DisplayList list = w.List();
    ASSERT_EQ(testsupport::Count(list, sim::DrawOp::Text), static_cast<int>(lines));
    size_t k = 0;
    // The loop takes the whole list, so it also requires that a paragraph draws nothing but its
    // lines, in order from top to bottom: 100, 118, 136 and so on.
    for (const sim::DrawItem& item : list.items) {
      EXPECT_FLOAT_EQ(item.x[0], 18);
      EXPECT_FLOAT_EQ(item.y[0], 100 + 18.0f * k++);
      EXPECT_LE(PhoneCanvas::TextWidth(list.Text(item), style), 284);
    }
  });
}

TEST(Texts, TheEmptyLabelTheWallpaperAndTheDimmedScreen) {
  OSTRELLE_IN_RESET_PROCESS([] {
    WidgetGame w;
    w.Frame();
    PhoneUi::EmptyLabel("No Recents");
    PhoneUi::DimScreen();
    const sim::DisplayList list = w.List();
    EXPECT_FLOAT_EQ(FindText(list, "No Recents")->x[0], 160);
    EXPECT_FLOAT_EQ(FindText(list, "No Recents")->y[0], 204);
    EXPECT_EQ(FindText(list, "No Recents")->font.colour, Shell().theme.dimGrey);
    const sim::DrawItem* wall = testsupport::FindBox(list, sim::DrawOp::Sprite, 0, 0, 320, 480);
    ASSERT_NE(wall, nullptr);
    EXPECT_STREQ(wall->textureName, "wall_3");  // the store's wallpaper
    EXPECT_EQ(wall->colour, 0xFF6E6E6Eu);
    EXPECT_EQ(FindRect(list, 0, 0, 320, 480)->colour, 0x96000000u);
  });
}

TEST(Texts, AFadingCaptionSweepsABrightBandAcrossItself) {
  OSTRELLE_IN_RESET_PROCESS([] {
    WidgetGame w;
    w.Frame();
    // At alpha 0 the caption must skip drawing altogether and not leave invisible items in the
    // list.
    PhoneUi::FadingCaption(190, 421, "slide to unlock", 19, 0x00ACCBF1, 0);
    EXPECT_TRUE(w.List().items.empty()) << "nothing at alpha 0";
    PhoneUi::FadingCaption(190, 421, "slide to unlock", 19, 0x00ACCBF1, 0.5f);
    const sim::DisplayList list = w.List();
    ASSERT_EQ(list.items.size(), 2u);
    // The caption is drawn twice: first whole and dim in its own colour, then in white under a
    // clip, so that just the band stands out. 0.5 x 144 = 72 is 0x48, and 0.5 x 255 = 127.5 is cut
    // to 127, 0x7F.
    EXPECT_EQ(list.items[0].font.colour, 0x48ACCBF1u);  // 0.5 x 144
    EXPECT_FALSE(list.items[0].scissorOn);
    EXPECT_EQ(list.items[1].font.colour, 0x7FFFFFFFu);  // 0.5 x 255
    ASSERT_TRUE(list.items[1].scissorOn);
    // The clip reaches 2 points above the text and 6 below its 19-point size, so letters that hang
    // below the line are lit as well.
    EXPECT_EQ(list.items[1].scissor.top, 419);
    EXPECT_EQ(list.items[1].scissor.bottom, 421 + 19 + 6);
    // An upper bound and not an exact width, because the band may be cut where it enters or leaves
    // the caption.
    EXPECT_LE(list.items[1].scissor.right - list.items[1].scissor.left, 46);
    EXPECT_EQ(PhoneDraw::ClipDepth(), 0u);
  });
}

// [SECTION] Icons

// Pictures as the picture code would give them, counted: "tall" ones twice as high as wide,
// "broken" ones not at all, the others twice as wide as high.
std::vector<std::string> g_loaded;

PictureTexture FakeLoad(const std::string& path, int32_t size) {
  // The path and the size are logged before the check for a broken picture, so failed loads are
  // counted too. That is what lets the test see that they are not tried again.
  g_loaded.push_back(path + " @" + std::to_string(size));
  if (path.find("broken") != std::string::npos) return {};
  const uint32_t pixels[4] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
  const bool tall = path.find("tall") != std::string::npos;
  // The texture is a tiny white square, and the sizes beside it are made up: the icon code uses
  // them for the proportions, here 2 to 1 one way or the other.
  return {PhoneDraw::TextureFromPixels(2, 2, pixels, 2), tall ? 100 : 200, tall ? 200 : 100};
}

// The texture field has three states: null expects the placeholder, a name expects that sprite,
// and an empty string expects a loaded picture, whose texture name is not compared.
struct IconCase {
  const char* name;
  const char* icon;
  const char* texture;          // the sprite drawn; null for the placeholder
  float x, y, w, h;             // where, for a sprite; the icon is 40 points at (100, 200)
  const char* loadedAs;         // the path the picture loader was asked for, or null
};

// A picture covers the 40-point square and is centred on it. At 200 x 100 it becomes 80 x 40 and
// starts at 100 - (80 - 40) / 2 = 80; at 100 x 200 it becomes 40 x 80 and starts at y 180.
// Relative paths are looked up under the game folder, full ones are used as they are.
const IconCase kIconCases[] = {
    {"a HUD texture", "hud:radar_centre", "radar_centre", 100, 200, 40, 40, nullptr},
    {"a sprite of the phone", "app_maps", "app_maps", 100, 200, 40, 40, nullptr},
    {"a sprite the phone lacks", "app_nothing", nullptr, 0, 0, 0, 0, nullptr},
    {"a texture the HUD lacks", "hud:nothing", nullptr, 0, 0, 0, 0, nullptr},
    {"a wide picture in the game folder covers the square's height",
     "photos\\wide.jpg", "", 80, 200, 80, 40, "C:\\Games\\San Andreas\\photos\\wide.jpg @128"},
    {"a tall picture by its full path covers the square's width", "C:\\Pictures\\tall.png", "", 100, 180, 40, 80,
     "C:\\Pictures\\tall.png @128"},
    {"a picture that cannot be read", "broken.jpg", nullptr, 0, 0, 0, 0,
     "C:\\Games\\San Andreas\\broken.jpg @128"},
};

class IconSources : public ::testing::TestWithParam<IconCase> {};

// Fresh game processes stay for the bodies below that still leave state no reset covers
// (OSTRELLE_TRY_IN_PROCESS=1 shows which fail in the test process).
TEST_P(IconSources, DrawTheirTextureOrThePlaceholder) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    const IconCase& c = GetParam();
    WidgetGame w;
    Shell().gameFolder = "C:\\Games\\San Andreas\\";
    // The loader has to be in place before the first Icon call, because the outcome of a picture's
    // first load is kept.
    PhoneUi::SetPictureLoader(FakeLoad);
    // Several frames draw the same icon, so that the count of loads at the end tells a kept
    // picture from one loaded anew in each frame.
    for (int frame = 0; frame < 3; ++frame) {
      w.Frame();
      PhoneUi::Icon(c.icon, 100, 200, 40, 0xFFFFFFFF);
      const sim::DisplayList list = w.List();
      if (!c.texture) {
        ASSERT_EQ(testsupport::Count(list, sim::DrawOp::Sprite), 0);
        EXPECT_EQ(FindRect(list, 100, 200, 40, 40)->colour, 0xFF3A3A3Eu);
        EXPECT_EQ(FindRect(list, 100, 200, 40, 2)->colour, 0xFF000000u) << "its outline";
      } else {
        const sim::DrawItem* sprite = testsupport::FindBox(list, sim::DrawOp::Sprite, c.x, c.y, c.w, c.h);
        ASSERT_NE(sprite, nullptr);
        if (*c.texture) {
          EXPECT_STREQ(sprite->textureName, c.texture);
        }
        // A picture is larger than its square in one direction and would spill over its neighbours
        // without the clip. A sprite fills the square exactly and needs none.
        EXPECT_EQ(sprite->scissorOn, !*c.texture) << "a picture is cut to its square";
        if (!*c.texture) {
          EXPECT_EQ(sprite->scissor.left, 100);
          EXPECT_EQ(sprite->scissor.top, 200);
          EXPECT_EQ(sprite->scissor.right, 140);
          EXPECT_EQ(sprite->scissor.bottom, 240);
        }
      }
    }
    // A picture is asked for once and kept, also when it could not be read.
    if (c.loadedAs) {
      // One entry after three frames: the first asked for the picture and the other two used the
      // kept result.
      EXPECT_EQ(g_loaded, std::vector<std::string>{c.loadedAs});
    }
    else EXPECT_TRUE(g_loaded.empty());
    // The clip set for a picture has to be undone again, or whatever is drawn next would be cut to
    // the icon's square.
    EXPECT_EQ(PhoneDraw::ClipDepth(), 0u);
  });
}

INSTANTIATE_TEST_SUITE_P(Table, IconSources, ::testing::ValuesIn(kIconCases), testsupport::RowName<IconCase>);

TEST(Icon, WithoutTheDecoderAPictureIsThePlaceholderAndTheLogSaysSoOnce) {
  OSTRELLE_IN_RESET_PROCESS([] {
    WidgetGame w;
    // No picture loader is set in this test, so the kit's own loading runs and meets the missing
    // decoder.
    w.game.Process().SetImagingAvailable(false);
    // Two different names and a repeat: the second name shows that the message is given once
    // altogether and not once for each picture.
    for (const char* name : {"a.jpg", "b.jpg", "a.jpg"}) {
      w.Frame();
      PhoneUi::Icon(name, 0, 0, 32, 0xFFFFFFFF);
      EXPECT_EQ(FindRect(w.List(), 0, 0, 32, 32)->colour, 0xFF3A3A3Eu);
    }
    // The whole log is compared, so the test also fails if anything else is written.
    EXPECT_EQ(w.Lines(), std::vector<std::string>{"picture: no image decoder"});
  });
}

}  // namespace
