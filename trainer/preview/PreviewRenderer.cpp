// Index
//   [SECTION] Device objects
//   [SECTION] Taps, matrices and the shader
//   [SECTION] The scene pass
//   [SECTION] The silhouette pass
//   [SECTION] Render
#include "trainer/preview/PreviewRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "render/PixelLock.h"
#include "render/ShaderCompiler.h"
#include "trainer/preview/DeviceStateGuard.h"

namespace PreviewRenderer {
namespace {

using render::Com, render::Device, render::Format, render::Light, render::Material, render::Matrix,
    render::NativeDevice, render::PixelShader, render::Pool, render::Primitive, render::RenderState,
    render::SamplerState, render::StageState, render::Surface, render::Texture, render::TransformKind;
namespace Address = render::Address;
namespace Blend = render::Blend;
namespace BlendOperation = render::BlendOperation;
namespace ClearFlag = render::ClearFlag;
namespace ColourWrite = render::ColourWrite;
namespace Compare = render::Compare;
namespace Cull = render::Cull;
namespace Fill = render::Fill;
namespace Filter = render::Filter;
namespace Fvf = render::Fvf;
namespace LockFlag = render::LockFlag;
namespace StageArg = render::StageArg;
namespace StageOp = render::StageOp;
namespace Usage = render::Usage;

// [SECTION] Device objects

struct Objects {
  // Only compared with the device's native pointer in Render: a different value there means the
  // objects below belong to another device and have to go.
  NativeDevice* device = nullptr;  // the device they were made on
  // The scene pass draws into it and the silhouette pass samples it. Its alpha is coverage, 0
  // where nothing was drawn.
  Com<Texture> sceneTarget;
  Com<Surface> sceneDepth;
  Com<PixelShader> silhouette;
  Com<Texture> outputTarget;
  Com<Texture> taps;
  bool withoutOutline = false;  // no compiler: the panel shows the scene itself
};

// Shared by both passes and OutputTexture. Objects are made on first use and kept across frames;
// an empty member means it is still to be made, so a failed creation is tried again on the next
// render.
Objects g;

}  // namespace

// g.device keeps its value, so the next Render on the same device simply makes the objects again.
// In Direct3D 9 a device reset fails while default-pool objects such as the two targets still
// exist.
void ReleaseDeviceObjects() {
  g.sceneTarget.Reset();
  g.sceneDepth.Reset();
  g.outputTarget.Reset();
  g.silhouette.Reset();
  g.taps.Reset();
  g.withoutOutline = false;
}

// The choice follows the flag set by the last Render whose scene pass succeeded. A release, or a
// Render on another device, lets the texture go, so ask again instead of keeping the pointer.
Texture* OutputTexture() { return g.withoutOutline ? g.sceneTarget.Get() : g.outputTarget.Get(); }

// [SECTION] Taps, matrices and the shader

void TapTable(float out[kTaps][4]) {
  // Sixteen directions, a sixteenth of a turn apart, with six rings each: direction k fills rows
  // 6k to 6k + 5, which makes the 96 of kTaps.
  for (uint32_t k = 0; k < 16; ++k) {
    const double a = k * 0.3926991;
    const double c = std::cos(a), s = std::sin(a);
    // The ink reaches further towards the lower left, where the light does not fall.
    const double w = std::max(0.25, 1 + 0.3 * (-0.55 * c - 0.83 * s));
    for (uint32_t j = 1; j <= 6; ++j) {
      // The square packs the rings closely near the pixel and spreads them further out: r is about
      // 1.29 for j = 1, 3.65 for j = 3 and 11.61 for j = 6.
      const double r = 1 + 10.61 * (j / 6.0) * (j / 6.0);
      float* tap = out[6 * k + (j - 1)];
      // Offsets are rounded to whole pixels before the division, so a tap from a pixel's centre
      // lands on another pixel's centre. For k = 0, j = 6 that is floor(12.11) = 12 pixels, stored
      // as 12 / 512.
      tap[0] = static_cast<float>(std::floor(c * r + 0.5) / kSide);
      // The sine is negated because y grows downwards in the texture while the angle turns
      // upwards.
      tap[1] = static_cast<float>(std::floor(0.5 - s * r) / kSide);
      // The stored distance is weighted by direction and is not the offset's length: for k = 0, j
      // = 6, w is 0.835 and the tap stands for 11.61 / 0.835, about 13.9.
      tap[2] = static_cast<float>(r / w);
      tap[3] = 0.0f;
    }
  }
}

// Matrices here are for row vectors, with the translation in the last row. This one moves centre
// to the origin, the point ViewMatrix turns about.
Matrix WorldMatrix(const preview::Vec3& centre) {
  return {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {-centre.x, -centre.y, -centre.z, 1}}};
}

