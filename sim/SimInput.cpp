// Index
//   [SECTION] The game window
//   [SECTION] The keyboard and the mouse
//   [SECTION] The game's mouse read
#include "sim/SimInput.h"

#include <cerrno>
#include <cstring>

#include "sim/SimGame.h"

namespace sim {
namespace {

Platform::WindowHandle AsHandle(uintptr_t value) { return reinterpret_cast<Platform::WindowHandle>(value); }

}  // namespace

// [SECTION] The game window

Platform::WindowHandle SimInput::Window() const { return AsHandle(window_); }

void SimInput::SetWindowGone(bool gone) {
  std::lock_guard<std::mutex> lock(mutex_);
  gone_ = gone;
}

void SimInput::SetWindowOfOtherProcess(bool other) {
  std::lock_guard<std::mutex> lock(mutex_);
  otherProcess_ = other;
}

void SimInput::SetOtherWindowInFront(bool other) {
  std::lock_guard<std::mutex> lock(mutex_);
  otherInFront_ = other;
}

void SimInput::RefuseSubclass(uint32_t error) {
  std::lock_guard<std::mutex> lock(mutex_);
  refuseSubclass_ = error;
}

bool SimInput::IsSubclassed() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return handler_ != nullptr;
}

intptr_t SimInput::Send(uint32_t message, uintptr_t wParam, intptr_t lParam) {
  Platform::MessageHandler handler;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    handler = handler_;
  }
  if (handler) return handler(Window(), message, wParam, lParam);
  return GameProcedure(Window(), message, wParam, lParam);
}

std::vector<WindowMessage> SimInput::GameSaw() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return gameSaw_;
}

std::vector<WindowMessage> SimInput::SystemSaw() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return systemSaw_;
}

void SimInput::ClearMessages() {
  std::lock_guard<std::mutex> lock(mutex_);
  gameSaw_.clear();
  systemSaw_.clear();
}

bool SimInput::IsWindowOfThisProcess(Platform::WindowHandle window) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return window == Window() && !gone_ && !otherProcess_;
}

Platform::WindowHandle SimInput::Foreground() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return otherInFront_ ? AsHandle(kOtherWindow) : Window();
}

bool SimInput::Subclass(Platform::WindowHandle window, Platform::MessageHandler handler) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (refuseSubclass_ || window != Window() || gone_) {
    errno = refuseSubclass_ ? static_cast<int>(refuseSubclass_) : 1400;  // ERROR_INVALID_WINDOW_HANDLE
    return false;
  }
  if (handler_) {
    errno = 183;  // ERROR_ALREADY_EXISTS: one window per process
    return false;
  }
  handler_ = handler;
  return true;
}

intptr_t SimInput::GameProcedure(Platform::WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  if (window != Window()) game_.Fault("the game's window procedure was handed another window");
  std::lock_guard<std::mutex> lock(mutex_);
  gameSaw_.push_back({message, wParam, lParam});
  return kGameAnswer;
}

intptr_t SimInput::DefaultProcedure(Platform::WindowHandle window, uint32_t message, uintptr_t wParam,
                                    intptr_t lParam) {
  if (window != Window()) game_.Fault("the default window procedure was handed another window");
  std::lock_guard<std::mutex> lock(mutex_);
  systemSaw_.push_back({message, wParam, lParam});
  return kSystemAnswer;
}

// [SECTION] The keyboard and the mouse

void SimInput::SetKey(int virtualKey, bool down) {
  if (virtualKey < 0 || virtualKey > 255) return;
  std::lock_guard<std::mutex> lock(mutex_);
  keys_[static_cast<size_t>(virtualKey)] = down;
}

bool SimInput::IsKeyDown(int virtualKey) const {
  if (virtualKey < 0 || virtualKey > 255) return false;
  std::lock_guard<std::mutex> lock(mutex_);
  return keys_[static_cast<size_t>(virtualKey)];
}

void SimInput::SetMouseButtons(bool left, bool right) {
  SetKey(1, left);
  SetKey(2, right);
}

void SimInput::MoveMouse(float dx, float dy) {
  std::lock_guard<std::mutex> lock(mutex_);
  dx_ += dx;
  dy_ += dy;
}

void SimInput::TurnWheel(int steps) {
  std::lock_guard<std::mutex> lock(mutex_);
  wheel_ += steps;
}

void SimInput::SetMouseInvert(bool x, bool y) {
  game_.Poke8(HostAddress::MouseInvertX, x ? 1 : 0);
  game_.Poke8(HostAddress::MouseInvertY, y ? 1 : 0);
}

// [SECTION] The game's mouse read

void SimInput::ReadMouse() {
  uint8_t state[HostOffset::MouseStateSize] = {};
  {
    std::lock_guard<std::mutex> lock(mutex_);
    state[HostOffset::MouseLeft] = keys_[1] ? 1 : 0;
    state[HostOffset::MouseRight] = keys_[2] ? 1 : 0;
    if (wheel_ > 0) {
      state[HostOffset::MouseWheelUp] = 1;
      --wheel_;
    } else if (wheel_ < 0) {
      state[HostOffset::MouseWheelDown] = 1;
      ++wheel_;
    }
    std::memcpy(state + HostOffset::MouseDeltaX, &dx_, 4);
    std::memcpy(state + HostOffset::MouseDeltaY, &dy_, 4);
    dx_ = dy_ = 0.0f;
  }
  uint8_t last[HostOffset::MouseStateSize] = {};
  game_.Memory().Peek(HostAddress::MouseCurrent, last, sizeof last);
  game_.Memory().Poke(HostAddress::MousePrevious, last, sizeof last);
  game_.Memory().Poke(HostAddress::MouseCurrent, state, sizeof state);
}

}  // namespace sim
