// The action table as the exports show it: every index, label, group and kind in order
// (with no travel destinations, with 300, and with names that repeat), what the exports
// answer before a player and out of range, the three lists, and what each game action asks
// of the game. Each test is a game process of its own.
//
// Index
//   [SECTION] The golden table
//   [SECTION] Before a player, out of range, and a trainer that does not run
//   [SECTION] The lists
//   [SECTION] What the actions do
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "tests/native/trainer/TrainerFixture.h"
#include "trainer/ActionTable.h"
#include "trainer/actions/PageSelections.h"
#include "trainer/actions/PersistentEffects.h"
#include "trainer/animation/AnimationSettings.h"
#include "trainer/menu/TrainerMenu.h"

using testsupport::PointerText;
using testsupport::StartedTrainer;
using testsupport::TempDir;
using testsupport::WriteCatalogueFiles;
using testsupport::WriteDestinations;
using testsupport::WriteFile;

namespace {

// [SECTION] The golden table

enum ActionTableKind { PlainAction, ToggleAction };

// One row of the table. The kind is not exported as such; it is read off the state, where a toggle
// answers 0 or 1 and a plain action answers -1.
struct Entry {
  std::string label;
  std::string group;
  ActionTableKind kind;
  // Compares label, group and kind together, so one EXPECT_EQ over two vectors checks every row
  // and its position at once.
  bool operator==(const Entry&) const = default;
};

// gtest finds this by argument lookup and prints readable rows when two tables differ, instead of
// the raw bytes of the struct.
std::ostream& operator<<(std::ostream& out, const Entry& e) {
  return out << "{" << e.label << ", " << e.group << ", " << (e.kind == ToggleAction ? "toggle" : "plain") << "}";
}

// The 34 actions before the destinations, at indices 0 to 33. The order is part of what is tested:
// other modules address actions by index, so moving a row here means that their indices move too.
const std::vector<Entry> kBlockA = {
    {"Infinite Health", "Player", ToggleAction},
    {"Infinite Armour", "Player", ToggleAction},
    {"Never Wanted", "Player", ToggleAction},
    {"God Mode", "Player", ToggleAction},
    {"Infinite Ammo", "Player", ToggleAction},
    {"Reset All Cheats", "Player", PlainAction},
    {"Autowalk", "Player", ToggleAction},
    {"Freeze Player", "Player", ToggleAction},
    {"Full Health / Armour / Money", "Player", PlainAction},
    {"Health Only", "Player", PlainAction},
    {"Mega Jump", "Player", PlainAction},
    {"Launch Vehicle", "Player", PlainAction},
    {"Wanted +", "Player", PlainAction},
    {"Wanted -", "Player", PlainAction},
    {"Clear Wanted", "Player", PlainAction},
    {"Fat", "Player", PlainAction},
    {"Skinny", "Player", PlainAction},
    {"Muscle", "Player", PlainAction},
    {"Max Stamina", "Player", PlainAction},
    {"Adrenaline", "Player", PlainAction},
    {"Max Weapon Skills", "Player", PlainAction},
    {"Max Vehicle Skills", "Player", PlainAction},
    {"Suicide", "Player", PlainAction},
    {"Spawn Vehicle", "Vehicle", PlainAction},
    {"Return to CJ", "Character", PlainAction},
    {"Restore Movement", "Player", PlainAction},
    {"Set Skin", "Character", PlainAction},
    {"Give Weapon", "Weapons", PlainAction},
    {"Give All Weapons", "Weapons", PlainAction},
    {"Remove All Weapons", "Weapons", PlainAction},
    {"Teleport", "Travel", PlainAction},
    {"Teleport to waypoint", "Travel", PlainAction},
    {"Travel to selected", "Travel", PlainAction},
    {"Surprise me", "Travel", PlainAction},
};

// The 69 actions after the destinations: 17 written out with their own groups, then 52 that share
// the group "Game actions". Without destinations they take indices 34 to 102.
std::vector<Entry> BlockC() {
  std::vector<Entry> block = {
      {"Pause / Resume Animation", "Animation", PlainAction},
      {"Restart Animation", "Animation", PlainAction},
      {"Hold Last Frame", "Animation", PlainAction},
      {"Play Animation", "Animation", PlainAction},
      {"Play Sequence", "Animation", PlainAction},
      {"UNLEASH CHAOS", "Fun", PlainAction},
      {"PARTY MODE", "Fun", PlainAction},
      {"APOCALYPSE", "Fun", PlainAction},
      {"Stop", "Animation", PlainAction},
      {"Add To Sequence", "Animation", PlainAction},
      {"Clear Sequence", "Animation", PlainAction},
      {"Loop", "Animation", PlainAction},
      {"Loop Sequence", "Animation", PlainAction},
      {"Lock X", "Animation", PlainAction},
      {"Lock Y", "Animation", PlainAction},
      {"Random", "Character", PlainAction},
      {"Use Current Position", "Travel", PlainAction},
  };
  // These labels are also the names of the cheat routines they call, which
  // EachGameActionCallsItsRoutines relies on when it builds its expectations from the registry.
  for (const char* label :
       {"Weapon Set 1", "Weapon Set 2", "Weapon Set 3", "Tank", "Hearse", "Trashmaster", "Dozer", "Quad", "Golfcart",
        "Monster Truck", "Stunt Plane", "Parachute", "Jetpack", "Hydra (Apache)", "Flyboy", "Tanker Rig",
        "Vortex Hovercraft", "Stock Car 1", "Stock Car 2", "Stock Car 3", "Stock Car 4", "All Cars Great",
        "All Cars Cheap", "Black Traffic", "Pink Traffic", "Blow Up Nearby Cars", "Aggressive Drivers", "Sunny",
        "Extra Sunny", "Cloudy", "Rainy", "Foggy", "Sandstorm", "Thunderstorm", "Midnight", "Dusk", "Fast Time",
        "Slow Time", "Riot", "Gang War", "Gangland", "Mayhem", "Max Wanted", "Everybody Attacks Player",
        "Countryside Invasion", "Beach Party", "Funhouse", "Village People", "Lovefist", "Elvis Lives",
        "Love Conquers All", "Ninja Outfit"}) {
    block.push_back({label, "Game actions", PlainAction});
  }
  return block;
}

// The last 13 actions. With no destinations they start at 34 + 69 = 103 and end at 115.
std::vector<Entry> BlockD() {
  std::vector<Entry> block;
  for (const char* label : {"Repair", "Flip Upright", "Save Location", "Recall Location", "Save Loadout",
                            "Recall Loadout", "Save Ride", "Recall Ride", "Random Ride", "Sunshine", "Stormy Night",
                            "Beach Day", "Go Back"}) {
    block.push_back({label, "Quick tools", PlainAction});
  }
  return block;
}

// Puts the whole table together in registration order: block A, the destinations, block C, block
// D. It does not drop repeated labels, so a caller whose destinations clash with a fixed label
// must pass each name once and erase the displaced row itself.
std::vector<Entry> Expected(const std::vector<Entry>& destinations) {
  std::vector<Entry> table = kBlockA;
  table.insert(table.end(), destinations.begin(), destinations.end());
  // Held in locals because insert needs both iterators from one vector; calling BlockC() once for
  // begin and again for end would give iterators into two different temporaries.
  const std::vector<Entry> c = BlockC(), d = BlockD();
  table.insert(table.end(), c.begin(), c.end());
  table.insert(table.end(), d.begin(), d.end());
  return table;
}

// The table as another module sees it through the exports.
std::vector<Entry> Exported() {
  std::vector<Entry> table;
  // Asking for the count comes first because that call can build the table; the labels, groups and
  // states are then read from a finished one.
  const int32_t count = OstrelleTrainerActionCount();
  for (int32_t i = 0; i < count; ++i) {
    table.push_back({OstrelleTrainerActionLabel(i), OstrelleTrainerActionGroup(i),
                     OstrelleTrainerActionState(i) < 0 ? PlainAction : ToggleAction});
  }
  return table;
}

// Fresh game processes stay where the trainer's singletons, built once a run, and the hooks it
// patches into the game's code last as long as the process.
TEST(ActionTable, WithoutDestinationsHoldsTheFixedActionsInOrder) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    StartedTrainer t;
    // 34 in block A, 69 in block C and 13 in block D make 116.
    EXPECT_EQ(OstrelleTrainerActionCount(), 116);
    EXPECT_EQ(Exported(), Expected({}));
  });
}

