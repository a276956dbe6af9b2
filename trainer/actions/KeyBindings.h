// The trainer's key bindings: any action of the registry bound to one key combination (a
// key plus any of Ctrl, Shift and Alt), kept by action label in "ostrelle-actions.cfg"
// beside the game. A per-tick poll runs the bound action when its combination is pressed;
// a capture mode records a new combination from the keyboard for the bind window.
// Game's main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

struct KeyBinding {
  int32_t key;        // a Windows virtual-key number
  int32_t modifiers;  // KeyBindings::kCtrl | kShift | kAlt
};

namespace KeyBindings {

constexpr int32_t kCtrl = 1;
constexpr int32_t kShift = 2;
constexpr int32_t kAlt = 4;

// Labels in byte order. A label no action has is kept (and written back), never fires.
using Map = std::map<std::string, KeyBinding, std::less<>>;
const Map& All();
// The label's binding, or null.
const KeyBinding* Find(std::string_view label);
// Changes whenever a binding does, so whoever keeps something made from them (the
// Controls page's key names) knows when to make it again.
uint32_t Generation();

// [SECTION] The file
std::string FilePath();
// Reads the file once, as the last step of building the action table; a missing file
// leaves no bindings.
void LoadFile();
// Empties the map, then takes one binding (a label, its key and its modifiers) after
// another until an item does not read; reserved and conflicting ones are dropped.
void Load(std::string_view text);
// Every binding, one line each in map order: the quoted label, the key, the modifiers.
std::string Save();
// Writes the whole file; false (and one log line) when it could not be.
bool SaveFile();

// [SECTION] Binding
// Binds label to the combination; empty on success, else why not ("That key is reserved",
// "Already assigned to " and the other label).
std::string Assign(const std::string& label, int32_t key, int32_t modifiers);
// Removes the label's binding and saves the file.
void Unbind(std::string_view label);
// The combinations the game, the menu or Windows keep for themselves, and anything that is
// no key.
bool IsReserved(int32_t key, int32_t modifiers);
// "Ctrl + Shift + G": the modifiers, then the keyboard layout's name of the key (its
// number when the layout names none).
std::string KeyName(int32_t key, int32_t modifiers);

// [SECTION] Capture
// Starts recording a combination for label (replacing a capture under way); it listens
// once every key has been let go.
void BeginCapture(const std::string& label);
void CancelCapture();
bool IsCapturing();
const std::string& CaptureLabel();
// Why the last combination was refused, for the bind window; empty when none was.
const std::string& CaptureMessage();

// [SECTION] The poll
// The tick's stage "action binding": a capture under way takes the keys; otherwise, while
// the game's window is in front, the game runs and no text field has the keyboard, the
// first action (in registry order) whose combination was just pressed runs.
void Poll();

}  // namespace KeyBindings
