// The trainer's menu window, as far as the rest of the trainer sees it: whether it is open,
// closing it, drawing it, and the disabled state that a fault leaves for the whole run.
// The disabled state and the guarded draw live with the tick (TrainerTick.cpp); the window
// itself is still to come (its functions are empty until then: README).
#pragma once

namespace TrainerMenu {

bool IsOpen();
// Closes the menu and gives the cursor back to the game.
void Close();
// The menu's window and pages, once per frame while open.
void Draw();

// Draw under the fault guard, as the stage "menu draw"; a fault disables the trainer.
void DrawGuarded();
// True once a fault has disabled the trainer; never cleared.
bool IsDisabled();
// The disable path: the flag, the menu closed, autowalk off, one log line.
void Disable();

}  // namespace TrainerMenu
