#include "phone/shell/PhoneHud.h"

#include <algorithm>
#include <cmath>

#include "host/Draw2D.h"
#include "host/GameState.h"
#include "host/InputCapture.h"
#include "host/Platform.h"
#include "phone/shell/PhoneCanvas.h"
#include "phone/shell/PhoneDraw.h"
#include "phone/shell/PhoneFrame.h"
#include "phone/shell/PhoneState.h"
#include "phone/shell/SampleScreen.h"
#include "phone/shell/ShellGlobals.h"
#include "phone/shell/SpriteCache.h"
#include "phone/shell/WidgetScreen.h"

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

// The times the phone has come out, for the sample screens' turns.
uint32_t g_outings = 0;
bool g_wasOut = false;

// The flat handset out and up, drawn plainly (the body picture untinted), with the canvas
// laid over its screen. The handset's light, its slide in and out, the screens and the glass
// come with the compositor.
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
  if (p.focused) {
    InputCapture::BeginFrame();
    InputCapture::GetCursor(cursorX, cursorY);
    PhoneCanvas::UpdatePointer(cursorX, cursorY, InputCapture::IsLeftDown(), InputCapture::WasLeftClicked(),
                               InputCapture::WasLeftReleased(), InputCapture::WheelDelta());
  } else {
    PhoneCanvas::UpdatePointer(-10000.0f, -10000.0f, false, false, false, 0);
  }
  // Until the screens are routed the phone shows the two kits' sample screens, in turn each
  // time it comes out: the draw kit's first, then the widget kit's.
  if (g_outings % 2) SampleScreen::Draw();
  else WidgetScreen::Draw();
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
// update's put-away rules rely on that) and shows the flat handset with the two kits'
// sample screens while the phone is out.
void Draw() {
  PhoneState& p = g_phone;
  if (Host::IsMenuActive() || !PhoneFrame::CanUse()) {
    if (p.focused) PhoneFrame::Unfocus();
    return;
  }
  p.lastDrawnFrame = p.frameCounter;
  if (p.out && !g_wasOut) ++g_outings;
  g_wasOut = p.out;
  p.drawnSinceOpen = true;
  // The widgets' frame time, and the keyboard for whichever text field the screen drawn now
  // registers (the keys typed meanwhile reach it in the next frame).
  const uint64_t now = Platform::TickCount64();
  p.frameDelta = p.lastDrawTick ? std::min(static_cast<float>(now - p.lastDrawTick) / 1000.0f, kMaxFrameDelta) : 0.0f;
  p.lastDrawTick = now;
  p.keyboardTarget = KeyboardTarget{};
  if (p.out && p.madeReady && p.phoneSlot >= 0) DrawHandset(p);
}

}  // namespace PhoneHud
