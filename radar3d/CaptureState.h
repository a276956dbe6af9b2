// What the radar capture keeps between its looks: the capture texture on the game's device
// with the flag that says it holds an accepted picture, when and where the last picture was
// taken, the camera's zoom, and what the last render left behind for others to read.
//
// The hand-off to the rest of the radar is the last part, CaptureOutcome: the camera view,
// for projecting points onto the picture (the panel's markers and exports), written by the
// capture render only. The tile range of the last render, which the phone map keeps when
// it evicts, is handed to the tile cache (TileCache::SetCaptureRange).
//
// Threads: the game's render thread only (the radar's exports, the device steps); no lock.
#pragma once

#include <cstdint>

#include "render/Render.h"

namespace radar3d {

// The camera of the last capture render: its transform (set as WORLD; radar3d/MapCamera.h)
// and the view's height z. exists is false until a render has kept one.
struct CaptureView {
  render::Matrix camera{};
  float z = 0;
  bool exists = false;
};

// What the last render left.
struct CaptureOutcome {
  CaptureView view;
  int32_t tileCount = 0;  // tiles drawn
  int32_t draws = 0;      // group draws that succeeded
  bool groundOnly = false;     // the ground was drawn and no tile group
  uint32_t skyColour = 0;      // ARGB the picture was cleared to
};

struct CaptureState {
  // [Scheduling and acceptance]
  render::Com<render::Texture> texture;  // on the game's device: capture size, full mip chain, managed
  bool valid = false;        // the texture holds an accepted picture of the current size
  float panelAspect = 0;     // the aspect the capture size was made for; 0 until the first step
  uint32_t settingsGeneration = 0;  // of the radar settings the capture size was last checked against
  uint32_t lastCaptureTick = 0;     // of the last attempt; 0: none yet
  float lastX = 0, lastY = 0, lastZ = 0;  // the view of the last accepted picture
  float lastReach = 0;
  float lastHeading = 0;
  int32_t rejectionsLogged = 0;
  uint32_t lastReportTick = 0;  // statistics
  uint32_t samples = 0;
  uint32_t totalMs = 0;
  uint32_t peakMs = 0;
  int32_t playersNotReady = 0;  // samples that found no player

  // [Render]
  float zoom = 1.0f;          // the camera's distance factor, 0.3 to 1, for the next render
  uint32_t lastFadeTick = 0;  // 0: the groups' fades were never moved
  CaptureOutcome last;

  static CaptureState& Get();
};

// The capture texture no longer holds a picture that may be shown: the radar's device was
// let go or made anew.
void ClearCaptureValid();

}  // namespace radar3d
