// Key bindings: which combinations are kept for others, the file (quotes and backslashes,
// labels no action has, the first of two equal combinations, a line that does not read),
// key names from the keyboard layout, and the per-tick poll and capture in the simulated
// game (exact modifiers, once per press, the first action in the registry, a paused game,
// another window in front).
//
// Index
//   [SECTION] Reserved combinations
//   [SECTION] The file
//   [SECTION] Key names
//   [SECTION] The poll
//   [SECTION] Capture
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <string>
#include <vector>

#include "tests/native/trainer/TrainerFixture.h"
#include "trainer/actions/KeyBindings.h"
#include "trainer/actions/PersistentEffects.h"

using testsupport::ReadFile;
using testsupport::StartedTrainer;
using testsupport::WriteFile;

namespace {

// [SECTION] Reserved combinations

struct ReservedRow {
  const char* name;
  int32_t key;
  int32_t modifiers;
  bool reserved;
};

void PrintTo(const ReservedRow& row, std::ostream* out) { *out << row.name; }

// These are bits in the file's second number: Ctrl is 1 and Shift is 2, so Ctrl with Shift is
// saved as 3.
constexpr int32_t kKeyBindingsCtrl = KeyBindings::kCtrl, kKeyBindingsShift = KeyBindings::kShift, kAlt = KeyBindings::kAlt;

// Some keys are reserved whatever is held with them, such as Escape, while Z and F4 are reserved
// only with Alt: Alt Shift Z is refused and Ctrl Z is free. The pairs 120 and 121, 165 and 166,
// and 254 and 255 stand on both sides of a limit. The last two rows use an ordinary key, so only
// the modifier value can be what refuses them.
const ReservedRow kReservedRows[] = {
    {"Alt Z opens the menu", 'Z', kAlt, true},
    {"Alt Shift Z", 'Z', kAlt | kKeyBindingsShift, true},
    {"Z", 'Z', 0, false},
    {"Ctrl Z", 'Z', kKeyBindingsCtrl, false},
    {"Alt F4 closes the game", 115, kAlt, true},
    {"F4", 115, 0, false},
    {"F5", 116, 0, true},
    {"Ctrl F7", 118, kKeyBindingsCtrl, true},
    {"F9", 120, 0, true},
    {"F10", 121, 0, false},
    {"Escape", 27, 0, true},
    {"Ctrl Escape", 27, kKeyBindingsCtrl, true},
    {"Shift alone", 16, 0, true},
    {"Ctrl alone", 17, kKeyBindingsCtrl, true},
    {"Alt alone", 18, 0, true},
    {"left Shift", 160, 0, true},
    {"right Alt", 165, 0, true},
    {"browser back after them", 166, 0, false},
    {"left Windows", 91, 0, true},
    {"right Windows", 92, 0, true},
    {"a mouse button", 7, 0, true},
    {"Backspace", 8, 0, false},
    {"key 254", 254, 0, false},
    {"key 255", 255, 0, true},
    {"every modifier", 'G', kKeyBindingsCtrl | kKeyBindingsShift | kAlt, false},
    {"modifier bit 8", 'G', 8, true},
    {"negative modifiers", 'G', -1, true},
};

class Reserved : public ::testing::TestWithParam<ReservedRow> {};

TEST_P(Reserved, IsKeptFromBindings) {
  EXPECT_EQ(KeyBindings::IsReserved(GetParam().key, GetParam().modifiers), GetParam().reserved);
}

INSTANTIATE_TEST_SUITE_P(Cases, Reserved, ::testing::ValuesIn(kReservedRows), ::testsupport::RowName<ReservedRow>);

// [SECTION] The file

TEST(KeyBindings, AssignRefusesWhatIsReservedOrTakenByAnotherLabel) {
  // The bindings are static and outlive a test within one process, so a test that runs without a
  // fresh process begins by loading its own text, here an empty one.
  KeyBindings::Load("");
  EXPECT_EQ(KeyBindings::Assign("God Mode", 'G', kKeyBindingsCtrl), "");
  EXPECT_EQ(KeyBindings::Assign("Fat", 'G', kKeyBindingsCtrl), "Already assigned to God Mode");
  // The search for a combination's owner must not count the label being assigned, or binding an
  // action to its present keys would be refused.
  EXPECT_EQ(KeyBindings::Assign("God Mode", 'G', kKeyBindingsCtrl), "") << "the same label again";
  EXPECT_EQ(KeyBindings::Assign("Fat", 'Z', kAlt), "That key is reserved");
  // A label has one binding at a time, so moving God Mode to H frees Ctrl+G. The next Assign gives
  // that same combination to Fat, which was refused it above.
  EXPECT_EQ(KeyBindings::Assign("God Mode", 'H', 0), "") << "a new combination replaces the old";
  EXPECT_EQ(KeyBindings::Assign("Fat", 'G', kKeyBindingsCtrl), "");
  // Lines are written in label order, not in the order of assignment: Fat comes first although God
  // Mode was bound before it. Each line is the quoted label, the key (71 is G, 72 is H) and the
  // modifier bits, ended by a carriage return and line feed.
  EXPECT_EQ(KeyBindings::Save(), "\"Fat\" 71 1\r\n\"God Mode\" 72 0\r\n");
}

TEST(KeyBindings, LabelsWithQuotesAndBackslashesComeBackAsTheyWere) {
  KeyBindings::Load("");
  // The second label ends in a backslash, which would swallow the closing quote if it were written
  // unescaped. The third is a backslash followed by a quote, and the last is empty, which still
  // has to be written as a pair of quotes.
  const std::vector<std::string> labels = {"Say \"hi\"", "C:\\path\\", "\\\"", "plain label", ""};
  int32_t key = 'A';
  // Each label takes the next letter, A to E, so none is refused as already assigned.
  for (const std::string& label : labels) EXPECT_EQ(KeyBindings::Assign(label, key++, 0), "") << label;
  const std::string text = KeyBindings::Save();
  EXPECT_NE(text.find("\"Say \\\"hi\\\"\" 65 0\r\n"), std::string::npos) << text;
  KeyBindings::Load(text);
  ASSERT_EQ(KeyBindings::All().size(), labels.size());
  key = 'A';
  for (const std::string& label : labels) {
    const KeyBinding* binding = KeyBindings::Find(label);
    ASSERT_NE(binding, nullptr) << label;
    // The labels are walked in the same order as before, so a label that came back with another's
    // key fails here.
    EXPECT_EQ(binding->key, key++);
  }
  EXPECT_EQ(KeyBindings::Save(), text);
}

struct FileRow {
  const char* name;
  const char* text;
  const char* saved;  // what the bindings read write back
};

void PrintTo(const FileRow& row, std::ostream* out) { *out << row.name; }

// Bindings read before a fault are kept, and what follows it is lost, as with C in three of the
// rows. A reserved combination is no such fault: A on Escape is dropped and B is still read. The
// number 4294967362 is 2 to the power 32 plus 66, so cut to 32 bits it would pass for key 66, a
// valid B; it has to stop the reading instead. In the row with the open quote, the rest of the
// text belongs to the label and no numbers are left for it.
const FileRow kFileRows[] = {
    {"a label no action has is kept", "\"No Such Action\" 66 2\n", "\"No Such Action\" 66 2\r\n"},
    {"any white space between the items", "  \"A\"\t65\n\n  0 \"B\"66 1", "\"A\" 65 0\r\n\"B\" 66 1\r\n"},
    {"a label without quotes ends at white space", "God 71 1\r\n", "\"God\" 71 1\r\n"},
    {"the first of two equal combinations wins", "\"Second\" 71 1\n\"First\" 71 1\n", "\"Second\" 71 1\r\n"},
    {"a reserved line is dropped and reading goes on", "\"A\" 27 0\n\"B\" 66 0\n", "\"B\" 66 0\r\n"},
    {"a word for a number stops the reading", "\"A\" 65 0\n\"B\" x 0\n\"C\" 67 0\n", "\"A\" 65 0\r\n"},
    {"a number past 32 bits stops it", "\"A\" 65 0\n\"B\" 4294967362 0\n\"C\" 67 0\n", "\"A\" 65 0\r\n"},
    {"a missing modifier stops it", "\"A\" 65 0\n\"B\" 66\n", "\"A\" 65 0\r\n"},
    {"a quote never closed stops it", "\"A\" 65 0\n\"B 66 0\n", "\"A\" 65 0\r\n"},
    {"an empty file", "", ""},
};

class BindingsFile : public ::testing::TestWithParam<FileRow> {};

TEST_P(BindingsFile, ReadsAsFarAsItCan) {
  KeyBindings::Load(GetParam().text);
  // What was read is judged by what Save writes, so each row also shows the text put into its
  // normal form: quotes added, single spaces, and carriage return with line feed.
  EXPECT_EQ(KeyBindings::Save(), GetParam().saved);
}

INSTANTIATE_TEST_SUITE_P(Cases, BindingsFile, ::testing::ValuesIn(kFileRows), ::testsupport::RowName<FileRow>);

// Fresh game processes stay where the trainer's singletons, built once a run, and the hooks it
// patches into the game's code last as long as the process.
TEST(KeyBindings, TheFileIsReadWhenTheTableIsBuiltAndReplacedWhole) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    StartedTrainer t([](sim::SimGame& game) {
      // The file has to be there before the trainer first builds its bindings, since the test
      // never calls Load itself. The second label matches no action and must survive the saves
      // below.
      WriteFile(game.Process().GameDir() + "ostrelle-actions.cfg", "\"God Mode\" 71 1\n\"Somebody Else's\" 72 0\n");
    });
    ASSERT_NE(KeyBindings::Find("God Mode"), nullptr);
    EXPECT_EQ(KeyBindings::Assign("Fat", 'F', kKeyBindingsCtrl | kKeyBindingsShift), "");
    ASSERT_TRUE(KeyBindings::SaveFile());
    EXPECT_EQ(ReadFile(t.dir / "ostrelle-actions.cfg"),
              "\"Fat\" 70 3\r\n\"God Mode\" 71 1\r\n\"Somebody Else's\" 72 0\r\n");
    // No SaveFile follows this call, yet the file has changed by the next line: Unbind writes it
    // itself.
    KeyBindings::Unbind("God Mode");
    EXPECT_EQ(ReadFile(t.dir / "ostrelle-actions.cfg"), "\"Fat\" 70 3\r\n\"Somebody Else's\" 72 0\r\n");
    // The .new file may exist only while a save is under way.
    EXPECT_FALSE(std::filesystem::exists(t.dir / "ostrelle-actions.cfg.new"));
  });
}

