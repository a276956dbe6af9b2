// The Player, Weapons and World pages with the menu open in the simulated game: each button
// asks the game for its own routine once, Mega Jump and Launch Vehicle on the right speed,
// the money field and its buttons (saturating at the game's 32-bit bounds), Freeze Player
// taking the position only as it goes on, the weapon search, the amount clamped in the
// frame it is typed, what each weapon is given with, the status line's 3 seconds, and a
// steady frame of the two busiest pages allocating nothing.
//
// Index
//   [SECTION] Player
//   [SECTION] Weapons
//   [SECTION] World
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "host/GameOperations.h"
#include "tests/native/trainer/PageGame.h"
#include "trainer/actions/PageSelections.h"
#include "trainer/actions/PersistentEffects.h"
#include "trainer/pages/WeaponsPage.h"

using testsupport::PageGame;

namespace {

constexpr int kEnter = 13;

// The cheat routines called since before, by name.
std::vector<std::string> CallsSince(PageGame& page, size_t before) {
  const std::vector<std::string> calls = page.game.World().CheatCalls();
  return {calls.begin() + static_cast<std::ptrdiff_t>(before), calls.end()};
}

// Replaces the integer field's text by text, as the player types it.
void TypeInto(PageGame& page, const char* field, const std::string& text) {
  page.ClickIn(field);
  page.Key('A', true);
  page.Type(text);
  page.Key(kEnter);
}

// [SECTION] Player

// Fresh game processes stay where the trainer's singletons, built once a run, and the hooks it
// patches into the game's code last as long as the process.
TEST(PlayerPage, EachButtonAsksTheGameForItsOwnRoutineOnce) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    PageGame page("Player");
    page.Click("Body & skills");
    const char* const buttons[] = {"Full Health / Armour / Money", "Health Only", "Wanted +", "Wanted -",
                                   "Clear Wanted", "Fat", "Skinny", "Muscle", "Max Stamina", "Adrenaline",
                                   "Ninja Outfit", "Max Weapon Skills", "Max Vehicle Skills", "Suicide"};
    page.Scroll(-10);  // the options open are taller than the page's area
    for (const char* button : buttons) {
      const size_t before = page.game.World().CheatCalls().size();
      page.Click(button);
      EXPECT_EQ(CallsSince(page, before), std::vector<std::string>{button}) << button;
    }
    PersistentFlags::Get().godMode = true;
    PersistentFlags::Get().infiniteAmmo = true;
    const size_t before = page.game.World().CheatCalls().size();
    page.Click("Reset All Cheats");
    EXPECT_EQ(CallsSince(page, before), std::vector<std::string>{"Reset Cheats"});
    EXPECT_FALSE(PersistentFlags::Get().godMode);
    EXPECT_FALSE(PersistentFlags::Get().infiniteAmmo);
  });
}

TEST(PlayerPage, MegaJumpLiftsThePedAndLaunchVehicleOnlyTheVehicleSatIn) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    PageGame page("Player");
    sim::SimWorld& world = page.game.World();
    const HostAddr car = world.SpawnVehicle(411, 0, 0, 0);
    world.SeatPlayer(car);
    world.SeatPlayer(0);  // on foot, the game still names the car last sat in
    world.SetMoveSpeed(car, 0, 0, 0.25f);
    const size_t cheats = world.CheatCalls().size();
    page.Click("Launch Vehicle");
    EXPECT_EQ(Host::MoveSpeed(car).z, 0.25f) << "on foot: nothing";
    // The ped's own speed, as it is when the button is pressed (the game's physics is not
    // simulated: the speed stays as set between frames).
    world.SetMoveSpeed(world.PlayerPed(), 0.5f, 0, 1.0f);
    page.Click("Mega Jump");
    EXPECT_FLOAT_EQ(Host::MoveSpeed(world.PlayerPed()).z, 1.6f);
    EXPECT_EQ(Host::MoveSpeed(world.PlayerPed()).x, 0.5f);
    world.SeatPlayer(car);
    page.Click("Launch Vehicle");
    EXPECT_FLOAT_EQ(Host::MoveSpeed(car).z, 0.85f);
    EXPECT_EQ(world.CheatCalls().size(), cheats) << "no cheat routine for either";
  });
}

