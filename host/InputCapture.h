// Input capture. While the phone is in use it takes the mouse and keyboard from the game:
// the cursor moves over the phone, clicks and the wheel act on it, typed keys queue up for
// text fields and navigation, and the game sees no movement, no clicks and no key presses.
// Two interceptions do it: a cooperative hook on the game's mouse read (the call of
// CPad::UpdateMouse), which takes the deltas, buttons and wheel and then clears the game's
// mouse state, and the game window's procedure, subclassed, which swallows keyboard and
// mouse messages and queues KeyEvents. Key queries for the phone key work whether or not
// anything is captured, and a right-button look mode serves the camera.
//
// Everything runs on the game's main thread, apart from Install, which another module's
// thread may call; nothing here locks.
//
// Index
//   [SECTION] Installing
//   [SECTION] Capture and the mouse
//   [SECTION] Keys
//   [SECTION] The game closing
//   [SECTION] What the game reaches
#pragma once

#include <cstdint>

#include "host/HostMemory.h"
#include "host/Platform.h"

// One queued key (a virtual-key code, character 0) or typed character (key 0).
struct KeyEvent {
  uint32_t key;
  uint32_t character;
};

namespace InputCapture {

constexpr uint32_t kQueueCapacity = 64;

// [SECTION] Installing
// Hooks the mouse read and subclasses the game window, once: later calls return what the
// first complete attempt decided. While the executable check has not passed, or the game
// has no window of this process yet, it is false without deciding anything, so a later call
// tries again. Found once, the window stays known for the key queries whatever else fails.
bool Install();
// Not installed, nothing captured or queued, as at load.
void Reset();
// The last step of Install on its own: takes the window's messages and keeps the window.
// False, with a log line, when the system refuses.
bool SubclassWindow(Platform::WindowHandle window);

// [SECTION] Capture and the mouse
void SetCapture(bool on);
bool IsCaptured();
// Moves the button edges and the wheel steps on by a frame; once per frame, by the callers
// that read edges.
void BeginFrame();
bool IsLeftDown();
bool WasLeftClicked();
bool WasLeftReleased();
bool WasRightClicked();
// The frame's wheel steps, up positive, while captured; 0 otherwise.
int32_t WheelDelta();
// The cursor in screen pixels, after ClampCursor.
void GetCursor(float& x, float& y);
void SetCursor(float x, float y);
// An unplaced cursor (both coordinates negative, or either not a number) goes to the
// screen's centre; then the cursor is kept on the screen.
void ClampCursor();
// Look mode: while nothing is captured the right button is taken from the game and read
// here as a press for the camera.
void SetRightButtonLook(bool on);
bool WasRightPressedForLook();

// [SECTION] Keys
// The oldest queued event; false when none waits.
bool PopKeyEvent(KeyEvent& out);
// The key (1 to 255) is down and the game's window is known and in front.
bool IsKeyDown(int virtualKey);
// The same test, true only on the first query that finds the key down: the key must be let
// go (or the game left) and pressed again before it is true again.
bool WasKeyPressed(int virtualKey);

// [SECTION] The game closing
// What runs, on the game's main thread, when the subclassed window hears that the game is
// closing: the player asks it to close (WM_CLOSE), it is destroyed (WM_DESTROY), or Windows
// ends the session (WM_ENDSESSION). The message goes on to the game as before. A game that
// ends without them (a crash, its process killed) runs nothing. Null: nothing runs.
void SetClosingStep(void (*step)());

// [SECTION] What the game reaches
// The rewritten mouse-read call: a method of the game's pad, which it hands on.
void OSTRELLE_THISCALL MouseHook(HostAddr pad);
// The game window's procedure while subclassed.
intptr_t WindowProc(Platform::WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);

}  // namespace InputCapture
