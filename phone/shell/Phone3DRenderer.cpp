#include "phone/shell/Phone3DRenderer.h"

namespace Phone3DRenderer {

// Waiting for the 3D handset's own issue: nothing is prepared, no target binds and nothing
// is drawn, so the HUD draw takes the flat handset.
bool Prepare(HostWord, const HandsetPose&) { return false; }
bool BeginScreenTarget(render::Device&, uint32_t, uint32_t) { return false; }
bool BeginGlassTarget(render::Device&, uint32_t, uint32_t) { return false; }
bool BeginBendTarget(render::Device&, uint32_t, uint32_t) { return false; }
void EndTarget(render::Device&) {}
void EndLayerTarget(render::Device&) {}
render::Texture* ScreenTarget() { return nullptr; }
bool Draw(render::Device&, const HandsetPose&, const Phone3DLight&, render::Texture*, float, float) { return false; }
bool ScreenCorners(float*) { return false; }

}  // namespace Phone3DRenderer
