// The lock screen: the game's time and weekday, the knob let go on either side of 0.92 of
// its track, where an unlock leads and when it clicks, the spring back; and in sessions the
// knob dragged with the mouse, to the end and short of it.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "data/PhoneSettings.h"
#include "data/PhoneStore.h"
#include "phone/shell/PhoneShell.h"
#include "phone/shell/ScreenPainter.h"
#include "tests/native/ProcessState.h"
#include "tests/native/phone/shell/PhoneSession.h"
#include "tests/native/phone/shell/RouterFixtures.h"

using testsupport::FindBox;
using testsupport::FindText;
using testsupport::Near;
using testsupport::PhoneSession;
using testsupport::RouterGame;

namespace {

// The router's fixture with the real lock screen showing.
struct LockGame : RouterGame {
  LockGame() {
    PhoneScreens::Set(ScreenId::Lock, nullptr);
    g_phone.screen = ScreenId::Lock;
  }
  sim::DisplayList Draw(const testsupport::Pointer& pointer = {}) {
    Frame(pointer);
    PhoneHud::PaintScreen();
    return List();
  }
};

TEST(LockScreen, ShowsTheGamesTimeOnA24HourDialAndTheWeekday) {
  OSTRELLE_IN_RESET_PROCESS([] {
    LockGame l;
    l.game.World().SetGameClock(5, 7, 4);
    sim::DisplayList list = l.Draw();
    const sim::DrawItem* time = FindText(list, "07:04");
    ASSERT_TRUE(time);
    EXPECT_EQ(time->font.style, 3) << "the big numbers' font";
    EXPECT_TRUE(Near(time->y[0], 26));
    ASSERT_TRUE(FindText(list, "Thursday"));
    EXPECT_TRUE(FindText(list, "slide to unlock"));
    EXPECT_TRUE(FindBox(list, sim::DrawOp::Rect, 22, 410, 70, 44)) << "the knob at rest";
    l.game.World().SetGameClock(1, 23, 59);
    list = l.Draw();
    EXPECT_TRUE(FindText(list, "23:59"));
    EXPECT_TRUE(FindText(list, "Sunday"));
  });
}

struct ReleaseCase {
  const char* name;
  float slide;  // where the knob was let go
  ScreenId returnScreen;
  bool silent, lockSounds;
  ScreenId screen;  // afterwards
  size_t clicks;
};

const ReleaseCase kReleases[] = {
    {"at 0.92 it stays locked", 0.92f, ScreenId::Notes, false, true, ScreenId::Lock, 0},
    {"at 0.93 it opens the screen it locked on", 0.93f, ScreenId::Notes, false, true, ScreenId::Notes, 1},
    {"locked from the lock screen itself it opens home", 0.93f, ScreenId::LockAlt, false, true, ScreenId::Home, 1},
    {"silent, without the click", 1.0f, ScreenId::Maps, true, true, ScreenId::Maps, 0},
    {"with the lock sounds off, without the click", 1.0f, ScreenId::Maps, false, false, ScreenId::Maps, 0},
};

class Release : public ::testing::TestWithParam<ReleaseCase> {};

TEST_P(Release, PastTheMarkUnlocks) {
  const ReleaseCase c = GetParam();
  OSTRELLE_IN_RESET_PROCESS([c] {
    LockGame l;
    PhoneStore::Get().silent = c.silent;
    if (!c.lockSounds) PhoneStore::Get().values["locksounds"] = "0";
    g_phone.returnScreen = c.returnScreen;
    l.Draw();
    // The knob was dragged to the mark, and the button is up.
    g_phone.lockDragging = true;
    g_phone.lockSlide = c.slide;
    const sim::DisplayList list = l.Draw();
    EXPECT_FALSE(g_phone.lockDragging);
    EXPECT_EQ(g_phone.screen, c.screen);
    EXPECT_EQ(l.game.Audio().WaveOutPlays().size(), c.clicks);
    if (c.screen == ScreenId::Lock) {
      EXPECT_LT(g_phone.lockSlide, c.slide) << "springing back";
      return;
    }
    EXPECT_EQ(g_phone.lockSlide, 0.0f);
    EXPECT_FALSE(FindText(list, "slide to unlock")) << "nothing more drawn in the frame it unlocks";
    EXPECT_EQ(Shell().transition.kind, PhoneShell::kUnlock);
  });
}

INSTANTIATE_TEST_SUITE_P(Table, Release, ::testing::ValuesIn(kReleases), testsupport::RowName<ReleaseCase>);

TEST(LockScreen, TheKnobSpringsBackAndRestsAtZero) {
  OSTRELLE_IN_RESET_PROCESS([] {
    LockGame l;
    g_phone.lockSlide = 0.5f;
    l.Draw();
    EXPECT_NEAR(g_phone.lockSlide, 0.5f * std::exp(-14.0f / 30.0f), 1e-5f);
    // The caption fades as the knob leaves: gone from 0.4 on (0.7 springs to 0.44 first).
    g_phone.lockSlide = 0.7f;
    EXPECT_FALSE(FindText(l.Draw(), "slide to unlock"));
    for (int frame = 0; frame < 30; ++frame) l.Draw();
    EXPECT_EQ(g_phone.lockSlide, 0.0f);
  });
}

// [SECTION] Sessions

std::function<void(sim::SimGame&)> LockScreenCursorAt(float x, float y) {
  return [x, y](sim::SimGame&) { InputCapture::SetCursor(PhoneCanvas::ToScreenX(x), PhoneCanvas::ToScreenY(y)); };
}

struct SlideCase {
  const char* name;
  float to;  // where the pointer lets go, in points
  bool unlocks;
};

const SlideCase kSlides[] = {
    {"dragged to the end it unlocks onto home", 300, true},
    {"let go short of the mark it springs back", 230, false},
};

class Slide : public ::testing::TestWithParam<SlideCase> {};

// Fresh game processes stay where a session starts the whole plug-in (its start-up, the trainer's
// hooks, the maps thread).
TEST_P(Slide, TheKnobFollowsTheMouse) {
  const SlideCase c = GetParam();
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([c] {
    PhoneSession s;
    std::string error;
    // The phone opens locked and is up after half a second.
    ASSERT_TRUE(s.game.Input().LoadScript("5 press P\n32 button left down\n40 button left up", error));
    s.PlayTo(40, {{31, LockScreenCursorAt(57, 432)}, {34, LockScreenCursorAt(150, 432)}, {36, LockScreenCursorAt(c.to, 432)}});
    EXPECT_EQ(g_phone.screen, ScreenId::Lock);
    EXPECT_NEAR(g_phone.lockSlide, std::min((c.to - 57) / 206, 1.0f), 0.01f) << "held where the pointer is";
    s.PlayTo(42);
    EXPECT_EQ(g_phone.screen, c.unlocks ? ScreenId::Home : ScreenId::Lock);
    if (!c.unlocks) {
      EXPECT_LT(g_phone.lockSlide, 0.8f);
    }
    EXPECT_TRUE(s.game.Faults().empty());
  });
}

INSTANTIATE_TEST_SUITE_P(Table, Slide, ::testing::ValuesIn(kSlides), testsupport::RowName<SlideCase>);

}  // namespace
