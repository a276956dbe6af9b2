// The tile loader: a tile's mesh (".r3g") and texture (".r3a") read from their files with
// every count checked against what the file still holds before anything is sized, then
// made into device objects on the radar's own device. Any refusal leaves the tile absent;
// the reason is told to the caller (the tests read it; the product only keeps the tile
// absent and says nothing).
//
// Files, all numbers little-endian:
//   ".r3g" header: "R3G1" (one index list) or "R3G2" (index groups); vertex count
//          (1 to 10,000,000); index count (R3G1) or group count (R3G2), 1 to 9,000,000.
//          Then vertex count 24-byte vertices (x, y, z floats; diffuse ARGB; u, v floats).
//          R3G1: the indices (uint32). R3G2: per group a 32-byte header (min x, y, z, max
//          x, y, z floats; flags; index count 3 to 9,000,000, a multiple of 3) and its indices.
//   ".r3a" header: "R3A1"; width and height 1 to 2048. Then width x height ARGB pixels
//          (bytes blue, green, red, alpha), rows top (north) to bottom, no padding.
// Bytes after the last field are ignored.
//
// Index
//   [SECTION] Limits
//   [SECTION] Streams
//   [SECTION] Reading
//   [SECTION] Making the tile
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "radar3d/TileMesh.h"
#include "render/Render.h"

namespace radar3d {

// [SECTION] Limits
constexpr uint32_t kMaxTileVertices = 10'000'000;
constexpr uint32_t kMaxTileIndices = 9'000'000;  // the header's third word, and a group's indices
constexpr uint32_t kMaxTextureSide = 2048;
constexpr uint32_t kGroupHeaderBytes = 32;
constexpr uint32_t kSmallestGroupBytes = kGroupHeaderBytes + 3 * 4;  // a header and one triangle
// Our own bound on a tile, below what the format allows: a tile of 10,000,000 vertices and
// 9,000,000 indices is 276 MB of file and more than that again in copies and the managed
// pool's shadow, which a 32-bit game process cannot hold beside the game. Vertices, group
// headers and indices together may take 32 MiB (1.3 million vertices, or half a million
// vertices and 4.5 million indices); the groups of one tile are at most 16,384 (each is a
// device object). The texture is bounded by its format (16 MiB).
constexpr uint64_t kMaxTileMeshBytes = 32ull << 20;
constexpr uint32_t kMaxTileGroups = 16384;

// Why a tile is absent, in the order the checks run.
enum class TileRefusal : uint8_t {
  None,
  MeshMissing,         // the ".r3g" cannot be opened
  MeshHeaderShort,     // or its 12-byte header cannot be read
  MeshMagic,           // neither "R3G1" nor "R3G2"
  MeshCountZero,       // no vertices, or no indices or groups
  TooManyVertices,     // above 10,000,000
  CountTooLarge,       // indices or groups above 9,000,000
  VerticesShort,       // fewer bytes left than the vertices need
  TooLarge,            // beyond our own bound on a tile
  GroupsShort,         // fewer bytes left than the smallest groups need
  GroupHeaderShort,
  GroupIndexCount,     // 0, not a multiple of 3, or above 9,000,000
  IndicesShort,
  StreamFailed,        // a read failed after the checks said it would not
  IndexOutOfRange,     // an index not below the vertex count
  TextureMissing,
  TextureHeaderShort,
  TextureMagic,
  TextureSize,         // 0 or above 2048 on a side
  PixelsShort,
  DeviceCreation,      // a buffer or the texture could not be made
  DeviceLock,          // or locked
  OutOfMemory,         // a well-formed tile the process has no room for
};

// [SECTION] Streams
// A read position in an open file or in bytes in memory (the fuzz target's and the tests').
struct TileStream {
  FILE* file = nullptr;
  const uint8_t* bytes = nullptr;
  uint64_t size = 0;
  bool sizeKnown = false;
  uint64_t position = 0;
};
TileStream FileStream(FILE* file);
TileStream MemoryStream(const uint8_t* bytes, size_t size);
// The bytes between the read position and the end; 0 when the position cannot be told.
// The position stays where it was.
uint64_t StreamRemaining(const TileStream& stream);
// Exactly count bytes, or false (the position is then unchanged).
bool StreamRead(TileStream& stream, void* out, uint64_t count);

// [SECTION] Reading
struct TileGroupData {
  TileBounds bounds;
  uint32_t flags = 0;
  std::vector<uint32_t> indices;
};

struct TileMeshData {
  std::vector<TileVertex> vertices;
  std::vector<TileGroupData> groups;  // a single list is one group, zero bounds and flags
};

struct TileTextureData {
  uint32_t width = 0, height = 0;
  std::vector<uint32_t> pixels;  // rows north to south
};

// The checks of the ".r3g" file in their order. Throws std::bad_alloc only when a
// well-formed tile does not fit in memory (the cache catches it).
TileRefusal ReadMesh(TileStream& stream, TileMeshData& out);
TileRefusal ReadTexture(TileStream& stream, TileTextureData& out);

// [SECTION] Making the tile
// The tile's objects on device: vertex buffer, texture, each group's index buffer, all in
// the managed pool, filled through locks (the texture row by row at the lock's pitch). On
// any failure nothing made is left alive.
TileRefusal UploadTile(render::Device& device, TileMeshData& mesh, const TileTextureData& texture,
                       std::unique_ptr<TileMesh>& out);
// Reads both files and makes the tile; a good mesh with a missing or bad texture is absent
// as a whole. The ".r3a" is opened only after the ".r3g" passed.
TileRefusal LoadTile(render::Device& device, const std::string& meshPath, const std::string& texturePath,
                     std::unique_ptr<TileMesh>& out);

}  // namespace radar3d
