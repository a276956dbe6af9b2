// The HUD draw in a session of the simulated game: while the phone is out it draws the flat
// handset and the routed screen on the canvas (here the draw kit's sample screen in the lock
// screen's place, where the phone opens), the pointer follows the cursor and a click lands
// on the screen's button; away, it draws nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "host/InputCapture.h"
#include "phone/kit/PhoneCanvas.h"
#include "phone/shell/PhoneScreens.h"
#include "phone/shell/PhoneState.h"
#include "phone/shell/SampleScreen.h"
#include "tests/native/phone/shell/PhoneSession.h"

using testsupport::PhoneSession;

namespace {

std::vector<std::string> PhoneHudTexts(sim::SimGame& game) {
  const sim::DisplayList list = game.Draw().List();
  std::vector<std::string> texts;
  for (const sim::DrawItem& item : list.items) {
    if (item.op == sim::DrawOp::Text) texts.emplace_back(list.Text(item));
  }
  return texts;
}

std::vector<std::string> Sprites(sim::SimGame& game) {
  std::vector<std::string> names;
  for (const sim::DrawItem& item : game.Draw().List().items) {
    if (item.op == sim::DrawOp::Sprite) names.emplace_back(item.textureName);
  }
  return names;
}

bool Has(const std::vector<std::string>& list, const std::string& wanted) {
  return std::find(list.begin(), list.end(), wanted) != list.end();
}

// Fresh game processes stay where a session starts the whole plug-in (its start-up, the trainer's
// hooks, the maps thread).
TEST(PhoneHud, DrawsTheHandsetAndTheRoutedScreenWhileThePhoneIsOut) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    PhoneScreens::Set(ScreenId::Lock, SampleScreen::Draw);
    PhoneSession s;
    std::string error;
    ASSERT_TRUE(s.game.Input().LoadScript("5 press P\n20 press P", error));
    s.PlayTo(10);
    ASSERT_TRUE(g_phone.out);
    const std::vector<std::string> sprites = Sprites(s.game);
    EXPECT_TRUE(Has(sprites, "glow"));
    EXPECT_TRUE(Has(sprites, "body"));
    EXPECT_TRUE(Has(sprites, "cursor"));
    EXPECT_TRUE(Has(PhoneHudTexts(s.game), "Draw kit"));
    EXPECT_TRUE(Has(PhoneHudTexts(s.game), "Taps: 0"));
    // The canvas lies on the handset's screen: at 1080 pixels high the handset is 469 wide.
    EXPECT_NEAR(PhoneCanvas::Scale(), 0.8372f * 0.78f * 1080 / 1.79458f / 320, 1e-4);
    // Put away, it slides down out of view, then nothing is drawn.
    s.PlayTo(22);
    EXPECT_FALSE(g_phone.out);
    EXPECT_TRUE(Has(Sprites(s.game), "body"));
    s.PlayTo(45);
    EXPECT_TRUE(s.game.Draw().List().items.empty());
    EXPECT_TRUE(s.game.Faults().empty());
  });
}

TEST(PhoneHud, AClickOnTheScreensButtonLandsThere) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    PhoneScreens::Set(ScreenId::Lock, SampleScreen::Draw);
    PhoneSession s;
    std::string error;
    ASSERT_TRUE(s.game.Input().LoadScript("5 press P\n32 click left\n40 click left", error));
    // Once the phone is up the player puts the cursor on the button (canvas 166 .. 312,
    // 386 .. 424), then away.
    const auto cursorAt = [](float x, float y) {
      return [x, y](sim::SimGame&) { InputCapture::SetCursor(PhoneCanvas::ToScreenX(x), PhoneCanvas::ToScreenY(y)); };
    };
    s.PlayTo(36, {{30, cursorAt(239, 405)}});
    EXPECT_FLOAT_EQ(PhoneCanvas::PointerX(), 239);
    EXPECT_TRUE(Has(PhoneHudTexts(s.game), "Taps: 1"));
    s.PlayTo(44, {{38, cursorAt(100, 405)}});
    EXPECT_TRUE(Has(PhoneHudTexts(s.game), "Taps: 1"));
  });
}

TEST(PhoneHud, AnUnfocusedPhoneSeesNoPointer) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    PhoneSession s;
    std::string error;
    ASSERT_TRUE(s.game.Input().LoadScript("5 press P", error));
    // The game's menu comes and goes: the phone stays out, lowered.
    s.PlayTo(14, {{8, testsupport::world::Menu(true)}, {10, testsupport::world::Menu(false)}});
    ASSERT_TRUE(g_phone.out);
    ASSERT_FALSE(g_phone.focused);
    // Parked far off the screen, where no widget is.
    EXPECT_LT(PhoneCanvas::PointerX(), -5000.0f);
    EXPECT_LT(PhoneCanvas::PointerY(), -5000.0f);
    EXPECT_FALSE(Has(Sprites(s.game), "cursor"));
  });
}

}  // namespace
