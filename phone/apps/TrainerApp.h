// The Trainer app: the trainer's named actions and its three pick lists (vehicles, weapons,
// characters) from the phone. It has no icon; dialling the trainer code opens it at its top
// page. It owns no actions and drives the trainer through the trainer's eight exported
// functions: this module's own, or those of the standalone trainer plug-in when that is
// already loaded the first time the app is drawn. Game's main thread only, inside the HUD
// draw, where the actions it runs run too.
#pragma once

#include <cstdint>

#include "phone/shell/PhoneState.h"

// The open group and list.
struct TrainerAppState {
  bool operator==(const TrainerAppState&) const = default;
  std::string trainerGroup;
  int32_t trainerList = -1;
};
extern TrainerAppState g_trainerApp;

namespace TrainerApp {

// Every value of the app back to its start, as at load.
void ResetState();

// The trainer's export family, as the app calls it.
struct EntryPoints {
  int32_t (*actionCount)();
  const char* (*actionLabel)(int32_t index);
  const char* (*actionGroup)(int32_t index);
  int32_t (*actionState)(int32_t index);
  void (*actionRun)(int32_t index);
  int32_t (*listCount)(int32_t list);
  const char* (*listName)(int32_t list, int32_t index);
  void (*listPick)(int32_t list, int32_t index);
};

// The standalone trainer's file name, looked for among the modules already loaded.
constexpr const char* kTrainerModule = "ostrelle-trainer.asi";

void Screen();

// What the app calls: this module's exports until the first draw has looked for the
// standalone trainer; a name it lacks is null, and the app then sees no trainer all run.
const EntryPoints& Entries();

}  // namespace TrainerApp