// A file another program holds is left as it was; the bindings in memory stay changed.
TEST(KeyBindings, AFileThatCannotBeReplacedIsKeptAndSaidOnce) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    StartedTrainer t([](sim::SimGame& game) {
      WriteFile(game.Process().GameDir() + "ostrelle-actions.cfg", "\"God Mode\" 71 1\r\n");
    });
    // While the file is held it cannot be replaced, and SaveFile has to report that by returning
    // false.
    t.game.Process().HoldFile(t.dir / "ostrelle-actions.cfg");
    EXPECT_EQ(KeyBindings::Assign("Fat", 'F', 0), "");
    EXPECT_FALSE(KeyBindings::SaveFile());
    t.game.Process().HoldFile(t.dir / "ostrelle-actions.cfg", false);
    EXPECT_EQ(ReadFile(t.dir / "ostrelle-actions.cfg"), "\"God Mode\" 71 1\r\n");
    EXPECT_FALSE(std::filesystem::exists(t.dir / "ostrelle-actions.cfg.new"));
    // The whole list of new log lines is compared, so a second message about the same failure
    // would fail the test too. The number in brackets is the system's error code, here that of a
    // busy file.
    EXPECT_EQ(t.NewLines(), std::vector<std::string>{"Key bindings could not be saved to " + t.dir.Path() +
                                                     "ostrelle-actions.cfg (" + std::to_string(EBUSY) + ")"});
    EXPECT_NE(KeyBindings::Find("Fat"), nullptr);
  });
}

