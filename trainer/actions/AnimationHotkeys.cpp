// Index
//   [SECTION] Slots
//   [SECTION] The file
//   [SECTION] The keys
#include "trainer/actions/AnimationHotkeys.h"

#include <array>
#include <charconv>

#include "host/GameOperations.h"
#include "host/Platform.h"
#include "host/Text.h"
#include "imgui.h"
#include "trainer/actions/KeyBindings.h"
#include "trainer/catalogues/TrainerFiles.h"

namespace {

constexpr const char* kHotkeysFile = "ostrelle-hotkeys.cfg";

struct Hotkeys {
  std::array<HotkeySlot, AnimationHotkeys::kSlotCount> slots;
  // The four slot keys, then the stop key.
  std::array<bool, AnimationHotkeys::kSlotCount + 1> wasDown{};
};

// Touched only on the game's main thread.
Hotkeys g_hotkeys;

// The file separates a step's fields by spaces, so a name that is empty or holds a space would
// shift every field after it when read back.
bool IsWord(const std::string& text) {
  if (text.empty()) return false;
  for (const char c : text) {
    if (Text::IsSpace(c)) return false;
  }
  return true;
}

// Reads library, animation, flags, blend, duration and hold, in the order Format writes them. Step
// is written only once the first five have been read, so a bad line leaves it alone.
bool ReadStep(std::string_view rest, SequenceStep& step) {
  WordReader numbers{rest};
  const std::string_view library = numbers.Word();
  const std::string_view animation = numbers.Word();
  if (library.empty() || animation.empty()) return false;
  uint32_t flags = 0;
  float blend = 0.0f;
  int32_t duration = 0;
  if (!numbers.Unsigned(flags) || !numbers.Float(blend) || !numbers.Int(duration)) return false;
  int32_t hold = 0;
  step = SequenceStep{std::string(library), std::string(animation), flags, blend, duration, false};
  // The hold value is optional: a line without a readable one still counts, with the last frame
  // not held.
  step.holdLastFrame = numbers.Int(hold) && hold != 0;
  return true;
}

// The float as a stream writes it by default: six significant digits, no trailing zeros
// ("8" for 8.0), whatever the C library's locale.
std::string ShortFloat(float value) {
  // Six digits with sign, point and exponent fit easily in 32 characters. to_chars writes no
  // terminator, so the string's end comes from result.ptr.
  char text[32];
  const std::to_chars_result result = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 6);
  return std::string(text, result.ptr);
}

// The tick can run before ImGui has a context, and GetIO needs one.
bool MenuTakesText() { return ImGui::GetCurrentContext() && ImGui::GetIO().WantTextInput; }

}  // namespace