TEST(ActionTable, ThreeHundredDestinationsComeBetweenTheFixedBlocks) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    std::vector<std::string> labels;
    std::vector<Entry> destinations;
    for (int i = 0; i < 300; ++i) {
      // Eight bytes are enough: the longest text is "P299", four characters and the closing NUL.
      char label[8];
      std::snprintf(label, sizeof label, "P%03d", i);
      labels.push_back(label);
      destinations.push_back({label, "Travel", PlainAction});
    }
    // The lambda holds a reference to labels, so labels has to be declared before the trainer and
    // outlive it.
    StartedTrainer t([&labels](sim::SimGame& game) { WriteDestinations(game, labels); });
    EXPECT_EQ(OstrelleTrainerActionCount(), 416);
    // The destinations fill 34 to 333, so block C starts at 34 + 300 = 334.
    EXPECT_STREQ(OstrelleTrainerActionLabel(334), "Pause / Resume Animation");
    // Block C is 69 long, so block D starts at 334 + 69 = 403.
    EXPECT_STREQ(OstrelleTrainerActionLabel(403), "Repair");
    EXPECT_EQ(Exported(), Expected(destinations));
  });
}

// A destination named like a later fixed action takes its place; two of one name are one
// action. Every later index moves down by one for each.
TEST(ActionTable, AFirstRegistrationOfALabelWinsAndLaterOnesShift) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    StartedTrainer t([](sim::SimGame& game) {
      // The third argument gives each key the name it is shown under. Three destinations are
      // written, but TWINA and TWINB both show as "Twin", so two actions come out of them.
      WriteDestinations(game, {"LOOP", "TWINA", "TWINB"}, {{"LOOP", "Loop"}, {"TWINA", "Twin"}, {"TWINB", "Twin"}});
    });
    std::vector<Entry> expected = Expected({{"Loop", "Travel", PlainAction}, {"Twin", "Travel", PlainAction}});
    // Erasing compares the whole row, so only the "Loop" of the Animation group goes; the one in
    // the Travel group, registered earlier, stays where it is.
    std::erase(expected, Entry{"Loop", "Animation", PlainAction});
    EXPECT_EQ(Exported(), expected);
    // Two travel actions come in and one fixed "Loop" gives way, which makes 117.
    EXPECT_EQ(OstrelleTrainerActionCount(), 116 + 2 - 1);
  });
}

