// Index
//   [SECTION] The shader's text
//   [SECTION] Making it
//   [SECTION] Drawing a pass
#include "phone/shell/PhoneLightShader.h"

#include <string>
#include <vector>

#include "host/Log.h"
#include "render/ShaderCompiler.h"
#include "render/StateBlockGuard.h"

namespace PhoneLightShader {

// [SECTION] The shader's text
// Written for the compilers it meets, Wine's among them: every output channel is assigned on
// its own (a float4 built from parts of two vectors has come out wrong there), branches are
// blends by the pass's constant, and each texture is read once.
const char* const kText = R"hlsl(
sampler2D albedoMap : register(s0);
sampler2D normalMap : register(s1);
sampler2D materialMap : register(s2);
sampler2D environmentMap : register(s3);
float4 lightDirection : register(c0);
float4 sunColour : register(c1);
float4 ambientLight : register(c2);
float4 environment : register(c3);
float4 mode : register(c4);
float4 displayWindow : register(c5);
float4 handsetRect : register(c6);
float4 eye : register(c7);

float3 Fresnel(float3 f0, float3 f90, float c)
{
    float k = 1.0 - c;
    float k2 = k * k;
    return f0 + (f90 - f0) * (k2 * k2 * k);
}

float4 main(float2 uv : TEXCOORD0) : COLOR0
{
    float4 albedo = tex2D(albedoMap, uv);
    float2 nxy = tex2D(normalMap, uv).xy * 2.0 - 1.0;
    float3 n = normalize(float3(nxy.x, nxy.y, sqrt(saturate(1.0 - dot(nxy, nxy)))));
    float4 m = tex2D(materialMap, uv);

    float2 p = handsetRect.xy + uv * handsetRect.zw;
    float3 v = normalize(float3(eye.x - p.x, p.y - eye.y, eye.z));
    float3 l = normalize(lightDirection.xyz);
    float3 h = normalize(l + v);
    float ndl = saturate(dot(n, l));
    float ndv = saturate(dot(n, v));

    float power = exp2(1.0 + 12.0 * m.g);
    float3 f0 = lerp(float3(0.06, 0.06, 0.06), albedo.rgb, m.b);
    float3 sun = sunColour.rgb * sunColour.w;
    float3 glint = Fresnel(f0, float3(1.0, 1.0, 1.0), saturate(dot(h, v))) *
                   (pow(saturate(dot(n, h)), power) * min((power + 8.0) / 8.0, 40.0) * ndl * m.r);

    float3 r = reflect(-v, n);
    float2 liveUv = float2(0.5 - (uv.x - 0.5) * 0.34 - 0.4 * r.x, 0.5 + (uv.y - 0.5) * 0.62 - 0.5 * r.y);
    float2 studioUv = float2(0.5 + 0.5 * r.x + environment.x, 0.5 - 0.5 * r.y + environment.y);
    float live = environment.w;
    float3 seen = tex2D(environmentMap, lerp(studioUv, liveUv, live)).rgb;
    float3 surroundings = seen * lerp(ambientLight.rgb + 0.6 * sun, float3(1.0, 1.0, 1.0), live);
    surroundings = lerp(ambientLight.rgb, surroundings, m.g);
    float3 fe = Fresnel(f0, max(float3(m.g, m.g, m.g), f0), ndv);

    float faint = lerp(1.0, 0.3, mode.x);
    float3 shine = glint * sun + fe * surroundings * (m.a * environment.z * (1.0 + 1.5 * (1.0 - m.b)) * faint);
    shine = 1.0 - exp(-shine);

    float3 diffuse = (1.0 - fe) * (1.0 - m.b) * albedo.rgb * (ambientLight.rgb + sun * ndl);
    float3 bodyColour = saturate(diffuse + shine);

    float2 span = displayWindow.zw - displayWindow.xy;
    float2 within = step(displayWindow.xy, uv) * step(uv, displayWindow.zw);
    float inside = within.x * within.y;
    float2 pt = (uv - displayWindow.xy) / span * float2(320.0, 480.0);
    float2 shift = float2(-v.x, v.y) / max(v.z, 0.2) * 6.0;
    float2 lo = pt - max(shift, 0.0);
    float2 hi = float2(320.0, 480.0) - pt - max(-shift, 0.0);
    float edge = min(min(lo.x, lo.y), min(hi.x, hi.y));
    float cover = lerp(0.55, 1.0, saturate(edge / 1.5)) * saturate(edge + 1.0);
    float perPoint = handsetRect.z * span.x / 320.0;
    float2 f = abs(frac(pt) - 0.5) * 2.0;
    float grid = 1.0 - 0.1 * saturate((perPoint - 2.0) / 2.0) * saturate(4.0 * max(f.x, f.y) - 3.0);
    float3 displayColour = saturate(shine * inside);
    float displayAlpha = lerp(1.0, cover * grid, inside);

    float3 colour = lerp(bodyColour, displayColour, mode.x);
    float alpha = lerp(albedo.a, displayAlpha, mode.x);
    float4 result;
    result.r = colour.r;
    result.g = colour.g;
    result.b = colour.b;
    result.a = alpha;
    return result;
}
)hlsl";

