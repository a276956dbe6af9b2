// The Extras page with the menu open: the recall buttons greyed until something is saved,
// the presets and world effects calling the game's routines in order, the character
// effects, and the on-screen message (127 characters at most, an empty one too).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/native/trainer/PageGame.h"
#include "trainer/actions/QuickState.h"

using testsupport::PageGame;

namespace {

constexpr int kExtrasPageEnd = 0x23, kExtrasPageBackspace = 0x08;

// Fresh game processes stay where the trainer's singletons, built once a run, and the hooks it
// patches into the game's code last as long as the process.
TEST(ExtrasPage, ARecallIsGreyedUntilItsItemIsSaved) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    PageGame page("Extras");
    const size_t before = page.game.Draw().Subtitles().size();
    for (const char* recall : {"Recall Location", "Recall Loadout", "Recall Ride"}) page.Click(recall);
    EXPECT_EQ(page.game.Draw().Subtitles().size(), before) << "a greyed button does nothing";

    page.Click("Save Loadout");
    EXPECT_EQ(page.game.Draw().Subtitles().back(), "Loadout saved");
    page.game.World().SeatPlayer(page.game.World().SpawnVehicle(411, 0, 0, 0));
    page.Click("Save Ride");
    EXPECT_EQ(page.game.Draw().Subtitles().back(), "Vehicle model saved");
    // Now it answers: the game has no vehicle catalogue here, so the ride is refused.
    page.Click("Recall Ride");
    EXPECT_EQ(page.game.Draw().Subtitles().back(), "Save a vehicle first");
    page.game.World().SetPlayerWeapon(2, 22, 17);
    page.Click("Recall Loadout");
    EXPECT_EQ(page.game.World().WeaponClears(), 1);
  });
}

TEST(ExtrasPage, PresetsAndWorldEffectsCallTheirRoutinesInOrder) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    PageGame page("Extras");
    page.Click("Beach Day");
    page.Click("Combined world effects");
    page.Click("APOCALYPSE");
    page.Click("Combined world effects");  // closed again: the page fits its area
    page.Click("More character effects");
    page.Click("Ninja Outfit");
    EXPECT_EQ(page.game.World().CheatCalls(),
              (std::vector<std::string>{"Extra Sunny", "Beach Party", "Thunderstorm", "Midnight", "Countryside Invasion",
                                        "Ninja Outfit"}));
  });
}

TEST(ExtrasPage, TheMessageHoldsAt127CharactersAndMayBeEmpty) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    PageGame page("Extras");
    page.Click("On-screen message");
    page.Click("##ShoutText");
    page.Key(kExtrasPageEnd);
    page.Type(std::string(200, 'x'));
    page.Click("Shout");
    page.game.RunFrame();
    std::vector<sim::ShownMessage> shown = page.game.Draw().ShownMessages();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back().text, "OSTRELLE TRAINER WAS HERE" + std::string(127 - 25, 'x'));
    EXPECT_EQ(shown.back().durationMs, 2500u);

    page.Click("##ShoutText");
    page.Key('A', true);
    page.Key(kExtrasPageBackspace);
    page.Click("Shout");
    page.game.RunFrame();
    shown = page.game.Draw().ShownMessages();
    EXPECT_EQ(shown.back().text, "");
    EXPECT_EQ(shown.back().durationMs, 2500u);
  });
}

}  // namespace
