// Index
//   [SECTION] The vertex program
//   [SECTION] The surface program
//   [SECTION] The ink outline
//   [SECTION] The transform
//   [SECTION] The ink's taps
//   [SECTION] The glass's wear
#include "phone/shell/Phone3DShaders.h"

#include <algorithm>
#include <cmath>

namespace Phone3DRenderer {

// [SECTION] The vertex program
// The model turned about its pivot, its display's middle on the centre, seen from an eye
// focal pixels before the display: a point nearer the eye is spread out by 1 / w. The depth
// is 1 / w mapped linearly between the model's nearest and farthest reach, so it is exact
// in perspective and two surfaces a hair apart keep their order.
const char* const kVertexShaderText = R"hlsl(
float4 rotation0 : register(c0);
float4 rotation1 : register(c1);
float4 rotation2 : register(c2);
float4 pivotScale : register(c3);
float4 relFocal : register(c4);
float4 centreTarget : register(c5);
float4 reach : register(c6);

struct VertexOut
{
    float4 position : POSITION;
    float3 normal : TEXCOORD0;
    float2 uv : TEXCOORD1;
};

VertexOut main(float3 position : POSITION, float3 normal : NORMAL, float2 uv : TEXCOORD0)
{
    VertexOut o;
    float3 p = position - pivotScale.xyz;
    float3 q = float3(dot(rotation0.xyz, p), dot(rotation1.xyz, p), dot(rotation2.xyz, p)) + relFocal.xyz;
    float ppu = pivotScale.w;
    float focal = relFocal.w;
    float w = (focal - q.y * ppu) / focal;
    float2 pixel = centreTarget.xy * w + float2(-q.x, -q.z) * ppu;
    float nearInverse = focal / (focal - reach.x);
    float farInverse = focal / (focal + reach.x);
    float zn = saturate((nearInverse - 1.0 / w) / (nearInverse - farInverse));
    o.position.x = 2.0 * pixel.x * centreTarget.z - w;
    o.position.y = w - 2.0 * pixel.y * centreTarget.w;
    o.position.z = zn * w;
    o.position.w = w;
    float3 n = float3(dot(rotation0.xyz, normal), dot(rotation1.xyz, normal), dot(rotation2.xyz, normal));
    o.normal = float3(-n.x, n.z, n.y);
    o.uv = uv;
    return o;
}
)hlsl";

// [SECTION] The surface program
// One program for every part, told which it is by c6: the glass lies flat and leans where
// something on it bends the light, the sun glints by gloss and smoothness, the surroundings
// (the studio picture or the live mirror view) are mirrored by Fresnel, scratches catch the
// sun on the glass, and the display shows the screen's picture under the black print's
// moving shadow, as LCD stripes when it is drawn big enough to see them. What lies on the
// glass (drops, cracks, blood) is laid over the front last.
const char* const kSurfaceShaderText = R"hlsl(
sampler2D slotMap : register(s0);
sampler2D environmentMap : register(s1);
sampler2D glassMap : register(s2);
sampler2D wearMap : register(s3);
sampler2D bendMap : register(s4);
float4 lightDirection : register(c0);
float4 sunColour : register(c1);
float4 ambientLight : register(c2);
float4 environment : register(c3);
float4 eye : register(c4);
float4 material : register(c5);
float4 part : register(c6);
float4 screenTarget : register(c8);
float4 axisRight : register(c9);
float4 axisUp : register(c10);
float4 axisOut : register(c11);
float4 screenOnFront : register(c12);
float4 wear : register(c13);
float4 liveWindow : register(c14);
float4 bend : register(c15);

float3 Fresnel(float3 f0, float3 f90, float c)
{
    float k = 1.0 - c;
    float k2 = k * k;
    return f0 + (f90 - f0) * (k2 * k2 * k);
}

// How much of [a, b] (display pixels across) the stripe k covers: stripes are thirds of a
// display pixel.
float StripeCover(float a, float b, float k)
{
    float upper = floor(b) + saturate(3.0 * frac(b) - k);
    float lower = floor(a) + saturate(3.0 * frac(a) - k);
    return (upper - lower) / 3.0;
}

// How much of [a, b] (display pixels down) the dark line filling the last third of each
// row covers.
float LineCover(float a, float b)
{
    float upper = floor(b) * 0.34 + max(frac(b) - 0.66, 0.0);
    float lower = floor(a) * 0.34 + max(frac(a) - 0.66, 0.0);
    return upper - lower;
}

