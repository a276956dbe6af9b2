// Autowalk on the simulated game's walk read: what the detour answers for each input and
// each condition that stops it, when the tick switches it off, the hook made once (and
// tried again after a failure), and a clip that stops once CJ walks.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "host/HostTable.h"
#include "tests/native/trainer/AnimationGame.h"
#include "tests/native/trainer/TrainerFixture.h"
#include "trainer/animation/AnimationSequencer.h"
#include "trainer/animation/Autowalk.h"
#include "trainer/menu/TrainerMenu.h"

using testsupport::AnimationGame;
using testsupport::MenuGame;
using testsupport::StartedTrainer;

namespace {

constexpr int kEscape = 0x1B;

// The walk read as the game makes it, through whatever took its first bytes.
int16_t WalkRead(sim::SimGame& game, int pad = 0) {
  // The cast keeps the low sixteen bits of eax and reads them as signed, since the walk is an
  // int16_t: an eax of 0x0000FFC0 comes out as -64.
  return static_cast<int16_t>(
      game.Invoke(HostAddress::PadWalkUpDown, sim::CallConv::Thiscall, game.Animation().PadAt(pad)).eax);
}

// Fresh game processes stay where the trainer's singletons, built once a run, and the hooks it
// patches into the game's code last as long as the process.
TEST(Autowalk, TheDetourWalksOnlyAFreePlayerWhoTouchesNothing) {
  // input is what pad 0 holds when the read is made and read is the value the game must get back.
  // A null arrange leaves the player free on foot.
  struct Case {
    const char* name;
    int16_t input;
    std::function<void(MenuGame&)> arrange;
    int16_t read;
  };
  // Forward is negative, so -64 is half of a full forward -128. Only an input of zero is replaced:
  // 30 comes back as 30. In most stopping rows the input is 0 and so is the answer. The last row
  // tells more, because there 128 goes in and 0 comes out: controls the game has taken silence the
  // player's own input too.
  const Case cases[] = {
      {"untouched", 0, nullptr, -64},
      {"full forward", -128, nullptr, -128},
      {"full back", 128, nullptr, 128},
      {"a little back", 30, nullptr, 30},
      {"no player", 0, [](MenuGame& m) { m.game.World().SetPlayerPresent(false); }, 0},
      {"in a vehicle", 0, [](MenuGame& m) { m.game.World().SeatPlayer(m.game.World().SpawnVehicle(411, 0, 0, 0)); }, 0},
      {"dead", 0, [](MenuGame& m) { m.game.World().SetPlayerHealth(0); }, 0},
      {"the menu open", 0, [](MenuGame& m) { m.AltZ(); }, 0},
      {"the game paused", 0, [](MenuGame& m) { m.game.World().SetPaused(false, true); }, 0},
      {"another window in front", 0, [](MenuGame& m) { m.game.Input().SetOtherWindowInFront(true); }, 0},
      {"controls taken by the game", 0, [](MenuGame& m) { m.game.Animation().SetControlsDisabled(0, true); }, 0},
      {"backwards with controls taken", 128, [](MenuGame& m) { m.game.Animation().SetControlsDisabled(0, true); }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OSTRELLE_EXPECT_IN_FRESH_PROCESS([&] {
      MenuGame m;
      ASSERT_TRUE(Autowalk::Toggle());
      m.game.Animation().SetWalk(0, 0, c.input);
      if (c.arrange) c.arrange(m);
      // The read comes straight after the arrangement, without a RunFrame in this test. A tick
      // would switch autowalk off for several of these conditions, so the detour has to check them
      // itself at the moment of the read, and the switch must still be on afterwards.
      EXPECT_EQ(WalkRead(m.game), c.read);
      EXPECT_TRUE(Autowalk::IsOn());
    });
  }
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    MenuGame m;
    ASSERT_TRUE(Autowalk::Toggle());
    EXPECT_EQ(WalkRead(m.game, 1), 0) << "pad 1 is never changed";
    m.game.RunFrame();
    // Here the simulated game makes the read during its own frame, which shows that the detour
    // also answers outside a direct call from the test.
    EXPECT_EQ(m.game.Animation().PlayerWalk(), -64) << "the game's own read in its step";
    ASSERT_TRUE(Autowalk::Toggle());
    EXPECT_EQ(WalkRead(m.game), 0);
  });
}

