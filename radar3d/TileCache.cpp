/*
 * Keeps tiles in a map from key to owning pointer, where a null pointer records a load that
 * failed. Get fills the map through LoadTile, and Evict and Clear empty it through Drop. The
 * protected range acts inside Evict, while the capture range is only stored here for others to
 * read.
 */
#include "radar3d/TileCache.h"

#include <cmath>
#include <map>
#include <memory>
#include <new>
#include <utility>

#include "host/Platform.h"
#include "radar3d/IsolatedRenderer.h"
#include "radar3d/MapsSetup.h"
#include "radar3d/TileLoader.h"

namespace radar3d {
namespace {

constexpr uint64_t kProtectionMs = 2000;

struct Protection {
  bool set = false;
  int32_t x0 = 0, x1 = 0, y0 = 0, y1 = 0;
  uint64_t renderTick = 0;
};

// Ordered by x, then y. Never destroyed, as the device it lives on (see IsolatedRenderer).
using Tiles = std::map<std::pair<int32_t, int32_t>, std::unique_ptr<TileMesh>>;
Tiles& g_tiles = *new Tiles;
Protection g_protection;
TileRange g_captureRange;

// The explicit release sets the order. The destructor alone would destroy members in reverse of
// their declaration, giving back the index buffers before the texture.
void Drop(std::unique_ptr<TileMesh>& tile) {
  if (tile) ReleaseTile(*tile);
  tile.reset();
}

bool Within(int32_t x, int32_t y, int32_t x0, int32_t x1, int32_t y0, int32_t y1) {
  return x >= x0 && x <= x1 && y >= y0 && y <= y1;
}

}  // namespace

std::string TilePath(int32_t x, int32_t y, const char* extension) {
  return TileFolder() + "\\" + std::to_string(x) + "_" + std::to_string(y) + extension;
}

// Floor, not a plain cast, keeps negative coordinates apart: -1 gives tile -1, where a cast would
// give 0 and merge it with the tile to the east or north.
int32_t TileIndex(float coordinate) { return static_cast<int32_t>(std::floor(coordinate * (1.0f / kTileSize))); }

namespace TileCache {

TileMesh* Get(int32_t x, int32_t y) {
  const auto key = std::make_pair(x, y);
  if (const auto found = g_tiles.find(key); found != g_tiles.end()) return found->second.get();
  render::Device& device = IsolatedRenderer::Current().device;
  if (!device.native) return nullptr;
  std::unique_ptr<TileMesh> tile;
  try {
    LoadTile(device, TilePath(x, y, ".r3g"), TilePath(x, y, ".r3a"), tile);
  } catch (const std::bad_alloc&) {
    // A well-formed tile the process has no room for: absent, like any refused one.
    tile.reset();
  }
  // Taken before the move empties the local pointer. The tile itself does not move, so the address
  // holds until its entry is dropped.
  TileMesh* loaded = tile.get();
  try {
    g_tiles[key] = std::move(tile);
  } catch (const std::bad_alloc&) {
    return nullptr;  // not even room for the entry: asked again next time
  }
  return loaded;
}

void Evict(int32_t x0, int32_t x1, int32_t y0, int32_t y1) {
  const uint64_t now = Platform::TickCount64();
  // A render at tick 10000 protects up to 11999 and no longer at 12000. The tick is set by Protect
  // and is not renewed here.
  const bool protecting = g_protection.set && now - g_protection.renderTick < kProtectionMs;
  for (auto it = g_tiles.begin(); it != g_tiles.end();) {
    const auto [x, y] = it->first;
    const bool kept = Within(x, y, x0, x1, y0, y1) ||
                      (protecting && Within(x, y, g_protection.x0, g_protection.x1, g_protection.y0, g_protection.y1));
    if (kept) {
      ++it;
      continue;
    }
    Drop(it->second);
    // Erasing invalidates the iterator, so the walk goes on from the one erase returns.
    it = g_tiles.erase(it);
  }
}

void Clear() {
  for (auto& entry : g_tiles) Drop(entry.second);
  g_tiles.clear();
}

void Protect(int32_t x0, int32_t x1, int32_t y0, int32_t y1, uint64_t renderTick) {
  g_protection = {true, x0, x1, y0, y1, renderTick};
}

void SetCaptureRange(const TileRange& range) { g_captureRange = range; }

const TileRange& CaptureRange() { return g_captureRange; }

size_t Count() { return g_tiles.size(); }

bool Holds(int32_t x, int32_t y) { return g_tiles.count(std::make_pair(x, y)) != 0; }

}  // namespace TileCache

}  // namespace radar3d
