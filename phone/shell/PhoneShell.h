// Small phone-wide services the screens, the widgets and the two callbacks share: changing
// the screen (with the transition that animates it), locking, the power, the silent switch
// and the volume, the typed keys for the focused text field, subtitles, the chosen tone, and
// the yes/no and auto-lock values of the phone's store. Game's main thread only.
//
// Index
//   [SECTION] Screens and transitions
//   [SECTION] Power, silent and volume
//   [SECTION] Keys
//   [SECTION] Subtitles
//   [SECTION] Store values
#pragma once

#include <cstdint>
#include <vector>

#include "data/PhoneSettings.h"  // ToneEntry
#include "phone/shell/PhoneState.h"

namespace PhoneShell {

// [SECTION] Screens and transitions
// Every screen change goes through here: the screen opens at the top of its list with no
// text field focused, and the change animates when it may. Ignored while a screen is drawn
// only as a transition picture (it cannot navigate).
void GoToScreen(ScreenId screen);

// How long a screen change animates.
constexpr uint32_t kTransitionMs = 330;
// The transition kinds (the record's kind).
enum TransitionKind : int32_t {
  kNoTransition = 0,
  kSlideForward = 1,
  kSlideBack = 2,
  kGrowFromIcon = 3,
  kShrinkToHome = 4,
  kUnlock = 5,
};
// Starts the animation of a change from one screen to another when the phone is up and
// [Features] Motion is on; a change while one runs restarts it from the screen that was
// current. Tab switches and changes onto the lock screen do not animate.
void StartTransition(ScreenId from, ScreenId to);
// How deep a screen lies, for the slide's direction: going to a smaller class slides back.
int32_t TransitionClass(ScreenId screen);
// A transition is in progress; one whose time is up is ended here.
bool TransitionRunning();

// The boot animation's length: [Features] StartupSeconds with Startup on, else 0.
uint64_t BootLengthMs();
// The phone is powered and its boot animation is running.
bool IsBooting();

// Ends a running mini-game: the state lets go of it and of its row, then it is destroyed (it
// is never touched again). Nothing when none runs.
void EndGame();

// [SECTION] Power, silent and volume
// Locks a powered phone: the power slider goes; unless a call is in progress or the phone
// is locked already, the camera goes off, a running game ends and the lock screen shows at
// once, with the lock click.
void Lock();
// Switches the phone off (ending a call in progress and its tone) or on (with the boot
// animation, onto the lock screen when the unlock setting is on); saved.
void TogglePower();
// The silent switch, with its overlay and, going silent, a short vibration; saved.
void ToggleSilent();
// One volume step up (+1) or down (-1) within 0 to 10, with its overlay and a click; saved.
void VolumeStep(int32_t delta);

// [SECTION] Keys
// The HUD draw, while the phone is focused: takes this frame's typed keys. Escape goes to
// the first of home editing, the power slider, a running game, and else puts the phone away,
// and leaves later keys for the next frame; Enter and the arrows are flagged for the screen;
// the rest edit the text field registered last frame.
void PumpKeys();

// [SECTION] Subtitles
// Shows text as a game subtitle for 4.5 s when [Features] Subtitles is on: at most 255
// characters of it, made safe for the game's text first.
void ShowSubtitle(const char* text);

// [SECTION] Store values
// The tone chosen under key in the store's values from list: the record whose name equals
// the stored one ("Holtmere" reads as "Ostrelle", the built-in tone's old name), else the
// list's first; a record named "None" with no tone for an empty list.
const ToneEntry& ChosenTone(const std::vector<ToneEntry>& list, const char* key);
// The store value under key is exactly "1"; fallback when the key is absent.
bool StoreFlag(const char* key, bool fallback);
// The store value under key as a decimal number within lo to hi: digits after blanks and a
// sign, up to the first other character; none reads as 0, too long a number clamps;
// fallback when the key is absent.
int32_t StoreNumber(const char* key, int32_t fallback, int32_t lo, int32_t hi);
// The store's "autolock" in minutes, 0 to 60 (0: never); 2 when unset.
int32_t AutoLockMinutes();

}  // namespace PhoneShell
