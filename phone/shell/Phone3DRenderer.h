// The 3D handset's renderer: its model, shaders, targets and drawing. The HUD draw paints
// the phone's screen into the screen target and what lies on the glass into the glass and
// bend targets, then has the model drawn over the game with them: into a multisampled
// surface of the game target's size (or straight into the model target where the device
// offers no multisampling), resolved, and laid over the game with the ink outline round it.
// Whenever any of it fails the flat handset is drawn in that frame instead.
//
// Targets live in the default pool, linked to the device's wrapper (render/DefaultPool.h),
// so the game device's lost step drops them before any reset; they are made again at the
// next draw. The model's buffers, the programs and the small textures are the run's.
//
// The device's thread only: the game's main thread, inside the frame and the HUD hook.
//
// Index
//   [SECTION] What the HUD draw hands over
//   [SECTION] The model
//   [SECTION] Programs and small textures
//   [SECTION] Targets
//   [SECTION] Drawing
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "host/HostMemory.h"
#include "phone/shell/Phone3DGeometry.h"
#include "render/Render.h"

// [SECTION] What the HUD draw hands over
// What the HUD draw hands the 3D handset each frame, and the frame update once, to prepare
// its shaders and its wear texture.
struct HandsetPose {
  // The seed the 3D glass's scratches are made from: the same scratches in every run.
  static constexpr uint32_t kScratchSeed = 0x5C7A7C4E;

  float screenX = 0.0f, screenY = 0.0f;  // the screen origin, screen pixels
  float canvasWidth = 0.0f, canvasHeight = 0.0f;
  float shiftX = 0.0f, shiftY = 0.0f;
  float turn = 0.0f, tilt = 0.0f, roll = 0.0f;
  float brightness = 1.0f;
  float screenEffect = 0.0f;
  float screenRect[4] = {0.0573836f, 0.1425515f, 0.9426164f, 0.8423253f};  // left, top, right, bottom
  bool glassLayerReady = false;
  bool bendLayerReady = false;
  float scratchAmount = 0.0f;
  uint32_t scratchSeed = 0;
  bool scratchLookStrong = true;
  uint32_t ink = 0xFF000000;
};

// The light of the 3D handset: the HUD's light record, the live mirror view in use, and that
// view's window (tangents of half its view across and up).
struct Phone3DLight {
  float direction[3] = {0, 0, 1};
  float sun[4] = {1, 1, 1, 1};
  float ambient[3] = {};
  float environment[3] = {};  // offset x, offset y, reflection strength
  bool liveMirror = false;
  float liveWindow[2] = {0.7f, 0.4f};
};

namespace Phone3DRenderer {

// [SECTION] The model
// Reads the model file and fills the vertex and index buffers (managed: they live through a
// reset) and the declaration. False, with the buffers let go, for a file that is missing,
// shorter than a chunk header, broken (its fault named in reason), without a display, or
// when a buffer cannot be made.
bool LoadModel(render::Device& device, const std::string& path, std::string& reason);
bool LoadModelBytes(render::Device& device, const uint8_t* bytes, size_t size, std::string& reason);
bool ModelLoaded();
const ModelMeasures& Measures();

// [SECTION] Programs and small textures
// The three programs and the taps texture, made once for the run: true at once when they
// exist; after one failed attempt (its cause logged once) false for the rest of the run.
bool CreateShaders(render::Device& device);
// The glass's scratches for min(amount, 3), the seed and the look, kept while those stay
// the same; false (and no scratches) when it cannot be made.
bool BuildWearTexture(render::Device& device, float amount, uint32_t seed, bool strong);
// The pose's scratch values as the settings ask for them ([Features] Scratches, ScratchAmount
// and ScratchLook): what making the phone ready hands Prepare.
void ScratchesFromSettings(HandsetPose& pose);
// The scratches' pixels for the pose, every mip level, worked out where the game's thread
// does not wait for them: on the start-up thread once the settings are read, before the
// phone's hooks run (so the game's thread, which alone reads them later, finds them done).
// BuildWearTexture then only uploads them, and lets them go; asked for other values it works
// its own out. Nothing for a pose without scratches.
void PrepareWearPixels(const HandsetPose& pose);
// Compiles the shaders and makes the small textures, then the scratches the pose asks for;
// false when the shaders are not to be had (the flat handset is drawn then).
bool Prepare(HostWord device, const HandsetPose& pose);

// [SECTION] Targets
// Binds a target of width x height pixels (made or remade as needed) in place of the game's
// render target, which is kept with its depth surface and viewport, and clears it (the screen
// to opaque black, the layers to clear, accumulating coverage in their alpha); false leaves
// the game's target bound.
bool BeginScreenTarget(render::Device& device, uint32_t width, uint32_t height);
bool BeginGlassTarget(render::Device& device, uint32_t width, uint32_t height);
bool BeginBendTarget(render::Device& device, uint32_t width, uint32_t height);
// Binds the game's kept target again (the layer targets' blending off first).
void EndTarget(render::Device& device);
void EndLayerTarget(render::Device& device);
// The screen target's texture; none before the first begin.
render::Texture* ScreenTarget();
// The model target's texture: the last draw's model, its colour premultiplied by its
// coverage, as the ink pass reads it; none before the first draw.
render::Texture* ModelTarget();
// Every target, the multisampled surface, the depth surface and any kept reference of the
// game's let go: before the device resets.
void ReleaseTargets();
// Whether the model is drawn multisampled, and with how many samples (0: straight into the
// model target); known after the first draw.
uint32_t ModelSamples();
// The most samples the model is drawn with (8 unless limited; 0: never multisampled).
void LimitSamples(uint32_t most);

// [SECTION] Drawing
// The textures of the seven slots (the screen's slot takes the screen target).
using SlotTextures = render::Texture* [kSlotCount];
// The programs a draw uses: the run's (Draw), or others given (a test's).
struct Programs {
  render::VertexShader* vertex = nullptr;
  render::PixelShader* surface = nullptr;
  render::PixelShader* ink = nullptr;
  render::Texture* taps = nullptr;
};
// The model with its screen, glass and outline drawn over the device's current target; false
// when it could not be (nothing drawn when something it needs is missing).
bool Draw(render::Device& device, const HandsetPose& pose, const Phone3DLight& light, const SlotTextures& textures,
          render::Texture* environment, float inkScale, float seconds);
bool DrawWith(render::Device& device, const Programs& programs, const HandsetPose& pose, const Phone3DLight& light,
              const SlotTextures& textures, render::Texture* environment, float inkScale, float seconds);
// The display's top-left, top-right and bottom-left corners on the game's screen as the last
// draw projected them (six floats); false before any draw.
bool ScreenCorners(float corners[6]);

// Everything of the renderer let go (the model, the programs, the small textures, the
// targets) and forgotten, as before the first load: for a device that goes away.
void ReleaseAll();

}  // namespace Phone3DRenderer
