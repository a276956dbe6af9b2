// The screen router and its painter, one frame at a time: which transition a screen change
// starts and how long it runs, where the two screens of each kind are drawn halfway through,
// what a picture may not do, which view wins when several want the screen, the running
// mini-game's steps, the boot animation's progress bar, the ringer overlay and the fades.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "benchmarks/AllocationCounter.h"
#include "data/PhoneSettings.h"
#include "data/PhoneStore.h"
#include "host/Platform.h"
#include "phone/kit/PhoneUi.h"
#include "phone/shell/BootScreen.h"
#include "phone/shell/PhoneApps.h"
#include "phone/shell/PhoneShell.h"
#include "phone/shell/ScreenPainter.h"
#include "tests/native/ProcessState.h"
#include "tests/native/phone/shell/RouterFixtures.h"

using testsupport::Near;
using testsupport::RouterGame;
using testsupport::ScreenColour;
using testsupport::ScreenDraws;
using testsupport::ScreenFill;
using testsupport::NotingGame;

namespace {

// [SECTION] Which transition a change starts

struct TransitionCase {
  const char* name;
  ScreenId from, to;
  // 0 is no transition, 1 a slide forward, 2 a slide back, 3 growing from the icon, 4 shrinking to
  // home and 5 unlocking.
  int32_t kind;
  // The default is the middle of the 320 by 480 canvas, which is also where the icon's place rests
  // when no icon was touched.
  float originX = 160, originY = 240;  // the record's, when a kind starts
  bool out = true;
  // How far the phone has come up, 1 being all the way.
  float raise = 1.0f;
};

// The test puts the icon's place at (50, 100), and any kind that starts takes it into its record,
// slides and unlocking included. One row differs: the camera opened from an app has no icon to
// grow from and takes the centre. The last two rows show that a change on a phone not fully out
// and up happens at once.
const TransitionCase kTransitions[] = {
    {"the lock screen unlocks onto home", ScreenId::Lock, ScreenId::Home, 5, 50, 100},
    {"the other lock screen unlocks onto an app", ScreenId::LockAlt, ScreenId::Keypad, 5, 50, 100},
    {"the other lock screen onto the lock screen: none", ScreenId::LockAlt, ScreenId::Lock, 0},
    {"locking: none", ScreenId::Home, ScreenId::Lock, 0},
    {"home to the camera grows from the icon", ScreenId::Home, ScreenId::Camera, 3, 50, 100},
    {"an app to the camera grows from the centre", ScreenId::Albums, ScreenId::Camera, 3, 160, 240},
    {"an app to home shrinks to the icon", ScreenId::Settings, ScreenId::Home, 4, 50, 100},
    {"home to an app grows from the icon", ScreenId::Home, ScreenId::Settings, 3, 50, 100},
    {"the phone's tabs do not animate", ScreenId::Keypad, ScreenId::Contacts, 0},
    {"nor the clock's", ScreenId::WorldClock, ScreenId::Timer, 0},
    {"deeper slides forward", ScreenId::Messages, ScreenId::Conversation, 1, 50, 100},
    {"back up slides back", ScreenId::Conversation, ScreenId::Messages, 2, 50, 100},
    {"the same depth slides forward", ScreenId::Settings, ScreenId::Weather, 1, 50, 100},
    {"a tab to a contact's card slides forward", ScreenId::Contacts, ScreenId::ContactCard, 1, 50, 100},
    {"the picture back to the card slides back", ScreenId::ContactPicture, ScreenId::ContactCard, 2, 50, 100},
    {"the same screen: none", ScreenId::Settings, ScreenId::Settings, 0},
    {"a phone put away: none", ScreenId::Home, ScreenId::Settings, 0, 160, 240, false},
    {"a phone still rising: none", ScreenId::Home, ScreenId::Settings, 0, 160, 240, true, 0.89f},
};

class Transition : public ::testing::TestWithParam<TransitionCase> {};

TEST_P(Transition, StartsItsKind) {
  const TransitionCase c = GetParam();
  OSTRELLE_IN_RESET_PROCESS([c] {
    RouterGame r;
    // Set after the fixture is made, because its constructor puts the phone out and fully up.
    g_phone.out = c.out;
    g_phone.raise = c.raise;
    g_phone.iconOrigin[0] = 50;
    g_phone.iconOrigin[1] = 100;
    r.Frame();
    PhoneShell::StartTransition(c.from, c.to);
    const ScreenTransition& t = Shell().transition;
    EXPECT_EQ(t.kind, c.kind);
    // Without a transition the rest of the record means nothing and is not checked. The icon's
    // place must stay as it was, since nothing has used it.
    if (c.kind == 0) {
      EXPECT_FALSE(PhoneShell::TransitionRunning());
      EXPECT_EQ(g_phone.iconOrigin[0], 50) << "the icon's place waits for a transition";
      return;
    }
    EXPECT_EQ(t.from, c.from);
    EXPECT_EQ(t.start, Platform::TickCount64());
    EXPECT_EQ(t.originX, c.originX);
    EXPECT_EQ(t.originY, c.originY);
    // Starting a transition uses the icon's place up and puts the centre back, so a later change
    // that no icon began does not grow from an old one.
    EXPECT_EQ(g_phone.iconOrigin[0], 160);
    EXPECT_EQ(g_phone.iconOrigin[1], 240);
    // Only unlocking stamps its own tick; the other kinds leave it at 0.
    EXPECT_EQ(g_phone.unlockTick, c.kind == 5 ? Platform::TickCount64() : 0u);
  });
}

INSTANTIATE_TEST_SUITE_P(Table, Transition, ::testing::ValuesIn(kTransitions), testsupport::RowName<TransitionCase>);

// Every screen, the router's table's last too: a screen the table below does not name is an
// app's first screen (1), as a new app's is.
TEST(TransitionClass, SaysHowDeepEachScreenLies) {
  // The depth decides the direction of a slide. From 1 to 2 goes forward, from 2 to 1 goes back,
  // and equal depths go forward, as the Settings to Weather row above shows. Home is 0, and the
  // two lock screens lie below it at -1.
  const std::vector<std::pair<int32_t, std::vector<int32_t>>> classes = {
      {-1, {0, 1}},
      {0, {2}},
      {1, {3, 4, 5, 9, 12, 16, 17, 18, 19, 20, 21, 22, 23, 25, 26, 28, 29, 30, 31, 33, 34, 38}},
      {2, {6, 10, 11, 13, 14, 24, 27, 32, 35, 36, 37}},
      {3, {7, 15}},
      {4, {8}},
  };
  for (int32_t id = 0; id < PhoneScreens::kScreenCount; ++id) {
    // The expected depth for a number that none of the rows lists.
    int32_t depth = 1;
    for (const auto& [listed, ids] : classes) {
      if (std::find(ids.begin(), ids.end(), id) != ids.end()) depth = listed;
    }
    EXPECT_EQ(PhoneShell::TransitionClass(static_cast<ScreenId>(id)), depth)
        << "screen " << id << " (a deeper screen than an app's first is named in the table here)";
  }
}

// The end is exclusive: at 329 ms the change still runs, at 330 it is over. The kind is then back
// at 0 although no frame was painted in between.
TEST(Transition, EndsAfter330Milliseconds) {
  OSTRELLE_IN_RESET_PROCESS([] {
    RouterGame r;
    r.Frame();
    PhoneShell::GoToScreen(ScreenId::Settings);
    ASSERT_EQ(Shell().transition.kind, PhoneShell::kGrowFromIcon);
    r.game.Clock().AdvanceClock(329);
    EXPECT_TRUE(PhoneShell::TransitionRunning());
    r.game.Clock().AdvanceClock(1);
    EXPECT_FALSE(PhoneShell::TransitionRunning());
    EXPECT_EQ(Shell().transition.kind, 0);
  });
}

// The screen left is Messages, which was current when the second change came, not Home, where the
// first began. The clock starts afresh too: 329 ms later 529 have passed since the first change,
// and the transition still runs.
TEST(Transition, AChangeWhileOneRunsRestartsItFromTheScreenThatWasCurrent) {
  OSTRELLE_IN_RESET_PROCESS([] {
    RouterGame r;
    r.Frame();
    PhoneShell::GoToScreen(ScreenId::Messages);
    r.game.Clock().AdvanceClock(200);
    PhoneShell::GoToScreen(ScreenId::Conversation);
    const ScreenTransition& t = Shell().transition;
    EXPECT_EQ(t.kind, PhoneShell::kSlideForward);
    EXPECT_EQ(t.from, ScreenId::Messages);
    EXPECT_EQ(t.start, Platform::TickCount64());
    r.game.Clock().AdvanceClock(329);
    EXPECT_TRUE(PhoneShell::TransitionRunning());
  });
}

// The settings are read from a file written into the fixture's folder, so the file has to exist
// before Load, and Load must come before the first change.
TEST(Transition, WithMotionOffScreensChangeInOneFrame) {
  OSTRELLE_IN_RESET_PROCESS([] {
    RouterGame r;
    testsupport::WriteFile(r.dir / "ostrelle-phone.ini", "[Features]\nMotion=0\n");
    PhoneSettings::Load(r.dir.Path());
    // Without this check a setting that was not read would show up only as a puzzling transition
    // further down.
    ASSERT_FALSE(PhoneSettings::Get().motion);
    r.Frame();
    // With motion on these would be a growth from the icon, a slide and a shrink to home, so more
    // than one kind is shown to be switched off.
    for (const ScreenId to : {ScreenId::Settings, ScreenId::About, ScreenId::Home}) {
      PhoneShell::GoToScreen(to);
      EXPECT_FALSE(PhoneShell::TransitionRunning());
      EXPECT_EQ(g_phone.screen, to);
    }
    ScreenDraws().clear();
    PhoneHud::PaintScreen();
    // A single draw: no picture of the screen left is painted beside the new one.
    ASSERT_EQ(ScreenDraws().size(), 1u);
    EXPECT_EQ(ScreenDraws()[0].screen, ScreenId::Home);
  });
}

// [SECTION] Where the two screens are halfway through

// Halfway (165 of 330 ms) the eased progress is 0.875.
struct HalfwayCase {
  const char* name;
  ScreenId from, to;
  // The order matters because the later screen covers the earlier one.
  ScreenId first;  // drawn first
  float fromBox[4], toBox[4];  // left, top, width, height in pixels (one point each)
  // 0 means that no veil is drawn at all.
  uint8_t veil;                // the darkening's alpha over the screen drawn first
};

// With 0.875 done, sliding forward moves the new screen from 320 to 320 * 0.125 = 40 while the old
// one goes half as far, 160 * 0.875 = 140 to the left. Growing goes from 0.06 of the size to the
// whole: 0.06 + 0.94 * 0.875 = 0.8825, and 320 times that is 282.4. Its left edge starts at 40 -
// 0.06 * 160 = 30.4, so it is now at 3.8. Unlocking lifts the lock screen by 480 * 0.875 = 420.
const HalfwayCase kHalfway[] = {
    {"slide forward", ScreenId::Settings, ScreenId::About, ScreenId::Settings, {-140, 0, 320, 480}, {40, 0, 320, 480}, 100},
    {"slide back", ScreenId::About, ScreenId::Settings, ScreenId::Settings, {280, 0, 320, 480}, {-20, 0, 320, 480}, 14},
    {"grow from the icon at (40, 100)", ScreenId::Home, ScreenId::Settings, ScreenId::Home,
     {-16.8f, -25.2f, 353.6f, 530.4f}, {3.8f, 10.7f, 282.4f, 423.6f}, 133},
    {"shrink to home", ScreenId::Settings, ScreenId::Home, ScreenId::Home,
     {131.6f, 197.4f, 56.8f, 85.2f}, {-2.4f, -3.6f, 324.8f, 487.2f}, 19},
    {"unlock", ScreenId::Lock, ScreenId::Home, ScreenId::Home, {0, -420, 320, 480}, {0, 0, 320, 480}, 0},
};

class Halfway : public ::testing::TestWithParam<HalfwayCase> {};

// The item holds two corners, the table a corner and a size, so the size is taken as the
// difference. The margin of 0.05 pixel allows for rounding in the expected numbers.
bool BoxIs(const sim::DrawItem* item, const float box[4]) {
  return item && std::fabs(item->x[0] - box[0]) < 0.05f && std::fabs(item->y[0] - box[1]) < 0.05f &&
         std::fabs(item->x[1] - item->x[0] - box[2]) < 0.05f && std::fabs(item->y[1] - item->y[0] - box[3]) < 0.05f;
}

TEST_P(Halfway, DrawsBothScreensWhereTheKindPutsThem) {
  const HalfwayCase c = GetParam();
  OSTRELLE_IN_RESET_PROCESS([c] {
    RouterGame r;
    // The screen left has to be current before GoToScreen, which takes it as the transition's
    // start.
    g_phone.screen = c.from;
    g_phone.iconOrigin[0] = 40;
    g_phone.iconOrigin[1] = 100;
    r.Frame();
    PhoneShell::GoToScreen(c.to);
    r.Frame({}, 165);
    // Earlier draws would spoil the count of two and the order checked below.
    ScreenDraws().clear();
    PhoneHud::PaintScreen();
    const sim::DisplayList list = r.List();
    // Each test screen fills itself with a colour of its own, so the two are told apart by colour
    // wherever the transition has moved or scaled them.
    const sim::DrawItem* from = ScreenFill(list, c.from);
    const sim::DrawItem* to = ScreenFill(list, c.to);
    EXPECT_TRUE(BoxIs(from, c.fromBox)) << "from at " << from->x[0] << ", " << from->y[0] << " to "
                                        << from->x[1] << ", " << from->y[1];
    EXPECT_TRUE(BoxIs(to, c.toBox)) << "to at " << to->x[0] << ", " << to->y[0] << " to " << to->x[1] << ", "
                                    << to->y[1];
    ASSERT_EQ(ScreenDraws().size(), 2u);
    EXPECT_EQ(ScreenDraws()[0].screen, c.first);
    // The screen left is a picture; the screen entered is live.
    for (const testsupport::ScreenDraw& d : ScreenDraws()) EXPECT_EQ(d.picture, d.screen == c.from) << int(d.screen);
    // The veil over the screen drawn first follows it, in black.
    const sim::DrawItem* first = c.first == c.from ? from : to;
    const sim::DrawItem* veil = nullptr;
    // The items lie in drawing order in one block, so a higher address means drawn later. A black
    // rectangle counts as the veil only if it comes after the first screen's fill and shares its
    // left and bottom edges.
    for (const sim::DrawItem& item : list.items) {
      if (item.op == sim::DrawOp::Rect && (item.colour & 0xFFFFFF) == 0 && Near(item.x[0], first->x[0]) &&
          Near(item.y[1], first->y[1]) && &item > first) {
        veil = &item;
        break;
      }
    }
    if (c.veil) {
      ASSERT_NE(veil, nullptr);
      EXPECT_EQ(veil->colour >> 24, c.veil);
    } else {
      EXPECT_EQ(veil, nullptr);
    }
    EXPECT_EQ(g_phone.screen, c.to) << "the screen entered stays current";
  });
}

INSTANTIATE_TEST_SUITE_P(Table, Halfway, ::testing::ValuesIn(kHalfway), testsupport::RowName<HalfwayCase>);

// [SECTION] What a picture may not do

TEST(Picture, TakesNoKeyboardSeesNoEnterAndCannotNavigate) {
  // Both screens are drawn in one paint, yet only the one entered may act. The screen left tries
  // what a live screen may do, and each attempt must leave no trace.
  OSTRELLE_IN_RESET_PROCESS([] {
    RouterGame r;
    // The screens are lambdas without captures, so what they note has to be static. The two flags
    // start as the opposite of what is expected, and a screen that was never drawn would fail its
    // check.
    static std::string fromField, toField;
    static bool fromSawEnter = true, toSawEnter = false;
    PhoneScreens::Set(ScreenId::Settings, [] {
      // Either key is enough to fail for the picture, while the live screen below must see both.
      fromSawEnter = g_phone.enterPressed || g_phone.arrowPressed;
      g_phone.keyboardTarget = KeyboardTarget{&fromField, 10, false};
      PhoneShell::GoToScreen(ScreenId::Keypad);  // ignored: a picture cannot navigate
    });
    PhoneScreens::Set(ScreenId::About, [] {
      toSawEnter = g_phone.enterPressed && g_phone.arrowPressed;
      g_phone.keyboardTarget = KeyboardTarget{&toField, 10, false};
    });
    g_phone.screen = ScreenId::Settings;
    r.Frame();
    PhoneShell::GoToScreen(ScreenId::About);
    r.Frame();
    g_phone.enterPressed = g_phone.arrowPressed = true;
    g_phone.keyboardTarget = KeyboardTarget{};
    // GoToScreen resets the scrolling of the screen it opens, so an offset of 50 that survives
    // shows that the picture's call was refused before it touched anything.
    g_phone.scrollOffset[ScreenId::Keypad] = 50;
    PhoneHud::PaintScreen();
    EXPECT_FALSE(fromSawEnter) << "the screen left sees neither Enter nor the arrows";
    EXPECT_TRUE(toSawEnter) << "the screen entered sees both";
    EXPECT_EQ(g_phone.keyboardTarget.text, &toField) << "typed keys go to the screen entered";
    // The keys are hidden from the picture only for the time it draws; afterwards the flag is back
    // for whoever reads it next.
    EXPECT_TRUE(g_phone.enterPressed);
    EXPECT_EQ(g_phone.screen, ScreenId::About);
    EXPECT_EQ(Shell().transition.from, ScreenId::Settings);
    EXPECT_EQ(g_phone.scrollOffset[ScreenId::Keypad], 50) << "not even the scroll state is reset";
    // The mark is lowered again after the paint. Left up, it would make the next live screen
    // refuse to navigate.
    EXPECT_FALSE(Shell().pictureOnly);
  });
}

// Fresh game processes stay for the bodies below that still leave state no reset covers
// (OSTRELLE_TRY_IN_PROCESS=1 shows which fail in the test process).
TEST(Painter, NoTransitionIsDrawnOverACallRingingGameOrBoot) {
  // The change to Settings has only just begun when the alarm rings. The ringing view must be
  // drawn once and alone, with neither of the two screens under it.
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    RouterGame r;
    static int views = 0;
    PhoneScreens::SetRinging([] { ++views; });
    r.Frame();
    PhoneShell::GoToScreen(ScreenId::Settings);
    r.Frame();
    g_phone.ringing = true;
    ScreenDraws().clear();
    PhoneHud::PaintScreen();
    EXPECT_EQ(views, 1);
    EXPECT_TRUE(ScreenDraws().empty());
  });
}

