// Index
//   [SECTION] The vertex program
//   [SECTION] The surface program
//   [SECTION] The ink outline
//   [SECTION] The transform
//   [SECTION] The ink's taps
// The glass's wear, the scratches drawn into its texture, is Phone3DGlassWear.cpp's.
#include "phone/shell/Phone3DShaders.h"

#include <algorithm>
#include <cmath>

namespace Phone3DRenderer {

// [SECTION] The vertex program
// The model turned about its pivot, its display's middle on the centre, seen from an eye
// focal pixels before the display: a point nearer the eye is spread out by 1 / w. The depth
// is 1 / w mapped linearly between the model's nearest and farthest reach, so it is exact
// in perspective and two surfaces a hair apart keep their order. Written out component by
// component: Wine's compiler takes the text with dot() of a constant's parts but leaves the
// products out of what it makes.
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
    float qx = rotation0.x * p.x + rotation0.y * p.y + rotation0.z * p.z + relFocal.x;
    float qy = rotation1.x * p.x + rotation1.y * p.y + rotation1.z * p.z + relFocal.y;
    float qz = rotation2.x * p.x + rotation2.y * p.y + rotation2.z * p.z + relFocal.z;
    float ppu = pivotScale.w;
    float focal = relFocal.w;
    float w = (focal - qy * ppu) / focal;
    float pixelX = centreTarget.x * w - qx * ppu;
    float pixelY = centreTarget.y * w - qz * ppu;
    float nearInverse = focal / (focal - reach.x);
    float farInverse = focal / (focal + reach.x);
    float zn = saturate((nearInverse - 1.0 / w) / (nearInverse - farInverse));
    o.position.x = 2.0 * pixelX * centreTarget.z - w;
    o.position.y = w - 2.0 * pixelY * centreTarget.w;
    o.position.z = zn * w;
    o.position.w = w;
    float nx = rotation0.x * normal.x + rotation0.y * normal.y + rotation0.z * normal.z;
    float ny = rotation1.x * normal.x + rotation1.y * normal.y + rotation1.z * normal.z;
    float nz = rotation2.x * normal.x + rotation2.y * normal.y + rotation2.z * normal.z;
    o.normal.x = -nx;
    o.normal.y = nz;
    o.normal.z = ny;
    o.uv = uv;
    return o;
}
)hlsl";

// The same program as the device's instructions, for a compiler that cannot make the text
// (Wine's, for one): c0-c2 the rotation's rows, c3 pivot and pixels per unit, c4 pivot less
// the display's middle and the focal length, c5 the centre and the target's inverse size,
// c6.x the reach; c20 its own numbers; r8 to r11 copies of the constants read with two
// swizzles in one instruction.
const char* const kVertexShaderAssembly = R"asm(vs_3_0
def c20, 2.0, 1.0, 0.0, 0.0
dcl_position v0
dcl_normal v1
dcl_texcoord v2
dcl_position o0
dcl_texcoord0 o1.xyz
dcl_texcoord1 o2.xy
mov r8, c3
sub r0.xyz, v0, r8
dp3 r1.x, c0, r0
dp3 r1.y, c1, r0
dp3 r1.z, c2, r0
add r1.xyz, r1, c4
mov r9, c4
rcp r2.x, r9.w
mul r2.y, r1.y, r8.w
mad r2.z, -r2.y, r2.x, c20.y
mul r3.xy, c5, r2.z
mad r3.x, -r1.x, r8.w, r3.x
mad r3.y, -r1.z, r8.w, r3.y
mov r10, c6
add r4.x, r9.w, -r10.x
add r4.y, r9.w, r10.x
rcp r4.x, r4.x
rcp r4.y, r4.y
mul r4.xy, r4, r9.w
rcp r4.z, r2.z
add r4.w, r4.x, -r4.z
add r5.x, r4.x, -r4.y
rcp r5.x, r5.x
mul r4.w, r4.w, r5.x
max r4.w, r4.w, c20.z
min r4.w, r4.w, c20.y
mov r11, c5
mul r6.x, r3.x, r11.z
mad o0.x, r6.x, c20.x, -r2.z
mul r6.y, r3.y, r11.w
mad o0.y, -r6.y, c20.x, r2.z
mul o0.z, r4.w, r2.z
mov o0.w, r2.z
dp3 r7.x, c0, v1
dp3 r7.y, c1, v1
dp3 r7.z, c2, v1
mov o1.x, -r7.x
mov o1.y, r7.z
mov o1.z, r7.y
mov o2.xy, v2
)asm";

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