// The first three columns are the camera's right, up and forward axes in world space. At yaw 0 and
// pitch 0, world z is up and depth grows towards negative y; a positive pitch looks down. The last
// row puts the origin at depth distance, straight ahead.
Matrix ViewMatrix(float yaw, float pitch, float distance) {
  const float cy = std::cos(yaw), sy = std::sin(yaw), cp = std::cos(pitch), sp = std::sin(pitch);
  return {{{cy, sy * sp, sy * cp, 0}, {sy, -cy * sp, -cy * cp, 0}, {0, cp, -sp, 0}, {0, 0, distance, 1}}};
}

// Depth near maps to 0 and far to 1, and the 1 in the third row hands the view depth to w for the
// perspective division. Both planes scale with the radius, so small and large models use the depth
// range alike; radius 1 gives 0.01 and 30. The radius must be positive, or far would not lie
// beyond near.
Matrix ProjectionMatrix(float radius) {
  const float nearZ = std::max(0.001f, 0.01f * radius);
  const float farZ = 30.0f * radius;
  Matrix m{};
  m.m[0][0] = m.m[1][1] = 2.4142134f;  // 45 degrees at aspect 1
  m.m[2][2] = farZ / (farZ - nearZ);
  m.m[2][3] = 1.0f;
  m.m[3][2] = -nearZ * farZ / (farZ - nearZ);
  return m;
}

// ps_3_0 allows a loop of up to 255 turns with texture reads inside; the taps come from a
// texture so the loop body stays one form for every compiler.
const char* const kSilhouetteSource = R"(sampler2D scene : register(s0);
sampler2D taps : register(s1);
float4 info : register(c0);
float hash(float2 q) { return frac(sin(dot(q, float2(127.1, 311.7))) * 43758.5453123); }
float noise(float2 x) {
  float2 i = floor(x);
  float2 f = frac(x);
  float2 w = f * f * (3.0 - 2.0 * f);
  float a = hash(i);
  float b = hash(i + float2(1.0, 0.0));
  float c = hash(i + float2(0.0, 1.0));
  float d = hash(i + float2(1.0, 1.0));
  return lerp(lerp(a, b, w.x), lerp(c, d, w.x), w.y);
}
float4 main(float2 uv : TEXCOORD0) : COLOR0 {
  float4 c = tex2Dlod(scene, float4(uv, 0.0, 0.0));
  if (c.a > 0.0) return float4(c.rgb / max(c.a, 0.0001), c.a);
  float dist = 1000000.0;
  [loop] for (int i = 0; i < 96; i++) {
    float4 tap = tex2Dlod(taps, float4((i + 0.5) / 96.0, 0.5, 0.0, 0.0));
    float2 p = uv + tap.xy;
    float inside = step(0.0, p.x) * step(p.x, 1.0) * step(0.0, p.y) * step(p.y, 1.0);
    float covered = step(0.5001, tex2Dlod(scene, float4(p, 0.0, 0.0)).a);
    if (inside * covered > 0.5) dist = min(dist, tap.z);
  }
  if (dist > 99999.0) return float4(0.0, 0.0, 0.0, 0.0);
  float2 px = uv * info.xy;
  float breathe = noise(float2(px.x, info.y - px.y) / 55.0 + float2(info.z * 0.62, -info.z * 0.37));
  float edge = 5.4 * (0.68 + 1.35 * breathe);
  float t = saturate((dist - (edge - 0.9)) / 1.8);
  float ink = 1.0 - t * t * (3.0 - 2.0 * t);
  return float4(0.0, 0.0, 0.0, ink >= 0.02 ? ink : 0.0);
}
)";

