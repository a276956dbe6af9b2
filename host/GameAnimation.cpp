/*
 * Reads the game's animation, task and pad state at fixed offsets and calls its routines for
 * whatever changes that state. To play a clip, a caller looks up the block and its animation, gets
 * memory from AllocateTask, fills it with ConstructRunNamedAnim and hands it to SetPrimaryTask.
 * Addresses are used as given, without a test for 0, so callers must test each lookup's result
 * before passing it on.
 */
#include "host/GameAnimation.h"

#include "host/HostMemory.h"

namespace Host {
namespace {

// The task manager lies inside the intelligence, so offsets are added and no pointer is followed.
// Slots are 4-byte pointers: slot 3 is 12 bytes past slot 0. The slot is not range-checked here.
HostAddr SlotAddress(HostAddr intelligence, uint32_t slot) {
  return intelligence + HostOffset::IntelligenceTaskManager + HostOffset::TaskManagerPrimarySlots + 4 * slot;
}

}  // namespace

// [SECTION] Clock and animation blocks

uint32_t GameTimerMs() { return HostMem::Read32(HostAddress::GameTimerMs); }

HostAddr FindAnimBlock(const char* library) {
  const HostMem::HostText name(library);
  return HostCall::Cdecl<HostAddr>(HostAddress::AnimBlockFind, name.Addr());
}

int32_t AnimBlockIndex(const char* library) {
  const HostMem::HostText name(library);
  return HostCall::Cdecl<int32_t>(HostAddress::AnimBlockIndex, name.Addr());
}

// FindAnimBlock may have answered 0; test that first, or this reads at the bare offset.
bool AnimBlockLoaded(HostAddr block) { return HostMem::Read8(block + HostOffset::AnimBlockLoaded) != 0; }

// Takes the index from AnimBlockIndex, not the address from FindAnimBlock.
void AddAnimBlockRef(int32_t index) { HostCall::Cdecl<void>(HostAddress::AnimBlockAddRef, index); }

void RemoveAnimBlockRef(int32_t index) { HostCall::Cdecl<void>(HostAddress::AnimBlockRemoveRef, index); }

HostAddr FindAnimation(const char* animation, HostAddr block) {
  const HostMem::HostText name(animation);
  return HostCall::Cdecl<HostAddr>(HostAddress::AnimationInBlock, name.Addr(), block);
}

// [SECTION] Peds and their tasks

HostAddr PedIntelligence(HostAddr ped) { return HostMem::Read32(ped + HostOffset::PedIntelligence); }

float HealthOf(HostAddr ped) { return HostMem::ReadFloat(ped + HostOffset::PedHealth); }

bool PedInVehicle(HostAddr ped) {
  return (HostMem::Read8(ped + HostOffset::PedStateFlags) & HostOffset::PedInVehicleBit) != 0;
}

int32_t PedHandle(HostAddr ped) { return HostCall::Cdecl<int32_t>(HostAddress::PedPoolGetRef, ped); }

// A holder that keeps the handle instead of the address can ask here whether the ped still exists.
HostAddr PedAtHandle(int32_t handle) { return HostCall::Cdecl<HostAddr>(HostAddress::PedPoolGetAtRef, handle); }

HostAddr PrimaryTask(HostAddr intelligence, uint32_t slot) { return HostMem::Read32(SlotAddress(intelligence, slot)); }

// Goes through the game's setter, where PrimaryTask only reads the slot: writing the slot directly
// would skip the destruction of the old task.
void SetPrimaryTask(HostAddr intelligence, uint32_t slot, HostAddr task) {
  HostCall::Thiscall<void>(HostAddress::TaskManagerSetTask, intelligence + HostOffset::IntelligenceTaskManager, task,
                           static_cast<int32_t>(slot), false);
}

HostAddr AllocateTask(uint32_t size) { return HostCall::Cdecl<HostAddr>(HostAddress::TaskAllocate, size); }

// AllocateTask can answer 0, so test its result before constructing in it.
void ConstructRunNamedAnim(HostAddr task, const char* animation, const char* library, uint32_t flags, float blend) {
  const HostMem::HostText animationName(animation);
  const HostMem::HostText libraryName(library);
  constexpr int32_t kNoEndTime = -1;
  HostCall::Thiscall<HostAddr>(HostAddress::TaskRunNamedAnimConstruct, task, animationName.Addr(), libraryName.Addr(),
                               flags, blend, kNoEndTime, false, false, false, true);
}

void MakeTaskAbortable(HostAddr task, HostAddr ped) {
  const HostAddr table = HostMem::Read32(task + HostOffset::TaskVtable);
  // The task's first lookup gives its class's table, whose entries are 4-byte addresses, so entry
  // n lies 4 * n bytes in. Calling through it runs the abort of the task's own class, whichever
  // that is.
  const HostAddr abort = HostMem::Read32(table + HostOffset::TaskVtableMakeAbortable * 4);
  constexpr HostAddr kNoEvent = 0;
  HostCall::Thiscall<bool>(abort, task, ped, HostOffset::TaskAbortUrgent, kNoEvent);
}

// [SECTION] Clips

HostAddr FirstClip(HostAddr clump) { return HostCall::Cdecl<HostAddr>(HostAddress::ClumpFirstAssociation, clump); }

HostAddr NextClip(HostAddr clip) { return HostCall::Cdecl<HostAddr>(HostAddress::AssociationNext, clip); }

void SetClipTime(HostAddr clip, float seconds) {
  HostCall::Thiscall<void>(HostAddress::AssociationSetTime, clip, seconds);
}

// [SECTION] Pads

HostAddr Pad(int32_t number) { return HostCall::Cdecl<HostAddr>(HostAddress::PadGet, number); }

int16_t PadWalkLeftRight(HostAddr pad) { return HostCall::Thiscall<int16_t>(HostAddress::PadWalkLeftRight, pad); }

int16_t PadWalkUpDown(HostAddr pad) { return HostCall::Thiscall<int16_t>(HostAddress::PadWalkUpDown, pad); }

// All 16 bits count: 0x0100 means disabled too, which a read of the low byte alone would miss.
bool PadControlsDisabled(HostAddr pad) { return HostMem::Read16(pad + HostOffset::PadControlsDisabled) != 0; }

}  // namespace Host