TEST(ActionTable, TheRegistryKeepsTheFirstCallablesOfALabel) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    StartedTrainer t;
    // Read straight from the registry with no export call before it, so the test needs the table
    // to be built by the time the trainer has started. On an empty registry the Add below would be
    // a first registration and would raise the count.
    const int32_t count = ActionRegistry::Count();
    bool secondRan = false;
    ActionRegistry::Add("God Mode", "Fun", [&secondRan] { secondRan = true; }, [] { return true; });
    // A repeated label is not appended, so no later index moves.
    EXPECT_EQ(ActionRegistry::Count(), count);
    t.Run("God Mode");
    EXPECT_FALSE(secondRan);
    EXPECT_EQ(t.State("God Mode"), 1) << "the first state callable reads the flag the first run set";
    // The group is kept along with the callables: the second registration asked for "Fun" and the
    // action still answers "Player".
    EXPECT_STREQ(OstrelleTrainerActionGroup(ActionRegistry::Find("God Mode")), "Player");
  });
}

// [SECTION] Before a player, out of range, and a trainer that does not run

TEST(ActionTable, BeforeAPlayerTheExportsHaveNothing) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    // The player is taken away in the arranging step, so the trainer starts without ever having
    // seen one.
    StartedTrainer t([](sim::SimGame& game) { game.World().SetPlayerPresent(false); });
    // A few frames pass so that the trainer's work per frame also gets its chance to build the
    // table too early.
    t.game.RunFrames(3);
    EXPECT_EQ(OstrelleTrainerActionCount(), 0);
    EXPECT_STREQ(OstrelleTrainerActionLabel(0), "");
    EXPECT_STREQ(OstrelleTrainerActionGroup(0), "");
    EXPECT_EQ(OstrelleTrainerActionState(0), -1);
    OstrelleTrainerActionRun(0);
    // Row 7 is a real weapon row, the one PickedWeapon gets as weapon 22. With a player this call
    // would leave a gift, so the empty list below means that the pick was turned down.
    OstrelleTrainerListPick(1, 7);
    EXPECT_TRUE(t.game.World().WeaponGifts().empty());
    // The player arrives: the next count builds the table.
    t.game.World().SetPlayerPresent(true);
    // The zero answered earlier must not be remembered as the table's size, or the actions would
    // stay missing for the rest of the run.
    EXPECT_EQ(OstrelleTrainerActionCount(), 116);
  });
}

// Unlike the test before it, the trainer starts with a player and loses it afterwards. "Fat"
// stands for the actions that call a game routine and "God Mode" for those that only set a flag;
// both have to check for the player at the moment they run.
TEST(ActionTable, ARunWithoutAPlayerDoesNothing) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    StartedTrainer t;
    t.game.World().SetPlayerPresent(false);
    t.Run("Fat");
    t.Run("God Mode");
    EXPECT_TRUE(t.game.World().CheatCalls().empty());
    EXPECT_FALSE(PersistentFlags::Get().godMode);
  });
}

// An index to try on every export that takes one. INT32_MIN is used up as a marker, so it cannot
// itself be a row's index.
struct BoundsRow {
  const char* name;
  int32_t index;  // INT32_MIN: the count
};

void PrintTo(const BoundsRow& row, std::ostream* out) { *out << row.name; }

class OutOfRange : public ::testing::TestWithParam<BoundsRow> {};

