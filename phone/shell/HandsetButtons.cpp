/*
 * Turns pointer presses around the glass into phone actions once a frame. Run builds a Frame from
 * the handset's pixel placement and the shell's canvas origin and scale, and each button converts
 * its fractions through it into canvas points, where the pointer is tested. Highlights go out as
 * fractions, unconverted. What must outlast a frame, such as the power button's press time, is
 * kept in g_phone.
 */
#include "phone/shell/HandsetButtons.h"

#include <cmath>
#include <cstdint>

#include "data/PhoneStore.h"
#include "data/ToneSynth.h"
#include "host/InputCapture.h"
#include "host/Platform.h"
#include "phone/kit/PhoneCanvas.h"
#include "phone/shell/HandsetLayout.h"
#include "phone/shell/HomeScreen.h"
#include "phone/shell/PhoneHud.h"
#include "phone/shell/PhoneShell.h"
#include "phone/shell/PhoneState.h"
#include "phone/shell/ShellGlobals.h"

namespace HandsetButtons {
namespace {

// The buttons as fractions of the handset's width and of the body's height, from its
// top-left corner: left, top, right, bottom.
struct Fractions {
  float x0, y0, x1, y1;
};
constexpr Fractions kSilent{0.01085f, 0.13566f, 0.03488f, 0.16279f};
constexpr Fractions kVolumeUp{0.01085f, 0.1938f, 0.03488f, 0.25194f};
constexpr Fractions kVolumeDown{0.01085f, 0.26744f, 0.03488f, 0.32558f};
constexpr Fractions kPower{0.96512f, 0.17829f, 0.98915f, 0.26357f};
using HandsetLayout::kHomeRadius;
using HandsetLayout::kHomeX;
using HandsetLayout::kHomeY;
// The side buttons are thin: their hit areas reach this many points further out.
constexpr float kReach = 10.0f;
constexpr uint32_t kHomeHighlight = 0x50000000;

// Pixels in, canvas points out: with originX 100 and scale 0.5, pixel 90 becomes -20, a point left
// of the display.
struct Frame {
  Placement handset;
  float originX, originY, scale;  // the canvas
  float ToPointsX(float px) const { return (px - originX) / scale; }
  float ToPointsY(float py) const { return (py - originY) / scale; }
};

// The button's hit rectangle in points, reaching further out on its own side.
CanvasRect HitRect(const Frame& f, const Fractions& b, float reachLeft, float reachRight) {
  // The reach is added after the conversion, so it stays 10 points at any handset size.
  const float w = f.handset.width, body = 2 * w;
  const float x0 = f.ToPointsX(f.handset.x + b.x0 * w) - reachLeft;
  const float x1 = f.ToPointsX(f.handset.x + b.x1 * w) + reachRight;
  const float y0 = f.ToPointsY(f.handset.y + b.y0 * body), y1 = f.ToPointsY(f.handset.y + b.y1 * body);
  return {x0, y0, x1 - x0, y1 - y0};
}

void Highlight(const Fractions& b) { PhoneHud::ScreenQuadSprite({b.x0, b.y0, b.x1, b.y1}); }

// A button on the left edge: its highlight while held, and whether it was clicked.
bool SideButton(const Frame& f, const Fractions& b) {
  const CanvasRect hit = HitRect(f, b, kReach, 0.0f);
  if (PhoneCanvas::IsPressed(hit)) Highlight(b);
  return PhoneCanvas::Clicked(hit);
}

void Wake(PhoneState& p, uint64_t now) {
  p.screenOff = false;
  p.wakeTick = now;
}

void HomeButton(const Frame& f, PhoneState& p, bool powered, uint64_t now) {
  const float w = f.handset.width;
  const float cx = f.handset.x + kHomeX * w, cy = f.handset.y + kHomeY * 2 * w, r = kHomeRadius * w;
  const float x = f.ToPointsX(cx), y = f.ToPointsY(cy), radius = r / f.scale;
  const CanvasRect square{x - radius, y - radius, 2 * radius, 2 * radius};
  const float px = PhoneCanvas::PointerX() - x, py = PhoneCanvas::PointerY() - y;
  // The canvas tests rectangles, so the round shape is checked here: with a radius of 31, a
  // pointer 25 right and 25 down gives 1250 against 961 and misses.
  const bool within = px * px + py * py <= radius * radius;
  if (within && PhoneCanvas::IsPressed(square)) {
    PhoneHud::ScreenQuadDisc(kHomeX, kHomeY, kHomeRadius * 0.92f, kHomeHighlight);
  }
  if (!PhoneCanvas::Clicked(square) || !within || !powered || PhoneShell::IsBooting()) return;
  if (!PhoneStore::Get().silent) ToneSynth::Play(ToneSynth::kTap);
  // One click does only the first thing that applies, so a dark screen wakes and what was open
  // stays open. In a call, on the lock screen or while ringing, a lit phone only sounds the tap.
  if (p.screenOff) {
    Wake(p, now);
  } else if (p.overlay) {
    PhoneShell::EndGame();
  } else if (p.homeEdit) {
    HomeScreen::EndEdit();
  } else if (!p.inCall && p.screen != ScreenId::Lock && !p.ringing) {
    p.pickContact = false;
    PhoneShell::GoToScreen(ScreenId::Home);
  }
}

void PowerButton(const Frame& f, PhoneState& p, bool powered, uint64_t now) {
  const CanvasRect hit = HitRect(f, kPower, 0.0f, kReach);
  const bool held = PhoneCanvas::IsPressed(hit);
  if (held) Highlight(kPower);
  if (held && !PhoneShell::IsBooting()) {
    // Zero means not held, so the first held frame stamps the time. Pressed at 5000, it acts on
    // the first frame from 5901 on, and powerHandled keeps that to once per hold.
    if (!p.powerPressTick) p.powerPressTick = now;
    if (now - p.powerPressTick > kPowerHoldMs && !p.powerHandled) {
      p.powerHandled = true;
      if (!powered) {
        PhoneShell::TogglePower();
        Wake(p, now);
      } else {
        if (p.screenOff) Wake(p, now);
        p.powerSliderShown = true;
        p.powerSliderPos = 0.0f;
      }
    }
  } else {
    p.powerPressTick = 0;
  }
  if (PhoneCanvas::Clicked(hit)) {
    // The click that ends a long hold is swallowed here, or opening the slider would also lock the
    // phone.
    if (!p.powerHandled && powered && !PhoneShell::IsBooting()) {
      if (p.screenOff) Wake(p, now);
      else PhoneShell::Lock();
    }
    p.powerHandled = false;
  }
  // A release away from the button gives no click to clear the flag, so it is cleared here. This
  // must follow the click test, which still needs the flag.
  if (!held && !InputCapture::IsLeftDown()) p.powerHandled = false;
}

}  // namespace

void Run(const Placement& handset) {
  PhoneState& p = g_phone;
  const ShellGlobals& shell = Shell();
  const Frame f{handset, shell.canvasOriginX, shell.canvasOriginY, shell.canvasScale};
  const bool powered = PhoneStore::Get().power;
  const uint64_t now = Platform::TickCount64();
  PhoneCanvas::ClearClip();
  HomeButton(f, p, powered, now);
  const bool sideButtonsWork = powered && !PhoneShell::IsBooting();
  // SideButton stands first in the condition because it also draws the highlight, which shows even
  // when the phone is off or booting.
  if (SideButton(f, kSilent) && sideButtonsWork) PhoneShell::ToggleSilent();
  if (SideButton(f, kVolumeUp) && sideButtonsWork) PhoneShell::VolumeStep(+1);
  if (SideButton(f, kVolumeDown) && sideButtonsWork) PhoneShell::VolumeStep(-1);
  PowerButton(f, p, powered, now);
}

}  // namespace HandsetButtons
