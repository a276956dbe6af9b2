// The simulated game's window, keyboard and mouse. The window has the game's own procedure,
// which records every message that reaches it; the plug-in may subclass it through the
// platform layer, and a test delivers messages as the system would. The keyboard is the
// asynchronous key state; the mouse is what CPad::UpdateMouse reads each frame into the
// game's mouse state (HostAddress::MouseCurrent). A test plays the player at the desk:
//   game.Input().MoveMouse(12, -3);  game.Input().SetMouseButtons(true, false);
//   game.Input().Send(kKeyDown, 0x25);  // the left arrow
// or hands over a script of what the player does frame by frame (the runner's --script):
//   game.Input().LoadScript("10 press P\n40 move 12 -3\n41 click left\n", error);
//
// A script is lines of "<frame> <event>", frames counted from 0 as SimGame::FrameCount
// gives them; each event happens just before that frame's mouse read. '#' starts a comment.
//   <frame> down KEY            the key goes down: the key state, WM_KEYDOWN, and WM_CHAR
//                               for a key that types
//   <frame> up KEY              the key comes up: the key state and WM_KEYUP
//   <frame> press KEY           down at frame, up at the next
//   <frame> type TEXT           the rest of the line typed, one WM_CHAR per character
//   <frame> move DX DY          the mouse moves (the game's mouse units)
//   <frame> button left|right down|up
//   <frame> click left|right    down at frame, up at the next
//   <frame> wheel STEPS         up positive
//   <frame> picture [NAME [SHOWN]]  a picture of the screen as that frame drew it (the
//                               runner's --pictures), named NAME.png or frame-<frame>.png;
//                               SHOWN, words of letters, digits, ', * and +, is what the
//                               game's screen must show in that frame, as the plug-in names
//                               it (its OstrelleShownScreen: a ScreenId's name such as Home,
//                               or Away, Boot, PoweredOff, ScreenOff; MiniGame and the game,
//                               InCall and the call's stage (and whose menu a choice is),
//                               Ringing and its title, Conversation and its number;
//                               TrainerMenu and its tab while the trainer's menu is open):
//                               the runner fails the run when it shows another
//   <frame> launch NAME         not the player's keys: a tap on the Games screen's game of that
//                               title or short name (the rest of the line), as that frame ends;
//                               the game steps from the next frame (the runner's launch)
//   <frame> clock DAY HOUR MINUTE  not the player: the game's clock bytes (day of week 1
//                               Sunday to 7) from that frame on
//   <frame> date DAY MONTH      not the player: the game's calendar bytes
//   <frame> weather TYPE        not the player: the game forces that weather type, -1 none
//   <frame> world CHANGE        not the player's keys: the world changes as that frame ends
//                               (the runner's): "vehicle" seats the player in a new car,
//                               "foot" puts him on foot, "place X Y Z" puts him there,
//                               "mission on" and "mission off" set the main script's
//                               on-mission variable, "money N" his money, "health N" his
//                               health (0 to 1000), "wanted N" his wanted level (0 to 6),
//                               "kill crew" kills the city services' crew member nearest
//                               him, "audio loaded" and "audio finished" let the game's
//                               mission audio load, and then end, when asked
//                               (sim/SimSession.h)
//   <frame> file unreadable NAME  not the player: another program holds the file NAME (in
//   <frame> file readable NAME  the game folder, else the user folder) without sharing it
//                               from that frame's end, or lets it go
//   <frame> export NAME [ARGS]  not the player: another module calls the plug-in's export
//                               NAME with the numbers ARGS as that frame ends, and the
//                               runner says what it answered (sim/SimExports.h)
//   <frame> rain AMOUNT         not the player: the game's rain becomes AMOUNT (0 none, 1 a
//                               downpour) from that frame on
// Nothing a player cannot do is read: a move by an infinity or NaN (or past 100000 units), a
// clock of 25:61, a 30th of February, a line past the run's last frame: the script is
// refused with the line's number and what is wrong.
// A move moves the system cursor as well as the game's mouse, by as many pixels, within the
// rectangle the cursor is confined to: the game hides that cursor, but the trainer's menu
// follows it.
// KEY is a letter or digit, F1 to F12, Escape, Enter, Space, Backspace, Tab, Left, Up, Right,
// Down, Delete, Home, End, PageUp, PageDown, Shift, Control, Alt (any case), or a virtual-key
// code such as 0x50.
//
// Index
//   [SECTION] The game window
//   [SECTION] The keyboard and the mouse
//   [SECTION] Scripts
//   [SECTION] The game's mouse read
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <mutex>
#include <string>
#include <vector>

