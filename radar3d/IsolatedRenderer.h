// The radar's own Direct3D 9 device. The 3D map is never drawn with the game's device: the
// radar renders on a device of its own, made on a hidden 1 x 1 window, into an off-screen
// target (multisampled when the adapter allows), reads the picture back into system memory
// and hands it to the game's device only as a texture copy, so the game's render state is
// never disturbed. This holds that device: when it is made and made again, its surfaces,
// what it can do, the texture stages every map draw shares, and the flat ground under the
// tiles. The tile cache lives on it and is emptied with every release.
//
// A failed creation is tried again after a back-off (half a second, doubling to 16 s),
// not every frame: making a device costs a stall of the game's thread each time, and a
// machine that refuses once usually refuses again. A Reset of the game's device starts the
// back-off afresh.
//
// Threads: the game's render thread only (the Present and Reset steps, the radar's
// exports); the device is made without the multithreaded flag.
//
// Index
//   [SECTION] The device and its surfaces
//   [SECTION] Choices from what the adapter offers
//   [SECTION] Drawing the map
#pragma once

#include <cstdint>
#include <functional>

#include "render/DefaultPool.h"
#include "render/Render.h"

namespace radar3d {

// What the renderer uses of the device's caps.
struct RendererCaps {
  uint32_t maxAnisotropy = 1;  // 1 to 16
  bool twoStages = false;      // two texture blend stages: texture colour times the baked light
  bool blendFactor = false;    // the blend-factor source and destination blends
  bool depthBias = false;      // depth bias and slope-scaled depth bias
};

struct MultisampleChoice {
  uint32_t type = 0;  // 0 (off), or the samples per pixel: 2 to 16
  uint32_t quality = 0;
};

namespace IsolatedRenderer {

constexpr const char* kWindowClass = "OstrelleRadarOffscreen";
// The samples per pixel wanted; a device that refuses them gives the next count it offers.
constexpr uint32_t kMultisampleType = 2;
constexpr uint32_t kMostSamples = 16;
constexpr uint32_t kGroundColour = 0xFFAECBD1;
constexpr uint32_t kFirstRetryMs = 500;
constexpr uint32_t kLongestRetryMs = 16000;

// [SECTION] The device and its surfaces
struct State {
  render::Device device;                           // ours; no native device until made
  render::PoolHeld<render::Surface> target;        // capture size, A8R8G8B8, not multisampled
  render::PoolHeld<render::Surface> multisampled;  // the same, multisampled; none when off
  render::PoolHeld<render::Surface> depth;         // D24S8, the colour target's multisampling
  render::Com<render::Surface> readBack;           // system memory, capture size
  MultisampleChoice multisample;
  RendererCaps caps;
  uint32_t captureWidth = 1024, captureHeight = 1024;  // set by the capture
  uint32_t failures = 0;   // creations failed in a row
  uint64_t retryTick = 0;  // no new attempt before this tick
};
State& Current();

// True when the device exists and can be drawn on, making it (again) when needed. False,
// without making anything, while the game's device is missing or lost: the radar never
// makes its device then. Both devices are judged here (RenderDevice::Judge) on every call.
// A device of ours found lost is made anew, and the capture's picture counts as gone.
bool Ensure(render::Device& game);
// Drops the tile cache, then the read-back surface, the multisampled target, the depth
// surface, the plain target, the device with its Direct3D object and its window. Twice is
// harmless.
void Release();
// The game's device was reset: a device refused before may be made now.
void ForgetFailures();

// The target drawing goes to: the multisampled one when there is one, else the plain one.
render::Surface* DrawTarget();
// Target 0 (DrawTarget) and the depth surface, with the viewport of width x height.
bool BindTargets(uint32_t width, uint32_t height);
// After a render of width x height: the multisampled target resolved into the plain one,
// and the plain one copied into the read-back surface.
bool ReadBack(uint32_t width, uint32_t height);

// [SECTION] Choices from what the adapter offers
RendererCaps ChooseCaps(const render::DeviceCaps& caps, uint32_t previousAnisotropy);
// Type 2 when colour and depth can both be multisampled so, with the highest quality both
// offer; off otherwise.
MultisampleChoice ChooseMultisample(bool supported, uint32_t qualityLevels);
// Whether colour and depth can both be multisampled with so many samples, and the quality
// levels both offer then: the device's answer.
using SampleCheck = std::function<bool(uint32_t samples, uint32_t& qualityLevels)>;
// The fewest samples from kMultisampleType up to kMostSamples that the device offers, with
// the highest quality it offers for them; off only when it offers none. Some drivers refuse
// 2 but give 4 and 8, and a map without smoothing shows every edge's stairs.
MultisampleChoice ChooseMultisample(const SampleCheck& offered);
// How long to wait after the n-th creation failed in a row.
uint32_t RetryDelayMs(uint32_t failures);

// [SECTION] Drawing the map
// The texture stages of every tile draw. With two stages: the texture times the baked
// light, then mixed with the texture factor's colour by its alpha (255 keeps the map's
// colour alone). With one: the texture alone, mixed the same way.
void SetMapStages();
void DisableStageOne();
// Untextured drawing in the vertices' own colours: stage 1 off, no texture, position and
// colour vertices, stage 0's colour and alpha the diffuse.
void SetDiffuseDrawing();
// The flat ground under the tiles: the square centre +- half at height -1, in 24 x 24
// cells (24 strips of 48 triangles from client memory), of the ground colour. Leaves the
// tile vertex format and stage 0 mixing the texture with the factor. True when at least
// one strip was drawn.
bool DrawGround(float centreX, float centreY, float half);

}  // namespace IsolatedRenderer

}  // namespace radar3d
