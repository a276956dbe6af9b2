// Index
//   [SECTION] The camera
//   [SECTION] The hour's sky
//   [SECTION] Pulling in and fading
//   [SECTION] The render
#include "radar3d/CaptureRender.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "host/Platform.h"
#include "radar3d/Capture.h"
#include "radar3d/CaptureState.h"
#include "radar3d/IsolatedRenderer.h"
#include "radar3d/Navigation.h"
#include "radar3d/PanelProjection.h"
#include "radar3d/RadarConfig.h"
#include "radar3d/RibbonDraw.h"
#include "radar3d/RouteProgress.h"
#include "radar3d/SegmentHit.h"
#include "radar3d/TileCache.h"

namespace radar3d {
namespace Capture {
namespace {

using render::Device, render::DeviceCaps, render::Matrix, render::RenderState, render::SamplerState, render::StageState,
    render::TransformKind;
namespace Address = render::Address;
namespace Blend = render::Blend;
namespace ClearFlag = render::ClearFlag;
namespace ColourWrite = render::ColourWrite;
namespace Compare = render::Compare;
namespace Cull = render::Cull;
namespace Filter = render::Filter;
namespace FogMode = render::FogMode;
namespace StageArg = render::StageArg;
namespace StageOp = render::StageOp;

constexpr float kLeastZoom = 0.3f;
// The share of the remaining gap won back per picture, not per second: from 0.5 towards 1 the zoom
// goes to 0.56, then about 0.613.
constexpr float kZoomReturn = 0.12f;
// Stops the camera short of the surface it would meet: a hit at 0.4 of the full distance asks for
// a zoom of 0.34.
constexpr float kZoomShare = 0.85f;
constexpr float kHeadAbove = 1.2f;     // the player's head above his feet
constexpr float kFadedAlpha = 0.12f;
constexpr float kOpaque = 0.995f;      // a group at least this opaque is drawn as opaque
// Rates per second of an exponential approach, for FadeStep.
constexpr float kFadeOut = 3.4f, kFadeIn = 5.7f;
constexpr float kFadeSnap = 0.002f;
constexpr float kLongestFade = 0.25f;  // seconds: a long pause is not a long fade
constexpr float kGroundShare = 1.1f;   // the ground reaches this much beyond the reach
constexpr float kLeastAspect = 0.05f, kMostAspect = 20.0f;

struct Segment {
  Point3 from, to;
};

// The group's box meets the box of the segment grown by margin on every side.
bool Near(const TileBounds& b, const Segment& s, float margin) {
  // A cheap refusal before the costly triangle test. A slanting segment's box is larger than the
  // segment, so a pass proves no hit, but a group refused here cannot touch the segment.
  return b.minX <= std::max(s.from.x, s.to.x) + margin && b.maxX >= std::min(s.from.x, s.to.x) - margin &&
         b.minY <= std::max(s.from.y, s.to.y) + margin && b.maxY >= std::min(s.from.y, s.to.y) - margin &&
         b.minZ <= std::max(s.from.z, s.to.z) + margin && b.maxZ >= std::min(s.from.z, s.to.z) - margin;
}

// Every loaded tile of the range, rows south to north and west to east, loading those not
// tried yet.
template <class Visit>
void ForEachTile(const TileRange& range, Visit visit) {
  // Both ends of the range are included. The 64-bit counters let the loop end even when a bound is
  // the largest 32-bit value, where a 32-bit counter would overflow.
  for (int64_t y = range.y0; y <= range.y1; ++y) {
    for (int64_t x = range.x0; x <= range.x1; ++x) {
      if (TileMesh* tile = TileCache::Get(static_cast<int32_t>(x), static_cast<int32_t>(y))) visit(*tile);
    }
  }
}

template <class Visit>
void ForEachGroup(const TileRange& range, Visit visit) {
  ForEachTile(range, [&visit](TileMesh& tile) {
    for (TileGroup& group : tile.groups) visit(tile, group);
  });
}

void SetState(Device& d, RenderState state, uint32_t value) { render::SetRenderState(d, state, value); }

// Render states carry 32-bit words, so a float goes in as its bit pattern: 1.0f becomes
// 0x3F800000, where a plain conversion would give 1.
uint32_t Bits(float value) { return std::bit_cast<uint32_t>(value); }

// Where map geometry first meets the segment from the player's head to the camera at full
// distance (1: nowhere).
float FirstHit(const TileRange& range, const Segment& headToCamera) {
  float t = 1;
  ForEachGroup(range, [&](TileMesh& tile, TileGroup& group) {
    if (Near(group.bounds, headToCamera, 1.0f)) {
      t = std::min(t, SegmentHit(tile, group, headToCamera.from, headToCamera.to, false, 0.06f, 1.0f));
    }
  });
  return t;
}

// Marks the nearest group allowed to fade that stands between the camera and the player's
// feet (the first found on a tie).
void MarkOccluder(const TileRange& range, const Segment& eyeToFeet) {
  TileGroup* nearest = nullptr;
  float nearestT = kNoHit;
  ForEachGroup(range, [&](TileMesh& tile, TileGroup& group) {
    // Cleared before the early return, so that a group marked for the last picture loses its mark
    // even when it is now nowhere near the segment, and starts to fade back in.
    group.occluder = false;
    if (!(group.flags & kGroupMayFade) || !Near(group.bounds, eyeToFeet, 0.5f)) return;
    const float t = SegmentHit(tile, group, eyeToFeet.from, eyeToFeet.to, false, 0.04f, 0.97f);
    if (t < nearestT) {
      nearestT = t;
      nearest = &group;
    }
  });
  if (nearest) nearest->occluder = true;
}

// Holds references to Render's locals, so it must not outlive the render that made it.
struct Pass {
  Device& device;
  const Matrix& camera;
  MapCamera::Frustum frustum;
  uint32_t maxPrimitives;
};

bool InView(const Pass& p, const TileGroup& group) { return MapCamera::BoxInView(group.bounds, p.camera, p.frustum); }

// The groups at full opacity; notes whether any group is faded.
int DrawOpaque(const Pass& p, const TileRange& range, int32_t& tiles, bool& translucent) {
  int draws = 0;
  ForEachTile(range, [&](TileMesh& tile) {
    ++tiles;
    bool bound = false;
    for (const TileGroup& group : tile.groups) {
      if (group.fadeAlpha < kOpaque) {
        // Noted before any view test: it may be set for a faded group out of view, and
        // DrawTranslucent then simply draws nothing.
        translucent = true;
        continue;
      }
      // Bound once per tile, at its first opaque group, so a tile whose groups are all faded costs
      // no binding here.
      if (!bound) TileDraw::Bind(p.device, tile);
      bound = true;
      if (InView(p, group)) draws += TileDraw::Group(p.device, tile, group, p.maxPrimitives);
    }
  });
  return draws;
}

// The faded groups: first their depth alone, then their colour blended over what lies
// behind where the depth is exactly theirs, so only their nearest surface shows.
int DrawTranslucent(const Pass& p, const TileRange& range, uint32_t sky, uint32_t grade, bool blendFactor) {
  Device& d = p.device;
  // The route's ribbon is drawn between the opaque groups and these, so the vertex format and the
  // stages are set again instead of being taken as left.
  render::SetFvf(d, kTileFvf);
  IsolatedRenderer::SetMapStages();
  SetState(d, RenderState::TextureFactor, sky & 0xFFFFFF);
  int draws = 0;
  ForEachTile(range, [&](TileMesh& tile) {
    bool bound = false;
    for (const TileGroup& group : tile.groups) {
      if (group.fadeAlpha >= kOpaque) continue;
      if (!bound) TileDraw::Bind(d, tile);
      bound = true;
      if (!InView(p, group)) continue;
      // The depth pass writes no colour and is not counted in draws. It must finish for the whole
      // group before the colour pass, or the group's own inner walls would blend through its
      // front.
      SetState(d, RenderState::ColorWriteEnable, ColourWrite::None);
      SetState(d, RenderState::AlphaBlendEnable, 0);
      SetState(d, RenderState::ZWriteEnable, 1);
      SetState(d, RenderState::ZFunc, Compare::LessEqual);
      TileDraw::Group(d, tile, group, p.maxPrimitives);

      SetState(d, RenderState::ColorWriteEnable, ColourWrite::All);
      SetState(d, RenderState::ZWriteEnable, 0);
      // Equal holds because the same vertices go through the same transforms twice. Depth writes
      // are off by now, as the first pass has already stored these depths.
      SetState(d, RenderState::ZFunc, Compare::Equal);
      SetState(d, RenderState::AlphaBlendEnable, 1);
      const uint32_t alpha = static_cast<uint32_t>(group.fadeAlpha * 255.0f);
      if (blendFactor) {
        // The opacity copied into all four channels: 0.12 gives 30, so 0x1E1E1E1E. With the
        // opacity in the blend factor, the texture factor's alpha stays free for the grade;
        // without that ability the opacity has to take the grade's place there.
        SetState(d, RenderState::BlendFactor, alpha * 0x01010101u);
        SetState(d, RenderState::SrcBlend, Blend::BlendFactor);
        SetState(d, RenderState::DestBlend, Blend::InvBlendFactor);
        SetState(d, RenderState::TextureFactor, grade << 24 | (sky & 0xFFFFFF));
      } else {
        SetState(d, RenderState::SrcBlend, Blend::SrcAlpha);
        SetState(d, RenderState::DestBlend, Blend::InvSrcAlpha);
        SetState(d, RenderState::TextureFactor, alpha << 24 | (sky & 0xFFFFFF));
      }
      draws += TileDraw::Group(d, tile, group, p.maxPrimitives);
    }
  });
  // Only the depth test and the colour mask go back here. Blending stays on and depth writes stay
  // off until Render sets them before the next opaque pass.
  SetState(d, RenderState::ZFunc, Compare::LessEqual);
  SetState(d, RenderState::ColorWriteEnable, ColourWrite::All);
  return draws;
}

// Sets its states for each picture, inside the scene, because the phone map draws on the same
// device and may have left others.
void SetSceneStates(Device& d, uint32_t sky, uint32_t factor) {
  const IsolatedRenderer::State& r = IsolatedRenderer::Current();
  render::SetVertexShader(d, nullptr);
  render::SetPixelShader(d, nullptr);
  render::SetFvf(d, kTileFvf);
  SetState(d, RenderState::Lighting, 0);
  SetState(d, RenderState::FogEnable, 1);
  SetState(d, RenderState::RangeFogEnable, 0);
  // Table fog is off so that the linear fog worked out per vertex is the one that applies.
  SetState(d, RenderState::FogTableMode, FogMode::None);
  SetState(d, RenderState::FogVertexMode, FogMode::Linear);
  SetState(d, RenderState::FogColor, sky);
  SetState(d, RenderState::FogStart, Bits(kFogStart));
  SetState(d, RenderState::FogEnd, Bits(kFogEnd));
  SetState(d, RenderState::ZEnable, 1);
  SetState(d, RenderState::ZWriteEnable, 1);
  SetState(d, RenderState::CullMode, Cull::None);
  SetState(d, RenderState::TextureFactor, factor);
  IsolatedRenderer::SetMapStages();
  render::SetSamplerState(d, 0, SamplerState::AddressU, Address::Clamp);
  render::SetSamplerState(d, 0, SamplerState::AddressV, Address::Clamp);
  const uint32_t anisotropy = r.caps.maxAnisotropy;
  render::SetSamplerState(d, 0, SamplerState::MinFilter, anisotropy > 1 ? Filter::Anisotropic : Filter::Linear);
  render::SetSamplerState(d, 0, SamplerState::MaxAnisotropy, anisotropy);
  render::SetSamplerState(d, 0, SamplerState::MagFilter, Filter::Linear);
  render::SetSamplerState(d, 0, SamplerState::MipFilter, Filter::None);
  SetState(d, RenderState::MultisampleAntialias, r.multisample.type != 0 ? 1 : 0);
}

}  // namespace

// [SECTION] The camera

float RenderAspect(float panelAspect) { return std::clamp(panelAspect, kLeastAspect, kMostAspect); }

// Heading 0 looks north and down, and a growing heading turns the view towards west. The eye is
// the player's position moved along up and back along look; zoom scales both moves, so a change of
// zoom slides the eye along one straight line through that position without turning the view.
CaptureCamera CameraAt(float x, float y, float z, float heading, float zoom) {
  const float s = std::sin(heading), c = std::cos(heading);
  const float sp = std::sin(kPitch), cp = std::cos(kPitch);
  CaptureCamera a;
  a.right = {c, s, 0};
  a.up = {-s * cp, c * cp, sp};
  a.look = {-s * sp, c * sp, -cp};
  const float above = kAbove * zoom, behind = kBehind * zoom;
  a.eye = {x + above * a.up.x - behind * a.look.x, y + above * a.up.y - behind * a.look.y,
           z + above * a.up.z - behind * a.look.z};
  return a;
}

Matrix Transform(const CaptureCamera& a) { return MapCamera::View(a.right, a.up, a.look, a.eye); }

// The vertical scale is fixed at about 1.732 and the horizontal one is divided by the aspect: a
// panel twice as wide as high gets 0.866 and so sees twice as far sideways.
Matrix Projection(float aspect) {
  const float yScale = 1.0f / kTanHalfView;
  return MapCamera::Perspective(yScale / aspect, yScale, kNearPlane, kFarPlane);
}

// [SECTION] The hour's sky

float NightFactor(float hours) {
  // Day is 0 and night is 1, with straight ramps between: 19:30 and 04:30 both give 0.5. The hours
  // from 21 to 3 fall through to the last line.
  if (hours >= 6 && hours <= 18) return 0;
  if (hours > 18 && hours < 21) return (hours - 18) / 3;
  if (hours >= 3 && hours < 6) return 1 - (hours - 3) / 3;
  return 1;
}

// Each channel is its day value less its fall times the night factor, rounded by the added half:
// noon gives 0xFFD9D9DE and midnight 0xFF08101E.
uint32_t SkyColour(uint8_t hour, uint8_t minute) {
  const float w = NightFactor(hour + minute / 60.0f);
  const auto channel = [w](float day, float fall) { return static_cast<uint32_t>(day - fall * w + 0.5f); };
  return 0xFF000000u | channel(217, 209) << 16 | channel(217, 201) << 8 | channel(222, 192);
}

// [SECTION] Pulling in and fading

float ZoomWanted(float t) { return t < 1 ? kZoomShare * t : 1.0f; }

// Pulls in at once, since a camera left behind a wall would show the wall, but eases out. The
// floor applies first: a wanted 0.17 becomes 0.3.
float NextZoom(float zoom, float wanted) {
  const float target = std::max(kLeastZoom, wanted);
  if (zoom > target) return target;
  return zoom + (target - zoom) * kZoomReturn;
}

// The exponential makes the fade depend on elapsed time and not on how many pictures fell within
// it. From 1 towards 0.12 over 0.1 s the rate is about 0.288, leaving about 0.746.
float FadeStep(float alpha, float target, float dt) {
  const float rate = target < alpha ? 1 - std::exp(-kFadeOut * dt) : 1 - std::exp(-kFadeIn * dt);
  alpha += (target - alpha) * rate;
  // An exponential only creeps up on its target; the snap lets it arrive.
  return std::fabs(target - alpha) < kFadeSnap ? target : alpha;
}

float FadeSeconds(uint32_t now, uint32_t lastFadeTick) {
  // No earlier tick counts as one frame at 60 per second. The unsigned subtraction stays right
  // when the tick counter wraps.
  const float dt = lastFadeTick ? static_cast<float>(now - lastFadeTick) * 0.001f : 1.0f / 60;
  return std::min(dt, kLongestFade);
}

// [SECTION] The render

bool Render(Device& game, const ViewSample& v, uint8_t hour, uint8_t minute) {
  if (!IsolatedRenderer::Ensure(game)) return false;
  IsolatedRenderer::State& renderer = IsolatedRenderer::Current();
  Device& d = renderer.device;
  CaptureState& s = CaptureState::Get();
  const RadarSettings& settings = RadarConfig::Current();

  RouteGeometryRef route;
  {
    // The lock covers only the copying of the reference; matching and drawing then use that one
    // copy, so a route replaced meanwhile shows in a later picture.
    NavigationGuard guard;
    route = NavigationState::Get().route;
  }
  if (route) MatchRoute(*route, v.x, v.y);

  const float aspect = RenderAspect(s.panelAspect > 0 ? s.panelAspect : settings.Width / settings.Height);
  // Uses the zoom the previous picture settled on. The zoom worked out further down serves the
  // next picture, so this picture's tiles, occluder test and markers share one camera.
  const CaptureCamera axes = CameraAt(v.x, v.y, v.z, v.heading, s.zoom);
  const Matrix camera = Transform(axes);
  const Matrix projection = Projection(aspect);
  const Matrix identity{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
  // The camera goes in as the world transform with an identity view; the pipeline multiplies the
  // two, so vertices still end in camera space.
  render::SetTransform(d, TransformKind::World, camera);
  render::SetTransform(d, TransformKind::View, identity);
  render::SetTransform(d, TransformKind::Projection, projection);

  const uint32_t sky = SkyColour(hour, minute);
  // Kept for Step, whose Judge counts each sample that differs from this clear colour as drawn.
  s.last.skyColour = sky;
  const uint32_t factor = settings.NavigationGrade << 24 | (sky & 0xFFFFFF);

  // The phone map draws on this device too, at a size of its own.
  IsolatedRenderer::BindTargets(renderer.captureWidth, renderer.captureHeight);
  render::Clear(d, ClearFlag::Target | ClearFlag::ZBuffer | ClearFlag::Stencil, sky, 1.0f, 0);
  if (!render::BeginScene(d)) return false;
  SetSceneStates(d, sky, factor);
  DeviceCaps caps;
  const uint32_t maxPrimitives = render::GetCaps(d, caps) ? caps.maxPrimitiveCount : 0;

  const float reach = Reach(aspect);
  const bool groundDrawn = IsolatedRenderer::DrawGround(v.x, v.y, kGroundShare * reach);

  const TileRange range{TileIndex(v.x - reach), TileIndex(v.x + reach), TileIndex(v.y - reach),
                               TileIndex(v.y + reach)};
  // One tile more than the range is spared on each side, so that a player moving to and fro over a
  // tile's edge does not cause reloading.
  TileCache::Evict(range.x0 - 1, range.x1 + 1, range.y0 - 1, range.y1 + 1);
  TileCache::SetCaptureRange(range);

  const Point3 feet{v.x, v.y, v.z};
  // Tested from full distance whatever the current zoom: a test that ended at the pulled-in camera
  // would miss the wall beyond it, and the zoom would swing out and in.
  const Point3 farthest = CameraAt(v.x, v.y, v.z, v.heading, 1.0f).eye;
  const float wanted = ZoomWanted(FirstHit(range, {{v.x, v.y, v.z + kHeadAbove}, farthest}));
  s.zoom = NextZoom(s.zoom, wanted);
  // Must come before the fading below, which reads the marks. The segment starts at the eye this
  // picture is drawn from, not at the farthest one.
  MarkOccluder(range, {axes.eye, feet});

  const uint32_t now = Platform::TickCount();
  const float dt = FadeSeconds(now, s.lastFadeTick);
  s.lastFadeTick = now;
  ForEachGroup(range, [dt](TileMesh&, TileGroup& group) {
    group.fadeAlpha = FadeStep(group.fadeAlpha, group.occluder ? kFadedAlpha : 1.0f, dt);
  });

  SetState(d, RenderState::AlphaBlendEnable, 0);
  SetState(d, RenderState::ZWriteEnable, 1);
  SetState(d, RenderState::ZFunc, Compare::LessEqual);
  SetState(d, RenderState::ColorWriteEnable, ColourWrite::All);
  SetState(d, RenderState::TextureFactor, factor);
  // The ground left the stages for itself; the tiles want the map's again (their baked
  // light with two stages).
  IsolatedRenderer::SetMapStages();
  render::SetStageState(d, 0, StageState::AlphaOp, StageOp::SelectArg1);
  render::SetStageState(d, 0, StageState::AlphaArg1, StageArg::TFactor);
  const Pass pass{d, camera, {projection.m[0][0], projection.m[1][1], kNearPlane, kFarPlane}, maxPrimitives};
  int32_t tiles = 0;
  bool translucent = false;
  // Opaque groups, then the ribbon, then the faded groups: blending needs what lies behind to be
  // in the target already.
  int draws = DrawOpaque(pass, range, tiles, translucent);

  if (route) DrawRibbon(route.get(), v.x, v.y, v.z, v.heading);
  if (translucent) draws += DrawTranslucent(pass, range, sky, settings.NavigationGrade, renderer.caps.blendFactor);
  s.last.view = {camera, v.z, true};
  ProjectMarkers(camera, v.z);

  // Nothing returns between BeginScene and here, so a scene begun is ended; the result waits until
  // the figures for Step are stored.
  const bool ended = render::EndScene(d);
  s.last.tileCount = tiles;
  s.last.draws = draws;
  // Lets Accepts skip its contrast test, which a ground of one colour would fail.
  s.last.groundOnly = draws == 0 && groundDrawn;
  if (draws == 0 && !groundDrawn) return false;
  // A scene that did not end has drawn nothing that can be trusted.
  return ended && IsolatedRenderer::ReadBack(renderer.captureWidth, renderer.captureHeight);
}

}  // namespace Capture
}  // namespace radar3d
