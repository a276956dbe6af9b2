// The Teleport tab with the menu open in the simulated game: nothing but its note without a
// player, the whole page off while a request waits, Go Back only in the interior where the
// trip started, the search over the destinations' names, "Surprise me" with the test's own
// random numbers, and the custom coordinates with and without "Place on ground".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/GameOperations.h"
#include "tests/native/trainer/PageGame.h"
#include "tests/native/trainer/TrainerFixture.h"
#include "trainer/actions/PageSelections.h"
#include "trainer/actions/TrainerRandom.h"
#include "trainer/actions/TravelState.h"
#include "trainer/travel/TravelDestinations.h"

using testsupport::PageGame;

namespace {

// Three destinations for every test, in the order the tests index them: GAN is 0, IWD is 1, SUN is
// 2. The zone file gives them boxes ten units wide and twenty apart, so they lie between x -3000
// and -2950.
struct TeleportGame : PageGame {
  TeleportGame()
      : PageGame("Teleport", [](sim::SimGame& g) {
          // The names differ from the labels, so a test can tell which of the two the page shows
          // or searches.
          testsupport::WriteDestinations(g, {"GAN", "IWD", "SUN"},
                                         {{"GAN", "Ganton"}, {"IWD", "Idlewood"}, {"SUN", "Temple"}});
        }) {}
};

// Fresh game processes stay where the trainer's singletons, built once a run, and the hooks it
// patches into the game's code last as long as the process.
TEST(TeleportPage, ListsAndSearchesTheDestinationsInAnyCase) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    TeleportGame page;
    // Stops here on a wrong count, because the list is read by index further down.
    ASSERT_EQ(TravelDestinations::List().size(), 3u);
    for (const TravelDestination& destination : TravelDestinations::List()) EXPECT_TRUE(page.Has(destination.name.c_str()));
    page.Click("##location-search");
    // "GANT" is longer than the label GAN, so the match can only come from the name "Ganton", and
    // only when case is ignored.
    page.Type("GANT");
    EXPECT_TRUE(page.Has("Ganton"));
    EXPECT_FALSE(page.Has("Idlewood"));
    page.Click("Ganton");
    const TravelDestination& ganton = TravelDestinations::List()[0];
    ASSERT_EQ(ganton.name, "Ganton");
    EXPECT_EQ(PageSelections::Get().selectedDestination, 0);
    // Picking a destination also fills the custom coordinates with its position.
    EXPECT_EQ(PageSelections::Get().customX, ganton.x);
    EXPECT_EQ(PageSelections::Get().customZ, ganton.z);
    page.game.World().SetPaused(true, false);  // the request stays for the test to see
    page.Click("Travel to selected");
    const TravelRequest& request = TravelState::Request();
    EXPECT_TRUE(request.pending);
    EXPECT_TRUE(request.ground);
    EXPECT_TRUE(request.hasZone);
    EXPECT_EQ(request.zone.label, "GAN");
  });
}

TEST(TeleportPage, EverythingIsOffWhileARequestWaits) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    TeleportGame page;
    // 2 mod 3 would pick "Temple" at index 2, so a "Surprise me" click that got through would show
    // up as a selection.
    TrainerRandom::SetSource([] { return 2u; });
    page.game.World().SetPaused(true, false);
    // Started directly and not through the page; with the game paused, the request is still
    // waiting when the clicks come.
    ASSERT_TRUE(TravelState::Start(page.game.World().PlayerPed(), {1, 2, 3}, false, nullptr));
    page.game.RunFrame();
    page.Click("Surprise me");
    page.Click("Ganton");
    EXPECT_EQ(PageSelections::Get().selectedDestination, -1);
    // Still the test's own target: a trip begun from the page would aim at a zone near x -3000.
    EXPECT_EQ(TravelState::Request().target.x, 1.0f);
    TrainerRandom::SetSource(nullptr);
  });
}

TEST(TeleportPage, SurpriseMePicksWithTheRandomSource) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    TeleportGame page;
    TrainerRandom::SetSource([] { return 7u; });  // 7 mod 3: the second
    page.game.World().SetPaused(true, false);
    page.Click("Surprise me");
    EXPECT_EQ(PageSelections::Get().selectedDestination, 1);
    // The request must name the same destination that was marked as selected, not just any of the
    // three.
    EXPECT_EQ(TravelState::Request().zone.label, TravelDestinations::List()[1].zone.label);
    TrainerRandom::SetSource(nullptr);
  });
}

