// What the trainer calls of its parts that are still to come: each does nothing until its
// part lands and takes its place (README). The model preview has no picture until then, so
// its panel shows its status.
#include "trainer/ModelPreviewScene.h"

bool ModelPreview::RenderFrame(HostAddr) { return false; }
uint64_t ModelPreview::OutputTexture() { return 0; }
void ModelPreview::ResetState() {}
void ModelPreview::ReleaseRendererObjects() {}
void ModelPreview::ChoosePaint() {}
void ModelPreview::SetUpIdle() {}
void ModelPreview::Animate(float) {}
// No rig yet: the player character's preview fails as one without a clump.
HostAddr PortraitRig::Build(HostAddr) { return 0; }
void PortraitRig::Update(float) {}
void PortraitRig::Release() {}
