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

// [SECTION] Making it

render::PixelShader* Create(render::Device& device) {
  if (!device.native || !ShaderCompiler::Available()) {
    Log::Print("phone: no shader compiler - the handset is lit plainly");
    return nullptr;
  }
  std::vector<uint8_t> code;
  std::string reason;
  for (const char* profile : kProfiles) {
    if (!ShaderCompiler::CompileQuietly(kText, kSourceName, profile, 0, code, reason)) {
      Log::Print("phone: the lighting shader did not compile for %s: %s", profile, reason.c_str());
      continue;
    }
    render::PixelShader* shader = Render::CreatePixelShader(device, code.data());
    if (!shader) {
      Log::Print("phone: the device would not take the lighting shader as %s", profile);
      return nullptr;
    }
    Log::Print("phone: handset lighting shader ready (%s)", profile);
    return shader;
  }
  return nullptr;
}

// [SECTION] Drawing a pass

namespace {

namespace Address = render::Address;
namespace Filter = render::Filter;
using render::RenderState;
using render::SamplerState;

struct Vertex {  // XyzRhw | Tex1
  float x, y, z, rhw;
  float u, v;
};

void Sampler(render::Device& device, uint32_t stage, render::Texture* texture, uint32_t mip, uint32_t addressU) {
  Render::SetTexture(device, stage, texture);
  Render::SetSamplerState(device, stage, SamplerState::MinFilter, Filter::Linear);
  Render::SetSamplerState(device, stage, SamplerState::MagFilter, Filter::Linear);
  Render::SetSamplerState(device, stage, SamplerState::MipFilter, mip);
  Render::SetSamplerState(device, stage, SamplerState::AddressU, addressU);
  Render::SetSamplerState(device, stage, SamplerState::AddressV, Address::Clamp);
}

}  // namespace

bool Draw(render::Device& device, render::PixelShader* shader, const Textures& textures, bool displayPass,
          const Rect& rect, const PhoneHud::LightRecord& light, float targetWidth, float targetHeight) {
  if (!shader || !textures.albedo || !textures.normals || !textures.material || !textures.environment) return false;
  StateBlockGuard guard(device);
  if (!guard.Captured()) return false;

  Render::SetVertexShader(device, nullptr);
  Render::SetPixelShader(device, shader);
  Render::SetFvf(device, render::Fvf::XyzRhw | render::Fvf::Tex1);
  Render::SetRenderState(device, RenderState::ZEnable, 0);
  Render::SetRenderState(device, RenderState::ZWriteEnable, 0);
  Render::SetRenderState(device, RenderState::AlphaTestEnable, 0);
  Render::SetRenderState(device, RenderState::CullMode, render::Cull::None);
  Render::SetRenderState(device, RenderState::FogEnable, 0);
  Render::SetRenderState(device, RenderState::AlphaBlendEnable, 1);
  // The body lies over the game; the display pass adds its glint and darkens what is under
  // it by its alpha.
  Render::SetRenderState(device, RenderState::SrcBlend, displayPass ? render::Blend::One : render::Blend::SrcAlpha);
  Render::SetRenderState(device, RenderState::DestBlend,
                         displayPass ? render::Blend::SrcAlpha : render::Blend::InvSrcAlpha);

  Sampler(device, 0, textures.albedo, Filter::Linear, Address::Clamp);
  Sampler(device, 1, textures.normals, Filter::Linear, Address::Clamp);
  Sampler(device, 2, textures.material, Filter::Linear, Address::Clamp);
  // The studio picture runs round the handset; the live view is one picture with no mips.
  Sampler(device, 3, textures.environment, textures.liveMirror ? Filter::None : Filter::Linear,
          textures.liveMirror ? Address::Clamp : Address::Wrap);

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
  Render::SetPixelConstants(device, 0, &constants[0][0], 8);

  // Pixel centres lie half a pixel in: the corners move back by half a pixel so texels land
  // on pixels.
  const float x0 = rect.left - 0.5f, y0 = rect.top - 0.5f;
  const float x1 = x0 + rect.width, y1 = y0 + rect.height;
  const Vertex quad[4] = {{x0, y0, 0, 1, 0, 0}, {x1, y0, 0, 1, 1, 0}, {x0, y1, 0, 1, 0, 1}, {x1, y1, 0, 1, 1, 1}};
  return Render::DrawUp(device, render::Primitive::TriangleStrip, 2, quad, sizeof(Vertex));
}

}  // namespace PhoneLightShader
