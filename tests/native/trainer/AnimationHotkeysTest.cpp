// The animation hotkeys: their file written and read back, the reader's rules line by line,
// the refused assignments, and F5 to F9 as the game's tick sees them (one press one start,
// nothing while paused or typing, the sequencer ticking all the same).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/native/trainer/AnimationGame.h"
#include "trainer/actions/AnimationHotkeys.h"

using testsupport::AnimationGame;
using testsupport::ReadFile;
using testsupport::Step;
using testsupport::WriteFile;

namespace {

// Checks the four animation slots in three ways: as text in ostrelle-hotkeys.cfg, as values
// returned by Slot, and as starts seen in the sequencer's status. The slots are static state,
// filled by SetSlot or by the reader, and a key press hands a slot's steps to the sequencer. The
// trainer polls the keys before it ticks the sequencer, so a key set before RunFrame can show its
// effect in that same frame. The numbers are Windows virtual key codes; F5 plays slot 0, F6 slot
// 1, and F9 stops.
constexpr int kF5 = 116, kF6 = 117, kF9 = 120;

// Compares the step counts before the loop, so indexing b with a's range stays in bounds. Blend
// speeds are compared exactly, which works because the tests use values such as 0.125 and 2.5 that
// a float holds without rounding.
bool SameSlots(const HotkeySlot& a, const HotkeySlot& b) {
  if (a.used != b.used || a.label != b.label || a.loop != b.loop || a.steps.size() != b.steps.size()) return false;
  for (size_t i = 0; i < a.steps.size(); ++i) {
    const SequenceStep &x = a.steps[i], &y = b.steps[i];
    if (x.library != y.library || x.animation != y.animation || x.flags != y.flags || x.blend != y.blend ||
        x.durationMs != y.durationMs || x.holdLastFrame != y.holdLastFrame) {
      return false;
    }
  }
  return true;
}

// Takes its text by value, so the caller's CRLF copy stays intact while the LF copy is made from
// it.
std::string WithoutCarriageReturns(std::string text) {
  std::erase(text, '\r');
  return text;
}

// Fresh game processes stay where the trainer's singletons, built once a run, and the hooks it
// patches into the game's code last as long as the process.
TEST(AnimationHotkeys, SlotsComeBackFromTheirFileWithLFOrCRLF) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    AnimationGame a;
    // Every field of this step differs from what Step gives by default, so a field lost in writing
    // or reading shows up. The flags 0xC0 appear in the file in decimal, as 192.
    SequenceStep first = Step("DANCING", "DAN_LOOP_A", 3000, true);
    first.flags = 0xC0;
    first.blend = 8.0f;
    ASSERT_TRUE(AnimationHotkeys::SetSlot(0, " leading blank", {first}, false));
    std::vector<SequenceStep> many;
    // Odd indexes get "a", so the step changed at index 7 is the line "STEP SHORT a 0 0.125 -1 0"
    // looked for below. Only index 255 holds, which shows that the last of the 256 steps survives
    // too.
    for (int i = 0; i < 256; ++i) many.push_back(Step("SHORT", i % 2 ? "a" : "b", -1, i == 255));
    many[7].blend = 0.125f;
    ASSERT_TRUE(AnimationHotkeys::SetSlot(2, "Sequence (256 steps)", many, true));

    const std::string file = ReadFile(a.dir / "ostrelle-hotkeys.cfg");
    // LABEL is followed by two blanks: the first separates, the second belongs to the label. A
    // STEP line carries library, animation, flags, blend, duration and hold, in that order.
    EXPECT_NE(file.find("SLOT 0\r\nUSED 1\r\nLOOP 0\r\nLABEL  leading blank\r\nSTEPS 1\r\n"
                        "STEP DANCING DAN_LOOP_A 192 8 3000 1\r\n"),
              std::string::npos)
        << file;
    EXPECT_NE(file.find("STEP SHORT a 0 0.125 -1 0\r\n"), std::string::npos);
    // The unused slot 1 is written too, with its default LOOP 1 and an empty label.
    EXPECT_NE(file.find("SLOT 1\r\nUSED 0\r\nLOOP 1\r\nLABEL \r\nSTEPS 0\r\nSLOT 2\r\n"), std::string::npos);

    std::vector<HotkeySlot> saved;
    for (int i = 0; i < 4; ++i) saved.push_back(AnimationHotkeys::Slot(i));
    for (const std::string& text : {file, WithoutCarriageReturns(file)}) {
      // Without clearing first, a Parse that did nothing would pass, as the slots would still hold
      // what SetSlot put there.
      for (int i = 0; i < 4; ++i) AnimationHotkeys::ClearSlot(i);
      AnimationHotkeys::Parse(text);
      for (int i = 0; i < 4; ++i) EXPECT_TRUE(SameSlots(AnimationHotkeys::Slot(i), saved[static_cast<size_t>(i)])) << i;
    }
  });
}

