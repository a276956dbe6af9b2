// The Phone app: the call engine and its three screens.
//
// The engine dials a number, recognises the special numbers of [Services], keeps the one
// call CJ makes (there are no incoming calls) in the phone's state, speaks the lines of
// whoever answers and echoes each as a subtitle, turns CJ's typed reply into a request to
// the city services or an order of food, and keeps the recent calls in the store. The
// frame update rings the dialled call, answers it (Connect) and ends calls that failed,
// finished or lost their service; the router shows the in-call screen while a call is on.
//
// The screens: the keypad and the recent calls, which share the Phone tab bar with the
// contacts list, and the in-call screen. Once warm their frames allocate nothing.
//
// Game's main thread only.
//
// Index
//   [SECTION] The call
//   [SECTION] Screens
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "phone/shell/PhoneState.h"

// The call's own record beside the shell's view of it (inCall, callNumber, callShownTick,
// speakerOn stay with the shell, which routes and holds the phone by them), and the keypad.
struct CallsState {
  bool operator==(const CallsState&) const = default;
  std::string dialled;           // at most 12 characters
  CallState callState = CallState::Dialing;
  uint64_t callConnectTick = 0;  // answered; the in-call timer counts from it
  uint64_t callStateTick = 0;    // the last change of callState
  uint64_t noServiceSince = 0;   // an answered call without service since then
  int32_t callOption = 0;        // the department or menu item last chosen
  std::string callReply;         // what CJ types to say
  std::string callStatus;        // the in-call screen's status line
  CallKind callKind = CallKind::None;
  int32_t callRestaurant = -1;   // 0 to 2 on a restaurant's call
  bool callMute = false;
  bool callKeypad = false;
  bool callHold = false;
};
extern CallsState g_calls;

namespace CallsApp {

// Every value of the app back to its start, as at load.
void ResetState();

// [SECTION] The call
constexpr size_t kMaxRecentCalls = 40;
// The keypad's display; a recent call recalled into it keeps its whole number.
constexpr size_t kMaxDialled = 12;
constexpr int32_t kMaxReply = 128;

// Dials number as it is: the save-game number and the trainer code open their screens
// instead; any other number is recorded among the recent calls (signal or not) and rings,
// or fails at once without service. Nothing while a call is on, for an empty number or
// with the phone switched off.
void StartCall(const std::string& number);
// Answers the dialled call: who answers is decided here, once, from the number.
void Connect();
// Moves the call to state, with its log line, and restarts the state's timing.
void SetState(CallState state);
// Ends the active call and stops its tone.
void EndCall();
// The frame update's step for the call: a dial is answered or fails after its ring, a
// failed or finished call ends, an answered call without service is lost.
void Timing(uint64_t now);
// Where a dial on a weak signal draws its chance of failing: a number in [0, 1) from the
// app's own generator, unless a test hands in its own (null puts it back).
using CallFailureDraw = float (*)();
void SetCallFailureDraw(CallFailureDraw draw);
// CJ picked option while asked to choose: a department, or an item of the menu.
void ServiceDialogue(int32_t option);
// CJ said his reply (Speak, Enter or a ready phrase) while asked to describe.
void SpokenReply();
// One of the eleven operators, by the tick count.
const char* OperatorName();
// text becomes the call's status line and is said as speaker's subtitle.
void SayLine(const char* speaker, const std::string& text);

// Where a restaurant's call places its order: DeliveryOrder::Place unless a test hands in
// its own (null puts it back).
using OrderPlacer = int32_t (*)(int32_t restaurant, int32_t item);
void SetOrderPlacer(OrderPlacer placer);

// [SECTION] Screens
// The keypad (ScreenId 3) and the recent calls (ScreenId 4), drawn by the router.
void Keypad();
void Recents();
// Drawn by the router in place of any screen while a call is on.
void InCallScreen();
// The Phone app's tabs along the bottom: Recents, Contacts and Keypad, the current one
// lit. A tab tapped becomes the app's page and is gone to.
void PhoneTabBar();
// The keypad's star: three bars through (x, y) at 0, 60 and 120 degrees.
void StarGlyph(float x, float y, float radius, uint32_t colour);

}  // namespace CallsApp
