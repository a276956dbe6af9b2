// The animation hotkeys: F5 to F8 play a stored animation or sequence, F9 stops. The four
// slots are kept in "ostrelle-hotkeys.cfg" beside the game, written whole (through a
// temporary file) whenever one is assigned or cleared. Game's main thread only.
//
// The file, for each slot 0 to 3, one line each:
//   SLOT <index>      starts the slot's record
//   USED <1|0>
//   LOOP <1|0>
//   LABEL <text>      the rest of the line, one blank after the word taken off
//   STEPS <count>     written, not read: the steps are the STEP lines
//   STEP <library> <animation> <flags> <blend> <durationMs> <hold 1|0>
// A STEP line needs its first five values (the sixth is false when missing); lines that
// do not read, words no line starts with, and STEP lines past the 256th are ignored.
//
// Index
//   [SECTION] Slots
//   [SECTION] The file
//   [SECTION] The keys
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "trainer/animation/AnimationSequencer.h"

struct HotkeySlot {
  bool used = false;
  std::string label;
  std::vector<SequenceStep> steps;  // one plays as a single animation, several as a sequence
  bool loop = true;  // one step: the clip loops; several: the sequence starts over
};

namespace AnimationHotkeys {

constexpr int kSlotCount = 4;

// [SECTION] Slots
// Slot 0 to 3 (other indices read slot 0).
const HotkeySlot& Slot(int index);
// F5 to F8, and F9.
constexpr int SlotKey(int index) { return 116 + index; }
constexpr int StopKey() { return 120; }
// The slot takes the label, steps and loop flag, and the file is saved: only for an index
// 0 to 3 and 1 to 256 steps whose library and animation are words (neither empty nor
// holding a blank, which the file could not give back).
bool SetSlot(int index, const std::string& label, const std::vector<SequenceStep>& steps, bool loop);
// Back to an unused slot (looping), and the file saved.
void ClearSlot(int index);

// [SECTION] The file
std::string FilePath();
// Reads the file once, at the trainer's start-up; a missing file leaves the slots unused.
void Load();
// Writes all four slots; false (one log line) when the file could not be replaced.
bool Save();
// The slots from the file's text (slots the text does not mention keep what they had),
// and the text of all four.
void Parse(std::string_view text);
std::string Format();

// [SECTION] The keys
// Down now and not at the last call; wasDown keeps the key's state for the next.
bool KeyPressedEdge(int virtualKey, bool& wasDown);
// The tick's stage "animation update": each key's edge (always, so that a key held through
// a block does not fire after it), the slot played or the stop, then the sequencer's tick.
// Blocked while a binding is captured, the game's window is not in front, the game is
// paused or a text field of the menu has the keyboard.
void Poll();

}  // namespace AnimationHotkeys
