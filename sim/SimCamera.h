// The simulated game's camera: its own photograph (the request byte it clears once it has
// written "galleryN.jpg" into the gallery folder, or never, or without a file, or with an
// old one), the camera's script commands that answer something (CJ's heading, a point
// beside him), and the mirror machinery the live viewfinder takes over: the mirror camera's
// set-up, the drawing of the mirror buffer into the world and its shut-down as patchable
// routines with prologues of their own, the mirror pass with its scene call in the code
// image, the mirror buffer raster holding a stand-in picture, the sky, the scene and
// RenderWare's clip-plane setters on a scene camera, the frame counter and the
// device-restored byte. Each frame, between the world update and the HUD, the game renders:
// it runs the set-up through whatever 0x50B510 holds (as a method with six stack words),
// and while a reflection is being rendered the pass's scene call through whatever it holds,
// then the drawing into the world unless that routine returns at once.
//
//   game.Camera().SetPhotograph(sim::SimCamera::Photograph::Written, 2);
//   EXPECT_EQ(game.Camera().MirrorTrace(), (std::vector<std::string>{"set-up", "sky", ...}));
//
// Index
//   [SECTION] The photograph
//   [SECTION] The mirror pass
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "host/HostTable.h"

namespace sim {

class SimGame;

class SimCamera {
 public:
  // Where the mirror pass calls the scene renderer, inside the pass's range.
  static constexpr HostAddr kSceneCallSite = 0x7271C3;
  static constexpr uint32_t kMirrorWidth = 64;
  static constexpr uint32_t kMirrorHeight = 36;
  // The stand-in picture of the mirror buffer: the colour of its left and right halves.
  static constexpr uint32_t kMirrorLeft = 0xFF3060C0;
  static constexpr uint32_t kMirrorRight = 0xFFC08030;

  explicit SimCamera(SimGame& game) : game_(game) {}
  SimCamera(const SimCamera&) = delete;
  SimCamera& operator=(const SimCamera&) = delete;

  // Defines the routines, places the pass's scene call, the scene camera (near 0.3, far 800,
  // a 16:9 view window) and the game camera's matrix, and answers the camera's commands.
  void Install();
  // The game renders this frame (SimGame::RunFrame): the frame counter, the photograph, the
  // mirror pass.
  void Frame();

  // [SECTION] The photograph
  enum class Photograph {
    Written,  // a fresh "galleryN.jpg" of the photo's size, then the request is cleared
    Never,    // the request stays set
    NoFile,   // cleared without writing anything
    OldFile,  // cleared, the file written with a time a minute back
  };
  // How the game answers the request, frames renders after it was set.
  void SetPhotograph(Photograph how, int frames = 2, int width = 1920, int height = 1080);
  // The files the game wrote, in order.
  std::vector<std::string> PhotosWritten() const;

  // [SECTION] The mirror pass
  // The game's own mirror set-up finds a mirror in view (off by default).
  void SetMirrorInView(bool inView);
  // The game will not make its mirror buffer (or makes it again).
  void FailMirrorBuffer(bool fail);
  // The pass's scene call replaced by a call elsewhere, or put back.
  void RemoveSceneCall(bool removed);
  void SetDeviceRestored(bool restored);
  // The scene camera: null, or one with these planes and view window.
  void SetSceneCamera(bool present, float viewX = 0.7f, float viewY = 0.39375f);
  HostAddr SceneCamera() const { return sceneCamera_; }
  // What ran in the mirror passes: "set-up", "game's set-up", "sky", "after sky", "scene",
  // "into the world", "shut-down", "buffer made", "near 0.2", "far 500".
  std::vector<std::string> MirrorTrace() const;
  void ClearMirrorTrace();
  // The position row of the game camera's matrix when the sky was drawn last.
  std::vector<float> SkyEye() const;

 private:
  void Note(const std::string& what);
  void WritePhoto(bool old);
  void MakeMirrorBuffer();

  SimGame& game_;
  mutable std::mutex mutex_;
  Photograph photograph_ = Photograph::Written;
  int photoFrames_ = 2;
  int photoWidth_ = 1920, photoHeight_ = 1080;
  int requestFrames_ = 0;
  std::vector<std::string> photos_;
  bool mirrorInView_ = false;
  bool failBuffer_ = false;
  HostAddr sceneCamera_ = 0;
  HostAddr cameraMatrix_ = 0;
  std::vector<std::string> trace_;
  std::vector<float> skyEye_;
};

}  // namespace sim
