// Index
//   [SECTION] The panel's place
//   [SECTION] Status
//   [SECTION] Drawing
#include "radar3d/Composite.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "host/Draw2D.h"
#include "host/Log.h"
#include "host/Platform.h"
#include "radar3d/CaptureState.h"
#include "radar3d/Navigation.h"
#include "radar3d/PanelProjection.h"
#include "radar3d/RoadGraph.h"
#include "radar3d/embedded/Embedded.h"
#include "render/DefaultPool.h"
#include "render/PixelLock.h"

namespace radar3d {
namespace {

using render::Com;
using render::Device;
using render::DeviceCaps;
using render::Format;
using render::Pool;
using render::PoolHeld;
using render::Primitive;
using render::Rect;
using render::RenderState;
using render::SamplerState;
using render::StageState;
using render::Surface;
using render::Texture;
using render::Viewport;
namespace Address = render::Address;
namespace Blend = render::Blend;
namespace BlendOperation = render::BlendOperation;
namespace ColourWrite = render::ColourWrite;
namespace Cull = render::Cull;
namespace Fill = render::Fill;
namespace Filter = render::Filter;
namespace Fvf = render::Fvf;
namespace LockFlag = render::LockFlag;
namespace StageArg = render::StageArg;
namespace StageOp = render::StageOp;
namespace Usage = render::Usage;

constexpr float kPi = std::numbers::pi_v<float>;
// The share is taken of the shorter half side (see CornerRadius), so it stays below 1 to keep the
// four corner arcs from meeting.
constexpr float kCornerShare = 0.18f;
constexpr uint32_t kBackdropSide = 40;  // stretched back over the panel, it is the blur
constexpr uint32_t kCaptureFactor = 0xCCFFFFFF;  // the capture at 80 %
constexpr uint32_t kOpaqueFactor = 0xFFFFFFFF;
// The top byte is the opacity, as in all these factors: 0x3A is 58 of 255, about 23 %. DrawEmblem
// multiplies it with the mask's alpha.
constexpr uint32_t kEmblemFactor = 0x3AFFFFFF;
constexpr uint32_t kDotBright = 0xB9FFFFFF, kDotDim = 0x37FFFFFF;
constexpr uint32_t kBorderColour = 0x70FFFFFF;
constexpr uint32_t kDotStepMs = 250;
constexpr float kEmblemInset = 0.045f;  // of the panel's width in HUD units
constexpr float kEmblemSize = 0.13f;    // of its height
constexpr float kDotHalf = 1.15f;       // HUD units
constexpr float kDotSpacing = 4.0f;     // HUD units
constexpr uint32_t kMaxAnisotropy = 16;
constexpr uint32_t kLogEveryMs = 5000;
constexpr uint32_t kDiscTriangles = 24;
constexpr float kFillShare = 0.33f;

// Pre-transformed vertices: a texture coordinate set, or a colour.
struct TexturedVertex {
  float x, y, z, rhw, u, v;
};
// The members stand in the order the fixed vertex format expects, position and rhw before the
// colour; moving one would make the device read the wrong bytes.
struct ColouredVertex {
  float x, y, z, rhw;
  uint32_t colour;
};
// These sizes are also the strides handed to DrawUp: six floats make 24 bytes, four floats and a
// packed colour make 20. Padding or a new member would shift each vertex after the first.
static_assert(sizeof(TexturedVertex) == 24 && sizeof(ColouredVertex) == 20);
constexpr uint32_t kTexturedFvf = Fvf::XyzRhw | Fvf::Tex1;
constexpr uint32_t kColouredFvf = Fvf::XyzRhw | Fvf::Diffuse;

// Two lifetimes meet here. The backdrop pair is in the default pool, whose resources Direct3D 9
// wants released before a device reset, so ReleaseBackdrop can drop it alone; the emblem is
// managed and goes only in ReleaseAll.
struct CompositeState {
  PoolHeld<Texture> backdrop;
  PoolHeld<Surface> backdropSurface;
  Com<Texture> emblem;
  uint32_t anisotropy = 0;  // 0: not decided yet
  uint32_t lastLogTick = 0;
  bool logged = false;
};

CompositeState& State() {
  // Never destroyed: its textures live on the game's device, which may be gone before our
  // globals at the game's exit.
  static CompositeState& state = *new CompositeState;
  return state;
}

void SetState(Device& d, RenderState state, uint32_t value) { render::SetRenderState(d, state, value); }
void SetStage(Device& d, uint32_t stage, StageState state, uint32_t value) {
  render::SetStageState(d, stage, state, value);
}

// Stage 0 for the capture and the backdrop: the texture's colour, the factor's alpha.
void CaptureStage(Device& d) {
  SetStage(d, 0, StageState::ColorOp, StageOp::SelectArg1);
  SetStage(d, 0, StageState::ColorArg1, StageArg::Texture);
  // The picture's own alpha channel is ignored on purpose: the opacity comes from TextureFactor
  // alone, so one constant fades the whole fan evenly.
  SetStage(d, 0, StageState::AlphaOp, StageOp::SelectArg1);
  SetStage(d, 0, StageState::AlphaArg1, StageArg::TFactor);
}

// For vertices in kColouredFvf: colour and alpha both come from the vertex, so neither a texture
// nor TextureFactor has a say. Whoever draws textured geometry afterwards must call CaptureStage
// again.
void DiffuseStage(Device& d) {
  SetStage(d, 0, StageState::ColorOp, StageOp::SelectArg1);
  SetStage(d, 0, StageState::ColorArg1, StageArg::Diffuse);
  SetStage(d, 0, StageState::AlphaOp, StageOp::SelectArg1);
  SetStage(d, 0, StageState::AlphaArg1, StageArg::Diffuse);
}

uint32_t Anisotropy(Device& d) {
  CompositeState& s = State();
  if (s.anisotropy != 0) return s.anisotropy;
  DeviceCaps caps;
  // Stored before the device is asked, so a failed query or a missing capability also settles on 1
  // and is not asked again until ReleaseAll puts back 0. A device reporting 0 is raised to 1, one
  // reporting 32 is held to 16.
  s.anisotropy = 1;
  if (render::GetCaps(d, caps) && caps.anisotropicMinFilter) {
    s.anisotropy = std::clamp(caps.maxAnisotropy, 1u, kMaxAnisotropy);
  }
  Log::Print("radar3d: composite sampler using %ux anisotropy", s.anisotropy);
  return s.anisotropy;
}

// Every state the panel relies on, whatever the game left.
void SetPanelStates(Device& d, Texture* capture) {
  // Shaders off means the fixed pipeline and its stage states apply. The declaration is cleared
  // before SetFvf further down, because in Direct3D 9 both set the same thing and the later call
  // wins.
  render::SetVertexDecl(d, nullptr);
  render::SetVertexShader(d, nullptr);
  render::SetPixelShader(d, nullptr);
  render::SetTexture(d, 0, capture);
  for (uint32_t stage = 1; stage < 4; ++stage) render::SetTexture(d, stage, nullptr);
  render::SetFvf(d, kTexturedFvf);
  SetState(d, RenderState::CullMode, Cull::None);
  SetState(d, RenderState::FillMode, Fill::Solid);
  SetState(d, RenderState::BlendOp, BlendOperation::Add);
  SetState(d, RenderState::SeparateAlphaBlendEnable, 0);
  SetState(d, RenderState::FogEnable, 0);
  // Without depth testing the order of the draws alone decides what covers what: backdrop,
  // picture, status sign, border, markers.
  SetState(d, RenderState::ZEnable, 0);
  SetState(d, RenderState::StencilEnable, 0);
  SetState(d, RenderState::ScissorTestEnable, 0);
  SetState(d, RenderState::AlphaTestEnable, 0);
  SetState(d, RenderState::AlphaBlendEnable, 1);
  SetState(d, RenderState::SrcBlend, Blend::SrcAlpha);
  SetState(d, RenderState::DestBlend, Blend::InvSrcAlpha);
  SetState(d, RenderState::TextureFactor, kCaptureFactor);
  SetState(d, RenderState::ColorWriteEnable, ColourWrite::All);
  SetStage(d, 0, StageState::TexCoordIndex, 0);
  SetStage(d, 0, StageState::TextureTransformFlags, 0);
  CaptureStage(d);
  // Stages the game left enabled would otherwise go on combining with stage 0's result.
  for (uint32_t stage = 1; stage < 4; ++stage) {
    SetStage(d, stage, StageState::ColorOp, StageOp::Disable);
    SetStage(d, stage, StageState::AlphaOp, StageOp::Disable);
  }
  const uint32_t anisotropy = Anisotropy(d);
  render::SetSamplerState(d, 0, SamplerState::AddressU, Address::Clamp);
  render::SetSamplerState(d, 0, SamplerState::AddressV, Address::Clamp);
  render::SetSamplerState(d, 0, SamplerState::MinFilter, anisotropy > 1 ? Filter::Anisotropic : Filter::Linear);
  render::SetSamplerState(d, 0, SamplerState::MaxAnisotropy, anisotropy);
  render::SetSamplerState(d, 0, SamplerState::MagFilter, Filter::Linear);
  // The capture texture carries a full mip chain, so a picture larger than the panel is shrunk
  // smoothly; the backdrop and the emblem have a single level.
  render::SetSamplerState(d, 0, SamplerState::MipFilter, Filter::Linear);
}

// The fan of the rounded rectangle: its centre, then the ring, textured across the panel.
void FillFan(const PanelGeometry& p, const PanelRing& ring, TexturedVertex (&fan)[kRingPoints + 1]) {
  const float left = p.cx - p.hw, top = p.cy - p.hh;
  const auto vertex = [&](float x, float y) {
    // Pixel positions become texture coordinates relative to the panel's box: its left edge gives
    // u 0, its centre 0.5, its right edge 1. With rhw 1 the coordinates run across the triangles
    // without perspective.
    return TexturedVertex{x, y, 0, 1, (x - left) / (2 * p.hw), (y - top) / (2 * p.hh)};
  };
  fan[0] = vertex(p.cx, p.cy);
  for (uint32_t i = 0; i < kRingPoints; ++i) fan[i + 1] = vertex(ring.x[i], ring.y[i]);
}

bool DrawFan(Device& d, const TexturedVertex (&fan)[kRingPoints + 1]) {
  // A fan needs two vertices more than it has triangles: kRingPoints + 1 vertices make kRingPoints
  // - 1 triangles. The ring's last point repeats its first, which closes the shape.
  return render::DrawUp(d, Primitive::TriangleFan, kRingPoints - 1, fan, sizeof(TexturedVertex));
}

// The emblem's texture, made once from the mask: white, the mask's alpha. A texture that
// cannot be made or filled is let go and tried again at the next draw.
Texture* Emblem(Device& d) {
  CompositeState& s = State();
  if (s.emblem) return s.emblem.Get();
  constexpr uint32_t side = Embedded::kEmblemSide;
  s.emblem.Reset(render::CreateTexture(d, side, side, 1, Usage::None, Format::A8R8G8B8, Pool::Managed));
  if (!s.emblem) return nullptr;
  PixelLock lock;
  if (!lock.Level(s.emblem.Get(), 0, Format::A8R8G8B8, LockFlag::None) || lock.Width() != side ||
      lock.Height() != side) {
    // The lock is let go before the texture it refers to.
    lock.Unlock();
    s.emblem.Reset();
    return nullptr;
  }
  for (uint32_t y = 0; y < side; ++y) {
    uint8_t* row = lock.Row(y);
    for (uint32_t x = 0; x < side; ++x) {
      // The mask byte becomes the alpha over white: 128 gives 0x80FFFFFF. White lets the colour
      // come from elsewhere and keeps filtered edges from darkening.
      const uint32_t texel = static_cast<uint32_t>(Embedded::kEmblemMask[y * side + x]) << 24 | 0xFFFFFF;
      std::copy_n(reinterpret_cast<const uint8_t*>(&texel), 4, row + 4 * x);
    }
  }
  return s.emblem.Get();
}

// A rectangle as a strip of two triangles.
void Quad(float x0, float y0, float x1, float y1, TexturedVertex (&out)[4]) {
  out[0] = {x0, y0, 0, 1, 0, 0};
  out[1] = {x1, y0, 0, 1, 1, 0};
  out[2] = {x0, y1, 0, 1, 0, 1};
  out[3] = {x1, y1, 0, 1, 1, 1};
}

// Draws with the textured vertex format already set and puts the capture's texture, factor and
// stage back afterwards. Without an emblem texture it returns before it has touched a state.
void DrawEmblem(Device& d, float x, float y, float size, Texture* capture) {
  Texture* emblem = Emblem(d);
  if (!emblem) return;
  TexturedVertex quad[4];
  Quad(x, y, x + size, y + size, quad);
  render::SetTexture(d, 0, emblem);
  SetState(d, RenderState::TextureFactor, kEmblemFactor);
  SetStage(d, 0, StageState::ColorOp, StageOp::SelectArg1);
  SetStage(d, 0, StageState::ColorArg1, StageArg::TFactor);
  // Mask times factor: a full mask texel (255) ends at the factor's 58, an empty one at 0, so the
  // shape comes from the mask and the faintness from the factor.
  SetStage(d, 0, StageState::AlphaOp, StageOp::Modulate);
  SetStage(d, 0, StageState::AlphaArg1, StageArg::Texture);
  SetStage(d, 0, StageState::AlphaArg2, StageArg::TFactor);
  render::DrawUp(d, Primitive::TriangleStrip, 2, quad, sizeof(TexturedVertex));
  render::SetTexture(d, 0, capture);
  SetState(d, RenderState::TextureFactor, kCaptureFactor);
  CaptureStage(d);
}

// x and y are the centre of the middle dot; the others lie one spacing to each side. Texture,
// vertex format, factor and stage are put back for the capture at the end.
void DrawDots(Device& d, float x, float y, float spacing, float half, Texture* capture) {
  render::SetTexture(d, 0, nullptr);
  render::SetFvf(d, kColouredFvf);
  DiffuseStage(d);
  // Read once for all three dots, so that a tick passing between two draws cannot light two of
  // them or none.
  const uint32_t bright = BrightDot(Platform::TickCount());
  for (uint32_t j = 0; j < 3; ++j) {
    const float dx = x + (static_cast<float>(j) - 1) * spacing;
    const uint32_t colour = j == bright ? kDotBright : kDotDim;
    const ColouredVertex square[4] = {{dx - half, y - half, 0, 1, colour},
                                      {dx + half, y - half, 0, 1, colour},
                                      {dx - half, y + half, 0, 1, colour},
                                      {dx + half, y + half, 0, 1, colour}};
    render::DrawUp(d, Primitive::TriangleStrip, 2, square, sizeof(ColouredVertex));
  }
  render::SetTexture(d, 0, capture);
  render::SetFvf(d, kTexturedFvf);
  SetState(d, RenderState::TextureFactor, kCaptureFactor);
  CaptureStage(d);
}

// One strip through all ring points closes itself, since the last point equals the first. The
// coloured format and the empty texture slot are left set; DrawMarkers, which follows, sets its
// own.
void DrawBorder(Device& d, const PanelRing& ring) {
  ColouredVertex line[kRingPoints];
  for (uint32_t i = 0; i < kRingPoints; ++i) line[i] = {ring.x[i] + 0.5f, ring.y[i] + 0.5f, 0, 1, kBorderColour};
  render::SetFvf(d, kColouredFvf);
  render::SetTexture(d, 0, nullptr);
  SetState(d, RenderState::AlphaBlendEnable, 1);
  SetState(d, RenderState::SrcBlend, Blend::SrcAlpha);
  SetState(d, RenderState::DestBlend, Blend::InvSrcAlpha);
  DiffuseStage(d);
  SetState(d, RenderState::AntialiasedLineEnable, 1);
  render::DrawUp(d, Primitive::LineStrip, kRingPoints - 1, line, sizeof(ColouredVertex));
  SetState(d, RenderState::AntialiasedLineEnable, 0);
}

// The screen behind the panel, copied small into the backdrop and drawn back stretched.
void DrawBackdrop(Device& d, const PanelGeometry& p, float screenWidth, float screenHeight,
                  const TexturedVertex (&fan)[kRingPoints + 1], Texture* capture) {
  CompositeState& s = State();
  // The surface is tested, not the texture, because it is made last: when it exists, both do. If
  // either fails, neither is kept and the next draw tries again.
  if (!s.backdropSurface) {
    s.backdrop.Adopt(d, render::CreateTexture(d, kBackdropSide, kBackdropSide, 1, Usage::RenderTarget,
                                              Format::A8R8G8B8, Pool::Default));
    if (!s.backdrop) return;
    s.backdropSurface.Adopt(d, render::SurfaceLevel(s.backdrop.Get(), 0));
    if (!s.backdropSurface) {
      s.backdrop.Reset();
      return;
    }
  }
  // The copy's source must lie within the screen, so a panel reaching past an edge is clipped: a
  // left edge at -10 becomes 0. A panel wholly outside leaves an empty rectangle, and nothing is
  // copied.
  const Rect rect{std::max(0, static_cast<int32_t>(p.cx - p.hw)), std::max(0, static_cast<int32_t>(p.cy - p.hh)),
                  std::min(static_cast<int32_t>(screenWidth), static_cast<int32_t>(p.cx + p.hw)),
                  std::min(static_cast<int32_t>(screenHeight), static_cast<int32_t>(p.cy + p.hh))};
  if (rect.right <= rect.left || rect.bottom <= rect.top) return;
  bool copied = false;
  {
    // The target's reference is held only for this block, so it is released before the drawing
    // goes on.
    Com<Surface> target(render::GetRenderTarget(d, 0));
    if (target) copied = render::StretchRect(d, target.Get(), &rect, s.backdropSurface.Get(), nullptr, true);
  }
  if (!copied) return;
  render::SetTexture(d, 0, s.backdrop.Get());
  // The backdrop replaces the screen behind the panel completely; the capture then goes over it at
  // 80 %. A picture value of 200 over a backdrop value of 100 ends at 0.8 * 200 + 0.2 * 100 = 180.
  SetState(d, RenderState::TextureFactor, kOpaqueFactor);
  DrawFan(d, fan);
  render::SetTexture(d, 0, capture);
  SetState(d, RenderState::TextureFactor, kCaptureFactor);
}

// A round disc: a centre and 25 points around it.
void DrawDisc(Device& d, float x, float y, float radius, uint32_t colour) {
  ColouredVertex fan[kDiscTriangles + 2];
  fan[0] = {x, y, 0, 1, colour};
  // The upper bound is included: point 24 lies at the full turn, on top of point 0, and closes the
  // disc. The points are 15 degrees apart.
  for (uint32_t j = 0; j <= kDiscTriangles; ++j) {
    const float angle = static_cast<float>(j) * 2 * kPi / kDiscTriangles;
    fan[j + 1] = {x + radius * std::cos(angle), y + radius * std::sin(angle), 0, 1, colour};
  }
  render::DrawUp(d, Primitive::TriangleFan, kDiscTriangles, fan, sizeof(ColouredVertex));
}

// Scales the alpha the colour already has instead of replacing it: 0x80 (128) at 0.5 becomes 64,
// or 0x40. The clamp comes before the cast, as converting a float outside the integer's range is
// undefined.
uint32_t WithAlpha(uint32_t colour, float alpha) {
  const float a = std::round(static_cast<float>(colour >> 24) * alpha);
  return static_cast<uint32_t>(std::clamp(a, 0.0f, 255.0f)) << 24 | (colour & 0xFFFFFF);
}

}  // namespace

// [SECTION] The panel's place

PanelGeometry PanelOf(float screenWidth, float screenHeight, const RadarSettings& settings) {
  PanelGeometry p;
  p.sx = screenWidth / Host::kHudSpace.width;
  p.sy = screenHeight / Host::kHudSpace.height;
  p.hw = p.sx * settings.Width / 2;
  p.hh = p.sy * settings.Height / 2;
  p.cx = p.sx * settings.Left + p.hw;
  // Screen y grows downwards, while the margin is measured up from the bottom. With a screen
  // height of 1000, sy 2, Height 100 and BottomMargin 10 the centre is at 1000 - 60 * 2 = 880; hh
  // is 100, so the lower edge lies at 980.
  p.cy = screenHeight - (settings.Height / 2 + settings.BottomMargin) * p.sy;
  return p;
}

// With half sides of 100 and 60 pixels the radius is 0.18 * 60 = 10.8.
float CornerRadius(const PanelGeometry& panel) { return kCornerShare * std::min(panel.hw, panel.hh); }

// Four quarter arcs of nine points each, clockwise on the screen from the top right corner. The
// straight sides need no points of their own: they are the lines from one arc's end to the next
// arc's start.
PanelRing RingOf(const PanelGeometry& p) {
  const float r = CornerRadius(p);
  const float centres[4][2] = {{p.cx + p.hw - r, p.cy - p.hh + r},
                               {p.cx + p.hw - r, p.cy + p.hh - r},
                               {p.cx - p.hw + r, p.cy + p.hh - r},
                               {p.cx - p.hw + r, p.cy - p.hh + r}};
  PanelRing ring;
  uint32_t n = 0;
  for (uint32_t i = 0; i < 4; ++i) {
    for (uint32_t j = 0; j < 9; ++j, ++n) {
      // Each corner starts 90 degrees after the one before, and eight steps of 11.25 degrees span
      // its quarter. Corner 0 runs from -90 degrees (straight up, as y points down) to 0 (right),
      // where corner 1 begins.
      const float angle = static_cast<float>(i) * kPi / 2 - kPi / 2 + static_cast<float>(j) * kPi / 16;
      ring.x[n] = centres[i][0] + r * std::cos(angle);
      ring.y[n] = centres[i][1] + r * std::sin(angle);
    }
  }
  // n is 36 here; this 37th point closes the ring for both the fan and the border, so kRingPoints
  // has to match these loops.
  ring.x[n] = ring.x[0];
  ring.y[n] = ring.y[0];
  return ring;
}

// [SECTION] Status

PanelStatus StatusFor(const StatusInputs& in) {
  // The order is the precedence. A ribbon on show needs no sign; dots mean a route may still come,
  // so they need a destination, no finding that there is no road, and a road graph that is ready
  // or loading. Everything else gets the emblem.
  if (in.ribbonShown) return PanelStatus::Ribbon;
  if (in.destination && !in.noRoad && in.roads) return PanelStatus::Dots;
  return PanelStatus::Emblem;
}

// Each dot is bright for 250 ms, a round takes 750: tick 600 gives dot 2, tick 750 dot 0 again.
uint32_t BrightDot(uint32_t tick) { return tick / kDotStepMs % 3; }

// Only the marker's size is scaled; the outline's width is taken in pixels. Scale 2, size 6 and
// width 3 give radii 12 and 9; with width 10 the fill would shrink to 2, so the floor of 33 %
// holds it at 3.96.
MarkerRadii MarkerRadiiFor(float markerSize, float outlineWidth, float scale) {
  const float outline = scale * markerSize;
  return {outline, std::max(kFillShare * outline, outline - outlineWidth)};
}

// [SECTION] Drawing

namespace Composite {

bool DrawOn(Device& d, float screenWidth, float screenHeight) {
  CaptureState& capture = CaptureState::Get();
  // Written as a negated comparison so that a NaN size is refused too. Nothing has been drawn and
  // no state changed when this returns false.
  if (!(screenWidth > 0) || !(screenHeight > 0) || !capture.texture || !capture.valid) return false;
  Texture* picture = capture.texture.Get();
  const RadarSettings& settings = RadarConfig::Current();
  const PanelGeometry p = PanelOf(screenWidth, screenHeight, settings);
  const PanelRing ring = RingOf(p);
  TexturedVertex fan[kRingPoints + 1];
  FillFan(p, ring, fan);

  // Read before SetPanelStates overwrites them; they serve the log line only and are not put back.
  const uint32_t inheritedCull = render::GetRenderState(d, RenderState::CullMode);
  const uint32_t inheritedBlendOp = render::GetRenderState(d, RenderState::BlendOp);
  SetPanelStates(d, picture);
  DrawBackdrop(d, p, screenWidth, screenHeight, fan, picture);
  const bool drawn = DrawFan(d, fan);

  CompositeState& s = State();
  const uint32_t now = Platform::TickCount();
  // The flag lets the first draw log whatever the tick is. The unsigned difference stays right
  // when the tick counter wraps around.
  if (!s.logged || now - s.lastLogTick > kLogEveryMs) {
    s.logged = true;
    s.lastLogTick = now;
    Viewport viewport{};
    render::GetViewport(d, viewport);
    // The hr shown is made up from the draw's bool: 0 for success, the general failure code
    // 0x80004005 otherwise.
    Log::Print("radar3d: composite hr=%08X inheritedCull=%u blendOp=%u viewport=%u,%u %ux%u texture=%p",
               drawn ? 0u : 0x80004005u, inheritedCull, inheritedBlendOp, viewport.x, viewport.y, viewport.width,
               viewport.height, static_cast<void*>(picture));
  }

  StatusInputs status;
  {
    // The guard covers only the copying of three flags, so the navigation lock is not held while
    // drawing.
    NavigationGuard guard;
    const NavigationState& n = NavigationState::Get();
    status.ribbonShown = n.route && n.ribbonDrawn;
    status.noRoad = n.noRoad;
    status.destination = n.ribbon.active;
  }
  // Outside the navigation lock: the road graph keeps its own.
  status.roads = RoadGraph::Get().IsReady() || RoadGraph::Get().IsLoading();
  // Taken from the width for both directions, so the sign keeps the same distance in pixels from
  // the left and the top edge.
  const float inset = p.sx * settings.Width * kEmblemInset;
  const float size = p.sy * settings.Height * kEmblemSize;
  const float left = p.cx - p.hw + inset, top = p.cy - p.hh + inset;
  switch (StatusFor(status)) {
    case PanelStatus::Ribbon:
      break;
    case PanelStatus::Dots:
      // The middle dot is placed one spacing in, which puts the first dot's centre on the inset
      // line; vertically the dots sit where the emblem's middle would be.
      if (drawn) DrawDots(d, left + kDotSpacing * p.sx, top + size / 2, kDotSpacing * p.sx, p.sy * kDotHalf, picture);
      break;
    case PanelStatus::Emblem:
      DrawEmblem(d, left, top, size, picture);
      break;
  }
  DrawBorder(d, ring);
  DrawMarkers(d, p.cx, p.cy, p.hw, p.hh, p.sy);
  return drawn;
}

bool Draw(Device& d) {
  const Host::ScreenDims screen = Host::ScreenSize();
  return DrawOn(d, screen.width, screen.height);
}

// Besides the textures, the anisotropy goes back to undecided, so that the next draw asks the
// device it is given.
void ReleaseAll() {
  ReleaseBackdrop();
  State().emblem.Reset();
  State().anisotropy = 0;
}

}  // namespace Composite

void DrawMarkers(Device& d, float cx, float cy, float hw, float hh, float scale) {
  const PanelMarkers& all = PanelMarkers::Get();
  if (!all.markers[0].active && !all.markers[1].active) return;
  const RadarSettings& settings = RadarConfig::Current();
  const MarkerRadii radii = MarkerRadiiFor(settings.MarkerSize, settings.MarkerOutlineWidth, scale);
  render::SetTexture(d, 0, nullptr);
  render::SetFvf(d, kColouredFvf);
  SetState(d, RenderState::ZEnable, 0);
  SetState(d, RenderState::FogEnable, 0);
  SetState(d, RenderState::AlphaBlendEnable, 1);
  SetState(d, RenderState::SrcBlend, Blend::SrcAlpha);
  SetState(d, RenderState::DestBlend, Blend::InvSrcAlpha);
  DiffuseStage(d);
  // Marker 0 is drawn last and so lies on top where the two overlap.
  for (const int index : {1, 0}) {
    const PanelMarker& m = all.markers[index];
    if (!m.active) continue;
    const bool mission = m.kind == RouteKindMission;
    const uint32_t fill = WithAlpha(mission ? settings.MissionMarker : settings.GpsMarker, m.alpha);
    const uint32_t outline = WithAlpha(mission ? settings.MissionMarkerOutline : settings.GpsMarkerOutline, m.alpha);
    // u and v run from 0 to 1 from the panel's top left corner: with cx 200, hw 100 and u 0.8, x
    // is 100 + 160 = 260.
    const float x = cx - hw + 2 * hw * m.u, y = cy - hh + 2 * hh * m.v;
    // The outline is a full disc under the fill, not a ring, so a marker with a translucent fill
    // lets the outline's colour through.
    DrawDisc(d, x, y, radii.outline, outline);
    DrawDisc(d, x, y, radii.fill, fill);
  }
}

void ReleaseBackdrop() {
  CompositeState& s = State();
  // The surface belongs to the texture and goes first. Its absence is also what makes DrawBackdrop
  // create both again at the next draw.
  s.backdropSurface.Reset();
  s.backdrop.Reset();
}

}  // namespace radar3d
