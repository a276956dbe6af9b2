// Index
//   [SECTION] State
//   [SECTION] The view
//   [SECTION] The scene call of the mirror pass
//   [SECTION] On and off
//   [SECTION] Inside the game's render
//   [SECTION] The depth surface
//   [SECTION] What the phone reads
#include "phone/apps/Viewfinder.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "host/CodePatch.h"
#include "host/GameState.h"
#include "host/HostMemory.h"
#include "host/Log.h"
#include "phone/kit/PhoneDraw.h"
#include "render/DefaultPool.h"
#include "render/GameDevice.h"

namespace Viewfinder {
namespace {

// [SECTION] State

// RenderWare's matrix: right, up, at and position, three floats and a pad word each.
struct RwMatrixRows {
  float rows[4][4];
};

constexpr float kMinimumDistance = 0.0001f;
constexpr float kNearPlane = 0.2f;  // camera mode: the lens is a hand's width from CJ
constexpr float kFarPlane = 500.0f;
constexpr float kDefaultAspect = 16.0f / 9.0f;

struct State {
  bool everyFrame = true;
  int32_t frameDivisor = 1;
  float farLimit = 500.0f;
  uint32_t lastRenderedFrame = 0xFFFFFFFFu;
  float savedNear = 0.0f;
  float savedFar = 0.0f;
  uint32_t frameCount = 0;
  uint32_t depthWidth = 0;
  uint32_t depthHeight = 0;
  bool loggedOnce = false;
  bool hasStencil = false;
  bool active = false;
  bool failed = false;
  HostAddr sceneCallSite = 0;
  bool searchedSceneCall = false;
  HostAddr texture = 0;
  uint32_t renderedFrames = 0;
  RwMatrixRows cameraMatrix{};
  RwMatrixRows viewMatrix{};
  // The game's device-restored byte restarts the viewfinder once each time it is set.
  bool restartedForRestore = false;
};

State g_state;

// Never destroyed: at the game's exit Direct3D may be gone before our globals.
render::PoolHeld<render::Surface>& DepthSurface() {
  static auto& surface = *new render::PoolHeld<render::Surface>;
  return surface;
}

// The three patches, in the order they are applied; their bytes are made when switching on
// (the jump's displacement depends on where our set-up lies).
CodePatch g_patches[3] = {
    {HostAddress::MirrorCameraSetup, 5, {}, false},
    {HostAddress::MirrorDrawIntoWorld, 1, {}, false},
    {HostAddress::MirrorShutdown, 1, {}, false},
};
uint8_t g_patchBytes[3][CodePatch::kMaxSize] = {};

void MakePatchBytes() {
  const HostAddr setup = HostMem::CodeAddressThiscall(SetupMirrorCamera);
  const uint32_t displacement = setup - (HostAddress::MirrorCameraSetup + 5);
  g_patchBytes[0][0] = HostAddress::OpcodeJmpRel32;
  std::memcpy(&g_patchBytes[0][1], &displacement, 4);
  g_patchBytes[1][0] = HostAddress::OpcodeRet;
  g_patchBytes[2][0] = HostAddress::OpcodeRet;
}

HostAddr SceneCameraObject() { return HostMem::Read32(HostAddress::SceneCamera); }

void SetClip(HostAddr function, HostAddr camera, float value) { HostCall::Cdecl<HostAddr>(function, camera, value); }

void WriteRows(HostAddr at, const RwMatrixRows& matrix) {
  for (uint32_t row = 0; row < 4; ++row) HostMem::WriteBytes(at + row * 16, matrix.rows[row], 12);
}

// [SECTION] The scene call of the mirror pass

bool FindSceneCall() {
  State& s = g_state;
  if (s.sceneCallSite) return true;
  if (s.searchedSceneCall) return false;
  s.searchedSceneCall = true;
  for (HostAddr a = HostAddress::MirrorPassBegin; a <= HostAddress::MirrorPassEnd; ++a) {
    if (HostMem::Read8(a) != HostAddress::OpcodeCallRel32) continue;
    if (a + HostAddress::CallInstructionSize + HostMem::Read32(a + 1) != HostAddress::SceneRender) continue;
    s.sceneCallSite = a;
    return true;
  }
  Log::Print("viewfinder: the mirror render's scene call was not found - the viewfinder stays off");
  return false;
}

// The scene call reaches target; false when its page could not be opened.
bool PointSceneCall(HostAddr target) {
  const HostAddr site = g_state.sceneCallSite;
  uint32_t oldProtect = 0;
  if (!HostMem::Protect(site + 1, 4, HostMem::PageExecuteReadWrite, oldProtect)) return false;
  HostMem::AtomicWrite32(site + 1, target - (site + HostAddress::CallInstructionSize));
  uint32_t ignored = 0;
  HostMem::Protect(site + 1, 4, oldProtect, ignored);
  HostMem::FlushCode(site + 1, 4);
  return true;
}

HostAddr SceneCallTarget() {
  const HostAddr site = g_state.sceneCallSite;
  return site + HostAddress::CallInstructionSize + HostMem::Read32(site + 1);
}

// [SECTION] On and off

void Off();

bool Fail(const char* line) {
  Log::Print("%s", line);
  g_state.failed = true;
  return false;
}

bool On() {
  State& s = g_state;
  if (s.active) return true;
  if (s.failed) return false;
  HostCall::Cdecl(HostAddress::MirrorBufferCreate);
  const HostAddr raster = HostMem::Read32(HostAddress::MirrorBufferRaster);
  if (!raster || !HostMem::Read32(HostAddress::MirrorDepthRaster)) {
    return Fail("viewfinder: the game would not make its mirror buffer");
  }
  s.texture = HostCall::Cdecl<HostAddr>(HostAddress::TextureCreate, raster);
  if (!s.texture) return Fail("viewfinder: no texture for the mirror buffer");
  s.renderedFrames = 0;
  s.active = true;
  MakePatchBytes();
  for (int i = 0; i < 3; ++i) {
    if (CodePatch::Apply(g_patches[i], g_patchBytes[i])) continue;
    Log::Print("viewfinder: could not patch the mirror code");
    Off();
    s.failed = true;
    return false;
  }
  // Without the scene call no frame would ever be marked rendered, and the scene camera
  // would keep the lens's clip planes: the viewfinder does not run without it.
  if (!FindSceneCall() || !PointSceneCall(HostMem::CodeAddress(RenderScene))) {
    if (s.sceneCallSite) Log::Print("viewfinder: could not patch the mirror code");
    Off();
    s.failed = true;
    return false;
  }
  Log::Print("viewfinder: on, %dx%d", static_cast<int>(HostMem::Read32(raster + HostOffset::RasterWidth)),
             static_cast<int>(HostMem::Read32(raster + HostOffset::RasterHeight)));
  return true;
}

void Off() {
  State& s = g_state;
  if (!s.active) return;
  if (s.texture) {
    // The raster is the game's: the texture goes without it.
    HostMem::Write32(s.texture + HostOffset::TextureRaster, 0);
    PhoneDraw::DestroyTexture(s.texture);
    s.texture = 0;
  }
  for (int i = 0; i < 3; ++i) {
    CodePatch& patch = g_patches[i];
    if (!patch.applied) continue;
    if (!CodePatch::Restore(patch, g_patchBytes[i])) {
      Log::Print("viewfinder: the mirror code at %08X was changed by another module since - left as it is",
                 static_cast<unsigned>(patch.address));
    }
  }
  const HostAddr ours = HostMem::CodeAddress(RenderScene);
  if (s.sceneCallSite && SceneCallTarget() == ours) {
    PointSceneCall(HostAddress::SceneRender);
  } else if (s.sceneCallSite && SceneCallTarget() != HostAddress::SceneRender) {
    Log::Print("viewfinder: the mirror render's scene call at %08X was changed by another module since - left as it is",
               static_cast<unsigned>(s.sceneCallSite));
  }
  HostMem::Write8(HostAddress::MirrorRendering, 0);
  HostMem::Write8(HostAddress::MirrorActive, 0);
  s.active = false;
  Log::Print("viewfinder: off");
}

}  // namespace

// [SECTION] The view

void SetView(const float eye[3], const float target[3]) {
  float f[3] = {target[0] - eye[0], target[1] - eye[1], target[2] - eye[2]};
  const float length = std::sqrt(f[0] * f[0] + f[1] * f[1] + f[2] * f[2]);
  if (!(length >= kMinimumDistance)) return;
  for (float& v : f) v /= length;
  const float flat = std::sqrt(f[0] * f[0] + f[1] * f[1]);
  float right[3] = {1.0f, 0.0f, 0.0f};
  if (flat >= kMinimumDistance) {
    right[0] = -f[1] / flat;
    right[1] = f[0] / flat;
    right[2] = 0.0f;
  }
  const float up[3] = {f[1] * right[2] - f[2] * right[1], f[2] * right[0] - f[0] * right[2],
                       f[0] * right[1] - f[1] * right[0]};
  RwMatrixRows& m = g_state.cameraMatrix;
  m = RwMatrixRows{};
  const float* rows[4] = {right, up, f, eye};
  for (int r = 0; r < 4; ++r) std::copy_n(rows[r], 3, m.rows[r]);
  const auto dot = [&](const float* a) { return a[0] * eye[0] + a[1] * eye[1] + a[2] * eye[2]; };
  RwMatrixRows& v = g_state.viewMatrix;
  v = RwMatrixRows{};
  for (int axis = 0; axis < 3; ++axis) {
    v.rows[axis][0] = right[axis];
    v.rows[axis][1] = up[axis];
    v.rows[axis][2] = f[axis];
  }
  v.rows[3][0] = -dot(right);
  v.rows[3][1] = -dot(up);
  v.rows[3][2] = -dot(f);
}

bool IsOn() { return g_state.active; }

void Reset() {
  g_state = State{};
  for (CodePatch& patch : g_patches) {
    std::memset(patch.saved, 0, sizeof patch.saved);
    patch.applied = false;
  }
  std::memset(g_patchBytes, 0, sizeof g_patchBytes);
}

void SetFullRate() {
  g_state.everyFrame = true;
  g_state.frameDivisor = 1;
}

void SetReflectionRate(int32_t n, float farLimit) {
  g_state.everyFrame = false;
  g_state.frameDivisor = std::max(n, 1);
  g_state.farLimit = farLimit;
}

void SetEnabled(bool on) {
  State& s = g_state;
  if (!on) {
    Off();
    return;
  }
  if (!On()) return;
  if (!HostMem::Read8(HostAddress::DeviceRestored)) {
    s.restartedForRestore = false;
    return;
  }
  if (s.restartedForRestore) return;
  s.restartedForRestore = true;
  Log::Print("viewfinder: device restored, starting again");
  Off();
  HostCall::Cdecl(HostAddress::MirrorShutdown);  // the game's own again at this point
  On();
}

// [SECTION] Inside the game's render

void OSTRELLE_THISCALL SetupMirrorCamera(HostAddr camera, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) {
  State& s = g_state;
  const HostAddr mirrorActive = camera + HostOffset::CameraMirrorActive;
  if (!s.everyFrame && s.frameDivisor > 1) {
    const uint32_t before = s.frameCount++;
    if (before % static_cast<uint32_t>(s.frameDivisor) != 0) {
      HostMem::Write8(HostAddress::MirrorRendering, 0);
      HostMem::Write8(mirrorActive, 0);
      return;
    }
  }
  HostMem::Write8(HostAddress::MirrorRendering, 1);
  HostMem::Write8(HostAddress::MirrorFlagC7C618, 0);
  if (!HostMem::Read32(HostAddress::MirrorBufferRaster) || !HostMem::Read32(HostAddress::MirrorDepthRaster)) {
    HostCall::Cdecl(HostAddress::MirrorBufferCreate);
  }
  const HostAddr raster = HostMem::Read32(HostAddress::MirrorBufferRaster);
  if (!raster || !HostMem::Read32(HostAddress::MirrorDepthRaster)) {
    s.renderedFrames = 0;
    HostMem::Write8(HostAddress::MirrorRendering, 0);
    HostMem::Write8(mirrorActive, 0);
    return;
  }
  // The game may have made a new buffer (after a reset of its device).
  if (s.texture) HostMem::Write32(s.texture + HostOffset::TextureRaster, raster);
  HostMem::Write8(mirrorActive, 1);
  WriteRows(camera + HostOffset::CameraMirrorMatrix, s.cameraMatrix);
  WriteRows(camera + HostOffset::CameraMirrorView, s.viewMatrix);
  ++s.renderedFrames;

  const HostAddr scene = SceneCameraObject();
  if (!scene) return;
  if (s.savedNear <= 0.0f) {
    s.savedNear = HostMem::ReadFloat(scene + HostOffset::RwCameraNearClip);
    s.savedFar = HostMem::ReadFloat(scene + HostOffset::RwCameraFarClip);
  }
  if (s.everyFrame) {
    SetClip(HostAddress::CameraSetNearClip, scene, std::min(s.savedNear, kNearPlane));
    SetClip(HostAddress::CameraSetFarClip, scene, std::min(s.savedFar, kFarPlane));
  } else if (s.farLimit > 0.0f) {
    SetClip(HostAddress::CameraSetFarClip, scene, std::min(s.savedFar, s.farLimit));
  }
}

void RenderScene() {
  State& s = g_state;
  // Our depth surface serves the mirror render alone: whatever was set before is set again.
  render::Device* device = nullptr;
  render::Com<render::Surface> previousDepth;
  bool ownDepth = false;
  if (s.active) {
    const HostWord native = Host::GameDevice();
    if (native) {
      device = &GameDevice::Bind(native);
      previousDepth.Reset(render::GetDepthStencil(*device));
      ownDepth = MatchDepthSurface(*device);
    }
  }
  if (s.active) {
    const HostAddr matrix = HostMem::Read32(HostAddress::CameraMatrixPtr);
    if (matrix) {
      uint8_t kept[HostOffset::RwMatrixSize];
      HostMem::ReadBytes(matrix, kept, sizeof kept);
      WriteRows(matrix, s.cameraMatrix);
      HostCall::Cdecl(HostAddress::SkyRender);
      HostMem::WriteBytes(matrix, kept, sizeof kept);
    } else {
      HostCall::Cdecl(HostAddress::SkyRender);
    }
    HostCall::Cdecl(HostAddress::AfterSkyRender);
  }
  HostCall::Cdecl(HostAddress::SceneRender);
  if (s.active) {
    s.lastRenderedFrame = HostMem::Read32(HostAddress::FrameCounter);
    HostMem::Write8(HostAddress::MirrorRendering, 0);
    const HostAddr scene = SceneCameraObject();
    if (scene && s.savedNear > 0.0f) {
      SetClip(HostAddress::CameraSetNearClip, scene, s.savedNear);
      if (s.savedFar > 0.0f) SetClip(HostAddress::CameraSetFarClip, scene, s.savedFar);
      s.savedNear = s.savedFar = 0.0f;
    }
  }
  if (ownDepth && device) render::SetDepthStencil(*device, previousDepth.Get());
}

// [SECTION] The depth surface

bool MatchDepthSurface(render::Device& device) {
  State& s = g_state;
  if (!device.native) return false;
  render::SurfaceDesc target, depth;
  {
    render::Com<render::Surface> surface(render::GetRenderTarget(device, 0));
    if (!surface || !render::Desc(surface.Get(), target)) target = {};
  }
  {
    render::Com<render::Surface> surface(render::GetDepthStencil(device));
    if (!surface || !render::Desc(surface.Get(), depth)) depth = {};
  }
  if (!s.loggedOnce) {
    s.loggedOnce = true;
    Log::Print("viewfinder: picture %ux%u (samples %d), game's depth %ux%u format %d (samples %d)", target.width,
               target.height, static_cast<int>(target.multiSample), depth.width, depth.height,
               static_cast<int>(depth.format), static_cast<int>(depth.multiSample));
  }
  render::PoolHeld<render::Surface>& held = DepthSurface();
  if (!held || s.depthWidth != target.width || s.depthHeight != target.height) {
    held.Reset();
    s.depthWidth = s.depthHeight = 0;
    s.hasStencil = true;
    render::Surface* made = render::CreateDepthStencil(device, target.width, target.height, render::Format::D24S8,
                                                       target.multiSample, target.multiSampleQuality, true);
    if (!made) {
      s.hasStencil = false;
      made = render::CreateDepthStencil(device, target.width, target.height, render::Format::D24X8,
                                        target.multiSample, target.multiSampleQuality, true);
    }
    if (!made) return false;
    held.Adopt(device, made);
    s.depthWidth = target.width;
    s.depthHeight = target.height;
  }
  render::SetDepthStencil(device, held.Get());
  render::Clear(device, render::ClearFlag::ZBuffer | (s.hasStencil ? render::ClearFlag::Stencil : 0), 0, 1.0f, 0);
  return true;
}

void ReleaseDepthSurface() {
  DepthSurface().Reset();
  g_state.depthWidth = g_state.depthHeight = 0;
}

// [SECTION] What the phone reads

HostAddr FrameTexture() {
  const State& s = g_state;
  if (!s.active || s.renderedFrames <= 1) return 0;
  return s.lastRenderedFrame == HostMem::Read32(HostAddress::FrameCounter) ? s.texture : 0;
}

float GameAspect() {
  const HostAddr scene = SceneCameraObject();
  if (!scene) return kDefaultAspect;
  const float x = HostMem::ReadFloat(scene + HostOffset::RwCameraViewWindowX);
  const float y = HostMem::ReadFloat(scene + HostOffset::RwCameraViewWindowY);
  if (!(x > 0.0f) || !(y > 0.0f)) return kDefaultAspect;
  const float ratio = x / y;
  return ratio > 0.8f && ratio < 4.0f ? ratio : kDefaultAspect;
}

bool GameViewWindow(float& x, float& y) {
  const HostAddr scene = SceneCameraObject();
  if (!scene) return false;
  const float wx = HostMem::ReadFloat(scene + HostOffset::RwCameraViewWindowX);
  const float wy = HostMem::ReadFloat(scene + HostOffset::RwCameraViewWindowY);
  if (!(wx > 0.01f && wx < 10.0f && wy > 0.01f && wy < 10.0f)) return false;
  x = wx;
  y = wy;
  return true;
}

}  // namespace Viewfinder