// Runs the same checks for each row. GetParam is static in gtest's TestWithParam, which is why the
// lambda can call it without capturing anything.
TEST_P(OutOfRange, IsAnEmptyTextNoStateAndNoRun) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    StartedTrainer t;
    // The first index past the end is known only once the table exists, so it is looked up here,
    // inside the game process, and not in the row. For this trainer it is 116.
    const int32_t index = GetParam().index == INT32_MIN ? OstrelleTrainerActionCount() : GetParam().index;
    EXPECT_STREQ(OstrelleTrainerActionLabel(index), "");
    EXPECT_STREQ(OstrelleTrainerActionGroup(index), "");
    EXPECT_EQ(OstrelleTrainerActionState(index), -1);
    OstrelleTrainerActionRun(index);
    // The same index goes to the weapon list. It is out of range there as well, since 116 is far
    // beyond that list's 29 rows.
    EXPECT_STREQ(OstrelleTrainerListName(1, index), "");
    OstrelleTrainerListPick(1, index);
    EXPECT_TRUE(t.game.World().CheatCalls().empty());
    EXPECT_TRUE(t.game.World().WeaponGifts().empty());
    EXPECT_TRUE(t.game.Faults().empty());
  });
}

// gtest accepts only letters, digits and underscores in a parameterized test's name, so new rows
// should be named in the same style.
INSTANTIATE_TEST_SUITE_P(Cases, OutOfRange,
                         ::testing::Values(BoundsRow{"minus_one", -1}, BoundsRow{"the_count", INT32_MIN},
                                           BoundsRow{"int_max", INT_MAX}),
                         ::testsupport::RowName<BoundsRow>);

// A caller may keep the pointers it was given. Registering more actions must therefore not move
// the texts of the earlier ones.
TEST(ActionTable, TextsHandedOutStayWhereTheyAre) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    StartedTrainer t;
    const char* label = OstrelleTrainerActionLabel(3);
    const char* group = OstrelleTrainerActionGroup(3);
    const char* weapon = OstrelleTrainerListName(1, 0);
    ActionRegistry::Add("Another action", "Fun", [] {});
    // With the one above, 201 registrations on top of 116: enough to make a growing array move its
    // elements. A short text such as "God Mode" usually lies inside its std::string object, so
    // moving the object would move the text as well.
    for (int i = 0; i < 200; ++i) ActionRegistry::Add("More " + std::to_string(i), "Fun", [] {});
    // EXPECT_EQ on two char pointers compares addresses, not characters; the EXPECT_STREQ below
    // checks the characters.
    EXPECT_EQ(OstrelleTrainerActionLabel(3), label);
    EXPECT_EQ(OstrelleTrainerActionGroup(3), group);
    EXPECT_STREQ(label, "God Mode");
    EXPECT_EQ(OstrelleTrainerListName(1, 0), weapon);
  });
}

struct NotRunningRow {
  const char* name;
  // Brings about the state under test before any export is called, including starting the trainer
  // where the row needs that. It is a plain function pointer, so the lambdas in the rows cannot
  // capture anything.
  void (*arrange)(const TempDir& dir, sim::SimGame& game);
};

void PrintTo(const NotRunningRow& row, std::ostream* out) { *out << row.name; }

class NotRunning : public ::testing::TestWithParam<NotRunningRow> {};

// Another module may call before the trainer started, beside the standalone trainer, in an
// executable the trainer does not know, or after a fault disabled it.
TEST_P(NotRunning, TheExportsAnswerAsBeforeAPlayer) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    TempDir dir;
    // The game is set up by hand and not through StartedTrainer, because each row decides for
    // itself whether and how the trainer starts.
    sim::SimGame game{testsupport::InFolder(dir)};
    // The catalogue files are there in every row, so an empty list comes from the trainer not
    // running and not from files it could not find.
    WriteCatalogueFiles(game);
    GetParam().arrange(dir, game);
    EXPECT_EQ(OstrelleTrainerActionCount(), 0);
    EXPECT_STREQ(OstrelleTrainerActionLabel(0), "");
    EXPECT_EQ(OstrelleTrainerActionState(0), -1);
    EXPECT_EQ(OstrelleTrainerListCount(1), 0);
    EXPECT_STREQ(OstrelleTrainerListName(1, 0), "");
    OstrelleTrainerActionRun(0);
    OstrelleTrainerListPick(1, 0);
    EXPECT_TRUE(game.World().WeaponGifts().empty());
    EXPECT_TRUE(game.World().CheatCalls().empty());
    // gtest evaluates what is streamed only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(game.Faults().empty()) << game.Faults().front();
  });
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NotRunning,
    ::testing::Values(
        NotRunningRow{"not_started", [](const TempDir&, sim::SimGame&) {}},
        NotRunningRow{"the_standalone_trainer",
                      [](const TempDir& dir, sim::SimGame&) {
                        // The file has to be in the folder before Start, which is when the trainer
                        // has to notice it.
                        WriteFile(dir / "ostrelle-trainer.asi", "MZ");
                        ::TrainerStartup::Start();
                      }},
        NotRunningRow{"an_unknown_layout",
                      [](const TempDir&, sim::SimGame& game) {
                        // The module base is changed before Start, so the trainer meets the layout
                        // it does not know from the beginning.
                        game.SetProcessModuleBase(0x00500000);
                        ::TrainerStartup::Start();
                      }},
        NotRunningRow{"disabled_after_a_fault",
                      [](const TempDir&, sim::SimGame& game) {
                        ::TrainerStartup::Start();
                        // One frame runs first, so this row covers a trainer that was working and
                        // then went off, not one that never got going.
                        game.RunFrame();
                        TrainerMenu::Disable();
                      }}),
    ::testsupport::RowName<NotRunningRow>);

