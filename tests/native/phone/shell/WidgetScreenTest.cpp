// The screen built from the widget kit: drawn by the router in a session,
// with the HUD's frame time and an emptied keyboard target each frame; and its frames,
// scrolling through fifty rows under the status bar with a toast up, allocate nothing once
// the lists and buffers have grown (counted in a game without a device, whose simulated
// twin would log its scissor calls as text).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "benchmarks/AllocationCounter.h"
#include "phone/kit/PhoneUi.h"
#include "phone/shell/PhoneScreens.h"
#include "phone/shell/WidgetScreen.h"
#include "tests/native/ProcessState.h"
#include "tests/native/phone/shell/PhoneSession.h"
#include "tests/native/phone/shell/WidgetFixtures.h"

namespace {

bool WidgetScreenHas(const std::vector<std::string>& texts, const std::string& wanted) {
  return std::find(texts.begin(), texts.end(), wanted) != texts.end();
}

// Fresh game processes stay where a session starts the whole plug-in (its start-up, the trainer's
// hooks, the maps thread).
TEST(WidgetScreen, IsDrawnByTheRouterInAScreensPlace) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    // In the lock screen's place, where the phone opens; the sample then takes the Settings
    // screen's number, and is drawn there too.
    PhoneScreens::Set(ScreenId::Lock, WidgetScreen::Draw);
    PhoneScreens::Set(ScreenId::Settings, WidgetScreen::Draw);
    testsupport::PhoneSession s;
    std::string error;
    ASSERT_TRUE(s.game.Input().LoadScript("5 press P\n15 press P\n25 press P", error));
    s.PlayTo(30);
    ASSERT_TRUE(g_phone.out);
    const std::vector<std::string> texts = testsupport::Texts(s.game.Draw().List());
    EXPECT_TRUE(WidgetScreenHas(texts, "Widgets"));
    EXPECT_TRUE(WidgetScreenHas(texts, "iFruit"));
    EXPECT_TRUE(WidgetScreenHas(texts, "12:00 PM")) << "the status bar's clock";
    // The HUD hands the widgets the frame's time and takes the keyboard back each frame.
    EXPECT_NEAR(g_phone.frameDelta, 0.033f, 1e-4);
    EXPECT_EQ(g_phone.keyboardTarget.text, nullptr);
    EXPECT_TRUE(s.game.Faults().empty());
  });
}

TEST(WidgetScreen, AFrameOfItsScrollingListAllocatesNothingOnceTheListsHaveGrown) {
  OSTRELLE_IN_RESET_PROCESS([] {
    testsupport::WidgetGame w(false);
    PhoneUi::ShowToast("A toast over the list while it scrolls, long enough for two lines of the toast's box");
    // Down the list a wheel step every other frame and back up: the first pass grows every
    // list and buffer to the largest frame, the second is counted.
    const auto pass = [&](bool counted) {
      uint64_t allocations = 0;
      for (int frame = 0; frame < 120; ++frame) {
        const int wheel = frame % 2 ? 0 : frame < 60 ? -1 : 1;
        w.Frame({160, 300, false, false, false, wheel});
        const uint64_t before = AllocationCounter::Count();
        WidgetScreen::Draw();
        allocations += AllocationCounter::Count() - before;
      }
      if (counted) {
        EXPECT_EQ(allocations, 0u);
      }
    };
    pass(false);
    const float far = g_phone.scrollLimit[g_phone.screen];
    EXPECT_GT(far, 1500.0f) << "fifty rows and the rest";
    PhoneUi::ShowToast("A toast over the list while it scrolls, long enough for two lines of the toast's box");
    pass(true);
    EXPECT_GT(w.List().items.size(), 100u);
  });
}

}  // namespace