TEST(PlayerPage, MoneyIsTypedAndAddedAndStopsAtTheGamesBounds) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    PageGame page("Player");
    const HostAddr money = page.game.World().PlayerInfo() + HostOffset::PlayerInfoMoney;
    TypeInto(page, "Money", "2500");
    EXPECT_EQ(static_cast<int32_t>(page.game.Peek32(money)), 2500);
    page.Click("+$10,000");
    EXPECT_EQ(static_cast<int32_t>(page.game.Peek32(money)), 12500);
    page.game.Poke32(money, static_cast<uint32_t>(INT32_MAX - 50000));
    page.game.RunFrame();
    page.Click("+$100,000");
    EXPECT_EQ(static_cast<int32_t>(page.game.Peek32(money)), INT32_MAX) << "never wrapped into debt";
  });
}

TEST(PlayerPage, WithoutPlayerInfoThereIsNoMoneyAndWithoutAPlayerNoPage) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    PageGame page("Player");
    page.game.World().SetPlayerInfoPresent(false);
    page.game.RunFrame();
    EXPECT_FALSE(page.Has("Money"));
    EXPECT_FALSE(page.Has("+$1,000"));
    EXPECT_TRUE(page.Has("God Mode"));
    page.game.World().SetPlayerPresent(false);
    page.game.RunFrame();
    EXPECT_FALSE(page.Has("God Mode"));
  });
}

TEST(PlayerPage, FreezeTakesThePositionOnlyAsItGoesOn) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    PageGame page("Player");
    sim::SimWorld& world = page.game.World();
    world.SetPlayerPosition(10.0f, 20.0f, 30.0f);
    page.Click("Freeze Player");
    ASSERT_TRUE(PersistentFlags::Get().freezePlayer);
    EXPECT_EQ(PersistentFlags::Get().freezePosition.x, 10.0f);
    // While on, the frames keep the place taken, not where the player is found.
    PersistentFlags::Get().freezePosition = {40.0f, 50.0f, 60.0f};
    page.game.RunFrame();
    page.game.RunFrame();
    EXPECT_EQ(PersistentFlags::Get().freezePosition.x, 40.0f);
    EXPECT_EQ(Host::EntityPosition(world.PlayerPed()).x, 40.0f);
    page.Click("Restore Movement");
    EXPECT_FALSE(PersistentFlags::Get().freezePlayer) << "and it stays off after the page's write-back";
  });
}

// [SECTION] Weapons

TEST(WeaponsPage, TheSearchIgnoresCaseAndAMissKeepsTheSelection) {
  struct Case {
    const char* name;
    const char* filter;
    bool matches;
  };
  const Case cases[] = {
      {"upper case typed", "rifle", true}, {"empty", "", true}, {"inside the name", "ountry", true},
      {"a miss", "zzz", false},            {"longer than the name", "country rifles", false},
  };
  for (const Case& c : cases) EXPECT_EQ(MenuPages::WeaponMatches("Country Rifle", c.filter), c.matches) << c.name;

  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    PageGame page("Weapons");
    page.Click("##weapon-search");
    page.Type("RIFLE");
    // The first row shown is now the first rifle of the table: Country Rifle (row 18).
    sim::SimMenuItems::Item row;
    ASSERT_TRUE(sim::SimMenuItems::FindInId(18, "##choose", row));
    EXPECT_FALSE(sim::SimMenuItems::FindInId(0, "##choose", row)) << "Brass Knuckles is filtered out";
    page.ClickItem(row);
    EXPECT_EQ(PageSelections::Get().weaponRow, 18);
    page.Click("##weapon-search");
    page.Key('A', true);
    page.Type("zzz");
    EXPECT_FALSE(sim::SimMenuItems::FindInId(18, "##choose", row));
    page.Click("Give Weapon");
    ASSERT_FALSE(page.game.World().WeaponGifts().empty());
    EXPECT_EQ(page.game.World().WeaponGifts().back().type, 33) << "a miss keeps the selection";
  });
}