// The same shader as the device's own instructions, for a compiler that refuses the text
// (Wine 8's has no tex2Dlod, no sin and no loop attribute): assembled by the library the
// compiler comes in. The early return becomes a branch, the tap test a chain of selections,
// the loop a fixed repeat stepping the tap texture's coordinate; sin's argument is first
// brought into -pi..pi, which the instruction requires. c1 to c8 are its own numbers: the
// guards, the taps' first coordinate and step, the noise's scale and drift, the hash, the
// turn, the ink's edge, the usual small numbers and the hash's corner offsets.
const char* const kSilhouetteAssembly = R"asm(ps_3_0
def c1, 0.0001, 0.5001, 1000000.0, 99999.0
def c2, 0.0052083335, 0.5, 0.0, 0.0
def c3, 0.010416667, 0.018181818, 0.62, -0.37
def c4, 127.1, 311.7, 43758.5453123, 0.0
def c5, 0.15915494, 0.5, 6.2831853, -3.1415927
def c6, 7.29, 2.772, 0.5555556, 0.02
def c7, 1.0, 0.0, 3.0, -2.0
def c8, 0.0, 127.1, 311.7, 438.8
defi i0, 96, 0, 0, 0
dcl_texcoord0 v0.xy
dcl_2d s0
dcl_2d s1
mov r0.xy, v0
mov r0.zw, c7.y
texldl r1, r0, s0
if_gt r1.w, c7.y
  max r2.x, r1.w, c1.x
  rcp r2.x, r2.x
  mul r17.xyz, r1, r2.x
  mov r17.w, r1.w
else
  mov r2.x, c1.z
  mov r3, c2
  rep i0
    texldl r4, r3, s1
    add r5.xy, v0, r4
    mov r5.zw, c7.y
    texldl r6, r5, s0
    add r6.x, r6.w, -c1.y
    min r7.x, r2.x, r4.z
    cmp r7.x, r6.x, r7.x, r2.x
    cmp r7.x, r5.x, r7.x, r2.x
    cmp r7.x, r5.y, r7.x, r2.x
    add r8.xy, c7.x, -r5
    cmp r7.x, r8.x, r7.x, r2.x
    cmp r2.x, r8.y, r7.x, r2.x
    add r3.x, r3.x, c3.x
  endrep
  mov r9.zw, c0
  mul r9.xy, v0, c0
  add r9.y, r9.w, -r9.y
  mul r9.xy, r9, c3.y
  mad r9.xy, r9.z, c3.zwzw, r9
  frc r10.xy, r9
  add r10.zw, r9.xyxy, -r10.xyxy
  mad r11.xy, r10, c7.w, c7.z
  mul r11.xy, r11, r10
  mul r11.xy, r11, r10
  mul r12.x, r10.z, c4.x
  mad r12.x, r10.w, c4.y, r12.x
  add r12, r12.x, c8
  mad r12, r12, c5.x, c5.y
  frc r12, r12
  mad r12, r12, c5.z, c5.w
  sincos r14.y, r12.x
  mov r15.x, r14.y
  sincos r14.y, r12.y
  mov r15.y, r14.y
  sincos r14.y, r12.z
  mov r15.z, r14.y
  sincos r14.y, r12.w
  mov r15.w, r14.y
  mul r15, r15, c4.z
  frc r15, r15
  add r16.xy, r15.ywww, -r15.xzzz
  mad r16.xy, r16, r11.x, r15.xzzz
  add r16.z, r16.y, -r16.x
  mad r16.x, r16.z, r11.y, r16.x
  mad r13.x, r16.x, c6.x, c6.y
  add r13.x, r2.x, -r13.x
  mul_sat r13.x, r13.x, c6.z
  mul r13.y, r13.x, r13.x
  mad r13.z, r13.x, c7.w, c7.z
  mad r13.w, -r13.y, r13.z, c7.x
  add r13.z, r13.w, -c6.w
  cmp r17.w, r13.z, r13.w, c7.y
  add r13.x, c1.w, -r2.x
  cmp r17.w, r13.x, r17.w, c7.y
  mov r17.xyz, c7.y
endif
mov oC0, r17
)asm";

