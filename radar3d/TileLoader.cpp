/*
 * Turns a pair of tile files into one tile with device objects. LoadTile reads the mesh and then
 * the texture into plain memory through TileStream, whose known size lets each count be checked
 * before a buffer is sized for it. UploadTile then copies that data into buffers and hands the
 * tile out only once everything has succeeded. Each step returns a TileRefusal, and the first one
 * that is not None ends the load.
 */
#include "radar3d/TileLoader.h"

#include <cstring>

#include "data/LittleEndian.h"
#include "host/Platform.h"
#include "render/PixelLock.h"

namespace radar3d {
namespace {

using LittleEndian::F32;
using LittleEndian::U32;

bool Magic(const uint8_t* bytes, const char* magic) { return std::memcmp(bytes, magic, 4) == 0; }

// The indices of one group, after their count passed the format's checks; what they and
// their group's header take comes off the tile's budget.
TileRefusal ReadIndices(TileStream& stream, uint32_t count, uint64_t headerBytes, uint64_t& budget,
                        std::vector<uint32_t>& out) {
  // Two separate limits apply: the bytes the file still holds, and what the tile may still take in
  // memory. Both are tested before the resize, so a false count cannot cause a large allocation. A
  // group of 3 indices takes 12 + 32 = 44 bytes off the budget.
  const uint64_t bytes = uint64_t{count} * 4;
  if (StreamRemaining(stream) < bytes) return TileRefusal::IndicesShort;
  if (bytes + headerBytes > budget) return TileRefusal::TooLarge;
  budget -= bytes + headerBytes;
  out.resize(count);
  return StreamRead(stream, out.data(), bytes) ? TileRefusal::None : TileRefusal::StreamFailed;
}

// Closes the file when the loader is done with it, whichever way it leaves.
struct FileCloser {
  FILE* file = nullptr;
  ~FileCloser() {
    if (file) std::fclose(file);
  }
};

}  // namespace

// [SECTION] Streams

TileStream FileStream(FILE* file) {
  // The stream borrows the file and never closes it. With a null file or an unknown size,
  // StreamRemaining gives 0, so reads of one byte or more are refused.
  TileStream stream;
  stream.file = file;
  stream.sizeKnown = file && Platform::FileSize(file, stream.size);
  return stream;
}

TileStream MemoryStream(const uint8_t* bytes, size_t size) {
  TileStream stream;
  stream.bytes = bytes;
  stream.size = size;
  stream.sizeKnown = true;
  return stream;
}

uint64_t StreamRemaining(const TileStream& stream) {
  // Testing the position first keeps the unsigned subtraction from wrapping round to a huge
  // remainder.
  if (!stream.sizeKnown || stream.position > stream.size) return 0;
  return stream.size - stream.position;
}

bool StreamRead(TileStream& stream, void* out, uint64_t count) {
  if (count > StreamRemaining(stream)) return false;
  if (stream.bytes) {
    std::memcpy(out, stream.bytes + stream.position, static_cast<size_t>(count));
  } else if (!stream.file || !Platform::ReadAt(stream.file, stream.position, out, static_cast<size_t>(count))) {
    return false;
  }
  // Moved only after the copy or read succeeded, which is what leaves the position unchanged on
  // failure.
  stream.position += count;
  return true;
}

// [SECTION] Reading

TileRefusal ReadMesh(TileStream& stream, TileMeshData& out) {
  uint8_t header[12];
  if (!StreamRead(stream, header, sizeof header)) return TileRefusal::MeshHeaderShort;
  const bool groups = Magic(header, "R3G2");
  if (!groups && !Magic(header, "R3G1")) return TileRefusal::MeshMagic;
  const uint32_t vertexCount = U32(header + 4);
  // The meaning depends on the magic: a group count for R3G2, an index count for R3G1. The zero
  // and upper limit checks below serve both.
  const uint32_t third = U32(header + 8);
  if (vertexCount == 0 || third == 0) return TileRefusal::MeshCountZero;
  if (vertexCount > kMaxTileVertices) return TileRefusal::TooManyVertices;
  if (third > kMaxTileIndices) return TileRefusal::CountTooLarge;

  const uint64_t vertexBytes = uint64_t{vertexCount} * sizeof(TileVertex);
  if (StreamRemaining(stream) < vertexBytes) return TileRefusal::VerticesShort;
  if (vertexBytes > kMaxTileMeshBytes) return TileRefusal::TooLarge;
  out.vertices.resize(vertexCount);
  if (!StreamRead(stream, out.vertices.data(), vertexBytes)) return TileRefusal::StreamFailed;

  // What the vertices leave for headers and indices. One million vertices take 24,000,000 of
  // 33,554,432 bytes and leave 9,554,432. The check above keeps this from going below zero.
  uint64_t budget = kMaxTileMeshBytes - vertexBytes;
  if (groups) {
    // Each group needs at least 44 bytes, so the count can be judged before any header is read:
    // 1000 groups need 44,000 bytes in the file and in the budget.
    if (StreamRemaining(stream) < uint64_t{third} * kSmallestGroupBytes) return TileRefusal::GroupsShort;
    if (third > kMaxTileGroups || uint64_t{third} * kSmallestGroupBytes > budget) return TileRefusal::TooLarge;
    out.groups.resize(third);
    for (TileGroupData& group : out.groups) {
      uint8_t head[kGroupHeaderBytes];
      // Can still fall short after the check above, because earlier groups with more than one
      // triangle use up bytes counted for later ones.
      if (!StreamRead(stream, head, sizeof head)) return TileRefusal::GroupHeaderShort;
      group.bounds = {F32(head), F32(head + 4), F32(head + 8), F32(head + 12), F32(head + 16), F32(head + 20)};
      group.flags = U32(head + 24);
      const uint32_t count = U32(head + 28);
      if (count == 0 || count % 3 != 0 || count > kMaxTileIndices) return TileRefusal::GroupIndexCount;
      const TileRefusal refusal = ReadIndices(stream, count, kGroupHeaderBytes, budget, group.indices);
      if (refusal != TileRefusal::None) return refusal;
    }
  } else {
    // One list: the group a single-list tile always has, without bounds or flags.
    out.groups.resize(1);
    // The header bytes are 0 because a single list has no group header. Its count need not be a
    // multiple of 3; drawing and the segment test both leave out an incomplete last triangle.
    const TileRefusal refusal = ReadIndices(stream, third, 0, budget, out.groups[0].indices);
    if (refusal != TileRefusal::None) return refusal;
  }

  // Runs after all groups are read and covers both formats. The draw calls and the segment test
  // use these indices to reach vertices, so with 4 vertices only 0 to 3 may pass.
  for (const TileGroupData& group : out.groups) {
    for (uint32_t index : group.indices) {
      if (index >= vertexCount) return TileRefusal::IndexOutOfRange;
    }
  }
  return TileRefusal::None;
}

TileRefusal ReadTexture(TileStream& stream, TileTextureData& out) {
  uint8_t header[12];
  if (!StreamRead(stream, header, sizeof header)) return TileRefusal::TextureHeaderShort;
  if (!Magic(header, "R3A1")) return TileRefusal::TextureMagic;
  out.width = U32(header + 4);
  out.height = U32(header + 8);
  // Limiting both sides first bounds the allocation below: 2048 x 2048 pixels of 4 bytes are
  // 16,777,216 bytes.
  if (out.width == 0 || out.height == 0 || out.width > kMaxTextureSide || out.height > kMaxTextureSide) {
    return TileRefusal::TextureSize;
  }
  const uint64_t bytes = uint64_t{out.width} * out.height * 4;
  if (StreamRemaining(stream) < bytes) return TileRefusal::PixelsShort;
  out.pixels.resize(static_cast<size_t>(out.width) * out.height);
  return StreamRead(stream, out.pixels.data(), bytes) ? TileRefusal::None : TileRefusal::StreamFailed;
}

// [SECTION] Making the tile

TileRefusal UploadTile(render::Device& device, TileMeshData& mesh, const TileTextureData& texture,
                       std::unique_ptr<TileMesh>& out) {
  using render::Format, render::Pool;
  namespace LockFlag = render::LockFlag;
  namespace Usage = render::Usage;
  // Built in a local owner and moved to the caller at the very end, so a refusal leaves out as it
  // was.
  auto tile = std::make_unique<TileMesh>();
  tile->vertexCount = static_cast<uint32_t>(mesh.vertices.size());
  tile->positions.reserve(mesh.vertices.size());
  // The segment test reads these copies, so it never has to lock the vertex buffer.
  for (const TileVertex& v : mesh.vertices) tile->positions.push_back({v.x, v.y, v.z});

  const uint32_t vertexBytes = tile->vertexCount * static_cast<uint32_t>(sizeof(TileVertex));
  tile->vertices.Reset(render::CreateVertexBuffer(device, vertexBytes, Usage::None, kTileFvf, Pool::Managed));
  if (tile->vertices) {
    tile->texture.Reset(render::CreateTexture(device, texture.width, texture.height, 1, Usage::None, Format::A8R8G8B8,
                                              Pool::Managed));
  }
  // A tile left half made goes whole: its destructor releases whatever was made.
  if (!tile->vertices || !tile->texture) return TileRefusal::DeviceCreation;
  void* locked = render::LockVertexBuffer(tile->vertices.Get(), 0, vertexBytes);
  if (!locked) return TileRefusal::DeviceLock;
  std::memcpy(locked, mesh.vertices.data(), vertexBytes);
  render::UnlockVertexBuffer(tile->vertices.Get());

  tile->groups.resize(mesh.groups.size());
  for (size_t i = 0; i < mesh.groups.size(); ++i) {
    TileGroupData& from = mesh.groups[i];
    TileGroup& group = tile->groups[i];
    group.indexCount = static_cast<uint32_t>(from.indices.size());
    group.flags = from.flags;
    group.bounds = from.bounds;
    // Moves the indices out of the mesh, which leaves its groups without them: the same mesh data
    // cannot be uploaded a second time. The count was taken before the move, and the buffer is
    // filled from the moved copy.
    group.indexCopy = std::move(from.indices);
    const uint32_t bytes = group.indexCount * 4;
    group.indices.Reset(render::CreateIndexBuffer(device, bytes, Usage::None, Format::Index32, Pool::Managed));
    if (!group.indices) return TileRefusal::DeviceCreation;
    void* indices = render::LockIndexBuffer(group.indices.Get(), 0, bytes);
    if (!indices) return TileRefusal::DeviceLock;
    std::memcpy(indices, group.indexCopy.data(), bytes);
    render::UnlockIndexBuffer(group.indices.Get());
  }

  // Declared after the tile, so on an early return it is destroyed before the texture it refers
  // to. The source rows are packed, width * 4 bytes each, whatever pitch the device uses.
  PixelLock lock;
  if (!lock.Level(tile->texture.Get(), 0, Format::A8R8G8B8, LockFlag::None) ||
      !lock.CopyIn(texture.pixels.data(), texture.width * 4)) {
    return TileRefusal::DeviceLock;
  }
  lock.Unlock();
  out = std::move(tile);
  return TileRefusal::None;
}

TileRefusal LoadTile(render::Device& device, const std::string& meshPath, const std::string& texturePath,
                     std::unique_ptr<TileMesh>& out) {
  // Both files are read completely before the first device object is made, so a bad texture costs
  // no device work. The inner blocks close each file as soon as it is read, the mesh file before
  // the texture file is opened.
  TileMeshData mesh;
  {
    FileCloser file;
    if (Platform::OpenForReading(meshPath, file.file) != Platform::OpenResult::Opened) return TileRefusal::MeshMissing;
    TileStream stream = FileStream(file.file);
    if (const TileRefusal refusal = ReadMesh(stream, mesh); refusal != TileRefusal::None) return refusal;
  }
  TileTextureData texture;
  {
    FileCloser file;
    if (Platform::OpenForReading(texturePath, file.file) != Platform::OpenResult::Opened) {
      return TileRefusal::TextureMissing;
    }
    TileStream stream = FileStream(file.file);
    if (const TileRefusal refusal = ReadTexture(stream, texture); refusal != TileRefusal::None) return refusal;
  }
  return UploadTile(device, mesh, texture, out);
}

}  // namespace radar3d