TEST(WeaponsPage, TheAmountIsClampedInTheFrameItIsTyped) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    PageGame page("Weapons");
    PageSelections::Get().weaponRow = 7;  // Pistol
    page.game.RunFrame();
    TypeInto(page, "Ammunition", "0");
    EXPECT_EQ(PageSelections::Get().weaponAmmo, 1);
    TypeInto(page, "Ammunition", "1500000");
    EXPECT_EQ(PageSelections::Get().weaponAmmo, 999999);
    page.Click("Give Weapon");
    EXPECT_EQ(page.game.World().WeaponGifts().back(), (sim::SimWorld::WeaponGift{22, 999999}));
  });
}

TEST(WeaponsPage, MeleeAndTheParachuteAreGivenOneAndThrownWeaponsTheAmount) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    PageGame page("Weapons");
    PageSelections::Get().weaponAmmo = 120;
    for (const int row : {1, 28, 5}) {  // Knife, Parachute, Grenade
      PageSelections::Get().weaponRow = row;
      page.game.RunFrame();
      page.Click("Give Weapon");
    }
    EXPECT_EQ(page.game.World().WeaponGifts(),
              (std::vector<sim::SimWorld::WeaponGift>{{4, 1}, {46, 1}, {16, 120}}));
    EXPECT_FALSE(page.Has("Ammunition")) << "the grenade is selected: the field shows only for it";
  });
}

TEST(WeaponsPage, TheStatusLineSaysWhatHappenedForThreeSeconds) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    PageGame page("Weapons");
    PageSelections::Get().weaponRow = 1;
    page.game.RunFrame();
    page.Click("Give Weapon");
    EXPECT_STREQ(MenuPages::WeaponsStatus(), "Added Knife");
    page.Click("Loadouts & inventory");
    page.Click("Remove All Weapons");
    EXPECT_STREQ(MenuPages::WeaponsStatus(), "Weapons removed");
    EXPECT_EQ(page.game.World().WeaponClears(), 1);
    page.Click("Weapon Set 2");
    EXPECT_STREQ(MenuPages::WeaponsStatus(), "Loadout applied");
    for (int frame = 0; frame < 80; ++frame) page.game.RunFrame();  // 2.6 s at 33 ms a frame
    EXPECT_STREQ(MenuPages::WeaponsStatus(), "Loadout applied");
    for (int frame = 0; frame < 15; ++frame) page.game.RunFrame();
    EXPECT_STREQ(MenuPages::WeaponsStatus(), "");
  });
}

// A steady frame of either page makes nothing new, through operator new or ImGui's own
// allocator: the rows, the filter and the status line live in fixed buffers.
TEST(PlayerPages, ASteadyFrameOfPlayerOrWeaponsAllocatesNothing) {
  for (const char* tab : {"Player", "Weapons"}) {
    OSTRELLE_EXPECT_IN_FRESH_PROCESS([tab] {
      testsupport::CountImGuiAllocations();
      PageGame page(tab);
      if (std::string(tab) == "Weapons") {
        page.Click("##weapon-search");
        page.Type("r");
        page.Click("Give Weapon");
      }
      EXPECT_EQ(testsupport::SteadyFrameAllocations(page.game.Device().Address()), std::make_pair(uint64_t{0}, size_t{0}))
          << tab;
    });
  }
}

// [SECTION] World

TEST(WorldPage, EachButtonRunsTheGamesRoutineOfItsName) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    PageGame page("World");
    page.Click("Chaos & gangs");
    const std::vector<std::string> open = {"Sunny", "Extra Sunny", "Cloudy", "Rainy", "Foggy", "Sandstorm",
                                           "Thunderstorm", "Midnight", "Dusk", "Fast Time", "Slow Time", "Riot",
                                           "Gang War", "Gangland", "Mayhem", "Max Wanted",
                                           "Everybody Attacks Player", "Countryside Invasion"};
    std::vector<std::string> pressed;
    for (const std::string& label : open) {
      page.Click(label.c_str());
      pressed.push_back(label);
    }
    page.Click("Chaos & gangs");
    page.Click("People & party effects");
    for (const char* label : {"Beach Party", "Funhouse", "Village People", "Lovefist", "Elvis Lives",
                              "Love Conquers All"}) {
      page.Click(label);
      pressed.emplace_back(label);
    }
    EXPECT_EQ(page.game.World().CheatCalls(), pressed);
  });
}

}  // namespace
