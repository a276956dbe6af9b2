/*
 * Plays the game's part around its camera: Install puts handlers behind the routine addresses and
 * lays out the scene camera, the matrix and the scene call, and must run before Frame. Each Frame
 * answers a pending photo request, then runs the mirror set-up and, if that leaves the rendering
 * flag set, the scene call and the drawing into the world. Control passes through the game's own
 * memory, so bytes patched there change what runs. The handlers note their names in a trace that
 * tests read back. The mutex guards only the trace, the photo list and the sky position; the
 * settings are plain members.
 */
#include "sim/SimCamera.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "sim/SimGame.h"
#include "sim/SimImaging.h"

namespace sim {
namespace {

// Made-up prologues of the routines the viewfinder patches: a patch shows as bytes changed.
const std::vector<uint8_t> kSetupPrologue = {0x83, 0xEC, 0x40, 0x53, 0x56};  // sub esp, 40h; push ebx; push esi
const std::vector<uint8_t> kShortPrologue = {0x83, 0xEC, 0x10};              // sub esp, 10h

// Has to reach past the view window and clip-plane offsets that SetSceneCamera writes.
constexpr uint32_t kSceneCameraSize = 0x100;
constexpr float kSceneNear = 0.3f;
constexpr float kSceneFar = 800.0f;

}  // namespace

void SimCamera::Install() {
  SimGame& g = game_;
  g.DefineFunction(
      HostAddress::MirrorCameraSetup, CallConv::Thiscall,
      [this](const CallArgs&) {
        Note("game's set-up");
        // Frame reads this byte right after the set-up to decide whether the mirror pass runs at
        // all.
        game_.Poke8(HostAddress::MirrorRendering, mirrorInView_ ? 1 : 0);
        return CallResult{};
      },
      "CCamera::SetupMirrorCamera", kSetupPrologue);
  g.DefineFunction(
      HostAddress::MirrorDrawIntoWorld, CallConv::Cdecl,
      [this](const CallArgs&) {
        Note("into the world");
        return CallResult{};
      },
      "CMirrors::RenderMirrorBuffer", kShortPrologue);
  g.DefineFunction(
      HostAddress::MirrorShutdown, CallConv::Cdecl,
      [this](const CallArgs&) {
        Note("shut-down");
        // With the buffer's address zeroed, MakeMirrorBuffer will make a new one; while it is set,
        // that method returns at once.
        game_.Poke32(HostAddress::MirrorBufferRaster, 0);
        game_.Poke32(HostAddress::MirrorDepthRaster, 0);
        return CallResult{};
      },
      "CMirrors::ShutDown", kShortPrologue);
  g.DefineFunction(
      HostAddress::MirrorBufferCreate, CallConv::Cdecl,
      [this](const CallArgs&) {
        MakeMirrorBuffer();
        return CallResult{};
      },
      "CMirrors::CreateBuffer");
  g.DefineFunction(
      HostAddress::SceneRender, CallConv::Cdecl,
      [this](const CallArgs&) {
        Note("scene");
        return CallResult{};
      },
      "RenderScene");
  g.DefineFunction(
      HostAddress::SkyRender, CallConv::Cdecl,
      [this](const CallArgs&) {
        std::vector<float> eye;
        if (cameraMatrix_) {
          // The matrix is found through the game's pointer on each draw, so a matrix put in its
          // place is the one recorded. Three rows of four floats come first, 48 bytes, hence 0x30
          // for the position.
          for (uint32_t i = 0; i < 3; ++i) eye.push_back(game_.PeekFloat(game_.Peek32(HostAddress::CameraMatrixPtr) + 0x30 + i * 4));
        }
        {
          // The inner scope frees the mutex before Note locks it again; std::mutex can't be locked
          // twice by one thread.
          std::lock_guard<std::mutex> lock(mutex_);
          skyEye_ = eye;
        }
        Note("sky");
        return CallResult{};
      },
      "CClouds::Render");
  g.DefineFunction(
      HostAddress::AfterSkyRender, CallConv::Cdecl,
      [this](const CallArgs&) {
        Note("after sky");
        return CallResult{};
      },
      "CCoronas::RenderSunReflection");
  // Builds the handler for either plane: it stores the value in the camera passed as the first
  // argument, notes it as, say, "near 0.2", and returns that camera.
  const auto clip = [this](const char* name, uint32_t offset) {
    return [this, name, offset](const CallArgs& a) {
      game_.PokeFloat(a.Addr(0) + offset, a.Float(1));
      char line[48];
      std::snprintf(line, sizeof line, "%s %g", name, static_cast<double>(a.Float(1)));
      Note(line);
      return CallResult::Word(a.Addr(0));
    };
  };
  g.DefineFunction(HostAddress::CameraSetNearClip, CallConv::Cdecl, clip("near", HostOffset::RwCameraNearClip),
                   "RwCameraSetNearClipPlane");
  g.DefineFunction(HostAddress::CameraSetFarClip, CallConv::Cdecl, clip("far", HostOffset::RwCameraFarClip),
                   "RwCameraSetFarClipPlane");
  g.WriteCall(kSceneCallSite, HostAddress::SceneRender);

  SetSceneCamera(true);
  cameraMatrix_ = g.AllocHeap(HostOffset::RwMatrixSize);
  // Identity axes, then the position 2490, -1670, 15 in the fourth row, which the sky handler
  // reads back.
  const float rows[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 2490, -1670, 15, 0};
  g.PokeBytes(cameraMatrix_, rows, sizeof rows);
  g.Poke32(HostAddress::CameraMatrixPtr, cameraMatrix_);

  // CJ's heading, and a point beside him: right, forward and up from where he stands.
  g.Script().Answer(HostOpcode::GetCharHeading, [this](const ScriptCall&) {
    const HostAddr ped = game_.World().PlayerPed();
    const float radians = ped ? game_.World().EntityHeading(ped) : 0.0f;
    float degrees = radians * 180.0f / 3.14159265f;
    // Keeps the answer from being negative: a heading of -90 degrees is given as 270.
    if (degrees < 0) degrees += 360.0f;
    return ScriptReply{}.Float(degrees);
  });
  g.Script().Answer(HostOpcode::GetOffsetFromCharInWorld, [this](const ScriptCall& call) {
    const HostAddr ped = game_.World().PlayerPed();
    const HostAddr matrix = ped ? game_.Peek32(ped + HostOffset::EntityMatrix) : 0;
    const float heading = ped ? game_.World().EntityHeading(ped) : 0.0f;
    // Argument 0 is the character, so the offsets start at 1; one that wasn't passed counts as 0.
    const auto arg = [&](size_t i) { return i < call.args.size() ? call.args[i].real : 0.0f; };
    const float right = arg(1), forward = arg(2), up = arg(3);
    // At a quarter turn c is 0 and s is 1, so 2 forward moves the point to x - 2 and 1 to the
    // right moves it to y + 1.
    const float c = std::cos(heading), s = std::sin(heading);
    float x = 0, y = 0, z = 0;
    if (matrix) {
      x = game_.PeekFloat(matrix + HostOffset::MatrixPosX);
      y = game_.PeekFloat(matrix + HostOffset::MatrixPosY);
      z = game_.PeekFloat(matrix + HostOffset::MatrixPosZ);
    }
    // Facing heading 0 is facing +y; right of it is +x.
    return ScriptReply{}.Float(x + right * c - forward * s).Float(y + right * s + forward * c).Float(z + up);
  });
}

void SimCamera::Frame() {
  SimGame& g = game_;
  g.Poke32(HostAddress::FrameCounter, g.Peek32(HostAddress::FrameCounter) + 1);

  // Frames are counted only while the request is set: with photoFrames_ at 2, the first adds one
  // and the second answers. Never is tested before the increment, so it doesn't count.
  if (g.Peek8(HostAddress::PhotoRequest) && photograph_ != Photograph::Never && ++requestFrames_ >= photoFrames_) {
    requestFrames_ = 0;
    if (photograph_ == Photograph::Written || photograph_ == Photograph::OldFile) {
      WritePhoto(photograph_ == Photograph::OldFile);
    }
    // Cleared only after the file has been written, so code waiting on this byte finds the
    // photograph in place.
    g.Poke8(HostAddress::PhotoRequest, 0);
  }

  g.Invoke(HostAddress::MirrorCameraSetup, CallConv::Thiscall, HostAddress::TheCamera,
           std::vector<uint32_t>(HostAddress::MirrorCameraSetupArgs, 0));
  if (!g.Peek8(HostAddress::MirrorRendering)) return;
  // The game's mirror code marks the pass it renders, as the weapon pass sees it.
  g.Poke8(HostAddress::MirrorViewRendering, 1);
  // A site overwritten with anything but a relative call is skipped, and the pass then draws no
  // scene.
  if (g.Peek8(kSceneCallSite) == HostAddress::OpcodeCallRel32) g.ExecuteCallSite(kSceneCallSite, CallConv::Cdecl);
  g.Poke8(HostAddress::MirrorViewRendering, 0);
  // A routine patched to return at once draws nothing.
  if (g.Peek8(HostAddress::MirrorDrawIntoWorld) != HostAddress::OpcodeRet) {
    g.Invoke(HostAddress::MirrorDrawIntoWorld, CallConv::Cdecl);
  }
}

void SimCamera::SetPhotograph(Photograph how, int frames, int width, int height) {
  photograph_ = how;
  photoFrames_ = frames;
  photoWidth_ = width;
  photoHeight_ = height;
}

std::vector<std::string> SimCamera::PhotosWritten() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return photos_;
}

