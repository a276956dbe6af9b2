// Index
//   [SECTION] Constants and helpers
//   [SECTION] On and off
//   [SECTION] Before the world update: the mouse and the game's camera
//   [SECTION] After the world update: the capture and the viewfinder
//   [SECTION] The HUD draw: input
//   [SECTION] The camera screen
#include "phone/apps/CameraApp.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "data/PhoneSettings.h"
#include "data/PhoneStore.h"
#include "data/TonePlayer.h"
#include "host/Draw2D.h"
#include "host/GameState.h"
#include "host/HostMemory.h"
#include "host/InputCapture.h"
#include "host/Log.h"
#include "host/Platform.h"
#include "host/ScriptCommand.h"
#include "phone/apps/PhotoCropper.h"
#include "phone/apps/PhotosApp.h"
#include "phone/apps/Viewfinder.h"
#include "phone/kit/Palette.h"
#include "phone/kit/PhoneCanvas.h"
#include "phone/kit/PhoneDraw.h"
#include "phone/kit/PhoneUi.h"
#include "phone/kit/Pictures.h"
#include "phone/shell/PhoneFrame.h"
#include "phone/shell/PhoneShell.h"
#include "phone/shell/PhoneState.h"
#include "phone/shell/ShellGlobals.h"

namespace CameraApp {
namespace {

// [SECTION] Constants and helpers

constexpr float kPi = 3.14159265f;
constexpr float kDegrees = kPi / 180.0f;
constexpr float kTurnPerPixel = 0.12f;     // degrees per pixel at sensitivity 1 and zoom 1
constexpr float kRaisePerPixel = 0.004f;   // selfie raise, metres per pixel at sensitivity 1
constexpr float kPitchLimit = 60.0f;
constexpr float kRaiseLow = -0.3f, kRaiseHigh = 0.35f;
constexpr float kZoomStep = 1.15f;
constexpr float kRearZoomMax = 4.0f, kSelfieZoomMax = 2.0f;
constexpr float kGameFov = 70.0f;        // the game's own field of view, given back
constexpr float kHalfFovRadians = 0.6108653f;  // 35 degrees: the lens at zoom 1 sees 70
constexpr float kTargetDistance = 20.0f;  // the rear lens looks at a point this far ahead
constexpr float kFaceHeight = 0.62f;      // the selfie lens looks at CJ's face
constexpr int32_t kJumpCut = 2;
constexpr uint64_t kShutterAfterStartMs = 400;
constexpr int32_t kCaptureFrames = 60;   // frames the game gets to take its picture
constexpr uint64_t kFreshPhotoSeconds = 10;
// The game's photograph is the screen's shape seen through its own lens; the phone's photo
// is the portrait part of it.
constexpr float kPortraitCrop = 0.7494145f;
constexpr const char* kShutterSound = "1132";
constexpr float kRaisedForLiveView = 0.5f;
constexpr float kRaisedForTransition = 0.9f;

// The screen.
constexpr float kBoxBottom = 427.0f;
constexpr uint64_t kCurtainMs = 350;
constexpr uint64_t kBannerMs = 2000;
using Palette::kBlack;
using Palette::kWhite;
constexpr uint32_t kNoPicture = 0xFF1C1C1E;
constexpr uint32_t kCurtain = 0xFF2A2A2E;
constexpr uint32_t kCurtainSeam = 0xFF4A4A4E;
constexpr uint32_t kZoomColour = 0xFFFFCC33;
constexpr uint32_t kNotSavedColour = 0xFFFF8080;
constexpr uint32_t kBarTop = 0xFF4A4C52, kBarBottom = 0xFF1E1F22, kBarLine = 0xFF6A6C72;
constexpr uint32_t kShutterHeld = 0xFFB0B0B0;
constexpr uint32_t kFlipSelfie = 0xFF5A7FB0, kFlipRear = 0xFF3A3A3E;

// Keys of the camera (virtual keys and typed characters).
constexpr uint32_t kVkBack = 0x08, kVkReturn = 0x0D, kVkEscape = 0x1B;

uint64_t Now() { return Platform::TickCount64(); }

// Gives -1 when there is no ped. The callers in this file check PlayerPed first, so the script
// commands here get a real handle.
int32_t PlayerHandle() {
  const HostAddr ped = Host::PlayerPed();
  return ped ? ScriptCommand::PedHandle(ped) : -1;
}

void RunInt(uint16_t opcode, int32_t value) { ScriptCommand::Run(opcode, {ScriptArg::Int(value)}); }

void HudAndRadar(bool on) {
  RunInt(HostOpcode::DisplayHud, on ? 1 : 0);
  RunInt(HostOpcode::DisplayRadar, on ? 1 : 0);
}

// The command blends from one angle to another. With the same angle at both ends nothing is left
// to blend, so the lens simply takes that value.
void SetFov(float fov) {
  ScriptCommand::Run(HostOpcode::CameraSetLerpFov,
                     {ScriptArg::Float(fov), ScriptArg::Float(fov), ScriptArg::Int(1), ScriptArg::Int(0)});
}

// PlaceGameCamera calls this in each frame without a capture, so the flag limits the restore to
// the first call after a placement. The field of view goes back along with the position, because
// SetFov changed it too.
void GiveCameraBack() {
  if (!g_camera.gameCameraPlaced) return;
  SetFov(kGameFov);
  ScriptCommand::Run(HostOpcode::RestoreCameraJumpcut);
  g_camera.gameCameraPlaced = false;
}

void PlayerControl(bool on) {
  ScriptCommand::Run(HostOpcode::SetPlayerControl, {ScriptArg::Int(0), ScriptArg::Int(on ? 1 : 0)});
}

// The centre is the zero point of the mouse: Input reads a movement as the cursor's distance from
// here.
void CentreCursor() {
  const Host::ScreenDims screen = Host::ScreenSize();
  InputCapture::SetCursor(screen.width / 2, screen.height / 2);
}

// The Camera Roll lists the folder again and starts at the newest photo.
void ResetRoll() {
  g_gallery.viewerIndex = 0;
  g_gallery.galleryListedTick = 0;
}

// Vehicle and water refuse with a toast, the other conditions silently. The ped is checked before
// the water test, which needs its handle, and the input capture is installed last, so that a
// refused start has not touched it.
bool CameraPreconditions() {
  PlayerVehicleInfo vehicle;
  if (Host::PlayerVehicle(vehicle)) {
    PhoneUi::ShowToast("Get out of the vehicle to use the camera.");
    return false;
  }
  if (!Host::PlayerPed() || !PhoneFrame::CanUse() || Host::IsMenuActive()) return false;
  if (ScriptCommand::Run(HostOpcode::IsCharInWater, {ScriptArg::Int(PlayerHandle())})) {
    PhoneUi::ShowToast("Not in the water.");
    return false;
  }
  return InputCapture::Install();
}

// The newest gallery file was written by the game just now: it exists, and its write time
// lies less than 10 s back (a time in the future is no fresh photo).
bool WrittenJustNow(const std::string& path) {
  uint64_t written = 0;
  if (path.empty() || !Platform::FileWriteTime(path, written) || written == 0) return false;
  const uint64_t now = Platform::FileTimeNow();
  // The comparison with now comes first because the times are unsigned: a write time in the future
  // would make the subtraction wrap to a huge number.
  return written <= now && now - written < kFreshPhotoSeconds * Platform::FileTimeUnitsPerSecond();
}

}  // namespace

// [SECTION] On and off

void TurnOn(bool front) {
  PhoneState& p = g_phone;
  if (p.cameraOn || !CameraPreconditions()) return;
  ScriptLocals locals{};
  // The heading comes back in script local 0 and becomes the starting yaw. MouseLook writes the
  // yaw back to the ped, so any other start would spin CJ round as the camera opens.
  ScriptCommand::Run(HostOpcode::GetCharHeading, {ScriptArg::Int(PlayerHandle()), ScriptArg::Local(0)}, &locals);
  const uint64_t now = Now();
  p.cameraOn = true;
  p.selfie = front;
  g_camera.cameraYaw = locals.Float(0);
  g_camera.cameraPitch = 0.0f;
  g_camera.selfieRaise = 0.0f;
  g_camera.cameraZoom = 1.0f;
  g_camera.lookDeltaX = g_camera.lookDeltaY = 0.0f;
  p.cameraState = 0;
  g_camera.captureFrames = 0;
  g_camera.savedForcedOn = 0;
  g_camera.picturesTaken = 0;
  g_camera.cameraStartTick = now;
  p.captureEndTick = 0;
  g_camera.flipTick = 0;
  g_camera.shutterTick = 0;
  g_camera.thumbRefreshPending = false;
  g_camera.lastPictureSaved = false;
  g_camera.savedForcedOff = 0;
  g_camera.gameCameraPlaced = false;
  // Read before p.screen changes below. Only the Camera Roll is remembered as a place to return
  // to; from any other screen the camera leads back to Home.
  g_camera.cameraReturnScreen = p.screen == ScreenId::CameraRoll ? ScreenId::CameraRoll : ScreenId::Home;
  if (!p.out) PhoneFrame::Open();
  if (!p.focused) PhoneFrame::Focus();
  // The transition needs the screen being left, so it starts before p.screen is overwritten.
  PhoneShell::StartTransition(p.screen, ScreenId::Camera);
  p.screen = ScreenId::Camera;
  p.centreCursor = false;
  // Without this the first Input would take the cursor's old place for a mouse movement and swing
  // the view.
  CentreCursor();
  PlayerControl(false);
  RefreshThumbnail();
  Log::Print("phone: camera on (%s)", front ? "front" : "back");
}

// Ends the camera from any capture state. A second call returns at once, so Suspend, Update and
// Input can each call it without knowing who was first.
void TurnOff(bool resetRoll) {
  PhoneState& p = g_phone;
  if (!p.cameraOn) return;
  p.cameraOn = false;
  // Puts back the HUD, the radar and the photograph bytes if a capture was under way; after it the
  // state is 0 and no later frame carries the capture on.
  EndCapture();
  Viewfinder::SetEnabled(false);
  GiveCameraBack();
  PlayerControl(true);
  // Suspend sets cameraResume first, and then the camera screen stays, so that ViewfinderScreen
  // can reach Resume. A screen that something else has already chosen is left alone as well.
  if (p.screen == ScreenId::Camera && !p.cameraResume) {
    const ScreenId r = g_camera.cameraReturnScreen;
    // The animation is for a phone that is out and almost fully raised, with motion on and no lock
    // screen ahead. Otherwise the screen changes without one.
    if (r != ScreenId::Camera && p.out && p.raise >= kRaisedForTransition && PhoneSettings::Get().motion &&
        !IsLockScreen(r)) {
      ScreenTransition& t = Shell().transition;
      t.kind = r == ScreenId::Home                    ? PhoneShell::kShrinkToHome
               : PhoneShell::TransitionClass(r) >= 1 ? PhoneShell::kSlideForward
                                                      : PhoneShell::kSlideBack;
      t.from = ScreenId::Camera;
      t.start = Now();
      t.originX = p.iconOrigin[0];
      t.originY = p.iconOrigin[1];
      // The icon's place serves one transition and then falls back to the middle of the 320 by 480
      // screen.
      p.iconOrigin[0] = 160.0f;
      p.iconOrigin[1] = 240.0f;
    }
    p.screen = r;
  }
  p.centreCursor = true;
  // The roll keeps its place when this session took no picture.
  if (resetRoll && g_camera.picturesTaken > 0) ResetRoll();
  Log::Print("phone: camera off");
}

// [SECTION] Before the world update: the mouse and the game's camera

void MouseLook() {
  PhoneState& p = g_phone;
  if (!p.madeReady || !p.cameraOn || !Host::PlayerPed()) return;
  const float sensitivity = PhoneSettings::Get().cameraSensitivity;
  // Dividing by the zoom keeps the movement on the screen alike at every zoom. At sensitivity 1,
  // 100 pixels turn 12 degrees at zoom 1 but 3 degrees at zoom 4.
  const float s = sensitivity * kTurnPerPixel / g_camera.cameraZoom;
  const float dx = g_camera.lookDeltaX, dy = g_camera.lookDeltaY;
  // Cleared during a capture too, so that a movement made while the picture is taken does not jerk
  // the view afterwards.
  g_camera.lookDeltaX = g_camera.lookDeltaY = 0.0f;
  if (p.cameraState == 0) {
    // The selfie lens faces CJ, so the turn has the opposite sign. Adding 360 before fmod brings a
    // small negative result back into the circle: yaw 10 turned by -30 gives 340.
    g_camera.cameraYaw = std::fmod(g_camera.cameraYaw + dx * s * (p.selfie ? 1.0f : -1.0f) + 360.0f, 360.0f);
    if (g_camera.cameraYaw < 0.0f) g_camera.cameraYaw += 360.0f;  // a turn of more than a circle in one frame
    if (p.selfie) {
      // The mouse's y grows downwards, hence the minus: 50 pixels down lower the lens by 0.2 m at
      // sensitivity 1. The zoom plays no part, as this is a distance and not an angle.
      g_camera.selfieRaise = std::clamp(g_camera.selfieRaise - dy * kRaisePerPixel * sensitivity, kRaiseLow, kRaiseHigh);
    } else {
      g_camera.cameraPitch = std::clamp(g_camera.cameraPitch - dy * s, -kPitchLimit, kPitchLimit);
    }
  }
  const int32_t h = PlayerHandle();
  // Written during a capture as well. Both lenses are placed relative to the ped, so his heading
  // has to stay at the yaw the picture was framed with.
  ScriptCommand::Run(HostOpcode::SetCharHeading, {ScriptArg::Int(h), ScriptArg::Float(g_camera.cameraYaw)});
  PlaceGameCamera(h);
  // The capture state runs from 0, idle, to 1, shutter pressed in Input, to 2, camera placed and
  // HUD hidden here, to 3, picture requested in Update. The camera is placed before the step to 2,
  // so the frame the game photographs already has the lens view and no HUD.
  if (p.cameraState == 1) {
    p.cameraState = 2;
    HudAndRadar(false);
  }
}

void PlaceGameCamera(int32_t handle) {
  PhoneState& p = g_phone;
  if (p.cameraState == 0) {
    GiveCameraBack();
    return;
  }
  WorldPoint eye, target;
  EyeAndTarget(handle, eye, target);
  // Zoom divides the tangent of the half angle, since the size of the image follows the tangent
  // and not the angle. Zoom 1 gives 70 degrees; zoom 2 gives atan(0.700 / 2), about 19.3, so 38.6
  // in full. The factor 360 / pi doubles the half angle and turns it into degrees.
  const float fov = std::atan(std::tan(kHalfFovRadians) / g_camera.cameraZoom) * 360.0f / kPi;
  ScriptCommand::Run(HostOpcode::SetFixedCameraPosition,
                     {ScriptArg::Float(eye.x), ScriptArg::Float(eye.y), ScriptArg::Float(eye.z), ScriptArg::Float(0),
                      ScriptArg::Float(0), ScriptArg::Float(0)});
  // A jump cut moves the view at once. A glide would still be on its way when the picture is
  // taken.
  ScriptCommand::Run(HostOpcode::PointCameraAtPoint, {ScriptArg::Float(target.x), ScriptArg::Float(target.y),
                                                      ScriptArg::Float(target.z), ScriptArg::Int(kJumpCut)});
  SetFov(fov);
  g_camera.gameCameraPlaced = true;
}

// Both the viewfinder and the game's camera get their view from here, which keeps the photo framed
// like the live picture. Anything that moves the lens belongs here and not in one of the two
// callers.
void EyeAndTarget(int32_t handle, WorldPoint& eye, WorldPoint& target) {
  const PhoneState& p = g_phone;
  const PhoneSettings& settings = PhoneSettings::Get();
  if (p.selfie) {
    const SettingsVector& lens = settings.selfieLens;
    // The offset turns with the ped, so yaw needs no mention for the selfie. Raising the eye while
    // the target stays on the face tilts the view down by itself.
    eye = OffsetFromPed(handle, lens[0], lens[1], lens[2] + g_camera.selfieRaise);
    target = OffsetFromPed(handle, 0.0f, 0.0f, kFaceHeight);
    return;
  }
  const SettingsVector& lens = settings.cameraLens;
  eye = OffsetFromPed(handle, lens[0], lens[1], lens[2]);
  const float yaw = g_camera.cameraYaw * kDegrees, pitch = g_camera.cameraPitch * kDegrees;
  // Yaw 0 looks along +y and yaw 90 along -x, the game's sense of heading. A pitch of 30 degrees
  // puts the target 10 m higher and about 17.3 m away on the level, so it stays 20 m from the eye.
  target = {eye.x + kTargetDistance * -std::sin(yaw) * std::cos(pitch),
            eye.y + kTargetDistance * std::cos(yaw) * std::cos(pitch), eye.z + kTargetDistance * std::sin(pitch)};
}

WorldPoint OffsetFromPed(int32_t handle, float right, float forward, float up) {
  ScriptLocals locals{};
  // The three coordinates come back in script locals 0 to 2, which start at zero.
  ScriptCommand::Run(HostOpcode::GetOffsetFromCharInWorld,
                     {ScriptArg::Int(handle), ScriptArg::Float(right), ScriptArg::Float(forward), ScriptArg::Float(up),
                      ScriptArg::Local(0), ScriptArg::Local(1), ScriptArg::Local(2)},
                     &locals);
  return {locals.Float(0), locals.Float(1), locals.Float(2)};
}

// [SECTION] After the world update: the capture and the viewfinder

namespace {

// Camera off: the 3D glass mirrors what lies behind the player's eye, while the phone is up.
void ReflectionView(const PhoneState& p) {
  const PhoneSettings& settings = PhoneSettings::Get();
  if (!Host::PlayerPed() || !settings.reflections || !p.out || p.raise < kRaisedForLiveView ||
      !PhoneFrame::CanUse() || Host::IsMenuActive() || Host::PlayerInVehicle()) {
    Viewfinder::SetEnabled(false);
    return;
  }
  float eye[3], forward[3];
  HostMem::ReadBytes(HostAddress::CameraPosition, eye, sizeof eye);
  HostMem::ReadBytes(HostAddress::CameraForward, forward, sizeof forward);
  // One forward vector subtracted from the eye gives a point straight behind it: eye (10, 5, 3)
  // looking along (0, 1, 0) makes the target (10, 4, 3).
  const float target[3] = {eye[0] - forward[0], eye[1] - forward[1], eye[2] - forward[2]};
  Viewfinder::SetView(eye, target);
  Viewfinder::SetReflectionRate(1, 0.0f);
  Viewfinder::SetEnabled(true);
  // Update clears this flag at its start, so it has to be set again in each frame that wants the
  // mirror.
  Shell().mirrorWanted = true;
}

// Tested in every Update with the camera on. The clock's alarm and timer set p.ringing, so either
// of them ends the camera at the next Update.
bool MustStop(const PhoneState& p) {
  return !Host::PlayerPed() || !PhoneFrame::CanUse() || Host::IsMenuActive() || Host::PlayerInVehicle() || !p.out ||
         p.inCall || p.ringing || !PhoneStore::Get().power;
}

void RequestPicture(PhoneState& p) {
  // Both bytes are kept before they are overwritten, because EndCapture writes the game's own
  // values back.
  g_camera.savedForcedOn = HostMem::Read8(HostAddress::PhotoForcedOn);
  HostMem::Write8(HostAddress::PhotoForcedOn, 1);
  g_camera.savedForcedOff = HostMem::Read8(HostAddress::PhotoForcedOff);
  HostMem::Write8(HostAddress::PhotoForcedOff, 0);
  // This byte is also the answer: WaitForPicture takes its return to 0 as the sign that the game
  // has taken the picture.
  HostMem::Write8(HostAddress::PhotoRequest, 1);
  p.cameraState = 3;
}

void PictureTaken() {
  ++g_camera.picturesTaken;
  // The list has to be read again before its front entry can be the new picture.
  PhotosApp::ListGallery();
  g_gallery.galleryListedTick = 0;
  const std::string newest = g_gallery.galleryFiles.empty() ? std::string() : g_gallery.galleryFiles.front();
  // A cleared request byte does not prove that a file was written. Without the time test an older
  // photo at the front of the list would be cropped and reported as saved.
  const bool written = WrittenJustNow(newest);
  if (written && PhoneSettings::Get().photoPortrait) {
    const Host::ScreenDims screen = Host::ScreenSize();
    const float aspect = screen.height > 0 ? screen.width / screen.height : 16.0f / 9.0f;
    // The constant is 320 / 427, the width and height of the live picture's box. When the game's
    // aspect equals the screen's, the two cancel and the ratio is about 0.75.
    PhotoCropper::Start(newest, aspect * kPortraitCrop / Viewfinder::GameAspect());
  }
  g_camera.lastPictureSaved = written;
  Log::Print("phone: picture %s (gallery %s)", written ? newest.c_str() : "not written",
             PhotosApp::GalleryFolder().c_str());
  // An empty path makes RefreshThumbnail load again even if the newest name is unchanged. The
  // reload itself waits in Update until the cropper is idle, so that it shows the finished file.
  g_camera.thumbnailPath.clear();
  g_camera.thumbRefreshPending = true;
}

void WaitForPicture(PhoneState& p) {
  ++g_camera.captureFrames;
  // Read before EndCapture, which writes 0 to the same byte and would make every timeout look like
  // a picture taken.
  const bool taken = HostMem::Read8(HostAddress::PhotoRequest) == 0;
  // The count starts at 0 with the shutter, so the 61st call without an answer gives up.
  if (!taken && g_camera.captureFrames <= kCaptureFrames) return;
  if (!taken) Log::Print("phone: the game did not take the picture");
  if (!taken) g_camera.lastPictureSaved = false;
  EndCapture();
  // Starts both the opening of the curtains and the banner, for a failed picture too.
  p.captureEndTick = Now();
  if (taken) PictureTaken();
}

}  // namespace

void Update() {
  PhoneState& p = g_phone;
  Shell().mirrorWanted = false;
  if (!p.cameraOn) {
    ReflectionView(p);
    return;
  }
  // Comes before the capture steps and the view, since EyeAndTarget below needs a ped.
  if (MustStop(p)) {
    TurnOff(false);
    return;
  }
  // One step per call: a request made now is first checked in the next Update, which leaves the
  // game time to act on it.
  if (p.cameraState == 2) {
    RequestPicture(p);
  } else if (p.cameraState == 3) {
    WaitForPicture(p);
  }
  if (g_camera.thumbRefreshPending && PhotoCropper::Idle()) {
    g_camera.thumbRefreshPending = false;
    g_camera.thumbnailPath.clear();
    RefreshThumbnail();
  }
  WorldPoint eye, target;
  EyeAndTarget(PlayerHandle(), eye, target);
  const float e[3] = {eye.x, eye.y, eye.z}, t[3] = {target.x, target.y, target.z};
  Viewfinder::SetView(e, t);
  Viewfinder::SetFullRate();
  // The view above is kept current even while the live picture is switched off or the phone is
  // less than half raised.
  Viewfinder::SetEnabled(p.raise > kRaisedForLiveView && PhoneSettings::Get().liveView);
}

void EndCapture() {
  PhoneState& p = g_phone;
  // Undoes just what the state has reached: the HUD and the radar were hidden from state 2 on, the
  // photograph bytes changed in state 3. In state 1 there is only the state itself to clear.
  if (p.cameraState == 0) return;
  if (p.cameraState >= 2) HudAndRadar(true);
  if (p.cameraState >= 3) {
    HostMem::Write8(HostAddress::PhotoRequest, 0);
    HostMem::Write8(HostAddress::PhotoForcedOn, g_camera.savedForcedOn);
    // RequestPicture left this byte at 0, so a write is needed only if it was set before.
    if (g_camera.savedForcedOff != 0) HostMem::Write8(HostAddress::PhotoForcedOff, 1);
  }
  p.cameraState = 0;
}

void RefreshThumbnail() {
  PhotosApp::ListGallery();
  const std::string newest = g_gallery.galleryFiles.empty() ? std::string() : g_gallery.galleryFiles.front();
  // The same path keeps the loaded texture. PictureTaken and Update clear the path to force a
  // reload.
  if (newest == g_camera.thumbnailPath) return;
  Pictures::ReleaseTexture(g_camera.thumbnail);
  g_camera.thumbnailPath = newest;
  if (!newest.empty()) g_camera.thumbnail = Pictures::LoadSquareTexture(newest, 256);
}

// [SECTION] The HUD draw: input

void Input() {
  PhoneState& p = g_phone;
  InputCapture::BeginFrame();
  const Host::ScreenDims screen = Host::ScreenSize();
  const float cx = screen.width / 2, cy = screen.height / 2;
  // Starting at the centre means that a cursor position which is not filled in counts as no
  // movement.
  float x = cx, y = cy;
  InputCapture::GetCursor(x, y);
  // Added up and not assigned, because the sum waits for MouseLook, which uses and clears it
  // before the next world update.
  g_camera.lookDeltaX += x - cx;
  g_camera.lookDeltaY += y - cy;
  // Back to the centre each time, so that the cursor cannot run into the edge of the screen and
  // stop a turn.
  InputCapture::SetCursor(cx, cy);

  bool shutter = InputCapture::WasLeftClicked(), back = InputCapture::WasRightClicked(), flip = false, roll = false;
  KeyEvent event{};
  // The whole queue is emptied first and the keys only set flags. Two presses of F within one
  // frame therefore flip the lens once, and leaving wins over any other key.
  while (InputCapture::PopKeyEvent(event)) {
    if (event.key == kVkEscape || event.key == kVkBack) back = true;
    if (event.key == kVkReturn || event.character == ' ') shutter = true;
    if (event.character == 'f' || event.character == 'F') flip = true;
    if (event.character == 'g' || event.character == 'G') roll = true;
  }
  // Stands before the capture test, so the camera can be left in the middle of a capture; TurnOff
  // ends that properly.
  if (back || roll) {
    TurnOff(true);
    if (roll) {
      // TurnOff resets the roll only after a picture, and it has already chosen the return screen.
      // The roll key wants the newest photo in any case, and its own screen on top.
      ResetRoll();
      PhoneShell::GoToScreen(ScreenId::CameraRoll);
    }
    return;
  }
  // No flip, zoom or second shutter during a capture: the lens must stay as it was when the
  // shutter was pressed.
  if (p.cameraState != 0) return;
  const uint64_t now = Now();
  if (flip) {
    p.selfie = !p.selfie;
    g_camera.cameraPitch = 0.0f;
    g_camera.selfieRaise = 0.0f;
    // The rear lens zooms to 4 but the selfie lens only to 2, so a kept zoom could lie outside the
    // new lens's range.
    g_camera.cameraZoom = 1.0f;
    g_camera.flipTick = now;
  }
  if (const int32_t w = InputCapture::WheelDelta(); w != 0) {
    // Each notch multiplies, so three notches from 1 give about 1.52, and as many back return to
    // 1. Turning back further stays at 1.
    g_camera.cameraZoom = std::clamp(g_camera.cameraZoom * std::pow(kZoomStep, static_cast<float>(w)), 1.0f,
                              p.selfie ? kSelfieZoomMax : kRearZoomMax);
  }
  // A request byte that is still set means the game has a picture pending, and a new capture would
  // mix with it. Presses in the first 400 ms are dropped.
  if (shutter && HostMem::Read8(HostAddress::PhotoRequest) == 0 && now - g_camera.cameraStartTick >= kShutterAfterStartMs) {
    // Only marks the wish. The next MouseLook places the camera, as this has to happen before the
    // game's world update.
    p.cameraState = 1;
    g_camera.captureFrames = 0;
    g_camera.shutterTick = now;
    TonePlayer::Play(kShutterSound, false);
  }
}

// [SECTION] The camera screen

namespace {

TextStyle Style(float size, uint32_t colour) {
  TextStyle style;
  style.font = 1;
  style.size = size;
  style.colour = colour;
  style.align = 0;
  style.edge = 1;
  style.dropColour = 0xC0000000;
  return style;
}

void LivePicture(HostAddr frame) {
  if (!frame) {
    PhoneCanvas::FillRect(0, 0, 320, kBoxBottom, kNoPicture);
    return;
  }
  const float x0 = PhoneCanvas::ToScreenX(0), y0 = PhoneCanvas::ToScreenY(0);
  const float x1 = PhoneCanvas::ToScreenX(320), y1 = PhoneCanvas::ToScreenY(kBoxBottom);
  // The viewfinder's view is set without a zoom, so the frame is enlarged here about the middle of
  // the box and clipped. At zoom 2 it is drawn at twice the box's height and its middle half
  // shows.
  const float height = (y1 - y0) * g_camera.cameraZoom, width = height * Viewfinder::GameAspect();
  const float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
  // Text already queued goes out before the clip is set, so that the clip does not cut it.
  PhoneCanvas::FlushText();
  PhoneDraw::PushClip(x0, y0, x1, y1);
  PhoneDraw::TexturedRect(frame, cx - width / 2, cy - height / 2, cx + width / 2, cy + height / 2, kWhite);
  PhoneDraw::PopClip();
}

void Curtains(const PhoneState& p, HostAddr frame, uint64_t now) {
  // k is the closed part: 1 is shut, 0 is open. It stays at 1 through a capture and while there is
  // no frame to show.
  float k = 1.0f;
  if (p.cameraState == 0 && frame) {
    // The latest of start, capture end and flip counts, so each of them begins a new opening. 175
    // ms after it k is 0.5 and each half covers 106.75 of the box's 427.
    const uint64_t since = std::max({g_camera.cameraStartTick, p.captureEndTick, g_camera.flipTick});
    const uint64_t e = now > since ? now - since : 0;
    k = e < kCurtainMs ? 1.0f - static_cast<float>(e) / kCurtainMs : 0.0f;
  }
  if (k <= 0.0f) return;
  const float half = kBoxBottom / 2 * k;
  PhoneCanvas::FillRect(0, 0, 320, half, kCurtain);
  PhoneCanvas::FillRect(0, kBoxBottom - half, 320, half, kCurtain);
  if (k > 0.95f) PhoneCanvas::FillRect(0, 212.5f, 320, 2, kCurtainSeam);
}

// The newest photo covering its square; a texture always comes with its picture's size.
void Thumbnail() {
  constexpr float x = 14, y = 434.5f, size = 38;
  if (g_camera.thumbnail.texture) {
    PhoneUi::CoverPicture(g_camera.thumbnail, x, y, size, y, kWhite);
  } else {
    PhoneCanvas::FillRect(x, y, size, size, kCurtain);
  }
  PhoneCanvas::OutlineRect(12, 432.5f, 42, 42, 2, kBlack);
}

// Screen 16 with the camera off: it was switched off by losing focus, and comes back with the
// same lens once the phone is focused again.
void Resume(PhoneState& p) {
  if (!p.cameraResume) {
    PhoneShell::GoToScreen(ScreenId::Home);
    return;
  }
  if (p.focused) {
    // Cleared before TurnOn, so a refused start is not tried again in each frame, and a later
    // TurnOff changes the screen as usual.
    p.cameraResume = false;
    TurnOn(g_camera.resumeSelfie);
    if (p.cameraOn) {
      // TurnOn took the return screen from p.screen, which is the camera itself here and gives
      // Home. The one saved by Suspend replaces it.
      g_camera.cameraReturnScreen = g_camera.resumeReturnScreen;
    } else {
      PhoneShell::GoToScreen(g_camera.resumeReturnScreen);
    }
    return;
  }
  PhoneCanvas::FillRect(0, 0, 320, 480, kBlack);
  PhoneCanvas::Text(160, 230, "Camera", Style(18, Shell().theme.grey));
}

}  // namespace

void ViewfinderScreen() {
  PhoneState& p = g_phone;
  if (!p.cameraOn) {
    Resume(p);
    return;
  }
  const uint64_t now = Now();
  const HostAddr frame = Viewfinder::FrameTexture();
  PhoneCanvas::FillRect(0, 0, 320, 480, kBlack);
  LivePicture(frame);
  Curtains(p, frame, now);
  if (g_camera.cameraZoom > 1.01f) {
    char zoom[16];
    std::snprintf(zoom, sizeof zoom, "%.1fx", static_cast<double>(g_camera.cameraZoom));
    PhoneCanvas::Text(160, 10, zoom, Style(15, kZoomColour));
  }
  // A tick of 0 means no capture has ended since the camera came on. The test against now keeps
  // the unsigned difference from wrapping.
  if (p.captureEndTick && now >= p.captureEndTick && now - p.captureEndTick < kBannerMs) {
    PhoneCanvas::FillRect(0, 393, 320, 28, Shell().theme.panel);
    PhoneCanvas::Text(160, 397, g_camera.lastPictureSaved ? "Saved to Camera Roll" : "The photo was not saved",
                      Style(14, g_camera.lastPictureSaved ? kWhite : kNotSavedColour));
  }
  PhoneCanvas::GradientRect(0, kBoxBottom, 320, 53, kBarTop, kBarBottom);
  PhoneCanvas::FillRect(0, kBoxBottom, 320, 1, kBarLine);
  Thumbnail();
  // The button stays pressed through the whole capture, also after the mouse button is let go.
  const bool held = InputCapture::IsLeftDown() || p.cameraState != 0;
  PhoneCanvas::Sprite("cam_shutter", 139, 432.5f, 42, 42, held ? kShutterHeld : kWhite);
  PhoneCanvas::Sprite("disc", 266, 433.5f, 40, 40, p.selfie ? kFlipSelfie : kFlipRear);
  PhoneCanvas::Sprite("g_flip", 273, 440.5f, 26, 26, kWhite);
  PhoneCanvas::FlushText();
}

void Suspend() {
  PhoneState& p = g_phone;
  if (!p.cameraOn) return;
  // Must be set before TurnOff, which otherwise leaves the camera screen. Lens and return screen
  // are all that is kept: yaw, pitch and zoom start afresh in TurnOn.
  p.cameraResume = true;
  g_camera.resumeSelfie = p.selfie;
  g_camera.resumeReturnScreen = g_camera.cameraReturnScreen;
  TurnOff(true);
}

}  // namespace CameraApp

CameraState g_camera;

void CameraApp::ResetState() { g_camera = CameraState{}; }