namespace {

// Matches the shader's frac, negative input included: -0.25 gives 0.75, where a plain truncation
// would give -0.25.
float Fraction(float v) { return v - std::floor(v); }
// The constants must stay equal to those in both shader texts. The large factor magnifies tiny
// differences: a sine off by 0.00001 moves the product by about 0.44, so two sine implementations
// need not agree on the result.
float Hash(float x, float y) { return Fraction(std::sin(x * 127.1f + y * 311.7f) * 43758.5453123f); }

// Blends the hashes of the four surrounding lattice points. The weight 3f² - 2f³ is flat at both
// ends, so neighbouring cells join without a crease; a fraction of 0.25 weighs 0.15625.
float Noise(float x, float y) {
  const float ix = std::floor(x), iy = std::floor(y);
  const float fx = x - ix, fy = y - iy;
  const float wx = fx * fx * (3 - 2 * fx), wy = fy * fy * (3 - 2 * fy);
  const float a = Hash(ix, iy), b = Hash(ix + 1, iy), c = Hash(ix, iy + 1), d = Hash(ix + 1, iy + 1);
  const float top = a + (b - a) * wx, bottom = c + (d - c) * wx;
  return top + (bottom - top) * wy;
}

}  // namespace

// The processor's counterpart of the shader's loop. It keeps the smallest weighted distance among
// the covered taps, and 1e6 when there is none, which Ink takes as no outline. The table is built
// anew on each call.
float TapDistance(SceneAlpha sceneAlpha, void* context, int x, int y) {
  float taps[kTaps][4];
  TapTable(taps);
  float distance = 1e6f;
  for (const auto& tap : taps) {
    // Undoes the table's division by kSide. The offset was a whole number of pixels, so the
    // rounding gives back exactly that number.
    const int px = x + static_cast<int>(std::lround(tap[0] * kSide));
    const int py = y + static_cast<int>(std::lround(tap[1] * kSide));
    // The same rule as the shader's inside test: a tap beyond the picture counts as uncovered. It
    // also keeps sceneAlpha from being asked for a pixel outside 0 to 511.
    if (px < 0 || py < 0 || px >= static_cast<int>(kSide) || py >= static_cast<int>(kSide)) continue;
    // The shader tests against 0.5001 instead, but for 8-bit alpha both draw the line at the same
    // place: 127 / 255 is uncovered and 128 / 255 is covered.
    if (sceneAlpha(context, px, py) > 0.5f) distance = std::min(distance, tap[2]);
  }
  return distance;
}

// Samples at the pixel's centre with y turned upwards, as the shader does. One noise cell is 55
// pixels wide, so as time grows the pattern drifts about 34 pixels a second to the left and 20
// upwards.
float Breathe(int x, int y, float time) {
  const float u = x + 0.5f, v = y + 0.5f;
  return Noise(u / 55.0f + time * 0.62f, (kSide - v) / 55.0f - time * 0.37f);
}

// Breathe moves the ink's edge between 3.672 and 10.962. Ink is full up to 0.9 before the edge and
// gone 0.9 after it; with breathe 0.5 the edge is 7.317, and that distance gives exactly half. The
// assembly holds the same sum multiplied out, 7.29 * breathe + 2.772 for edge - 0.9, so a change
// here belongs in both shader texts too.
float Ink(float distance, float breathe) {
  if (distance > 99999.0f) return 0.0f;
  const float edge = 5.4f * (0.68f + 1.35f * breathe);
  const float t = std::clamp((distance - (edge - 0.9f)) / 1.8f, 0.0f, 1.0f);
  const float ink = 1 - t * t * (3 - 2 * t);
  // Cuts the faint tail of the fade to true zero: t = 0.9 gives 0.028 and stays, t = 0.95 gives
  // about 0.007 and becomes 0.
  return ink >= 0.02f ? ink : 0.0f;
}

// Meant for uncovered pixels only, and it does not check that: where the scene's own alpha is
// above 0 the shader returns the scene's colour and never gets to the ink.
float InkAlpha(SceneAlpha sceneAlpha, void* context, int x, int y, float time) {
  return Ink(TapDistance(sceneAlpha, context, x, y), Breathe(x, y, time));
}

