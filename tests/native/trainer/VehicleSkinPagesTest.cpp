// The Vehicles and Skin pages with the menu open in the simulated game, and SpawnVehicle
// on its own: where the player ends up for each state he is in, the lists' search on names
// only, the buttons off outside the catalogue or without a player, each routine button
// asking the game once, the condition shown, Random's pick, and the entry points that
// forward to the spawn.
//
// Index
//   [SECTION] SpawnVehicle
//   [SECTION] Vehicles page
//   [SECTION] Skin page
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "host/GameOperations.h"
#include "host/HostMemory.h"
#include "tests/native/trainer/PageGame.h"
#include "tests/native/trainer/TrainerFixture.h"
#include "trainer/TrainerExports.h"
#include "trainer/actions/PageSelections.h"
#include "trainer/actions/PersistentEffects.h"
#include "trainer/actions/TrainerRandom.h"
#include "trainer/actions/VehicleSpawn.h"
#include "trainer/catalogues/ModelCatalog.h"
#include "trainer/pages/VehiclesPage.h"
#include "trainer/preview/ModelPreview.h"

using testsupport::PageGame;

namespace {

// Works the menu by clicks and typing, then judges the result by what the simulated game logged:
// vehicles created, routines called and drivers set. Page tests act on the items drawn in the last
// frame, so a test that changes the selection or the player directly runs a frame before it looks
// at the page again. A list row counts as shown when an item labelled ##model is found under the
// model's number. The SpawnVehicle cases need no page at all and call the function in a bare
// simulated game.
bool IsRow(int32_t id) {
  sim::SimMenuItems::Item item;
  return sim::SimMenuItems::FindInId(id, "##model", item);
}

// ImGui's disabled flag on the item made last frame with this label.
bool Disabled(PageGame& page, const char* label) {
  // Judged by effect: the item is clicked, and it counts as disabled when no routine was called,
  // no vehicle was created and the skin status did not change. An enabled button therefore does
  // its work during the check, and the helper suits only buttons whose work shows in one of these
  // three.
  const sim::SimMenuItems::Item item = page.Item(label);
  const size_t calls = page.game.World().CheatCalls().size();
  const size_t vehicles = page.game.World().CreatedVehicles().size();
  const std::string status = CharacterChange::Status();
  page.ClickItem(item);
  return page.game.World().CheatCalls().size() == calls && page.game.World().CreatedVehicles().size() == vehicles &&
         CharacterChange::Status() == status;
}

// [SECTION] SpawnVehicle

// Fresh game processes stay where the trainer's singletons, built once a run, and the hooks it
// patches into the game's code last as long as the process.
TEST(SpawnVehicle, SeatsThePlayerOnlyWhenHeCanDrive) {
  struct Case {
    const char* name;
    std::function<void(sim::SimGame&)> arrange;
    bool spawnIn;
    // Made and seated are separate because a vehicle can be created and left empty, as when the
    // player is dead or already driving.
    bool made;
    bool seated;
  };
  const Case cases[] = {
      {"on foot", {}, true, true, true},
      {"spawn-in off", {}, false, true, false},
      {"the game refuses", [](sim::SimGame& g) { g.World().SetVehicleCreatorRefuses(true); }, true, false, false},
      {"no player", [](sim::SimGame& g) { g.World().SetPlayerPresent(false); }, true, true, false},
      {"the player dead", [](sim::SimGame& g) { g.World().SetPlayerHealth(0); }, true, true, false},
      {"already driving",
       [](sim::SimGame& g) { g.World().SeatPlayer(g.World().SpawnVehicle(411, 0, 0, 0)); }, true, true, false},
  };
  for (const Case& c : cases) {
    OSTRELLE_EXPECT_IN_FRESH_PROCESS([&c] {
      sim::SimGame game;
      // The first two cases leave arrange empty; calling an empty std::function would throw.
      if (c.arrange) c.arrange(game);
      // Read after the case is arranged, so a player already driving has his first car here and
      // must still have it after the spawn.
      const HostAddr before = game.Peek32(game.World().PlayerPed() + HostOffset::PedVehicle);
      PageSelections::Get().spawnInVehicle = c.spawnIn;
      const HostAddr vehicle = SpawnVehicle(560);
      EXPECT_EQ(vehicle != 0, c.made) << c.name;
      // The log holds the new vehicle alone, even in the case that seats him in a car first:
      // vehicles a test places through the world are not counted as created.
      EXPECT_EQ(game.World().CreatedVehicles(), vehicle ? std::vector<HostAddr>{vehicle} : std::vector<HostAddr>{})
          << c.name;
      if (vehicle) {
        // The mark that the player created it is set whether or not he is put inside.
        EXPECT_EQ(game.Peek8(vehicle + HostOffset::VehicleCreatedFlags), HostOffset::VehicleCreatedByPlayerBit) << c.name;
        // The engine runs only when he was seated; a vehicle left empty stays switched off.
        const bool engineOn = game.Peek8(vehicle + HostOffset::VehicleFlags) == HostOffset::VehicleEngineOnBit;
        EXPECT_EQ(engineOn, c.seated) << c.name;
      }
      const HostAddr ped = game.World().PlayerPed();
      using Sets = std::vector<sim::SimWorld::DriverSet>;
      // Seating has to go through the game's own driver call, exactly once and with this vehicle
      // and ped; otherwise no such call may be logged.
      const Sets driverSets = c.seated ? Sets{{vehicle, ped}} : Sets{};
      EXPECT_EQ(game.World().DriverSets(), driverSets) << c.name;
      EXPECT_EQ(game.Peek32(ped + HostOffset::PedVehicle), c.seated ? vehicle : before) << c.name;
      if (c.seated) {
        // Being seated takes both the vehicle's address, checked above, and this bit in the ped's
        // state flags.
        EXPECT_TRUE(game.Peek8(ped + HostOffset::PedStateFlags) & HostOffset::PedInVehicleBit) << c.name;
      }
      EXPECT_TRUE(game.Faults().empty()) << c.name;
    });
  }
}

TEST(SpawnVehicle, TheActionTheQuickToolAndTheListPickSpawnThroughIt) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    testsupport::StartedTrainer trainer(testsupport::WriteCatalogueFiles);
    // The action spawns the selected model, while the list pick brings its own. The two ids
    // differ, so the order of the log shows which call made which vehicle.
    PageSelections::Get().selectedVehicleId = 411;
    trainer.Run("Spawn Vehicle");
    OstrelleTrainerListPick(0, 1);  // the second vehicle by name: landstal
    const std::vector<HostAddr> made = trainer.game.World().CreatedVehicles();
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(HostMem::Read16(made[0] + HostOffset::VehicleModelIndex), 411);
    EXPECT_EQ(HostMem::Read16(made[1] + HostOffset::VehicleModelIndex), 400);
  });
}