float4 main(float3 normalIn : TEXCOORD0, float2 uv : TEXCOORD1, float2 pixel : VPOS) : COLOR0
{
    float isScreen = part.x;
    float isFront = part.w;
    float2 frontUv = lerp(uv, lerp(screenOnFront.xy, screenOnFront.zw, uv), isScreen);

    float3 n = normalize(normalIn);
    float flatGlass = isFront * step(0.3, dot(n, axisOut.xyz));
    n = normalize(lerp(n, axisOut.xyz, flatGlass));
    float4 bent = tex2D(bendMap, frontUv);
    float2 lean = (bent.rg - 0.5 * bent.a) * 2.0 * (bend.x * isFront);
    n = normalize(n + (axisRight.xyz * lean.x - axisUp.xyz * lean.y) * bend.z);
    float2 pictureUv = lerp(uv, saturate(uv - lean * bend.y), isScreen);
    float4 albedo = tex2D(slotMap, pictureUv);

    float3 v = normalize(float3(eye.x - pixel.x, pixel.y - eye.y, eye.z));
    float3 l = normalize(lightDirection.xyz);
    float3 h = normalize(l + v);
    float ndl = saturate(dot(n, l));
    float ndv = saturate(dot(n, v));
    float power = exp2(1.0 + 12.0 * material.y);
    float3 f0 = lerp(float3(0.06, 0.06, 0.06), albedo.rgb, material.z);
    float3 sun = sunColour.rgb * sunColour.w;
    float3 glint = Fresnel(f0, float3(1.0, 1.0, 1.0), saturate(dot(h, v))) *
                   (pow(saturate(dot(n, h)), power) * min((power + 8.0) / 8.0, 40.0) * ndl * material.x);

    float3 r = reflect(-v, n);
    float2 studioUv = float2(0.5 + 0.5 * r.x + environment.x, 0.5 - 0.5 * r.y + environment.y);
    float3 studio = tex2D(environmentMap, studioUv).rgb * (ambientLight.rgb + 0.6 * sun);
    float depth = max(r.z, 0.2);
    float2 liveUv = float2(0.5 - 0.5 * (r.x / depth) / liveWindow.x, 0.5 - 0.5 * (r.y / depth) / liveWindow.y);
    float3 liveMean = (tex2Dlod(environmentMap, float4(0.5, 0.5, 0.0, 0.0)).rgb +
                       tex2Dlod(environmentMap, float4(0.2, 0.3, 0.0, 0.0)).rgb +
                       tex2Dlod(environmentMap, float4(0.8, 0.3, 0.0, 0.0)).rgb +
                       tex2Dlod(environmentMap, float4(0.2, 0.7, 0.0, 0.0)).rgb +
                       tex2Dlod(environmentMap, float4(0.8, 0.7, 0.0, 0.0)).rgb) * 0.2;
    float2 away = abs(liveUv * 2.0 - 1.0);
    float insideLive = saturate((1.1 - max(away.x, away.y)) / 0.25);
    float3 live = lerp(liveMean, tex2D(environmentMap, saturate(liveUv)).rgb, insideLive);
    float3 surroundings = lerp(studio, live, environment.w);
    surroundings = lerp(ambientLight.rgb, surroundings, material.y);
    float3 fe = Fresnel(f0, max(material.yyy, f0), ndv);
    float3 shine = glint * sun + fe * surroundings * (material.w * environment.z * (1.0 + 1.5 * (1.0 - material.z)));
    shine = 1.0 - exp(-shine);

    float scratch = tex2D(wearMap, frontUv).r * (wear.x * isFront);
    float catchLight = pow(saturate(dot(n, h)), wear.y) * ndl;
    shine += scratch * (sun * (catchLight * wear.z) + (surroundings + 0.3 * ambientLight.rgb) * wear.w);

    float3 vl = float3(dot(v, axisRight.xyz), dot(v, axisUp.xyz), dot(v, axisOut.xyz));
    float2 pt = uv * float2(320.0, 480.0);
    float2 shift = float2(-vl.x, vl.y) / max(vl.z, 0.5) * 1.2;
    float2 lo = pt - max(shift, 0.0);
    float2 hi = float2(320.0, 480.0) - pt - max(-shift, 0.0);
    float edge = min(min(lo.x, lo.y), min(hi.x, hi.y));
    float cover = lerp(0.55, 1.0, saturate(edge / 1.5)) * saturate(edge + 1.0);

    float2 tc = uv * screenTarget.xy;
    float per = max(length(ddx(tc)), length(ddy(tc)));
    float big = saturate((0.75 - per) / 0.25);
    float span = max(per * 0.5, 0.001);
    float3 fine = (float3(1.0, 0.8, 0.8) * StripeCover(tc.x - span, tc.x + span, 0.0) +
                   float3(0.8, 1.0, 0.8) * StripeCover(tc.x - span, tc.x + span, 1.0) +
                   float3(0.8, 0.8, 1.0) * StripeCover(tc.x - span, tc.x + span, 2.0)) / (2.0 * span);
    fine *= 1.0 - 0.14 * LineCover(tc.y - span, tc.y + span) / (2.0 * span);
    float column = floor(pixel.x) - 3.0 * floor(floor(pixel.x) / 3.0);
    float row = floor(pixel.y) - 3.0 * floor(floor(pixel.y) / 3.0);
    float3 coarse = float3(1.0, 0.8, 0.8) * (1.0 - step(0.5, column)) +
                    float3(0.8, 1.0, 0.8) * (step(0.5, column) - step(1.5, column)) +
                    float3(0.8, 0.8, 1.0) * step(1.5, column);
    coarse *= 1.1 * lerp(1.0, 0.86, step(1.5, row));
    float3 stripe = lerp(coarse, fine, big);
    float3 picture = albedo.rgb * (part.y * cover) * lerp(float3(1.0, 1.0, 1.0), stripe, screenTarget.z) +
                     (1.0 - fe) * float3(0.039, 0.039, 0.047) * (ambientLight.rgb + sun * ndl);
    float3 screenColour = saturate(picture + shine);

    float3 diffuse = (1.0 - fe) * (1.0 - material.z) * albedo.rgb * (ambientLight.rgb + sun * ndl);
    float3 colour = lerp(saturate(diffuse + shine), screenColour, isScreen);

    float4 glass = tex2D(glassMap, frontUv);
    colour = lerp(colour, colour * (1.0 - glass.a) + glass.rgb, part.z);
    return float4(colour, 1.0);
}
)hlsl";