// The same program as the device's instructions, for a compiler that cannot make the text
// (Wine's has no tex2Dlod, frac or ddx): every step in the text's order, no branches, so the
// derivatives hold everywhere. c20 to c33 are its own numbers: the usual small ones, the
// specular's, the sun's share and exp's base, the live view's edge and the display's size,
// the print's shadow, the stripes and the dark line, the tints and the print's darkness, and
// the five points the live view's mean is read at. The display's column and row are counted
// from the pixel's middle, so that a third of an exact multiple of 3 never rounds down. The
// pixel's place is read from vPos undeclared: Wine's assembler has no declaration for it.
const char* const kSurfaceShaderAssembly = R"asm(ps_3_0
def c20, 0.0, 1.0, 0.5, 2.0
def c21, 0.06, 12.0, 0.125, 40.0
def c22, 0.3, 0.6, 1.5, -1.442695
def c23, 0.2, 0.000001, 1.1, 4.0
def c24, 320.0, 480.0, 1.2, 0.6666667
def c25, 0.55, 0.45, 0.001, 3.0
def c26, 0.3333333, 0.34, 0.66, 0.14
def c27, 0.86, 1.1, 0.039, 0.047
def c28, 0.8, 0.2, 0.0, 0.0
def c29, 0.5, 0.5, 0.0, 0.0
def c30, 0.2, 0.3, 0.0, 0.0
def c31, 0.8, 0.3, 0.0, 0.0
def c32, 0.2, 0.7, 0.0, 0.0
def c33, 0.8, 0.7, 0.0, 0.0
dcl_texcoord0 v0.xyz
dcl_texcoord1 v1.xy
dcl_2d s0
dcl_2d s1
dcl_2d s2
dcl_2d s3
dcl_2d s4
// where the part lies on the front: the screen's own place on it
mov r0, c12
lrp r1.xy, v1, r0.zw, r0.xy
lrp r1.xy, c6.x, r1, v1
mov r1.zw, c20.x
// the normal, flat on the glass, leaning where something on it bends the light
nrm r0.xyz, v0
dp3 r2.x, r0, c11
add r2.x, r2.x, -c22.x
cmp r2.x, r2.x, c20.y, c20.x
mul r2.x, r2.x, c6.w
mov r3, c11
lrp r4.xyz, r2.x, r3, r0
nrm r0.xyz, r4
texld r2, r1, s4
mad r3.xy, r2.w, -c20.z, r2
mul r3.xy, r3, c20.w
mul r3.z, c15.x, c6.w
mul r3.xy, r3, r3.z
mul r2.xyz, c9, r3.x
mad r2.xyz, c10, -r3.y, r2
mad r2.xyz, r2, c15.z, r0
nrm r0.xyz, r2
// the slot's picture (the screen's shifted by the lean)
mad_sat r2.xy, r3, -c15.y, v1
lrp r2.xy, c6.x, r2, v1
mov r2.zw, c20.x
texld r3, r2, s0
// the eye, the light, halfway, and their dot products: n.l, n.v, h.v, n.h
mov r2, c4
add r4.x, r2.x, -vPos.x
add r4.y, vPos.y, -r2.y
mov r4.z, r2.z
nrm r2.xyz, r4
mov r4, c0
nrm r5.xyz, r4
add r4.xyz, r5, r2
nrm r6.xyz, r4
dp3_sat r4.x, r0, r5
dp3_sat r4.y, r0, r2
dp3_sat r4.z, r6, r2
dp3_sat r4.w, r0, r6
// power, f0, the sun
mad r5.x, c5.y, c21.y, c20.y
exp r5.x, r5.x
lrp r6.xyz, c5.z, r3, c21.x
mov r7, c1
mul r7.xyz, r7, r7.w
// the glint: Fresnel(f0, 1, h.v) pow(n.h, power) min((power + 8) / 8, 40) n.l gloss
add r8.x, c20.y, -r4.z
mul r8.y, r8.x, r8.x
mul r8.y, r8.y, r8.y
mul r8.x, r8.y, r8.x
add r9.xyz, c20.y, -r6
mad r9.xyz, r9, r8.x, r6
pow r10.x, r4.w, r5.x
mad r10.y, r5.x, c21.z, c20.y
min r10.y, r10.y, c21.w
mul r10.x, r10.x, r10.y
mul r10.x, r10.x, r4.x
mul r10.x, r10.x, c5.x
mul r9.xyz, r9, r10.x
// the reflection 2 (n.v) n - v
dp3 r5.w, r0, r2
add r5.w, r5.w, r5.w
mad r5.xyz, r0, r5.w, -r2
// the studio picture where the reflection points, in the ambient and some sun
mad r0.x, r5.x, c20.z, c20.z
add r0.x, r0.x, c3.x
mad r0.y, r5.y, -c20.z, c20.z
add r0.y, r0.y, c3.y
mov r0.zw, c20.x
texld r10, r0, s1
mov r0, c2
mad r11.xyz, r7, c22.y, r0
mul r10.xyz, r10, r11
// the live mirror view: flat glass gives a flat picture, fading to its mean past its edge
max r11.x, r5.z, c23.x
rcp r11.x, r11.x
mul r12.xy, r5, r11.x
mov r5, c14
rcp r11.x, r5.x
rcp r11.y, r5.y
mul r12.xy, r12, r11
mad r12.xy, r12, -c20.z, c20.z
mov r5, c29
texldl r11, r5, s1
mov r5, c30
texldl r13, r5, s1
add r11.xyz, r11, r13
mov r5, c31
texldl r13, r5, s1
add r11.xyz, r11, r13
mov r5, c32
texldl r13, r5, s1
add r11.xyz, r11, r13
mov r5, c33
texldl r13, r5, s1
add r11.xyz, r11, r13
mul r11.xyz, r11, c23.x
mad r5.xy, r12, c20.w, -c20.y
abs r5.xy, r5
max r5.x, r5.x, r5.y
add r5.x, c23.z, -r5.x
mul_sat r5.x, r5.x, c23.w
mov_sat r12.xy, r12
mov r12.zw, c20.x
texld r13, r12, s1
lrp r12.xyz, r5.x, r13, r11
lrp r5.xyz, c3.w, r12, r10
lrp r5.xyz, c5.y, r5, r0
// fe = Fresnel(f0, max(smoothness, f0), n.v)
max r10.xyz, r6, c5.y
add r10.xyz, r10, -r6
add r8.x, c20.y, -r4.y
mul r8.y, r8.x, r8.x
mul r8.y, r8.y, r8.y
mul r8.x, r8.y, r8.x
mad r10.xyz, r10, r8.x, r6
// shine = 1 - exp(-(glint sun + fe surroundings mirror strength (1 + 1.5 (1 - metal))))
add r6.x, c20.y, -c5.z
mad r8.x, r6.x, c22.z, c20.y
mul r8.x, r8.x, c5.w
mul r8.x, r8.x, c3.z
mul r11.xyz, r10, r5
mul r11.xyz, r11, r8.x
mad r11.xyz, r9, r7, r11
mul r11.xyz, r11, c22.w
exp r8.x, r11.x
exp r8.y, r11.y
exp r8.z, r11.z
add r8.xyz, c20.y, -r8
// scratches on the front catch the sun and show the surroundings
texld r9, r1, s3
mul r9.w, c13.x, c6.w
mul r9.x, r9.x, r9.w
pow r11.x, r4.w, c13.y
mul r11.x, r11.x, r4.x
mul r11.x, r11.x, c13.z
mul r11.xyz, r7, r11.x
mad r12.xyz, r0, c22.x, r5
mad r11.xyz, r12, c13.w, r11
mad r8.xyz, r11, r9.x, r8
// the display: the print's shadow moving with the eye
dp3 r5.x, r2, c9
dp3 r5.y, r2, c10
dp3 r5.z, r2, c11
mul r2.xy, v1, c24
max r9.x, r5.z, c20.z
rcp r9.x, r9.x
mul r9.x, r9.x, c24.z
mul r9.y, r5.y, r9.x
mul r9.x, -r5.x, r9.x
max r5.xy, r9, c20.x
add r5.xy, r2, -r5
max r11.xy, -r9, c20.x
add r11.xy, c24, -r11
add r11.xy, r11, -r2
min r5.x, r5.x, r5.y
min r11.x, r11.x, r11.y
min r5.x, r5.x, r11.x
mul_sat r2.x, r5.x, c24.w
mad r2.x, r2.x, c25.y, c25.x
add_sat r5.x, r5.x, c20.y
mul r2.x, r2.x, r5.x
// the LCD: texels per pixel, and whether the display's own pixels show
mul r5.xy, v1, c8
dsx r9.xy, r5
dsy r11.xy, r5
dp2add r9.x, r9, r9, c20.x
dp2add r11.x, r11, r11, c20.x
max r12.x, r9.x, r11.x
max r12.x, r12.x, c23.y
rsq r12.x, r12.x
rcp r12.x, r12.x
mad_sat r12.y, r12.x, -c23.w, c25.w
mul r12.z, r12.x, c20.z
max r12.z, r12.z, c25.z
add r12.w, r12.z, r12.z
rcp r12.w, r12.w
// the fine pattern: each stripe's share of tc.x +- span in thirds of a display pixel
add r9.x, r5.x, -r12.z
add r9.y, r5.x, r12.z
frc r11.xy, r9
add r13.xy, r9, -r11
mul r11.xy, r11, c25.w
mov_sat r14.xy, r11
add r14.xy, r14, r13
add r15.x, r14.y, -r14.x
add_sat r14.xy, r11, -c20.y
add r14.xy, r14, r13
add r15.y, r14.y, -r14.x
add_sat r14.xy, r11, -c20.w
add r14.xy, r14, r13
add r15.z, r14.y, -r14.x
mul r15.xyz, r15, c26.x
dp3 r14.w, r15, c20.y
mul r14.w, r14.w, c28.x
mad r14.xyz, r15, c28.y, r14.w
mul r14.xyz, r14, r12.w
// the dark line filling the last third of each display row
add r9.x, r5.y, -r12.z
add r9.y, r5.y, r12.z
frc r11.xy, r9
add r13.xy, r9, -r11
add r11.xy, r11, -c26.z
max r11.xy, r11, c20.x
mad r11.xy, r13, c26.y, r11
add r11.x, r11.y, -r11.x
mul r11.x, r11.x, r12.w
mad r11.x, r11.x, -c26.w, c20.y
mul r14.xyz, r14, r11.x
// the coarse pattern: the game's pixel's column and row, each modulo 3
frc r5.xy, vPos
add r5.xy, vPos, -r5
add r9.xy, r5, c20.z
mul r9.xy, r9, c26.x
frc r11.xy, r9
add r9.xy, r9, -r11
mad r5.xy, r9, -c25.w, r5
add r9.x, r5.x, -c20.z
cmp r9.x, r9.x, c20.y, c20.x
add r9.y, r5.x, -c22.z
cmp r9.y, r9.y, c20.y, c20.x
add r11.x, c20.y, -r9.x
add r11.y, r9.x, -r9.y
mov r11.z, r9.y
mad r11.xyz, r11, c28.y, c28.x
add r9.z, r5.y, -c22.z
cmp r9.z, r9.z, c27.x, c20.y
mul r9.z, r9.z, c27.y
mul r11.xyz, r11, r9.z
lrp r5.xyz, r12.y, r14, r11
// the display's picture, under the print's shadow, dark as the print when off
lrp r9.xyz, c8.z, r5, c20.y
mul r2.y, c6.y, r2.x
mul r9.xyz, r9, r2.y
mul r9.xyz, r9, r3
mad r2.xyz, r7, r4.x, r0
add r0.xyz, c20.y, -r10
mul r4.xyz, r0, r2
mul r4.xyz, r4, c27.zzww
add r9.xyz, r9, r4
add_sat r9.xyz, r9, r8
// every other part: diffuse by what is not metal, and the shine
mul r4.xyz, r0, r2
mul r4.xyz, r4, r3
mul r4.xyz, r4, r6.x
add_sat r4.xyz, r4, r8
lrp r0.xyz, c6.x, r9, r4
// what lies on the glass, over the front
texld r2, r1, s2
add r2.w, c20.y, -r2.w
mad r2.xyz, r0, r2.w, r2
lrp r0.xyz, c6.z, r2, r0
mov r0.w, c20.y
mov oC0, r0
)asm";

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