// [SECTION] Which view has the screen

enum class View { Boot, Off, Call, Ringing, Game, Screen, Nothing };

struct RouteCase {
  const char* name;
  // Who wants the screen, in the order in which the router asks.
  bool booting, powerOff, inCall, ringing, game;
  // A plain number, so that a row can also name a screen outside the table.
  int32_t screen;
  View view;
  bool gameLeft;  // the game is still there afterwards
  // The name is asked for separately from the drawing, so the two decisions are held to the same
  // order.
  const char* shown;  // what PhoneHud::ShownScreen names
};

// Several claims are raised at once in the upper rows, so it is the order that is tested. The row
// for a phone switched off also has a call, an alarm and a game, and the off view still wins. Of
// the views above the game only the call destroys it; under the others it waits.
const RouteCase kRoutes[] = {
    {"the boot animation first", true, false, true, true, true, 2, View::Boot, true, "Boot"},
    {"then a phone switched off", false, true, true, true, true, 2, View::Off, true, "PoweredOff"},
    {"then the call, which ends the game", false, false, true, true, true, 2, View::Call, false, "InCall"},
    {"then the ringing alarm, which pauses the game", false, false, false, true, true, 2, View::Ringing, true, "Ringing"},
    {"then the game", false, false, false, false, true, 2, View::Game, true, "MiniGame"},
    {"then the screen", false, false, false, false, false, 34, View::Screen, false, "Settings"},
    {"a screen past the last draws nothing", false, false, false, false, false, PhoneScreens::kScreenCount, View::Nothing,
     false, "None"},
    {"nor one before the first", false, false, false, false, false, -1, View::Nothing, false, "None"},
};