TEST(TeleportPage, GoBackIsOfferedOnlyInTheInteriorWhereTheTripStarted) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    TeleportGame page;
    sim::SimWorld& world = page.game.World();
    page.Click("Go Back");
    EXPECT_FALSE(TravelState::IsPending()) << "no trip yet";
    // The interior is set before the trip starts, since that is the one Go Back must match later.
    world.SetPlayerInterior(4);
    float x, y, z;
    world.EntityPosition(world.PlayerPed(), x, y, z);
    ASSERT_TRUE(TravelState::Start(world.PlayerPed(), {10, 20, 30}, false, nullptr));
    page.game.RunFrame();
    world.SetPlayerInterior(5);
    page.Click("Go Back");
    EXPECT_FALSE(TravelState::IsPending()) << "another interior";
    // No pending request would also fit a click that was taken and then refused with this message;
    // its absence shows that the button was not there to press.
    for (const std::string& shown : page.game.Draw().Subtitles()) EXPECT_NE(shown, "No return location in this interior");
    world.SetPlayerInterior(4);
    page.Click("Go Back");
    page.game.RunFrame();  // the tick after the click travels
    float bx, by, bz;
    world.EntityPosition(world.PlayerPed(), bx, by, bz);
    // Compared exactly, without a tolerance: the trip back must restore the very position read
    // before the start.
    EXPECT_EQ(bx, x);
    EXPECT_EQ(by, y);
    EXPECT_EQ(bz, z);
  });
}

TEST(TeleportPage, CustomCoordinatesGoFromAboveOntoTheGroundOrExactly) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    TeleportGame page;
    page.Click("Custom coordinates");
    page.Scroll(-10);
    PageSelections& selections = PageSelections::Get();
    // Written straight into the selections the page reads. Each axis has its own value, so a
    // swapped one would be noticed.
    selections.customX = 100.0f;
    selections.customY = -200.0f;
    selections.customZ = 15.0f;
    page.game.World().SetPaused(true, false);
    page.Click("Travel to coordinates");
    EXPECT_TRUE(TravelState::Request().ground);
    // The height of 15 is replaced by 2000 while "Place on ground" is on, as it is from the start;
    // x and y still come from the fields.
    EXPECT_EQ(TravelState::Request().target.z, 2000.0f);
    EXPECT_FALSE(TravelState::Request().hasZone);
    // The waiting request has to be carried out first: the page is off until then, and the next
    // click would do nothing.
    page.game.World().SetPaused(false, false);
    page.game.RunFrame();
    // Turns the option off, so the second trip must keep the height of 15 as entered.
    page.Click("Place on ground");
    page.game.World().SetPaused(true, false);
    page.Click("Travel to coordinates");
    EXPECT_FALSE(TravelState::Request().ground);
    EXPECT_EQ(TravelState::Request().target.x, 100.0f);
    EXPECT_EQ(TravelState::Request().target.z, 15.0f);
    // Finishes the second trip before the player is moved; left waiting, it would keep the page
    // off and could still carry the player away from the new position.
    page.game.World().SetPaused(false, false);
    page.game.RunFrame();
    page.game.World().SetPlayerPosition(5.0f, 6.0f, 7.0f);
    page.Click("Use Current Position");
    EXPECT_EQ(selections.customX, 5.0f);
    EXPECT_EQ(selections.customY, 6.0f);
    EXPECT_EQ(selections.customZ, 7.0f);
  });
}

TEST(TeleportPage, WithoutAPlayerOnlyTheNoteIsShown) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    TeleportGame page;
    // Shows that the page was drawn in full at first, so the absences below come from the missing
    // player.
    ASSERT_TRUE(page.Has("Teleport to waypoint"));
    page.game.World().SetPlayerPresent(false);
    page.game.RunFrame();
    EXPECT_FALSE(page.Has("Teleport to waypoint"));
    EXPECT_FALSE(page.Has("Ganton"));
  });
}

TEST(TeleportPage, ASteadyFrameWithASearchAllocatesNothing) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    // Counting begins before the page is built, so that ImGui's allocations are covered from the
    // start.
    testsupport::CountImGuiAllocations();
    TeleportGame page;
    page.Click("##location-search");
    // Matches "Ganton" alone, so the measured frame filters the list while the custom coordinates
    // are open too.
    page.Type("an");
    page.Click("Custom coordinates");
    EXPECT_EQ(testsupport::SteadyFrameAllocations(page.game.Device().Address()), std::make_pair(uint64_t{0}, size_t{0}));
  });
}

}  // namespace
