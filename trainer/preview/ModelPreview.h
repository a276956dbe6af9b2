// The live preview of game models in the trainer's menu: the panel the Vehicles and Skin
// pages draw beside their lists, the requests they make, the tick's streaming of the model
// and its textures, and the frame bracket that drops the preview no page drew. One preview
// for the whole trainer: only one panel is ever visible. The picture itself (meshes, paint,
// the off-screen render, the ped's pose) is the scene's (trainer/preview/ModelPreviewScene.h).
// Game's main thread only; nothing here allocates.
#pragma once

#include <cstdint>

#include "host/HostTable.h"

struct ModelPreviewState {
  int32_t requestedId = -1;  // the model the visible panel asks for; -1: none
  int32_t builtId = -1;      // the model whose scene is held; -1: none
  float yaw = 0.6f;          // radians about the model's vertical axis
  float pitch = 0.35f;       // radians, kept in -1.3 to 1.3
  float zoom = 1.0f;         // camera distance factor, kept in 0.65 to 2.5
  bool autoRotate = true;
  float radius = 1.0f;       // the scene's bounding radius (the scene writes it)
  const char* status = "Select a model";  // shown while there is no picture; a literal
  HostAddr modelInfo = 0;    // the record of builtId, one reference taken on it
  HostAddr clump = 0;        // the scene's clump: an instance, or the portrait rig's clone
  bool isVehicle = false;
  bool builtIsVehicle = false;  // the kind the held scene was built for
  bool panelShown = false;   // a page drew the panel in this frame
  bool built = false;        // the scene's batches are current
  bool failed = false;       // the request gave up; status says why
  bool pedAnimReady = false;
  bool portraitRig = false;  // the scene is the player character's rig clone
  bool retry = false;        // the next tick drops the scene and loads again
  uint64_t requestTime = 0;  // milliseconds (Platform::TickCount64) the request began
  // The mouse wheel over the square: taken from ImGui before its frame while the square was
  // hovered in the last one, so that the page does not scroll with the zoom.
  bool hoveredLastFrame = false;
  float wheel = 0.0f;
};

namespace ModelPreview {

// Changes within this time of a request never stream: keyboard scrolling through a list
// loads only where it rests.
constexpr uint64_t kDebounceMs = 180;
// After this long without the model or its textures the request gives up.
constexpr uint64_t kStreamTimeoutMs = 10000;

ModelPreviewState& State();

// Draws the panel (a square of max(80, min(width, height)) at the cursor, with its controls
// below) and makes the model the request. kind "vehicle" asks for a vehicle, any other for
// a ped. Pages call it every frame the preview is visible.
void Panel(const char* kind, int32_t id, float width, float height);
// A click on a list row: for the row already shown, load it again.
void Request(const char* kind, int32_t id);
// The tick's stage "model preview": streaming of the model asked for.
void Tick();
// Before ImGui's frame begins: the wheel over the square is the preview's (State().wheel).
void TakeWheel();
// Around each frame's menu: the panel counts as not shown until a page draws it, and a
// preview no page drew gives its request and device objects up.
void BeginFrame();
void EndFrame();
// Before the game's device resets: the preview's default-pool objects go.
void ReleaseDeviceObjects();
// The player's look changed (a character or clothes change): the preview builds its model
// again from the new look.
void Invalidate();
// Gives the clump, the portrait rig and the record's reference back.
void ReleaseScene();

}  // namespace ModelPreview