class Route : public ::testing::TestWithParam<RouteCase> {};

TEST_P(Route, FirstMatchWins) {
  const RouteCase c = GetParam();
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([c] {
    RouterGame r;
    // Static so that the lambdas without captures can write it; the fresh process gives every row
    // its own start at Nothing.
    static View seen = View::Nothing;
    PhoneScreens::SetInCall([] { seen = View::Call; });
    PhoneScreens::SetRinging([] { seen = View::Ringing; });
    PhoneScreens::Set(static_cast<ScreenId>(34), [] { seen = View::Screen; });
    r.Frame();
    const uint64_t now = Platform::TickCount64();
    // 100 ms into the animation, early enough that it is surely still running.
    if (c.booting) g_phone.bootTick = now - 100;
    PhoneStore::Get().power = !c.powerOff;
    g_phone.inCall = c.inCall;
    g_phone.ringing = c.ringing;
    if (c.game) g_phone.overlay = new NotingGame;
    g_phone.screen = static_cast<ScreenId>(c.screen);
    // Named as the router decides, before it draws (a call ends the game as it is drawn).
    EXPECT_STREQ(PhoneHud::ShownScreen(), c.shown);
    PhoneHud::RouteScreen();
    const sim::DisplayList list = r.List();
    // The game has no view function to set the mark, so the steps it noted tell that it was drawn.
    if (!NotingGame::Steps().empty()) seen = View::Game;
    if (testsupport::Count(list, sim::DrawOp::Sprite) && c.booting) seen = View::Boot;
    // Black over the whole screen is not proof by itself, since a running game has the screen
    // cleared to black too. The row's own flag keeps the two apart.
    if (c.powerOff && testsupport::FindRect(list, 0, 0, 320, 480) &&
        testsupport::FindRect(list, 0, 0, 320, 480)->colour == 0xFF000000) {
      seen = View::Off;
    }
    EXPECT_EQ(seen, c.view);
    EXPECT_EQ(g_phone.overlay != nullptr, c.gameLeft);
    // Counted as well as compared with null: a pointer that was only dropped would leave the count
    // at 0.
    EXPECT_EQ(NotingGame::Destroyed(), c.game && !c.gameLeft ? 1 : 0);
    if (c.view == View::Nothing) {
      EXPECT_TRUE(list.items.empty());
    }
  });
}