// Each case names the one slot it looks at and that slot's whole expected content: used, label,
// steps, loop. Fields the text does not set keep their defaults, which is why loop is true nearly
// everywhere.
TEST(AnimationHotkeys, TheReaderTakesWhatItCanLineByLine) {
  struct Case {
    const char* name;
    std::string file;
    int slot;
    HotkeySlot expected;
  };
  // These steps have five values, without the hold number, a form the table below shows to be
  // accepted.
  const std::string steps300 = [] {
    std::string text = "SLOT 1\nUSED 1\n";
    for (int i = 0; i < 300; ++i) text += "STEP SHORT a 0 8 -1\n";
    return text;
  }();
  // A STEP line needs at least five readable values, or it is dropped whole. Lines under slot 7,
  // or before any SLOT line, must not land in a neighbour: slot 3 takes only its own LOOP 0.
  const Case cases[] = {
      {"two blanks keep one", "SLOT 0\nUSED 1\nLABEL  spaced\n", 0, {true, " spaced", {}, true}},
      {"a label of nothing", "SLOT 0\nUSED 1\nLABEL\n", 0, {true, "", {}, true}},
      {"four values", "SLOT 0\nSTEP ped IDLE_stance 0 8\n", 0, {false, "", {}, true}},
      {"five values", "SLOT 0\nSTEP ped IDLE_stance 64 2.5 1500\n", 0,
       {false, "", {{"ped", "IDLE_stance", 64, 2.5f, 1500, false}}, true}},
      {"six values", "SLOT 0\nSTEP ped IDLE_stance 0 8 -1 1\n", 0,
       {false, "", {{"ped", "IDLE_stance", 0, 8.0f, -1, true}}, true}},
      {"a number that is none", "SLOT 0\nSTEP ped IDLE_stance x 8 -1 1\n", 0, {false, "", {}, true}},
      {"slot 7 goes nowhere", "SLOT 7\nUSED 1\nLABEL seven\nSLOT 3\nLOOP 0\n", 3, {false, "", {}, false}},
      {"a line before any slot", "USED 1\nLABEL nobody\n", 0, {false, "", {}, true}},
      {"unknown words", "SLOT 0\nSTEPS 9\nHELLO there\n\nUSED 1\n", 0, {true, "", {}, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A process for each case starts with untouched slots, so nothing parsed earlier can fill in
    // for a line that was dropped.
    OSTRELLE_EXPECT_IN_FRESH_PROCESS([&] {
      AnimationGame a;
      AnimationHotkeys::Parse(c.file);
      EXPECT_TRUE(SameSlots(AnimationHotkeys::Slot(c.slot), c.expected));
    });
  }
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([&] {
    AnimationGame a;
    AnimationHotkeys::Parse(steps300);
    // Of 300 steps the first 256 fit; the other 44 are dropped without losing the slot.
    EXPECT_EQ(AnimationHotkeys::Slot(1).steps.size(), 256u);
  });
}

TEST(AnimationHotkeys, TheFileIsReadAtTheStartAndAMissingOneLeavesTheSlotsUnused) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    testsupport::MenuGame none;
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(SameSlots(AnimationHotkeys::Slot(i), HotkeySlot{}));
    EXPECT_FALSE(std::filesystem::exists(none.dir / "ostrelle-hotkeys.cfg"));
  });
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    // The callback runs before the trainer starts, so the file is in place when the slots are
    // read.
    testsupport::MenuGame game([](sim::SimGame& g) {
      WriteFile(g.Process().GameDir() + "ostrelle-hotkeys.cfg", "SLOT 2\r\nUSED 1\r\nLABEL Dance\r\nSTEP DANCING DAN_LOOP_A 0 8 -1 0\r\n");
    });
    EXPECT_TRUE(AnimationHotkeys::Slot(2).used);
    EXPECT_EQ(AnimationHotkeys::Slot(2).label, "Dance");
  });
}