void SimCamera::WritePhoto(bool old) {
  const std::filesystem::path folder = std::filesystem::path(game_.Process().UserDir()) / "Gallery";
  std::filesystem::create_directories(folder);
  std::filesystem::path path;
  // Takes the lowest free number: with gallery1 and gallery3 present, it writes gallery2.
  for (int n = 1;; ++n) {
    path = folder / ("gallery" + std::to_string(n) + ".jpg");
    if (!std::filesystem::exists(path)) break;
  }
  if (!WriteJpeg(path.string(), photoWidth_, photoHeight_, MakePhoto(photoWidth_, photoHeight_, 7))) {
    game_.Fault("sim: the photograph %s could not be written", path.string().c_str());
    return;
  }
  if (old) {
    // Set after the writing, which would itself stamp the file with the present time.
    std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now() - std::chrono::seconds(60));
  }
  std::lock_guard<std::mutex> lock(mutex_);
  photos_.push_back(path.string());
}

void SimCamera::SetMirrorInView(bool inView) { mirrorInView_ = inView; }

void SimCamera::FailMirrorBuffer(bool fail) { failBuffer_ = fail; }

void SimCamera::RemoveSceneCall(bool removed) {
  if (removed) {
    // The site still holds a valid call, so Frame goes on executing it, but the trace then shows
    // "sky" where "scene" would be.
    game_.WriteCall(kSceneCallSite, HostAddress::SkyRender);
  } else {
    game_.WriteCall(kSceneCallSite, HostAddress::SceneRender);
  }
}

