// Index
//   [SECTION] Helpers
//   [SECTION] The router
//   [SECTION] Screens moved and scaled
//   [SECTION] Overlays
//   [SECTION] The painter
#include "phone/shell/ScreenPainter.h"

#include <algorithm>
#include <cmath>

#include "data/PhoneStore.h"
#include "games/Game.h"
#include "host/InputCapture.h"
#include "host/Platform.h"
#include "phone/kit/Palette.h"
#include "phone/kit/PhoneCanvas.h"
#include "phone/kit/PhoneDraw.h"
#include "phone/kit/PhoneUi.h"
#include "phone/shell/BootScreen.h"
#include "phone/shell/PhoneScreens.h"
#include "phone/shell/PhoneShell.h"
#include "phone/shell/ShellGlobals.h"

namespace PhoneHud {
namespace {

// [SECTION] Helpers

constexpr float kW = PhoneCanvas::kWidth;
constexpr float kH = PhoneCanvas::kHeight;
constexpr float kPivotX = kW / 2, kPivotY = kH / 2;
using Palette::kWhite;
using Palette::kBlack;

// The mini-game's first step and the longest one after a pause.
constexpr float kFirstGameStepMs = 20.0f;
constexpr float kLongestGameStepMs = 100.0f;

constexpr float kCallSlideMs = 300.0f;
constexpr float kSwitchOffMs = 420.0f;
constexpr float kScreenOffFadeMs = 220.0f;
constexpr float kWakeFadeMs = 300.0f;
constexpr float kPowerOnFadeMs = 450.0f;

// The power slider's track, knob and Cancel button, in points.
constexpr float kKnobTravel = 206.0f;
constexpr float kKnobLeft = 22.0f;
constexpr float kKnobGrip = 18.0f + 4.0f + 35.0f;  // the track's edge, its inset, half the knob
constexpr float kPowerOffAt = 0.92f;
constexpr float kKnobSpring = 14.0f;  // per second, back towards the start
constexpr CanvasRect kCancel{40, 370, 240, 52};

uint64_t Now() { return Platform::TickCount64(); }

// The colour's RGB with alpha fraction a (0 to 1) of 255.
uint32_t Alpha(uint32_t rgb, float a) {
  return (rgb & 0x00FFFFFFu) | static_cast<uint32_t>(std::clamp(a, 0.0f, 1.0f) * 255.0f) << 24;
}

void Veil(float a) { PhoneCanvas::FillRect(0, 0, kW, kH, Alpha(kBlack, a)); }

TextStyle Centred(float size, uint32_t colour) { return TextStyle{.size = size, .colour = colour, .align = 0}; }

// [SECTION] The router

// A phone switched off is dark; just after, its picture collapses to a line, then to a dot.
void PoweredOff(const PhoneState& p, uint64_t now) {
  PhoneCanvas::FillRect(0, 0, kW, kH, kBlack);
  if (!p.powerToggleTick) return;
  const float t = Progress(p.powerToggleTick, kSwitchOffMs);
  if (t >= 1.0f || now < p.powerToggleTick) return;
  const float a = EaseOutCubic(std::min(t / 0.55f, 1.0f));
  const float b = t > 0.55f ? EaseOutCubic((t - 0.55f) / 0.45f) : 0.0f;
  const float h = std::max((1 - a) * kH, 2.0f), w = std::max((1 - b) * kW, 4.0f);
  PhoneCanvas::FillRect(kPivotX - w / 2, kPivotY - h / 2, w, h, Alpha(0xD8E8FF, 1 - 0.8f * b));
}

// One step of the running mini-game, which draws the whole screen itself; a game that
// answers false is over.
void StepGame(PhoneState& p) {
  PhoneCanvas::FillRect(0, 0, kW, kH, kBlack);
  PhoneCanvas::FlushText();
  const uint64_t now = Now();
  float elapsed = kFirstGameStepMs;
  if (p.overlayLastTick) {
    elapsed = now > p.overlayLastTick ? std::min(static_cast<float>(now - p.overlayLastTick), kLongestGameStepMs) : 0.0f;
  }
  p.overlayLastTick = now;
  const float x0 = PhoneCanvas::ToScreenX(0), y0 = PhoneCanvas::ToScreenY(0);
  const float x1 = PhoneCanvas::ToScreenX(kW), y1 = PhoneCanvas::ToScreenY(kH);
  games::GameInput input{};
  if (p.focused) {
    games::ReadInput(input);
    // A click beside the phone is no click on the game.
    const float px = PhoneCanvas::PointerX(), py = PhoneCanvas::PointerY();
    if (px < 0 || px > kW || py < 0 || py > kH) input.click = false;
  }
  games::Game* game = p.overlay;
  PhoneDraw::PushClip(x0, y0, x1, y1);
  games::FitPlayfield(x0, y0, x1 - x0, y1 - y0);
  const bool goesOn = game->Frame(input, static_cast<uint32_t>(now), elapsed);
  PhoneDraw::FlushText();
  PhoneDraw::PopClip();
  if (!goesOn && p.overlay == game) PhoneShell::EndGame();
}

}  // namespace

void RouteScreen() {
  PhoneState& p = g_phone;
  if (PhoneShell::IsBooting()) return PhoneShell::BootScreen();
  if (!PhoneStore::Get().power) return PoweredOff(p, Now());
  if (p.inCall) {
    if (p.overlay) PhoneShell::EndGame();
    return PhoneScreens::InCall()();
  }
  if (p.ringing) return PhoneScreens::Ringing()();
  if (p.overlay) return StepGame(p);
  if (const ScreenFunction draw = PhoneScreens::Find(p.screen)) draw();
}

// RouteScreen's order, and where the painter shows no screen whatever the router draws: the
// phone put away, first; its display dark, once it is powered and booted.
const char* ShownScreen() {
  const PhoneState& p = g_phone;
  if (!p.out) return "Away";
  if (PhoneShell::IsBooting()) return "Boot";
  if (!PhoneStore::Get().power) return "PoweredOff";
  if (p.screenOff) return "ScreenOff";
  if (p.inCall) return "InCall";
  if (p.ringing) return "Ringing";
  if (p.overlay) return "MiniGame";
  const char* name = ScreenIdName(p.screen);
  return *name ? name : "None";
}

// [SECTION] Screens moved and scaled

void DrawScreenTransformed(ScreenId screen, bool asPicture, float dx, float dy, float scale, float pivotX,
                           float pivotY, float darkening) {
  PhoneState& p = g_phone;
  ShellGlobals& shell = Shell();
  const KeyboardTarget keptTarget = p.keyboardTarget;
  const ScreenId keptScreen = p.screen;
  const bool keptEnter = p.enterPressed, keptArrow = p.arrowPressed, keptPicture = shell.pictureOnly;
  const float s = shell.canvasScale, ox = shell.canvasOriginX, oy = shell.canvasOriginY;
  const float x0 = (dx + pivotX - scale * pivotX) * s + ox;
  const float y0 = (dy + pivotY - scale * pivotY) * s + oy;

  p.screen = screen;
  shell.pictureOnly = asPicture;
  // A picture sees no Enter nor arrows: the screen being left must not send or dial in the
  // frame of the change.
  if (asPicture) p.enterPressed = p.arrowPressed = false;
  PhoneCanvas::SetTransform(x0, y0, s * scale);
  PhoneDraw::PushClip(x0, y0, x0 + kW * s * scale, y0 + kH * s * scale);
  RouteScreen();
  PhoneCanvas::ClearClip();
  if (darkening > 0) Veil(darkening);
  PhoneCanvas::FlushText();
  PhoneDraw::PopClip();

  shell.pictureOnly = keptPicture;
  // A live screen that moved on (a picture cannot) keeps its new screen.
  if (asPicture || p.screen == screen) p.screen = keptScreen;
  if (asPicture) {
    p.keyboardTarget = keptTarget;
    p.enterPressed = keptEnter;
    p.arrowPressed = keptArrow;
  }
  PhoneCanvas::SetTransform(ox, oy, s);
}

float Progress(uint64_t start, float durationMs) {
  const uint64_t now = Now();
  if (now <= start) return 0.0f;
  return std::clamp(static_cast<float>(static_cast<double>(now - start) / durationMs), 0.0f, 1.0f);
}

float EaseOutCubic(float p) {
  const float u = 1.0f - std::clamp(p, 0.0f, 1.0f);
  return 1.0f - u * u * u;
}

// [SECTION] Overlays

void RingerOverlay() {
  const PhoneState& p = g_phone;
  constexpr uint64_t kShownMs = 1600, kSteadyMs = 1300;
  if (!p.ringerTick) return;
  const uint64_t now = Now();
  const uint64_t e = now > p.ringerTick ? now - p.ringerTick : 0;
  if (e >= kShownMs) return;
  const float a = e < kSteadyMs ? EaseOutCubic(static_cast<float>(e) / 120.0f)
                                : 1.0f - static_cast<float>(e - kSteadyMs) / 300.0f;
  PhoneCanvas::FillRect(85, 150, 150, 150, Alpha(kBlack, a * 200.0f / 255.0f));
  const uint32_t c = Alpha(kWhite, a);
  if (p.ringerKind == 0) {
    PhoneCanvas::Sprite("g_speaker", 128, 170, 64, 64, c);
    const int32_t volume = PhoneStore::Get().volume;
    for (int32_t i = 0; i < 10; ++i) {
      const uint32_t colour = i < volume ? c : Alpha(0x404040, a * 200.0f / 255.0f);
      PhoneCanvas::FillRect(101 + 12.0f * static_cast<float>(i), 260, 9, 12, colour);
    }
    return;
  }
  PhoneCanvas::Sprite("g_bell", 128, 174, 64, 64, c);
  const bool silent = p.ringerKind == 2;
  if (silent) PhoneCanvas::RotatedBar(160, 206, 0.785f, 46, 46, 6, Alpha(0xE03030, a));
  PhoneCanvas::Text(160, 256, silent ? "Silent" : "Ring", Centred(18, c));
}

void PowerSlider() {
  const PhoneState& p = g_phone;
  const ThemeColours& theme = Shell().theme;
  PhoneCanvas::FillRect(0, 0, kW, kH, 0xB0000000);
  PhoneCanvas::FillRect(18, 40, 284, 52, theme.panelDark);
  PhoneCanvas::OutlineRect(18, 40, 284, 52, 2, kBlack);
  PhoneUi::FadingCaption(190, 55, "slide to power off", 18, 0xFFFFFF,
                         std::clamp(1.0f - p.powerSliderPos * 2.5f, 0.0f, 1.0f));
  const float knobX = p.powerSliderPos * kKnobTravel + kKnobLeft;
  PhoneCanvas::FillRect(knobX, 44, 70, 44, theme.red);
  PhoneCanvas::OutlineRect(knobX, 44, 70, 44, 2, kBlack);
  PhoneCanvas::Sprite("g_power", knobX + 21, 52, 28, 28, kWhite);
  PhoneCanvas::FillRect(kCancel.x, kCancel.y, kCancel.w, kCancel.h, 0xFF3A3A3E);
  PhoneCanvas::OutlineRect(kCancel.x, kCancel.y, kCancel.w, kCancel.h, 2, kBlack);
  PhoneCanvas::Text(160, 385, "Cancel", Centred(19, kWhite));
}

// [SECTION] The painter

namespace {

// The slider takes the pointer before any screen: the knob follows a drag, springs back
// when let go short of the end and switches the phone off past it.
void PowerSliderInput(PhoneState& p) {
  const CanvasRect knob{p.powerSliderPos * kKnobTravel + kKnobLeft, 44, 70, 44};
  const bool onKnob = PhoneCanvas::IsPressed(knob);
  if (!p.powerSliderDragging) {
    if (onKnob) p.powerSliderDragging = true;
    else p.powerSliderPos = p.powerSliderPos < 0.002f ? 0.0f : p.powerSliderPos * std::exp(-kKnobSpring * p.frameDelta);
  }
  if (PhoneCanvas::IsDragging() || onKnob) {
    p.powerSliderPos = std::clamp((PhoneCanvas::PointerX() - kKnobGrip) / kKnobTravel, 0.0f, 1.0f);
  }
  if (!InputCapture::IsLeftDown()) {
    p.powerSliderDragging = false;
    if (p.powerSliderPos > kPowerOffAt) {
      p.powerSliderShown = false;
      PhoneShell::TogglePower();
    }
  }
  if (PhoneCanvas::Clicked(kCancel)) p.powerSliderShown = false;
  PhoneCanvas::BlockInput();
}

// The in-call screen slides up over the screen the call interrupted, which darkens beneath.
void CallSlide(PhoneState& p, float q) {
  PhoneCanvas::ResetPointer();
  p.inCall = false;
  DrawScreenTransformed(p.screen, true, 0, 0, 1, kPivotX, kPivotY, q * 0.5f);
  p.inCall = true;
  DrawScreenTransformed(p.screen, false, 0, (1 - q) * kH, 1, kPivotX, kPivotY, 0);
}

// The screen left (a picture) and the screen entered (live), moved by the transition's kind.
void DrawTransition(const PhoneState& p, const ScreenTransition& t) {
  const float q = EaseOutCubic(Progress(t.start, PhoneShell::kTransitionMs));
  const ScreenId from = t.from, to = p.screen;
  switch (t.kind) {
    case PhoneShell::kSlideForward:
      DrawScreenTransformed(from, true, -q * 160, 0, 1, kPivotX, kPivotY, q * 0.45f);
      DrawScreenTransformed(to, false, (1 - q) * kW, 0, 1, kPivotX, kPivotY, 0);
      break;
    case PhoneShell::kSlideBack:
      DrawScreenTransformed(to, false, -(1 - q) * 160, 0, 1, kPivotX, kPivotY, (1 - q) * 0.45f);
      DrawScreenTransformed(from, true, q * kW, 0, 1, kPivotX, kPivotY, 0);
      break;
    case PhoneShell::kGrowFromIcon:
      DrawScreenTransformed(from, true, 0, 0, 1 + q * 0.12f, kPivotX, kPivotY, q * 0.6f);
      DrawScreenTransformed(to, false, (kPivotX - t.originX) * q + t.originX - kPivotX,
                            (kPivotY - t.originY) * q + t.originY - kPivotY, q * 0.94f + 0.06f, kPivotX, kPivotY, 0);
      break;
    case PhoneShell::kShrinkToHome:
      DrawScreenTransformed(to, false, 0, 0, 1.12f - q * 0.12f, kPivotX, kPivotY, (1 - q) * 0.6f);
      DrawScreenTransformed(from, true, 0, 0, 1 - q * 0.94f, kPivotX, kPivotY, 0);
      break;
    case PhoneShell::kUnlock:
      DrawScreenTransformed(to, false, 0, 0, 1, kPivotX, kPivotY, 0);
      DrawScreenTransformed(from, true, 0, -q * kH, 1, kPivotX, kPivotY, 0);
      break;
    default:
      RouteScreen();
  }
}

// The veils over everything: the light's brightness, the auto-lock's dimming, and the fades
// of the display going dark, waking and powering on.
void Veils(const PhoneState& p, bool powered, uint64_t now) {
  PhoneCanvas::ClearClip();
  if (PhoneShell::StoreFlag("autobright", true)) {
    const float v = std::clamp((std::max({p.lightR, p.lightG, p.lightB}) - 0.2f) / 0.6f, 0.0f, 1.0f);
    const float darkness = (1 - v) * 0.22f;
    if (darkness > 0.01f) Veil(darkness);
  }
  if (p.dim > 0) Veil(p.dim * 150.0f / 255.0f);
  if (p.screenOff) {
    const float t = Progress(p.screenOffTick, kScreenOffFadeMs);
    Veil(1 - (1 - t) * (1 - t) * (1 - t));
  } else if (p.wakeTick && now >= p.wakeTick && now - p.wakeTick < static_cast<uint64_t>(kWakeFadeMs)) {
    Veil(1 - EaseOutCubic(Progress(p.wakeTick, kWakeFadeMs)));
  }
  const uint64_t end = p.bootTick ? p.bootTick + PhoneShell::BootLengthMs() : p.powerToggleTick;
  if (end && powered && now >= end && static_cast<float>(now - end) < kPowerOnFadeMs) {
    PhoneCanvas::ClearClip();
    Veil(1 - EaseOutCubic(static_cast<float>(now - end) / kPowerOnFadeMs));
  }
}

}  // namespace

void PaintScreen() {
  PhoneState& p = g_phone;
  const ShellGlobals& shell = Shell();
  const float s = shell.canvasScale, ox = shell.canvasOriginX, oy = shell.canvasOriginY;
  const uint64_t now = Now();
  const bool powered = PhoneStore::Get().power;
  PhoneDraw::PushClip(ox, oy, ox + kW * s, oy + kH * s);
  if (p.screenOff) PhoneCanvas::ResetPointer();
  if (p.powerSliderShown) PowerSliderInput(p);

  if (p.inCall) {
    // The game ends with the call, before the screen it ran on slides away as a picture.
    if (p.overlay) PhoneShell::EndGame();
    const float slide = Progress(p.callShownTick, kCallSlideMs);
    if (p.callShownTick && slide < 1.0f && p.screen != ScreenId::Lock) CallSlide(p, EaseOutCubic(slide));
    else RouteScreen();
  } else if (!p.ringing && !p.overlay && powered && !PhoneShell::IsBooting() && PhoneShell::TransitionRunning()) {
    DrawTransition(p, shell.transition);
  } else {
    RouteScreen();
  }
  // The screen's last texts (its navigation bar's) go beneath the layers above it.
  PhoneCanvas::ClearClip();
  PhoneCanvas::FlushText();

  if (p.powerSliderShown) {
    PhoneCanvas::ClearClip();
    PowerSlider();
  }
  PhoneCanvas::ClearClip();
  RingerOverlay();
  if (powered && !PhoneShell::IsBooting() && !p.screenOff) PhoneUi::DrawToast();
  Veils(p, powered, now);
  PhoneCanvas::ClearClip();
  PhoneCanvas::FlushText();
  PhoneDraw::PopClip();
}

}  // namespace PhoneHud