// The same program as the device's instructions, for a compiler that cannot make the text
// (Wine's has no tex2Dlod, sin or loop attribute): the early returns become branches, the
// tap test a chain of selections, the loop a fixed repeat stepping the taps' coordinate;
// sin's argument is first brought into -pi..pi, which the instruction requires. c20 to c28
// are its own numbers: the guards, the taps' first coordinate and step, the noise's scale
// and drift, the hash and the opaque limit, the turn, the ink's edge, the usual small
// numbers and the hash's corner offsets, and the edge's soft width.
const char* const kInkShaderAssembly = R"asm(ps_3_0
def c20, 0.0001, 0.5, 100000.0, 99999.0
def c21, 0.0052083335, 0.5, 0.0, 0.0
def c22, 0.010416667, 0.018181818, 0.62, -0.37
def c23, 127.1, 311.7, 43758.5453123, 0.998
def c24, 0.15915494, 0.5, 6.2831853, -3.1415927
def c25, 5.4, 0.68, 1.35, 0.02
def c26, 1.0, 0.0, 3.0, -2.0
def c27, 0.0, 127.1, 311.7, 438.8
def c28, 0.9, 1.8, 0.0, 0.0
defi i0, 96, 0, 0, 0
dcl_texcoord0 v0.xy
dcl_2d s0
dcl_2d s1
// the model's pixel: its colour un-premultiplied, at its own coverage
mov r0.xy, v0
mov r0.zw, c26.y
texldl r1, r0, s0
max r2.x, r1.w, c20.x
rcp r2.x, r2.x
mul r17.xyz, r1, r2.x
mov r17.w, r1.w
mov r4, c0
add r3.x, r1.w, -c23.w
if_gt r3.x, c26.y
  mov r17.w, c26.x