INSTANTIATE_TEST_SUITE_P(Table, Route, ::testing::ValuesIn(kRoutes), testsupport::RowName<RouteCase>);

// Before the router's choice, the two states in which the painter shows no screen: the phone
// put away, and its display dark while it is powered.
TEST(ShownScreen, IsAwayThenADarkDisplayBeforeWhatTheRouterDraws) {
  // The reasons are piled up from the weakest to the strongest, each new one hiding the name
  // before: the call over the screen, the dark display over the call, being put away over both.
  // Taking them off again brings back the screen's own name.
  OSTRELLE_IN_RESET_PROCESS([] {
    RouterGame r;
    g_phone.screen = ScreenId::WorldClock;
    g_phone.inCall = true;
    EXPECT_STREQ(PhoneHud::ShownScreen(), "InCall");
    g_phone.screenOff = true;
    EXPECT_STREQ(PhoneHud::ShownScreen(), "ScreenOff");
    g_phone.out = false;
    EXPECT_STREQ(PhoneHud::ShownScreen(), "Away");
    g_phone.out = true;
    g_phone.screenOff = g_phone.inCall = false;
    EXPECT_STREQ(PhoneHud::ShownScreen(), "WorldClock");
    // A change animating names the screen entered.
    PhoneShell::GoToScreen(ScreenId::Stopwatch);
    PhoneShell::GoToScreen(ScreenId::Settings);
    // Without a running change the last check would say nothing about transitions.
    ASSERT_TRUE(PhoneShell::TransitionRunning());
    EXPECT_STREQ(PhoneHud::ShownScreen(), "Settings");
  });
}

