// Index
//   [SECTION] The flags
//   [SECTION] The tick's stage
//   [SECTION] The character change
#include "trainer/actions/PersistentEffects.h"

#include "host/GameOperations.h"
#include "host/HostMemory.h"
#include "trainer/actions/Clothes.h"
#include "trainer/actions/PageSelections.h"
#include "trainer/animation/AnimationSequencer.h"
#include "trainer/animation/Autowalk.h"
#include "trainer/catalogues/GameModels.h"
#include "trainer/preview/ModelPreview.h"

namespace {

constexpr float kFullHealth = 100.0f;
constexpr float kFullArmour = 100.0f;
constexpr uint32_t kInfiniteAmmo = 9999;

// -1 when nothing is asked for; a second request before the tick replaces the first.
int32_t g_pendingCharacter = -1;
std::string g_characterStatus;

// The player info whose fire-proof flag God Mode holds, and the flag as it was before.
HostAddr g_heldInfo = 0;
// Means something only while g_heldInfo is not 0.
uint8_t g_heldFireProof = 0;

// Called on each tick with the flag as it is now. With a flag of 0 before God Mode, the first tick
// stores 0 and writes 1, later ticks write 1 again, and the first tick with God Mode off writes
// the 0 back and forgets the player info.
void HoldFireProof(HostAddr ped, bool godMode) {
  const HostAddr info = Host::PlayerInfoOf(ped);
  if (!info) return;
  if (godMode) {
    // Remembered once: the 1 written below must not become the value to put back.
    if (info != g_heldInfo) {
      g_heldInfo = info;
      g_heldFireProof = Host::FireProof(info);
    }
    Host::SetFireProof(info, 1);
  } else if (info == g_heldInfo) {
    Host::SetFireProof(info, g_heldFireProof);
    g_heldInfo = 0;
  }
}

}  // namespace

// [SECTION] The flags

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
  // Toggle alone would switch autowalk on when it was off.
  if (Autowalk::IsOn()) Autowalk::Toggle();
  Host::RunCheat(HostCheat::ResetCheats);
}

// Does nothing when no flag is held, so a second call is harmless.
void PutBackFireProof() {
  if (!g_heldInfo) return;
  Host::SetFireProof(g_heldInfo, g_heldFireProof);
  g_heldInfo = 0;
}

// [SECTION] The tick's stage

void PersistentEffects() {
  const HostAddr ped = Host::FindPlayerPed();
  if (!ped) return;
  // Before the clothes and the flags, so that both work on the ped as the change leaves him.
  CharacterChange::Apply(ped);
  Clothes::ApplyPending(ped);
  const PersistentFlags& flags = PersistentFlags::Get();
  // God Mode fills health and armour even when their own flags are off.
  if (flags.infiniteHealth || flags.godMode) Host::SetHealth(ped, kFullHealth);
  if (flags.infiniteArmour || flags.godMode) Host::SetArmour(ped, kFullArmour);
  if (flags.neverWanted) Host::RunCheat(HostCheat::ClearWanted);
  // Called with God Mode off as well: that is when the old value goes back.
  HoldFireProof(ped, flags.godMode);
  if (flags.freezePlayer) {
    Host::SetEntityPosition(ped, flags.freezePosition);
    // The position alone would leave the ped the speed he had gathered.
    Host::SetMoveSpeed(ped, {0.0f, 0.0f, 0.0f});
  }
  if (flags.infiniteAmmo) Host::SetActiveWeaponAmmo(ped, kInfiniteAmmo);
}

// [SECTION] The character change

namespace CharacterChange {

void Request(HostAddr /*ped*/, int32_t model) {
  g_pendingCharacter = model;
  g_characterStatus = "Applying character...";
}

int32_t Pending() { return g_pendingCharacter; }

const std::string& Status() { return g_characterStatus; }

// Each refusal comes before the old clump is deleted, so a refused change leaves the player as he
// was.
void Apply(HostAddr ped) {
  if (g_pendingCharacter < 0) return;
  const int32_t id = g_pendingCharacter;
  // Consumed before the checks, so a refused request is not repeated on the next tick.
  g_pendingCharacter = -1;

  if (!Host::PedClump(ped) || HostMem::ReadFloat(ped + HostOffset::PedHealth) <= 0.0f || Host::VehicleOf(ped)) {
    g_characterStatus = "Stand on foot before changing character.";
    return;
  }
  const HostAddr model = GameModels::ModelInfo(id);
  if (!model || Host::ModelType(model) != HostAddress::ModelTypePed) {
    g_characterStatus = "That character is unavailable.";
    return;
  }
  // Model 0 is rebuilt from the clothes description below, so it must be there before anything is
  // deleted.
  if (id == 0 && !Host::PlayerClothes(ped)) {
    g_characterStatus = "CJ clothing data is unavailable.";
    return;
  }
  Host::StreamModelAtOnce(id);
  // Loading can fail; a model without a clump is let go again here.
  if (!Host::ModelClump(model)) {
    Host::SetModelDeletable(id);
    g_characterStatus = "Character did not load. Try again.";
    return;
  }
  // The animation player holds the old clump's hierarchy: it lets go before the clump goes.
  AnimationSequencer::Stop();
  AnimationSequencer::Tick();
  ModelPreview::Invalidate();
  Host::DeleteRwObject(ped);
  Host::SetPedModel(ped, id);
  if (id == 0) {
    Host::RebuildPlayerClothes(ped);
    Host::ResetPlayerMotionGroup(ped);
  }
  // Only after the ped has taken the model, which must stay loaded until then.
  Host::SetModelDeletable(id);
  // The page and the actions that share this selection follow the change, whoever asked for it.
  PageSelections::Get().selectedSkinId = id;
  g_characterStatus = id == 0 ? "Back to CJ." : "Character applied.";
}

}  // namespace CharacterChange