else
  if_gt r4.w, c26.y
    // the nearest tap that lands on the phone, in pixels times the scale
    rcp r5.x, r4.x
    rcp r5.y, r4.y
    mul r5.xy, r5, r4.w
    mov r6.x, c20.z
    mov r7, c21
    rep i0
      texldl r8, r7, s1
      mad r9.xy, r8, r5, v0
      mov r9.zw, c26.y
      texldl r10, r9, s0
      add r10.x, r10.w, -c20.y
      mul r11.x, r8.z, r4.w
      min r11.x, r6.x, r11.x
      cmp r11.x, r10.x, r11.x, r6.x
      cmp r11.x, r9.x, r11.x, r6.x
      cmp r11.x, r9.y, r11.x, r6.x
      add r12.xy, c26.x, -r9
      cmp r11.x, r12.x, r11.x, r6.x
      cmp r6.x, r12.y, r11.x, r6.x
      add r7.x, r7.x, c22.x
    endrep
    cmp r6.x, -r1.w, r6.x, c26.y
    // the breathing edge: value noise drifting with the seconds, in the scale's pixels
    rcp r13.x, r4.w
    mul r13.yz, r4.xxyw, r13.x
    mul r9.x, v0.x, r13.y
    mad r9.y, -v0.y, r13.z, r13.z
    mul r9.xy, r9, c22.y
    mad r9.xy, r4.z, c22.zwzw, r9
    frc r10.xy, r9
    add r10.zw, r9.xyxy, -r10.xyxy
    mad r11.xy, r10, c26.w, c26.z
    mul r11.xy, r11, r10
    mul r11.xy, r11, r10
    mul r12.x, r10.z, c23.x
    mad r12.x, r10.w, c23.y, r12.x
    add r12, r12.x, c27
    mad r12, r12, c24.x, c24.y
    frc r12, r12
    mad r12, r12, c24.z, c24.w
    sincos r14.y, r12.x
    mov r15.x, r14.y
    sincos r14.y, r12.y
    mov r15.y, r14.y
    sincos r14.y, r12.z
    mov r15.z, r14.y
    sincos r14.y, r12.w
    mov r15.w, r14.y
    mul r15, r15, c23.z
    frc r15, r15
    add r16.xy, r15.ywww, -r15.xzzz
    mad r16.xy, r16, r11.x, r15.xzzz
    add r16.z, r16.y, -r16.x
    mad r16.x, r16.z, r11.y, r16.x
    // the ink: 1 - smoothstep across the edge's soft width, nothing below 0.02
    mad r13.x, r16.x, c25.z, c25.y
    mul r13.x, r13.x, c25.x
    mul r13.x, r13.x, r4.w
    mad r13.x, -r4.w, c28.x, r13.x
    add r13.x, r6.x, -r13.x
    mul r13.y, r4.w, c28.y
    rcp r13.y, r13.y
    mul_sat r13.x, r13.x, r13.y
    mul r13.y, r13.x, r13.x
    mad r13.z, r13.x, c26.w, c26.z
    mad r13.w, -r13.y, r13.z, c26.x
    add r13.z, r13.w, -c25.w
    cmp r13.w, r13.z, r13.w, c26.y
    mul r13.w, r13.w, c1.w
    // the phone over the ink
    add r16.x, c26.x, -r1.w
    mul r16.x, r16.x, r13.w
    add r17.w, r1.w, r16.x
    mov r18, c1
    mad r18.xyz, r18, r16.x, r1
    max r16.y, r17.w, c20.x
    rcp r16.y, r16.y
    mul r17.xyz, r18, r16.y
    // no tap on the phone: nothing
    add r16.z, c20.w, -r6.x
    cmp r17, r16.z, r17, c26.y
  endif
endif
mov oC0, r17
)asm";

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

}  // namespace Phone3DRenderer
