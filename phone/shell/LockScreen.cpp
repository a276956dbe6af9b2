/*
 * Draws the lock screen back to front and runs its slider in the same pass. Draw paints the
 * wallpaper, the clock panel and the track, then hands the shared PhoneState to Slide, which moves
 * lockSlide between 0 (at rest) and 1 (end of the track) and changes the screen when a release
 * passes the mark. The caption and knob come last, placed from the updated lockSlide. Between
 * frames the gesture lives in lockSlide and lockDragging.
 */
#include "phone/shell/LockScreen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "data/GameClock.h"
#include "data/PhoneStore.h"
#include "data/ToneSynth.h"
#include "host/InputCapture.h"
#include "phone/kit/Palette.h"
#include "phone/kit/PhoneCanvas.h"
#include "phone/kit/PhoneUi.h"
#include "phone/shell/PhoneShell.h"
#include "phone/shell/PhoneState.h"
#include "phone/shell/ShellGlobals.h"

namespace LockScreen {
namespace {

using Palette::kWhite;
using Palette::kBlack;
constexpr uint32_t kTrackEdge = 0xFF4A4A4E;
constexpr uint32_t kKnob = 0xFFB8BAC0;
constexpr uint32_t kCaption = 0x00ACCBF1;
constexpr uint8_t kCentre = 0;
// The knob: 70 x 44 at its rest 22 points in, travelling 206; the pointer holds it by its
// middle (22 + 35).
constexpr float kKnobLeft = 22.0f;
constexpr float kKnobTravel = 206.0f;
constexpr float kKnobGrip = 57.0f;
constexpr float kKnobY = 410.0f;
constexpr float kUnlockAt = 0.92f;
constexpr float kSpring = 14.0f;  // per second
constexpr float kRestBelow = 0.002f;

TextStyle Style(float size, uint32_t colour, uint16_t edge, uint16_t font = 1) {
  return TextStyle{.font = font, .size = size, .colour = colour, .align = kCentre, .edge = edge};
}

// The knob follows a drag that began on it; let go, it unlocks past the mark. True when the
// phone unlocked.
bool Slide(PhoneState& p) {
  const CanvasRect knob{kKnobLeft + kKnobTravel * p.lockSlide, kKnobY, 70, 44};
  const bool onKnob = PhoneCanvas::IsPressed(knob);
  if (!p.lockDragging && onKnob) p.lockDragging = true;
  if (p.lockDragging && (PhoneCanvas::IsDragging() || onKnob)) {
    // Puts the knob's middle under the pointer: x 160 gives (160 - 57) / 206 = 0.5, so the knob's
    // left edge is at 125. The clamp keeps it on the track.
    p.lockSlide = std::clamp((PhoneCanvas::PointerX() - kKnobGrip) / kKnobTravel, 0.0f, 1.0f);
  }
  if (p.lockDragging && !InputCapture::IsLeftDown()) {
    p.lockDragging = false;
    if (p.lockSlide > kUnlockAt) {
      // Back at rest, so the next lock does not begin with the knob at the far end.
      p.lockSlide = 0;
      if (PhoneShell::StoreFlag("locksounds", true) && !PhoneStore::Get().silent) ToneSynth::Play(ToneSynth::kUnlock);
      PhoneShell::GoToScreen(IsLockScreen(p.returnScreen) ? ScreenId::Home : p.returnScreen);
      return true;
    }
  }
  if (!p.lockDragging && !onKnob) {
    // The decay is scaled by the frame's time, so the return takes equally long at any frame rate;
    // at 60 frames a second each keeps about 79 %. It would never quite reach 0, hence the cut to
    // rest.
    p.lockSlide = p.lockSlide < kRestBelow ? 0.0f : p.lockSlide * std::exp(-kSpring * p.frameDelta);
  }
  return false;
}

}  // namespace

void Draw() {
  PhoneState& p = g_phone;
  const ThemeColours& theme = Shell().theme;
  PhoneUi::Wallpaper(kWhite);
  PhoneUi::StatusBar();
  PhoneCanvas::FillRect(0, 20, 320, 92, theme.panel);
  const ClockStamp now = GameClock::Now();
  char time[8];
  std::snprintf(time, sizeof time, "%02d:%02d", static_cast<int>(now.hour), static_cast<int>(now.minute));
  PhoneCanvas::Text(160, 26, time, Style(52, kWhite, 2, 3));
  PhoneCanvas::Text(160, 86, GameClock::WeekdayName(now.day), Style(17, kWhite, 1));

  PhoneCanvas::FillRect(0, 384, 320, 96, theme.panel);
  PhoneCanvas::FillRect(18, 406, 284, 52, theme.panelDark);
  PhoneCanvas::OutlineRect(18, 406, 284, 52, 2, kBlack);
  PhoneCanvas::OutlineRect(20, 408, 280, 48, 1, kTrackEdge);
  // Once unlocked the screen has already changed, so the rest is not drawn.
  if (Slide(p)) return;

  // The caption is gone at 0.4 of the track, well before the unlocking mark.
  PhoneUi::FadingCaption(190, 421, "slide to unlock", 19, kCaption, std::clamp(1 - 2.5f * p.lockSlide, 0.0f, 1.0f));
  const float x = kKnobLeft + kKnobTravel * p.lockSlide;
  PhoneCanvas::FillRect(x, kKnobY, 70, 44, kKnob);
  PhoneCanvas::OutlineRect(x, kKnobY, 70, 44, 2, kBlack);
  PhoneCanvas::Text(x + 35, 416, ">", Style(28, kBlack, 0));
}

}  // namespace LockScreen