// [SECTION] Key names

struct KeyBindingsNameRow {
  const char* name;
  int32_t key;
  int32_t modifiers;
  const char* text;
};

void PrintTo(const KeyBindingsNameRow& row, std::ostream* out) { *out << row.name; }

// The modifiers are named in the fixed order Ctrl, Shift, Alt, however the bits were combined.
// Page Up, Down, Delete and Insert share their scan codes with keys of the number pad and differ
// only by the extended flag; without it the layout would answer with the pad's names. A key
// without a name is shown by its number, so 0x69 becomes 105.
const KeyBindingsNameRow kNameRows[] = {
    {"a letter", 'G', 0, "G"},
    {"every modifier in order", 'G', kAlt | kKeyBindingsShift | kKeyBindingsCtrl, "Ctrl + Shift + Alt + G"},
    {"Shift and Alt", '5', kKeyBindingsShift | kAlt, "Shift + Alt + 5"},
    {"Page Up, not the pad's 9", 0x21, 0, "Page Up"},
    {"Down, not the pad's 2", 0x28, kKeyBindingsCtrl, "Ctrl + Down"},
    {"Delete, not the pad's", 0x2E, 0, "Delete"},
    {"Insert", 0x2D, 0, "Insert"},
    {"a function key", 121, 0, "F10"},
    {"Space", 0x20, 0, "Space"},
    {"a key the layout does not name", 0x69, kKeyBindingsCtrl, "Ctrl + 105"},
};