// [SECTION] Vehicles page

TEST(VehiclesPage, OpensOnModel400AndSearchesNamesOnlyInAnyCase) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    PageGame page("Vehicles", testsupport::WriteCatalogueFiles);
    // Nothing has been chosen yet, so 400 is the page's own default, and the preview must already
    // have asked for the same model.
    EXPECT_EQ(PageSelections::Get().selectedVehicleId, 400);
    EXPECT_EQ(ModelPreview::State().requestedId, 400);
    EXPECT_TRUE(ModelPreview::State().isVehicle);
    for (const int32_t id : {400, 411, 560}) EXPECT_TRUE(IsRow(id)) << id;
    page.Click("##g_vehicleFilter");
    // Typed in capitals to show that the search ignores case; of the three rows only 411 matches.
    page.Type("INFER");
    EXPECT_TRUE(IsRow(411));
    EXPECT_FALSE(IsRow(400));
    EXPECT_FALSE(IsRow(560));
    // Selects the text already in the box, so the next typing replaces it. Without this the filter
    // would read INFER560 and prove nothing about ids.
    page.Key('A', true);
    page.Type("560");
    EXPECT_FALSE(IsRow(560)) << "the id is not searched";
  });
}

TEST(VehiclesPage, SpawnIsOffOutsideTheCatalogueAndWithoutAPlayer) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    PageGame page("Vehicles", testsupport::WriteCatalogueFiles);
    // The check clicks the button, which is enabled here, and so spawns the one vehicle counted on
    // the next line.
    EXPECT_FALSE(Disabled(page, "Spawn Vehicle"));
    EXPECT_EQ(page.game.World().CreatedVehicles().size(), 1u);
    PageSelections::Get().selectedVehicleId = 401;
    // The page must be drawn again with the new selection before its button is looked at.
    page.game.RunFrame();
    EXPECT_TRUE(Disabled(page, "Spawn Vehicle"));
    // A model that is in the catalogue again, so that the absent player is the only reason left
    // for the button to be off.
    PageSelections::Get().selectedVehicleId = 411;
    page.game.World().SetPlayerPresent(false);
    page.game.RunFrame();
    EXPECT_TRUE(Disabled(page, "Spawn Vehicle"));
    // The section lies low on the page and must be scrolled into view to be clicked; opening it
    // makes the page longer, hence the second scroll.
    page.Scroll(-20);
    page.Click("Special vehicles & equipment");
    page.Scroll(-20);
    EXPECT_TRUE(Disabled(page, "Tank"));
  });
}

