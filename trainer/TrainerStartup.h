// The trainer's start-up. It runs from the DLL's process attach, under the loader lock and
// before the phone's start-up thread exists, rather than from a static constructor: other
// files' globals (the log's among them) may not have been built when a constructor runs.
// It decides whether this copy of the trainer runs at all and, when it does, hooks the
// game-process event with the trainer's tick and the hook installer.
#pragma once

namespace TrainerStartup {

// Opens the log; stands down beside the standalone trainer plug-in or on a game layout it
// does not know; otherwise publishes its instrument entry, adds OnGameProcess and the hook
// installer (TrainerHookInstaller::Init) to the game-process event and loads the animation
// hotkeys.
void Start();

// The first handler on the game-process event: TrainerTick.
void OnGameProcess();

// The trainer of this module runs: Start passed every check and its tick is hooked. False
// beside the standalone trainer, on an unknown layout, or before Start.
bool Started();

}  // namespace TrainerStartup
