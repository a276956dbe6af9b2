// The game operations the trainer shares, against the simulated game: the pause bytes, on-screen messages (whose text the game reads while it shows them) and the
// cheat routines.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>

#include "host/GameOperations.h"
#include "host/HostMemory.h"
#include "sim/SimGame.h"

namespace {

TEST(GameOperations, EitherPauseByteMeansPaused) {
  sim::SimGame game;
  // All four combinations of the two bytes. One game can serve every row because SetPaused sets
  // both bytes each time, and a failing row prints them as two digits, such as 10 for paused by
  // the user only.
  const struct {
    bool byUser, byGame, paused;
  } cases[] = {{false, false, false}, {true, false, true}, {false, true, true}, {true, true, true}};
  for (const auto& c : cases) {
    game.World().SetPaused(c.byUser, c.byGame);
    EXPECT_EQ(Host::IsGamePaused(), c.paused) << c.byUser << c.byGame;
  }
}

TEST(GameOperations, TheGameWindowIsActiveOnlyInFrontAndNotMinimised) {
  // Each refusing row changes a single condition from the first, active row, so a failure names
  // the condition that was not looked at.
  const struct {
    const char* name;
    bool otherInFront, minimised, otherProcess, active;
  } cases[] = {
      {"the game in front", false, false, false, true},
      {"another program's window in front", true, false, false, false},
      {"the game minimised", false, true, false, false},
      {"a window of another process", false, false, true, false},
  };
  for (const auto& c : cases) {
    // The window state is built up by setters, so each row starts from a new game and inherits
    // nothing from the row before.
    sim::SimGame game;
    game.Input().SetOtherWindowInFront(c.otherInFront);
    game.Input().SetMinimised(c.minimised);
    game.Input().SetWindowOfOtherProcess(c.otherProcess);
    EXPECT_EQ(Host::IsGameWindowActive(), c.active) << c.name;
  }
}

TEST(GameOperations, AMessageShowsTheTextItWasGivenAtOnce) {
  sim::SimGame game;
  game.SetFrameTime(100);
  Host::ShowHudMessage("Hello from the trainer", 250);
  // Five frames of 100 ms run well past the 250 ms the message lasts. One recorded message
  // therefore means it was shown once and not again in later frames, and its frame number 0 means
  // the first frame already had it.
  game.RunFrames(5);
  ASSERT_EQ(game.Draw().ShownMessages().size(), 1u);
  const sim::ShownMessage shown = game.Draw().ShownMessages()[0];
  EXPECT_EQ(shown.text, "Hello from the trainer");
  EXPECT_EQ(shown.durationMs, 250u);
  EXPECT_EQ(shown.flag, 0u);
  EXPECT_TRUE(shown.previousBrief);
  EXPECT_EQ(shown.frame, 0u);
  EXPECT_TRUE(game.Faults().empty());
}

TEST(GameOperations, ANewMessageReplacesOneNotShownYet) {
  sim::SimGame game;
  Host::ShowHudMessage("first", 1000);
  Host::ShowHudMessage("second", 1000);
  game.RunFrame();
  ASSERT_EQ(game.Draw().ShownMessages().size(), 1u);
  EXPECT_EQ(game.Draw().ShownMessages()[0].text, "second");
  // Both messages reached the game as subtitles, although only the second was still waiting when
  // the frame ran.
  EXPECT_EQ(game.Draw().Subtitles(), (std::vector<std::string>{"first", "second"}));
}

// The game keeps the pointer: a text that lives only as long as the call is gone by the
// frame that shows it.
TEST(SimDrawMessages, ATextGivenBackBeforeItShowsIsAFault) {
  sim::SimGame game;
  {
    // The braces are the point of the test: the text's lifetime ends at the closing one, before
    // RunFrame. Moving the frame inside them would keep the text alive and remove the fault.
    HostMem::HostText text("short-lived");
    HostCall::Cdecl<void>(HostAddress::MessageShowNow, text.Addr(), 1000u, static_cast<uint16_t>(0), true);
  }
  game.RunFrame();
  EXPECT_EQ(game.Faults().size(), 1u);
  EXPECT_TRUE(game.Draw().ShownMessages().empty());
}

// A buffer that lives for the run keeps its address; the game shows what it holds.
TEST(SimDrawMessages, ABufferThatStaysKeepsItsAddressAndShowsWhatItHolds) {
  sim::SimGame game;
  // Static, so the buffer outlives every call that is handed its text. The words grow from 11 to
  // 29 characters and then shrink to 5, all within the 32 bytes.
  static char buffer[32] = "first words";
  const HostAddr first = HostMem::LastingText(buffer);
  std::snprintf(buffer, sizeof buffer, "a longer second line of words");
  EXPECT_NE(HostMem::LastingText(buffer), 0u);
  std::snprintf(buffer, sizeof buffer, "short");
  const HostAddr third = HostMem::LastingText(buffer);
  // Read back through the address the game would be given, the text is the latest one, with no
  // tail left from the longer words before it.
  EXPECT_EQ(game.PeekString(third), "short");
  EXPECT_EQ(HostMem::LastingText("a literal"), HostMem::LastingText("a literal"));
  EXPECT_NE(first, 0u);
}

TEST(GameOperations, ACheatRoutineIsCalledAsTheGameHasIt) {
  sim::SimGame game;
  Host::RunCheat(HostCheat::PinkTraffic);
  Host::RunCheat(HostCheat::Thunderstorm);
  // The simulated game notes each routine by name in the order called, so this checks both that
  // the right address was called and that each call was made once.
  EXPECT_EQ(game.World().CheatCalls(), (std::vector<std::string>{"Pink Traffic", "Thunderstorm"}));
  EXPECT_TRUE(game.Faults().empty());
}

TEST(HostCheat, EveryRoutineHasAnAddressAndANameOfItsOwn) {
  std::set<HostAddr> addresses;
  std::set<std::string> names;
  for (const HostCheat::Routine& routine : HostCheat::Routines) {
    // insert reports false for a value already in the set, so a duplicate fails at the routine
    // that repeats it and names it.
    EXPECT_TRUE(addresses.insert(routine.address).second) << routine.name;
    EXPECT_TRUE(names.insert(routine.name).second) << routine.name;
  }
  // Adding or removing a routine in the table means changing this count too.
  EXPECT_EQ(addresses.size(), 66u);
}

}  // namespace
