// Index
//   [SECTION] State
//   [SECTION] Installing
//   [SECTION] Capture and the mouse
//   [SECTION] Keys
//   [SECTION] The mouse hook
//   [SECTION] The window procedure
#include "host/InputCapture.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>

#include "host/CooperativeCallHook.h"
#include "host/Draw2D.h"
#include "host/ExecutableCheck.h"
#include "host/HostTable.h"
#include "host/InstrumentBlock.h"
#include "host/Log.h"
#include "host/WindowMessages.h"

namespace InputCapture {
namespace {

// [SECTION] State

// The game's mouse state as the hook clears it: the current state and the previous one
// right behind it.
constexpr uint32_t kMouseStatesSize = 2 * HostOffset::MouseStateSize;
static_assert(HostAddress::MousePrevious == HostAddress::MouseCurrent + HostOffset::MouseStateSize,
              "the two mouse states are cleared as one block");
constexpr uint8_t kNoMouse[kMouseStatesSize] = {};

// Below the 1080 lines the cursor was tuned on it slows down with the screen, but never to
// less than half a pixel per unit of movement.
constexpr float kCursorReferenceHeight = 1080.0f;
constexpr float kCursorMinScale = 0.5f;

CooperativeCallHook::Site g_mouseSite{HostAddress::CallSiteUpdateMouse, "Local\\HOLTMERE.MouseHook",
                                      "the mouse read (CPad::UpdateMouse)"};

// Install may run on another module's thread: these are what it hands the game's thread.
std::mutex g_installMutex;
std::atomic<bool> g_installed{false};
std::atomic<bool> g_failed{false};
std::atomic<Platform::WindowHandle> g_window{nullptr};

// The rest belongs to the game's main thread.
struct State {
  bool captured = false;
  bool ignoreHeld = false;  // capture began with a button held: that press is not a click
  bool rawLeft = false, rawRight = false;
  bool left = false, right = false;
  bool previousLeft = false, previousRight = false;
  bool look = false, lookRightHeld = false, lookRightPrevious = false;
  int32_t wheelAccumulator = 0;
  int32_t wheelSteps = 0;
  float cursorX = -1.0f, cursorY = -1.0f;  // both negative: not placed yet
  void (*closing)() = nullptr;
  KeyEvent queue[kQueueCapacity] = {};
  uint32_t queueHead = 0;
  uint32_t queueCount = 0;
  bool keyLatched[256] = {};
};
State g;

void Queue(KeyEvent event) {
  if (g.queueCount == kQueueCapacity) return;  // full: dropped, as a full keyboard buffer would
  g.queue[(g.queueHead + g.queueCount) % kQueueCapacity] = event;
  ++g.queueCount;
}

// The window the game keeps behind its window pointer; null while it has none.
Platform::WindowHandle GameWindow() {
  const HostAddr record = HostMem::Read32(HostAddress::GameWindowHandlePtr);
  if (!record) return nullptr;
  uint32_t handle = 0;
  if (HostMem::SafeRead(record, &handle, sizeof handle) != sizeof handle) return nullptr;
  return reinterpret_cast<Platform::WindowHandle>(static_cast<uintptr_t>(handle));
}

// [SECTION] Installing

constexpr CooperativeCallHook::OutcomeLines kMouseLines{
    .notACall = "input: the mouse call site does not look like a call (%02X)",
    .unsafeTarget = "input: the mouse read reaches %p, which is not code to chain onto",
    // Said once the target is known to be safe, before whatever the patch made of it.
    .usualTarget = HostAddress::PadUpdateMouse,
    .otherTarget = "input: the mouse read is already hooked (%p) - chaining",
    .otherTargetOnlyWhenSafe = true,
};

bool HookMouseRead() {
  return CooperativeCallHook::Report(
      CooperativeCallHook::Install(g_mouseSite, HostMem::CodeAddressThiscall(MouseHook), nullptr, nullptr),
      kMouseLines);
}

}  // namespace

bool Install() {
  if (g_installed.load(std::memory_order_acquire)) return true;
  if (g_failed.load(std::memory_order_acquire)) return false;
  std::lock_guard<std::mutex> lock(g_installMutex);
  if (g_installed.load(std::memory_order_acquire)) return true;
  if (g_failed.load(std::memory_order_acquire)) return false;

  if (!Host::IsChecked()) return false;
  const Platform::WindowHandle window = GameWindow();
  if (!window || !Platform::IsWindowOfThisProcess(window)) return false;
  // Known from now on, so the phone key works even if what follows fails.
  g_window.store(window, std::memory_order_release);

  if (!HookMouseRead()) {
    Log::Print("input: could not hook the mouse read - no cursor");
    g_failed.store(true, std::memory_order_release);
    return false;
  }
  if (!SubclassWindow(window)) {
    g_failed.store(true, std::memory_order_release);
    return false;
  }
  Log::Print("input: installed on window %p", window);
  g_installed.store(true, std::memory_order_release);
  return true;
}

bool SubclassWindow(Platform::WindowHandle window) {
  if (!Platform::SubclassWindow(window, WindowProc)) {
    Log::Print("input: could not take the window's messages (%lu)", static_cast<unsigned long>(Platform::LastError()));
    return false;
  }
  g_window.store(window, std::memory_order_release);
  return true;
}

// [SECTION] Capture and the mouse

void SetCapture(bool on) {
  if (on == g.captured) return;
  g.captured = on;
  g.queueHead = g.queueCount = 0;
  g.rawLeft = g.rawRight = g.left = g.right = false;
  g.wheelAccumulator = 0;
  if (on) {
    g.ignoreHeld = Platform::IsKeyDown(VirtualKey::LeftButton) || Platform::IsKeyDown(VirtualKey::RightButton);
    ClampCursor();
  }
}

bool IsCaptured() { return g.captured; }

void BeginFrame() {
  g.previousLeft = g.left;
  g.previousRight = g.right;
  g.left = g.rawLeft;
  g.right = g.rawRight;
  g.wheelSteps = g.wheelAccumulator;
  g.wheelAccumulator = 0;
}

bool IsLeftDown() { return g.captured && g.left; }
bool WasLeftClicked() { return g.captured && g.left && !g.previousLeft; }
bool WasLeftReleased() { return g.captured && g.previousLeft && !g.left; }
bool WasRightClicked() { return g.captured && g.right && !g.previousRight; }
int32_t WheelDelta() { return g.captured ? g.wheelSteps : 0; }

void GetCursor(float& x, float& y) {
  ClampCursor();
  x = g.cursorX;
  y = g.cursorY;
}

void SetCursor(float x, float y) {
  g.cursorX = x;
  g.cursorY = y;
  ClampCursor();
}

void ClampCursor() {
  // The screen is the game's to tell, and only once it is known to be the game we know.
  const Host::ScreenDims screen = Host::IsChecked() ? Host::ScreenSize() : Host::ScreenDims{0.0f, 0.0f};
  // A place that is not a number passes every clamp: such a cursor is placed anew.
  if (std::isnan(g.cursorX) || std::isnan(g.cursorY)) g.cursorX = g.cursorY = -1.0f;
  if (g.cursorX < 0.0f && g.cursorY < 0.0f) {
    g.cursorX = screen.width / 2.0f;
    g.cursorY = screen.height / 2.0f;
  }
  g.cursorX = std::clamp(g.cursorX, 0.0f, std::max(screen.width - 1.0f, 0.0f));
  g.cursorY = std::clamp(g.cursorY, 0.0f, std::max(screen.height - 1.0f, 0.0f));
}

void SetRightButtonLook(bool on) {
  if (on == g.look) return;
  g.look = on;
  g.lookRightHeld = g.lookRightPrevious = on && Platform::IsKeyDown(VirtualKey::RightButton);
}

bool WasRightPressedForLook() {
  const bool pressed = g.look && !g.captured && g.lookRightHeld && !g.lookRightPrevious;
  g.lookRightPrevious = g.lookRightHeld;
  return pressed;
}

// [SECTION] Keys

bool PopKeyEvent(KeyEvent& out) {
  if (g.queueCount == 0) return false;
  out = g.queue[g.queueHead];
  g.queueHead = (g.queueHead + 1) % kQueueCapacity;
  --g.queueCount;
  return true;
}

bool IsKeyDown(int virtualKey) {
  if (virtualKey < 1 || virtualKey > 255) return false;
  const Platform::WindowHandle window = g_window.load(std::memory_order_acquire);
  return window && Platform::ForegroundWindow() == window && Platform::IsKeyDown(virtualKey);
}

bool WasKeyPressed(int virtualKey) {
  if (virtualKey < 1 || virtualKey > 255) return false;
  bool& latched = g.keyLatched[virtualKey];
  if (!IsKeyDown(virtualKey)) {
    latched = false;
    return false;
  }
  if (latched) return false;
  latched = true;
  return true;
}

// [SECTION] The mouse hook

void OSTRELLE_THISCALL MouseHook(HostAddr pad) {
  InstrumentBlock::CountCall(g_mouseSite.slot.load(std::memory_order_relaxed));
  if (const HostAddr previous = g_mouseSite.previous.load(std::memory_order_acquire)) {
    HostCall::Thiscall<void>(previous, pad);
  }
  constexpr HostAddr kState = HostAddress::MouseCurrent;
  if (g.captured) {
    const float scale = std::max(Host::ScreenSize().height / kCursorReferenceHeight, kCursorMinScale);
    float dx = HostMem::ReadFloat(kState + HostOffset::MouseDeltaX);
    float dy = HostMem::ReadFloat(kState + HostOffset::MouseDeltaY);
    // What reaches us is whatever the mouse read and any plug-in before us left there: a
    // movement that is NaN or infinite would leave the cursor nowhere, so it is no movement.
    if (std::isfinite(dx) && std::isfinite(dy)) {
      if (HostMem::Read8(HostAddress::MouseInvertX)) dx = -dx;
      if (HostMem::Read8(HostAddress::MouseInvertY)) dy = -dy;
      g.cursorX += scale * dx;
      g.cursorY += scale * dy;
    }
    ClampCursor();

    bool left = HostMem::Read8(kState + HostOffset::MouseLeft) != 0;
    bool right = HostMem::Read8(kState + HostOffset::MouseRight) != 0;
    if (g.ignoreHeld) {
      if (!left && !right) g.ignoreHeld = false;
      left = right = false;
    }
    g.rawLeft = left;
    g.rawRight = right;
    if (HostMem::Read8(kState + HostOffset::MouseWheelUp)) ++g.wheelAccumulator;
    if (HostMem::Read8(kState + HostOffset::MouseWheelDown)) --g.wheelAccumulator;
    HostMem::WriteBytes(kState, kNoMouse, kMouseStatesSize);
  } else if (g.look) {
    g.lookRightHeld = HostMem::Read8(kState + HostOffset::MouseRight) != 0;
    HostMem::Write8(kState + HostOffset::MouseRight, 0);
    HostMem::Write8(HostAddress::MousePrevious + HostOffset::MouseRight, 0);
  }
}

// [SECTION] The window procedure

void SetClosingStep(void (*step)()) { g.closing = step; }

intptr_t WindowProc(Platform::WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  const bool closing = message == WindowMessage::Close || message == WindowMessage::Destroy ||
                       (message == WindowMessage::EndSession && wParam != 0);
  if (closing && g.closing) g.closing();
  if (!g.captured) return Platform::CallPreviousProcedure(WindowProc, window, message, wParam, lParam);
  switch (message) {
    case WindowMessage::Input:
      // Raw input still has to be released by the system, but the game must not read it.
      return Platform::DefaultProcedure(window, message, wParam, lParam);
    case WindowMessage::KeyDown: {
      // Editing and navigation keys; everything that types arrives again as WM_CHAR.
      const bool navigation = wParam == 0x08 || wParam == 0x09 || wParam == 0x0D || wParam == 0x1B ||
                              (wParam >= 0x21 && wParam <= 0x28) || wParam == 0x2E;
      if (navigation) Queue({static_cast<uint32_t>(wParam), 0});
      return 0;
    }
    case WindowMessage::Char:
      if (wParam >= 0x20 && wParam <= 0x7E) Queue({0, static_cast<uint32_t>(wParam)});
      return 0;
    default:
      if (message >= WindowMessage::MouseFirst && message <= WindowMessage::MouseLast) return 0;
      return Platform::CallPreviousProcedure(WindowProc, window, message, wParam, lParam);
  }
}

void Reset() {
  std::lock_guard<std::mutex> lock(g_installMutex);
  CooperativeCallHook::Forget(g_mouseSite);
  g_installed = false;
  g_failed = false;
  g_window = nullptr;
  g = State{};
}

}  // namespace InputCapture