// The same formula as the device's own instructions, for where no compiler at hand makes the
// HLSL (Wine 8's has no tex2D): assembled by the library the compiler comes in. Pixel shader
// 3.0, since its 130-odd instructions do not fit 2.0's 64 arithmetic slots. Constants c20 to
// c26 are its own numbers; the registers hold, in order, the albedo, the normal, the
// material, the eye and light directions, the four dot products, the power, f0, the sun, the
// glint, the reflection, the surroundings, fe, the shine, the body's colour and the display's.
const char* const kAssembly = R"asm(ps_3_0
def c20, 2.0, -1.0, 1.0, 0.0
def c21, 0.06, 12.0, 0.125, 40.0
def c22, 0.5, -0.34, 0.62, -0.4
def c23, 0.6, 1.5, -0.7, -1.442695
def c24, 320.0, 480.0, 0.2, 6.0
def c25, 0.55, 0.6666667, -0.1, -3.0
def c26, 0.003125, 4.0, 0.45, 1.0
dcl_texcoord0 v0.xy
dcl_2d s0
dcl_2d s1
dcl_2d s2
dcl_2d s3
// albedo r0, normal r3, material r2
texld r0, v0, s0
texld r1, v0, s1
mad r1.xy, r1, c20.x, c20.y
dp2add_sat r1.w, r1, -r1, c20.z
rsq r1.z, r1.w
rcp r1.z, r1.z
nrm r3.xyz, r1
texld r2, v0, s2
// the eye's direction r6, the light's r7, halfway r9
mov r5, c6
mad r4.xy, v0, r5.zwzw, r5
mov r5, c7
add r5.x, r5.x, -r4.x
add r5.y, r4.y, -r5.y
nrm r6.xyz, r5
mov r7, c0
nrm r8.xyz, r7
mov r7.xyz, r8
add r8.xyz, r7, r6
nrm r9.xyz, r8
// r10: n.l, n.v, h.v, n.h
dp3_sat r10.x, r3, r7
dp3_sat r10.y, r3, r6
dp3_sat r10.z, r9, r6
dp3_sat r10.w, r3, r9
// power r11.x, f0 r12, sun r13
mad r11.x, r2.y, c21.y, c20.z
exp r11.x, r11.x
lrp r12.xyz, r2.z, r0, c21.x
mov r13, c1
mul r13.xyz, r13, r13.w
// the glint: Fresnel(f0, 1, h.v) * pow(n.h, power) * min((power + 8) / 8, 40) * n.l * gloss
add r14.x, c20.z, -r10.z
mul r14.y, r14.x, r14.x
mul r14.y, r14.y, r14.y
mul r14.x, r14.y, r14.x
add r15.xyz, c20.z, -r12
mad r15.xyz, r15, r14.x, r12
pow r16.x, r10.w, r11.x
mad r16.y, r11.x, c21.z, c20.z
min r16.y, r16.y, c21.w
mul r16.x, r16.x, r16.y
mul r16.x, r16.x, r10.x
mul r16.x, r16.x, r2.x
mul r15.xyz, r15, r16.x
// the reflection r17 = 2 (n.v) n - v (n.v unclamped)
dp3 r17.w, r3, r6
add r17.w, r17.w, r17.w
mad r17.xyz, r3, r17.w, -r6
// where the surroundings are read: the studio's place or the live view's, by c3.w
mad r18.x, r17.x, c22.x, c22.x
add r18.x, r18.x, c3.x
mad r18.y, r17.y, -c22.x, c22.x
add r18.y, r18.y, c3.y
add r19.xy, v0, -c22.x
mad r19.x, r19.x, c22.y, c22.x
mad r19.x, r17.x, c22.w, r19.x
mad r19.y, r19.y, c22.z, c22.x
mad r19.y, r17.y, -c22.x, r19.y
lrp r20.xy, c3.w, r19, r18
texld r21, r20, s3
// surroundings r22
mov r23, c2
mad r24.xyz, r13, c23.x, r23
lrp r25.xyz, c3.w, c20.z, r24
mul r22.xyz, r21, r25
lrp r24.xyz, r2.y, r22, r23
mov r22.xyz, r24
// fe r26 = Fresnel(f0, max(smoothness, f0), n.v)
max r26.xyz, r12, r2.y
add r26.xyz, r26, -r12
add r14.x, c20.z, -r10.y
mul r14.y, r14.x, r14.x
mul r14.y, r14.y, r14.y
mul r14.x, r14.y, r14.x
mad r26.xyz, r26, r14.x, r12
// shine r27 = 1 - exp(-(glint sun + fe surroundings (mirror c3.z (1 + 1.5 (1 - metal)) faint)))
mad r28.x, c4.x, c23.z, c20.z
add r28.y, c20.z, -r2.z
mad r28.y, r28.y, c23.y, c20.z
mul r28.y, r28.y, r2.w
mul r28.y, r28.y, c3.z
mul r28.y, r28.y, r28.x
mul r29.xyz, r26, r22
mul r29.xyz, r29, r28.y
mad r29.xyz, r15, r13, r29
mul r29.xyz, r29, c23.w
exp r27.x, r29.x
exp r27.y, r29.y
exp r27.z, r29.z
add r27.xyz, c20.z, -r27
// the body: saturate((1 - fe) (1 - metal) albedo (ambient + sun n.l) + shine)
mad r30.xyz, r13, r10.x, r23
mul r30.xyz, r30, r0
add r31.xyz, c20.z, -r26
mul r30.xyz, r30, r31
add r28.z, c20.z, -r2.z
mul r30.xyz, r30, r28.z
add_sat r30.xyz, r30, r27
// the display: inside its window, the print's shadow moving with the eye, the grid
mov r5, c5
add r4.xy, r5.zwzw, -r5
add r1.xy, v0, -r5
cmp r1.xy, r1, c20.z, c20.w
add r1.zw, r5, -v0.xyxy
cmp r1.zw, r1, c20.z, c20.w
mul r1.x, r1.x, r1.y
mul r1.x, r1.x, r1.z
mul r1.x, r1.x, r1.w
add r8.xy, v0, -r5
rcp r8.z, r4.x
rcp r8.w, r4.y
mul r8.xy, r8, r8.zwzw
mul r8.xy, r8, c24
max r9.x, r6.z, c24.z
rcp r9.x, r9.x
mul r9.y, r9.x, c24.w
mul r9.z, -r6.x, r9.y
mul r9.w, r6.y, r9.y
max r11.yz, r9.zzww, c20.w
add r11.yz, r8.xxyw, -r11
max r14.zw, -r9, c20.w
add r14.zw, c24.xxxy, -r14
add r14.zw, r14, -r8.xxxy
min r11.y, r11.y, r11.z
min r11.z, r14.z, r14.w
min r11.y, r11.y, r11.z
mul_sat r11.z, r11.y, c25.y
mad r11.z, r11.z, c26.z, c25.x
add_sat r11.w, r11.y, c20.z
mul r11.z, r11.z, r11.w
mul r16.z, c6.z, r4.x
mul r16.z, r16.z, c26.x
add r16.z, r16.z, c20.y
add r16.z, r16.z, c20.y
mul_sat r16.z, r16.z, c22.x
frc r16.xy, r8
add r16.xy, r16, -c22.x
abs r16.xy, r16
add r16.xy, r16, r16
max r16.x, r16.x, r16.y
mad_sat r16.x, r16.x, c26.y, c25.w
mul r16.x, r16.x, r16.z
mad r16.x, r16.x, c25.z, c20.z
mul_sat r31.xyz, r27, r1.x
mul r11.z, r11.z, r16.x
lrp r31.w, r1.x, r11.z, c20.z
// the pass's colour by c4.x
lrp r0.xyz, c4.x, r31, r30
lrp r0.w, c4.x, r31.w, r0.w
mov oC0, r0
)asm";

