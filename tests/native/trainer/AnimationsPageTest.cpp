// The Animations page with the menu open over a game whose animation files list a few
// libraries: the search, a row chosen and played, the play modes as the shortcuts store
// them, the panel's controls on a running clip, the settings' limits, the sequence builder
// and its shortcuts, and the actions that share the page's settings.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/native/GameFileFixtures.h"
#include "tests/native/trainer/AnimationGame.h"
#include "tests/native/trainer/PageGame.h"
#include "tests/native/trainer/TrainerFixture.h"
#include "trainer/actions/AnimationHotkeys.h"
#include "trainer/animation/AnimationSequencer.h"
#include "trainer/animation/AnimationSettings.h"

using testsupport::PageGame;
using testsupport::Step;

namespace {

constexpr int kEnd = 0x23, kBackspace = 0x08;

// ped.ifp with two animations, and anim.img with DANCING and SHORT.
void WriteAnimationFiles(sim::SimGame& game) {
  using fixtures::IfpFile, fixtures::ImgFile, fixtures::Text;
  const std::string folder = game.Process().GameDir();
  std::filesystem::create_directories(folder + "anim");
  testsupport::WriteFile(folder + "anim/ped.ifp", Text(IfpFile({{"IDLE_stance"}, {"WALK_player"}})));
  testsupport::WriteFile(folder + "anim/anim.img",
                         ImgFile({{"DANCING.ifp", IfpFile({{"DAN_LOOP_A"}, {"dnce_M_a"}})},
                                  {"SHORT.ifp", IfpFile({{"a"}, {"b"}, {"c"}})}}));
}

struct AnimationsPage : PageGame {
  AnimationsPage()
      : PageGame("Animations", [](sim::SimGame& game) {
          WriteAnimationFiles(game);
          game.Animation().AddLibrary("SHORT", {{"a", 0.5f}, {"b", 0.5f}, {"c", 0.5f}}, true);
          game.SetFrameTime(100);
        }) {
    // The page's height is known from its first frame on: then the wheel scrolls it.
    game.RunFrames(2);
  }
  const std::string& Status() { return AnimationSequencer::StatusText(); }
  // A click, and the game's next frame, whose tick acts on what the click asked for.
  void Press(const char* label) {
    Click(label);
    game.RunFrame();
  }
  // The combo's popup lays its items out unseen in its first frame.
  void Choose(const char* mode) {
    Click("On Play");
    game.RunFrame();
    Click(mode);
  }
  // The page scrolled by the wheel over its panel: down for a negative count of notches.
  void Scroll(int notches) {
    const ImGuiWindow* window = Window();
    MoveTo(window->Pos.x + window->Size.x * 0.6f, window->Pos.y + window->Size.y * 0.6f);
    // A message carries at most 273 notches in its 16 bits.
    for (int left = notches; left != 0;) {
      const int step = std::clamp(left, -200, 200);
      const uintptr_t delta = static_cast<uint16_t>(static_cast<int16_t>(step * WindowMessage::WheelDelta));
      game.Input().Send(WindowMessage::MouseWheel, delta << 16);
      left -= step;
    }
    game.RunFrame();
    game.RunFrame();
  }
};

// Fresh game processes stay where the trainer's singletons, built once a run, and the hooks it
// patches into the game's code last as long as the process.
TEST(AnimationsPage, TheSearchKeepsRowsContainingItInAnyCase) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    AnimationsPage page;
    EXPECT_TRUE(page.Has("ped / IDLE_stance"));
    page.Click("##g_animFilter");
    page.Type("dan");
    EXPECT_TRUE(page.Has("DANCING / DAN_LOOP_A"));
    EXPECT_TRUE(page.Has("DANCING / dnce_M_a"));
    EXPECT_FALSE(page.Has("ped / IDLE_stance"));
    EXPECT_FALSE(page.Has("SHORT / a"));
    page.Type("zz");
    EXPECT_FALSE(page.Has("DANCING / DAN_LOOP_A"));
  });
}

TEST(AnimationsPage, AChosenRowPlaysAndThePanelControlsItsClip) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    AnimationsPage page;
    page.Click("DANCING / dnce_M_a");
    EXPECT_STREQ(AnimationSettings::Get().library, "DANCING");
    EXPECT_STREQ(AnimationSettings::Get().animation, "dnce_M_a");
    page.Choose("Loop full clip");
    page.Press("Play Animation");
    page.game.RunFrames(5);
    ASSERT_EQ(page.Status(), "Playing DANCING / dnce_M_a");
    const HostAddr clip = page.game.Animation().ScriptedClip();

    page.Press("Pause");
    EXPECT_EQ(page.Status(), "Paused");
    EXPECT_TRUE(page.Has("Resume"));
    page.Press("Resume");
    EXPECT_EQ(page.Status(), "Playing DANCING / dnce_M_a");
    page.Press("Last frame");
    EXPECT_EQ(page.Status(), "Paused");
    EXPECT_EQ(page.game.Animation().ClipTime(clip), 4.0f);
    page.Press("Restart");
    EXPECT_EQ(page.Status(), "Playing DANCING / dnce_M_a");
    EXPECT_LT(page.game.Animation().ClipTime(clip), 1.0f);
    page.Press("Stop");
    EXPECT_EQ(page.Status(), "Stopped");
    EXPECT_EQ(page.game.Animation().Balance(), std::vector<std::string>{});
  });
}