TEST(Router, ThePhoneSwitchedOffCollapsesToALineThenADotAndStaysDark) {
  // The power flag and its tick are set by hand, so the collapse begins at a known moment without
  // the rest of what TogglePower does.
  OSTRELLE_IN_RESET_PROCESS([] {
    RouterGame r;
    r.Frame();
    PhoneStore::Get().power = false;
    g_phone.powerToggleTick = Platform::TickCount64();
    // At 0.3 of 420 ms the picture is a bar across the whole width, 1 - ease(0.3 / 0.55) of the
    // height; at 0.776 a line of 2 points narrowing, 1 - ease(0.226 / 0.45) of the width, and
    // fading; after it, only black.
    const struct {
      uint32_t ms;
      float w, h;
      uint32_t alpha;
    } moments[] = {{126, 320, 45.08f, 255}, {326, 39.37f, 2, 76}};
    uint32_t at = 0;
    for (const auto& m : moments) {
      // Frame takes the time since the last one, while the table holds times since the switch: 126
      // ms first, then 326 - 126 = 200.
      r.Frame({}, m.ms - at);
      at = m.ms;
      PhoneHud::RouteScreen();
      const sim::DisplayList list = r.List();
      // The black ground and the bar on it, in that order.
      ASSERT_EQ(list.items.size(), 2u);
      const sim::DrawItem& line = list.items[1];
      EXPECT_NEAR(line.x[1] - line.x[0], m.w, 0.01f) << m.ms;
      EXPECT_NEAR(line.y[1] - line.y[0], m.h, 0.01f) << m.ms;
      EXPECT_NEAR((line.x[0] + line.x[1]) / 2, 160, 0.01f);
      EXPECT_NEAR((line.y[0] + line.y[1]) / 2, 240, 0.01f);
      EXPECT_EQ(line.colour & 0xFFFFFF, 0xD8E8FFu);
      EXPECT_NEAR(line.colour >> 24, m.alpha, 1);
    }
    // 426 ms after the switch and past the 420 of the collapse, so only the ground is left.
    r.Frame({}, 100);
    PhoneHud::RouteScreen();
    EXPECT_EQ(r.List().items.size(), 1u);
  });
}

// [SECTION] The running game

TEST(RunningGame, StepsAre20MillisecondsFirstThenTheTimeBetweenAtMost100) {
  // The first step has no earlier one to measure from, so it is 20 ms although 500 went by. After
  // that the real gap counts up to 100: 50 stays 50, 101 and 4000 both become 100. A long pause
  // therefore cannot make the game leap ahead.
  OSTRELLE_IN_RESET_PROCESS([] {
    RouterGame r(false);
    g_phone.focused = false;
    g_phone.overlay = new NotingGame;
    for (const uint32_t gap : {500u, 33u, 50u, 101u, 4000u}) {
      r.Frame({}, gap);
      PhoneHud::RouteScreen();
    }
    const std::vector<NotingGame::Step>& steps = NotingGame::Steps();
    ASSERT_EQ(steps.size(), 5u);
    const float expected[] = {20, 33, 50, 100, 100};
    for (size_t i = 0; i < steps.size(); ++i) {
      EXPECT_EQ(steps[i].elapsedMs, expected[i]) << "step " << i;
    }
    // The game's clock is the low 32 bits of the tick count.
    EXPECT_EQ(steps.back().nowMs, static_cast<uint32_t>(Platform::TickCount64()));
    // Unfocused, the game reads no keys at all.
    const games::GameInput none{};
    // Compared as raw bytes against an empty input, which covers every field at once.
    EXPECT_EQ(std::memcmp(&steps.back().input, &none, sizeof none), 0);
  });
}

