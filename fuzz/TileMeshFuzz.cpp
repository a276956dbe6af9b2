// The radar's tile meshes (".r3g", both forms) as the tile loader reads them from bytes.
// A mesh it takes never indexes past its vertices.
#include <cstdint>

#include "fuzz/FuzzSupport.h"
#include "radar3d/TileLoader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  radar3d::TileStream stream = radar3d::MemoryStream(data, size);
  radar3d::TileMeshData mesh;
  if (radar3d::ReadMesh(stream, mesh) != radar3d::TileRefusal::None) return 0;
  fuzz::Require(!mesh.vertices.empty() && !mesh.groups.empty(), "a mesh taken has vertices and groups");
  for (const radar3d::TileGroupData& group : mesh.groups) {
    for (const uint32_t index : group.indices) {
      fuzz::Require(index < mesh.vertices.size(), "every index names one of the mesh's vertices");
    }
  }
  return 0;
}
