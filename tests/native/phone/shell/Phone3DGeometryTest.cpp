// The 3D handset's model: the generated "ostrelle-phone-model.dff" read back by the
// renderer's reader into its slots, the reader refusing streams that are broken where a
// careless reader would read past them, names matched without case, the side controls moved
// onto the button texture's bands on a handmade box, and streams damaged every way in turn
// (cut, each word overwritten, random bytes) read without a byte past their end.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "phone/shell/Phone3DGeometry.h"
#include "tests/native/TestSupport.h"
#include "tools/model/DffWriter.h"
#include "tools/model/HandsetModel.h"

namespace Phone3DGeometryTests {
namespace {

using Phone3DRenderer::Describe, Phone3DRenderer::GeometryFault, Phone3DRenderer::Measure,
    Phone3DRenderer::ModelMeasures, Phone3DRenderer::ModelMesh, Phone3DRenderer::ModelVertex,
    Phone3DRenderer::ParseGeometry, Phone3DRenderer::RelocateSideControls, Phone3DRenderer::Slot,
    Phone3DRenderer::kBack, Phone3DRenderer::kBlack, Phone3DRenderer::kButton, Phone3DRenderer::kChrome,
    Phone3DRenderer::kChunkClump, Phone3DRenderer::kChunkStruct, Phone3DRenderer::kDeepestChunk,
    Phone3DRenderer::kFront, Phone3DRenderer::kLens, Phone3DRenderer::kScreen, Phone3DRenderer::kSlotCount,
    Phone3DRenderer::kSlotTextures, Phone3DRenderer::kVertexLimit;

std::vector<uint8_t> Phone3DGeometryBytes(const std::string& text) { return {text.begin(), text.end()}; }

void Patch32(std::vector<uint8_t>& bytes, uint64_t at, uint32_t value) { std::memcpy(&bytes[at], &value, 4); }
uint32_t Read32(const std::vector<uint8_t>& bytes, uint64_t at) {
  uint32_t value;
  std::memcpy(&value, &bytes[at], 4);
  return value;
}

// A small model of every slot but the buttons: one triangle each, its own three vertices.
Dff::Model SmallModel() {
  Dff::Model model;
  for (std::string_view name : kSlotTextures) model.materials.emplace_back(name);
  for (uint16_t slot = 0; slot < kButton; ++slot) {
    for (int corner = 0; corner < 3; ++corner) {
      ModelVertex v{};
      v.position[0] = static_cast<float>(corner) - 1;
      v.position[1] = static_cast<float>(slot) + 1;
      v.position[2] = static_cast<float>(corner % 2);
      v.normal[1] = 1;
      model.vertices.push_back(v);
    }
    const uint16_t first = static_cast<uint16_t>(slot * 3);
    model.triangles.push_back({{first, static_cast<uint16_t>(first + 1), static_cast<uint16_t>(first + 2)}, slot});
  }
  return model;
}

std::vector<uint8_t> Phone3DGeometryWritten(const Dff::Model& model, Dff::Layout* layout = nullptr) {
  std::vector<uint8_t> bytes;
  DffWriter::Write(model, bytes, layout);
  return bytes;
}

GeometryFault Phone3DGeometryParse(const std::vector<uint8_t>& bytes, ModelMesh& mesh) {
  return ParseGeometry(bytes.data(), bytes.size(), mesh);
}

TEST(HandsetModel, TheBuiltModelReadsBackIntoItsSlotsWithItsDisplayWhereTheCanvasLies) {
  const std::vector<uint8_t> bytes = Phone3DGeometryBytes(testsupport::ReadFile(OSTRELLE_ASSET_DIR "/ostrelle-phone-model.dff"));
  ASSERT_FALSE(bytes.empty()) << "the build writes the model";
  ModelMesh mesh;
  std::vector<std::string> textures;
  ASSERT_EQ(ParseGeometry(bytes.data(), bytes.size(), mesh, &textures), GeometryFault::None);
  EXPECT_EQ(textures, std::vector<std::string>(std::begin(kSlotTextures), std::end(kSlotTextures)));
  for (uint32_t slot = 0; slot < kButton; ++slot) EXPECT_FALSE(mesh.slots[slot].empty()) << kSlotTextures[slot];
  EXPECT_TRUE(mesh.slots[kButton].empty()) << "the side controls are chrome and black until moved";
  EXPECT_EQ(mesh.slots[kScreen].size(), 6u) << "one quad";

  const size_t chrome = mesh.slots[kChrome].size(), black = mesh.slots[kBlack].size();
  RelocateSideControls(mesh);
  // Four blocks of five faces: the switch, two volume buttons, power.
  EXPECT_EQ(mesh.slots[kButton].size(), 4u * 5 * 6);
  EXPECT_EQ(mesh.slots[kChrome].size() + mesh.slots[kBlack].size() + mesh.slots[kButton].size(), chrome + black);
  int bands[4] = {};
  for (size_t i = 0; i < mesh.slots[kButton].size(); i += 3) {
    const float u = mesh.vertices[mesh.slots[kButton][i]].uv[0];
    ++bands[static_cast<int>(u * 4)];
  }
  EXPECT_EQ(bands[0], 10) << "power, on the far side";
  EXPECT_EQ(bands[1], 10) << "volume down";
  EXPECT_EQ(bands[2], 10) << "volume up";
  EXPECT_EQ(bands[3], 10) << "the switch";

  ModelMeasures measures;
  ASSERT_TRUE(Measure(mesh, measures));
  // The display: the flat handset's share of the glass across, in front of the glass.
  const float glassWidth = 2 * (HandsetModel::kHalfWidth - HandsetModel::kRim);
  EXPECT_NEAR(measures.screenWidth, glassWidth * (HandsetModel::kDisplay[2] - HandsetModel::kDisplay[0]), 1e-3);
  EXPECT_NEAR(measures.screenMiddle[1], HandsetModel::kHalfThickness + HandsetModel::kDisplayLift, 1e-4);
  EXPECT_NEAR(measures.screenMiddle[0], 0.0f, 1e-4);
  // The box reaches from the lens's collar at the back to the display at the front, and
  // out to the pushed-out buttons at the sides.
  EXPECT_LT(measures.min[1], -HandsetModel::kHalfThickness);
  EXPECT_GT(measures.max[0], HandsetModel::kHalfWidth + 1.0f);
  EXPECT_LT(measures.min[0], -HandsetModel::kHalfWidth - 1.0f);
  EXPECT_NEAR(measures.pivot[2], 0.0f, 1e-3);
  const float dx = measures.max[0] - measures.min[0], dy = measures.max[1] - measures.min[1],
              dz = measures.max[2] - measures.min[2];
  EXPECT_NEAR(measures.radius, std::sqrt(dx * dx + dy * dy + dz * dz) / 2, 1e-3);
  // Every normal is a unit one.
  for (const ModelVertex& v : mesh.vertices) {
    ASSERT_NEAR(std::hypot(v.normal[0], v.normal[1], v.normal[2]), 1.0f, 1e-4);
  }
}

TEST(HandsetModel, TheWriterChecksWhatItWouldWrite) {
  std::string error;
  EXPECT_TRUE(DffWriter::Check(HandsetModel::Build(), error)) << error;
  Dff::Model model = SmallModel();
  model.triangles[0].v[2] = static_cast<uint16_t>(model.vertices.size());
  EXPECT_FALSE(DffWriter::Check(model, error));
  EXPECT_EQ(error, "triangle 0 names a vertex past the list");
}

// A stream broken where a reader that trusts it would read past its end, or wrap round.
struct Broken {
  const char* name;
  std::function<std::vector<uint8_t>()> make;
  GeometryFault fault;
};

class BrokenStreams : public ::testing::TestWithParam<Broken> {};

const Broken kBroken[] = {
    {"no normals",
     [] {
       Dff::Model model = SmallModel();
       model.normals = false;
       return Phone3DGeometryWritten(model);
     },
     GeometryFault::NoNormals},
    {"65536 vertices",
     [] {
       Dff::Model model = SmallModel();
       model.vertices.resize(65536, model.vertices[0]);
       return Phone3DGeometryWritten(model);
     },
     GeometryFault::VertexCount},
    {"no vertices",
     [] {
       Dff::Model model;
       model.materials = {"op_screen"};
       return Phone3DGeometryWritten(model);
     },
     GeometryFault::VertexCount},
    {"a material past the names",
     [] {
       Dff::Model model = SmallModel();
       model.triangles[2].material = kSlotCount;
       return Phone3DGeometryWritten(model);
     },
     GeometryFault::MaterialIndex},
    {"a vertex past the count",
     [] {
       Dff::Model model = SmallModel();
       model.triangles[1].v[1] = static_cast<uint16_t>(model.vertices.size());
       return Phone3DGeometryWritten(model);
     },
     GeometryFault::VertexIndex},
    {"a chunk overrunning its parent",
     [] {
       Dff::Layout layout;
       std::vector<uint8_t> bytes = Phone3DGeometryWritten(SmallModel(), &layout);
       Patch32(bytes, layout.geometry + 4, Read32(bytes, layout.geometry + 4) + 4);
       return bytes;
     },
     GeometryFault::ChunkOverrun},
    {"the file cut in the normals",
     [] {
       Dff::Layout layout;
       std::vector<uint8_t> bytes = Phone3DGeometryWritten(SmallModel(), &layout);
       bytes.resize(bytes.size() / 2);
       return bytes;
     },
     GeometryFault::ChunkOverrun},
    {"normals cut short of the count",
     [] {
       Dff::Layout layout;
       std::vector<uint8_t> bytes = Phone3DGeometryWritten(SmallModel(), &layout);
       Patch32(bytes, layout.geometryData + 8, Read32(bytes, layout.geometryData + 8) + 1);
       return bytes;
     },
     GeometryFault::DataOverrun},
    // 0x20000000 triangles of 8 bytes are 2^32 bytes: 0 in 32-bit offsets.
    {"a triangle count wrapping 32 bits",
     [] {
       Dff::Layout layout;
       std::vector<uint8_t> bytes = Phone3DGeometryWritten(SmallModel(), &layout);
       Patch32(bytes, layout.geometryData + 4, 0x20000000);
       return bytes;
     },
     GeometryFault::DataOverrun},
    {"no positions in the morph target",
     [] {
       Dff::Layout layout;
       const Dff::Model model = SmallModel();
       std::vector<uint8_t> bytes = Phone3DGeometryWritten(model, &layout);
       const uint64_t morph = layout.geometryData + 16 + model.vertices.size() * 8 + model.triangles.size() * 8;
       Patch32(bytes, morph + 16, 0);
       return bytes;
     },
     GeometryFault::NoMorphData},
    {"no geometry",
     [] {
       // A clump holding only its struct: type, size, stamp, then three counts.
       const uint32_t words[] = {kChunkClump, 24, Dff::kLibraryStamp, kChunkStruct, 12, Dff::kLibraryStamp};
       std::vector<uint8_t> bytes(sizeof words + 12);
       std::memcpy(bytes.data(), words, sizeof words);
       return bytes;
     },
     GeometryFault::NoGeometry},
    {"clumps nested past any model",
     [] {
       std::vector<uint8_t> bytes;
       for (uint32_t depth = 0; depth <= kDeepestChunk + 1; ++depth) {
         const uint32_t words[] = {kChunkClump, 12 * (kDeepestChunk + 1 - depth), Dff::kLibraryStamp};
         bytes.insert(bytes.end(), reinterpret_cast<const uint8_t*>(words), reinterpret_cast<const uint8_t*>(words) + 12);
       }
       return bytes;
     },
     GeometryFault::ChunkOverrun},
    {"eleven bytes", [] { return std::vector<uint8_t>(11, 0); }, GeometryFault::NoGeometry},
};

TEST_P(BrokenStreams, AreRefusedWithNothingKept) {
  const std::vector<uint8_t> bytes = GetParam().make();
  ModelMesh mesh;
  mesh.vertices.resize(3);
  EXPECT_EQ(Phone3DGeometryParse(bytes, mesh), GetParam().fault) << Describe(Phone3DGeometryParse(bytes, mesh));
  EXPECT_TRUE(mesh.vertices.empty());
  for (const auto& slot : mesh.slots) EXPECT_TRUE(slot.empty());
}

INSTANTIATE_TEST_SUITE_P(HandsetModel, BrokenStreams, ::testing::ValuesIn(kBroken), testsupport::RowName<Broken>);

TEST(HandsetModel, TextureNamesAreMatchedWithoutCaseAndOthersAreDropped) {
  Dff::Model model = SmallModel();
  model.materials[kFront] = "OP_FRONT";
  model.materials[kLens] = "sticker";
  ModelMesh mesh;
  ASSERT_EQ(Phone3DGeometryParse(Phone3DGeometryWritten(model), mesh), GeometryFault::None);
  EXPECT_EQ(mesh.slots[kFront], (std::vector<uint16_t>{0, 1, 2})) << "in the order written";
  EXPECT_TRUE(mesh.slots[kLens].empty());
  EXPECT_EQ(mesh.vertices.size(), model.vertices.size());
}

// A name filling its string chunk to the last byte, without its NUL, ends where the chunk
// ends: nothing of the chunks after it is read into it.
TEST(HandsetModel, ATextureNameEndsWithItsStringChunk) {
  Dff::Model model = SmallModel();
  model.materials[kBack] = "op_bac";  // "op_bac" and its NUL: two bytes of padding
  std::vector<uint8_t> bytes = Phone3DGeometryWritten(model);
  const std::string written = "op_bac";
  const auto at = std::search(bytes.begin(), bytes.end(), written.begin(), written.end());
  ASSERT_NE(at, bytes.end());
  at[6] = 'k';  // "op_back"
  at[7] = 'X';  // the last byte of the chunk: no NUL left
  ModelMesh mesh;
  std::vector<std::string> textures;
  ASSERT_EQ(ParseGeometry(bytes.data(), bytes.size(), mesh, &textures), GeometryFault::None);
  EXPECT_EQ(textures[kBack], "op_backX");
  EXPECT_TRUE(mesh.slots[kBack].empty());
}

// [SECTION] The side controls on a box 20 wide: the back spans x -10..10, a chrome strip
// inside it stays, blocks reaching past it move.
struct Box {
  ModelMesh mesh;
  uint16_t Triangle(Slot slot, float x, float z) {
    const uint16_t first = static_cast<uint16_t>(mesh.vertices.size());
    for (int k = 0; k < 3; ++k) {
      ModelVertex v{};
      v.position[0] = x - (k == 1 ? 0.5f : 0.0f);
      v.position[2] = z + (k == 2 ? 1.0f : 0.0f);
      v.uv[0] = v.uv[1] = 0.9f;
      mesh.vertices.push_back(v);
    }
    mesh.slots[slot].insert(mesh.slots[slot].end(), {first, static_cast<uint16_t>(first + 1), static_cast<uint16_t>(first + 2)});
    return first;
  }
};

struct SideCase {
  const char* name;
  float toggleSide;  // +1: the toggle (black) on +x; -1: on -x
};

class SideControls : public ::testing::TestWithParam<SideCase> {};

TEST_P(SideControls, MoveOntoTheirBandsAndStandOutHalfAsFarAgain) {
  const float s = GetParam().toggleSide;
  Box box;
  const uint16_t backLeft = box.Triangle(kBack, -10, 0);
  box.mesh.vertices[backLeft + 1].position[0] = 10;  // the back spans -10..10
  const uint16_t inside = box.Triangle(kChrome, 10.0f, 0);   // within the margin of 0.08
  const uint16_t lower = box.Triangle(kChrome, s * 11, -20);  // the toggle's side, low
  const uint16_t upper = box.Triangle(kChrome, s * 11, 10);   // the toggle's side, high
  const uint16_t far = box.Triangle(kChrome, -s * 11, 0);
  const uint16_t toggle = box.Triangle(kBlack, s * 12, 5);
  RelocateSideControls(box.mesh);

  EXPECT_EQ(box.mesh.slots[kChrome], (std::vector<uint16_t>{inside, static_cast<uint16_t>(inside + 1),
                                                             static_cast<uint16_t>(inside + 2)}));
  EXPECT_TRUE(box.mesh.slots[kBlack].empty());
  ASSERT_EQ(box.mesh.slots[kButton].size(), 12u);
  EXPECT_EQ(box.mesh.slots[kButton][0], lower) << "chrome first, in its order, then black";
  EXPECT_EQ(box.mesh.slots[kButton][9], toggle);
  const auto band = [&](uint16_t first) { return box.mesh.vertices[first].uv[0]; };
  EXPECT_EQ(band(far), 0.125f);
  EXPECT_EQ(band(lower), 0.375f);
  EXPECT_EQ(band(upper), 0.625f);
  EXPECT_EQ(band(toggle), 0.875f);
  for (uint16_t i : box.mesh.slots[kButton]) EXPECT_EQ(box.mesh.vertices[i].uv[1], 0.5f);
  EXPECT_EQ(band(inside), 0.9f) << "left as it was";
  // Past the back's side: 1 out becomes 1.5 out, 2 out becomes 3.
  EXPECT_FLOAT_EQ(box.mesh.vertices[lower].position[0], s * 11.5f);
  EXPECT_FLOAT_EQ(box.mesh.vertices[far].position[0], -s * 11.5f);
  EXPECT_FLOAT_EQ(box.mesh.vertices[toggle].position[0], s * 13.0f);
  EXPECT_FLOAT_EQ(box.mesh.vertices[inside].position[0], 10.0f);
}

INSTANTIATE_TEST_SUITE_P(HandsetModel, SideControls,
                         ::testing::Values(SideCase{"toggle on the left", 1}, SideCase{"toggle on the right", -1}),
                         testsupport::RowName<SideCase>);

TEST(HandsetModel, WithoutABackNothingMoves) {
  Box box;
  box.Triangle(kChrome, 50, 0);
  const ModelMesh before = box.mesh;
  RelocateSideControls(box.mesh);
  EXPECT_EQ(box.mesh.slots, before.slots);
  EXPECT_EQ(box.mesh.vertices[0].position[0], 50.0f);
}

}  // namespace

// [SECTION] Corrupted streams: whatever the bytes, the reader stays inside them and either
// refuses the stream with nothing kept or hands over a mesh that is safe to put in buffers.

// A copy of the stream whose last byte sits just before a page the process may not read: a
// read past the stream's end stops the test program there and then.
class GuardedCopy {
 public:
  explicit GuardedCopy(const std::vector<uint8_t>& bytes) {
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    length_ = (bytes.size() + page - 1) / page * page + page;
    void* mapped = mmap(nullptr, length_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) return;
    base_ = static_cast<uint8_t*>(mapped);
    mprotect(base_ + length_ - page, page, PROT_NONE);
    data_ = base_ + length_ - page - bytes.size();
    if (!bytes.empty()) std::memcpy(data_, bytes.data(), bytes.size());
    size_ = bytes.size();
  }
  ~GuardedCopy() {
    if (base_) munmap(base_, length_);
  }
  GuardedCopy(const GuardedCopy&) = delete;
  GuardedCopy& operator=(const GuardedCopy&) = delete;
  const uint8_t* Data() const { return data_; }
  size_t Size() const { return size_; }