#include "host/HostTable.h"
#include "host/Platform.h"

namespace sim {

class SimGame;

struct WindowMessage {
  uint32_t message = 0;
  uintptr_t wParam = 0;
  intptr_t lParam = 0;
  bool operator==(const WindowMessage&) const = default;
};

// One event of a script.
struct InputEvent {
  enum class Kind {
    KeyDown, KeyUp, Type, Move, ButtonDown, ButtonUp, Wheel, Picture, Launch, Clock, Date, Weather, World, Rain,
    File,    // key 1 readable, 0 unreadable; text the file's name
    Export,  // text the export's name and arguments
  };
  uint64_t frame = 0;
  Kind kind = Kind::KeyDown;
  int key = 0;  // a virtual-key code; 1 and 2 for the left and right buttons
  float dx = 0.0f, dy = 0.0f;  // a move; dx is also the rain's amount
  int steps = 0;
  std::vector<int> values;  // clock, date and weather: their numbers as written
  std::string text;  // what is typed; a picture's name; a game's name; a world change; a file; an export
  std::string screen;  // what a picture must show, its words one space apart (empty: anything)
};

class SimInput {
 public:
  // What the game's own procedure and the system's default procedure answer, so a test can
  // tell which of them (or neither) answered a message.
  static constexpr intptr_t kGameAnswer = 0x6A3E;
  static constexpr intptr_t kSystemAnswer = 0x5157;
  // Another program's window, for when the player has switched away.
  static constexpr uintptr_t kOtherWindow = 0x00020077;

  SimInput(SimGame& game, HostAddr window) : game_(game), window_(window) {}
  SimInput(const SimInput&) = delete;
  SimInput& operator=(const SimInput&) = delete;

  // [SECTION] The game window
  Platform::WindowHandle Window() const;
  // The window is destroyed (IsWindow fails), or belongs to another process.
  void SetWindowGone(bool gone);
  void SetWindowOfOtherProcess(bool other);
  // Another program's window is in front rather than the game's.
  void SetOtherWindowInFront(bool other);
  // The player minimised the game's window (IsIconic).
  void SetMinimised(bool minimised);
  // SetWindowLongPtrA fails from now on with this error (0: it works again).
  void RefuseSubclass(uint32_t error);
  bool IsSubclassed() const;
  // The subclassing handlers, the first one to subclass first; the last one has every
  // message first.
  std::vector<Platform::MessageHandler> Subclasses() const;
  // Delivers a message to the window's procedure as the system does; what it answered.
  intptr_t Send(uint32_t message, uintptr_t wParam = 0, intptr_t lParam = 0);
  // What reached the game's own procedure and the system's default one, in order.
  std::vector<WindowMessage> GameSaw() const;
  std::vector<WindowMessage> SystemSaw() const;
  void ClearMessages();

  // The platform layer's side.
  bool IsWindowOfThisProcess(Platform::WindowHandle window) const;
  bool IsMinimised(Platform::WindowHandle window) const;
  Platform::WindowHandle Foreground() const;
  bool Subclass(Platform::WindowHandle window, Platform::MessageHandler handler);
  // CallWindowProcA with the procedure handler's subclass replaced: the subclass before it,
  // or the game's own procedure; the default procedure for a handler that subclasses nothing.
  intptr_t CallPrevious(Platform::MessageHandler handler, Platform::WindowHandle window, uint32_t message,
                        uintptr_t wParam, intptr_t lParam);
  intptr_t GameProcedure(Platform::WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);
  intptr_t DefaultProcedure(Platform::WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);

