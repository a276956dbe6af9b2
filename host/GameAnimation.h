// What the trainer's animation player asks of the game: its millisecond clock, the
// animation blocks and their references, the task that plays a named clip in a ped's
// primary slots, the clip itself (time, speed, flags) and the pads' walk reads. Thin calls
// and reads at the host table's addresses; the decisions are the player's
// (trainer/animation/AnimationPlayer). Like host/GameOperations.h, not guarded by the phone's
// executable check. Game's main thread only.
//
// Index
//   [SECTION] Clock and animation blocks
//   [SECTION] Peds and their tasks
//   [SECTION] Clips
//   [SECTION] Pads
#pragma once

#include <cstdint>

#include "host/HostTable.h"

namespace Host {

// [SECTION] Clock and animation blocks
uint32_t GameTimerMs();
// The block of that library, or 0 when the game knows none.
HostAddr FindAnimBlock(const char* library);
int32_t AnimBlockIndex(const char* library);
bool AnimBlockLoaded(HostAddr block);
void AddAnimBlockRef(int32_t index);
void RemoveAnimBlockRef(int32_t index);
// The animation of that name in the block (its hierarchy), or 0.
HostAddr FindAnimation(const char* animation, HostAddr block);

// [SECTION] Peds and their tasks
HostAddr PedIntelligence(HostAddr ped);
// Unlike host/GameState.h's, read without the phone's executable check.
float HealthOf(HostAddr ped);
bool PedInVehicle(HostAddr ped);
// The ped's script handle in the pool, and the ped a handle names now (0 for none).
int32_t PedHandle(HostAddr ped);
HostAddr PedAtHandle(int32_t handle);
// A primary slot (0 to PrimarySlotCount - 1) of the intelligence's task manager.
HostAddr PrimaryTask(HostAddr intelligence, uint32_t slot);
// Puts task (0 empties it) into the slot; the game destroys the task that was there.
void SetPrimaryTask(HostAddr intelligence, uint32_t slot, HostAddr task);
// Memory for a task from the game's pool, or 0 when the pool is full.
HostAddr AllocateTask(uint32_t size);
// Makes a CTaskSimpleRunNamedAnim in memory from AllocateTask: the animation of library with
// the task flags and blend speed, no end time, holding its last frame.
void ConstructRunNamedAnim(HostAddr task, const char* animation, const char* library, uint32_t flags, float blend);
// The task's own abort, urgently, without an event.
void MakeTaskAbortable(HostAddr task, HostAddr ped);

// [SECTION] Clips
// The first clip playing on the clump and the one after a clip; 0 at the end.
HostAddr FirstClip(HostAddr clump);
HostAddr NextClip(HostAddr clip);
// The game's own time setter: it puts the clip's frame where the time says.
void SetClipTime(HostAddr clip, float seconds);

// [SECTION] Pads
HostAddr Pad(int32_t number);
int16_t PadWalkLeftRight(HostAddr pad);
int16_t PadWalkUpDown(HostAddr pad);
bool PadControlsDisabled(HostAddr pad);

}  // namespace Host
