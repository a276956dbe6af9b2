// The trainer's tick: once per game frame, a fixed sequence of named stages under the
// fault guard. A fault in a stage, or in the menu's drawing, is reported with the stage's
// name and disables the whole trainer for the rest of the run; the game goes on. The
// report and the disable path run after the guard has returned, outside it: a fault there
// is not the trainer's to swallow and goes on to the game as if no guard were there.
#pragma once

#include <cstdint>

// The stage that runs now, named in the fault report; "initialization" until the first.
extern const char* TrainerStage;

struct TrainerStageStep {
  const char* name;
  void (*run)();
  bool onlyWhileMenuOpen;
};

constexpr uint32_t kTrainerStageCount = 8;

// What the two guarded sections run: the tick's stages in order, and the menu's drawing
// inside the menu's frame at the device's end of scene. Built at compile time (nothing in it
// needs a constructor); a test may swap an entry.
struct TrainerSections {
  TrainerStageStep stages[kTrainerStageCount];
  void (*menuDraw)();
};
TrainerSections& TrainerSectionTable();

// Once per game tick, from the game-process event: nothing once disabled; the welcome
// message on the first tick; then every stage under the guard.
void TrainerTick();

// The trainer's work from outside its tick (the exports other modules call), under the
// same guard as the stage named stage: a fault is reported as the tick's are and disables
// the trainer. False when section faulted.
bool TrainerRunGuarded(const char* stage, void (*section)(void*), void* context);