class KeyName : public ::testing::TestWithParam<KeyBindingsNameRow> {};

TEST_P(KeyName, ComesFromTheKeyboardLayout) {
  // No trainer is started: naming a key needs only the simulated system's keyboard layout, which
  // this object provides for the length of the test.
  sim::SimGame game;
  EXPECT_EQ(KeyBindings::KeyName(GetParam().key, GetParam().modifiers), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Cases, KeyName, ::testing::ValuesIn(kNameRows), ::testsupport::RowName<KeyBindingsNameRow>);

// [SECTION] The poll

constexpr int kKeyBindingsCtrlKey = 17, kKeyBindingsShiftKey = 16;

struct PollRow {
  const char* name;
  std::function<void(sim::SimGame&)> arrange;
  // A key listed in two neighbouring frames counts as held, and an empty list releases everything.
  // In the first row Ctrl G is held for three frames, released and pressed again, which gives two
  // runs of Fat.
  std::vector<std::vector<int>> frames;  // the keys down in each frame
  std::vector<std::string> cheats;       // the actions' routines that ran
};

void PrintTo(const PollRow& row, std::ostream* out) { *out << row.name; }

// "Fat" is bound to Ctrl+G, "Skinny" to Ctrl+K (later in the registry), "Muscle" to M.
const PollRow kPollRows[] = {
    {"Ctrl G once per press", {}, {{kKeyBindingsCtrlKey, 'G'}, {kKeyBindingsCtrlKey, 'G'}, {kKeyBindingsCtrlKey, 'G'}, {}, {kKeyBindingsCtrlKey, 'G'}}, {"Fat", "Fat"}},
    {"G alone", {}, {{'G'}}, {}},
    {"Ctrl Shift G", {}, {{kKeyBindingsCtrlKey, kKeyBindingsShiftKey, 'G'}}, {}},
    {"Ctrl held first, then G", {}, {{kKeyBindingsCtrlKey}, {kKeyBindingsCtrlKey, 'G'}}, {"Fat"}},
    {"G held first, then Ctrl", {}, {{'G'}, {kKeyBindingsCtrlKey, 'G'}}, {}},
    {"M with Ctrl held", {}, {{kKeyBindingsCtrlKey, 'M'}}, {}},
    {"M", {}, {{'M'}}, {"Muscle"}},
    {"two bound keys in one poll", {}, {{kKeyBindingsCtrlKey, 'K', 'G'}}, {"Fat"}},
    {"the second of them on the next poll", {}, {{kKeyBindingsCtrlKey, 'G'}, {kKeyBindingsCtrlKey, 'G', 'K'}}, {"Fat", "Skinny"}},
    {"paused by the player", [](sim::SimGame& g) { g.World().SetPaused(true, false); }, {{kKeyBindingsCtrlKey, 'G'}}, {}},
    {"paused by the game", [](sim::SimGame& g) { g.World().SetPaused(false, true); }, {{kKeyBindingsCtrlKey, 'G'}}, {}},
    {"another window in front", [](sim::SimGame& g) { g.Input().SetOtherWindowInFront(true); }, {{kKeyBindingsCtrlKey, 'G'}}, {}},
    {"the game minimised", [](sim::SimGame& g) { g.Input().SetMinimised(true); }, {{kKeyBindingsCtrlKey, 'G'}}, {}},
};

class Poll : public ::testing::TestWithParam<PollRow> {};

// A key counts only in the poll where it goes down, and its modifiers must match exactly at that
// moment: with G already down, adding Ctrl runs nothing. One poll runs at most one action, so K
// and G pressed together give Fat alone, while K pressed one frame after G gives Skinny as well.
TEST_P(Poll, RunsTheFirstBoundActionJustPressed) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    StartedTrainer t;
    ASSERT_EQ(KeyBindings::Assign("Fat", 'G', kKeyBindingsCtrl), "");
    ASSERT_EQ(KeyBindings::Assign("Skinny", 'K', kKeyBindingsCtrl), "");
    ASSERT_EQ(KeyBindings::Assign("Muscle", 'M', 0), "");
    // Rows that need no special state leave this function empty, and calling an empty
    // std::function throws.
    if (GetParam().arrange) GetParam().arrange(t.game);
    for (const std::vector<int>& keys : GetParam().frames) {
      // Clearing the keys first does not look like a release, because the game polls only in
      // RunFrame, after the new set is complete.
      t.game.Input().SetKeys({});
      for (const int key : keys) t.game.Input().SetKey(key, true);
      t.game.RunFrame();
    }
    // The whole list is compared, so an extra run or a different order fails as well as a missing
    // one.
    EXPECT_EQ(t.game.World().CheatCalls(), GetParam().cheats);
  });
}

INSTANTIATE_TEST_SUITE_P(Cases, Poll, ::testing::ValuesIn(kPollRows), ::testsupport::RowName<PollRow>);

// [SECTION] Capture

TEST(KeyBindings, ACaptureEndsWhenTheMenuIsClosed) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    StartedTrainer t;
    KeyBindings::BeginCapture("God Mode");
    EXPECT_TRUE(KeyBindings::IsCapturing());
    // The menu was never opened here. Ctrl+G is free and not reserved, so an open menu would have
    // let the capture take it once armed; the first poll must end the capture instead.
    t.game.Input().SetKeys({kKeyBindingsCtrlKey, 'G'});
    t.game.RunFrame();
    EXPECT_FALSE(KeyBindings::IsCapturing());
    EXPECT_EQ(KeyBindings::Find("God Mode"), nullptr);
    EXPECT_FALSE(PersistentFlags::Get().godMode) << "no key ran anything while it lasted";
  });
}

}  // namespace