// [SECTION] Making it

render::PixelShader* Create(render::Device& device) {
  // Both a device with nothing native behind it and a run without a compiler library end in null.
  // That is an ordinary answer: Draw returns false for a null shader before it touches the device.
  if (!device.native || !ShaderCompiler::Available()) {
    Log::Print("phone: no shader compiler - the handset is lit plainly");
    return nullptr;
  }
  // All the attempts below share these two: the one that succeeds leaves its bytecode in code, and
  // one that fails leaves its text in reason for the log line.
  std::vector<uint8_t> code;
  std::string reason;
  // The first profile that compiles wins. A compiler that counts more arithmetic instructions than
  // ps_2_0 allows refuses that one, and the loop goes on to ps_2_a and then ps_2_b with the same
  // text.
  for (const char* profile : kProfiles) {
    if (!ShaderCompiler::CompileQuietly(kText, kSourceName, profile, 0, code, reason)) {
      Log::Print("phone: the lighting shader did not compile for %s: %s", profile, reason.c_str());
      // Only a failed compile moves on to the next profile. Once all three have failed, the loop
      // runs out and control falls through to the assembly text.
      continue;
    }
    // Only the start of the bytecode is passed: a Direct3D 9 shader carries its own end token, so
    // no length goes with it.
    render::PixelShader* shader = render::CreatePixelShader(device, code.data());
    // A refusal by the device is final, unlike a failed compile: neither the remaining profiles
    // nor the assembly are tried after it.
    if (!shader) {
      Log::Print("phone: the device would not take the lighting shader as %s", profile);
      return nullptr;
    }
    Log::Print("phone: handset lighting shader ready (%s)", profile);
    return shader;
  }
  // The second try: the formula written as instructions.
  if (!ShaderCompiler::AssembleQuietly(kAssembly, kSourceName, code, reason)) {
    Log::Print("phone: the lighting shader did not assemble: %s", reason.c_str());
    return nullptr;
  }
  // The assembled code needs a device with pixel shader 3.0. One without it gives null here, and
  // that null goes to the caller as it is, with the matching log line.
  render::PixelShader* shader = render::CreatePixelShader(device, code.data());
  Log::Print(shader ? "phone: handset lighting shader ready (assembled ps_3_0)"
                    : "phone: the device would not take the assembled lighting shader");
  return shader;
}

