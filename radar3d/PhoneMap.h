// The phone's 3D map picture. The Maps app asks for a view of the map (a point to look at,
// a heading, a tilt and a distance) at a size; the radar renders the tiles on its own
// device, reads the picture back and copies it, every pixel made opaque, into one texture
// of the game's device, which it returns and keeps. An identical request after a complete
// render is answered with the kept texture at once; a view whose tiles are not all loaded
// yet is rendered again on the next call with one more tile loaded, nearest first, so a
// first view builds up over a few frames instead of stalling one. The camera of the last
// picture is kept for placing icons on it (PhoneMap::Project).
//
// Threads: the game's render thread only (the phone's HUD drawing), which it shares with
// the radar's capture: the same isolated device and the same tile cache.
//
// Index
//   [SECTION] The request and the kept picture
//   [SECTION] The view
//   [SECTION] Its steps
#pragma once

#include <cstdint>

#include "radar3d/MapCamera.h"
#include "radar3d/TileCache.h"
#include "render/Render.h"

namespace radar3d {

// [SECTION] The request and the kept picture
// As other modules hand it over: six floats, 24 bytes.
struct PhoneMapRequest {
  float x, y, z;   // the point looked at, world units
  float heading;   // radians; at tilt 0 the top of the picture points to (-sin, cos)
  float tilt;      // radians from straight down, 0..1.1
  float distance;  // from the camera to the point, 20..3000
};
static_assert(sizeof(PhoneMapRequest) == 24, "other modules hand the request over as six floats");

// The one kept picture. The protected tile range and the time of the last render live in
// the tile cache (TileCache::Protect), which is what reads them.
struct PhoneMapCache {
  render::Com<render::Texture> texture;  // game's device: width x height, 1 level, A8R8G8B8, managed
  uint32_t width = 0, height = 0;
  bool valid = false;     // the texture holds a rendered view, and the camera below is its
  bool complete = false;  // every tile of that view was drawn (none left for later)
  render::Matrix view{};        // the camera transform of that view
  render::Matrix projection{};
  PhoneMapRequest request{};    // as given, unclamped: compared bit for bit

  static PhoneMapCache& Get();
};

// [SECTION] The view
// The kept texture of the game's device with the view of request at width x height (scaled
// down into the capture size, proportions kept), or null: any device object missing, the
// radar's device lost, the size below 16 pixels, a request that is not finite, or a step of
// the render or the copy failing. The texture stays the radar's: valid until a call with
// another size, never released by the caller.
render::Texture* PhoneMapView(render::Device& game, const PhoneMapRequest& request, uint32_t width,
                              uint32_t height);

// [SECTION] Its steps
namespace PhoneMap {

constexpr uint32_t kSmallestSide = 16;
constexpr uint32_t kClearColour = 0xFFAECBD1;  // the ground's colour: no tile there shows it
constexpr float kMaxTilt = 1.1f;
constexpr float kMinDistance = 20.0f, kMaxDistance = 3000.0f;
constexpr float kMaxReach = 1100.0f;  // world units around the view's centre that may load tiles
constexpr size_t kEvictFrom = 97;     // tiles held before a render evicts
// The reach spans at most 2 x 1100 / 512 = 4.3 tile widths: at most 6 keys a side.
constexpr uint32_t kMaxRangeSide = 6;
constexpr uint32_t kMaxRangeTiles = kMaxRangeSide * kMaxRangeSide;

// The picture's size: width x height scaled down into the capture's width, then its height,
// proportions kept (integer arithmetic, no wrap); 0 x 0 when a side ends below 16.
struct Size {
  uint32_t width = 0, height = 0;
};
Size FitSize(uint32_t width, uint32_t height, uint32_t captureWidth, uint32_t captureHeight);

float ClampTilt(float tilt);          // 0..1.1; below 0 gives 0
float ClampDistance(float distance);  // 20..3000
// All six floats finite: the only requests a picture is made of.
bool Usable(const PhoneMapRequest& request);

// Everything of the view that follows from the request and the picture's aspect.
struct Camera {
  float tilt, distance;     // clamped
  render::Matrix view;        // the camera transform (set as WORLD)
  render::Matrix projection;  // 60 degrees high, aspect wide
  MapCamera::Frustum frustum;
  float groundHalf;  // half the side of the ground square under the tiles
  TileRange range;   // the tiles the view may draw
};
Camera MakeCamera(const PhoneMapRequest& request, float aspect);

// The tiles of a range, nearest first by the distance of their centres to (x, y); ties keep
// the order rows south to north, columns west to east. A range wider than kMaxRangeSide is
// cut to its first keys (the view's own never is).
struct TileOrder {
  struct Key {
    int32_t x, y;
  } keys[kMaxRangeTiles];
  uint32_t count = 0;
};
TileOrder OrderTiles(const TileRange& range, float x, float y);

// Where a world point lies on a picture of view and projection: u from 0 (left) to 1
// (right), v from 0 (top) to 1 (bottom), beyond for points off the picture. False, uv
// untouched, for a point behind the camera (depth 0.01 or less).
bool Project(const render::Matrix& view, const render::Matrix& projection, const float xyz[3], float uv[2]);

}  // namespace PhoneMap

}  // namespace radar3d
