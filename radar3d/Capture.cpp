// Index
//   [SECTION] Size
//   [SECTION] When a picture is due
//   [SECTION] Acceptance and upload
//   [SECTION] The step
#include "radar3d/Capture.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "host/Draw2D.h"
#include "host/GameState.h"
#include "host/Log.h"
#include "host/Platform.h"
#include "radar3d/CaptureRender.h"
#include "radar3d/IsolatedRenderer.h"
#include "radar3d/RadarConfig.h"
#include "radar3d/RouteProgress.h"
#include "radar3d/RouteSearch.h"
#include "render/PixelLock.h"

namespace radar3d {
namespace Capture {
namespace {

using render::Device, render::Format, render::Pool, render::Texture;
namespace LockFlag = render::LockFlag;
namespace Usage = render::Usage;

constexpr float kHudWidth = 640.0f, kHudHeight = 448.0f;
constexpr float kAspectChange = 0.01f;   // a change of shape smaller than 1 % keeps the size
constexpr float kSettledShare = 0.002f;  // of the range, for position and height
constexpr float kSettledTurn = 0.002f;   // radians
constexpr float kSettledReach = 0.01f;   // of the reach
constexpr int kContrast = 6;             // luminance steps a picture of tiles must span

uint32_t Luminance(uint32_t pixel) { return (((pixel >> 16) & 0xFF) + ((pixel >> 8) & 0xFF) + (pixel & 0xFF)) / 3; }

uint32_t Pixel(const PixelRows& rows, uint32_t x, uint32_t y) {
  uint32_t pixel;
  std::memcpy(&pixel, rows.bits + static_cast<size_t>(y) * rows.pitch + static_cast<size_t>(x) * 4, 4);
  return pixel;
}

PixelRows RowsOf(const PixelLock& lock) { return {lock.Row(0), lock.Pitch(), lock.Width(), lock.Height()}; }

// Levels 1 and on, each from the one before; stops at the first lock that fails (the
// picture stays accepted: a chain filled part way only blurs further off).
void FillMipChain(Texture* texture) {
  const uint32_t levels = render::LevelCount(texture);
  for (uint32_t level = 1; level < levels; ++level) {
    PixelLock from, to;
    if (!from.Level(texture, level - 1, Format::A8R8G8B8, LockFlag::ReadOnly)) return;
    if (from.Width() == 1 && from.Height() == 1) return;
    if (!to.Level(texture, level, Format::A8R8G8B8, LockFlag::None)) return;
    HalveLevel(RowsOf(from), RowsOf(to));
  }
}

// Keeps the capture size in line with the panel's shape and the settings' resolution.
void FollowPanel(const RadarSettings& settings, const CaptureScene& scene, CaptureState& s) {
  IsolatedRenderer::State& renderer = IsolatedRenderer::Current();
  // Seeded here, not at start-up: the settings are read by then, whatever order the
  // plug-in's globals were made in.
  if (s.panelAspect <= 0) s.panelAspect = settings.Width / settings.Height;
  const float aspect = PanelAspect(scene.screenWidth, scene.screenHeight, settings.Width, settings.Height);
  const bool deviceExists = renderer.device.native != nullptr;
  const uint32_t generation = RadarConfig::Generation();
  // A settings edit may change the resolution without the shape: it is looked at too.
  if (std::fabs(aspect - s.panelAspect) <= s.panelAspect * kAspectChange && deviceExists &&
      generation == s.settingsGeneration) {
    return;
  }
  s.settingsGeneration = generation;
  const CaptureSize size = SizeFor(aspect, settings.CaptureResolution);
  const bool sameSize = size.width == renderer.captureWidth && size.height == renderer.captureHeight;
  if (sameSize && deviceExists) {
    s.panelAspect = aspect;
    return;
  }
  if (deviceExists) {
    Log::Print("radar3d: panel aspect now %.3f - capture %ux%u", static_cast<double>(aspect), size.width, size.height);
    IsolatedRenderer::Release();
  }
  // A texture of the right size is kept: while the radar's device cannot be made, dropping
  // it would make and drop a texture on the game's device at every call.
  if (!sameSize) s.texture.Reset();
  s.valid = false;
  renderer.captureWidth = size.width;
  renderer.captureHeight = size.height;
  s.panelAspect = aspect;
}

void Report(const CaptureState& s, uint32_t now, bool moving, const ViewSample& view) {
  const IsolatedRenderer::State& renderer = IsolatedRenderer::Current();
  Log::Print("radar3d: capture %ux%u, %u samples in %ums, avg %.2fms peak %ums; tiles=%d draws=%d valid=%d moving=%d",
             renderer.captureWidth, renderer.captureHeight, s.samples, now - s.lastReportTick,
             static_cast<double>(s.totalMs) / s.samples, s.peakMs, s.last.tileCount, s.last.draws, s.valid ? 1 : 0,
             moving ? 1 : 0);
  const RouteProgress& progress = RouteProgress::Get();
  Log::Print("radar3d: view %.2f,%.2f,%.2f heading %.4f; match route=%u arc=%.1f cross=%.2f",
             static_cast<double>(view.x), static_cast<double>(view.y), static_cast<double>(view.z),
             static_cast<double>(view.heading), progress.serial, static_cast<double>(progress.arc),
             static_cast<double>(progress.offRoute));
}

}  // namespace

// [SECTION] Size

float PanelAspect(int32_t screenWidth, int32_t screenHeight, float panelWidth, float panelHeight) {
  if (screenWidth <= 0 || screenHeight <= 0) return panelWidth / panelHeight;
  return (static_cast<float>(screenWidth) / kHudWidth * panelWidth) /
         (static_cast<float>(screenHeight) / kHudHeight * panelHeight);
}

CaptureSize SizeFor(float aspect, uint32_t resolution) {
  const double e = aspect > 0.05f && aspect < 20.0f ? aspect : 1.0;
  const double r = resolution;
  const double g = std::sqrt(r * r / e);
  const auto side = [](double length) {
    const double rounded = std::trunc((length + 7) * 0.125) * 8;
    return static_cast<uint32_t>(std::clamp(rounded, static_cast<double>(kMinSide), static_cast<double>(kMaxSide)));
  };
  return {side(g * e), side(g)};
}

float Reach(float aspect) { return kTanHalfView * kFarPlane * aspect + kReachMargin; }

// [SECTION] When a picture is due

float HeadingChange(float heading, float last) {
  // The remainder, not a subtraction of 2 pi while above pi: that leaves a turn through
  // south (from +pi to -pi) negative, and so always "settled".
  return static_cast<float>(std::fabs(std::remainder(static_cast<double>(heading) - last, 2 * std::numbers::pi)));
}

bool Settled(const ViewSample& v, float reach, const CaptureState& s) {
  const float dx = v.x - s.lastX, dy = v.y - s.lastY;
  const float near = v.range * kSettledShare;
  return dx * dx + dy * dy <= near * near && std::fabs(v.z - s.lastZ) <= near &&
         HeadingChange(v.heading, s.lastHeading) <= kSettledTurn &&
         std::fabs(reach - s.lastReach) <= reach * kSettledReach;
}

// [SECTION] Acceptance and upload

PictureVerdict Judge(const PixelRows& picture, uint32_t skyColour) {
  PictureVerdict v;
  for (uint32_t y = 0; y < picture.height; y += 2) {
    for (uint32_t x = 0; x < picture.width; x += 2) {
      const uint32_t pixel = Pixel(picture, x, y);
      const uint32_t luminance = Luminance(pixel);
      ++v.samples;
      v.minLuminance = std::min(v.minLuminance, luminance);
      v.maxLuminance = std::max(v.maxLuminance, luminance);
      if ((pixel & 0xFFFFFF) != (skyColour & 0xFFFFFF)) ++v.coverage;
    }
  }
  return v;
}

bool Accepts(const PictureVerdict& v, bool groundOnly) {
  return v.samples > 0 && v.coverage > v.samples / 100 && (groundOnly || v.maxLuminance > v.minLuminance + kContrast);
}

void HalveLevel(const PixelRows& from, const PixelRows& to) {
  for (uint32_t j = 0; j < to.height; ++j) {
    const uint32_t y0 = std::min(2 * j, from.height - 1), y1 = std::min(2 * j + 1, from.height - 1);
    uint8_t* out = to.bits + static_cast<size_t>(j) * to.pitch;
    for (uint32_t i = 0; i < to.width; ++i) {
      const uint32_t x0 = std::min(2 * i, from.width - 1), x1 = std::min(2 * i + 1, from.width - 1);
      const uint32_t block[4] = {Pixel(from, x0, y0), Pixel(from, x1, y0), Pixel(from, x0, y1), Pixel(from, x1, y1)};
      uint32_t mean = 0;
      for (int shift = 0; shift < 32; shift += 8) {
        uint32_t sum = 2;
        for (uint32_t pixel : block) sum += (pixel >> shift) & 0xFF;
        mean |= (sum / 4) << shift;
      }
      std::memcpy(out + static_cast<size_t>(i) * 4, &mean, 4);
    }
  }
}

bool Upload(Texture* texture, const PixelRows& picture) {
  PixelLock level;
  if (!level.Level(texture, 0, Format::A8R8G8B8, LockFlag::None)) return false;
  const uint32_t rows = std::min(level.Height(), picture.height);
  const uint32_t bytes = std::min(level.RowBytes(), picture.width * 4);
  for (uint32_t y = 0; y < rows; ++y) std::memcpy(level.Row(y), picture.bits + static_cast<size_t>(y) * picture.pitch, bytes);
  level.Unlock();
  FillMipChain(texture);
  return true;
}

// [SECTION] The step

void Step(Device& game, const ViewSample& view, const CaptureScene& scene) {
  CaptureState& s = CaptureState::Get();
  const RadarSettings& settings = RadarConfig::Current();
  FollowPanel(settings, scene, s);
  StartRouteSearch(view.x, view.y);

  IsolatedRenderer::State& renderer = IsolatedRenderer::Current();
  if (!s.texture) {
    s.texture.Reset(render::CreateTexture(game, renderer.captureWidth, renderer.captureHeight, 0, Usage::None,
                                          Format::A8R8G8B8, Pool::Managed));
    if (!s.texture) return;
  }

  const uint32_t now = Platform::TickCount();
  const float reach = Reach(RenderAspect(s.panelAspect));
  const bool moving = !(s.valid && Settled(view, reach, s));
  const uint32_t interval = moving ? settings.CaptureMovingMs : settings.CaptureSettledMs;
  if (s.lastCaptureTick != 0 && now - s.lastCaptureTick < interval) return;
  s.lastCaptureTick = now;

  const uint32_t started = Platform::TickCount();
  if (!Render(game, view, scene.hour, scene.minute)) {
    s.valid = false;
    return;
  }

  bool accepted = false, useful = false;
  PictureVerdict verdict;
  PixelLock picture;
  const bool locked = picture.Whole(renderer.readBack.Get(), Format::A8R8G8B8, LockFlag::ReadOnly);
  if (locked) {
    verdict = Judge(RowsOf(picture), s.last.skyColour);
    accepted = Accepts(verdict, s.last.groundOnly);
  }
  if (accepted && !Upload(s.texture.Get(), RowsOf(picture))) {
    accepted = false;
    useful = true;  // a good picture that found no texture to go into
  }
  if (!accepted && s.rejectionsLogged < kRejectionsLogged) {
    ++s.rejectionsLogged;
    Log::Print("radar3d: capture at %.1f,%.1f rejected - srcLocked=%d coverage %u/%u luminance %u..%u useful=%d; "
               "still using capture from %.1f,%.1f",
               static_cast<double>(view.x), static_cast<double>(view.y), locked ? 1 : 0, verdict.coverage,
               verdict.samples, verdict.minLuminance, verdict.maxLuminance, useful ? 1 : 0,
               static_cast<double>(s.lastX), static_cast<double>(s.lastY));
  }
  picture.Unlock();
  if (accepted) {
    s.lastX = view.x;
    s.lastY = view.y;
    s.lastZ = view.z;
    s.lastReach = reach;
    s.lastHeading = view.heading;
  }
  s.valid = accepted;

  const uint32_t spent = Platform::TickCount() - started;
  ++s.samples;
  s.totalMs += spent;
  s.peakMs = std::max(s.peakMs, spent);
  if (now - s.lastReportTick >= kReportMs) {
    Report(s, now, moving, view);
    s.lastReportTick = now;
    s.samples = s.totalMs = s.peakMs = 0;
  }
}

bool Look(Device& game) {
  ViewSample view;
  if (!SampleView(view)) return false;
  // A view was sampled, so the executable check has passed: the screen's size may be read.
  const Host::ScreenDims screen = Host::ScreenSize();
  CaptureScene scene;
  scene.screenWidth = static_cast<int32_t>(screen.width);
  scene.screenHeight = static_cast<int32_t>(screen.height);
  uint8_t weekday = 0;
  if (!Host::ClockBytes(weekday, scene.hour, scene.minute)) return false;
  Step(game, view, scene);
  return true;
}

}  // namespace Capture
}  // namespace radar3d