TEST(VehiclesPage, EachRoutineButtonCallsItsRoutineOnce) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    PageGame page("Vehicles", testsupport::WriteCatalogueFiles);
    page.Scroll(-20);
    page.Click("Special vehicles & equipment");
    page.Scroll(-20);
    page.Click("Traffic effects");
    page.Scroll(-20);
    // The buttons are taken from the page's own tables, so each entry is clicked by its real
    // label. The fixed total makes an added or dropped entry show up.
    std::vector<const MenuPages::VehicleRoutineButton*> buttons;
    for (const MenuPages::VehicleRoutineButton& b : MenuPages::kSpecialVehicles) buttons.push_back(&b);
    for (const MenuPages::VehicleRoutineButton& b : MenuPages::kTrafficEffects) buttons.push_back(&b);
    EXPECT_EQ(buttons.size(), 24u);
    for (const MenuPages::VehicleRoutineButton* b : buttons) {
      // The log keeps the calls of earlier buttons, so only what was added after this count is
      // compared.
      const size_t before = page.game.World().CheatCalls().size();
      page.Click(b->label);
      const std::vector<std::string> calls = page.game.World().CheatCalls();
      std::string expected;
      // A button holds its routine's address while the log holds names, so this table turns one
      // into the other.
      for (const HostCheat::Routine& r : HostCheat::Routines) {
        if (r.address == b->routine) expected = r.name;
      }
      // Comparing with a list of one catches a wrong routine, a missed click and a double call
      // alike.
      EXPECT_EQ(std::vector<std::string>(calls.begin() + static_cast<std::ptrdiff_t>(before), calls.end()),
                std::vector<std::string>{expected})
          << b->label;
    }
  });
}

TEST(VehiclesPage, ConditionIsTheHealthOfTheVehicleSatInAsAPercentage) {
  struct Case {
    float health;
    float shown;
  };
  const Case cases[] = {{1000.0f, 100.0f}, {1500.0f, 100.0f}, {455.0f, 45.5f}, {0.0f, 0.0f}, {-200.0f, 0.0f}};
  // Health is divided by 10 and held between 0 and 100: 455 gives 45.5, 1500 gives 100 and -200
  // gives 0. The function works on a plain number, so this part needs no game.
  for (const Case& c : cases) EXPECT_EQ(MenuPages::VehicleCondition(c.health), c.shown) << c.health;
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    PageGame page("Vehicles", testsupport::WriteCatalogueFiles);
    EXPECT_FALSE(page.Has("Repair"));
    const HostAddr car = page.game.World().SpawnVehicle(411, 0, 0, 0);
    page.game.World().SeatPlayer(car);
    page.game.RunFrame();
    EXPECT_TRUE(page.Has("Repair"));
    EXPECT_TRUE(page.Has("Flip Upright"));
    page.game.World().SeatPlayer(0);  // the game keeps the car as the last one sat in
    page.game.RunFrame();
    // The page must go by whether he is seated now, not by the vehicle address the ped still
    // holds.
    EXPECT_FALSE(page.Has("Repair"));
  });
}