// The menu's draw builds the table too; in an executable the trainer does not know it asks
// the game nothing.
TEST(ActionTable, ATrainerThatDidNotStartBuildsNoTable) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    TempDir dir;
    sim::SimGame game{testsupport::InFolder(dir)};
    game.SetProcessModuleBase(0x00500000);
    ::TrainerStartup::Start();
    // Calls Build directly, past the exports, so the check for a running trainer has to hold on
    // this path too.
    ActionTable::Build();
    EXPECT_EQ(ActionRegistry::Count(), 0);
    EXPECT_TRUE(game.Faults().empty()) << game.Faults().front();
  });
}

TEST(ActionTable, AFaultInAnExportedRunDisablesTheTrainer) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    StartedTrainer t;
    // Replaces the game's routine for "Fat" with one that faults, so the fault arises inside the
    // game's code while an exported run is on the stack.
    t.game.DefineFunction(
        HostCheat::Fat, sim::CallConv::Cdecl,
        [&t](const sim::CallArgs&) {
          t.game.RaiseFault(sim::Layout::AccessViolation, sim::Layout::FaultingInstruction, "the cheat crashed");
          return sim::CallResult{};
        },
        "the cheat routine of Fat");
    // That this call returns at all is part of the test: the fault is caught inside the export and
    // does not reach the calling module.
    t.Run("Fat");
    // Exactly two new lines, in this order: where the fault happened, then that the trainer is
    // off. 0xC0000005 is the Windows code for an access violation.
    EXPECT_EQ(t.NewLines(), (std::vector<std::string>{"Runtime fault: stage=action run code=0xC0000005 address=" +
                                                          PointerText(sim::Layout::FaultingInstruction),
                                                      "Trainer disabled after runtime fault; restart required."}));
    EXPECT_TRUE(TrainerMenu::IsDisabled());
    EXPECT_EQ(OstrelleTrainerActionCount(), 0);
    // The simulated game has no fault on record, because the trainer handled the one that was
    // raised.
    EXPECT_TRUE(t.game.Faults().empty()) << t.game.Faults().front();
  });
}

// [SECTION] The lists

TEST(ActionTable, TheThreeListsAndNoOther) {
  // List 0 holds vehicles, list 1 weapons and list 2 characters. An unknown list number answers a
  // count of 0 and an empty name, just as a row past the end answers an empty name.
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    StartedTrainer t(WriteCatalogueFiles);
    EXPECT_EQ(OstrelleTrainerListCount(1), 29);
    EXPECT_STREQ(OstrelleTrainerListName(1, 0), "Brass Knuckles");
    EXPECT_STREQ(OstrelleTrainerListName(1, 4), "Katana");
    EXPECT_STREQ(OstrelleTrainerListName(1, 28), "Parachute");
    // Rows run from 0 to 28, so 29 is the first one past the end.
    EXPECT_STREQ(OstrelleTrainerListName(1, 29), "");
    EXPECT_EQ(OstrelleTrainerListCount(0), 3);
    EXPECT_STREQ(OstrelleTrainerListName(0, 0), "infernus");
    EXPECT_EQ(OstrelleTrainerListCount(2), 3);
    EXPECT_STREQ(OstrelleTrainerListName(2, 0), "CJ");
    EXPECT_STREQ(OstrelleTrainerListName(2, 2), "male01");
    EXPECT_EQ(OstrelleTrainerListCount(3), 0);
    EXPECT_EQ(OstrelleTrainerListCount(-1), 0);
    EXPECT_STREQ(OstrelleTrainerListName(3, 0), "");
  });
}

struct AmmoRow {
  const char* name;
  int32_t amount;
  // Unsigned, unlike amount, so a negative amount has to be raised to 0 before it is converted: -5
  // taken as it stands would become 4294967291 rounds.
  uint32_t given;
};