// [SECTION] Drawing a pass

namespace {

namespace Address = render::Address;
namespace Filter = render::Filter;
using render::RenderState;
using render::SamplerState;

// The layout has to match the vertex format set in Draw: four floats of position, then one pair of
// texture coordinates, 24 bytes in all, with the struct's size passed as the stride. The positions
// are already target pixels, and an rhw of 1 makes u and v run evenly across the quad. A field
// added or moved here needs the format changed with it.
struct Vertex {  // XyzRhw | Tex1
  float x, y, z, rhw;
  float u, v;
};

// Sets a texture together with its filters and addressing, so what the game left in these states
// does not show in the handset. The stage number is the s register of both shader texts. Mip
// filter and U addressing are parameters because the environment picture needs other values than
// the three body maps.
void Sampler(render::Device& device, uint32_t stage, render::Texture* texture, uint32_t mip, uint32_t addressU) {
  render::SetTexture(device, stage, texture);
  render::SetSamplerState(device, stage, SamplerState::MinFilter, Filter::Linear);
  render::SetSamplerState(device, stage, SamplerState::MagFilter, Filter::Linear);
  render::SetSamplerState(device, stage, SamplerState::MipFilter, mip);
  render::SetSamplerState(device, stage, SamplerState::AddressU, addressU);
  // V is clamped even where U wraps: the studio picture joins left to right but not top to bottom.
  // With a reflection of y = -1 and a shift of 0.1, v becomes 0.5 + 0.5 + 0.1 = 1.1 and reads the
  // bottom row, not the top one.
  render::SetSamplerState(device, stage, SamplerState::AddressV, Address::Clamp);
}

}  // namespace

