// One map tile as the radar's own device holds it: the vertices and texture on the device,
// its index groups, and the copies of positions and indices the segment test reads. Tiles
// are made by the loader (radar3d/TileLoader.h), owned by the tile cache
// (radar3d/TileCache.h) and drawn by the phone map and the capture, all on the game's
// render thread.
#pragma once

#include <cstdint>
#include <vector>

#include "radar3d/RouteGeometry.h"
#include "render/Render.h"

namespace radar3d {

// A tile covers 512 x 512 world units: tile (x, y) spans 512x .. 512x + 512 east and
// 512y .. 512y + 512 north.
constexpr float kTileSize = 512.0f;

// The fixed-function vertex of a tile: position, baked light, one texture coordinate set.
struct TileVertex {
  float x, y, z;
  uint32_t diffuse;  // ARGB, blue in the lowest byte
  float u, v;
};
static_assert(sizeof(TileVertex) == 24, "tile files and vertex buffers hold 24-byte vertices");
constexpr uint32_t kTileFvf = render::Fvf::Xyz | render::Fvf::Diffuse | render::Fvf::Tex1;

struct TileBounds {
  float minX = 0, minY = 0, minZ = 0, maxX = 0, maxY = 0, maxZ = 0;
};

// A box is usable for the view-volume test only when it has extent east and north; an
// all-zero box (every group of a single-list tile) has none, and such groups are always drawn.
inline bool HasUsableBounds(const TileBounds& b) { return b.maxX > b.minX && b.maxY > b.minY; }

struct TileGroup {
  render::Com<render::IndexBuffer> indices;  // 32-bit, managed pool
  uint32_t indexCount = 0;
  uint32_t flags = 0;  // bit 0: may fade out when it hides the player
  TileBounds bounds;
  float fadeAlpha = 1.0f;  // the capture's opacity of the group
  bool occluder = false;   // the capture's mark for the group hiding the player this frame
  std::vector<uint32_t> indexCopy;
};
constexpr uint32_t kGroupMayFade = 0x1;

struct TileMesh {
  render::Com<render::VertexBuffer> vertices;  // managed pool
  render::Com<render::Texture> texture;        // one level, A8R8G8B8, managed pool
  uint32_t vertexCount = 0;
  std::vector<TileGroup> groups;  // in file order
  std::vector<Point3> positions;  // every vertex position, for the segment test
};

namespace TileDraw {

// The most triangles a draw takes when the device tells no limit of its own (0).
constexpr uint32_t kDefaultMaxPrimitives = 65535;

// Texture 0 and stream 0 for the tile's groups.
void Bind(render::Device& device, const TileMesh& tile);
// The triangles of the next chunk when indicesLeft indices remain: as many whole triangles
// as remain, at most maxPrimitives (65535 when 0); 0 once no whole triangle remains.
uint32_t ChunkTriangles(uint32_t indicesLeft, uint32_t maxPrimitives);
// Draws the group's whole triangles as an indexed list in chunks of at most maxPrimitives
// triangles (65535 when 0); the number of chunks the device accepted.
int Group(render::Device& device, const TileMesh& tile, const TileGroup& group, uint32_t maxPrimitives);

}  // namespace TileDraw

// Releases the tile's objects in the order the device expects them back: the texture, each
// group's index buffer, then the vertex buffer.
void ReleaseTile(TileMesh& tile);

}  // namespace radar3d