void PrintTo(const AmmoRow& row, std::ostream* out) { *out << row.name; }

class PickedWeapon : public ::testing::TestWithParam<AmmoRow> {};

// The amount handed over is held between 0 and 999999, whatever the page's setting says: 1500000
// gives 999999 and -5 gives 0.
TEST_P(PickedWeapon, GetsThePagesAmountWithinItsBounds) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    StartedTrainer t;
    // Written straight into the shared selections, so a limit in the page's own input field plays
    // no part and the pick itself must apply the bounds.
    PageSelections::Get().weaponAmmo = GetParam().amount;
    OstrelleTrainerListPick(1, 7);
    EXPECT_EQ(t.game.World().WeaponGifts(), (std::vector<sim::SimWorld::WeaponGift>{{22, GetParam().given}}));
  });
}

INSTANTIATE_TEST_SUITE_P(Cases, PickedWeapon,
                         ::testing::Values(AmmoRow{"at_start", 120, 120}, AmmoRow{"one_and_a_half_million", 1500000, 999999},
                                           AmmoRow{"minus_five", -5, 0}),
                         ::testsupport::RowName<AmmoRow>);

TEST(ActionTable, PickingACharacterAsksForItWithoutAPlayerNothing) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    StartedTrainer t(WriteCatalogueFiles);
    // A pick names a row of the list, not a model number: row 1 is model 102 here.
    OstrelleTrainerListPick(2, 1);
    EXPECT_EQ(CharacterChange::Pending(), 102);
    EXPECT_EQ(CharacterChange::Status(), "Applying character...");
    EXPECT_EQ(PageSelections::Get().selectedSkinId, 0) << "the Skin page's choice stays";
    t.game.World().SetPlayerPresent(false);
    // Row 2 is a different character from row 1, so a pending model that is still 102 shows that
    // the pick without a player was ignored.
    OstrelleTrainerListPick(2, 2);
    EXPECT_EQ(CharacterChange::Pending(), 102);
  });
}

// [SECTION] What the actions do

// Each game action calls its routines, once each, in its order.
TEST(ActionTable, EachGameActionCallsItsRoutines) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    StartedTrainer t;
    struct Expectation {
      const char* label;
      // The routines in calling order. For "APOCALYPSE" that is three calls, weather first.
      std::vector<std::string> calls;
    };
    std::vector<Expectation> expected = {
        {"Full Health / Armour / Money", {"Full Health / Armour / Money"}},
        {"Health Only", {"Health Only"}},
        {"Wanted +", {"Wanted +"}},
        {"Wanted -", {"Wanted -"}},
        {"Clear Wanted", {"Clear Wanted"}},
        {"Fat", {"Fat"}},
        {"Skinny", {"Skinny"}},
        {"Muscle", {"Muscle"}},
        {"Max Stamina", {"Max Stamina"}},
        {"Adrenaline", {"Adrenaline"}},
        {"Max Weapon Skills", {"Max Weapon Skills"}},
        {"Max Vehicle Skills", {"Max Vehicle Skills"}},
        {"Suicide", {"Suicide"}},
        {"UNLEASH CHAOS", {"Riot", "Gang War", "Mayhem", "Everybody Attacks Player"}},
        {"PARTY MODE", {"Beach Party", "Funhouse", "Village People", "Lovefist"}},
        {"APOCALYPSE", {"Thunderstorm", "Midnight", "Countryside Invasion"}},
        {"Sunshine", {"Extra Sunny"}},
        {"Stormy Night", {"Thunderstorm", "Midnight"}},
        {"Beach Day", {"Extra Sunny", "Beach Party"}},
    };
    // The game actions call the routine of their own name.
    for (int32_t i = 0; i < ActionRegistry::Count(); ++i) {
      // Adds the 52 actions of that group, each expected to call the routine of its own name. The
      // row keeps only a pointer to the label, so this needs the registry to hand out its stored
      // text and not a copy.
      if (ActionRegistry::Group(i) == "Game actions") expected.push_back({ActionRegistry::Label(i).c_str(), {ActionRegistry::Label(i)}});
    }
    // 19 rows written out and 52 from the registry. Without this check an empty or incomplete
    // table would let the loop below pass with fewer actions tried.
    ASSERT_EQ(expected.size(), 19u + 52u);
    for (const Expectation& e : expected) {
      // The game's list of calls keeps growing through the test, so the length before the run
      // marks where this action's own calls begin.
      const size_t before = t.game.World().CheatCalls().size();
      t.Run(e.label);
      // Copied into one vector so that both iterators of the slice below belong to the same
      // object.
      const std::vector<std::string> all = t.game.World().CheatCalls();
      EXPECT_EQ(std::vector<std::string>(all.begin() + static_cast<std::ptrdiff_t>(before), all.end()), e.calls)
          << e.label;
    }
  });
}

