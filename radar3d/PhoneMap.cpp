#include "radar3d/PhoneMap.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "host/Platform.h"
#include "radar3d/IsolatedRenderer.h"
#include "radar3d/TileMesh.h"
#include "render/PixelLock.h"
#include "render/RenderDevice.h"

namespace radar3d {

// [SECTION] The request and the kept picture

// Never destroyed: the texture belongs to the game's device, which may be gone before our
// globals at the game's exit (see IsolatedRenderer).
PhoneMapCache& PhoneMapCache::Get() {
  static PhoneMapCache& cache = *new PhoneMapCache;
  return cache;
}

// [SECTION] Its steps
namespace PhoneMap {
namespace {

constexpr float kTanHalfFov = 0.57735026919f;  // tan 30 degrees: the picture is 60 degrees high
constexpr double kTileSide = kTileSize;
// Far beyond any world, near enough to 2^31 that a key and its neighbours stay integers.
constexpr double kKeyLimit = 1 << 30;

int32_t KeyOf(double coordinate) {
  return static_cast<int32_t>(std::clamp(std::floor(coordinate / kTileSide), -kKeyLimit, kKeyLimit));
}

}  // namespace

Size FitSize(uint32_t width, uint32_t height, uint32_t captureWidth, uint32_t captureHeight) {
  // 64-bit products: a wild size from the caller must not wrap round to a plausible one.
  uint64_t w = width, h = height;
  if (w > captureWidth) {
    h = h * captureWidth / w;
    w = captureWidth;
  }
  if (h > captureHeight) {
    w = w * captureHeight / h;
    h = captureHeight;
  }
  if (w < kSmallestSide || h < kSmallestSide) return {};
  return {static_cast<uint32_t>(w), static_cast<uint32_t>(h)};
}

float ClampTilt(float tilt) { return std::clamp(tilt, 0.0f, kMaxTilt); }

float ClampDistance(float distance) { return std::clamp(distance, kMinDistance, kMaxDistance); }

bool Usable(const PhoneMapRequest& r) {
  for (const float value : {r.x, r.y, r.z, r.heading, r.tilt, r.distance}) {
    if (!std::isfinite(value)) return false;
  }
  return true;
}

Camera MakeCamera(const PhoneMapRequest& request, float aspect) {
  Camera camera{};
  const float t = ClampTilt(request.tilt), d = ClampDistance(request.distance);
  camera.tilt = t;
  camera.distance = d;
  const float s = std::sin(request.heading), c = std::cos(request.heading);
  const float st = std::sin(t), ct = std::cos(t);
  const Point3 right{c, s, 0}, up{-s * ct, c * ct, st}, look{-s * st, c * st, -ct};
  const Point3 eye{request.x - d * look.x, request.y - d * look.y, request.z - d * look.z};
  camera.view = MapCamera::View(right, up, look, eye);

  // Far enough for the horizon of the steepest tilt; near pulled out with the distance so
  // the depth buffer keeps its precision for a far view.
  const float nearZ = d > 400.0f ? d * 0.02f : 1.0f;
  const float farZ = 400.0f + d * (1.0f + 2.5f * st);
  const float yScale = 1.0f / kTanHalfFov;
  camera.frustum = {yScale / aspect, yScale, nearZ, farZ};
  camera.projection = MapCamera::Perspective(camera.frustum.xScale, yScale, nearZ, farZ);

  // The ground reaches past the picture's wider side, more so as the view tilts to the
  // horizon; the tiles are looked for around a point half its forward reach ahead.
  const float ground = std::max(aspect, 1.0f) * kTanHalfFov * d * (3.0f * st + 1.0f) + 64.0f;
  camera.groundHalf = ground;
  const float ahead = st * ground;
  const double centreX = request.x - s * ahead / 2, centreY = request.y + c * ahead / 2;
  const double reach = std::min(ground + ahead / 2, kMaxReach);
  camera.range = {KeyOf(centreX - reach), KeyOf(centreX + reach), KeyOf(centreY - reach), KeyOf(centreY + reach)};
  return camera;
}

TileOrder OrderTiles(const TileRange& range, float x, float y) {
  TileOrder order;
  double distances[kMaxRangeTiles];
  const int32_t x1 = std::min(range.x1, range.x0 + static_cast<int32_t>(kMaxRangeSide) - 1);
  const int32_t y1 = std::min(range.y1, range.y0 + static_cast<int32_t>(kMaxRangeSide) - 1);
  for (int32_t ty = range.y0; ty <= y1; ++ty) {
    for (int32_t tx = range.x0; tx <= x1; ++tx) {
      const double dx = (tx + 0.5) * kTileSide - x, dy = (ty + 0.5) * kTileSide - y;
      const double distance = dx * dx + dy * dy;
      // Insertion keeps equal distances in visiting order, and allocates nothing.
      uint32_t at = order.count++;
      for (; at > 0 && distances[at - 1] > distance; --at) {
        distances[at] = distances[at - 1];
        order.keys[at] = order.keys[at - 1];
      }
      distances[at] = distance;
      order.keys[at] = {tx, ty};
    }
  }
  return order;
}

bool Project(const render::Matrix& view, const render::Matrix& projection, const float xyz[3], float uv[2]) {
  const Point3 p = MapCamera::Transform(view, {xyz[0], xyz[1], xyz[2]});
  if (p.z <= 0.01f) return false;
  uv[0] = p.x * 0.5f * projection.m[0][0] / p.z + 0.5f;
  uv[1] = 0.5f - p.y * 0.5f * projection.m[1][1] / p.z;
  return true;
}

}  // namespace PhoneMap

// [SECTION] The view
namespace {

using render::Device;
using render::DeviceCaps;
using render::Format;
using render::Matrix;
using render::Pool;
using render::RenderState;
using render::SamplerState;
using render::Texture;
using render::TransformKind;
using render::Viewport;
namespace Address = render::Address;
namespace ClearFlag = render::ClearFlag;
namespace Compare = render::Compare;
namespace Cull = render::Cull;
namespace Filter = render::Filter;
namespace LockFlag = render::LockFlag;
namespace Usage = render::Usage;
namespace IR = IsolatedRenderer;

// The radar's device ready to draw: step one of every view. The view never makes the
// device; the Present step keeps it alive.
bool RadarReady() {
  IR::State& s = IR::Current();
  return s.device.native && s.target && s.readBack && RenderDevice::Judge(s.device);
}

void SetDrawingStates(Device& d, const PhoneMap::Camera& camera) {
  static const Matrix kIdentity{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
  render::SetTransform(d, TransformKind::World, camera.view);
  render::SetTransform(d, TransformKind::View, kIdentity);
  render::SetTransform(d, TransformKind::Projection, camera.projection);
  render::SetVertexShader(d, nullptr);
  render::SetPixelShader(d, nullptr);
  render::SetRenderState(d, RenderState::Lighting, 0);
  render::SetRenderState(d, RenderState::FogEnable, 0);
  render::SetRenderState(d, RenderState::ZEnable, 1);
  render::SetRenderState(d, RenderState::ZFunc, Compare::LessEqual);
  render::SetRenderState(d, RenderState::ZWriteEnable, 1);
  render::SetRenderState(d, RenderState::CullMode, Cull::None);
  render::SetRenderState(d, RenderState::AlphaBlendEnable, 0);
  render::SetRenderState(d, RenderState::ColorWriteEnable, 0xF);
  // An opaque white factor: the map's own colour, not graded towards any sky.
  render::SetRenderState(d, RenderState::TextureFactor, 0xFFFFFFFF);
}

void SetSampling(Device& d, uint32_t maxAnisotropy) {
  render::SetSamplerState(d, 0, SamplerState::AddressU, Address::Clamp);
  render::SetSamplerState(d, 0, SamplerState::AddressV, Address::Clamp);
  render::SetSamplerState(d, 0, SamplerState::MinFilter, maxAnisotropy < 2 ? Filter::Linear : Filter::Anisotropic);
  render::SetSamplerState(d, 0, SamplerState::MaxAnisotropy, maxAnisotropy);
  render::SetSamplerState(d, 0, SamplerState::MagFilter, Filter::Linear);
  render::SetSamplerState(d, 0, SamplerState::MipFilter, Filter::None);
}

// The tiles of the view, nearest first; at most one tile not yet in the cache is loaded.
// False when one was left for a later call.
bool DrawTiles(Device& d, const PhoneMapRequest& request, const PhoneMap::Camera& camera) {
  DeviceCaps caps;
  const uint32_t maxPrimitives =
      render::GetCaps(d, caps) && caps.maxPrimitiveCount ? caps.maxPrimitiveCount : TileDraw::kDefaultMaxPrimitives;
  const PhoneMap::TileOrder order = PhoneMap::OrderTiles(camera.range, request.x, request.y);
  bool complete = true, loadedOne = false;
  for (uint32_t i = 0; i < order.count; ++i) {
    const auto [x, y] = order.keys[i];
    if (!TileCache::Holds(x, y)) {
      if (loadedOne) {
        complete = false;
        continue;
      }
      loadedOne = true;
    }
    const TileMesh* tile = TileCache::Get(x, y);
    if (!tile) continue;
    TileDraw::Bind(d, *tile);
    for (const TileGroup& group : tile->groups) {
      if (MapCamera::BoxInView(group.bounds, camera.view, camera.frustum)) {
        TileDraw::Group(d, *tile, group, maxPrimitives);
      }
    }
  }
  return complete;
}

// Keeps what the capture draws as well as the view's own range (with a tile's margin).
void EvictIfFull(const TileRange& range) {
  if (TileCache::Count() < PhoneMap::kEvictFrom) return;
  const TileRange& capture = TileCache::CaptureRange();
  TileCache::Evict(std::min(range.x0, capture.x0) - 1, std::max(range.x1, capture.x1) + 1,
                   std::min(range.y0, capture.y0) - 1, std::max(range.y1, capture.y1) + 1);
}

// One row of w pixels, each made opaque. Counted in whole pixels from a pointer that does
// not move, so that the compiler copies many at once: the map is rendered again every frame
// while CJ moves, and this copy of every pixel was once the most of such a frame.
void CopyRowOpaque(const uint8_t* from, uint8_t* to, uint32_t w) {
  for (size_t x = 0; x < w; ++x) {
    uint32_t pixel;
    std::memcpy(&pixel, from + 4 * x, 4);
    pixel |= 0xFF000000;  // ARGB: alpha in the top byte
    std::memcpy(to + 4 * x, &pixel, 4);
  }
}

// The read-back picture's top left w x h into the texture, every alpha 255: the map's own
// alpha is the texture factor's, which the phone must not blend with.
bool CopyOpaque(Texture* texture, uint32_t w, uint32_t h) {
  PixelLock source, target;
  if (!source.Whole(IR::Current().readBack.Get(), Format::A8R8G8B8, LockFlag::ReadOnly)) return false;
  if (source.Width() < w || source.Height() < h) return false;
  if (!target.Level(texture, 0, Format::A8R8G8B8, LockFlag::None)) return false;
  if (target.Width() != w || target.Height() != h) return false;
  for (uint32_t y = 0; y < h; ++y) CopyRowOpaque(source.Row(y), target.Row(y), w);
  return true;
}

}  // namespace

Texture* PhoneMapView(Device& game, const PhoneMapRequest& request, uint32_t width, uint32_t height) {
  if (!game.native || !RadarReady() || !PhoneMap::Usable(request)) return nullptr;
  IR::State& radar = IR::Current();
  const PhoneMap::Size size = PhoneMap::FitSize(width, height, radar.captureWidth, radar.captureHeight);
  const uint32_t w = size.width, h = size.height;
  if (!w) return nullptr;

  PhoneMapCache& cache = PhoneMapCache::Get();
  const bool sameSize = cache.texture && cache.width == w && cache.height == h;
  if (sameSize && cache.valid && cache.complete && std::memcmp(&request, &cache.request, sizeof request) == 0) {
    return cache.texture.Get();
  }
  if (!sameSize) {
    // The old picture goes with its texture, and with it the camera to place icons by.
    cache.texture.Reset();
    cache.valid = false;
    cache.texture.Reset(render::CreateTexture(game, w, h, 1, Usage::None, Format::A8R8G8B8, Pool::Managed));
    if (!cache.texture) return nullptr;
    cache.width = w;
    cache.height = h;
  }

  const PhoneMap::Camera camera = PhoneMap::MakeCamera(request, static_cast<float>(w) / static_cast<float>(h));
  Device& d = radar.device;
  const Viewport whole{0, 0, radar.captureWidth, radar.captureHeight, 0.0f, 1.0f};
  IR::BindTargets(w, h);
  render::Clear(d, ClearFlag::Target | ClearFlag::ZBuffer, PhoneMap::kClearColour, 1.0f, 0);
  if (!render::BeginScene(d)) {
    render::SetViewport(d, whole);
    return nullptr;
  }
  SetDrawingStates(d, camera);
  IR::DrawGround(request.x, request.y, camera.groundHalf);
  IR::SetMapStages();
  SetSampling(d, radar.caps.maxAnisotropy);
  TileCache::Protect(camera.range.x0 - 1, camera.range.x1 + 1, camera.range.y0 - 1, camera.range.y1 + 1,
                     Platform::TickCount64());
  const bool complete = DrawTiles(d, request, camera);
  IR::DisableStageOne();
  const bool rendered = render::EndScene(d) && IR::ReadBack(w, h);
  render::SetViewport(d, whole);
  EvictIfFull(camera.range);

  if (!rendered || !CopyOpaque(cache.texture.Get(), w, h)) return nullptr;
  cache.view = camera.view;
  cache.projection = camera.projection;
  cache.request = request;
  cache.valid = true;
  cache.complete = complete;
  return cache.texture.Get();
}

}  // namespace radar3d
