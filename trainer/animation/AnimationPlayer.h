// The animation player: one step on CJ. It has the step's library streamed in and holds a
// reference on it, puts a game task that plays the named clip into his scripted primary
// slot (never over someone else's task), watches the clip every frame, applies pause, seek
// and speed to it, and takes the task out again. Used by the sequencer only
// (trainer/animation/AnimationSequencer), which is its one owner. Game's main thread only.
//
// Index
//   [SECTION] The published status
//   [SECTION] The library
//   [SECTION] The task and its clip
//   [SECTION] The player
#pragma once

#include <cstdint>
#include <string>

struct SequenceStep;

// The running clip as the page shows it, published every frame by Progress.
struct PlaybackStatus {
  float currentTime = 0.0f;  // seconds
  float totalTime = 0.0f;    // seconds: the clip's length
  float speed = 1.0f;
  bool valid = false;  // a clip is tracked
  bool paused = false;
  bool holding = false;  // the final pose is held in this frame
};

enum class PlaybackProgress : int {
  Waiting = 0,  // the task has no clip yet
  Playing = 1,
  Paused = 2,
  Holding = 3,
  Finished = 4,
  Interrupted = 5,
};

namespace AnimationPlayer {

// The speeds a clip plays at; the sequencer keeps a wanted speed within them too.
constexpr float kMinSpeed = 0.1f, kMaxSpeed = 3.0f;

// [SECTION] The published status
PlaybackStatus Status();

// [SECTION] The library
enum class LibraryState : int { Loading = 0, Ready = 1, NotFound = 2 };
// Asks the game for the library (once) and, once it is in, holds a reference on it.
LibraryState EnsureLibrary(const std::string& library);
// Gives back the request and the reference held, if any.
void ReleaseLibrary();

// [SECTION] The task and its clip
// Starts the step's task; on false error says why and nothing was started.
bool StartTask(const SequenceStep& step, bool loop, std::string& error);
PlaybackProgress Progress();
// False when there is no clip to apply to (nothing changed).
bool ApplyControls(bool paused, float speed, float position);
// Blends the clip out and takes the task out of its slot; forgets both.
void StopTask();

// [SECTION] The player
// The player's ped exists with its intelligence and its clump.
bool PlayerPresent();
// Not free for an animation: no player, no intelligence, dead, in a vehicle, or a task in
// primary slots 0 to 3.
bool PlayerBusy();
// The play clock: the game's millisecond timer, never running backwards.
uint64_t Clock();

}  // namespace AnimationPlayer
