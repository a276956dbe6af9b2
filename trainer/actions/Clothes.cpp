/*
 * Carries out the clothes change the page asked for, on a fixed path: the requests are taken out
 * of the shared ClothesState, the ped is checked, the animation player and the preview let go, the
 * outfit is saved or put back, and the ped is rebuilt. The page learns the outcome from the status
 * text alone.
 */
#include "trainer/actions/Clothes.h"

#include "host/GameClothes.h"
#include "host/GameOperations.h"
#include "trainer/animation/AnimationSequencer.h"
#include "trainer/catalogues/ClothesCatalog.h"
#include "trainer/preview/ModelPreview.h"

ClothesState& ClothesState::Get() {
  static ClothesState state;
  return state;
}

namespace Clothes {
namespace {

constexpr const char* kReturnToCj = "Return to CJ and stand on foot to change clothes.";
constexpr const char* kNothingSaved = "No outfit to restore in this session.";
constexpr const char* kChooseItem = "Choose an item first.";
constexpr const char* kUpdated = "Outfit updated.";

// The player's clothes description when the ped can change clothes now: CJ, on foot, alive,
// with his clump and the game's clothes data; else 0.
HostAddr ChangeableClothes(HostAddr ped) {
  if (!ped) return 0;
  if (static_cast<int16_t>(HostMem::Read16(ped + HostOffset::PedModelIndex)) != 0) return 0;
  if (HostMem::Read8(ped + HostOffset::PedStateFlags) & HostOffset::PedInVehicleBit) return 0;
  // Written as "not greater than", so that a health that is not a number is refused too.
  if (!(HostMem::ReadFloat(ped + HostOffset::PedHealth) > 0.0f) || !Host::PedClump(ped)) return 0;
  return Host::PlayerClothes(ped);
}

}  // namespace

bool IsRemovable(int32_t bodyPart) { return bodyPart >= 13 && bodyPart <= 16; }

void ApplyPending(HostAddr playerPed) {
  ClothesState& state = ClothesState::Get();
  if (state.wearIndex < 0 && state.removePart < 0 && !state.restoreRequested) return;
  const int32_t wear = state.wearIndex;
  const int32_t remove = state.removePart;
  const bool restore = state.restoreRequested;
  // Cleared before the checks: a refused request is dropped, not tried again on every tick.
  state.wearIndex = -1;
  state.removePart = -1;
  state.restoreRequested = false;

  const HostAddr description = ChangeableClothes(playerPed);
  if (!description) {
    state.status = kReturnToCj;
    return;
  }
  // The animation player holds the clump the rebuild replaces: it lets go first.
  AnimationSequencer::Stop();
  AnimationSequencer::Tick();
  ModelPreview::Invalidate();

  const bool savedHere = state.saved && state.savedFrom == description && state.savedPed == playerPed;
  if (restore) {
    if (!savedHere) {
      state.status = kNothingSaved;
      return;
    }
    HostMem::WriteBytes(description, state.savedOutfit, sizeof state.savedOutfit);
    // The next change then takes a new copy of the outfit.
    state.saved = false;
  } else {
    // Only the first change is copied: after wearing A and then B, a restore goes back to what was
    // worn before A.
    if (!savedHere) {
      HostMem::ReadBytes(description, state.savedOutfit, sizeof state.savedOutfit);
      state.savedFrom = description;
      state.savedPed = playerPed;
      state.saved = true;
    }
    const std::vector<ClothesItem>& catalog = ClothesCatalog::Get();
    // Putting on wins over taking off when both are pending; the removal is then lost, as it was
    // cleared above. An index past the catalogue's end falls through to the removal.
    if (wear >= 0 && static_cast<size_t>(wear) < catalog.size()) {
      const ClothesItem& item = catalog[static_cast<size_t>(wear)];
      Host::SetClothesByNames(description, item.texture.c_str(), item.model.c_str(), item.bodyPart);
    } else if (IsRemovable(remove)) {
      Host::ClearClothesPart(description, remove);
    } else {
      state.status = kChooseItem;
      return;
    }
  }
  Host::RebuildPlayerClothes(playerPed);
  state.status = kUpdated;
}

}  // namespace Clothes