TEST(RunningGame, IsClippedToTheScreenAndFittedIntoIt) {
  OSTRELLE_IN_RESET_PROCESS([] {
    RouterGame r;
    // The canvas's corner goes to (100, 50) and each point takes 2 pixels, so the 320 by 480
    // screen covers 640 by 960 and ends at 50 + 960 = 1010.
    PhoneCanvas::SetTransform(100, 50, 2);
    g_phone.overlay = new NotingGame;
    r.Frame();
    PhoneHud::RouteScreen();
    const sim::DisplayList list = r.List();
    ASSERT_GE(list.items.size(), 2u);
    EXPECT_TRUE(testsupport::FindRect(list, 100, 50, 640, 960)) << "the screen cleared to black first";
    // The game draws its rectangle after the clear, so the last item is its own and carries the
    // clipping that was in force during its step.
    const sim::DrawItem& drawn = list.items.back();
    EXPECT_TRUE(drawn.scissorOn);
    EXPECT_EQ(drawn.scissor.left, 100);
    EXPECT_EQ(drawn.scissor.bottom, 1010);
    // 640 by 960 pixels take the 448 by 672 playfield at 1.4285, which fills it exactly.
    EXPECT_NEAR(games::CurrentPlayfield().scale, 640.0f / 448.0f, 1e-4);
    EXPECT_NEAR(games::CurrentPlayfield().originX, 100, 1e-3);
  });
}

// The router destroys a game whose step answers false and clears the pointer. The second frame
// proves it: the count of steps stays at 1 and the screen beneath is drawn once again.
TEST(RunningGame, AFalseStepEndsItAndItIsNeverSteppedAgain) {
  OSTRELLE_IN_RESET_PROCESS([] {
    RouterGame r;
    g_phone.overlay = new NotingGame;
    NotingGame::Answer() = false;
    r.Frame();
    PhoneHud::RouteScreen();
    EXPECT_EQ(g_phone.overlay, nullptr);
    EXPECT_EQ(NotingGame::Destroyed(), 1);
    r.Frame();
    ScreenDraws().clear();
    PhoneHud::RouteScreen();
    EXPECT_EQ(NotingGame::Steps().size(), 1u);
    EXPECT_EQ(ScreenDraws().size(), 1u) << "the screen beneath is back";
  });
}

TEST(RunningGame, RingingPausesItAndTheStepAfterIsAtMost100) {
  OSTRELLE_IN_RESET_PROCESS([] {
    RouterGame r;
    // An empty view is enough, as only the game's steps are of interest here.
    PhoneScreens::SetRinging([] {});
    g_phone.overlay = new NotingGame;
    r.Frame();
    PhoneHud::PaintScreen();
    g_phone.ringing = true;
    for (int i = 0; i < 30; ++i) {
      r.Frame();
      PhoneHud::PaintScreen();
    }
    g_phone.ringing = false;
    r.Frame();
    PhoneHud::PaintScreen();
    // One step before the alarm and one after it; none of the 30 frames in between reached the
    // game.
    ASSERT_EQ(NotingGame::Steps().size(), 2u);
    // The whole time of ringing lies between the two steps, and the limit cuts it to 100.
    EXPECT_EQ(NotingGame::Steps()[1].elapsedMs, 100);
    EXPECT_EQ(NotingGame::Destroyed(), 0);
  });
}

// While a call slides in, the screen beneath is still painted as a picture. The game has to be
// gone by then, or it would be stepped once more under the call.
TEST(RunningGame, ACallEndsItBeforeTheScreenSlidesAway) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    RouterGame r;
    static int calls = 0;
    PhoneScreens::SetInCall([] { ++calls; });
    g_phone.overlay = new NotingGame;
    r.Frame();
    PhoneHud::PaintScreen();
    g_phone.inCall = true;
    // The slide counts from this tick, so the next paint falls into its first moments, the case
    // this test is about.
    g_phone.callShownTick = Platform::TickCount64();
    r.Frame();
    PhoneHud::PaintScreen();
    EXPECT_EQ(NotingGame::Steps().size(), 1u) << "not stepped under the sliding call";
    EXPECT_EQ(NotingGame::Destroyed(), 1);
    EXPECT_EQ(g_phone.overlay, nullptr);
    EXPECT_EQ(calls, 1);
  });
}

// [SECTION] The in-call slide

TEST(Painter, TheCallSlidesUpOverTheDarkenedScreenIn300Milliseconds) {
  // The slide is measured from callShownTick. After 150 of 300 ms the call still lies 480 * 0.125
  // = 60 points low, and the screen beneath stays where it is, drawn once and as a picture.
  OSTRELLE_IN_RESET_PROCESS([] {
    RouterGame r;
    PhoneScreens::SetInCall([] { PhoneCanvas::FillRect(0, 0, 320, 480, 0xFF203040); });
    g_phone.screen = ScreenId::Settings;
    r.Frame();
    g_phone.inCall = true;
    g_phone.callShownTick = Platform::TickCount64();
    r.Frame({}, 150);  // halfway: 0.875 of the way up
    ScreenDraws().clear();
    PhoneHud::PaintScreen();
    sim::DisplayList list = r.List();
    ASSERT_EQ(ScreenDraws().size(), 1u);
    EXPECT_TRUE(ScreenDraws()[0].picture);
    EXPECT_TRUE(testsupport::FindRect(list, 0, 0, 320, 480)) << "the screen beneath, unmoved";
    const sim::DrawItem* call = testsupport::FindRect(list, 0, 60, 320, 480);
    ASSERT_NE(call, nullptr);
    EXPECT_EQ(call->colour, 0xFF203040u);
    EXPECT_TRUE(g_phone.inCall);
    // Together 300 ms, the end of the slide. The screen beneath is now covered completely and no
    // longer painted.
    r.Frame({}, 150);
    ScreenDraws().clear();
    PhoneHud::PaintScreen();
    EXPECT_TRUE(ScreenDraws().empty()) << "once up, the call alone";
    EXPECT_TRUE(testsupport::FindRect(r.List(), 0, 0, 320, 480));
  });
}

