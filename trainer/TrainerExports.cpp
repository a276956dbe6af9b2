/*
 * Gives other modules a plain C view of the trainer's actions and of its vehicle, weapon and
 * character lists. Each export asks Running first and otherwise answers with an empty value or
 * does nothing. Building the table, running an action and picking an entry go through
 * TrainerRunGuarded, which passes one void pointer, so arguments travel by address. Only
 * OstrelleTrainerActionCount builds the action table here, so callers ask for the count before
 * using an index.
 */
#include "trainer/TrainerExports.h"

#include <vector>

#include "host/GameOperations.h"
#include "trainer/ActionTable.h"
#include "trainer/TrainerStartup.h"
#include "trainer/TrainerTick.h"
#include "trainer/actions/ActionRegistry.h"
#include "trainer/actions/PageSelections.h"
#include "trainer/actions/PersistentEffects.h"
#include "trainer/actions/VehicleSpawn.h"
#include "trainer/catalogues/ModelCatalog.h"
#include "trainer/catalogues/WeaponTable.h"
#include "trainer/menu/TrainerMenu.h"

namespace {

enum ExportedList : int32_t { kVehicles = 0, kWeapons = 1, kCharacters = 2 };

// Another module may call in before the trainer started, after it stood down, or after a
// fault disabled it: then nothing of the trainer runs (in an unknown executable the game's
// player lookup itself would crash).
bool Running() { return TrainerStartup::Started() && !TrainerMenu::IsDisabled(); }

// Null for weapons, which have a table of their own, and for an unknown list number.
const std::vector<ModelEntry>* Catalogue(int32_t list) {
  if (list == kVehicles) return &ModelCatalog::Vehicles();
  if (list == kCharacters) return &ModelCatalog::Peds();
  return nullptr;
}

// An unknown list counts as empty, so the range checks in PickEntry and OstrelleTrainerListName
// refuse even index 0 for it.
int32_t ListCount(int32_t list) {
  if (list == kWeapons) return WeaponTable::Count;
  const std::vector<ModelEntry>* catalogue = Catalogue(list);
  return catalogue ? static_cast<int32_t>(catalogue->size()) : 0;
}

void BuildTable(void*) { ActionTable::Build(); }

void RunAction(void* index) { ActionRegistry::Run(*static_cast<int32_t*>(index)); }

struct Pick {
  int32_t list;
  int32_t index;
};

void PickEntry(void* context) {
  const Pick& pick = *static_cast<Pick*>(context);
  const HostAddr ped = Host::FindPlayerPed();
  // The negative test must come before the cast below, which would turn -1 into a huge offset.
  if (!ped || pick.index < 0 || pick.index >= ListCount(pick.list)) return;
  const size_t at = static_cast<size_t>(pick.index);
  switch (pick.list) {
    case kVehicles:
      SpawnVehicle(ModelCatalog::Vehicles()[at].id);
      break;
    case kWeapons:
      Host::GiveWeapon(ped, WeaponTable::Rows[at].type, WeaponTable::ClampAmmo(PageSelections::Get().weaponAmmo));
      break;
    case kCharacters:
      CharacterChange::Request(ped, ModelCatalog::Peds()[at].id);
      break;
  }
}

}  // namespace

extern "C" {

int32_t OstrelleTrainerActionCount() {
  if (!Running() || !TrainerRunGuarded("action initialization", BuildTable, nullptr)) return 0;
  return ActionRegistry::Count();
}

const char* OstrelleTrainerActionLabel(int32_t index) {
  return Running() ? ActionRegistry::Label(index).c_str() : "";
}

const char* OstrelleTrainerActionGroup(int32_t index) {
  return Running() ? ActionRegistry::Group(index).c_str() : "";
}

int32_t OstrelleTrainerActionState(int32_t index) { return Running() ? ActionRegistry::State(index) : -1; }

void OstrelleTrainerActionRun(int32_t index) {
  if (Running()) TrainerRunGuarded("action run", RunAction, &index);
}

int32_t OstrelleTrainerListCount(int32_t list) { return Running() ? ListCount(list) : 0; }

const char* OstrelleTrainerListName(int32_t list, int32_t index) {
  if (!Running() || index < 0 || index >= ListCount(list)) return "";
  const size_t at = static_cast<size_t>(index);
  if (list == kWeapons) return WeaponTable::Rows[at].name;
  // Catalogue cannot be null here, as an unknown list was turned away above. The pointer leads
  // into the catalogue's own string, so that entry must stay unchanged while a caller may hold it.
  return (*Catalogue(list))[at].name.c_str();
}

void OstrelleTrainerListPick(int32_t list, int32_t index) {
  // The pick lives on this stack frame, so PickEntry must be done with it before this call
  // returns.
  Pick pick{list, index};
  if (Running()) TrainerRunGuarded("list pick", PickEntry, &pick);
}

}  // extern "C"
