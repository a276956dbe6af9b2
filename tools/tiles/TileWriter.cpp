/*
 * Turns meshes and textures into the bytes of the tile files and puts such bytes on disk. The
 * three builders start with a four-letter magic and then append counts or sizes and data through
 * the same Put helpers, so numbers come out as 32-bit values, low byte first. They return their
 * bytes, which a caller hands to WriteFile.
 */
#include "tools/tiles/TileWriter.h"

#include <cstdio>
#include <cstring>

namespace TileWriter {
namespace {

void Put32(std::vector<uint8_t>& out, uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

void PutFloat(std::vector<uint8_t>& out, float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, 4);
  Put32(out, bits);
}

void PutMagic(std::vector<uint8_t>& out, const char* magic) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(magic[i]));
}

// 24 bytes per vertex, in a fixed order shared by both mesh formats, whatever padding Vertex has
// in memory.
void PutVertices(std::vector<uint8_t>& out, const Mesh& mesh) {
  for (const Vertex& v : mesh.vertices) {
    PutFloat(out, v.x);
    PutFloat(out, v.y);
    PutFloat(out, v.z);
    Put32(out, v.diffuse);
    PutFloat(out, v.u);
    PutFloat(out, v.v);
  }
}

}  // namespace

std::vector<uint8_t> GroupsFile(const Mesh& mesh) {
  std::vector<uint8_t> out;
  PutMagic(out, "R3G2");
  Put32(out, static_cast<uint32_t>(mesh.vertices.size()));
  Put32(out, static_cast<uint32_t>(mesh.groups.size()));
  PutVertices(out, mesh);
  for (const Group& group : mesh.groups) {
    for (float bound : group.bounds) PutFloat(out, bound);
    Put32(out, group.flags);
    Put32(out, static_cast<uint32_t>(group.indices.size()));
    for (uint32_t index : group.indices) Put32(out, index);
  }
  return out;
}

// The merged indices need no offset, because the groups index one shared vertex list.
std::vector<uint8_t> SingleListFile(const Mesh& mesh) {
  std::vector<uint32_t> indices;
  for (const Group& group : mesh.groups) indices.insert(indices.end(), group.indices.begin(), group.indices.end());
  std::vector<uint8_t> out;
  PutMagic(out, "R3G1");
  Put32(out, static_cast<uint32_t>(mesh.vertices.size()));
  Put32(out, static_cast<uint32_t>(indices.size()));
  PutVertices(out, mesh);
  for (uint32_t index : indices) Put32(out, index);
  return out;
}

std::vector<uint8_t> TextureFile(const Texture& texture) {
  std::vector<uint8_t> out;
  PutMagic(out, "R3A1");
  Put32(out, texture.width);
  Put32(out, texture.height);
  for (uint32_t pixel : texture.pixels) Put32(out, pixel);
  return out;
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // fclose runs first, so the file is closed even after a short write, and its result counts
  // because buffered bytes may fail only then.
  return std::fclose(file) == 0 && written;
}

}  // namespace TileWriter
