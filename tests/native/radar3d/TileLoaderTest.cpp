// The tile loader: every check of the two files in its order, on hand-made bytes (each
// row changes one field of a good file), the limits at their edges, our own bound on a
// tile, and the making of the tile on the recording device, where a failed creation or
// lock at any point leaves nothing alive.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "radar3d/TileLoader.h"
#include "render/RenderDevice.h"
#include "sim/SimRender.h"
#include "tests/native/TestSupport.h"
#include "tools/tiles/TileWriter.h"

namespace {

using radar3d::TileRefusal;
using TileLoaderBytes = std::vector<uint8_t>;

// Copies the value in the machine's own byte order and without regard to alignment. The caller
// must see to it that offset + 4 lies within the vector, as nothing here checks it.
void TileLoaderPut32(TileLoaderBytes& bytes, size_t offset, uint32_t value) { std::memcpy(&bytes[offset], &value, 4); }

// Two triangles of ground and a box's worth of indices: the smallest tile with two groups.
TileWriter::Mesh SmallMesh() {
  // The vertices are the corners of a 512 x 512 square, with heights 1 to 4 and a different colour
  // each. For i = 3: x = 512, y = 512, z = 4, diffuse 0xFF808083, u = 1 and v = 0, since v runs
  // against y. The tests below rely on these values.
  TileWriter::Mesh mesh;
  for (int i = 0; i < 4; ++i) {
    const float x = static_cast<float>(i % 2) * 512, y = static_cast<float>(i / 2) * 512;
    mesh.vertices.push_back({x, y, 1.0f + i, 0xFF808080u + static_cast<uint32_t>(i), x / 512, 1 - y / 512});
  }
  // Six indices with flags 0, then three with flags 1, so a reader that mixes up the groups or
  // their flags shows. Both bounds enclose the heights 1 to 4 of the vertices.
  mesh.groups.push_back({{0, 0, 1, 512, 512, 4}, 0, {0, 1, 3, 0, 3, 2}});
  mesh.groups.push_back({{0, 0, 1, 512, 512, 4}, 1, {0, 1, 2}});
  return mesh;
}

TileWriter::Texture TileLoaderSmallTexture(uint32_t width = 3, uint32_t height = 2) {
  TileWriter::Texture texture{width, height, {}};
  // Each pixel gets a value of its own, so a swapped row or column shows in a comparison. At the 5
  // x 3 the upload test uses, the last one adds 14 * 0x010203 = 0x0E1C2A, which does not carry
  // into the alpha byte.
  for (uint32_t i = 0; i < width * height; ++i) texture.pixels.push_back(0xFF000000u | i * 0x010203u);
  return texture;
}

// Offsets in a "R3G2" file of SmallMesh.
constexpr size_t kVertices = 12;
// 12 + 4 * 24 = 108: the header, then four vertices of 24 bytes. A change to the vertex count of
// SmallMesh moves this and both offsets below.
constexpr size_t kFirstGroup = kVertices + 4 * 24;
// A group's header is 32 bytes, its index count being the last word, so here the count is at 136
// and the first index at 140. With the least list of three indices a group takes 32 + 12 = 44
// bytes, the figure the rows below use.
constexpr size_t kFirstCount = kFirstGroup + 28;
constexpr size_t kFirstIndex = kFirstGroup + 32;

// Gives back the verdict alone and drops what was read. The stream is made over the vector's own
// memory, so the bytes must outlive the call; a temporary passed as the argument does.
TileRefusal ReadMeshBytes(const TileLoaderBytes& bytes) {
  radar3d::TileStream stream = radar3d::MemoryStream(bytes.data(), bytes.size());
  radar3d::TileMeshData mesh;
  return radar3d::ReadMesh(stream, mesh);
}

TileRefusal ReadTextureBytes(const TileLoaderBytes& bytes) {
  radar3d::TileStream stream = radar3d::MemoryStream(bytes.data(), bytes.size());
  radar3d::TileTextureData texture;
  return radar3d::ReadTexture(stream, texture);
}

// The bytes come from a function rather than a stored vector, so the files of many megabytes are
// built when their row runs and freed after it, not all held from program start.
struct MeshCase {
  const char* name;
  std::function<TileLoaderBytes()> bytes;
  TileRefusal expected;
};

TileLoaderBytes Groups() { return TileWriter::GroupsFile(SmallMesh()); }
// Takes the bytes by value, so the change is made to the row's own copy and a good file can be
// passed straight in.
TileLoaderBytes WithWord(TileLoaderBytes bytes, size_t offset, uint32_t value) {
  TileLoaderPut32(bytes, offset, value);
  return bytes;
}
TileLoaderBytes TileLoaderCut(TileLoaderBytes bytes, size_t size) {
  bytes.resize(size);
  return bytes;
}
// A header, as a damaged file might claim, followed by size - 12 zero bytes.
TileLoaderBytes Header(const char* magic, uint32_t vertices, uint32_t third, size_t size = 12) {
  // The size must be at least 12, as three words are written whatever it is. The third word counts
  // groups in a "R3G2" file and indices in a "R3G1" file.
  TileLoaderBytes bytes(size, 0);
  std::memcpy(bytes.data(), magic, 4);
  TileLoaderPut32(bytes, 4, vertices);
  TileLoaderPut32(bytes, 8, third);
  return bytes;
}
// A good file with one group of count indices, all 0, and 12 bytes after it, so that even
// a group of no indices has the 44 bytes the smallest group needs.
TileLoaderBytes FirstGroupOf(uint32_t count) {
  // Keeps the header, the vertices and the first 28 bytes of the group, then writes a new count
  // and list. For count 0 the group part is 28 + 4 + 0 + 12 = 44 bytes, so the size check on the
  // groups passes and the count itself is what gets refused.
  TileLoaderBytes bytes = TileLoaderCut(Groups(), kFirstCount);
  TileLoaderBytes tail(4 + 4 * size_t{count} + 12, 0);
  TileLoaderPut32(tail, 0, count);
  bytes.insert(bytes.end(), tail.begin(), tail.end());
  // The good file claimed two groups; with the second cut away the header has to say one.
  TileLoaderPut32(bytes, 8, 1);
  return bytes;
}
// Two groups claimed, the first of nine indices, then only 20 bytes of the second's header:
// 88 bytes remain, enough for two smallest groups, but not for what they are.
TileLoaderBytes SecondHeaderCut() {
  // Drops the 12 spare bytes, so the first group ends exactly after its nine indices. It takes 32
  // + 36 = 68 of the 88 bytes, which leaves 20 where a header needs 32.
  TileLoaderBytes bytes = TileLoaderCut(FirstGroupOf(9), kFirstCount + 4 + 36);
  bytes.resize(bytes.size() + 20, 0);
  TileLoaderPut32(bytes, 8, 2);
  return bytes;
}

// Rows follow the order of the checks, and each file is good up to the check it is meant for.
// 9,000,003 is a multiple of three, so it is the limit that refuses it and not the remainder.
// Index 4 is the first one outside four vertices. 1,400,000 vertices of 24 bytes are 33,600,000
// bytes, just over the 33,554,432 of 32 MiB.
const MeshCase kMeshCases[] = {
    {"a good file of groups", Groups, TileRefusal::None},
    {"a good single list", [] { return TileWriter::SingleListFile(SmallMesh()); }, TileRefusal::None},
    {"bytes after the last group are ignored", [] { TileLoaderBytes b = Groups(); b.resize(b.size() + 7, 0xEE); return b; },
     TileRefusal::None},
    {"an empty file", [] { return TileLoaderBytes{}; }, TileRefusal::MeshHeaderShort},
    {"a header cut short", [] { return TileLoaderCut(Groups(), 11); }, TileRefusal::MeshHeaderShort},
    {"another magic", [] { TileLoaderBytes b = Groups(); b[3] = '3'; return b; }, TileRefusal::MeshMagic},
    {"no vertices", [] { return WithWord(Groups(), 4, 0); }, TileRefusal::MeshCountZero},
    {"no groups", [] { return WithWord(Groups(), 8, 0); }, TileRefusal::MeshCountZero},
    // 10,000,000 passes the header; only the missing vertices refuse it.
    {"10,000,000 vertices", [] { return Header("R3G2", 10'000'000, 1); }, TileRefusal::VerticesShort},
    {"10,000,001 vertices", [] { return Header("R3G2", 10'000'001, 1); }, TileRefusal::TooManyVertices},
    {"9,000,000 indices in one list", [] { return Header("R3G1", 3, 9'000'000); }, TileRefusal::VerticesShort},
    {"9,000,001 groups", [] { return Header("R3G2", 3, 9'000'001); }, TileRefusal::CountTooLarge},
    {"vertices cut short", [] { return TileLoaderCut(Groups(), kFirstGroup - 1); }, TileRefusal::VerticesShort},
    // Three groups claimed where two small ones lie: 3 x 44 bytes are not there, and not
    // one group is read.
    {"groups beyond the file", [] { return WithWord(TileLoaderCut(Groups(), kFirstGroup + 2 * 44), 8, 3); },
     TileRefusal::GroupsShort},
    {"a group header cut short", SecondHeaderCut, TileRefusal::GroupHeaderShort},
    {"a group of 0 indices", [] { return FirstGroupOf(0); }, TileRefusal::GroupIndexCount},
    {"a group of 4 indices", [] { return FirstGroupOf(4); }, TileRefusal::GroupIndexCount},
    {"a group of 9,000,003 indices", [] { return WithWord(FirstGroupOf(3), kFirstCount, 9'000'003); },
     TileRefusal::GroupIndexCount},
    {"a group of 9,000,000 indices not there", [] { return WithWord(FirstGroupOf(3), kFirstCount, 9'000'000); },
     TileRefusal::IndicesShort},
    {"indices cut short", [] { TileLoaderBytes b = Groups(); return TileLoaderCut(b, b.size() - 1); }, TileRefusal::IndicesShort},
    {"a single list cut short", [] { TileLoaderBytes b = TileWriter::SingleListFile(SmallMesh()); return TileLoaderCut(b, b.size() - 2); },
     TileRefusal::IndicesShort},
    {"an index equal to the vertex count", [] { return WithWord(Groups(), kFirstIndex + 8, 4); },
     TileRefusal::IndexOutOfRange},
    {"an index far out", [] { return WithWord(Groups(), kFirstIndex, 0xFFFFFFFF); }, TileRefusal::IndexOutOfRange},
    // Our own bound: more groups than a tile may have, and vertices beyond 32 MiB, though
    // the file holds every byte it claims.
    {"16,385 groups", [] {
       // Full size for what it claims: 12 + 72 + 16,385 * 44 = 721,024 bytes, so no check for
       // missing bytes can answer before the bound does.
       TileLoaderBytes b = Header("R3G2", 3, 16385, 12 + 3 * 24 + 16385 * 44);
       // Gives every group a count of three; its indices stay 0, which is a valid vertex. With the
       // count left at 0 the file would be bad for a second reason, and the row would not single
       // out the bound.
       for (size_t group = 12 + 3 * 24; group < b.size(); group += 44) TileLoaderPut32(b, group + 28, 3);
       return b;
     },
     TileRefusal::TooLarge},
    {"1,400,000 vertices", [] { return Header("R3G1", 1'400'000, 3, 12 + 1'400'000 * 24 + 12); },
     TileRefusal::TooLarge},
};

// Instantiated with the prefix "Files", so these tests run as "Files/TileMeshChecks" and stay
// apart from the plain TEST of the same name below.
class TileMeshChecks : public ::testing::TestWithParam<MeshCase> {};

TEST_P(TileMeshChecks, RefuseInOrder) { EXPECT_EQ(ReadMeshBytes(GetParam().bytes()), GetParam().expected); }

INSTANTIATE_TEST_SUITE_P(Files, TileMeshChecks, ::testing::ValuesIn(kMeshCases),
                         testsupport::RowName<MeshCase>);

// The writer is handed bounds and flags, but a single list has no place for them, so the reader
// must come back with flags 0 and bounds that do not count as usable. Four indices are accepted
// here, while a group of four in a "R3G2" file is refused.
TEST(TileMeshChecks, ASingleListIsOneGroupWithoutBoundsOrFlags) {
  TileWriter::Mesh four = SmallMesh();
  four.groups = {{{1, 2, 3, 4, 5, 6}, 1, {0, 1, 2, 3}}};  // 4 indices: one triangle and one over
  const TileLoaderBytes bytes = TileWriter::SingleListFile(four);
  radar3d::TileStream stream = radar3d::MemoryStream(bytes.data(), bytes.size());
  radar3d::TileMeshData mesh;
  ASSERT_EQ(radar3d::ReadMesh(stream, mesh), TileRefusal::None);
  ASSERT_EQ(mesh.groups.size(), 1u);
  EXPECT_EQ(mesh.groups[0].indices, (std::vector<uint32_t>{0, 1, 2, 3}));
  EXPECT_EQ(mesh.groups[0].flags, 0u);
  EXPECT_FALSE(radar3d::HasUsableBounds(mesh.groups[0].bounds));
  ASSERT_EQ(mesh.vertices.size(), 4u);
  // The last vertex is checked because a wrong stride or start would show most there: 0xFF808080 +
  // 3 and height 1 + 3.
  EXPECT_EQ(mesh.vertices[3].diffuse, 0xFF808083u);
  EXPECT_EQ(mesh.vertices[3].z, 4.0f);
}

struct TextureCase {
  const char* name;
  uint32_t width, height;
  // For the 3 x 2 texture the pixels are 3 * 2 * 4 = 24 bytes. A cut of 1 leaves 23 of them, and a
  // cut of 24 + 1 takes all of them and the last byte of the header.
  size_t cut;  // bytes taken off the end
  TileRefusal expected;
};

const TextureCase kTextureCases[] = {
    {"a good texture", 3, 2, 0, TileRefusal::None},
    {"2048 x 2048", 2048, 2048, 0, TileRefusal::None},
    {"2049 x 1", 2049, 1, 0, TileRefusal::TextureSize},
    {"1 x 2049", 1, 2049, 0, TileRefusal::TextureSize},
    {"0 wide", 0, 2, 0, TileRefusal::TextureSize},
    {"pixels cut short", 3, 2, 1, TileRefusal::PixelsShort},
    {"a header cut short", 3, 2, 24 + 1, TileRefusal::TextureHeaderShort},
};

class TileTextureChecks : public ::testing::TestWithParam<TextureCase> {};

TEST_P(TileTextureChecks, RefuseInOrder) {
  const TextureCase& c = GetParam();
  // One colour throughout, since these rows are about sizes. The product is taken in size_t, and
  // for a width of 0 it gives an empty list of pixels.
  TileWriter::Texture texture{c.width, c.height, std::vector<uint32_t>(size_t{c.width} * c.height, 0xFF123456)};
  TileLoaderBytes bytes = TileWriter::TextureFile(texture);
  bytes.resize(bytes.size() - c.cut);
  EXPECT_EQ(ReadTextureBytes(bytes), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Files, TileTextureChecks, ::testing::ValuesIn(kTextureCases),
                         testsupport::RowName<TextureCase>);

TEST(TileTextureChecks, AnotherMagicIsRefused) {
  TileLoaderBytes bytes = TileWriter::TextureFile(TileLoaderSmallTexture());
  bytes[0] = 'X';
  EXPECT_EQ(ReadTextureBytes(bytes), TileRefusal::TextureMagic);
}

// The default stream at the end has no source at all, and must report 0 bytes left rather than
// some count a reader would then trust.
TEST(TileStreams, RemainingLeavesThePositionAndReadsNeverPassTheEnd) {
  const TileLoaderBytes bytes(10, 7);
  radar3d::TileStream stream = radar3d::MemoryStream(bytes.data(), bytes.size());
  uint8_t out[8];
  ASSERT_TRUE(radar3d::StreamRead(stream, out, 4));
  EXPECT_EQ(radar3d::StreamRemaining(stream), 6u);
  // Asked twice, because a query that moved the position would give another answer the second
  // time.
  EXPECT_EQ(radar3d::StreamRemaining(stream), 6u);
  // Seven bytes are asked for where six are left. The read is refused as a whole, with no part of
  // it taken, which the position of 4 confirms. The buffer holds eight, so the request itself
  // would fit.
  EXPECT_FALSE(radar3d::StreamRead(stream, out, 7));
  EXPECT_EQ(stream.position, 4u) << "a refused read leaves the position";
  radar3d::TileStream unknown;
  EXPECT_EQ(radar3d::StreamRemaining(unknown), 0u) << "no size, no bytes to read";
}

// [SECTION] Making the tile on the device

struct TileLoaderOwnDevice {
  render::Device device;
  // EXPECT and not ASSERT, as a constructor cannot use the fatal kind. Declare this before
  // anything that holds objects made on the device: locals go in reverse order, so the holders
  // then let go before the device is destroyed.
  TileLoaderOwnDevice() { EXPECT_TRUE(RenderDevice::CreateOwn(device, 64, 64)); }
  ~TileLoaderOwnDevice() { RenderDevice::DestroyOwn(device); }
  sim::SimRender& Recorder() { return sim::SimRender::Of(device); }
};

// Takes the whole way from writer to reader to device. It returns a value, so the two reads are
// checked with EXPECT; a failed read is reported and the upload still runs with whatever was read.
TileRefusal Upload(render::Device& device, const TileWriter::Mesh& mesh, const TileWriter::Texture& texture,
                   std::unique_ptr<radar3d::TileMesh>& out, bool singleList = false) {
  const TileLoaderBytes meshBytes = singleList ? TileWriter::SingleListFile(mesh) : TileWriter::GroupsFile(mesh);
  const TileLoaderBytes textureBytes = TileWriter::TextureFile(texture);
  radar3d::TileStream meshStream = radar3d::MemoryStream(meshBytes.data(), meshBytes.size());
  radar3d::TileStream textureStream = radar3d::MemoryStream(textureBytes.data(), textureBytes.size());
  radar3d::TileMeshData meshData;
  radar3d::TileTextureData textureData;
  EXPECT_EQ(radar3d::ReadMesh(meshStream, meshData), TileRefusal::None);
  EXPECT_EQ(radar3d::ReadTexture(textureStream, textureData), TileRefusal::None);
  return radar3d::UploadTile(device, meshData, textureData, out);
}

// An odd width makes rows the device pads: every row still lands whole at its pitch.
TEST(TileUpload, FillsEveryObjectAndHonoursTheRowPitch) {
  TileLoaderOwnDevice d;
  const TileWriter::Mesh mesh = SmallMesh();
  const TileWriter::Texture texture = TileLoaderSmallTexture(5, 3);
  std::unique_ptr<radar3d::TileMesh> tile;
  ASSERT_EQ(Upload(d.device, mesh, texture, tile), TileRefusal::None);
  // One vertex buffer, one texture and one index buffer for each of the two groups.
  EXPECT_EQ(d.Recorder().LiveObjects(), 4) << "vertices, texture, two index buffers";
  EXPECT_EQ(tile->vertexCount, 4u);
  EXPECT_EQ(tile->vertices.Get()->fvf, radar3d::kTileFvf);
  // The device's copy must match the file's vertices byte for byte, 4 * 24 = 96 bytes.
  EXPECT_EQ(std::memcmp(tile->vertices.Get()->bytes.data(), &mesh.vertices[0], 4 * 24), 0);
  ASSERT_EQ(tile->texture.Get()->levels.size(), 1u);
  EXPECT_GT(tile->texture.Get()->levels[0]->pitch, 5u * 4) << "the recording device pads its rows";
  EXPECT_EQ(sim::SimRender::Pixels(tile->texture.Get()->levels[0].get()), texture.pixels);
  ASSERT_EQ(tile->groups.size(), 2u);
  EXPECT_EQ(tile->groups[1].flags, 1u);
  EXPECT_EQ(tile->groups[1].fadeAlpha, 1.0f);
  EXPECT_FALSE(tile->groups[1].occluder);
  EXPECT_EQ(tile->groups[0].indices.Get()->format, render::Format::Index32);
  EXPECT_EQ(tile->groups[0].indexCopy, (std::vector<uint32_t>{0, 1, 3, 0, 3, 2}));
  // Six indices of 32 bits, 24 bytes: the copy kept in memory and the one on the device must
  // agree.
  EXPECT_EQ(std::memcmp(tile->groups[0].indices.Get()->bytes.data(), tile->groups[0].indexCopy.data(), 24), 0);
  // Vertex 2 is the first of the second row, so its y is 512 while its x is 0.
  EXPECT_EQ(tile->positions[2].y, 512.0f);
  // Released by hand while the tile object still exists, so the count of 0 below is due to
  // ReleaseTile and not to a destructor.
  radar3d::ReleaseTile(*tile);
  EXPECT_EQ(d.Recorder().LiveObjects(), 0);
  EXPECT_TRUE(d.Recorder().Faults().empty());
}

TEST(TileUpload, AFailureAtEachCreationAndLockLeavesNothingAlive) {
  // Four creations (vertices, texture, two index buffers) and four locks (vertices, two
  // index buffers, the texture).
  for (int failing = 0; failing < 8; ++failing) {
    SCOPED_TRACE(failing < 4 ? "creation " + std::to_string(failing) : "lock " + std::to_string(failing - 4));
    TileLoaderOwnDevice d;
    // The argument is how many creations succeed first: with 2, the vertices and the texture are
    // made and the first index buffer fails. Rounds 4 to 7 do the same with the locks, numbered
    // again from 0.
    if (failing < 4) d.Recorder().FailCreationAfter(failing);
    else d.Recorder().FailLockAfter(failing - 4);
    std::unique_ptr<radar3d::TileMesh> tile;
    EXPECT_EQ(Upload(d.device, SmallMesh(), TileLoaderSmallTexture(), tile),
              failing < 4 ? TileRefusal::DeviceCreation : TileRefusal::DeviceLock);
    EXPECT_FALSE(tile);
    EXPECT_EQ(d.Recorder().LiveObjects(), 0);
    EXPECT_TRUE(d.Recorder().Faults().empty());
  }
}

// A single list is accepted with an index left over, so the drawing has to round down: 4 / 3 gives
// one triangle. The limit of 0 passed to Group still yields that one draw.
TEST(TileUpload, FourIndicesInOneListDrawOneTriangle) {
  TileLoaderOwnDevice d;
  TileWriter::Mesh mesh = SmallMesh();
  mesh.groups = {{{}, 0, {0, 1, 2, 3}}};
  std::unique_ptr<radar3d::TileMesh> tile;
  ASSERT_EQ(Upload(d.device, mesh, TileLoaderSmallTexture(), tile, true), TileRefusal::None);
  radar3d::TileDraw::Bind(d.device, *tile);
  EXPECT_EQ(radar3d::TileDraw::Group(d.device, *tile, tile->groups[0], 0), 1);
  ASSERT_EQ(d.Recorder().Draws().size(), 1u);
  EXPECT_EQ(d.Recorder().Draws()[0].count, 1u);
  EXPECT_EQ(d.Recorder().Draws()[0].vertexCount, 4u);
  EXPECT_EQ(d.Recorder().Draws()[0].stride, 24u);
}

TEST(TileUpload, ALargeGroupIsDrawnInChunksOfTheDevicesMostPrimitives) {
  TileLoaderOwnDevice d;
  TileWriter::Mesh mesh = SmallMesh();
  // 32 indices make ten triangles with two indices over. They go through the single list, as a
  // group whose count is not a multiple of three would be refused. The zeros make empty triangles,
  // which does not matter to a device that just records the calls.
  mesh.groups = {{{}, 0, std::vector<uint32_t>(3 * 10 + 2, 0)}};
  std::unique_ptr<radar3d::TileMesh> tile;
  ASSERT_EQ(Upload(d.device, mesh, TileLoaderSmallTexture(), tile, true), TileRefusal::None);
  // At most four triangles a call gives 4 + 4 + 2, so three calls. Each start is the triangles
  // already drawn times three: 0, 12, 24.
  EXPECT_EQ(radar3d::TileDraw::Group(d.device, *tile, tile->groups[0], 4), 3);
  std::vector<uint32_t> starts, counts;
  for (const sim::RecordedDraw& draw : d.Recorder().Draws()) {
    starts.push_back(draw.startIndex);
    counts.push_back(draw.count);
  }
  EXPECT_EQ(starts, (std::vector<uint32_t>{0, 12, 24}));
  EXPECT_EQ(counts, (std::vector<uint32_t>{4, 4, 2}));
}

// [SECTION] Hostile bytes
// Mutations of good files: whatever the reader accepts is consistent, and nothing it
// refuses reads past the bytes given (the memory stream is the bounds check).
TEST(TileFuzz, MutatedFilesAreRefusedOrConsistent) {
  // The seed is fixed and the numbers are used with a plain remainder, so a failing round comes
  // back the same on the next run.
  std::mt19937 random(20261214);
  const TileLoaderBytes meshes[] = {Groups(), TileWriter::SingleListFile(SmallMesh())};
  const TileLoaderBytes texture = TileWriter::TextureFile(TileLoaderSmallTexture());
  int accepted = 0;
  for (int round = 0; round < 20000; ++round) {
    // Every third round takes the texture. The others alternate between the two mesh formats by
    // the parity of the round.
    TileLoaderBytes bytes = round % 3 == 2 ? texture : meshes[round % 2];
    const int changes = 1 + static_cast<int>(random() % 4);
    for (int c = 0; c < changes; ++c) {
      // Needs bytes to be non-empty, or this divides by zero; the check at the end of the loop
      // keeps that true for the next change.
      const size_t at = random() % bytes.size();
      switch (random() % 4) {
        case 0: bytes[at] ^= static_cast<uint8_t>(1u << (random() % 8)); break;
        case 1: bytes.resize(at); break;
        // Rounds down to a whole word, so whole counts and indices are replaced and not just parts
        // of two: at = 10 rewrites bytes 8 to 11, the third header word. The test on at + 4 also
        // covers the rounded offset.
        case 2: if (at + 4 <= bytes.size()) TileLoaderPut32(bytes, at & ~size_t{3}, static_cast<uint32_t>(random())); break;
        // One byte put in moves all that follows, so every later field is read from the wrong
        // place.
        default: bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(at), static_cast<uint8_t>(random())); break;
      }
      // Cutting at position 0 leaves nothing to change further. The empty file still goes to the
      // reader below.
      if (bytes.empty()) break;
    }
    radar3d::TileStream stream = radar3d::MemoryStream(bytes.data(), bytes.size());
    if (round % 3 == 2) {
      radar3d::TileTextureData out;
      if (radar3d::ReadTexture(stream, out) != TileRefusal::None) continue;
      ASSERT_EQ(out.pixels.size(), size_t{out.width} * out.height);
    } else {
      radar3d::TileMeshData out;
      if (radar3d::ReadMesh(stream, out) != TileRefusal::None) continue;
      ASSERT_FALSE(out.groups.empty());
      for (const radar3d::TileGroupData& group : out.groups) {
        // The rule drawing depends on: an accepted index points at a vertex that was read.
        for (uint32_t index : group.indices) ASSERT_LT(index, out.vertices.size());
      }
    }
    ASSERT_LE(stream.position, bytes.size());
    ++accepted;
  }
  // Without this the loop could refuse all its files and pass with the consistency checks not run
  // once.
  EXPECT_GT(accepted, 100) << "some mutations leave a readable file (in the ignored tail, a colour, a bound)";
}

}  // namespace
