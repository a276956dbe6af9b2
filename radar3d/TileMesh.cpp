/*
 * Draws a tile's index groups and gives its device objects back. Bind sets the texture and
 * vertices that Group then draws from, so it must come first for each tile, while Group sets its
 * own index buffer.
 */
#include "radar3d/TileMesh.h"

#include <algorithm>

namespace radar3d {

namespace TileDraw {

void Bind(render::Device& device, const TileMesh& tile) {
  render::SetTexture(device, 0, tile.texture.Get());
  render::SetStreamSource(device, tile.vertices.Get(), sizeof(TileVertex));
}

// With 200,000 indices and no limit given, the chunks are 65,535 and 1,131 triangles; the last 2
// indices give 0, which ends the loop in Group.
uint32_t ChunkTriangles(uint32_t indicesLeft, uint32_t maxPrimitives) {
  return std::min(indicesLeft / 3, maxPrimitives ? maxPrimitives : kDefaultMaxPrimitives);
}

int Group(render::Device& device, const TileMesh& tile, const TileGroup& group, uint32_t maxPrimitives) {
  if (!group.indices) return 0;
  render::SetIndices(device, group.indices.Get());
  int draws = 0;
  // Indices past the last whole triangle are never drawn.
  for (uint32_t start = 0, triangles; (triangles = ChunkTriangles(group.indexCount - start, maxPrimitives)) > 0;) {
    if (render::DrawIndexed(device, render::Primitive::TriangleList, 0, 0, tile.vertexCount, start, triangles)) {
      ++draws;
    }
    // Advances even when the device refused the draw, or the loop would never end.
    start += 3 * triangles;
  }
  return draws;
}

}  // namespace TileDraw

void ReleaseTile(TileMesh& tile) {
  tile.texture.Reset();
  for (TileGroup& group : tile.groups) group.indices.Reset();
  tile.vertices.Reset();
}

}  // namespace radar3d
