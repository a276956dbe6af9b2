// The loaded map tiles, by tile key, on the radar's own device. A tile is loaded on the
// first request for its key and stays until evicted or cleared; a tile whose files are
// missing or refused is kept as absent (null) so its files are not read again until the
// entry goes. The cache lives with the isolated device: its release clears it.
//
// Threads: the game's render thread only (the Present step and the radar's exports); the
// cache has no lock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "radar3d/TileMesh.h"

namespace radar3d {

// The tile folder, a backslash, "x_y" in decimal (negative numbers with their minus sign)
// and the extension: tile (-3, 12) is "-3_12.r3g".
std::string TilePath(int32_t x, int32_t y, const char* extension);

// The key of the tile holding a world coordinate: floor(coordinate / 512).
int32_t TileIndex(float coordinate);

// Tile keys x0..x1, y0..y1, inclusive.
struct TileRange {
  int32_t x0 = 0, x1 = 0, y0 = 0, y1 = 0;
};

namespace TileCache {

// The tile of (x, y), loading it on the first request; null when absent or when the
// isolated device does not exist (then nothing is remembered).
TileMesh* Get(int32_t x, int32_t y);
// Drops every entry outside x0..x1, y0..y1 (inclusive), absent ones included, except those
// in the phone map's protected range while its last render is less than 2000 ms old.
void Evict(int32_t x0, int32_t x1, int32_t y0, int32_t y1);
// Drops every entry.
void Clear();
// The two users of the cache hand each other what they still draw, so that neither evicts
// the other's tiles. The phone map keeps its view's keys from eviction: the range of its
// last render and when that was (a 64-bit tick count), honoured by Evict for 2000 ms.
void Protect(int32_t x0, int32_t x1, int32_t y0, int32_t y1, uint64_t renderTick);
// The radar's capture tells the range of its last render, which the phone map keeps when
// it evicts; all 0 until the first capture.
void SetCaptureRange(const TileRange& range);
const TileRange& CaptureRange();
// Entries held, absent ones included, and whether a key has an entry.
size_t Count();
bool Holds(int32_t x, int32_t y);

}  // namespace TileCache

}  // namespace radar3d
