// The simulated game's animations, tasks and pads, as host/GameAnimation.h finds them: the
// millisecond timer, the animation blocks (a name, an index, references, the loaded byte)
// that stream in some frames after the script command that requests them, the lookup of
// an animation in a block, the task pool (which can run dry) and CTaskSimpleRunNamedAnim's
// constructor, the five primary slots of the player's task manager, the task's
// make-abortable, clips that start a frame after their task and then advance by speed x
// frame time, with the game's time setter, flags, blend delta and the walk over a clump's
// clips; the ped pool's handles both ways; and pad 0's walk reads (the up/down read at its
// host address with a made-up prologue, so an inline hook can take it) with the
// controls-disabled word.
//
// It counts what the plug-in holds: tasks from the pool, block references and requests.
// Giving back what was not taken (a reference, a request, a task destroyed twice) is a
// fault of the game; Balance() tells what is still held. A test sets the scene:
//   game.Animation().AddLibrary("DANCING", {{"DAN_LOOP_A", 2.0f}}, false, 3);
//   game.Animation().PutGameTask(1);  game.Animation().ReplaceClump();
//
// Decided here, as the game is taken to do: emptying a primary slot (or putting another
// task there) destroys the task that was in it; a finished task is taken out of its slot
// and destroyed by the game at its next step; a clip blending out is taken off its clump at
// the game's next step, and its task finishes with it.
//
// Index
//   [SECTION] Libraries
//   [SECTION] Tasks
//   [SECTION] Clips and the clump
//   [SECTION] Pads
//   [SECTION] The game's step
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "host/HostTable.h"

namespace sim {

class SimGame;

class SimGameAnimation {
 public:
  explicit SimGameAnimation(SimGame& game) : game_(game) {}
  SimGameAnimation(const SimGameAnimation&) = delete;
  SimGameAnimation& operator=(const SimGameAnimation&) = delete;

  // Defines the game's routines, with pad0 as the player's pad; the player gets a clump and
  // the libraries "ped"
  // (resident: "IDLE_stance" 2.5 s, "WALK_player" 1.2 s) and "DANCING" (streamed in 3 frames
  // after a request: "DAN_LOOP_A" 2 s, "dnce_M_a" 4 s).
  void Install(HostAddr pad0);

  // [SECTION] Libraries
  struct Animation {
    std::string name;
    float seconds;
  };
  // A library the game knows. A resident one is loaded from the start and never unloaded;
  // another loads loadFrames game steps after its first request and unloads once nothing
  // requests or references it.
  void AddLibrary(const std::string& name, const std::vector<Animation>& animations, bool resident,
                  int loadFrames = 3);
  // The library's references held and requests outstanding; false when it is not loaded.
  int References(const std::string& library) const;
  int Requests(const std::string& library) const;
  bool Loaded(const std::string& library) const;
  // The library is one of the animation side's (its requests stream it in).
  bool Known(const std::string& library) const;

  // [SECTION] Tasks
  // The pool hands out room more tasks (any number while negative, as at the start).
  void SetTaskRoom(int room);
  // Tasks from the pool the game has not destroyed.
  int LiveTasks() const;
  // What CTaskSimpleRunNamedAnim's constructor was given, in order.
  struct Construction {
    HostAddr task;
    std::string animation, library;
    uint32_t flags;
    float blend;
    int32_t time;
    bool dontCheckBlock, runInSequence, offsetPed, holdLastFrame;
  };
  std::vector<Construction> Constructions() const;
  // How often a task was asked to make itself abortable.
  int AbortRequests() const;
  // The task in the player's primary slot (0 to 4).
  HostAddr PlayerTask(uint32_t slot);
  // A task of the game's own (a response, an event) in one of the player's primary slots.
  void PutGameTask(uint32_t slot);
  // The task in the player's scripted slot finishes, as when the game ends it.
  void FinishScriptedTask();
  // Clips stop starting for tasks (a task that never gets its clip), or start again.
  void SetClipsStart(bool start) { clipsStart_ = start; }

  // [SECTION] Clips and the clump
  // The clip of the player's scripted task, 0 when it has none.
  HostAddr ScriptedClip();
  float ClipTime(HostAddr clip);
  float ClipSpeed(HostAddr clip);
  uint16_t ClipFlags(HostAddr clip);
  float ClipBlendDelta(HostAddr clip);
  // The clips on the player's clump now.
  std::vector<HostAddr> PlayerClips();
  // The game starts blending the clip out.
  void BlendOut(HostAddr clip);
  // The game rebuilds the player's model: a new clump without clips.
  void ReplaceClump();
  // The game makes a new player ped (a character change): the old one goes with its tasks.
  void ReplacePlayerPed();
  // A new clump, its clips kept here: every clump of the simulated game comes from here.
  HostAddr NewClump();

  // [SECTION] Pads
  HostAddr PadAt(int number) const { return pads_[number == 1 ? 1 : 0]; }
  // What the pad's walk reads answer when nothing hooks them (the game's own values).
  void SetWalk(int pad, int16_t leftRight, int16_t upDown);
  void SetControlsDisabled(int pad, bool disabled);
  // The walk up/down value the game read for the player in its last step (through any hook).
  int16_t PlayerWalk() const { return playerWalk_; }

  // [SECTION] The game's step
  // Runs in CGame::Process: the player's walk read, streaming, the player's tasks and clips
  // (time moves by frameMs unless the game is paused).
  void Process(uint32_t frameMs);
  // What the plug-in still holds: "DANCING: 1 reference", "1 task"; empty when nothing.
  std::vector<std::string> Balance() const;

 private:
  struct Block {
    std::string name;
    int32_t index = 0;
    HostAddr address = 0;
    bool resident = false;
    int loadFrames = 0;
    int countdown = -1;  // steps until it is loaded; -1: not loading
    int references = 0;
    int requests = 0;
    std::map<std::string, HostAddr> hierarchies;  // by upper-case name
  };
  struct Task {
    bool fromPool = false;
    bool constructed = false;
    bool started = false;  // the game has run it once: its clip exists
    HostAddr ped = 0;      // the ped whose slot holds it, 0 when in none
  };
  Block* FindBlock(const std::string& name);
  const Block* FindBlock(const std::string& name) const;
  Block* BlockAt(int32_t index);
  void DefineBlockRoutines();
  void DefineTaskRoutines();
  void DefineClipRoutines();
  void DefinePadRoutines();
  HostAddr SlotAddress(HostAddr intelligence, uint32_t slot);
  // Takes the task out of the game: a fault when it is no live task.
  void DestroyTask(HostAddr task, const char* how);
  void StepStreaming();
  void StepTask(HostAddr ped, uint32_t frameMs, bool paused);
  void StartClip(HostAddr task, HostAddr ped);
  void RemoveClip(HostAddr clip);

  SimGame& game_;
  mutable std::mutex mutex_;  // the records; never held across a call
  std::vector<Block> blocks_;
  std::map<HostAddr, Task> tasks_;  // live tasks by address
  std::map<HostAddr, std::vector<HostAddr>> clumps_;  // each clump's clips, in order
  std::map<HostAddr, HostAddr> clipTask_;             // the task each clip plays for
  std::vector<Construction> constructions_;
  int taskRoom_ = -1;
  int abortRequests_ = 0;
  bool clipsStart_ = true;
  HostAddr pads_[2] = {};
  int16_t playerWalk_ = 0;
  struct Walk {
    int16_t leftRight = 0, upDown = 0;
  } walk_[2];
};

}  // namespace sim
