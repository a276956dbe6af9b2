// The shell as the player meets it, in sessions of the simulated game played from input
// scripts: typed keys into a field and Escape's order; a mini-game that keeps the phone
// focused and takes no click beside the screen; the power slider; the handset's buttons; and
// a walk through the screens (slide to unlock, open an app from its icon, go back home) with
// each transition checked frame by frame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/PhoneStore.h"
#include "host/InputCapture.h"
#include "phone/kit/PhoneCanvas.h"
#include "phone/shell/PhoneScreens.h"
#include "phone/shell/PhoneShell.h"
#include "phone/shell/ShellGlobals.h"
#include "tests/native/phone/shell/PhoneSession.h"
#include "tests/native/phone/shell/RouterFixtures.h"

using testsupport::LinesBeginning;
using testsupport::PhoneSession;
using testsupport::NotingGame;

namespace {

// The player puts the cursor on a canvas point.
std::function<void(sim::SimGame&)> ShellSessionCursorAt(float x, float y) {
  return [x, y](sim::SimGame&) { InputCapture::SetCursor(PhoneCanvas::ToScreenX(x), PhoneCanvas::ToScreenY(y)); };
}

std::vector<std::string> ShellSessionTexts(sim::SimGame& game) { return testsupport::Texts(game.Draw().List()); }

bool ShellSessionHas(const std::vector<std::string>& texts, const std::string& wanted) {
  return std::find(texts.begin(), texts.end(), wanted) != texts.end();
}

// [SECTION] Typed keys

// A field the lock screen's place registers every frame, and what it saw of Enter.
struct ShellSessionField {
  std::string text;
  int32_t maxLength = 20;
  bool digitsOnly = false;
  int enters = 0, arrows = 0;
};
ShellSessionField g_field;

void FieldScreen() {
  g_phone.keyboardTarget = KeyboardTarget{&g_field.text, g_field.maxLength, g_field.digitsOnly};
  g_field.enters += g_phone.enterPressed;
  g_field.arrows += g_phone.arrowPressed;
}

struct KeysCase {
  const char* name;
  const char* script;  // after the phone is out at frame 10
  int32_t maxLength;
  bool digitsOnly;
  const char* text;
  size_t clicks;
  int enters, arrows;
  const char* sent = nullptr;  // characters the window receives at frame 15 ("#" would be a script comment)
};

const KeysCase kShellSessionKeys[] = {
    {"letters are typed in", "12 type Hi there", 20, false, "Hi there", 8, 0, 0},
    {"a digits-only field takes digits, star and hash", "12 type 5a5*b", 20, true, "55*#1", 5, 0, 0, "x#1"},
    {"a full field takes no more, without a click", "12 type abcdef", 4, false, "abcd", 4, 0, 0},
    {"backspace takes the last one off", "12 type abc\n14 press Backspace", 20, false, "ab", 4, 0, 0},
    {"backspace on nothing does not click", "12 press Backspace", 20, false, "", 0, 0, 0},
    {"Enter and the arrows are flagged, not typed", "12 press Enter\n14 press Up\n16 press Down", 20, false, "", 0, 1, 2},
};

class Keys : public ::testing::TestWithParam<KeysCase> {};

// Fresh game processes stay where a session starts the whole plug-in (its start-up, the trainer's
// hooks, the maps thread).
TEST_P(Keys, ReachTheFieldRegisteredLastFrame) {
  const KeysCase c = GetParam();
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([c] {
    PhoneScreens::Set(ScreenId::Lock, FieldScreen);
    g_field.maxLength = c.maxLength;
    g_field.digitsOnly = c.digitsOnly;
    PhoneSession s;
    std::string error;
    ASSERT_TRUE(s.game.Input().LoadScript(std::string("5 press P\n") + c.script, error)) << error;
    constexpr uint32_t kWmChar = 0x0102;
    s.PlayTo(20, {{15, [c](sim::SimGame& g) {
                     for (const char* k = c.sent; k && *k; ++k) g.Input().Send(kWmChar, static_cast<unsigned char>(*k));
                   }}});
    EXPECT_EQ(g_field.text, c.text);
    EXPECT_EQ(s.game.Audio().WaveOutPlays().size(), c.clicks) << "a click for each change";
    EXPECT_EQ(g_field.enters, c.enters);
    EXPECT_EQ(g_field.arrows, c.arrows);
  });
}

INSTANTIATE_TEST_SUITE_P(Table, Keys, ::testing::ValuesIn(kShellSessionKeys), testsupport::RowName<KeysCase>);

// What Escape closes, first match wins; the phone itself is the last.
struct EscapeCase {
  const char* name;
  bool homeEdit, slider, game;
  bool out;  // afterwards
};

const EscapeCase kEscapes[] = {
    {"home editing ends first", true, true, true, true},
    {"then the power slider", false, true, true, true},
    {"then the running game", false, false, true, true},
    {"then the phone goes away", false, false, false, false},
};

class Escape : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(Escape, ClosesTheFirstThingOpenAndLeavesLaterKeysForTheNextFrame) {
  const EscapeCase c = GetParam();
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([c] {
    NotingGame::ResetCounts();  // its answer too: a game told to end would leave before Escape
    PhoneScreens::Set(ScreenId::Lock, FieldScreen);
    PhoneSession s;
    std::string error;
    ASSERT_TRUE(s.game.Input().LoadScript("5 press P\n12 press Escape\n12 type x", error)) << error;
    s.PlayTo(12, {{11, [c](sim::SimGame&) {
                     g_phone.homeEdit = c.homeEdit;
                     g_phone.powerSliderShown = c.slider;
                     if (c.game) g_phone.overlay = new NotingGame;
                   }}});
    s.PlayTo(13);
    EXPECT_EQ(g_phone.out, c.out);
    EXPECT_FALSE(g_phone.homeEdit);
    EXPECT_EQ(g_phone.powerSliderShown, c.slider && c.homeEdit);
    EXPECT_EQ(g_phone.overlay != nullptr, c.game && (c.homeEdit || c.slider));
    EXPECT_EQ(g_field.text, "") << "the x waits for the next frame";
    if (c.homeEdit) {
      EXPECT_EQ(LinesBeginning(s.Log(), "phone: home screen arranged"), 1);
    }
    s.PlayTo(14);
    // A game still running covers the field, which then takes no keys.
    if (c.out && !g_phone.overlay) {
      EXPECT_EQ(g_field.text, "x");
    }
  });
}

INSTANTIATE_TEST_SUITE_P(Table, Escape, ::testing::ValuesIn(kEscapes), testsupport::RowName<EscapeCase>);

// [SECTION] The running game

TEST(RunningGame, EscapeClosesTheGameThenThePhone) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    NotingGame::ResetCounts();
    PhoneSession s;
    std::string error;
    ASSERT_TRUE(s.game.Input().LoadScript("5 press P\n14 press Escape\n18 press Escape", error));
    s.PlayTo(16, {{10, [](sim::SimGame&) { g_phone.overlay = new NotingGame; }}});
    EXPECT_TRUE(g_phone.out);
    EXPECT_EQ(NotingGame::Destroyed(), 1);
    s.PlayTo(20);
    EXPECT_FALSE(g_phone.out);
    EXPECT_EQ(NotingGame::Steps().size(), 4u) << "stepped on frames 10 to 13 only";
  });
}

