// What the trainer calls of its parts that are still to come: each does nothing until its
// part lands and takes its place (README). The pages draw nothing below their tab's title
// until then; the model preview has no picture, so its panel shows its status.
#include "trainer/Clothes.h"
#include "trainer/ClothesPage.h"
#include "trainer/ModelPreviewScene.h"
#include "trainer/TeleportPage.h"
#include "trainer/TravelState.h"

void Clothes::ApplyPending(HostAddr) {}
void ClothesPage::Draw(HostAddr) {}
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
void TeleportPage::Draw() {}
bool TravelState::Start(HostAddr, const GameVector&, bool, const ZoneRecord*) { return false; }
void TravelState::ToWaypoint() {}
void TravelState::Tick() {}
