// The 3D handset's model as the renderer takes it: the geometry of a RenderWare clump stream
// ("ostrelle-phone-model.dff") read into one vertex list and seven material slots, the side
// controls moved into the button slot and made to stand out, and the measures the transform
// is built from. Plain data and plain functions: the renderer fills its buffers from them,
// the model generator (tools/model) reads its own file back with them, and the tests feed
// them broken streams.
//
// The stream is outside input: every length is checked against what remains of the chunk
// that holds it, in 64-bit arithmetic, and nothing is read past it.
//
// Index
//   [SECTION] Material slots
//   [SECTION] The stream's chunks
//   [SECTION] The model
//   [SECTION] Reading and shaping it
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Phone3DRenderer {

// [SECTION] Material slots
// The slots in drawing order; a triangle lands in the slot whose texture its material names.
enum Slot : uint32_t { kFront = 0, kScreen = 1, kBack = 2, kChrome = 3, kBlack = 4, kLens = 5, kButton = 6 };
constexpr uint32_t kSlotCount = 7;
constexpr std::string_view kSlotTextures[kSlotCount] = {"op_front", "op_screen", "op_back", "op_chrome",
                                                        "op_black",  "op_lens",   "op_button"};

// How each slot's surface answers the light: gloss scales the sun's glint, smoothness
// sharpens it and blurs the mirrored surroundings less, metal tints reflections with the
// albedo, mirror is how much of the surroundings it shows.
struct SlotMaterial {
  float gloss, smoothness, metal, mirror;
};
constexpr SlotMaterial kSlotMaterials[kSlotCount] = {
    {1.0f, 0.95f, 0.0f, 0.6f},  {1.0f, 0.95f, 0.0f, 0.6f}, {0.6f, 0.55f, 1.0f, 0.55f}, {1.0f, 0.9f, 1.0f, 1.0f},
    {0.35f, 0.4f, 0.0f, 0.15f}, {1.0f, 0.95f, 0.0f, 0.8f}, {1.0f, 0.9f, 1.0f, 1.0f},
};
// The sheet of glass: the front and the screen under it.
constexpr bool IsFrontSlot(uint32_t slot) { return slot == kFront || slot == kScreen; }

// [SECTION] The stream's chunks
// A chunk: type, size of its body, library stamp, then the body.
constexpr uint32_t kChunkHeaderBytes = 12;
constexpr uint32_t kChunkStruct = 0x01;
constexpr uint32_t kChunkString = 0x02;
constexpr uint32_t kChunkExtension = 0x03;
constexpr uint32_t kChunkTexture = 0x06;
constexpr uint32_t kChunkMaterial = 0x07;
constexpr uint32_t kChunkMaterialList = 0x08;
constexpr uint32_t kChunkFrameList = 0x0E;
constexpr uint32_t kChunkGeometry = 0x0F;
constexpr uint32_t kChunkClump = 0x10;
constexpr uint32_t kChunkAtomic = 0x14;
constexpr uint32_t kChunkGeometryList = 0x1A;
constexpr uint32_t kChunkBinMesh = 0x50E;

// The geometry's format flags the reader looks at; the texture coordinate sets' count is
// in bits 16-23.
constexpr uint32_t kGeometryPositions = 0x02;
constexpr uint32_t kGeometryTextured = 0x04;
constexpr uint32_t kGeometryPrelit = 0x08;
constexpr uint32_t kGeometryNormals = 0x10;
constexpr uint32_t kGeometryLit = 0x20;
// 16-bit indices: vertex 65535 is the last one that can be named.
constexpr uint32_t kVertexLimit = 65536;
// Chunks nest only a few deep in a clump; a stream nesting deeper is not one.
constexpr uint32_t kDeepestChunk = 16;

// [SECTION] The model
// 32 bytes, as the vertex buffer holds them: position, normal, texture coordinate.
struct ModelVertex {
  float position[3];
  float normal[3];
  float uv[2];
};
static_assert(sizeof(ModelVertex) == 32);

struct ModelMesh {
  std::vector<ModelVertex> vertices;
  std::array<std::vector<uint16_t>, kSlotCount> slots;  // triangle lists, three indices a triangle
};

struct ModelMeasures {
  float min[3] = {}, max[3] = {};  // the box of every vertex
  float pivot[3] = {};             // its centre: the model turns about it
  float radius = 0;                // half its diagonal
  float screenMiddle[3] = {};      // the centre of the screen slot's box
  float screenWidth = 0;           // that box's x extent
};

// [SECTION] Reading and shaping it
enum class GeometryFault : uint8_t {
  None,
  ChunkOverrun,      // a chunk's body reaches past what holds it (or nests too deep)
  NoGeometry,        // no geometry chunk, or none opening with its struct
  NoNormals,         // not textured, or without normals
  VertexCount,       // none, or more than 16-bit indices can name
  DataOverrun,       // the vertices, triangles or normals reach past the geometry's struct
  NoMorphData,       // the morph target holds no positions or no normals
  VertexIndex,       // a triangle names a vertex past the count
  MaterialIndex,     // a triangle names a material past the texture names
};
const char* Describe(GeometryFault fault);

// The geometry of the stream's last geometry chunk: its vertices, and each triangle whose
// material's texture names a slot (case ignored) in that slot's list; triangles of other
// materials are dropped. texturesOut, when given, receives the texture names in material
// order. Anything but None leaves mesh empty.
GeometryFault ParseGeometry(const uint8_t* bytes, size_t size, ModelMesh& mesh,
                            std::vector<std::string>* texturesOut = nullptr);

// The side controls: chrome and black triangles reaching out past the back's sides (by more
// than 0.4 % of its width) move to the end of the button slot, each painted with a band of
// the button texture (0 the far side's button, 1 and 2 the lower and upper buttons of the
// near side, 3 the black toggle), and stand out half as far again. Nothing moves without a
// back.
void RelocateSideControls(ModelMesh& mesh);

// The measures; false when the screen slot is empty or has no width.
bool Measure(const ModelMesh& mesh, ModelMeasures& out);

}  // namespace Phone3DRenderer
