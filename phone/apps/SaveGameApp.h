// The save-game screen: dialling the save number opens it (the calls app), it asks before
// saving or says why the game cannot be saved now, and a confirmed save puts the phone away;
// the frame update opens the game's own save menu once the phone is fully down, so the game
// is saved where CJ stands. Nothing is written to the phone's own files. Game's main thread
// only.
#pragma once

#include "phone/shell/PhoneState.h"

// The frame update opens the game's save screen once the phone is away.
struct SaveGameState {
  bool operator==(const SaveGameState&) const = default;
  bool savePending = false;
};
extern SaveGameState g_saveGame;

namespace SaveGameApp {

// Every value of the app back to its start, as at load.
void ResetState();

// Why the game cannot be saved now, as the screen says it; null when it can. In a vehicle
// on a mission the vehicle is the reason: getting out is what the player can do first.
const char* Reason();

// Screen 37, drawn by the router.
void Screen();

// The frame update's step: a confirmed save opens the game's save menu once the phone is
// fully away.
void FrameStep();

}  // namespace SaveGameApp
