// The trainer's vocabulary of one-command features, registered once a player exists: 34
// fixed actions, one travel action per destination, 69 more fixed ones and the 13 quick
// tools. Their order is the index the exports, the Controls page and the key poll see;
// their labels and groups are a contract with whoever calls the exports (they find
// actions by these texts), byte for byte.
//
// Index
//   [SECTION] Helpers
//   [SECTION] Block A: player, vehicle, character, weapons, travel
//   [SECTION] Block B: the travel destinations
//   [SECTION] Block C: animation, fun, character and the game's own cheats
//   [SECTION] Block D: the quick tools
//   [SECTION] Building the table
#include "trainer/ActionTable.h"

#include <algorithm>
#include <string>
#include <vector>

#include "host/GameOperations.h"
#include "host/HostMemory.h"
#include "trainer/TrainerStartup.h"
#include "trainer/actions/ActionRegistry.h"
#include "trainer/actions/CheatCombos.h"
#include "trainer/actions/KeyBindings.h"
#include "trainer/actions/PageSelections.h"
#include "trainer/actions/PersistentEffects.h"
#include "trainer/actions/QuickState.h"
#include "trainer/actions/QuickTools.h"
#include "trainer/actions/TrainerRandom.h"
#include "trainer/actions/TravelState.h"
#include "trainer/actions/VehicleSpawn.h"
#include "trainer/animation/AnimationSettings.h"
#include "trainer/animation/Autowalk.h"
#include "trainer/catalogues/ModelCatalog.h"
#include "trainer/catalogues/WeaponTable.h"
#include "trainer/menu/TrainerIcons.h"
#include "trainer/menu/TrainerUi.h"
#include "trainer/pages/ControlsPage.h"
#include "trainer/pages/PlayerPage.h"
#include "trainer/travel/TravelDestinations.h"

