// The picture side of the model preview, which its control side (trainer/ModelPreview.h)
// drives: the scene made from the held clump, its off-screen render on the game's device,
// the vehicle's paint, the ped's pose and the player character's portrait rig. Game's main
// thread only.
#pragma once

#include <cstdint>

#include "host/HostTable.h"

namespace ModelPreview {

// Renders the held scene off screen; false when there is nothing to show (the panel then
// shows the status).
bool RenderFrame(HostAddr device);
// The texture RenderFrame drew into, as ImGui names textures.
uint64_t OutputTexture();
// Empties the batches and texture copies of the scene.
void ResetState();
// Releases the renderer's device objects.
void ReleaseRendererObjects();
// A vehicle's paint for the held clump (the next variation on each call).
void ChoosePaint();
// A ped's idle animation on the held clump, and its advance by dt seconds.
void SetUpIdle();
void Animate(float dt);

}  // namespace ModelPreview

// The player character shown as he is dressed now: a clone of a source clump posed by the
// preview.
namespace PortraitRig {

// The clone of source, or 0 when none could be made.
HostAddr Build(HostAddr source);
void Update(float dt);
void Release();

}  // namespace PortraitRig