// [SECTION] The ink outline
// Over the phone's rectangle: the model (premultiplied by its coverage, the multisampled
// edge soft) laid over a hand-drawn line round it. The line's width breathes along the
// outline with a slowly drifting noise; its distance from the phone is the nearest of the
// taps that lands on the phone.
const char* const kInkShaderText = R"hlsl(
sampler2D modelMap : register(s0);
sampler2D tapsMap : register(s1);
float4 params : register(c0);
float4 inkColour : register(c1);

float Hash(float2 p)
{
    return frac(sin(dot(p, float2(127.1, 311.7))) * 43758.5453123);
}

float Noise(float2 p)
{
    float2 i = floor(p);
    float2 f = frac(p);
    float2 u = f * f * (3.0 - 2.0 * f);
    return lerp(lerp(Hash(i), Hash(i + float2(1.0, 0.0)), u.x), lerp(Hash(i + float2(0.0, 1.0)), Hash(i + float2(1.0, 1.0)), u.x), u.y);
}

float4 main(float2 uv : TEXCOORD0) : COLOR0
{
    float2 size = params.xy;
    float seconds = params.z;
    float scale = params.w;
    float4 source = tex2Dlod(modelMap, float4(uv, 0.0, 0.0));
    float a = source.a;
    float3 plain = source.rgb / max(a, 0.0001);
    if (a > 0.998)
        return float4(plain, 1.0);
    if (scale <= 0.0)
        return float4(plain, a);

    float distance = 100000.0;
    [loop] for (int i = 0; i < 96; i++)
    {
        float4 tap = tex2Dlod(tapsMap, float4((i + 0.5) / 96.0, 0.5, 0.0, 0.0));
        float2 at = uv + tap.xy * scale / size;
        float4 seen = tex2Dlod(modelMap, float4(at, 0.0, 0.0));
        if (all(at >= 0.0) && all(at <= 1.0) && seen.a > 0.5)
            distance = min(distance, tap.z * scale);
    }
    if (a > 0.0)
        distance = 0.0;
    if (distance > 99999.0)
        return float4(0.0, 0.0, 0.0, 0.0);

    float2 q = uv * size / scale;
    float b = Noise(float2(q.x, size.y / scale - q.y) / 55.0 + float2(0.62, -0.37) * seconds);
    float edge = 5.4 * scale * (0.68 + 1.35 * b);
    float u = saturate((distance - (edge - 0.9 * scale)) / (1.8 * scale));
    float ink = 1.0 - u * u * (3.0 - 2.0 * u);
    ink = ink < 0.02 ? 0.0 : ink;
    ink *= inkColour.a;
    float alpha = a + (1.0 - a) * ink;
    float3 colour = (source.rgb + (1.0 - a) * ink * inkColour.rgb) / max(alpha, 0.0001);
    return float4(colour, alpha);
}
)hlsl";