TEST(AnimationHotkeys, AssignmentsOutsideTheLimitsChangeNothing) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    AnimationGame a;
    ASSERT_TRUE(AnimationHotkeys::SetSlot(1, "one", {Step("ped", "IDLE_stance")}, true));
    // Kept as text, to show that no refusal below altered the file.
    const std::string before = ReadFile(a.dir / "ostrelle-hotkeys.cfg");
    // One step over the limit of 256. The others fail on an empty list, a slot past 3, a blank
    // inside a name, which would split into two values on a STEP line, and an empty animation.
    EXPECT_FALSE(AnimationHotkeys::SetSlot(1, "many", std::vector<SequenceStep>(257, Step("ped", "IDLE_stance")), true));
    EXPECT_FALSE(AnimationHotkeys::SetSlot(1, "none", {}, true));
    EXPECT_FALSE(AnimationHotkeys::SetSlot(4, "five", {Step("ped", "IDLE_stance")}, true));
    EXPECT_FALSE(AnimationHotkeys::SetSlot(1, "blank", {Step("my lib", "IDLE_stance")}, true));
    EXPECT_FALSE(AnimationHotkeys::SetSlot(1, "empty", {Step("ped", "")}, true));
    EXPECT_EQ(AnimationHotkeys::Slot(1).label, "one");
    EXPECT_EQ(ReadFile(a.dir / "ostrelle-hotkeys.cfg"), before);
  });
}

TEST(AnimationHotkeys, AKeyHeldFiresOnceAndOneHeldThroughAPauseNever) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    AnimationGame a;
    ASSERT_TRUE(AnimationHotkeys::SetSlot(0, "idle", {Step("ped", "IDLE_stance")}, true));
    ASSERT_TRUE(AnimationHotkeys::SetSlot(1, "two", {Step("SHORT", "a"), Step("SHORT", "b")}, true));
    a.game.Input().SetKey(kF5, true);
    a.game.RunFrame();
    EXPECT_EQ(a.Status(), "Starting ped / IDLE_stance") << "a resident library starts in the tick of the key";
    // The key stays down for these ten frames, yet "Queued" is counted once below: a start needs
    // the change from up to down.
    a.game.RunFrames(10);
    a.game.Input().SetKey(kF5, false);
    a.game.RunFrame();
    std::vector<std::string> statuses = a.Statuses();
    EXPECT_EQ(std::count(statuses.begin(), statuses.end(), "Queued"), 1);
    EXPECT_EQ(a.game.Animation().Constructions().back().flags, 0x3u) << "one step loops as a clip";

    a.game.Input().SetKey(kF6, true);
    a.game.RunFrame();
    a.game.Input().SetKey(kF6, false);
    EXPECT_EQ(AnimationSequencer::StepCount(), 2u);
    EXPECT_EQ(a.game.Animation().Constructions().back().flags, 0x1u) << "a sequence repeats, its clips do not loop";

    a.game.Input().SetKey(kF9, true);
    a.game.RunFrame();
    a.game.Input().SetKey(kF9, false);
    EXPECT_EQ(a.Status(), "Stopped");

    a.game.World().SetPaused(true, false);
    // Pressed during the pause and still down after it, the key is no new press, so the sequencer
    // stays stopped. Only a frame with the key up, followed by one with it down, starts the slot.
    a.game.Input().SetKey(kF5, true);
    a.game.RunFrames(3);
    a.game.World().SetPaused(false, false);
    a.game.RunFrames(3);
    EXPECT_EQ(a.Status(), "Stopped");
    a.game.Input().SetKey(kF5, false);
    a.game.RunFrame();
    a.game.Input().SetKey(kF5, true);
    a.game.RunFrame();
    EXPECT_EQ(a.Status(), "Starting ped / IDLE_stance");
  });
}

TEST(AnimationHotkeys, TypingIntoTheMenuStartsNoSlotButTheSequencerTicksOn) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    AnimationGame a;
    ASSERT_TRUE(AnimationHotkeys::SetSlot(0, "idle", {Step("ped", "IDLE_stance")}, true));
    a.AltZ();
    a.game.RunFrame();
    a.Click("Animations");
    a.Click("##g_animFilter");
    // If the filter did not have the keyboard, the rest would prove nothing about typing, so the
    // test ends here.
    ASSERT_TRUE(ImGui::GetIO().WantTextInput);
    AnimationSequencer::PlayStep(Step("DANCING", "DAN_LOOP_A"), true);
    // Had F5 counted, slot 0 would have replaced the request and the status would name ped /
    // IDLE_stance.
    a.game.Input().SetKey(kF5, true);
    a.game.RunFrame();
    EXPECT_EQ(a.Status(), "Loading DANCING...") << "the sequencer's tick runs while the keys are blocked";
    EXPECT_TRUE(a.FramesUntil("Playing DANCING / DAN_LOOP_A", 10));
  });
}

}  // namespace
