// The 3D handset's programs and small textures, and the numbers they are fed: the vertex
// program that places the model with a perspective of its own (the phone is seen from an
// eye three display-heights away, whatever the game's camera does), the surface program
// that lights glass, metal and the lit LCD with their reflections, scratches and what lies
// on the glass, and the ink outline drawn round the whole phone. The programs are HLSL
// compiled at run time (render/ShaderCompiler.h), or, where the compiler refuses the text,
// the same programs assembled from their instructions; everything else here is plain numbers,
// and Project is the vertex program's twin on the processor, from which the renderer takes
// the phone's box on the screen and its display's corners.
//
// Index
//   [SECTION] The programs
//   [SECTION] The transform
//   [SECTION] The ink's taps
//   [SECTION] The glass's wear (made in Phone3DGlassWear.cpp; the rest in Phone3DShaders.cpp)
#pragma once

#include <cstdint>
#include <vector>

#include "phone/shell/Phone3DGeometry.h"
#include "phone/shell/Phone3DRenderer.h"

namespace Phone3DRenderer {

// [SECTION] The programs
// Source name and compile flags of all three (optimisation level 3); the vertex program for
// vs_3_0, the two pixel programs for ps_3_0.
constexpr const char* kShaderSourceName = "phone3d";
constexpr uint32_t kShaderFlags = 0x8000;
constexpr const char* kVertexProfile = "vs_3_0";
constexpr const char* kPixelProfile = "ps_3_0";
extern const char* const kVertexShaderText;   // PhoneVertexShader
extern const char* const kSurfaceShaderText;  // PhoneSurfaceShader
extern const char* const kInkShaderText;      // InkOutlineShader
// The same three as the device's own instructions (vs_3_0, ps_3_0), assembled where the
// compiler at hand refuses the text: both make the same picture.
extern const char* const kVertexShaderAssembly;
extern const char* const kSurfaceShaderAssembly;
extern const char* const kInkShaderAssembly;

// [SECTION] The transform
// What the vertex program is given (vertex constants c0 to c6).
struct VertexTransform {
  float rotation[3][3] = {};  // rows: R = Ry(roll) Rx(tilt) Rz(turn)
  float pivot[3] = {};
  float ppu = 1;  // screen pixels per model unit
  float rel[3] = {};  // pivot - screen middle: the display's middle lands on the centre
  float focal = 1;    // pixels from the eye to the display
  float centre[2] = {};
  float reach = 1;  // how far in pixels the model reaches before and behind its pivot
  float targetWidth = 1, targetHeight = 1;
};
VertexTransform BuildTransform(const HandsetPose& pose, const ModelMeasures& model, float targetWidth,
                               float targetHeight);
// The seven vectors of vertex constants c0 to c6.
void VertexConstants(const VertexTransform& t, float out[7][4]);

// A model point as the vertex program places it: x, y on the target in pixels (as the
// rasteriser sees them), w and the depth 0..1 written.
struct ProjectedPoint {
  float x, y, w, depth;
};
ProjectedPoint Project(const VertexTransform& t, const float position[3]);
// A model direction turned by R into the viewer's frame (x right, y up, z toward the eye),
// as the vertex program turns normals.
void ToViewer(const VertexTransform& t, const float direction[3], float out[3]);

// [SECTION] The ink's taps
// The outline looks up to 96 points round a pixel, 16 directions by 6 rings: texel
// d x 6 + (k - 1) holds the offset in pixels (x, y) and the distance it stands for, larger
// toward the light's side so that the line is thicker away from it.
constexpr uint32_t kTapCount = 96;
void TapTable(float out[kTapCount][4]);

// [SECTION] The glass's wear
constexpr uint32_t kWearWidth = 512, kWearHeight = 1024, kWearLevels = 4;
// Whether a texel lies on the glass: inside its edge and its rounded corners.
bool InsideGlassShape(float x, float y);
// The scratches of the glass, one value 0..1 per texel (kWearWidth x kWearHeight, rows top
// down): the same for the same amount (0..3), seed and look.
std::vector<float> WearValues(float amount, uint32_t seed, bool strong);
// The scratch shader's (p, q, e) for the look: how sharp a scratch catches the sun, how
// much sun it catches, how much of the surroundings it shows.
void WearLook(bool strong, float out[3]);

}  // namespace Phone3DRenderer
