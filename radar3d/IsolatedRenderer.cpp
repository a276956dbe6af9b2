/*
 * Keeps a separate Direct3D 9 device with its surfaces, and sets up the shared parts of map
 * drawing on it. Ensure comes first: it returns at once while the device is usable, and otherwise
 * releases what is left and runs Create, with a growing wait after failures. Drawing then goes to
 * the surface DrawTarget picks, and ReadBack brings the finished picture into system memory. The
 * device functions work on the single g_state, while the choice functions depend on their
 * arguments alone.
 */
#include "radar3d/IsolatedRenderer.h"

#include <algorithm>

#include "host/Log.h"
#include "host/Platform.h"
#include "radar3d/CaptureState.h"
#include "radar3d/TileCache.h"
#include "radar3d/TileMesh.h"
#include "render/RenderDevice.h"

namespace radar3d {
namespace IsolatedRenderer {
namespace {

using render::Device, render::DeviceCaps, render::Format, render::Pool, render::Primitive, render::Rect,
    render::RenderState, render::StageState, render::Surface;
namespace Fvf = render::Fvf;
namespace StageArg = render::StageArg;
namespace StageOp = render::StageOp;

constexpr uint32_t kMaxAnisotropy = 16;
constexpr int kGroundCells = 24;
constexpr float kGroundHeight = -1.0f;

// Never destroyed: at the game's exit Direct3D may be gone before our globals, and a
// release then would fault. The process's end takes everything.
State& g_state = *new State;

struct GroundVertex {
  float x, y, z;
  uint32_t colour;
};
// The vertex format used for these is a position (12 bytes) directly followed by a colour (4
// bytes), and this size is also the stride given to DrawUp, so padding would garble the ground.
static_assert(sizeof(GroundVertex) == 16);

// Everything of the device in Ensure's order; false at the first step that fails, with
// what was made left for Release.
bool Create(State& s) {
  const uint32_t w = s.captureWidth, h = s.captureHeight;
  if (!RenderDevice::CreateOwn(s.device, w, h, kWindowClass)) return false;
  Device& d = s.device;
  s.multisample = ChooseMultisample([&d](uint32_t samples, uint32_t& levels) {
    return render::CheckMultiSample(d, Format::A8R8G8B8, Format::D24S8, samples, levels);
  });

  s.target.Adopt(d, render::CreateRenderTarget(d, w, h, Format::A8R8G8B8, 0, 0, false));
  if (!s.target) return false;
  if (s.multisample.type) {
    s.multisampled.Adopt(d, render::CreateRenderTarget(d, w, h, Format::A8R8G8B8, s.multisample.type,
                                                       s.multisample.quality, false));
    // The check passed but the target would not come: go on without multisampling.
    if (!s.multisampled) s.multisample = {};
  }
  // Made after the fallback above, because Direct3D 9 needs the depth surface to have the same
  // multisampling as the colour target it is bound with.
  s.depth.Adopt(d, render::CreateDepthStencil(d, w, h, Format::D24S8, s.multisample.type, s.multisample.quality, true));
  if (!s.depth) return false;
  s.readBack.Reset(render::CreateOffscreenPlain(d, w, h, Format::A8R8G8B8, Pool::SystemMem));
  if (!s.readBack) return false;
  BindTargets(w, h);

  DeviceCaps caps;
  // When the caps cannot be read, the choices made for an earlier device stay, or the defaults on
  // the first creation.
  if (render::GetCaps(d, caps)) s.caps = ChooseCaps(caps, s.caps.maxAnisotropy);
  return true;
}

}  // namespace

State& Current() { return g_state; }

// [SECTION] The device and its surfaces

bool Ensure(Device& game) {
  State& s = g_state;
  if (!game.native || !RenderDevice::Judge(game)) return false;
  if (s.device.native) {
    if (RenderDevice::Judge(s.device)) return true;
    Release();  // lost: made anew below, and the capture's picture went with it
    ClearCaptureValid();
  }
  const uint64_t now = Platform::TickCount64();
  // A device just found lost has no failures counted, so it is made again at once; the wait
  // applies only after a failed creation.
  if (s.failures && now < s.retryTick) return false;
  if (!Create(s)) {
    Release();
    ++s.failures;
    // Counted from the start of the attempt: a first failure at tick 10000 allows the next try at
    // 10500, and a second failure then allows one at 11500.
    s.retryTick = now + RetryDelayMs(s.failures);
    return false;
  }
  s.failures = 0;
  Log::Print("radar3d: isolated D3D9 renderer created - %dx MSAA, %ux aniso, %s",
             s.multisample.type ? static_cast<int>(s.multisample.type) : 1, s.caps.maxAnisotropy,
             s.caps.twoStages ? "surface colour and baked light in use" : "one blend stage only - texture colour alone");
  return true;
}

// The surfaces belong to the device and must go before it. Failures, retry tick, caps and capture
// size are kept, so Ensure can call this in the middle of its back-off.
void Release() {
  State& s = g_state;
  TileCache::Clear();
  s.readBack.Reset();
  s.multisampled.Reset();
  s.depth.Reset();
  s.target.Reset();
  if (s.device.native) RenderDevice::DestroyOwn(s.device);
  s.multisample = {};
}

void ForgetFailures() {
  g_state.failures = 0;
  g_state.retryTick = 0;
}

Surface* DrawTarget() { return g_state.multisampled ? g_state.multisampled.Get() : g_state.target.Get(); }

bool BindTargets(uint32_t width, uint32_t height) {
  Device& d = g_state.device;
  const bool target = render::SetRenderTarget(d, 0, DrawTarget());
  const bool depth = render::SetDepthStencil(d, g_state.depth.Get());
  // Set last, since setting render target 0 resets the viewport to the whole surface. The results
  // are joined only afterwards, so one failed call does not skip the others.
  const bool viewport = render::SetViewport(d, {0, 0, width, height, 0.0f, 1.0f});
  return target && depth && viewport;
}

bool ReadBack(uint32_t width, uint32_t height) {
  State& s = g_state;
  // GetRenderTargetData cannot read a multisampled surface, hence the resolve first. Only the
  // given area is resolved, but the copy below takes the whole target, so pixels outside the area
  // may be from an earlier picture.
  if (s.multisampled) {
    const Rect area{0, 0, static_cast<int32_t>(width), static_cast<int32_t>(height)};
    if (!render::StretchRect(s.device, s.multisampled.Get(), &area, s.target.Get(), &area, false)) return false;
  }
  return render::GetRenderTargetData(s.device, s.target.Get(), s.readBack.Get());
}

// [SECTION] Choices from what the adapter offers

RendererCaps ChooseCaps(const DeviceCaps& caps, uint32_t previousAnisotropy) {
  RendererCaps chosen;
  chosen.maxAnisotropy = caps.anisotropicMinFilter ? std::min(caps.maxAnisotropy, kMaxAnisotropy) : previousAnisotropy;
  chosen.maxAnisotropy = std::max(chosen.maxAnisotropy, 1u);
  chosen.blendFactor = caps.blendFactor;
  chosen.depthBias = caps.depthBias;
  chosen.twoStages = caps.maxTextureBlendStages >= 2;
  return chosen;
}

MultisampleChoice ChooseMultisample(bool supported, uint32_t qualityLevels) {
  if (!supported) return {};
  // Quality counts from 0, so 4 levels give quality 3. The test for 0 levels keeps the subtraction
  // from wrapping to a huge number.
  return {kMultisampleType, qualityLevels ? qualityLevels - 1 : 0};
}

MultisampleChoice ChooseMultisample(const SampleCheck& offered) {
  for (uint32_t samples = kMultisampleType; samples <= kMostSamples; ++samples) {
    // Cleared for each count, so levels reported for a refused count do not leak into the next. If
    // 2 and 3 are refused and 4 is offered with one level, the result is type 4, quality 0.
    uint32_t levels = 0;
    if (offered(samples, levels)) return {samples, levels ? levels - 1 : 0};
  }
  return {};
}

uint32_t RetryDelayMs(uint32_t failures) {
  uint32_t delay = kFirstRetryMs;
  // One failure gives 500, two give 1000, and six or more give 16000. Stopping at the limit also
  // keeps the doubling from overflowing after many failures.
  for (uint32_t n = 1; n < failures && delay < kLongestRetryMs; ++n) delay *= 2;
  return std::min(delay, kLongestRetryMs);
}

// [SECTION] Drawing the map

void SetMapStages() {
  Device& d = g_state.device;
  const auto stage = [&d](uint32_t index, StageState state, uint32_t value) {
    render::SetStageState(d, index, state, value);
  };
  if (g_state.caps.twoStages) {
    stage(0, StageState::ColorOp, StageOp::Modulate);
    stage(0, StageState::ColorArg1, StageArg::Texture);
    stage(0, StageState::ColorArg2, StageArg::Diffuse);
    stage(0, StageState::AlphaOp, StageOp::SelectArg1);
    stage(0, StageState::AlphaArg1, StageArg::TFactor);
    render::SetTexture(d, 1, nullptr);
    // Weighs the first argument by the factor's alpha and the second by the rest: alpha 64 leaves
    // about a quarter of the lit texture and three quarters of the factor's colour.
    stage(1, StageState::ColorOp, StageOp::BlendFactorAlpha);
    stage(1, StageState::ColorArg1, StageArg::Current);
    stage(1, StageState::ColorArg2, StageArg::TFactor);
    // The last active stage decides the final alpha, so the factor's alpha chosen in stage 0 has
    // to be passed on here.
    stage(1, StageState::AlphaOp, StageOp::SelectArg1);
    stage(1, StageState::AlphaArg1, StageArg::Current);
    stage(2, StageState::ColorOp, StageOp::Disable);
    stage(2, StageState::AlphaOp, StageOp::Disable);
    return;
  }
  // The diffuse colour is not read on this path, so the baked light does not appear.
  stage(0, StageState::ColorOp, StageOp::BlendFactorAlpha);
  stage(0, StageState::ColorArg1, StageArg::Texture);
  stage(0, StageState::ColorArg2, StageArg::TFactor);
  stage(0, StageState::AlphaOp, StageOp::SelectArg1);
  stage(0, StageState::AlphaArg1, StageArg::TFactor);
  DisableStageOne();
}

void DisableStageOne() {
  render::SetStageState(g_state.device, 1, StageState::ColorOp, StageOp::Disable);
  render::SetStageState(g_state.device, 1, StageState::AlphaOp, StageOp::Disable);
}

void SetDiffuseDrawing() {
  Device& d = g_state.device;
  DisableStageOne();
  render::SetTexture(d, 0, nullptr);
  render::SetFvf(d, Fvf::Xyz | Fvf::Diffuse);
  render::SetStageState(d, 0, StageState::ColorOp, StageOp::SelectArg1);
  render::SetStageState(d, 0, StageState::ColorArg1, StageArg::Diffuse);
  render::SetStageState(d, 0, StageState::AlphaOp, StageOp::SelectArg1);
  render::SetStageState(d, 0, StageState::AlphaArg1, StageArg::Diffuse);
}

bool DrawGround(float centreX, float centreY, float half) {
  Device& d = g_state.device;
  SetDiffuseDrawing();
  render::SetRenderState(d, RenderState::AlphaBlendEnable, 0);
  render::SetRenderState(d, RenderState::ZWriteEnable, 1);

  // With half 120 each cell is 10 wide, and the first strip runs from 120 to 110 below the centre.
  // A strip has 50 vertices, two for each of the 25 column edges.
  const float step = 2.0f * half / kGroundCells;
  const float west = centreX - half, south = centreY - half;
  GroundVertex strip[2 * (kGroundCells + 1)];
  bool drawn = false;
  for (int row = 0; row < kGroundCells; ++row) {
    const float bottom = south + row * step, top = bottom + step;
    for (int column = 0; column <= kGroundCells; ++column) {
      const float x = west + column * step;
      strip[2 * column] = {x, bottom, kGroundHeight, kGroundColour};
      strip[2 * column + 1] = {x, top, kGroundHeight, kGroundColour};
    }
    // The array is refilled for each row, which works because Direct3D has taken the vertices from
    // client memory by the time the call returns. A failed strip does not stop the rest.
    drawn |= render::DrawUp(d, Primitive::TriangleStrip, 2 * kGroundCells, strip, sizeof(GroundVertex));
  }

  render::SetFvf(d, kTileFvf);
  // Only stage 0's colour is put back: stage 1 is still off and stage 0's alpha still comes from
  // the vertices. Tiles that need the baked light have to call SetMapStages after this.
  render::SetStageState(d, 0, StageState::ColorOp, StageOp::BlendFactorAlpha);
  render::SetStageState(d, 0, StageState::ColorArg1, StageArg::Texture);
  render::SetStageState(d, 0, StageState::ColorArg2, StageArg::TFactor);
  return drawn;
}

}  // namespace IsolatedRenderer
}  // namespace radar3d
