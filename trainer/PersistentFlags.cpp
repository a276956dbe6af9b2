/*
 * Keeps the state shared by the trainer's lasting effects: one flags object, and one wanted
 * character model with its status text. A character request is only recorded here for the tick to
 * apply.
 */
#include "host/GameOperations.h"
#include "trainer/Autowalk.h"
#include "trainer/PersistentEffects.h"

namespace {

int32_t g_pendingCharacter = -1;
std::string g_characterStatus;

}  // namespace

PersistentFlags& PersistentFlags::Get() {
  static PersistentFlags flags;
  return flags;
}

void ResetAllCheats() {
  PersistentFlags& flags = PersistentFlags::Get();
  flags.infiniteAmmo = false;
  flags.freezePlayer = false;
  flags.godMode = false;
  flags.neverWanted = false;
  flags.infiniteArmour = false;
  flags.infiniteHealth = false;
  // Toggle flips, so without this check a reset would switch autowalk on.
  if (Autowalk::IsOn()) Autowalk::Toggle();
  Host::RunCheat(HostCheat::ResetCheats);
}

namespace CharacterChange {

void Request(HostAddr /*ped*/, int32_t model) {
  // A newer request replaces one still waiting.
  g_pendingCharacter = model;
  g_characterStatus = "Applying character...";
}

int32_t Pending() { return g_pendingCharacter; }

const std::string& Status() { return g_characterStatus; }

}  // namespace CharacterChange