TEST(RunningGame, KeepsThePhoneFocusedAndTakesNoClickBesideTheScreen) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    NotingGame::ResetCounts();
    PhoneSession s;
    std::string error;
    ASSERT_TRUE(s.game.Input().LoadScript(
        "5 press P\n12 click right\n16 button left down\n20 button left up\n24 button left down", error));
    const auto clicks = [] {
      int held = 0;
      for (const NotingGame::Step& step : NotingGame::Steps()) held += step.input.click;
      return held;
    };
    const std::vector<testsupport::At> at = {{10, [](sim::SimGame&) { g_phone.overlay = new NotingGame; }},
                                {14, testsupport::world::Menu(true)},
                                {15, testsupport::world::Menu(false)},
                                {16, ShellSessionCursorAt(-30, 200)},
                                {24, ShellSessionCursorAt(100, 200)}};
    s.PlayTo(22, at);
    EXPECT_TRUE(g_phone.focused) << "neither the right button nor the menu let it go";
    EXPECT_EQ(clicks(), 0) << "held beside the screen";
    s.PlayTo(30, at);
    EXPECT_GT(clicks(), 0) << "held on the screen";
    EXPECT_EQ(NotingGame::Steps().front().elapsedMs, 20);
  });
}

TEST(RunningGame, TheRightButtonLetsThePhoneGoWithoutAGame) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    PhoneSession s;
    std::string error;
    ASSERT_TRUE(s.game.Input().LoadScript("5 press P\n12 click right", error));
    s.PlayTo(16);
    EXPECT_TRUE(g_phone.out);
    EXPECT_FALSE(g_phone.focused);
  });
}