 private:
  uint8_t* base_ = nullptr;
  uint8_t* data_ = nullptr;
  size_t length_ = 0, size_ = 0;
};

// Refused with nothing kept, or read into a mesh whose every index names a vertex.
::testing::AssertionResult ReadSafely(const std::vector<uint8_t>& bytes) {
  const GuardedCopy copy(bytes);
  if (!copy.Data()) return ::testing::AssertionFailure() << "no guarded copy";
  ModelMesh mesh;
  const GeometryFault fault = ParseGeometry(copy.Data(), copy.Size(), mesh);
  if (fault != GeometryFault::None) {
    bool empty = mesh.vertices.empty();
    for (const auto& slot : mesh.slots) empty = empty && slot.empty();
    if (!empty) return ::testing::AssertionFailure() << Describe(fault) << " but a mesh is kept";
    return ::testing::AssertionSuccess();
  }
  if (mesh.vertices.empty() || mesh.vertices.size() > kVertexLimit) {
    return ::testing::AssertionFailure() << mesh.vertices.size() << " vertices read";
  }
  for (const auto& slot : mesh.slots) {
    if (slot.size() % 3 != 0) return ::testing::AssertionFailure() << "a slot of " << slot.size() << " indices";
    for (const uint16_t index : slot) {
      if (index >= mesh.vertices.size()) return ::testing::AssertionFailure() << "index " << index << " read";
    }
  }
  return ::testing::AssertionSuccess();
}

// Each kind of damage makes many streams from a whole one.
struct Phone3DGeometryDamage {
  const char* name;
  std::function<std::vector<std::vector<uint8_t>>(const std::vector<uint8_t>&)> variants;
};

// Every 32-bit word in turn (sizes, counts, flags, indices, coordinates) changed by change.
std::vector<std::vector<uint8_t>> EveryWord(const std::vector<uint8_t>& whole, uint32_t (*change)(uint32_t)) {
  std::vector<std::vector<uint8_t>> out;
  for (uint64_t at = 0; at + 4 <= whole.size(); at += 4) {
    out.push_back(whole);
    Patch32(out.back(), at, change(Read32(whole, at)));
  }
  return out;
}

const Phone3DGeometryDamage kDamage[] = {
    {"cut at every length",
     [](const std::vector<uint8_t>& whole) {
       std::vector<std::vector<uint8_t>> out;
       for (size_t length = 0; length < whole.size(); ++length) out.emplace_back(whole.begin(), whole.begin() + length);
       return out;
     }},
    {"every word all ones", [](const auto& whole) { return EveryWord(whole, [](uint32_t) { return 0xFFFFFFFFu; }); }},
    {"every word zero", [](const auto& whole) { return EveryWord(whole, [](uint32_t) { return 0u; }); }},
    {"every word past the sign", [](const auto& whole) { return EveryWord(whole, [](uint32_t) { return 0x80000000u; }); }},
    {"every word one more", [](const auto& whole) { return EveryWord(whole, [](uint32_t w) { return w + 1; }); }},
    {"every word one less", [](const auto& whole) { return EveryWord(whole, [](uint32_t w) { return w - 1; }); }},
    {"every byte inverted",
     [](const std::vector<uint8_t>& whole) {
       std::vector<std::vector<uint8_t>> out;
       for (size_t at = 0; at < whole.size(); ++at) {
         out.push_back(whole);
         out.back()[at] = static_cast<uint8_t>(~whole[at]);
       }
       return out;
     }},
};

class DamagedStreams : public ::testing::TestWithParam<Phone3DGeometryDamage> {};

TEST_P(DamagedStreams, AreReadInsideTheirBytesAndNeverYieldABadIndex) {
  const std::vector<uint8_t> whole = Phone3DGeometryWritten(SmallModel());
  ASSERT_TRUE(ReadSafely(whole));
  const std::vector<std::vector<uint8_t>> variants = GetParam().variants(whole);
  ASSERT_FALSE(variants.empty());
  size_t refused = 0;
  for (size_t i = 0; i < variants.size(); ++i) {
    ASSERT_TRUE(ReadSafely(variants[i])) << "variant " << i;
    ModelMesh mesh;
    refused += ParseGeometry(variants[i].data(), variants[i].size(), mesh) != GeometryFault::None ? 1 : 0;
  }
  EXPECT_GT(refused, 0u) << "the damage reaches the reader";
}

INSTANTIATE_TEST_SUITE_P(HandsetModel, DamagedStreams, ::testing::ValuesIn(kDamage), testsupport::RowName<Phone3DGeometryDamage>);

// The generated model with a few bytes of it overwritten at random (the same bytes every
// run): thousands of streams, none read past its end or into a bad index.
TEST(HandsetModel, TheBuiltModelWithRandomBytesOverwrittenIsReadSafely) {
  const std::string file = testsupport::ReadFile(OSTRELLE_ASSET_DIR "/ostrelle-phone-model.dff");
  const std::vector<uint8_t> whole(file.begin(), file.end());
  ASSERT_GT(whole.size(), 1000u);
  uint32_t state = 0x2545F491;
  const auto next = [&state] {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
  };
  for (int round = 0; round < 500; ++round) {
    std::vector<uint8_t> bytes = whole;
    const uint32_t changes = 1 + next() % 8;
    for (uint32_t k = 0; k < changes; ++k) bytes[next() % bytes.size()] = static_cast<uint8_t>(next());
    if (round % 3 == 0) bytes.resize(next() % bytes.size());
    ASSERT_TRUE(ReadSafely(bytes)) << "round " << round;
  }
}

}  // namespace Phone3DGeometryTests
