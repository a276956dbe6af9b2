// The phone's work in every game frame that does not draw, run after the game's world
// update by the frame hook: the one-time loading on the first frame with a player, the
// rules by which the phone comes out, takes and gives back the mouse and keyboard, and is
// put away, the ear, the signal and the texts that waited for it; the apps' steps (the timing
// of calls, the phone radio on foot, the camera, the alarm, the timer, the flashlight and
// the city services) are taken in their places through the apps' registration.
//
// The small operations beside Update hold the rules on when the phone may be used; the HUD
// draw and the shell services use them too. Game's main thread only.
#pragma once

namespace PhoneFrame {

// The frame hook's callback after the game's world update, once per game frame.
void Update();
// The frame update's own memory (its first run, the menu frame) as at load.
void Reset();
// Whether the first run's one-time work (the weapon icons' redirection) is done.
bool FirstRunDone();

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

}  // namespace PhoneFrame