// [SECTION] The power slider and the handset's buttons

// The power button in canvas points: on the handset's right edge, beside the screen's top.
std::function<void(sim::SimGame&)> CursorOnPower() { return ShellSessionCursorAt(345, 70); }

TEST(PowerSlider, HeldPowerOpensItAndASlidePastTheEndSwitchesOff) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    PhoneSession s;
    std::string error;
    // Once the phone is up, the button held a second opens the slider; the knob dragged to
    // the end switches off.
    ASSERT_TRUE(s.game.Input().LoadScript(
        "5 press P\n32 button left down\n65 button left up\n"
        "70 button left down\n80 button left up",
        error));
    s.PlayTo(66, {{31, CursorOnPower()}});
    ASSERT_TRUE(g_phone.powerSliderShown);
    EXPECT_TRUE(PhoneStore::Get().power);
    EXPECT_TRUE(ShellSessionHas(ShellSessionTexts(s.game), "Cancel"));
    s.PlayTo(76, {{69, ShellSessionCursorAt(57, 66)}, {72, ShellSessionCursorAt(150, 66)}, {74, ShellSessionCursorAt(260, 66)}});
    EXPECT_GT(g_phone.powerSliderPos, 0.92f);
    EXPECT_TRUE(PhoneStore::Get().power) << "held past the end, not yet let go";
    s.PlayTo(82);
    EXPECT_FALSE(g_phone.powerSliderShown);
    EXPECT_FALSE(PhoneStore::Get().power);
  });
}

TEST(PowerSlider, LetGoShortOfTheEndSpringsBackAndCancelHidesIt) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    PhoneSession s;
    std::string error;
    ASSERT_TRUE(s.game.Input().LoadScript(
        "5 press P\n12 button left down\n14 button left up\n20 click left", error));
    s.PlayTo(20, {{10, [](sim::SimGame&) { g_phone.powerSliderShown = true; }},
                  {11, ShellSessionCursorAt(57, 66)},
                  {13, ShellSessionCursorAt(230, 66)},
                  {19, ShellSessionCursorAt(160, 390)}});
    EXPECT_TRUE(g_phone.powerSliderShown);
    EXPECT_LT(g_phone.powerSliderPos, 0.1f) << "springing back";
    EXPECT_GT(g_phone.powerSliderPos, 0.0f);
    s.PlayTo(24);
    EXPECT_FALSE(g_phone.powerSliderShown);
    EXPECT_TRUE(PhoneStore::Get().power);
  });
}

TEST(HandsetButtons, PowerClickedLocksAndHeldWhenOffBootsTheLockScreen) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    PhoneSession s;
    std::string error;
    // The phone rises for about half a second; the player waits for it.
    ASSERT_TRUE(s.game.Input().LoadScript("5 press P\n32 click left\n40 button left down\n72 button left up", error));
    s.PlayTo(36, {{30, [](sim::SimGame&) { g_phone.screen = ScreenId::Notes; }}, {31, CursorOnPower()}});
    EXPECT_EQ(g_phone.screen, ScreenId::Lock) << "a click locks";
    EXPECT_EQ(g_phone.returnScreen, ScreenId::Notes);
    s.PlayTo(74, {{38, [](sim::SimGame&) { PhoneStore::Get().power = false; }}});
    EXPECT_TRUE(PhoneStore::Get().power) << "held a second, it switches on";
    EXPECT_TRUE(PhoneShell::IsBooting());
    EXPECT_FALSE(ShellSessionHas(ShellSessionTexts(s.game), "slide to unlock")) << "the boot animation, not the lock screen yet";
  });
}