// [SECTION] The boot animation

struct BootCase {
  // The time in units of the 14000 that make up the whole animation, and the filled share of the
  // bar from 0 to 1.
  float t, v;
};

class BootProgress : public ::testing::TestWithParam<BootCase> {};

// The bar stays empty up to 3000 and is full from 12900 on, before the animation ends. Between two
// keyframes the value is worked out: 3250 lies midway from 3000 to 3500, and 0.03 is half of 0.06.
TEST_P(BootProgress, FollowsTheKeyframes) {
  EXPECT_NEAR(PhoneShell::BootProgress(GetParam().t), GetParam().v, 1e-5) << "at " << GetParam().t;
}

INSTANTIATE_TEST_SUITE_P(Table, BootProgress,
                         ::testing::Values(BootCase{0, 0}, BootCase{2999, 0}, BootCase{3000, 0}, BootCase{3250, 0.03f},
                                           BootCase{3500, 0.06f}, BootCase{5100, 0.29f}, BootCase{5900, 0.31f},
                                           BootCase{7300, 0.5f}, BootCase{7500, 0.50625f},
                                           BootCase{12300, 0.96f}, BootCase{12899, 0.99999955f},
                                           BootCase{12900, 1}, BootCase{13900, 1}));

TEST(BootScreen, IsStretchedToTheStartupSecondsAndItsBarFills) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    RouterGame r;
    testsupport::WriteFile(r.dir / "ostrelle-phone.ini", "[Features]\nStartupSeconds=7\n");
    PhoneSettings::Load(r.dir.Path());
    r.Frame();
    g_phone.bootTick = Platform::TickCount64();
    // 3.65 s of 7 are 7300 units of 14000: the bar is half full.
    r.Frame({}, 3650);
    EXPECT_TRUE(PhoneShell::IsBooting());
    PhoneHud::RouteScreen();
    const sim::DisplayList list = r.List();
    const sim::DrawItem* line = nullptr;
    // The bar is found by its place, a white line one point high that starts at (101, 280),
    // because its width is what is being measured.
    for (const sim::DrawItem& item : list.items) {
      if (item.op == sim::DrawOp::Rect && Near(item.x[0], 101) && Near(item.y[0], 280) && Near(item.y[1], 281) &&
          (item.colour & 0xFFFFFF) == 0xFFFFFF) {
        line = &item;
      }
    }
    ASSERT_NE(line, nullptr);
    // Half of the full width of 118.
    EXPECT_NEAR(line->x[1] - line->x[0], 59, 0.01f);
    EXPECT_EQ(line->colour >> 24, 153u) << "the white line at 0.6 of the bar's opacity";
    // 3650 + 3350 = 7000 ms, the startup time from the settings; the end itself no longer counts
    // as booting.
    r.Frame({}, 3350);
    EXPECT_FALSE(PhoneShell::IsBooting()) << "over after 7 s";
  });
}

TEST(BootScreen, WithStartupOffThereIsNoneOnlyTheFadeFromBlack) {
  OSTRELLE_IN_RESET_PROCESS([] {
    RouterGame r;
    testsupport::WriteFile(r.dir / "ostrelle-phone.ini", "[Features]\nStartup=0\n");
    PhoneSettings::Load(r.dir.Path());
    r.Frame();
    // Off first, so that the toggle switches the phone on.
    PhoneStore::Get().power = false;
    PhoneShell::TogglePower();
    EXPECT_FALSE(PhoneShell::IsBooting());
    r.Frame({}, 225);
    ScreenDraws().clear();
    PhoneHud::PaintScreen();
    ASSERT_EQ(ScreenDraws().size(), 1u);
    EXPECT_EQ(ScreenDraws()[0].screen, ScreenId::Lock);
    const sim::DisplayList list = r.List();
    // The fade lies over everything else, so it is the last item drawn.
    const sim::DrawItem& fade = list.items.back();
    EXPECT_TRUE(testsupport::FindRect(list, 0, 0, 320, 480));
    // The alpha is 255 * 0.125, cut down to 31, which is 0x1F.
    EXPECT_EQ(fade.colour, 0x1F000000u) << "halfway through 450 ms: 1 - ease(0.5) of black";
    r.Frame({}, 225);
    PhoneHud::PaintScreen();
    // At 450 ms a fade would have no alpha left but could still be drawn. A last item that can be
    // seen shows that it is really left out.
    EXPECT_NE(r.List().items.back().colour >> 24, 0u) << "not a fade any more";
  });
}

// [SECTION] The overlays