// A steady frame of either page, with the preview loading, built or failed, a search typed
// and the sections open, makes nothing new through operator new or ImGui's allocator.
TEST(VehicleSkinPages, ASteadyFrameAllocatesNothing) {
  for (const char* tab : {"Vehicles", "Skin"}) {
    OSTRELLE_EXPECT_IN_FRESH_PROCESS([tab] {
      // Comes before the page is built, so that counting is in place by the time the menu makes
      // its first allocations.
      testsupport::CountImGuiAllocations();
      PageGame page(tab, [](sim::SimGame& g) {
        testsupport::WriteCatalogueFiles(g);
        // Model 400 is the one the Vehicles page opens on, so its preview has something to work
        // with.
        g.World().AddModel(400, HostAddress::ModelTypeVehicle, true);
        g.World().AddModel(7, HostAddress::ModelTypePed, true);
      });
      // Lets the work of the first frames finish, so that only steady drawing is measured later.
      page.game.RunFrames(30);
      page.Click(std::string(tab) == "Vehicles" ? "##g_vehicleFilter" : "##g_skinFilter");
      page.Type("a");
      page.Click("Choose by ID");
      // Both counts in the pair must be zero.
      EXPECT_EQ(testsupport::SteadyFrameAllocations(page.game.Device().Address()), std::make_pair(uint64_t{0}, size_t{0}))
          << tab;
    });
  }
}

// [SECTION] Skin page

uint32_t Seven() { return 7; }

TEST(SkinPage, RandomTakesTheNumberModTheCatalogueSize) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    PageGame page("Skin", testsupport::WriteCatalogueFiles);
    // A fixed source makes the pick predictable: 7 mod 3 is 1, the second ped. That is not the
    // first entry, so a pick stuck at index 0 would fail.
    TrainerRandom::SetSource(Seven);
    page.Click("Random");
    const std::vector<ModelEntry>& peds = ModelCatalog::Peds();
    // The expected index below is worked out with 3, so the test stops here if the catalogue has
    // another size.
    ASSERT_EQ(peds.size(), 3u);
    EXPECT_EQ(PageSelections::Get().selectedSkinId, peds[7 % 3].id);
    // Random does more than move the selection: the change of skin is already pending after the
    // click.
    EXPECT_EQ(CharacterChange::Pending(), peds[7 % 3].id);
    // Takes the fixed source out again, so later picks do not go through it.
    TrainerRandom::SetSource(nullptr);
  });
}

TEST(SkinPage, SetSkinIsOffOutsideTheCatalogue) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    PageGame page("Skin", testsupport::WriteCatalogueFiles);
    PageSelections::Get().selectedSkinId = 103;
    page.game.RunFrame();
    // The disabled case comes first because the enabled click further down starts a real skin
    // change.
    EXPECT_TRUE(Disabled(page, "Set Skin"));
    PageSelections::Get().selectedSkinId = 102;
    page.game.RunFrame();
    EXPECT_FALSE(Disabled(page, "Set Skin"));
  });
}

TEST(SkinPage, WithoutAPlayerOnlySaysSo) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    PageGame page("Skin", testsupport::WriteCatalogueFiles);
    // The page was opened with a player present, so its controls have to disappear while it is
    // open.
    page.game.World().SetPlayerPresent(false);
    page.game.RunFrames(2);
    // The three labels cover the way back to the usual skin, the preview and the random pick; the
    // test checks that they are gone, not what the page says in their place.
    EXPECT_FALSE(page.Has("Return to CJ"));
    EXPECT_FALSE(page.Has("##model-orbit"));
    EXPECT_FALSE(page.Has("Random"));
  });
}

}  // namespace