  // [SECTION] The keyboard and the mouse
  void SetKey(int virtualKey, bool down);
  // The whole keyboard at once: exactly these keys are down, every other key is up.
  void SetKeys(std::initializer_list<int> down);
  bool IsKeyDown(int virtualKey) const;
  // The keyboard layout, a US layout's scan codes and key names for the keys a player
  // binds (letters, digits, F1 to F12, the editing and arrow keys, Escape, Enter, Space,
  // Tab, Backspace and the modifiers); other keys have no scan code and no name.
  // MapVirtualKeyA (virtual key to scan code) and GetKeyNameTextA: the numeric pad's name
  // of a key unless the lParam carries the extended-key bit ("Num 9", "Page Up").
  uint32_t KeyScanCode(int virtualKey) const;
  std::string KeyNameText(int32_t keyLParam) const;
  // The mouse's buttons are keys 1 and 2 of the key state too, as on Windows.
  void SetMouseButtons(bool left, bool right);
  // Movement and wheel steps pile up until the game's next mouse read takes them.
  void MoveMouse(float dx, float dy);
  void TurnWheel(int steps);  // up positive
  // The player's invert settings, the bytes the game keeps for them.
  void SetMouseInvert(bool x, bool y);

  // [SECTION] Scripts
  // Reads a script (the format above) into its events in the order they play. runFrames is
  // the run's length in frames (0: no end): a line at or past it is refused. False, with the
  // line's number and what is wrong in error, when a line does not read.
  static bool ParseScript(const std::string& text, uint64_t runFrames, std::vector<InputEvent>& out,
                          std::string& error);
  // Reads a script and plays it from the frame it names. False with ParseScript's error when
  // a line does not read; nothing of the script is kept then.
  bool LoadScript(const std::string& text, std::string& error, uint64_t runFrames = 0);
  // Plays the events of frame and of any earlier frame not yet played (SimGame::RunFrame).
  void PlayFrame(uint64_t frame);
  // The pictures the script asked for in the frames played since the last call: each one's
  // name (text) and what it must show (screen).
  std::vector<InputEvent> TakePictures();
  // The lines played as their frame ends (launch, world, file, export) in the frames played
  // since the last call, in script order: the runner plays them (sim/SimSession.h).
  std::vector<InputEvent> TakeFrameEnds();
  // The events a script turned into, in the order they play.
  std::vector<InputEvent> ScriptEvents() const;
  // Virtual-key code of a key name of the script format; 0 when unknown.
  static int KeyCode(const std::string& name);

  // [SECTION] The game's mouse read
  // CPad::UpdateMouse: the state of the last read becomes the previous one, and the
  // temporary and the current one get the buttons, one wheel step and the movement since
  // then.
  void ReadMouse();

 private:
  SimGame& game_;
  const HostAddr window_;
  mutable std::mutex mutex_;  // never held across a call of the plug-in's procedure
  bool gone_ = false;
  bool otherProcess_ = false;
  bool otherInFront_ = false;
  bool minimised_ = false;
  uint32_t refuseSubclass_ = 0;
  std::vector<Platform::MessageHandler> subclasses_;
  std::vector<WindowMessage> gameSaw_;
  std::vector<WindowMessage> systemSaw_;
  std::array<bool, 256> keys_{};
  float dx_ = 0.0f;
  float dy_ = 0.0f;
  int wheel_ = 0;
  std::vector<InputEvent> script_;
  size_t played_ = 0;
  std::vector<InputEvent> pictures_;
  std::vector<InputEvent> frameEnds_;
};

}  // namespace sim
