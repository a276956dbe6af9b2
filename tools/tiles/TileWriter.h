// The radar's tile files as a writer makes them: a mesh (".r3g") and a texture (".r3a")
// per 512 x 512 tile of the world. radar3d/TileLoader.h is the reader and tells the format;
// the tile-set generator and the tests write with this.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace TileWriter {

struct Vertex {
  float x, y, z;     // world units; z is height
  uint32_t diffuse;  // ARGB: the light baked into the mesh
  float u, v;        // u east, v south: (0, 0) is the tile's north-west corner
};

struct Group {
  float bounds[6] = {};  // min x, y, z, max x, y, z
  uint32_t flags = 0;    // bit 0: may fade when it hides the player
  std::vector<uint32_t> indices;
};

struct Mesh {
  std::vector<Vertex> vertices;
  std::vector<Group> groups;
};

struct Texture {
  uint32_t width = 0, height = 0;
  std::vector<uint32_t> pixels;  // ARGB, rows north to south
};

// "R3G2": every group with its bounds and flags.
std::vector<uint8_t> GroupsFile(const Mesh& mesh);
// "R3G1": the indices of every group, in order, as one list (bounds and flags are lost).
std::vector<uint8_t> SingleListFile(const Mesh& mesh);
// "R3A1".
std::vector<uint8_t> TextureFile(const Texture& texture);

// Writes bytes to path whole; false when it could not.
bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace TileWriter
