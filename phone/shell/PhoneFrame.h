// The phone's work in every game frame that does not draw, run after the game's world
// update by the frame hook: the one-time loading on the first frame with a player, the
// rules by which the phone comes out, takes and gives back the mouse and keyboard, and is
// put away, and the timing of calls, the phone radio on foot, the ear, the alarm, the
// timer, the signal, the texts that waited for it and the city services.
//
// The small operations beside Update hold the rules on when the phone may be used; the HUD
// draw and the shell services use them too. Game's main thread only.
#pragma once

namespace PhoneFrame {

// The frame hook's callback after the game's world update, once per game frame.
void Update();

// Takes the phone out and focuses it, when it may come out.
void Open();
// Gives the phone the keyboard and mouse.
void Focus();
// Gives the keyboard and mouse back to the game; the phone stays in hand, lowered.
void Unfocus();
void PutAway();

// CJ can use a phone now: he exists and lives, is in none of the states without a free hand
// (dying, dead, arrested...), and neither a game is starting nor a cut-scene playing.
bool CanUse();
// CanUse and the game's menu is not up.
bool CanUseNow();
// CJ is busy with a task that leaves no hand for the phone.
bool PedHasBlockingTask();

// Where a dial on a weak signal draws its chance of failing: a number in [0, 1) from the
// frame update's own generator, unless a test hands in its own (null puts it back).
using CallFailureDraw = float (*)();
void SetCallFailureDraw(CallFailureDraw draw);

}  // namespace PhoneFrame
