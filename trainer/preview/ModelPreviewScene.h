// The picture side of the model preview, which its control side (trainer/preview/ModelPreview.h)
// drives: the scene made from the held clump (its RenderWare read through the seam's safe
// read into the mesh core, trainer/preview/PreviewMesh.h), its off-screen render on the game's
// device (trainer/preview/PreviewRenderer.h), the vehicle's paint, the ped's pose and the player
// character's portrait rig. A RenderWare record that cannot be read fails the scene, not
// the trainer. Game's main thread only.
#pragma once

#include <cstdint>
#include <map>

#include "host/HostTable.h"
#include "render/Render.h"
#include "trainer/preview/PreviewMesh.h"

// What hangs off the preview besides its control state.
struct PreviewSceneState {
  preview::Scene scene;                               // the batches, bounds and scratch
  preview::Vec3 centre{};
  std::map<HostAddr, render::Texture*> textureCache;  // a failed copy is kept as null
  std::map<HostAddr, int> paintSlots;                 // vehicle materials by paint slot
  std::map<int32_t, int32_t> paintCursor;             // the last variation per vehicle model; for the run
  int32_t paint[4] = {0, 0, 0, 0};                    // palette indices applied
  int32_t paintModel = -1;                            // the model the paint was chosen for
  preview::Basis basis;                               // the ped's orientation from its bones
  bool logged = false;                                // the scene's ready and material lines are written
};

namespace ModelPreview {

PreviewSceneState& Scene();
// Builds the batches when stale and renders them off screen; false when there is nothing
// to show (the panel then shows the status).
bool RenderFrame(HostAddr device);
// The texture RenderFrame drew into, as ImGui names textures.
uint64_t OutputTexture();
// Empties the batches, lets every texture copy go, forgets paint slots and the basis.
void ResetState();
// Empties the batches: they are made again at the next render.
void ClearBatches();
// Releases the renderer's device objects.
void ReleaseRendererObjects();
// A vehicle's paint for the held clump (the next variation on each call).
void ChoosePaint();
// A ped's idle animation on the held clump, and its advance by dt seconds.
void SetUpIdle();
void Animate(float dt);

}  // namespace ModelPreview

namespace PreviewTextures {

// The Direct3D texture for a material's RenderWare texture: the game's own when its raster
// has one, else a copy of the raster's pixels; cached (a failure too, logged once), except
// when no image could be made.
render::Texture* Copy(render::Device& device, HostAddr texture);

}  // namespace PreviewTextures

// The player character shown as he is dressed now: a clone of a source clump with its own
// skeleton and animation, advanced by the preview and never by the game.
namespace PortraitRig {

// The clone of source, or 0 when the rig could not be made (a clone made before the
// failing step stays held until Release).
HostAddr Build(HostAddr source);
void Update(float dt);
void Release();

// The pieces as plain data, for the tests.
struct BlendBone {
  int32_t id;
  float offset[3];
};
// Copies each clone bone's rest offset from the source bone of the same id; false when the
// counts differ, are outside 1 to 256, or a bone id is missing. changed counts those that
// differed.
bool CopyRestOffsets(const BlendBone* source, uint32_t sourceCount, BlendBone* clone, uint32_t cloneCount,
                     int& changed);
// The six shoulder bones (ids 302, 32, 31, 301, 22, 21) all have an index in the skeleton.
bool HasShoulderBones(const int32_t indices[6], int32_t boneCount);
constexpr int32_t kShoulderIds[6] = {302, 32, 31, 301, 22, 21};

}  // namespace PortraitRig
