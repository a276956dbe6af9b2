// The quick tools in the simulated game: every refusal's message, the repair and the flip
// on a real vehicle record, the loadout's skipped slots and clamp, the ride rules, the
// weather presets, and nothing at all without a player.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "tests/native/trainer/TrainerFixture.h"
#include "trainer/actions/PageSelections.h"
#include "trainer/actions/QuickState.h"
#include "trainer/actions/QuickTools.h"
#include "trainer/actions/TravelState.h"

using testsupport::ReadFile;
using testsupport::StartedTrainer;
using testsupport::WriteCatalogueFiles;

namespace {

// An empty arrange means the freshly started game is already in the right condition: on foot, with
// nothing saved and no return location.
struct MessageRow {
  const char* name;
  std::function<void(sim::SimGame&)> arrange;
  const char* tool;
  const char* message;
};

void PrintTo(const MessageRow& row, std::ostream* out) { *out << row.name; }

// A saved model that the catalogue lacks, such as 999, counts as no saved vehicle and gets the
// same message. The last three rows are successes, so they fix the confirmations too.
const MessageRow kMessageRows[] = {
    {"Repair on foot", {}, "Repair", "Get into a vehicle first"},
    {"Flip Upright on foot", {}, "Flip Upright", "Get into a vehicle first"},
    {"Save Ride on foot", {}, "Save Ride", "Get into a vehicle first"},
    {"Go Back before any travel", {}, "Go Back", "No return location in this interior"},
    {"Go Back from another interior",
     [](sim::SimGame& g) {
       // The return location is valid but lies in interior 0 while the player is in 5. Go Back
       // gives the same message here as when there is no return location, whereas Recall Location
       // below has one of its own for this case.
       TravelState::GoBack() = {true, {1, 2, 3}, 0};
       g.World().SetPlayerInterior(5);
     },
     "Go Back", "No return location in this interior"},
    {"Recall Location before a save", {}, "Recall Location", "Save a location first"},
    {"Recall Location from another interior",
     [](sim::SimGame& g) {
       QuickState::Get().location = {true, {1, 2, 3}, 0};
       g.World().SetPlayerInterior(3);
     },
     "Recall Location", "Return to the saved location's interior first"},
    {"Recall Loadout before a save", {}, "Recall Loadout", "Save a loadout first"},
    {"Recall Ride before a save", {}, "Recall Ride", "Save a vehicle first"},
    {"Recall Ride with a model the catalogue lacks", [](sim::SimGame&) { QuickState::Get().rideModel = 999; },
     "Recall Ride", "Save a vehicle first"},
    {"Save Location", {}, "Save Location", "Location saved"},
    {"Save Loadout", {}, "Save Loadout", "Loadout saved"},
    {"Save Ride",
     [](sim::SimGame& g) { g.World().SeatPlayer(g.World().SpawnVehicle(411, 0, 0, 0)); }, "Save Ride",
     "Vehicle model saved"},
};

class Message : public ::testing::TestWithParam<MessageRow> {};

// Fresh game processes stay where the trainer's singletons, built once a run, and the hooks it
// patches into the game's code last as long as the process.
TEST_P(Message, IsShownFor1800Ms) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    StartedTrainer t(WriteCatalogueFiles);
    // Calling an empty std::function throws, so rows without an arrangement are skipped here.
    if (GetParam().arrange) GetParam().arrange(t.game);
    QuickTools::Run(GetParam().tool);
    // The text and its duration are read from what the game has shown, so a frame runs between the
    // tool and the check.
    t.game.RunFrame();
    const std::vector<sim::ShownMessage> shown = t.game.Draw().ShownMessages();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back().text, GetParam().message);
    EXPECT_EQ(shown.back().durationMs, 1800u);
    EXPECT_TRUE(t.game.World().CheatCalls().empty());
    EXPECT_TRUE(t.game.World().WeaponGifts().empty());
  });
}

INSTANTIATE_TEST_SUITE_P(Cases, Message, ::testing::ValuesIn(kMessageRows), ::testsupport::RowName<MessageRow>);

TEST(QuickTools, WithoutAPlayerOrForAnotherNameNothingHappens) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    StartedTrainer t;
    const size_t before = t.Messages().size();
    // Names must match exactly, trailing space and case included. The player is on foot, so a name
    // taken for Repair would add the "Get into a vehicle first" message and change the count.
    QuickTools::Run("Repair ");
    QuickTools::Run("repair");
    t.game.World().SetPlayerPresent(false);
    // Going through the tools' own list means a tool added to it is covered here as well. The save
    // tools are among them, hence the check that no file appeared.
    for (const char* tool : QuickTools::Names) QuickTools::Run(tool);
    EXPECT_EQ(t.Messages().size(), before);
    EXPECT_TRUE(t.game.World().CheatCalls().empty());
    EXPECT_FALSE(std::filesystem::exists(t.dir / "ostrelle-quick-state.cfg"));
  });
}