// [SECTION] The scene pass

namespace {

// An existing texture is taken as it is, without comparing size, usage or format. Each slot must
// therefore be asked for with the same arguments every time, or be reset first.
bool Ensure(Com<Texture>& texture, Device& device, uint32_t width, uint32_t height, uint32_t usage, Format format,
            Pool pool) {
  if (!texture) texture.Reset(render::CreateTexture(device, width, height, 1, usage, format, pool));
  return static_cast<bool>(texture);
}

// Level 0 of a texture as render target 0, with the depth surface given (or none).
bool TargetLevel(Device& device, Texture* texture, uint32_t targets, Surface* depth) {
  Com<Surface> level(render::SurfaceLevel(texture, 0));
  if (!level) return false;
  // The old depth surface goes first because Direct3D 9 wants depth and target to fit each other,
  // and the one still bound may be smaller than the new target.
  render::SetDepthStencil(device, nullptr);
  // Starts at 1 because Direct3D 9 does not allow target 0 to be empty. Targets left bound from
  // the game's own drawing would otherwise stay part of this pass.
  for (uint32_t i = 1; i < targets; ++i) render::SetRenderTarget(device, i, nullptr);
  // In Direct3D 9 this also sets the viewport to the whole new target; SilhouettePass depends on
  // that, as it sets no viewport itself.
  if (!render::SetRenderTarget(device, 0, level.Get())) return false;
  return !depth || render::SetDepthStencil(device, depth);
}

// The device arrives with whatever the game last set, so everything the fixed-function pass
// depends on is stated here. SilhouettePass changes only some of it and relies on the rest, such
// as no culling, no fog and full colour writes.
void SetSceneStates(Device& device) {
  // With the separate alpha blend, a layer of alpha 0.5 on the empty target leaves alpha 0.5, and
  // a second one 0.5 + 0.5 * 0.5 = 0.75. The alpha test drops pixels of alpha 8 or less out of
  // 255, so they write neither depth nor coverage.
  const std::pair<RenderState, uint32_t> states[] = {
      {RenderState::ZEnable, 1},
      {RenderState::ZWriteEnable, 1},
      {RenderState::ZFunc, Compare::LessEqual},
      {RenderState::CullMode, Cull::None},
      {RenderState::FillMode, Fill::Solid},
      {RenderState::FogEnable, 0},
      {RenderState::ShadeMode, 2},  // Gouraud
      {RenderState::StencilEnable, 0},
      {RenderState::ScissorTestEnable, 0},
      {RenderState::ClipPlaneEnable, 0},
      {RenderState::AlphaBlendEnable, 1},
      {RenderState::SrcBlend, Blend::SrcAlpha},
      {RenderState::DestBlend, Blend::InvSrcAlpha},
      {RenderState::BlendOp, BlendOperation::Add},
      // Alpha is blended on its own so the target's alpha is coverage: the outline pass
      // reads it, and it undoes the colour's premultiplication by it.
      {RenderState::SeparateAlphaBlendEnable, 1},
      {RenderState::SrcBlendAlpha, Blend::One},
      {RenderState::DestBlendAlpha, Blend::InvSrcAlpha},
      {RenderState::BlendOpAlpha, BlendOperation::Add},
      {RenderState::ColorWriteEnable, ColourWrite::All},
      {RenderState::AlphaTestEnable, 1},
      {RenderState::AlphaFunc, Compare::Greater},
      {RenderState::AlphaRef, 8},
      {RenderState::Lighting, 1},
      {RenderState::NormalizeNormals, 1},
      {RenderState::Ambient, 0x00909090},
      {RenderState::ColorVertex, 1},
      {RenderState::DiffuseMaterialSource, 1},  // the vertex colour
      {RenderState::AmbientMaterialSource, 1},
      {RenderState::EmissiveMaterialSource, 0},  // the material
      {RenderState::SpecularMaterialSource, 0},
      {RenderState::SpecularEnable, 0},
      {RenderState::VertexBlend, 0},
      {RenderState::IndexedVertexBlendEnable, 0},
      {RenderState::SrgbWriteEnable, 0},
      {RenderState::DepthBias, 0},
      {RenderState::SlopeScaleDepthBias, 0},
  };
  for (const auto& [state, value] : states) render::SetRenderState(device, state, value);

  const Light light{{0.7f, 0.7f, 0.7f, 1.0f}, {-0.4f, 0.6f, -0.7f}};
  render::SetLight(device, 0, light);
  render::EnableLight(device, 0, true);
  // Lights the game left on would otherwise add to the preview's own.
  for (uint32_t i = 1; i < 8; ++i) render::EnableLight(device, i, false);
  const Material material{{1, 1, 1, 1}, {1, 1, 1, 1}, {0, 0, 0, 0}, {0, 0, 0, 0}, 0.0f};
  render::SetMaterial(device, material);

  // A disabled stage ends the chain, so the result of stage 0 is the pixel's colour.
  render::SetStageState(device, 1, StageState::ColorOp, StageOp::Disable);
  render::SetStageState(device, 1, StageState::AlphaOp, StageOp::Disable);
  render::SetStageState(device, 0, StageState::TexCoordIndex, 0);
  // Keeps a texture matrix left by the game from moving the model's coordinates.
  render::SetStageState(device, 0, StageState::TextureTransformFlags, 0);
  render::SetStageState(device, 0, StageState::ResultArg, StageArg::Current);
  render::SetSamplerState(device, 0, SamplerState::MinFilter, Filter::Linear);
  render::SetSamplerState(device, 0, SamplerState::MagFilter, Filter::Linear);
  render::SetSamplerState(device, 0, SamplerState::MipFilter, Filter::None);
  render::SetSamplerState(device, 0, SamplerState::AddressU, Address::Wrap);
  render::SetSamplerState(device, 0, SamplerState::AddressV, Address::Wrap);
  render::SetSamplerState(device, 0, SamplerState::SrgbTexture, 0);
  render::SetSamplerState(device, 0, SamplerState::MaxMipLevel, 0);
  render::SetSamplerState(device, 0, SamplerState::MipMapLodBias, 0);
}

// One pass over the batches of one kind; false when any draw failed (the rest still draw).
bool DrawPass(Device& device, const preview::PreviewBatch* batches, uint32_t count, bool translucent) {
  bool drawn = true;
  // Batches are drawn in the order given, without sorting by depth, so the caller's order decides
  // how translucent ones blend over each other.
  for (uint32_t b = 0; b < count; ++b) {
    const preview::PreviewBatch& batch = batches[b];
    if (batch.translucent != translucent || batch.vertices.empty()) continue;
    render::SetTexture(device, 0, batch.texture);
    // Without a texture the lit vertex colour is passed on alone; with one, the two are
    // multiplied, alpha included.
    const uint32_t op = batch.texture ? StageOp::Modulate : StageOp::SelectArg2;
    render::SetStageState(device, 0, StageState::ColorOp, op);
    render::SetStageState(device, 0, StageState::ColorArg1, StageArg::Texture);
    render::SetStageState(device, 0, StageState::ColorArg2, StageArg::Diffuse);
    render::SetStageState(device, 0, StageState::AlphaOp, op);
    render::SetStageState(device, 0, StageState::AlphaArg1, StageArg::Texture);
    render::SetStageState(device, 0, StageState::AlphaArg2, StageArg::Diffuse);
    // Drops the vertices of an unfinished last triangle: 100 become 99.
    const uint32_t total = static_cast<uint32_t>(batch.vertices.size()) / 3 * 3;
    for (uint32_t first = 0; first < total; first += kChunkVertices) {
      // kChunkVertices is a multiple of 3, so no triangle is split between two calls: 69999
      // vertices go out as 30000, 30000 and 9999.
      const uint32_t n = std::min(kChunkVertices, total - first);
      if (!render::DrawUp(device, Primitive::TriangleList, n / 3, &batch.vertices[first], sizeof(preview::PreviewVertex))) {
        drawn = false;
      }
    }
  }
  return drawn;
}

bool ScenePass(Device& device, const preview::PreviewBatch* batches, uint32_t count, const RenderParams& params,
               uint32_t targets) {
  if (!Ensure(g.sceneTarget, device, kSide, kSide, Usage::RenderTarget, Format::A8R8G8B8, Pool::Default)) return false;
  // Must be at least as large as the colour target; both take their size from kSide.
  if (!g.sceneDepth) g.sceneDepth.Reset(render::CreateDepthStencil(device, kSide, kSide, Format::D16, 0, 0, false));
  if (!g.sceneDepth) return false;
  if (!TargetLevel(device, g.sceneTarget.Get(), targets, g.sceneDepth.Get())) return false;
  render::SetViewport(device, {0, 0, kSide, kSide, 0.0f, 1.0f});
  // Has to follow the target and the viewport, since it clears the bound target within the
  // viewport. Colour 0 includes alpha 0, which the silhouette pass reads as uncovered, and depth 1
  // is the far plane.
  render::Clear(device, ClearFlag::Target | ClearFlag::ZBuffer, 0, 1.0f, 0);
  render::SetVertexShader(device, nullptr);
  // With both shaders null the fixed-function pipeline runs, which the lights, material and
  // transforms set below need.
  render::SetPixelShader(device, nullptr);
  // Must describe PreviewVertex exactly: position, normal, diffuse colour and one pair of texture
  // coordinates, in that order.
  render::SetFvf(device, Fvf::Xyz | Fvf::Normal | Fvf::Diffuse | Fvf::Tex1);
  SetSceneStates(device);
  render::SetTransform(device, TransformKind::World, WorldMatrix(params.centre));
  // At zoom 1 the camera stands 3.1 radii away, where a sphere of that radius fits the 45-degree
  // view: its edge would touch at about 2.61 radii.
  render::SetTransform(device, TransformKind::View, ViewMatrix(params.yaw, params.pitch, 3.1f * params.radius * params.zoom));
  render::SetTransform(device, TransformKind::Projection, ProjectionMatrix(params.radius));
  // Both passes run even when one draw fails: the frame counts as failed, not the scene.
  const bool solid = DrawPass(device, batches, count, false);
  // Translucent triangles are still hidden by solid ones in front of them but no longer write
  // depth, so they do not cut each other out.
  render::SetRenderState(device, RenderState::ZWriteEnable, 0);
  const bool translucent = DrawPass(device, batches, count, true);
  return solid && translucent;
}

// [SECTION] The silhouette pass

// The compiled shader, else the assembled one; false with the messages on the standard error
// stream when both were refused (the next frame tries again).
bool EnsureShader(Device& device) {
  if (g.silhouette) return true;
  std::vector<uint8_t> code;
  std::string reason;
  if (!ShaderCompiler::CompileQuietly(kSilhouetteSource, "Atmosphere silhouette", "ps_3_0",
                                      ShaderCompiler::kOptimisationLevel3, code, reason)) {
    if (!reason.empty()) std::fprintf(stderr, "%s\n", reason.c_str());
    if (!ShaderCompiler::AssembleQuietly(kSilhouetteAssembly, "Atmosphere silhouette", code, reason)) {
      if (!reason.empty()) std::fprintf(stderr, "%s\n", reason.c_str());
      return false;
    }
  }
  // Either path leaves shader bytecode in code. No length is passed, because Direct3D 9 bytecode
  // carries its own end mark.
  g.silhouette.Reset(render::CreatePixelShader(device, code.data()));
  return static_cast<bool>(g.silhouette);
}

bool EnsureTaps(Device& device) {
  // A texture held here counts as filled, which is why a failed fill below must not leave one
  // behind.
  if (g.taps) return true;
  // One row of 96 texels, each four 32-bit floats, so a table row is one texel and the shader
  // reads its columns as x, y, z and w. Managed textures can be locked and outlive a device reset.
  if (!Ensure(g.taps, device, kTaps, 1, Usage::None, Format::A32B32G32R32F, Pool::Managed)) return false;
  float table[kTaps][4];
  TapTable(table);
  PixelLock lock;
  if (!lock.Level(g.taps.Get(), 0, Format::A32B32G32R32F, LockFlag::None) || !lock.CopyIn(table, sizeof table)) {
    g.taps.Reset();  // made again, and filled, on the next frame
    return false;
  }
  return true;
}

// Must run after ScenePass in the same Render: it samples that pass's target and inherits the
// states it does not set, among them the null vertex shader and sampler 0 without mipmaps.
bool SilhouettePass(Device& device, const RenderParams& params, uint32_t targets) {
  if (!EnsureShader(device)) return false;
  if (!Ensure(g.outputTarget, device, kSide, kSide, Usage::RenderTarget, Format::A8R8G8B8, Pool::Default)) return false;
  if (!TargetLevel(device, g.outputTarget.Get(), targets, nullptr)) return false;
  render::SetRenderState(device, RenderState::ZEnable, 0);
  render::SetRenderState(device, RenderState::ZWriteEnable, 0);
  // The target is not cleared, so the quad has to replace every pixel, transparent ones included.
  // An alpha test or blending would let the previous frame show through there.
  render::SetRenderState(device, RenderState::AlphaTestEnable, 0);
  render::SetRenderState(device, RenderState::AlphaBlendEnable, 0);
  render::SetRenderState(device, RenderState::Lighting, 0);
  render::SetPixelShader(device, g.silhouette.Get());
  render::SetTexture(device, 0, g.sceneTarget.Get());
  render::SetSamplerState(device, 0, SamplerState::AddressU, Address::Clamp);
  render::SetSamplerState(device, 0, SamplerState::AddressV, Address::Clamp);
  // The shader needs the alpha of single pixels; linear filtering would mix neighbours and soften
  // the coverage test.
  render::SetSamplerState(device, 0, SamplerState::MinFilter, Filter::Point);
  render::SetSamplerState(device, 0, SamplerState::MagFilter, Filter::Point);
  if (!EnsureTaps(device)) return false;
  render::SetTexture(device, 1, g.taps.Get());
  // Neighbouring texels are unrelated offsets, so a filtered mix of two would be a tap that is not
  // in the table.
  render::SetSamplerState(device, 1, SamplerState::MinFilter, Filter::Point);
  render::SetSamplerState(device, 1, SamplerState::MagFilter, Filter::Point);
  render::SetSamplerState(device, 1, SamplerState::MipFilter, Filter::None);
  render::SetSamplerState(device, 1, SamplerState::SrgbTexture, 0);
  // Register c0 of the shader: the picture's width and height, then the time that drives the
  // noise. The assembly's own constants start at c1.
  const float info[4] = {static_cast<float>(kSide), static_cast<float>(kSide), params.time, 0.0f};
  render::SetPixelConstants(device, 0, info, 1);
  // Positions are already in pixels, so the transforms set for the scene do not apply.
  render::SetFvf(device, Fvf::XyzRhw | Fvf::Tex1);
  // Half a pixel up and left: Direct3D 9 samples pixel centres at whole coordinates.
  const float quad[4][6] = {{-0.5f, -0.5f, 0, 1, 0, 0},
                            {kSide - 0.5f, -0.5f, 0, 1, 1, 0},
                            {-0.5f, kSide - 0.5f, 0, 1, 0, 1},
                            {kSide - 0.5f, kSide - 0.5f, 0, 1, 1, 1}};
  // Four vertices of six floats, 24 bytes each, make the two triangles. With the half-pixel shift,
  // pixel 0 gets the coordinate 0.5 / 512, the centre of the scene's first texel.
  return render::DrawUp(device, Primitive::TriangleStrip, 2, quad, sizeof quad[0]);
}

}  // namespace

// [SECTION] Render

bool Render(Device& device, const preview::PreviewBatch* batches, uint32_t count, const RenderParams& params) {
  if (g.device != device.native) {
    ReleaseDeviceObjects();
    g.device = device.native;
  }
  // Made before the first state change and alive until Render returns, so it spans every exit
  // below.
  DeviceStateGuard guard(device);
  if (!guard.Saved()) return false;
  if (!ScenePass(device, batches, count, params, guard.Targets())) return false;
  // Without a compiler there is no outline: the scene itself is the picture (the compiler
  // said so once in the log; no compile is tried each frame).
  g.withoutOutline = !ShaderCompiler::Available();
  // SilhouettePass is skipped, and OutputTexture now hands out the scene target.
  if (g.withoutOutline) return true;
  return SilhouettePass(device, params, guard.Targets());
}

}  // namespace PreviewRenderer
