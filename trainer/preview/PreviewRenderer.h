// The model preview's picture: the batches (trainer/preview/PreviewMesh.h) drawn with
// fixed-function light into a 512 x 512 texture on the game's device, then one full-screen
// pass of the "Atmosphere silhouette" shader that turns it into straight colour ringed by a
// soft, breathing ink outline, into the second 512 x 512 texture the panel shows. The
// device's state is kept around it (trainer/preview/DeviceStateGuard.h).
//
// Without the run-time compiler (no d3dcompiler_47.dll, said once in the log by
// ShaderCompiler) the panel shows the scene itself, without the outline. Where the compiler
// refuses the shader's text (Wine 8's), its ps_3_0 instructions are assembled instead.
//
// Threads: the game's main thread, inside the end-of-scene hook.
#pragma once

#include <cstdint>

#include "render/Render.h"
#include "trainer/preview/PreviewMesh.h"

struct RenderParams {
  preview::Vec3 centre;
  float radius;
  float yaw, pitch;  // radians
  float zoom;
  float time;  // seconds, from the system's millisecond tick count
};

namespace PreviewRenderer {

constexpr uint32_t kSide = 512;
constexpr uint32_t kTaps = 96;
// Vertices per draw call: 10000 triangles.
constexpr uint32_t kChunkVertices = 30000;

// Draws the batches; true when the panel's texture holds a new picture.
bool Render(render::Device& device, const preview::PreviewBatch* batches, uint32_t count,
            const RenderParams& params);
// The panel's picture: the outlined texture, or the scene itself without a compiler.
render::Texture* OutputTexture();
// Lets every device object go (scene target, depth, output, shader, taps, in that order);
// made again on the next render.
void ReleaseDeviceObjects();

// The pieces, for the tests and the real device's check.
// The 96 taps of the outline search: an offset (x, y) in texture units, the distance it
// stands for, and 0.
void TapTable(float out[kTaps][4]);
render::Matrix WorldMatrix(const preview::Vec3& centre);
render::Matrix ViewMatrix(float yaw, float pitch, float distance);
render::Matrix ProjectionMatrix(float radius);
// The shader's text, and its arithmetic for an uncovered pixel (x, y) of the 512 x 512 scene,
// whose alpha is read through sceneAlpha: the distance the nearest covered tap stands for
// (above 99999 when none), the breathing noise (0 to 1), and the ink's alpha they give.
extern const char* const kSilhouetteSource;
// The same shader in ps_3_0 instructions, for where the compiler refuses the text.
extern const char* const kSilhouetteAssembly;
using SceneAlpha = float (*)(void* context, int x, int y);
float TapDistance(SceneAlpha sceneAlpha, void* context, int x, int y);
float Breathe(int x, int y, float time);
float Ink(float distance, float breathe);
float InkAlpha(SceneAlpha sceneAlpha, void* context, int x, int y, float time);

}  // namespace PreviewRenderer