// [SECTION] The transform

VertexTransform BuildTransform(const HandsetPose& pose, const ModelMeasures& model, float targetWidth,
                               float targetHeight) {
  VertexTransform t;
  const float ct = std::cos(pose.turn), st = std::sin(pose.turn);
  const float cb = std::cos(pose.tilt), sb = std::sin(pose.tilt);
  const float cr = std::cos(pose.roll), sr = std::sin(pose.roll);
  const float rz[3][3] = {{ct, -st, 0}, {st, ct, 0}, {0, 0, 1}};
  const float rx[3][3] = {{1, 0, 0}, {0, cb, -sb}, {0, sb, cb}};
  const float ry[3][3] = {{cr, 0, sr}, {0, 1, 0}, {-sr, 0, cr}};
  float xz[3][3] = {};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      for (int k = 0; k < 3; ++k) xz[i][j] += rx[i][k] * rz[k][j];
    }
  }
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      for (int k = 0; k < 3; ++k) t.rotation[i][j] += ry[i][k] * xz[k][j];
    }
  }
  t.ppu = model.screenWidth > 0 ? pose.canvasWidth / model.screenWidth : 1.0f;
  for (int k = 0; k < 3; ++k) {
    t.pivot[k] = model.pivot[k];
    t.rel[k] = model.pivot[k] - model.screenMiddle[k];
  }
  // A display of no height would put the eye on it; one pixel away is as close as it gets.
  t.focal = std::max(pose.canvasHeight * 3.0f, 1.0f);
  t.centre[0] = pose.canvasWidth / 2 + pose.screenX + pose.shiftX - 0.5f;
  t.centre[1] = pose.canvasHeight / 2 + pose.screenY + pose.shiftY - 0.5f;
  t.reach = std::min(std::max(t.ppu * model.radius * 1.5f, 1.0f), t.focal * 0.8f);
  t.targetWidth = std::max(targetWidth, 1.0f);
  t.targetHeight = std::max(targetHeight, 1.0f);
  return t;
}

void VertexConstants(const VertexTransform& t, float out[7][4]) {
  for (int row = 0; row < 3; ++row) {
    for (int k = 0; k < 3; ++k) out[row][k] = t.rotation[row][k];
    out[row][3] = 0;
  }
  const float rest[4][4] = {{t.pivot[0], t.pivot[1], t.pivot[2], t.ppu},
                            {t.rel[0], t.rel[1], t.rel[2], t.focal},
                            {t.centre[0], t.centre[1], 1.0f / t.targetWidth, 1.0f / t.targetHeight},
                            {t.reach, 0, 0, 0}};
  for (int row = 0; row < 4; ++row) std::copy_n(rest[row], 4, out[3 + row]);
}

ProjectedPoint Project(const VertexTransform& t, const float position[3]) {
  float p[3], q[3];
  for (int k = 0; k < 3; ++k) p[k] = position[k] - t.pivot[k];
  for (int row = 0; row < 3; ++row) {
    q[row] = t.rotation[row][0] * p[0] + t.rotation[row][1] * p[1] + t.rotation[row][2] * p[2] + t.rel[row];
  }
  const float w = (t.focal - q[1] * t.ppu) / t.focal;
  const float nearInverse = t.focal / (t.focal - t.reach), farInverse = t.focal / (t.focal + t.reach);
  const float depth = std::clamp((nearInverse - 1.0f / w) / (nearInverse - farInverse), 0.0f, 1.0f);
  return {t.centre[0] - q[0] * t.ppu / w, t.centre[1] - q[2] * t.ppu / w, w, depth};
}

