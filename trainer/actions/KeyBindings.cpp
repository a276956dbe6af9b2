// Index
//   [SECTION] State
//   [SECTION] The file
//   [SECTION] Binding
//   [SECTION] Capture
//   [SECTION] The poll
#include "trainer/actions/KeyBindings.h"

#include <array>
#include <cstdio>

#include "host/GameOperations.h"
#include "host/Platform.h"
#include "imgui.h"
#include "trainer/actions/ActionRegistry.h"
#include "trainer/catalogues/TrainerFiles.h"
#include "trainer/menu/TrainerMenu.h"

namespace KeyBindings {
namespace {

// [SECTION] State

constexpr const char* kFileName = "ostrelle-actions.cfg";
constexpr int32_t kKeyCount = 256;

constexpr int32_t kEscape = 27;
constexpr int32_t kShiftKey = 16;
constexpr int32_t kCtrlKey = 17;
constexpr int32_t kAltKey = 18;
// The left and right Shift, Ctrl and Alt.
constexpr int32_t kSidedModifiersFirst = 160;
constexpr int32_t kSidedModifiersLast = 165;
// Keys 1 to 7 are the mouse's buttons and undefined codes: never a binding.
constexpr int32_t kFirstKey = 8;

struct State {
  Map bindings;
  uint32_t generation = 0;
  std::string captureLabel;
  std::string captureMessage;
  bool armed = false;
  std::array<bool, kKeyCount> previous{};
};

State& Get() {
  static State state;
  return state;
}

bool IsModifierKey(int32_t key) {
  return key == kShiftKey || key == kCtrlKey || key == kAltKey ||
         (key >= kSidedModifiersFirst && key <= kSidedModifiersLast);
}

// Whether a text field of the menu has the keyboard: keys typed there are text, not
// commands.
bool MenuTakesText() { return ImGui::GetCurrentContext() && ImGui::GetIO().WantTextInput; }

}  // namespace

const Map& All() { return Get().bindings; }

const KeyBinding* Find(std::string_view label) {
  const Map& bindings = Get().bindings;
  const auto it = bindings.find(label);
  return it == bindings.end() ? nullptr : &it->second;
}

uint32_t Generation() { return Get().generation; }

// [SECTION] The file

std::string FilePath() { return TrainerFiles::PathOf(kFileName); }

void LoadFile() {
  std::string text;
  TrainerFiles::Read(FilePath(), text);
  Load(text);
}

void Load(std::string_view text) {
  State& state = Get();
  state.bindings.clear();
  ++state.generation;
  WordReader reader{text};
  std::string label;
  int32_t key = 0;
  int32_t modifiers = 0;
  while (reader.Label(label) && reader.Int(key) && reader.Int(modifiers)) Assign(label, key, modifiers);
}

std::string Save() {
  std::string text;
  char numbers[32];
  for (const auto& [label, binding] : Get().bindings) {
    std::snprintf(numbers, sizeof numbers, " %d %d\r\n", static_cast<int>(binding.key),
                  static_cast<int>(binding.modifiers));
    text += Words::Quote(label);
    text += numbers;
  }
  return text;
}

bool SaveFile() { return TrainerFiles::Write(FilePath(), Save(), "Key bindings"); }

// [SECTION] Binding

std::string Assign(const std::string& label, int32_t key, int32_t modifiers) {
  if (IsReserved(key, modifiers)) return "That key is reserved";
  State& state = Get();
  for (const auto& [other, binding] : state.bindings) {
    if (other != label && binding.key == key && binding.modifiers == modifiers) return "Already assigned to " + other;
  }
  state.bindings[label] = {key, modifiers};
  ++state.generation;
  return {};
}

void Unbind(std::string_view label) {
  State& state = Get();
  const auto it = state.bindings.find(label);
  if (it != state.bindings.end()) {
    state.bindings.erase(it);
    ++state.generation;
  }
  SaveFile();
}

bool IsReserved(int32_t key, int32_t modifiers) {
  constexpr int32_t kZ = 'Z';
  constexpr int32_t kF4 = 115;
  constexpr int32_t kF5 = 116;  // F5 to F9: the animation hotkeys
  constexpr int32_t kF9 = 120;
  constexpr int32_t kLeftWindows = 91;
  constexpr int32_t kRightWindows = 92;
  if (modifiers < 0 || modifiers > (kCtrl | kShift | kAlt)) return true;
  if (key < kFirstKey || key >= kKeyCount - 1) return true;
  if (key == kEscape || IsModifierKey(key) || key == kLeftWindows || key == kRightWindows) return true;
  if (key >= kF5 && key <= kF9) return true;
  // Alt+Z opens and closes the menu; Alt+F4 closes the game.
  return (key == kZ || key == kF4) && (modifiers & kAlt);
}

std::string KeyName(int32_t key, int32_t modifiers) {
  std::string name;
  if (modifiers & kCtrl) name += "Ctrl + ";
  if (modifiers & kShift) name += "Shift + ";
  if (modifiers & kAlt) name += "Alt + ";
  // Page Up to Down, Insert and Delete share their scan codes with the numeric pad: only
  // the extended-key bit gets their own names.
  constexpr uint32_t kExtendedKey = 0x100;
  uint32_t scanCode = Platform::KeyScanCode(key);
  if ((key >= 0x21 && key <= 0x28) || key == 0x2D || key == 0x2E) scanCode |= kExtendedKey;
  std::string keyName = Platform::KeyNameText(static_cast<int32_t>(scanCode << 16));
  if (keyName.empty()) keyName = std::to_string(key);
  return name + keyName;
}

// [SECTION] Capture

void BeginCapture(const std::string& label) {
  State& state = Get();
  state.captureLabel = label;
  state.captureMessage.clear();
  state.armed = false;
}

void CancelCapture() {
  State& state = Get();
  state.captureLabel.clear();
  state.captureMessage.clear();
}

bool IsCapturing() { return !Get().captureLabel.empty(); }

const std::string& CaptureLabel() { return Get().captureLabel; }

const std::string& CaptureMessage() { return Get().captureMessage; }

// [SECTION] The poll

namespace {

// The lowest key just pressed that may be a binding's key: modifiers alone are not.
int32_t FirstFreshKey(const std::array<bool, kKeyCount>& down, const std::array<bool, kKeyCount>& previous) {
  for (int32_t key = kFirstKey; key < kKeyCount; ++key) {
    if (down[static_cast<size_t>(key)] && !previous[static_cast<size_t>(key)] && !IsModifierKey(key)) return key;
  }
  return -1;
}

void Capture(State& state, const std::array<bool, kKeyCount>& down, int32_t modifiers, bool active) {
  if (!active || !TrainerMenu::IsOpen()) {
    CancelCapture();
    return;
  }
  if (!state.armed) {
    // The click that started the capture, and keys still held, are not the new binding.
    bool anyDown = false;
    for (int32_t key = 1; key < kKeyCount; ++key) anyDown = anyDown || down[static_cast<size_t>(key)];
    state.armed = !anyDown;
    return;
  }
  const int32_t key = FirstFreshKey(down, state.previous);
  if (key < 0) return;
  if (key == kEscape) {
    CancelCapture();
    return;
  }
  state.captureMessage = Assign(state.captureLabel, key, modifiers);
  if (!state.captureMessage.empty()) return;
  SaveFile();
  state.captureLabel.clear();
}

void RunPressed(const State& state, const std::array<bool, kKeyCount>& down, int32_t modifiers) {
  // The first action in registry order whose combination was just pressed: the bindings
  // are few, the actions hundreds.
  int32_t first = -1;
  for (const auto& [label, binding] : state.bindings) {
    const size_t key = static_cast<size_t>(binding.key);
    if (binding.modifiers != modifiers || !down[key] || state.previous[key]) continue;
    const int32_t index = ActionRegistry::Find(label);
    if (index >= 0 && (first < 0 || index < first)) first = index;
  }
  if (first >= 0) ActionRegistry::Run(first);
}

}  // namespace

void Poll() {
  State& state = Get();
  std::array<bool, kKeyCount> down{};
  for (int32_t key = 0; key < kKeyCount; ++key) down[static_cast<size_t>(key)] = Platform::IsKeyDown(key);
  const int32_t modifiers = (down[kCtrlKey] ? kCtrl : 0) | (down[kShiftKey] ? kShift : 0) | (down[kAltKey] ? kAlt : 0);
  const bool textInput = MenuTakesText();
  const bool active = Host::IsGameWindowActive();
  if (IsCapturing()) {
    Capture(state, down, modifiers, active);
  } else if (active && !Host::IsGamePaused() && !textInput) {
    RunPressed(state, down, modifiers);
  }
  state.previous = down;
}

}  // namespace KeyBindings