TEST(QuickTools, RepairRunsTheGamesRepairThenSetsFullHealth) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    StartedTrainer t;
    const HostAddr car = t.game.World().SpawnVehicle(411, 0, 0, 0);
    t.game.World().SetVehicleHealth(car, 250.0f);
    t.game.World().SeatPlayer(car);
    QuickTools::Run("Repair");
    // Comparing the whole list shows that the game's repair ran exactly once, and on the player's
    // car. The health is then read from the vehicle's record in the game's memory.
    EXPECT_EQ(t.game.World().Repairs(), std::vector<HostAddr>{car});
    EXPECT_EQ(t.game.PeekFloat(car + HostOffset::VehicleHealth), 1000.0f);
    // The streamed text is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(t.game.Faults().empty()) << t.game.Faults().front();
  });
}

TEST(QuickTools, FlipUprightRightsACarOnItsRoofFacingTheSameWay) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    StartedTrainer t;
    sim::SimWorld& world = t.game.World();
    const HostAddr car = world.SpawnVehicle(411, 100.0f, 200.0f, 10.0f);
    constexpr float kHeading = 0.75f;
    world.SetEntityRotation(car, 0.0f, 3.14159265f, kHeading);  // rolled over onto its roof
    world.SetMoveSpeed(car, 0.1f, 0.2f, -0.3f);
    world.SetTurnSpeed(car, 0.01f, 0.02f, 0.03f);
    // A half turn puts the up axis at cos(pi), about -1. Asserting this first makes sure the car
    // really is upside down, as otherwise the checks below could pass without the tool doing
    // anything.
    ASSERT_LT(world.EntityAxes(car).up[2], -0.99f);
    world.SeatPlayer(car);
    QuickTools::Run("Flip Upright");
    const sim::SimWorld::Axes axes = world.EntityAxes(car);
    EXPECT_NEAR(axes.up[2], 1.0f, 1e-6f);
    EXPECT_NEAR(world.EntityHeading(car), kHeading, 1e-5f);
    // The position is not in the car's record itself: the record holds a pointer to a matrix,
    // which is followed first. The height goes from 10 to 10.5, half a unit up, while x stays at
    // 100.
    const HostAddr matrix = t.game.Peek32(car + HostOffset::EntityMatrix);
    EXPECT_EQ(t.game.PeekFloat(matrix + HostOffset::MatrixPosZ), 10.5f);
    EXPECT_EQ(t.game.PeekFloat(matrix + HostOffset::MatrixPosX), 100.0f);
    // Both speeds are three consecutive 4-byte floats. All six started nonzero, so each zero is
    // the tool's work.
    for (uint32_t i = 0; i < 3; ++i) {
      EXPECT_EQ(t.game.PeekFloat(car + HostOffset::PhysicalMoveSpeed + 4 * i), 0.0f);
      EXPECT_EQ(t.game.PeekFloat(car + HostOffset::PhysicalTurnSpeed + 4 * i), 0.0f);
    }
  });
}

TEST(QuickTools, ALoadoutKeepsRealWeaponsWithinTheClampAndComesBackInOrder) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    StartedTrainer t;
    sim::SimWorld& world = t.game.World();
    // The arguments are slot, weapon type and rounds. Type 47 is dropped and 2000000 is cut to
    // 999999, the same limits the file's parser has. Saved as they were, either one would make it
    // refuse the whole file at the next read.
    world.SetPlayerWeapon(0, 1, 1);          // brass knuckles
    world.SetPlayerWeapon(2, 24, 2000000);   // a Desert Eagle with too many rounds
    world.SetPlayerWeapon(4, 47, 10);        // no weapon the game knows
    world.SetPlayerWeapon(8, 16, 999999);
    QuickTools::Run("Save Loadout");
    // Entries follow the slots and not the weapon types, so 24 from slot 2 comes before 16 from
    // slot 8. The count of 3 in the file covers only the weapons kept.
    const std::vector<LoadoutEntry> expected = {{1, 1}, {24, 999999}, {16, 999999}};
    EXPECT_EQ(QuickState::Get().loadout, expected);
    EXPECT_EQ(ReadFile(t.dir / "ostrelle-quick-state.cfg"), "0 0 0 0 0\r\n-1 1 3\r\n1 1\r\n24 999999\r\n16 999999\r\n");
    QuickTools::Run("Recall Loadout");
    EXPECT_EQ(world.WeaponClears(), 1);
    EXPECT_EQ(world.WeaponGifts(), (std::vector<sim::SimWorld::WeaponGift>{{1, 1}, {24, 999999}, {16, 999999}}));
  });
}