TEST(Autowalk, TheTickSwitchesItOffForGood) {
  struct Case {
    const char* name;
    std::function<void(MenuGame&)> arrange;
  };
  // These conditions end autowalk, where the detour's table above only asks that the walk is
  // withheld. The pause row sets the first argument of SetPaused, the detour's row the second.
  const Case cases[] = {
      {"no player", [](MenuGame& m) { m.game.World().SetPlayerPresent(false); }},
      {"in a vehicle", [](MenuGame& m) { m.game.World().SeatPlayer(m.game.World().SpawnVehicle(411, 0, 0, 0)); }},
      {"dead", [](MenuGame& m) { m.game.World().SetPlayerHealth(0); }},
      {"another window in front", [](MenuGame& m) { m.game.Input().SetOtherWindowInFront(true); }},
      {"the game paused", [](MenuGame& m) { m.game.World().SetPaused(true, false); }},
      {"Escape", [](MenuGame& m) { m.game.Input().SetKey(kEscape, true); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OSTRELLE_EXPECT_IN_FRESH_PROCESS([&] {
      MenuGame m;
      ASSERT_TRUE(Autowalk::Toggle());
      // One undisturbed frame comes first. It shows that a tick alone leaves autowalk on, so the
      // change seen after the next frame is due to the arranged condition.
      m.game.RunFrame();
      ASSERT_TRUE(Autowalk::IsOn());
      c.arrange(m);
      m.game.RunFrame();
      EXPECT_FALSE(Autowalk::IsOn());
    });
  }
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    MenuGame m;
    ASSERT_TRUE(Autowalk::Toggle());
    m.game.World().SetPaused(true, false);
    m.game.RunFrame();
    m.game.World().SetPaused(false, false);
    // Several frames run after the pause has ended, so a switch that was merely suspended would
    // have had time to come back.
    m.game.RunFrames(3);
    EXPECT_FALSE(Autowalk::IsOn()) << "it does not come back when the pause ends";
  });
}

TEST(Autowalk, AHookThatCannotBeMadeIsReportedAndTriedAgain) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    MenuGame m;
    m.game.RefuseProtect(HostAddress::PadWalkUpDown);
    // Toggle answers whether it worked, and a failure must not be remembered as final: each of the
    // two calls tries the hook again and writes its own log line, hence the count of 2 below.
    EXPECT_FALSE(Autowalk::Toggle());
    EXPECT_FALSE(Autowalk::Toggle());
    EXPECT_FALSE(Autowalk::IsOn());
    EXPECT_EQ(Autowalk::StatusText(), "Autowalk unavailable: input hook failed");
    const std::vector<std::string> lines = m.NewLines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Autowalk unavailable: input hook failed"), 2);

    m.game.AllowProtect(HostAddress::PadWalkUpDown);
    EXPECT_TRUE(Autowalk::Toggle());
    EXPECT_TRUE(Autowalk::IsOn());
    // A toggle that succeeds also clears the failure text, so the old message does not outlive its
    // cause.
    EXPECT_EQ(Autowalk::StatusText(), "");
    EXPECT_EQ(WalkRead(m.game), -64);
  });
}

TEST(Autowalk, TheHookIsMadeOnceWhateverTheToggles) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    MenuGame m;
    // A flush at the read's address marks that its code was patched, so the number of such flushes
    // is the number of times the hook was written.
    const auto flushesOfTheRead = [&] {
      int count = 0;
      for (const sim::CodeFlush& flush : m.game.CodeFlushes()) count += flush.address == HostAddress::PadWalkUpDown;
      return count;
    };
    // Five toggles go on, off, on, off, on, so the odd count ends switched on. Each returns true,
    // also those that switch off: the result tells success, not the new state.
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(Autowalk::Toggle());
    EXPECT_TRUE(Autowalk::IsOn());
    EXPECT_EQ(flushesOfTheRead(), 1);
    Autowalk::Off();
    EXPECT_EQ(WalkRead(m.game), 0) << "off leaves the hook, which passes the game's value";
    EXPECT_EQ(m.game.Faults(), std::vector<std::string>{});
  });
}

TEST(Autowalk, SwitchingItOnInterruptsAClipAndAClipSwitchesItOff) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    AnimationGame a;
    AnimationSequencer::PlayStep(testsupport::Step("DANCING", "DAN_LOOP_A"), true);
    ASSERT_TRUE(a.FramesUntil("Playing DANCING / DAN_LOOP_A", 10));
    ASSERT_TRUE(Autowalk::Toggle());
    // The clip is not stopped by Toggle as far as this test asks; the sequencer has until the next
    // frame to report the interruption.
    a.game.RunFrame();
    EXPECT_EQ(a.Status(), "Animation interrupted; press Play to retry");

    AnimationSequencer::PlayStep(testsupport::Step("ped", "IDLE_stance"), true);
    a.game.RunFrame();
    EXPECT_FALSE(Autowalk::IsOn()) << "a started clip switches autowalk off";
    EXPECT_TRUE(a.FramesUntil("Playing ped / IDLE_stance", 5));
  });
}

TEST(Autowalk, TheActionAndRestoreMovementSwitchIt) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    StartedTrainer t;
    t.Run("Autowalk");
    EXPECT_TRUE(Autowalk::IsOn());
    EXPECT_EQ(t.State("Autowalk"), 1);
    t.Run("Restore Movement");
    EXPECT_FALSE(Autowalk::IsOn());
  });
}

}  // namespace