TEST(ActionTable, ResetAllCheatsClearsTheFlagsThenResetsTheGamesCheats) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    StartedTrainer t;
    for (const char* label : {"Infinite Health", "Infinite Armour", "Never Wanted", "God Mode", "Infinite Ammo",
                              "Freeze Player"}) {
      t.Run(label);
      EXPECT_EQ(t.State(label), 1) << label;
    }
    t.Run("Reset All Cheats");
    for (const char* label : {"Infinite Health", "Infinite Armour", "Never Wanted", "God Mode", "Infinite Ammo",
                              "Freeze Player"}) {
      EXPECT_EQ(t.State(label), 0) << label;
    }
    // One call in the whole test: switching the six flags on asked nothing of the game, and the
    // reset called a single routine.
    EXPECT_EQ(t.game.World().CheatCalls(), std::vector<std::string>{"Reset Cheats"});
  });
}

TEST(ActionTable, FreezePlayerHoldsWhereThePlayerIsWhenItGoesOn) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    StartedTrainer t;
    t.game.World().SetPlayerPosition(10.0f, 20.0f, 30.0f);
    t.Run("Freeze Player");
    // The player moves after the freeze, so a position read late would show 40 and not the 10 that
    // was stored.
    t.game.World().SetPlayerPosition(40.0f, 50.0f, 60.0f);
    const GameVector frozen = PersistentFlags::Get().freezePosition;
    EXPECT_EQ((std::vector<float>{frozen.x, frozen.y, frozen.z}), (std::vector<float>{10.0f, 20.0f, 30.0f}));
    t.Run("Freeze Player");
    EXPECT_EQ(PersistentFlags::Get().freezePosition.x, 10.0f) << "going off keeps it";
    // The third run switches the freeze on again, and only this step from off to on stores a new
    // position.
    t.Run("Freeze Player");
    EXPECT_EQ(PersistentFlags::Get().freezePosition.x, 40.0f);
  });
}

TEST(ActionTable, MegaJumpLiftsThePedAndLaunchVehicleItsVehicleOnly) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    StartedTrainer t;
    sim::SimWorld& world = t.game.World();
    const HostAddr ped = world.PlayerPed();
    const HostAddr car = world.SpawnVehicle(411, 0, 0, 0);
    // A speed other than zero to start from, so the checks can tell adding from setting: 0.25 +
    // 0.6 gives 0.85, while setting would give 0.6.
    world.SetMoveSpeed(ped, 0.0f, 0.0f, 0.25f);
    t.Run("Launch Vehicle");
    // The speed is three floats, so 8 bytes past its start is the third one, the upward part.
    EXPECT_EQ(t.game.PeekFloat(car + HostOffset::PhysicalMoveSpeed + 8), 0.0f) << "on foot: nothing";
    EXPECT_EQ(t.game.PeekFloat(ped + HostOffset::PhysicalMoveSpeed + 8), 0.25f);
    world.SeatPlayer(car);
    t.Run("Mega Jump");
    EXPECT_FLOAT_EQ(t.game.PeekFloat(ped + HostOffset::PhysicalMoveSpeed + 8), 0.85f);
    // Mega Jump acts on the ped even while it sits in the car, and leaves the car's own speed
    // alone.
    EXPECT_EQ(t.game.PeekFloat(car + HostOffset::PhysicalMoveSpeed + 8), 0.0f);
    t.Run("Launch Vehicle");
    EXPECT_FLOAT_EQ(t.game.PeekFloat(car + HostOffset::PhysicalMoveSpeed + 8), 0.6f);
  });
}

TEST(ActionTable, WeaponActionsUseThePagesRowAndAmount) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    StartedTrainer t;
    PageSelections::Get().weaponRow = 5;  // Grenade
    PageSelections::Get().weaponAmmo = 30;
    t.Run("Give Weapon");
    EXPECT_EQ(t.game.World().WeaponGifts(), (std::vector<sim::SimWorld::WeaponGift>{{16, 30}}));
    t.Run("Give All Weapons");
    const std::vector<sim::SimWorld::WeaponGift> gifts = t.game.World().WeaponGifts();
    // The single grenade gift from before plus one for each of the 29 weapons. The gift at
    // position n therefore belongs to row n - 1: position 5 is row 4, the Katana.
    ASSERT_EQ(gifts.size(), 30u);
    EXPECT_EQ(gifts[1], (sim::SimWorld::WeaponGift{1, 30}));
    EXPECT_EQ(gifts[5], (sim::SimWorld::WeaponGift{8, 30})) << "Katana after Chainsaw";
    EXPECT_EQ(gifts[29], (sim::SimWorld::WeaponGift{46, 30}));
    t.Run("Remove All Weapons");
    // One clearing call removes everything; the action does not go through the weapons one by one.
    EXPECT_EQ(t.game.World().WeaponClears(), 1);
  });
}

