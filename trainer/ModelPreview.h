// The live preview of game models in the trainer's menu.
#pragma once

namespace ModelPreview {

// The tick's stage "model preview": streaming of the model asked for.
void Tick();
// Around each frame's menu: the panel counts as not shown until a page draws it, and a
// preview no page drew gives its request and device objects up.
void BeginFrame();
void EndFrame();
// Before the game's device resets: the preview's default-pool objects go.
void ReleaseDeviceObjects();

}  // namespace ModelPreview