TEST(QuickTools, FistsAloneSaveAnEmptyLoadoutThatRecallClearsTo) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    StartedTrainer t;
    QuickTools::Run("Save Loadout");
    // The flag is kept apart from the list so that an empty loadout differs from none at all. With
    // the flag unset, Recall Loadout would answer "Save a loadout first" and take nothing away.
    EXPECT_TRUE(QuickState::Get().loadoutSaved);
    EXPECT_TRUE(QuickState::Get().loadout.empty());
    // A weapon picked up after the save gives the recall something to remove: slot 3 must end at
    // type 0 with 0 rounds.
    t.game.World().SetPlayerWeapon(3, 25, 50);
    QuickTools::Run("Recall Loadout");
    EXPECT_EQ(t.game.World().WeaponClears(), 1);
    EXPECT_TRUE(t.game.World().WeaponGifts().empty());
    EXPECT_EQ(t.game.World().PlayerWeapons()[3], (sim::SimWorld::Weapon{0, 0}));
  });
}

TEST(QuickTools, SaveLocationKeepsThePlaceAndInterior) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    StartedTrainer t;
    t.game.World().SetPlayerPosition(2488.562f, -1666.8645f, 13.34375f);
    t.game.World().SetPlayerInterior(12);
    QuickTools::Run("Save Location");
    EXPECT_EQ(ReadFile(t.dir / "ostrelle-quick-state.cfg"), "1 2488.56201 -1666.8645 13.34375 12\r\n-1 0 0\r\n");
    QuickTools::Run("Recall Location");  // the same interior: travel is asked for, no refusal
    EXPECT_EQ(t.Messages().back(), "Location saved");
  });
}

TEST(QuickTools, RidesNeedAModelOfTheCatalogue) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    StartedTrainer t(WriteCatalogueFiles);
    t.game.World().SeatPlayer(t.game.World().SpawnVehicle(560, 0, 0, 0));
    QuickTools::Run("Save Ride");
    EXPECT_EQ(QuickState::Get().rideModel, 560);
    EXPECT_EQ(ReadFile(t.dir / "ostrelle-quick-state.cfg"), "0 0 0 0 0\r\n560 0 0\r\n");
    // Selecting another model first makes sure that the 560 below comes from Recall Ride.
    PageSelections::Get().selectedVehicleId = 400;
    QuickTools::Run("Recall Ride");
    EXPECT_EQ(PageSelections::Get().selectedVehicleId, 560);
    QuickTools::Run("Random Ride");
    // The pick may be any of the three models, including the 560 already selected, so the test
    // can't ask for a change.
    const int32_t random = PageSelections::Get().selectedVehicleId;
    EXPECT_TRUE(random == 400 || random == 411 || random == 560) << random;
    EXPECT_EQ(QuickState::Get().rideModel, 560) << "a random ride is not saved";
    EXPECT_EQ(t.Messages().back(), "Vehicle model saved");
  });
}

TEST(QuickTools, WithAnEmptyCatalogueThereIsNoRide) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    StartedTrainer t;
    t.game.World().SeatPlayer(t.game.World().SpawnVehicle(411, 0, 0, 0));
    // The player sits in a 411 here, yet with no catalogue to find it in, both ride tools answer
    // as if nothing had been saved and the selection stays at 400.
    QuickTools::Run("Save Ride");
    for (const char* tool : {"Recall Ride", "Random Ride"}) {
      QuickTools::Run(tool);
      EXPECT_EQ(t.Messages().back(), "Save a vehicle first") << tool;
    }
    EXPECT_EQ(PageSelections::Get().selectedVehicleId, 400);
  });
}

TEST(QuickTools, WeatherPresetsCallTheirRoutinesInOrder) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    StartedTrainer t;
    // Sunshine makes one call, Stormy Night two and Beach Day two. Comparing all five as one list
    // checks the order within each preset as well as between them.
    for (const char* tool : {"Sunshine", "Stormy Night", "Beach Day"}) QuickTools::Run(tool);
    EXPECT_EQ(t.game.World().CheatCalls(),
              (std::vector<std::string>{"Extra Sunny", "Thunderstorm", "Midnight", "Extra Sunny", "Beach Party"}));
  });
}

}  // namespace
