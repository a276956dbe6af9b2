#include "phone/shell/PhoneHud.h"

#include <algorithm>
#include <cmath>

#include "host/Draw2D.h"
#include "host/GameState.h"
#include "host/InputCapture.h"
#include "host/Platform.h"
#include "phone/shell/HandsetButtons.h"
#include "phone/shell/PhoneCanvas.h"
#include "phone/shell/PhoneDraw.h"
#include "phone/shell/PhoneFrame.h"
#include "phone/shell/PhoneShell.h"
#include "phone/shell/PhoneState.h"
#include "phone/shell/ScreenPainter.h"
#include "phone/shell/ShellGlobals.h"
#include "phone/shell/SpriteCache.h"

namespace PhoneHud {
namespace {

// The handset's measures, as fractions of the screen and of the handset itself.
constexpr float kMargin = 0.03f;          // of the screen's height
constexpr float kBodyAspect = 1.79458f;   // the handset's height over its width
constexpr float kScreenLeft = 0.0814f;    // of the handset's width
constexpr float kScreenTop = 0.12791f;    // of the body picture's height (twice the width)
constexpr float kScreenWidth = 0.8372f;   // of the handset's width
constexpr uint32_t kGlowTint = 0x58000000;  // the soft shadow under the handset
constexpr float kCursorPixels = 18.0f;    // in HUD units; never below kCursorMinimum pixels
constexpr float kCursorMinimum = 32.0f;
constexpr float kMaxFrameDelta = 0.1f;  // seconds: a long pause moves the widgets as one slow frame

// The raise spring: slightly underdamped (a damping ratio of 0.8), integrated in steps of at
// most 1/240 s so that it holds at low frame rates.
constexpr float kRaiseStiffness = 190.0f;
constexpr float kRaiseDamping = 22.05448f;  // 2 sqrt(190) x 0.8
constexpr float kRaiseStepsPerSecond = 240.0f;
constexpr float kRaiseLowered = 0.42f;  // out but not focused

// How far the phone is up, 0 hidden to 1 in hand and focused; the screens animate their
// changes only once it is nearly up.
void Raise(PhoneState& p) {
  const float target = !p.out ? 0.0f : p.focused ? 1.0f : kRaiseLowered;
  const int steps = std::max(1, static_cast<int>(std::ceil(p.frameDelta * kRaiseStepsPerSecond)));
  const float h = p.frameDelta / static_cast<float>(steps);
  for (int i = 0; i < steps; ++i) {
    p.raiseVelocity += ((target - p.raise) * kRaiseStiffness - p.raiseVelocity * kRaiseDamping) * h;
    p.raise += p.raiseVelocity * h;
  }
  if (std::fabs(target - p.raise) < 0.003f && std::fabs(p.raiseVelocity) < 0.05f) {
    p.raise = target;
    p.raiseVelocity = 0.0f;
  }
  if (p.raise < 0.0f) p.raise = p.raiseVelocity = 0.0f;
}

// This frame's pointer and keys. Typed keys reach the field the previous frame registered;
// no screen takes the pointer while a transition runs.
void TakeInput(PhoneState& p, float cursorX, float cursorY) {
  if (!p.focused || (p.cameraOn && p.screen == ScreenId::Camera)) {
    PhoneCanvas::UpdatePointer(-10000.0f, -10000.0f, false, false, false, 0);
    p.enterPressed = p.arrowPressed = false;
    return;
  }
  InputCapture::BeginFrame();
  PhoneShell::PumpKeys();
  if (PhoneShell::TransitionRunning()) {
    PhoneCanvas::ResetPointer();
    return;
  }
  PhoneCanvas::UpdatePointer(cursorX, cursorY, InputCapture::IsLeftDown(), InputCapture::WasLeftClicked(),
                             InputCapture::WasLeftReleased(), InputCapture::WheelDelta());
  // A running game keeps the phone focused: the right button is the game's then.
  if (InputCapture::WasRightClicked() && !p.overlay) PhoneFrame::Unfocus();
}

// The flat handset out, drawn plainly (the body picture untinted), with the canvas laid over
// its screen and its buttons around it. The handset's light, its slide in and out and the
// glass come with the compositor.
void DrawHandset(PhoneState& p) {
  ShellGlobals& shell = Shell();
  const Host::ScreenDims screen = Host::ScreenSize();
  const float height = shell.phoneHeight * screen.height, margin = kMargin * screen.height;
  const float w = height / kBodyAspect, body = 2 * w;
  const float x = shell.phoneOnRight ? screen.width - w - 1.5f * margin : 1.5f * margin;
  const float y = screen.height - height - margin;
  PhoneDraw::TexturedRect(SpriteCache::Get("glow"), x - 0.03f * w, y + 0.05f * w, x + 1.09f * w,
                          y + 0.89729f * body + 0.1f * w, kGlowTint);
  PhoneDraw::TexturedRect(SpriteCache::Get("body"), x, y, x + w, y + body, 0xFFFFFFFF);

  const float originX = x + kScreenLeft * w, originY = y + kScreenTop * body;
  const float scale = kScreenWidth * w / PhoneCanvas::kWidth;
  PhoneCanvas::SetTransform(originX, originY, scale);
  shell.canvasOriginX = originX;
  shell.canvasOriginY = originY;
  shell.canvasScale = scale;
  if (p.centreCursor) {
    p.centreCursor = false;
    InputCapture::SetCursor(originX + 160 * scale, originY + 288 * scale);
  }

  float cursorX = -10000.0f, cursorY = -10000.0f;
  if (p.focused) InputCapture::GetCursor(cursorX, cursorY);
  TakeInput(p, cursorX, cursorY);
  // A screen that wants typed keys registers its field again while it is drawn.
  p.keyboardTarget = KeyboardTarget{};
  PhoneHud::PaintScreen();
  HandsetButtons::Run({x, y, w});
  PhoneCanvas::ClearClip();
  PhoneCanvas::FlushText();

  if (p.focused) {
    const float size = std::round(std::max(Host::HudScale() * kCursorPixels, kCursorMinimum));
    const float left = std::floor(cursorX), top = std::floor(cursorY);
    PhoneDraw::TexturedRect(SpriteCache::Get("cursor"), left, top, left + size, top + size, 0xFFFFFFFF);
    PhoneDraw::FlushText();
  }
}

}  // namespace

// The HUD compositor arrives with its own issue; until then the draw gives the phone up
// under the menu or when CJ cannot use it, reports the frame in which it drew (the frame
// update's put-away rules rely on that), moves the raise spring and shows the flat handset
// with the painted screen and its buttons while the phone is out.
void Draw() {
  PhoneState& p = g_phone;
  if (Host::IsMenuActive() || !PhoneFrame::CanUse()) {
    if (p.focused) PhoneFrame::Unfocus();
    return;
  }
  p.lastDrawnFrame = p.frameCounter;
  p.drawnSinceOpen = true;
  // The widgets' and the spring's frame time.
  const uint64_t now = Platform::TickCount64();
  p.frameDelta = p.lastDrawTick ? std::min(static_cast<float>(now - p.lastDrawTick) / 1000.0f, kMaxFrameDelta) : 0.0f;
  p.lastDrawTick = now;
  Raise(p);
  if (!p.out || !p.madeReady || p.phoneSlot < 0) return;
  // A running game keeps the phone focused.
  if (p.overlay && !p.focused) PhoneFrame::Focus();
  DrawHandset(p);
}

}  // namespace PhoneHud