void ToViewer(const VertexTransform& t, const float direction[3], float out[3]) {
  float turned[3];
  for (int row = 0; row < 3; ++row) {
    turned[row] = t.rotation[row][0] * direction[0] + t.rotation[row][1] * direction[1] +
                  t.rotation[row][2] * direction[2];
  }
  out[0] = -turned[0];
  out[1] = turned[2];
  out[2] = turned[1];
}

// [SECTION] The ink's taps

void TapTable(float out[kTapCount][4]) {
  constexpr float kPi = 3.14159265358979f;
  for (int d = 0; d < 16; ++d) {
    const float angle = static_cast<float>(d) * kPi / 8, c = std::cos(angle), s = std::sin(angle);
    const float weight = std::max(0.25f, 1 + 0.3f * (-0.55f * c - 0.83f * s));
    for (int k = 1; k <= 6; ++k) {
      const float ring = static_cast<float>(k) / 6, r = 1 + 10.61f * ring * ring;
      float* texel = out[d * 6 + (k - 1)];
      texel[0] = std::round(r * c);
      texel[1] = std::round(-r * s);
      texel[2] = r / weight;
      texel[3] = 0;
    }
  }
}

// [SECTION] The glass's wear
namespace {

constexpr float kPi = 3.14159265358979f;
// The corners the wear gathers at, and the centres of the glass's rounded corners.
constexpr float kWearCorners[4][2] = {{40, 40}, {472, 40}, {40, 984}, {472, 984}};
constexpr float kRoundCentres[4][2] = {{65, 65}, {447, 65}, {65, 959}, {447, 959}};
constexpr float kRoundRadius = 58;

struct XorShift {
  uint32_t x;
  float Uniform() {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return static_cast<float>(x & 0xFFFFFF) * (1.0f / 16777216.0f);
  }
};

struct WearBuffer {
  std::vector<float> values = std::vector<float>(size_t{kWearWidth} * kWearHeight, 0.0f);
  float gain;

  // The four texels round (x, y), each by its bilinear weight, keep the larger value.
  void Splat(float x, float y, float value) {
    const float fx = x - 0.5f, fy = y - 0.5f;
    const float x0 = std::floor(fx), y0 = std::floor(fy);
    const float tx = fx - x0, ty = fy - y0;
    for (int k = 0; k < 4; ++k) {
      const int ix = static_cast<int>(x0) + (k & 1), iy = static_cast<int>(y0) + (k >> 1);
      if (ix < 0 || iy < 0 || ix >= static_cast<int>(kWearWidth) || iy >= static_cast<int>(kWearHeight)) continue;
      const float weight = ((k & 1) ? tx : 1 - tx) * ((k >> 1) ? ty : 1 - ty);
      float& texel = values[static_cast<size_t>(iy) * kWearWidth + static_cast<size_t>(ix)];
      texel = std::max(texel, value * weight * gain);
    }
  }
};

// A point distance from a corner, at an angle into the glass.
void FromCorner(int corner, float distance, float angle, float& x, float& y) {
  x = kWearCorners[corner][0] + std::cos(angle) * distance * ((corner == 1 || corner == 3) ? -1.0f : 1.0f);
  y = kWearCorners[corner][1] + std::sin(angle) * distance * (corner >= 2 ? -1.0f : 1.0f);
}

float Falloff(float u, float scale) { return -std::log(std::max(u, 0.0001f)) * scale; }

}  // namespace

bool InsideGlassShape(float x, float y) {
  if (!(x > 7 && x < 505 && y > 7 && y < 1017)) return false;
  const bool cornerX = x < kRoundCentres[0][0] || x > kRoundCentres[1][0];
  const bool cornerY = y < kRoundCentres[0][1] || y > kRoundCentres[2][1];
  if (!cornerX || !cornerY) return true;
  float nearest = 1e30f;
  for (const auto& c : kRoundCentres) nearest = std::min(nearest, std::hypot(x - c[0], y - c[1]));
  return nearest <= kRoundRadius;
}

