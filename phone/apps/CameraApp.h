// The camera: the phone held up by CJ, the mouse turning him (and tilting the rear lens or
// raising the selfie one), the wheel zooming, and screen 16 showing the live viewfinder. The
// shutter does not grab the phone's picture: it places the game's own camera at the lens,
// hides the HUD and the radar and asks the game's own photograph for a picture, which the
// game writes into its gallery; the newest file is then cropped to the phone's shape.
//
// Game's main thread only, from three moments of a frame: MouseLook before the game's world
// update, Update after it, Input and the screen in the HUD draw.
#pragma once

#include <cstdint>

#include "phone/kit/Pictures.h"
#include "phone/shell/PhoneState.h"

// The camera's working values. Whether it is on, selfie, its capture state, the end of the
// capture and the resume flag stay with the shell, whose frame and HUD rules act on them.
struct CameraState {
  bool operator==(const CameraState&) const = default;
  bool resumeSelfie = false;
  ScreenId resumeReturnScreen = ScreenId::Home;
  float cameraYaw = 0.0f;
  float cameraPitch = 0.0f;
  float selfieRaise = 0.0f;
  float cameraZoom = 1.0f;
  float lookDeltaX = 0.0f;
  float lookDeltaY = 0.0f;
  int32_t captureFrames = 0;
  uint8_t savedForcedOn = 0;
  int32_t picturesTaken = 0;
  uint64_t cameraStartTick = 0;
  uint64_t flipTick = 0;
  uint64_t shutterTick = 0;
  bool thumbRefreshPending = false;
  bool lastPictureSaved = false;
  uint8_t savedForcedOff = 0;
  bool gameCameraPlaced = false;
  ScreenId cameraReturnScreen = ScreenId::Home;
  PictureTexture thumbnail;
  std::string thumbnailPath;
};
extern CameraState g_camera;

namespace CameraApp {

// Every value of the app back to its start, as at load.
void ResetState();

// A point of the world.
struct WorldPoint {
  float x = 0.0f, y = 0.0f, z = 0.0f;
};

// Runs before the game's world update each frame, so a camera move it makes is the one
// the game renders in that frame.
void MouseLook();
// Once per frame after the world update.
void Update();
// Starts the camera, the selfie camera when front is set: the camera screen opens.
void TurnOn(bool front);
// Switches the camera off; resetRoll also sends the camera roll back to the newest photo.
void TurnOff(bool resetRoll);
// The phone lost focus: a camera that is on is switched off, to come back as it was once
// the phone is focused again.
void Suspend();
// The game's camera at the lens while a capture runs, given back otherwise.
void PlaceGameCamera(int32_t handle);
// The lens and the point it looks at, in the world.
void EyeAndTarget(int32_t handle, WorldPoint& eye, WorldPoint& target);
// A point (right, forward, up metres) from CJ, in the world.
WorldPoint OffsetFromPed(int32_t handle, float right, float forward, float up);
// The capture ends: HUD, radar and the game's photograph bytes as they were.
void EndCapture();
// The thumbnail of the newest photo, made again when the newest changed.
void RefreshThumbnail();
// The HUD draw's input while the camera screen has the phone: the mouse turns, the keys act.
void Input();
// Screen 16.
void ViewfinderScreen();

}  // namespace CameraApp