TEST(HandsetButtons, TheHomeButtonGoesHomeAndTheSideButtonsSwitch) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    PhoneSession s;
    std::string error;
    ASSERT_TRUE(s.game.Input().LoadScript("5 press P\n32 click left\n46 click left\n52 click left", error));
    const auto onHome = [](sim::SimGame&) {
      const float w = PhoneCanvas::Scale() * 320 / 0.8372f;
      InputCapture::SetCursor(Shell().canvasOriginX - 0.0814f * w + 0.5f * w,
                              Shell().canvasOriginY - 0.12791f * 2 * w + 0.82171f * 2 * w);
    };
    const auto onSide = [](float fraction) {
      return [fraction](sim::SimGame&) {
        const float w = PhoneCanvas::Scale() * 320 / 0.8372f;
        InputCapture::SetCursor(Shell().canvasOriginX - 0.0814f * w + 0.02f * w,
                                Shell().canvasOriginY - 0.12791f * 2 * w + fraction * 2 * w);
      };
    };
    const int32_t volume = PhoneStore::Get().volume;
    // The way home animates for 330 ms, during which no button takes the pointer.
    s.PlayTo(60, {{30, [](sim::SimGame&) { g_phone.screen = ScreenId::Notes; }},
                  {31, onHome},
                  {45, onSide(0.15f)},
                  {51, onSide(0.22f)}});
    EXPECT_EQ(g_phone.screen, ScreenId::Home);
    EXPECT_TRUE(PhoneStore::Get().silent);
    EXPECT_EQ(PhoneStore::Get().volume, std::min(volume + 1, 10));
  });
}

// [SECTION] A walk through the screens

// Which of the three screens a frame shows, by a text each alone draws: the lock screen's
// knob, the home screen's last label (the dock's) and the empty notes list's line.
std::string Showing(sim::SimGame& game) {
  const std::vector<std::string> texts = ShellSessionTexts(game);
  std::string shown;
  const std::pair<const char*, const char*> marks[] = {
      {"Lock", ">"}, {"Home", "Games"}, {"Notes", "No Notes"}};
  for (const auto& [name, mark] : marks) {
    if (ShellSessionHas(texts, mark)) shown += shown.empty() ? name : std::string("+") + name;
  }
  return shown;
}

TEST(Walk, UnlockOpenAnAppAndGoBackHomeEachChangeAnimatedFor330Milliseconds) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    PhoneSession s;
    std::string error;
    // The knob slid to the end and let go, the Notes icon (the grid's eleventh app: the
    // third row's third) clicked, then the handset's home button.
    ASSERT_TRUE(s.game.Input().LoadScript("5 press P\n18 button left down\n22 button left up\n"
                                          "40 click left\n60 click left", error));
    std::vector<std::string> frames;
    std::vector<int32_t> kinds;
    const std::vector<testsupport::At> at = {{17, ShellSessionCursorAt(57, 432)},   // the knob
                                {19, ShellSessionCursorAt(300, 432)},  // the track's end
                                {38, ShellSessionCursorAt(200, 240)},  // Notes
                                {58, [](sim::SimGame&) {   // the home button
                                   const float w = PhoneCanvas::Scale() * 320 / 0.8372f;
                                   InputCapture::SetCursor(Shell().canvasOriginX - 0.0814f * w + 0.5f * w,
                                                           Shell().canvasOriginY - 0.12791f * 2 * w + 0.82171f * 2 * w);
                                 }}};
    for (uint64_t frame = 6; frame < 80; ++frame) {
      s.PlayTo(frame + 1, at);
      frames.push_back(Showing(s.game));
      kinds.push_back(PhoneShell::TransitionRunning() ? Shell().transition.kind : 0);
    }
    // The knob let go and a click land on the frame the button comes up (20, 41, 61); that
    // frame still shows the old screen alone and starts the transition; the nine frames
    // after it (33 to 297 ms) draw both screens; the tenth (330 ms) the new one alone.
    const auto expect = [&](uint64_t click, const char* before, const char* both, const char* after, int32_t kind) {
      EXPECT_EQ(frames[click - 6], before) << "frame " << click;
      for (uint64_t f = click; f < click + 10; ++f) EXPECT_EQ(kinds[f - 6], kind) << "frame " << f;
      for (uint64_t f = click + 1; f < click + 10; ++f) EXPECT_EQ(frames[f - 6], both) << "frame " << f;
      EXPECT_EQ(frames[click + 10 - 6], after) << "frame " << click + 10;
      EXPECT_EQ(kinds[click + 10 - 6], 0);
    };
    // The lock screen and the home screen draw nothing more of themselves in the frame they
    // move on (the unlock's knob, the dock after the Notes icon).
    expect(22, "", "Lock+Home", "Home", PhoneShell::kUnlock);
    expect(41, "", "Home+Notes", "Notes", PhoneShell::kGrowFromIcon);
    expect(61, "Notes", "Home+Notes", "Home", PhoneShell::kShrinkToHome);
    EXPECT_TRUE(s.game.Faults().empty());
  });
}

}  // namespace