std::vector<float> WearValues(float amount, uint32_t seed, bool strong) {
  amount = std::clamp(amount, 0.0f, 3.0f);
  XorShift random{seed ? seed : 1};
  WearBuffer wear;
  wear.gain = strong ? 1.6f : 1.0f;

  const int scratches = static_cast<int>((strong ? 240.0f : 150.0f) * amount);
  for (int s = 0; s < scratches; ++s) {
    float x, y;
    const float zone = random.Uniform();
    if (zone < 0.62f) {
      const int corner = static_cast<int>(4 * random.Uniform()) & 3;
      const float distance = Falloff(random.Uniform(), 48);
      FromCorner(corner, distance, random.Uniform() * kPi / 2, x, y);
    } else if (zone < 0.78f) {
      x = 20 + 472 * random.Uniform();
      const float e = Falloff(random.Uniform(), 30);
      y = random.Uniform() < 0.5f ? 20 + e : 1004 - e;
    } else {
      x = 512 * random.Uniform();
      y = 1024 * random.Uniform();
    }
    const bool deep = random.Uniform() < (strong ? 0.06f : 0.04f);
    const float lu = random.Uniform();
    const float length = strong ? (deep ? 50 + 110 * lu : 2.5f + 34 * std::pow(lu, 2.4f))
                                : (deep ? 40 + 80 * lu : 2 + 22 * std::pow(lu, 2.6f));
    const float bu = random.Uniform();
    const float brightness = strong ? (deep ? 0.22f + 0.25f * bu : 0.35f + 0.65f * bu)
                                    : (deep ? 0.15f + 0.2f * bu : 0.25f + 0.55f * bu);
    float heading = 2 * kPi * random.Uniform();
    const float bend = (random.Uniform() - 0.5f) * 0.012f;
    for (float t = 0; t <= length; t += 0.5f) {
      const float arc = std::max(0.0f, std::sin(kPi * t / std::max(1.0f, length)));
      const float value = std::sqrt(arc) * brightness * (0.75f + 0.25f * random.Uniform());
      if (InsideGlassShape(x, y)) wear.Splat(x, y, value);
      x += 0.5f * std::cos(heading);
      y += 0.5f * std::sin(heading);
      heading += bend;
    }
  }

  const int scuffs = static_cast<int>((strong ? 160.0f : 110.0f) * amount);
  for (int s = 0; s < scuffs; ++s) {
    const int corner = static_cast<int>(4 * random.Uniform()) & 3;
    const float distance = Falloff(random.Uniform(), 36);
    const float angle = random.Uniform() * kPi / 2;
    const float u = random.Uniform();
    const float brightness = strong ? 0.25f + 0.45f * u : 0.2f + 0.35f * u;
    float x, y;
    FromCorner(corner, distance, angle, x, y);
    if (InsideGlassShape(x, y)) wear.Splat(x, y, brightness);
  }

  const float cornerWear = std::min(amount, 1.0f) * (strong ? 0.07f : 0.05f);
  // The glass, its corners and their wear are mirror images across the middle of the
  // texture both ways (a texel's offsets from its quarter's corner are the mirrored texel's,
  // negated): the top left quarter is worked out and written into all four, a quarter of the
  // cost of every texel alone, and the same values. Each quarter's corner is its nearest.
  constexpr uint32_t kHalfWidth = kWearWidth / 2, kHalfHeight = kWearHeight / 2;
  const float* corner = kWearCorners[0];
  for (uint32_t iy = 0; iy < kHalfHeight; ++iy) {
    for (uint32_t ix = 0; ix < kHalfWidth; ++ix) {
      const float x = static_cast<float>(ix) + 0.5f, y = static_cast<float>(iy) + 0.5f;
      if (!InsideGlassShape(x, y)) continue;
      const float value = std::exp(-std::hypot(x - corner[0], y - corner[1]) / 55) * cornerWear;
      const size_t top = size_t{iy} * kWearWidth, bottom = size_t{kWearHeight - 1 - iy} * kWearWidth;
      for (const size_t at : {top + ix, top + (kWearWidth - 1 - ix), bottom + ix, bottom + (kWearWidth - 1 - ix)}) {
        wear.values[at] = std::max(wear.values[at], value);
      }
    }
  }
  return std::move(wear.values);
}

void WearLook(bool strong, float out[3]) {
  const float look[2][3] = {{16, 0.6f, 0.07f}, {6, 1.3f, 0.35f}};
  std::copy_n(look[strong], 3, out);
}

}  // namespace Phone3DRenderer