TEST(RingerOverlay, ShowsTheVolumeAsTenBarsThenFades) {
  // The overlay's age is counted from ringerTick: 600 ms is within the time it stands in full, 600
  // + 850 = 1450 lies in the fade, and 150 more reach the 1600 at which nothing is drawn.
  OSTRELLE_IN_RESET_PROCESS([] {
    RouterGame r;
    r.Frame();
    PhoneStore::Get().volume = 7;
    g_phone.ringerKind = 0;
    g_phone.ringerTick = Platform::TickCount64();
    r.Frame({}, 600);
    PhoneHud::RingerOverlay();
    sim::DisplayList list = r.List();
    int lit = 0, dark = 0;
    for (int i = 0; i < 10; ++i) {
      // The bars are 9 points wide and 12 apart, which leaves a gap of 3. All ten are there at
      // every volume; only their colour tells how many are lit.
      const sim::DrawItem* bar = testsupport::FindRect(list, 101 + 12.0f * i, 260, 9, 12);
      ASSERT_NE(bar, nullptr) << i;
      lit += bar->colour == 0xFFFFFFFF;
      dark += bar->colour == 0xC8404040;
    }
    EXPECT_EQ(lit, 7);
    EXPECT_EQ(dark, 3);
    r.Frame({}, 850);  // 1450 ms: halfway out
    PhoneHud::RingerOverlay();
    list = r.List();
    EXPECT_EQ(testsupport::FindRect(list, 85, 150, 150, 150)->colour, 0x64000000u);
    r.Frame({}, 150);
    PhoneHud::RingerOverlay();
    EXPECT_TRUE(r.List().items.empty()) << "gone at 1.6 s";
  });
}

TEST(RingerOverlay, ShowsTheBellStruckThroughWhenSilent) {
  OSTRELLE_IN_RESET_PROCESS([] {
    RouterGame r;
    r.Frame();
    // The only slanted shape the overlay draws is the stroke through the bell, so the number of
    // quads is 0 for the loud kind and 1 for the silent one.
    for (const auto& [kind, text, strikes] : {std::tuple{1, "Ring", 0}, std::tuple{2, "Silent", 1}}) {
      g_phone.ringerKind = kind;
      g_phone.ringerTick = Platform::TickCount64();
      r.Frame({}, 500);
      PhoneHud::RingerOverlay();
      const sim::DisplayList list = r.List();
      EXPECT_TRUE(testsupport::FindText(list, text)) << text;
      EXPECT_EQ(testsupport::Count(list, sim::DrawOp::Quad), strikes) << text;
    }
  });
}

TEST(Painter, DarkensForDimLightAndDimmingAndFadesTheDisplay) {
  OSTRELLE_IN_RESET_PROCESS([] {
    RouterGame r;
    r.Frame();
    // Paints a frame and collects the alphas of the black rectangles that can be seen through, in
    // drawing order. Opaque black is left out, as it is a background and not a veil.
    const auto veils = [&] {
      PhoneHud::PaintScreen();
      std::vector<uint32_t> alphas;
      for (const sim::DrawItem& item : r.List().items) {
        if (item.op == sim::DrawOp::Rect && item.colour >> 24 != 0xFF && (item.colour & 0xFFFFFF) == 0) {
          alphas.push_back(item.colour >> 24);
        }
      }
      return alphas;
    };
    EXPECT_TRUE(veils().empty());
    g_phone.lightR = g_phone.lightG = g_phone.lightB = 0.35f;  // 0.25 of the way: 0.165 dark
    g_phone.dim = 0.5f;
    // The poor light gives 0.165 * 255, cut down to 42, and the dimming adds a veil of its own;
    // the two are not merged into one.
    EXPECT_EQ(veils(), (std::vector<uint32_t>{42, 75}));
    // With automatic brightness off the light no longer darkens the screen. The light stays at
    // 0.35, so the next check would otherwise find a second veil.
    PhoneStore::Get().values["autobright"] = "0";
    g_phone.dim = 0.0f;
    g_phone.screenOff = true;
    g_phone.screenOffTick = Platform::TickCount64();
    r.Frame({}, 110);  // halfway through 220 ms
    // Going dark at half time: 0.875 * 255, cut down to 223.
    EXPECT_EQ(veils(), (std::vector<uint32_t>{223}));
    g_phone.screenOff = false;
    g_phone.wakeTick = Platform::TickCount64();
    r.Frame({}, 150);
    // Waking takes 300 ms, longer than going dark. At half of it 0.125 of the black is left, 31,
    // and after the other half no veil is drawn.
    EXPECT_EQ(veils(), (std::vector<uint32_t>{31}));
    r.Frame({}, 150);
    EXPECT_TRUE(veils().empty());
  });
}

// [SECTION] No allocation per frame

TEST(Painter, AFrameAllocatesNothingOnceWarm) {
  OSTRELLE_IN_RESET_PROCESS([] {
    RouterGame r(false);
    // The fixture's own screens add a note to a growing list at every draw, and that would be
    // counted as the painter's allocation.
    PhoneScreens::Reset();  // the placeholders
    PhoneSettings::Load(r.dir.Path());  // the home placeholder lists the settings' apps
    PhoneUi::ShowToast("A toast over the screens while they change");
    // Home and an app in turn, each change animated, with the volume overlay and the power
    // slider up: the first pass grows every list and buffer, the second is counted.
    const auto pass = [&](bool counted) {
      uint64_t allocations = 0;
      for (int frame = 0; frame < 60; ++frame) {
        r.Frame({160, 300, false, false, false, 0});
        if (frame % 15 == 0) PhoneShell::GoToScreen(frame % 30 ? ScreenId::Home : ScreenId::Settings);
        g_phone.ringerTick = frame % 20 == 0 ? Platform::TickCount64() : g_phone.ringerTick;
        g_phone.powerSliderShown = frame > 40;
        // Only the painting lies between the two readings. The fixture's frame and the change of
        // screen may allocate without failing the test.
        const uint64_t before = AllocationCounter::Count();
        PhoneHud::PaintScreen();
        allocations += AllocationCounter::Count() - before;
      }
      if (counted) {
        EXPECT_EQ(allocations, 0u);
      }
    };
    pass(false);
    // It repeats the first pass exactly, so whatever it needs has already grown to size; an
    // allocation here is one that would come back in every round.
    pass(true);
  });
}

}  // namespace