// Both passes use the same shader and quad; only the blend factors and the constant c4.x tell them
// apart. The body pass has to come before the screen is painted and the display pass after it,
// since the latter multiplies what already lies on the target. Each call captures and restores the
// states for itself, so other drawing may come between them.
bool Draw(render::Device& device, render::PixelShader* shader, const Textures& textures, bool displayPass,
          const Rect& rect, const PhoneHud::LightRecord& light, float targetWidth, float targetHeight) {
  // All four textures are required in either pass: the shader picks the pass by blending with a
  // constant, not by branching, so it samples every map each time.
  if (!shader || !textures.albedo || !textures.normals || !textures.material || !textures.environment) return false;
  // The guard puts the states back when it goes out of scope, on every return below. If the
  // capture failed there would be nothing to restore from, so the function leaves before its first
  // change.
  StateBlockGuard guard(device);
  if (!guard.Captured()) return false;

  render::SetVertexShader(device, nullptr);
  render::SetPixelShader(device, shader);
  render::SetFvf(device, render::Fvf::XyzRhw | render::Fvf::Tex1);
  // The handset lies flat on top of the picture: with the depth test off nothing in the scene can
  // hide it, and with depth writes off the depth buffer stays as the game left it.
  render::SetRenderState(device, RenderState::ZEnable, 0);
  render::SetRenderState(device, RenderState::ZWriteEnable, 0);
  // An alpha test left on by the game could discard pixels of low alpha. In the display pass those
  // are the darkest part of the print's shadow, so the shadow would show holes.
  render::SetRenderState(device, RenderState::AlphaTestEnable, 0);
  render::SetRenderState(device, RenderState::CullMode, render::Cull::None);
  render::SetRenderState(device, RenderState::FogEnable, 0);
  render::SetRenderState(device, RenderState::AlphaBlendEnable, 1);
  // The body lies over the game; the display pass adds its glint and darkens what is under
  // it by its alpha.
  render::SetRenderState(device, RenderState::SrcBlend, displayPass ? render::Blend::One : render::Blend::SrcAlpha);
  // The display pass gives shine + alpha * painted: a shine of 0.1 and an alpha of 0.55 over a
  // white pixel make 0.65. Outside the display window the shader returns colour 0 and alpha 1,
  // which leaves the target unchanged, so the quad can cover the whole handset. The body pass is
  // ordinary blending by the outline's alpha.
  render::SetRenderState(device, RenderState::DestBlend,
                         displayPass ? render::Blend::SrcAlpha : render::Blend::InvSrcAlpha);

  Sampler(device, 0, textures.albedo, Filter::Linear, Address::Clamp);
  Sampler(device, 1, textures.normals, Filter::Linear, Address::Clamp);
  Sampler(device, 2, textures.material, Filter::Linear, Address::Clamp);
  // The studio picture runs round the handset; the live view is one picture with no mips.
  Sampler(device, 3, textures.environment, textures.liveMirror ? Filter::None : Filter::Linear,
          textures.liveMirror ? Address::Clamp : Address::Wrap);

  // Row n becomes register cn, in the order both shader texts use, so a row moved here must move
  // in both. The fourth float of the environment row is the live mirror switch, not the light
  // record's own value. The last row is the eye: on a 640 x 480 target it is (320, 240, 576).
  const float constants[8][4] = {
      {light.direction[0], light.direction[1], light.direction[2], light.direction[3]},
      {light.sun[0], light.sun[1], light.sun[2], light.sun[3]},
      {light.ambient[0], light.ambient[1], light.ambient[2], light.ambient[3]},
      {light.environment[0], light.environment[1], light.environment[2], textures.liveMirror ? 1.0f : 0.0f},
      {displayPass ? 1.0f : 0.0f, 0, 0, 0},
      {kDisplayWindow[0], kDisplayWindow[1], kDisplayWindow[2], kDisplayWindow[3]},
      {rect.left, rect.top, rect.width, rect.height},
      {targetWidth * 0.5f, targetHeight * 0.5f, targetHeight * 1.2f, 0},
  };
  // Eight registers from c0 are written. The assembly's own numbers begin at c20, so this upload
  // does not reach them.
  render::SetPixelConstants(device, 0, &constants[0][0], 8);

  // Pixel centres lie half a pixel in: the corners move back by half a pixel so texels land
  // on pixels.
  const float x0 = rect.left - 0.5f, y0 = rect.top - 0.5f;
  // The far corner is measured from the shifted near one, so the size stays exact. A rectangle at
  // 100, 200 wide, runs from 99.5 to 299.5; the pixel at 100 then reads u = 0.5 / 200, the middle
  // of the first texel of a picture 200 wide.
  const float x1 = x0 + rect.width, y1 = y0 + rect.height;
  // Strip order: top left, top right, bottom left, bottom right. The shader works out its pixel
  // position from u, v and the rectangle in c6, not from these corners, so both must describe the
  // same rectangle or the light would fall wrongly.
  const Vertex quad[4] = {{x0, y0, 0, 1, 0, 0}, {x1, y0, 0, 1, 1, 0}, {x0, y1, 0, 1, 0, 1}, {x1, y1, 0, 1, 1, 1}};
  // The four vertices are read during the call, so they can live on the stack. False here means
  // the draw itself failed; the states are put back in that case too.
  return render::DrawUp(device, render::Primitive::TriangleStrip, 2, quad, sizeof(Vertex));
}

}  // namespace PhoneLightShader