TEST(AnimationsPage, HoldLastFrameHoldsUntilResumePlaysItAgain) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    AnimationsPage page;
    page.Click("SHORT / a");
    page.Choose("Hold last frame");
    page.Press("Play Animation");
    page.game.RunFrames(8);
    EXPECT_EQ(page.Status(), "Holding final pose");
    EXPECT_TRUE(page.Has("Resume"));
    page.Press("Resume");
    EXPECT_EQ(page.Status(), "Playing SHORT / a");
  });
}

TEST(AnimationsPage, TheShortcutsStoreThePlayModeAndTheSequence) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    AnimationsPage page;
    page.Click("SHORT / b");
    page.Choose("Loop full clip");
    page.Scroll(-20);
    page.Click("Animation shortcuts (F5 - F8)");
    page.Scroll(-20);
    page.Click("Assign Anim");
    EXPECT_TRUE(AnimationHotkeys::Slot(0).used);
    EXPECT_EQ(AnimationHotkeys::Slot(0).label, "SHORT / b");
    EXPECT_TRUE(AnimationHotkeys::Slot(0).loop);
    page.Scroll(20);
    page.Choose("Play once");
    page.Scroll(-20);
    page.Click("Assign Anim");
    EXPECT_FALSE(AnimationHotkeys::Slot(0).loop);

    page.Click("Assign Sequence");
    EXPECT_EQ(AnimationHotkeys::Slot(0).label, "SHORT / b") << "an empty builder assigns nothing";
    page.Scroll(20);
    page.Click("Add To Sequence");
    page.Click("Add To Sequence");
    page.Scroll(-20);
    page.Click("Assign Sequence");
    EXPECT_EQ(AnimationHotkeys::Slot(0).label, "Sequence (2 steps)");
    EXPECT_EQ(AnimationHotkeys::Slot(0).steps.size(), 2u);
    EXPECT_TRUE(AnimationHotkeys::Slot(0).loop) << "Loop Sequence is on at first";
    page.game.RunFrame();  // the row laid out anew around the longer label
    page.Click("Clear");
    EXPECT_FALSE(AnimationHotkeys::Slot(0).used);
  });
}

TEST(AnimationsPage, TheBuilderHolds256StepsAndRemovesOneAFrame) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    AnimationsPage page;
    std::vector<SequenceStep>& builder = AnimationSettings::Get().builder;
    builder.assign(255, Step("SHORT", "a"));
    page.Click("Add To Sequence");
    page.Click("Add To Sequence");
    EXPECT_EQ(builder.size(), 256u);
    page.Scroll(-20);
    page.Click("Sequence builder");
    page.Scroll(-400);
    page.Press("Play Sequence");
    EXPECT_EQ(AnimationSequencer::StepCount(), 256u);
    page.Click("Clear Sequence");
    EXPECT_TRUE(builder.empty());

    page.Scroll(400);
    page.Click("Add To Sequence");
    page.Scroll(-20);
    page.Click("Remove");
    EXPECT_TRUE(builder.empty());
    page.game.RunFrame();
    EXPECT_FALSE(page.Has("Remove")) << "the empty builder's text in the next frame";
  });
}

TEST(AnimationsPage, ALibraryOfSixteenCharactersTypedIsRefusedWhenPlayed) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    AnimationsPage page;
    page.Scroll(-20);
    page.Click("Animation settings");
    page.Scroll(-20);
    page.Click("##Library");
    page.Key(kEnd);
    for (int i = 0; i < 7; ++i) page.Key(kBackspace);
    page.Type("ABCDEFGHIJKLMNOP");
    EXPECT_STREQ(AnimationSettings::Get().library, "ABCDEFGHIJKLMNOP");
    page.Scroll(40);
    page.Press("Play Animation");
    EXPECT_EQ(page.Status(), "Invalid animation name, library, blend speed or duration");
  });
}

TEST(AnimationsPage, WithoutAPlayerThePageSaysSo) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    AnimationsPage page;
    page.game.World().SetPlayerPresent(false);
    page.game.RunFrame();
    EXPECT_FALSE(page.Has("Play Animation"));
  });
}

TEST(AnimationsPage, TheAnimationActionsActOnThePagesSettings) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    testsupport::StartedTrainer t([](sim::SimGame& game) { game.SetFrameTime(100); });
    std::snprintf(AnimationSettings::Get().library, 32, "%s", "ped");
    std::snprintf(AnimationSettings::Get().animation, 32, "%s", "IDLE_stance");
    t.Run("Play Animation");
    t.game.RunFrames(3);
    EXPECT_EQ(AnimationSequencer::StatusText(), "Playing ped / IDLE_stance");
    t.Run("Pause / Resume Animation");
    t.game.RunFrame();
    EXPECT_EQ(AnimationSequencer::StatusText(), "Paused");
    t.Run("Hold Last Frame");
    t.game.RunFrame();
    EXPECT_EQ(t.game.Animation().ClipTime(t.game.Animation().ScriptedClip()), 2.5f);
    t.Run("Restart Animation");
    t.game.RunFrame();
    EXPECT_EQ(AnimationSequencer::StatusText(), "Playing ped / IDLE_stance");
    t.Run("Add To Sequence");
    t.Run("Add To Sequence");
    t.Run("Play Sequence");
    t.game.RunFrame();
    EXPECT_EQ(AnimationSequencer::StepCount(), 2u);
    t.Run("Stop");
    t.game.RunFrame();
    EXPECT_EQ(AnimationSequencer::StatusText(), "Stopped");
  });
}

}  // namespace