void SimCamera::SetDeviceRestored(bool restored) { game_.Poke8(HostAddress::DeviceRestored, restored ? 1 : 0); }

void SimCamera::SetSceneCamera(bool present, float viewX, float viewY) {
  if (!present) {
    game_.Poke32(HostAddress::SceneCamera, 0);
    return;
  }
  // The block is allocated once and reused, so the camera keeps its address when it is taken away
  // and put back; its planes and view window are written afresh each time.
  if (!sceneCamera_) sceneCamera_ = game_.AllocHeap(kSceneCameraSize);
  game_.PokeFloat(sceneCamera_ + HostOffset::RwCameraViewWindowX, viewX);
  game_.PokeFloat(sceneCamera_ + HostOffset::RwCameraViewWindowY, viewY);
  game_.PokeFloat(sceneCamera_ + HostOffset::RwCameraNearClip, kSceneNear);
  game_.PokeFloat(sceneCamera_ + HostOffset::RwCameraFarClip, kSceneFar);
  game_.Poke32(HostAddress::SceneCamera, sceneCamera_);
}

std::vector<std::string> SimCamera::MirrorTrace() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return trace_;
}

void SimCamera::ClearMirrorTrace() {
  std::lock_guard<std::mutex> lock(mutex_);
  trace_.clear();
}

std::vector<float> SimCamera::SkyEye() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return skyEye_;
}

void SimCamera::Note(const std::string& what) {
  std::lock_guard<std::mutex> lock(mutex_);
  trace_.push_back(what);
}

// The mirror buffer and its depth, as rasters of the game's; the buffer holds a stand-in
// picture of two halves.
void SimCamera::MakeMirrorBuffer() {
  SimGame& g = game_;
  if (failBuffer_ || g.Peek32(HostAddress::MirrorBufferRaster)) return;
  const auto raster = [&] {
    return g.Invoke(HostAddress::RasterCreate, CallConv::Cdecl, 0,
                    {kMirrorWidth, kMirrorHeight, 32, static_cast<uint32_t>(HostAddress::RasterTexture8888)})
        .eax;
  };
  const HostAddr buffer = raster(), depth = raster();
  // Neither address is published unless both rasters were made, so the game never holds a buffer
  // without its depth.
  if (!buffer || !depth) return;
  const HostAddr pixels =
      g.Invoke(HostAddress::RasterLock, CallConv::Cdecl, 0, {buffer, 0, HostAddress::RasterLockWrite}).eax;
  if (pixels) {
    // Rows are stepped by the raster's own stride, which may be more than the 256 bytes that 64
    // pixels take.
    const uint32_t stride = g.Peek32(buffer + HostOffset::RasterStride);
    for (uint32_t y = 0; y < kMirrorHeight; ++y) {
      for (uint32_t x = 0; x < kMirrorWidth; ++x) {
        g.Poke32(pixels + y * stride + x * 4, x < kMirrorWidth / 2 ? kMirrorLeft : kMirrorRight);
      }
    }
    g.Invoke(HostAddress::RasterUnlock, CallConv::Cdecl, 0, {buffer});
  }
  // Published only after the picture is painted; if the lock gave no pixels, the rasters are
  // published unpainted.
  g.Poke32(HostAddress::MirrorBufferRaster, buffer);
  g.Poke32(HostAddress::MirrorDepthRaster, depth);
  Note("buffer made");
}

}  // namespace sim