TEST(ActionTable, FlagFlippingActionsReportNoStateAndFlipTheirFlags) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    StartedTrainer t;
    // A reference to the one shared settings object, so the flags read below show what the runs
    // changed.
    const AnimationSettings& settings = AnimationSettings::Get();
    // These actions flip something but were registered without a state, so they answer -1 like any
    // plain action. That is why the golden table lists them as plain.
    for (const char* label : {"Loop", "Loop Sequence", "Lock X", "Lock Y", "Mega Jump"}) EXPECT_EQ(t.State(label), -1);
    EXPECT_EQ(t.State("God Mode"), 0);
    t.Run("Loop");
    t.Run("Loop Sequence");
    t.Run("Lock Y");
    EXPECT_TRUE(settings.loop);
    // Ends up false after one flip because this setting starts out on, unlike the loop setting
    // above.
    EXPECT_FALSE(settings.loopSequence);
    EXPECT_FALSE(settings.lockX);
    EXPECT_TRUE(settings.lockY);
  });
}

TEST(ActionTable, TheSequenceBuilderHoldsAtMost256Steps) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    StartedTrainer t;
    AnimationSettings& settings = AnimationSettings::Get();
    // Set before the step is added, because the step keeps its own flags and the value checked
    // below is the one with X locked.
    settings.lockX = true;
    t.Run("Add To Sequence");
    ASSERT_EQ(settings.builder.size(), 1u);
    EXPECT_EQ(settings.builder[0].library, "DANCING");
    EXPECT_EQ(settings.builder[0].animation, "DAN_LOOP_A");
    EXPECT_EQ(settings.builder[0].flags, 0x40u);
    // Fills the builder to its limit directly, which spares running the action another 255 times.
    settings.builder.resize(256);
    t.Run("Add To Sequence");
    // A full builder refuses the new step; it neither grows nor makes room by dropping an old one.
    EXPECT_EQ(settings.builder.size(), 256u);
    t.Run("Clear Sequence");
    EXPECT_TRUE(settings.builder.empty());
  });
}

TEST(ActionTable, UseCurrentPositionFillsTheTypedCoordinates) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    StartedTrainer t;
    // Values that a float holds exactly, so the comparison below can ask for equality.
    t.game.World().SetPlayerPosition(1.5f, -2.5f, 3.5f);
    t.Run("Use Current Position");
    const PageSelections& page = PageSelections::Get();
    EXPECT_EQ((std::vector<float>{page.customX, page.customY, page.customZ}), (std::vector<float>{1.5f, -2.5f, 3.5f}));
  });
}

TEST(ActionTable, CharacterActionsAskForTheirModels) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    StartedTrainer t(WriteCatalogueFiles);
    PageSelections::Get().selectedSkinId = 55;  // not in the catalogue
    t.Run("Set Skin");
    // -1 means that no change is waiting. It cannot be 0, because 0 is CJ's own model.
    EXPECT_EQ(CharacterChange::Pending(), -1);
    PageSelections::Get().selectedSkinId = 7;
    t.Run("Set Skin");
    EXPECT_EQ(CharacterChange::Pending(), 7);
    t.Run("Return to CJ");
    EXPECT_EQ(CharacterChange::Pending(), 0);
    t.Run("Random");
    const int32_t picked = CharacterChange::Pending();
    // The choice is random among the three models of the catalogue, and the one already pending
    // may come up again, so no single value can be expected.
    EXPECT_TRUE(picked == 0 || picked == 7 || picked == 102) << picked;
    // Random writes its choice back to the Skin page's selection, while a pick through the
    // exported list leaves that selection alone.
    EXPECT_EQ(PageSelections::Get().selectedSkinId, picked);
  });
}

TEST(ActionTable, SurpriseMePicksADestinationOnlyWhenThereAreSome) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    StartedTrainer t;
    t.Run("Surprise me");
    // With nothing to choose from, the selection stays at -1, which stands for no destination.
    EXPECT_EQ(PageSelections::Get().selectedDestination, -1);
  });
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    StartedTrainer t([](sim::SimGame& game) { WriteDestinations(game, {"AAA", "BBB", "CCC"}); });
    t.Run("Surprise me");
    const int32_t picked = PageSelections::Get().selectedDestination;
    // The selection is an index into the destinations, so with three of them it lies between 0 and
    // 2.
    EXPECT_GE(picked, 0);
    EXPECT_LT(picked, 3);
  });
}

}  // namespace