namespace AnimationHotkeys {

// [SECTION] Slots

const HotkeySlot& Slot(int index) { return g_hotkeys.slots[index >= 0 && index < kSlotCount ? index : 0]; }

// Everything is checked before the slot is touched, so a refusal changes neither the slot nor the
// file. True says the slot was set, not that the file could be written.
bool SetSlot(int index, const std::string& label, const std::vector<SequenceStep>& steps, bool loop) {
  if (index < 0 || index >= kSlotCount || steps.empty() || steps.size() > AnimationSequencer::kMaxSteps) return false;
  for (const SequenceStep& step : steps) {
    if (!IsWord(step.library) || !IsWord(step.animation)) return false;
  }
  g_hotkeys.slots[static_cast<size_t>(index)] = HotkeySlot{true, label, steps, loop};
  Save();
  return true;
}

void ClearSlot(int index) {
  if (index < 0 || index >= kSlotCount) return;
  g_hotkeys.slots[static_cast<size_t>(index)] = HotkeySlot{};
  Save();
}

// [SECTION] The file

std::string FilePath() { return TrainerFiles::PathOf(kHotkeysFile); }

// When the file cannot be read, the slots stay as they are.
void Load() {
  std::string text;
  if (TrainerFiles::Read(FilePath(), text)) Parse(text);
}

bool Save() { return TrainerFiles::Write(FilePath(), Format(), "Animation hotkeys"); }

// Collects lines into current and stores it when the next SLOT line or the end of the text
// arrives. Slots the text does not name keep their contents. Lines before the first SLOT, or under
// one with a bad or out-of-range number, are read but not stored. Unknown words are skipped, among
// them the STEPS count that Format writes.
void Parse(std::string_view text) {
  int index = -1;
  HotkeySlot current;
  const auto keep = [&] {
    if (index >= 0 && index < kSlotCount) g_hotkeys.slots[static_cast<size_t>(index)] = current;
  };
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // The last line may lack a line feed; then the whole rest is consumed, which ends the loop.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    WordReader words{line};
    const std::string_view word = words.Word();
    std::string_view rest = words.rest;
    int32_t number = 0;
    if (word == "SLOT") {
      keep();
      index = WordReader{rest}.Int(number) ? number : -1;
      current = HotkeySlot{};
    } else if (word == "USED") {
      if (WordReader{rest}.Int(number)) current.used = number != 0;
    } else if (word == "LOOP") {
      if (WordReader{rest}.Int(number)) current.loop = number != 0;
    } else if (word == "LABEL") {
      // Only the one separating space goes. The label is the rest of the line, so spaces within it
      // survive saving and loading.
      if (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
      current.label = rest;
    } else if (word == "STEP") {
      SequenceStep step;
      // Steps beyond the sequencer's limit are dropped, which keeps a loaded slot within the bound
      // SetSlot enforces.
      if (current.steps.size() < AnimationSequencer::kMaxSteps && ReadStep(rest, step)) current.steps.push_back(step);
    }
  }
  // No SLOT line follows the last slot, so it is stored here.
  keep();
}

// Writes every slot, used or not, so loading the file replaces them all. A step with flags 1,
// blend 4.0, duration 500 and hold on ends in "1 4 500 1".
std::string Format() {
  std::string text;
  for (int index = 0; index < kSlotCount; ++index) {
    const HotkeySlot& slot = g_hotkeys.slots[static_cast<size_t>(index)];
    text += "SLOT " + std::to_string(index) + "\r\n";
    text += std::string("USED ") + (slot.used ? "1" : "0") + "\r\n";
    text += std::string("LOOP ") + (slot.loop ? "1" : "0") + "\r\n";
    text += "LABEL " + slot.label + "\r\n";
    text += "STEPS " + std::to_string(slot.steps.size()) + "\r\n";
    for (const SequenceStep& step : slot.steps) {
      text += "STEP " + step.library + " " + step.animation + " " + std::to_string(step.flags) + " " +
              ShortFloat(step.blend) + " " + std::to_string(step.durationMs) + " " + (step.holdLastFrame ? "1" : "0") +
              "\r\n";
    }
  }
  return text;
}

// [SECTION] The keys

bool KeyPressedEdge(int virtualKey, bool& wasDown) {
  // A held key counts once: down, down, up, down gives true, false, false, true. This needs a call
  // in every tick, with the same wasDown for the same key.
  const bool down = Platform::IsKeyDown(virtualKey);
  const bool pressed = down && !wasDown;
  wasDown = down;
  return pressed;
}

void Poll() {
  const bool blocked =
      KeyBindings::IsCapturing() || !Host::IsGameWindowActive() || Host::IsGamePaused() || MenuTakesText();
  for (int index = 0; index < kSlotCount; ++index) {
    const HotkeySlot& slot = g_hotkeys.slots[static_cast<size_t>(index)];
    // The edge test comes first so that wasDown is updated even while blocked or for an unused
    // slot. Otherwise a key pressed during a pause and still held would fire when the game
    // resumes.
    if (!KeyPressedEdge(SlotKey(index), g_hotkeys.wasDown[static_cast<size_t>(index)]) || blocked || !slot.used)
      continue;
    if (slot.steps.size() == 1) {
      AnimationSequencer::PlayStep(slot.steps.front(), slot.loop);
    } else {
      AnimationSequencer::PlaySequence(slot.steps, slot.loop);
    }
  }
  // After the slots, so that the stop key wins when both are pressed in one tick.
  if (KeyPressedEdge(StopKey(), g_hotkeys.wasDown[kSlotCount]) && !blocked) AnimationSequencer::Stop();
  // Runs while the keys are blocked too: blocking stops new presses, not the sequencer's own tick.
  AnimationSequencer::Tick();
}

}  // namespace AnimationHotkeys