namespace {

// [SECTION] Helpers

bool g_built = false;

// Every action runs only while the game has a player (the registry's helpers see to it);
// this is that ped.
HostAddr PlayerPed() { return Host::FindPlayerPed(); }

// Registering runs nothing: the routine is kept by value in the lambda and run when the action is
// triggered.
void Cheat(const char* label, const char* group, HostAddr routine) {
  ActionRegistry::AddPlain(label, group, [routine] { Host::RunCheat(routine); });
}

// Registers a checkbox for one field of PersistentFlags. The lambdas keep only which field it is
// and fetch the flags anew each time, so the state shown is right even when other code changed the
// flag in between.
void FlagToggle(const char* label, bool PersistentFlags::*flag) {
  ActionRegistry::AddToggle(
      label, "Player", [flag] { PersistentFlags::Get().*flag = !(PersistentFlags::Get().*flag); },
      [flag] { return PersistentFlags::Get().*flag; });
}

// Guards the actions that take a model from the page's selection: an id that isn't listed, or an
// empty catalogue, gives false and the action does nothing.
bool InCatalogue(const std::vector<ModelEntry>& catalogue, int32_t id) {
  return std::any_of(catalogue.begin(), catalogue.end(), [id](const ModelEntry& entry) { return entry.id == id; });
}

// The ammo is read from the page when the weapon is given, not when the action is registered, so a
// change on the page counts from the next press.
void GiveWeapon(const WeaponRow& row) {
  Host::GiveWeapon(PlayerPed(), row.type, WeaponTable::ClampAmmo(PageSelections::Get().weaponAmmo));
}

// The zone is passed by address, so the destination has to stay alive during the call. Both
// callers see to that, one with an element of the list and the other with the copy in its action.
void TravelTo(const TravelDestination& destination) {
  TravelState::Start(PlayerPed(), {destination.x, destination.y, destination.z}, true, &destination.zone);
}

// A selection below zero or past the end of the list does nothing, so callers needn't check it
// first.
void TravelToSelected() {
  const std::vector<TravelDestination>& destinations = TravelDestinations::List();
  const int32_t selected = PageSelections::Get().selectedDestination;
  if (selected >= 0 && selected < static_cast<int32_t>(destinations.size())) {
    TravelTo(destinations[static_cast<size_t>(selected)]);
  }
}

// [SECTION] Block A: player, vehicle, character, weapons, travel

void RegisterBlockA() {
  // The registration order in this block is part of the action index, so a new line here moves the
  // number of each action after it, including those of the later blocks.
  FlagToggle("Infinite Health", &PersistentFlags::infiniteHealth);
  FlagToggle("Infinite Armour", &PersistentFlags::infiniteArmour);
  FlagToggle("Never Wanted", &PersistentFlags::neverWanted);
  FlagToggle("God Mode", &PersistentFlags::godMode);
  FlagToggle("Infinite Ammo", &PersistentFlags::infiniteAmmo);
  ActionRegistry::AddPlain("Reset All Cheats", "Player", ResetAllCheats);
  ActionRegistry::AddToggle(
      "Autowalk", "Player", [] { Autowalk::Toggle(); }, Autowalk::IsOn);
  ActionRegistry::AddToggle(
      "Freeze Player", "Player",
      [] {
        PersistentFlags& flags = PersistentFlags::Get();
        flags.freezePlayer = !flags.freezePlayer;
        // The place is taken only when the freeze goes on, so freezing again later holds the
        // player at the new spot and not at the earlier one.
        if (flags.freezePlayer) flags.freezePosition = Host::EntityPosition(PlayerPed());
      },
      [] { return PersistentFlags::Get().freezePlayer; });
  Cheat("Full Health / Armour / Money", "Player", HostCheat::FullHealthArmourMoney);
  Cheat("Health Only", "Player", HostCheat::HealthOnly);
  ActionRegistry::AddPlain("Mega Jump", "Player", [] { MenuPages::Lift(PlayerPed()); });
  ActionRegistry::AddPlain("Launch Vehicle", "Player", [] {
    // On foot VehicleOf gives zero and nothing is lifted. In a vehicle it is the vehicle that gets
    // the same lift Mega Jump gives the player.
    if (const HostAddr vehicle = Host::VehicleOf(PlayerPed())) MenuPages::Lift(vehicle);
  });
  Cheat("Wanted +", "Player", HostCheat::WantedUp);
  Cheat("Wanted -", "Player", HostCheat::WantedDown);
  Cheat("Clear Wanted", "Player", HostCheat::ClearWanted);
  Cheat("Fat", "Player", HostCheat::Fat);
  Cheat("Skinny", "Player", HostCheat::Skinny);
  Cheat("Muscle", "Player", HostCheat::Muscle);
  Cheat("Max Stamina", "Player", HostCheat::MaxStamina);
  Cheat("Adrenaline", "Player", HostCheat::Adrenaline);
  Cheat("Max Weapon Skills", "Player", HostCheat::MaxWeaponSkills);
  Cheat("Max Vehicle Skills", "Player", HostCheat::MaxVehicleSkills);
  Cheat("Suicide", "Player", HostCheat::Suicide);
  ActionRegistry::AddPlain("Spawn Vehicle", "Vehicle", [] {
    const int32_t model = PageSelections::Get().selectedVehicleId;
    if (InCatalogue(ModelCatalog::Vehicles(), model)) SpawnVehicle(model);
  });
  // Model 0 is the player's normal character. It is requested directly, without the catalogue
  // check that Set Skin makes.
  ActionRegistry::AddPlain("Return to CJ", "Character", [] { CharacterChange::Request(PlayerPed(), 0); });
  // Undoes three separate things that can hold or move the player: the freeze, autowalk and a
  // running animation. Autowalk is switched here through Toggle, so its state is asked first;
  // without that check this action would start it when it was off.
  ActionRegistry::AddPlain("Restore Movement", "Player", [] {
    PersistentFlags::Get().freezePlayer = false;
    if (Autowalk::IsOn()) Autowalk::Toggle();
    AnimationSequencer::Stop();
  });
  ActionRegistry::AddPlain("Set Skin", "Character", [] {
    const int32_t model = PageSelections::Get().selectedSkinId;
    if (InCatalogue(ModelCatalog::Peds(), model)) CharacterChange::Request(PlayerPed(), model);
  });
  ActionRegistry::AddPlain("Give Weapon", "Weapons", [] {
    const int32_t row = PageSelections::Get().weaponRow;
    // The row is an index into the weapon table and not a weapon type, so it is checked against
    // the table's size before use.
    if (row >= 0 && row < WeaponTable::Count) GiveWeapon(WeaponTable::Rows[row]);
  });
  ActionRegistry::AddPlain("Give All Weapons", "Weapons", [] {
    // Each row gets the same ammo setting from the page, clamped in GiveWeapon.
    for (const WeaponRow& row : WeaponTable::Rows) GiveWeapon(row);
  });
  ActionRegistry::AddPlain("Remove All Weapons", "Weapons", [] { Host::ClearWeapons(PlayerPed()); });
  ActionRegistry::AddPlain("Teleport", "Travel", [] {
    // Always from above, onto the ground: the typed height is the page's business.
    constexpr float kFromAbove = 2000.0f;
    const PageSelections& page = PageSelections::Get();
    // No zone goes along here, unlike in TravelTo, because typed coordinates belong to no listed
    // destination.
    TravelState::Start(PlayerPed(), {page.customX, page.customY, kFromAbove}, true, nullptr);
  });
  ActionRegistry::AddPlain("Teleport to waypoint", "Travel", TravelState::ToWaypoint);
  ActionRegistry::AddPlain("Travel to selected", "Travel", TravelToSelected);
  ActionRegistry::AddPlain("Surprise me", "Travel", [] {
    const size_t count = TravelDestinations::List().size();
    // With an empty list there is no index to draw, so the action ends before asking for a random
    // number.
    if (count == 0) return;
    // The pick is stored as the page's selection and then travelled to from there, so "Travel to
    // selected" goes to the same place again afterwards.
    PageSelections::Get().selectedDestination = static_cast<int32_t>(TrainerRandom::Below(static_cast<uint32_t>(count)));
    TravelToSelected();
  });
}

// [SECTION] Block B: the travel destinations

void RegisterBlockB() {
  // Each action keeps its own copy of the place.
  for (const TravelDestination& destination : TravelDestinations::List()) {
    // Block A registers 34 actions, so counted from zero the first destination is number 34. With
    // 10 destinations block C would start at 44: a longer or shorter list moves the index of each
    // action in the blocks after this one, while the labels stay the same.
    ActionRegistry::AddPlain(destination.name, "Travel", [destination] { TravelTo(destination); });
  }
}

// [SECTION] Block C: animation, fun, character and the game's own cheats

void Flip(bool AnimationSettings::*flag) { AnimationSettings::Get().*flag = !(AnimationSettings::Get().*flag); }

// One row of the table below: the label under which the action is registered and the game routine
// it runs.
struct CheatAction {
  const char* label;
  HostAddr routine;
};

// Registered from top to bottom, so a row put in the middle moves the index of the rows below it
// and of the quick tools. The label is the text callers search for and needn't match the routine's
// name, as with "Hydra (Apache)".
constexpr CheatAction kGameActions[] = {
    {"Weapon Set 1", HostCheat::WeaponSet1},
    {"Weapon Set 2", HostCheat::WeaponSet2},
    {"Weapon Set 3", HostCheat::WeaponSet3},
    {"Tank", HostCheat::Tank},
    {"Hearse", HostCheat::Hearse},
    {"Trashmaster", HostCheat::Trashmaster},
    {"Dozer", HostCheat::Dozer},
    {"Quad", HostCheat::Quad},
    {"Golfcart", HostCheat::Golfcart},
    {"Monster Truck", HostCheat::MonsterTruck},
    {"Stunt Plane", HostCheat::StuntPlane},
    {"Parachute", HostCheat::Parachute},
    {"Jetpack", HostCheat::Jetpack},
    {"Hydra (Apache)", HostCheat::Hydra},
    {"Flyboy", HostCheat::Flyboy},
    {"Tanker Rig", HostCheat::TankerRig},
    {"Vortex Hovercraft", HostCheat::VortexHovercraft},
    {"Stock Car 1", HostCheat::StockCar1},
    {"Stock Car 2", HostCheat::StockCar2},
    {"Stock Car 3", HostCheat::StockCar3},
    {"Stock Car 4", HostCheat::StockCar4},
    {"All Cars Great", HostCheat::AllCarsGreat},
    {"All Cars Cheap", HostCheat::AllCarsCheap},
    {"Black Traffic", HostCheat::BlackTraffic},
    {"Pink Traffic", HostCheat::PinkTraffic},
    {"Blow Up Nearby Cars", HostCheat::BlowUpNearbyCars},
    {"Aggressive Drivers", HostCheat::AggressiveDrivers},
    {"Sunny", HostCheat::Sunny},
    {"Extra Sunny", HostCheat::ExtraSunny},
    {"Cloudy", HostCheat::Cloudy},
    {"Rainy", HostCheat::Rainy},
    {"Foggy", HostCheat::Foggy},
    {"Sandstorm", HostCheat::Sandstorm},
    {"Thunderstorm", HostCheat::Thunderstorm},
    {"Midnight", HostCheat::Midnight},
    {"Dusk", HostCheat::Dusk},
    {"Fast Time", HostCheat::FastTime},
    {"Slow Time", HostCheat::SlowTime},
    {"Riot", HostCheat::Riot},
    {"Gang War", HostCheat::GangWar},
    {"Gangland", HostCheat::Gangland},
    {"Mayhem", HostCheat::Mayhem},
    {"Max Wanted", HostCheat::MaxWanted},
    {"Everybody Attacks Player", HostCheat::EverybodyAttacksPlayer},
    {"Countryside Invasion", HostCheat::CountrysideInvasion},
    {"Beach Party", HostCheat::BeachParty},
    {"Funhouse", HostCheat::Funhouse},
    {"Village People", HostCheat::VillagePeople},
    {"Lovefist", HostCheat::Lovefist},
    {"Elvis Lives", HostCheat::ElvisLives},
    {"Love Conquers All", HostCheat::LoveConquersAll},
    {"Ninja Outfit", HostCheat::NinjaOutfit},
};

// The animation actions work on two things: AnimationSettings holds the choices and the sequence
// being built, and AnimationSequencer does the playing. Changing a setting or the built sequence
// here starts nothing by itself; the two Play actions hand the settings over.
void RegisterBlockC() {
  ActionRegistry::AddPlain("Pause / Resume Animation", "Animation",
                           [] { AnimationSequencer::SetPaused(!AnimationSequencer::IsPaused()); });
  ActionRegistry::AddPlain("Restart Animation", "Animation", AnimationSequencer::Restart);
  ActionRegistry::AddPlain("Hold Last Frame", "Animation", [] { AnimationSequencer::SetPosition(1.0f); });
  ActionRegistry::AddPlain("Play Animation", "Animation", [] {
    // The step is made from the settings as they are at the moment of the press.
    AnimationSequencer::PlayStep(AnimationSettings::MakeStep(), AnimationSettings::Get().loop);
  });
  ActionRegistry::AddPlain("Play Sequence", "Animation", [] {
    const AnimationSettings& settings = AnimationSettings::Get();
    // An empty sequence is not handed over, so whatever is playing is left alone.
    if (!settings.builder.empty()) AnimationSequencer::PlaySequence(settings.builder, settings.loopSequence);
  });
  for (const CheatCombo& combo : CheatCombos::List) {
    // The lambda holds a reference to the element of CheatCombos::List and not to the loop
    // variable, so it stays good after the loop as long as the list itself isn't moved or changed.
    // Block B copies its entries instead, as its list is built at run time.
    ActionRegistry::AddPlain(combo.label, "Fun", [&combo] { CheatCombos::Run(combo); });
  }
  ActionRegistry::AddPlain("Stop", "Animation", AnimationSequencer::Stop);
  ActionRegistry::AddPlain("Add To Sequence", "Animation", [] {
    std::vector<SequenceStep>& builder = AnimationSettings::Get().builder;
    // Once the sequence holds kMaxBuilderSteps steps, further presses are ignored until it is
    // cleared.
    if (builder.size() < AnimationSettings::kMaxBuilderSteps) builder.push_back(AnimationSettings::MakeStep());
  });
  ActionRegistry::AddPlain("Clear Sequence", "Animation", [] { AnimationSettings::Get().builder.clear(); });
  // These four flip a setting but are registered as plain actions, so unlike the toggles in block
  // A they give the registry no function for reading their state.
  ActionRegistry::AddPlain("Loop", "Animation", [] { Flip(&AnimationSettings::loop); });
  ActionRegistry::AddPlain("Loop Sequence", "Animation", [] { Flip(&AnimationSettings::loopSequence); });
  ActionRegistry::AddPlain("Lock X", "Animation", [] { Flip(&AnimationSettings::lockX); });
  ActionRegistry::AddPlain("Lock Y", "Animation", [] { Flip(&AnimationSettings::lockY); });
  ActionRegistry::AddPlain("Random", "Character", [] {
    const std::vector<ModelEntry>& peds = ModelCatalog::Peds();
    // Must come before the draw: an empty catalogue has no element to index.
    if (peds.empty()) return;
    const int32_t model = peds[TrainerRandom::Below(static_cast<uint32_t>(peds.size()))].id;
    // The pick also becomes the page's selected skin, so a later "Set Skin" asks for this model
    // again.
    PageSelections::Get().selectedSkinId = model;
    CharacterChange::Request(PlayerPed(), model);
  });
  // Fills the page's three coordinates from where the player stands. The "Teleport" action then
  // reads only X and Y of them, since it comes down from its own fixed height.
  ActionRegistry::AddPlain("Use Current Position", "Travel", [] {
    const GameVector position = Host::EntityPosition(PlayerPed());
    PageSelections& page = PageSelections::Get();
    page.customX = position.x;
    page.customY = position.y;
    page.customZ = position.z;
  });
  for (const CheatAction& action : kGameActions) Cheat(action.label, "Game actions", action.routine);
}

// [SECTION] Block D: the quick tools

void RegisterBlockD() {
  // The same text is both the action's label and the key given to QuickTools::Run, so a name
  // changed in the list has to be changed where Run looks it up as well.
  for (const char* name : QuickTools::Names) {
    ActionRegistry::AddPlain(name, "Quick tools", [name] { QuickTools::Run(name); });
  }
}

}  // namespace

// [SECTION] Building the table

namespace ActionTable {

// May be called again and again: until the trainer has started and a player exists it returns
// without changing anything, and after the one successful build it does nothing more.
void Build() {
  // Only a trainer that started asks the game for its player: in an executable it does not
  // know, the lookup's address may hold anything.
  if (g_built || !TrainerStartup::Started()) return;
  if (!Host::FindPlayerPed()) return;  // no player yet: a later call tries again
  // Set before the registering starts, so that a further call can't add the actions a second time.
  g_built = true;
  // Has to come before RegisterBlockB, which makes one action for each entry in the list at that
  // moment; entries added later would get none.
  TravelDestinations::Build();
  // Every checkbox and button of the menu captioned with an action label offers its key
  // binding on a right click.
  TrainerUi::SetItemHook(ActionContextMenu);
  TrainerUi::SetTabIconSource(TrainerIcons::NavigationIcon);
  QuickState::Load();
  // The four calls fix the order of the whole table, so swapping two of them renumbers the
  // actions.
  RegisterBlockA();
  RegisterBlockB();
  RegisterBlockC();
  RegisterBlockD();
  // Runs after the last block, when the table is complete.
  KeyBindings::LoadFile();
}

}  // namespace ActionTable
