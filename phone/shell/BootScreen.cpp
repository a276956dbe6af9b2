/*
 * Draws one frame of the boot animation from the clock alone: the time since g_phone.bootTick is
 * scaled to time line units, and the brightnesses, the shine's place and the bar's fill all follow
 * from that number. Nothing is kept between frames, so a skipped frame loses nothing. Layers are
 * painted back to front, and one fade factor dims everything above the black base.
 */
#include "phone/shell/BootScreen.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "host/Platform.h"
#include "phone/kit/PhoneCanvas.h"
#include "phone/kit/PhoneDraw.h"
#include "phone/shell/PhoneShell.h"
#include "phone/shell/PhoneState.h"
#include "phone/shell/ScreenPainter.h"

namespace PhoneShell {
namespace {

constexpr float kW = PhoneCanvas::kWidth;
constexpr float kH = PhoneCanvas::kHeight;

// The progress bar's keyframes: (time line units, fill).
struct Keyframe {
  float t, v;
};
constexpr Keyframe kKeyframes[] = {{3000, 0.0f},    {3500, 0.06f},  {4300, 0.11f},  {5100, 0.29f},
                                   {6700, 0.33f},   {7300, 0.5f},   {8100, 0.54f},  {9000, 0.69f},
                                   {10500, 0.73f},  {11200, 0.88f}, {12300, 0.96f}, {12900, 1.0f}};

// The colour's RGB with alpha fraction a (0 to 1) of 255.
uint32_t Alpha(uint32_t rgb, float a) {
  return (rgb & 0x00FFFFFFu) | static_cast<uint32_t>(std::clamp(a, 0.0f, 1.0f) * 255.0f) << 24;
}

float E(float p) { return PhoneHud::EaseOutCubic(p); }

}  // namespace

float BootProgress(float t) {
  if (t <= kKeyframes[0].t) return 0.0f;
  for (size_t k = 1; k < std::size(kKeyframes); ++k) {
    const Keyframe& a = kKeyframes[k - 1];
    const Keyframe& b = kKeyframes[k];
    if (t < b.t) {
      const float u = (t - a.t) / (b.t - a.t);
      // Smoothstep between the two keyframes, so the bar slows down at each one. At t = 3900,
      // halfway from 3500 to 4300, u is 0.5 and the fill is 0.085.
      return a.v + (b.v - a.v) * (3 - 2 * u) * u * u;
    }
  }
  return 1.0f;
}

void BootScreen() {
  const uint64_t now = Platform::TickCount64(), boot = g_phone.bootTick;
  const uint64_t since = now > boot ? now - boot : 0;
  // A boot of 7000 ms runs the line at twice the clock, so 3500 ms gives t = 7000. The max keeps a
  // length of 0 from dividing by zero.
  const float t = static_cast<float>(static_cast<double>(since) * kBootTimeline /
                                     static_cast<double>(std::max<uint64_t>(BootLengthMs(), 1)));
  // Everything fades out over the time line's last stretch.
  float f = 1.0f;
  if (t > 13000) {
    const float u = 1 - std::clamp((t - 13000) / 600, 0.0f, 1.0f);
    // Cubed, so the light drops quickly at first: t = 13300 gives u = 0.5 and f = 0.125, and f
    // stays 0 from 13600 on.
    f = u * u * u;
  }

  // The backlight, with a flicker as it comes on.
  PhoneCanvas::FillRect(0, 0, kW, kH, 0xFF000000);
  float a = E(t / 350);
  if (t > 110 && t < 170) a *= 0.35f;
  a *= f;
  PhoneCanvas::FillRect(0, 0, kW, kH, Alpha(0x0B0C0F, a));
  const uint32_t band = Alpha(0x1A1F28, a * 0.55f), clear = Alpha(0x1A1F28, 0);
  PhoneCanvas::GradientRect(0, 0, kW, 46, band, clear);
  PhoneCanvas::GradientRect(0, 434, kW, 46, clear, band);

  // The mark under its glow, and the shine sweeping across it.
  const float g = E((t - 600) / 800) * f;
  PhoneCanvas::Sprite("glow", 78, 110, 164, 164, Alpha(0xFFFFFF, g * 0.16f));
  PhoneCanvas::Sprite("boot_mark", 112, 144, 96, 96, Alpha(0xF2F4F8, g * 0.94f));
  const float r = (t - 1900) / 900;
  if (r > 0 && r < 1) {
    const float xs = E(r) * 122 + 86;
    // The strip is 26 wide and is cut to the mark's own span, 112 to 208. At xs = 86 and at xs =
    // 208 the cut strip has no width, so the shine slides in and out without a jump.
    PhoneDraw::PushClip(PhoneCanvas::ToScreenX(std::max(112.0f, xs)), PhoneCanvas::ToScreenY(144),
                        PhoneCanvas::ToScreenX(std::min(xs + 26, 208.0f)), PhoneCanvas::ToScreenY(240));
    PhoneCanvas::Sprite("boot_mark", 112, 144, 96, 96,
                        Alpha(0xFFFFFF, std::sin(r * std::numbers::pi_v<float>) * g * 0.8f));
    PhoneDraw::PopClip();
  }

  // The progress bar.
  const float b = E((t - 3000) / 400) * f;
  if (b <= 0) return;
  PhoneCanvas::FillRect(100, 279, 120, 7, Alpha(0x2A2C31, b));
  PhoneCanvas::FillRect(101, 280, 118, 5, Alpha(0x0E0F12, b));
  PhoneCanvas::FillRect(101, 280, 118, 1, Alpha(0x000000, b));
  const float fill = BootProgress(t) * 118;
  if (fill <= 0.5f) return;
  PhoneCanvas::GradientRect(101, 280, fill, 5, Alpha(0xF4F6FA, b), Alpha(0xB4B8C2, b));
  PhoneCanvas::FillRect(101, 280, fill, 1, Alpha(0xFFFFFF, b * 0.6f));
  PhoneCanvas::Sprite("glow", fill + 94, 274, 14, 17, Alpha(0xFFFFFF, b * 0.35f));
}

}  // namespace PhoneShell
