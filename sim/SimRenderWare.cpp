// Index
//   [SECTION] Layout of the simulated records
//   [SECTION] The two models
//   [SECTION] Building clumps
//   [SECTION] Clones
//   [SECTION] Routines
//   [SECTION] The phone in the hand
//   [SECTION] Counting
#include "sim/SimRenderWare.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

#include "sim/SimGame.h"

namespace sim {
namespace {

// [SECTION] Layout of the simulated records
// Where the preview reads RenderWare's records the offsets are the host table's; the rest
// is the simulated game's own.
using RwRecords::kAtomicSize;
using RwRecords::kFrameLtm;
using RwRecords::kFrameSize;
using RwRecords::kTextureSize;
// These sizes are all the heap is asked for when a record is made, so a block must reach past the
// highest offset written to it; adding a field further out means raising its size here first.
constexpr uint32_t kGeometrySize = 0x60;
constexpr uint32_t kMorphTargetSize = 0x1C;
constexpr uint32_t kMaterialSize = 0x1C;
constexpr uint32_t kRasterSize = 0x38;
constexpr uint32_t kDeviceTextureSize = 0x10;
constexpr uint32_t kSkinSize = 0x10;  // bone count, weights, indices, skin-to-bone matrices
// The word at 0x08 holds the address of the bone matrices; BuildHierarchy, CloneClump, the matrix
// getter and the animation update each use that number directly, so they must change together.
constexpr uint32_t kHierarchySize = 0x24;
constexpr uint32_t kInterpolatorSize = 0x10;
constexpr uint32_t kBlendDataSize = 0x20;
constexpr uint32_t kImageSize = 0x1C;
// Sixteen floats in four rows, the position being floats 12 to 14, so its z lies 56 bytes into the
// matrix.
constexpr uint32_t kMatrixSize = 64;
// Where a clump keeps its blend data: the word at HostAddress::ClumpBlendDataOffset says.
constexpr uint32_t kBlendPluginOffset = 0x30;
// The engine instance the plug-in finds through HostAddress::RwEngineInstance, and where
// the game's Direct3D 9 driver has its render-state routines.
constexpr uint32_t kEngineSize = 0x40;
// InstallHandRoutines uses each of these addresses twice: it defines the routine there and writes
// the address into the engine instance, so a caller that goes through the instance's pointers
// lands in the simulated routine.
constexpr HostAddr kRenderStateSetFunction = 0x7FE420;
constexpr HostAddr kRenderStateGetFunction = 0x7FE470;

std::string Number(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

// A point's image under a right-handed turn of degrees about the unit axis (Rodrigues).
std::array<float, 3> Turned(const std::array<float, 3>& p, const float axis[3], float degrees) {
  // The axis must have length one, or the result is scaled as well as turned. Turning (1, 0, 0) by
  // 90 degrees about (0, 0, 1) gives c = 0, s = 1, dot = 0 and cross = (0, 1, 0), so the point
  // ends at (0, 1, 0).
  const float a = degrees * 3.14159265358979f / 180.0f, c = std::cos(a), s = std::sin(a);
  const float dot = axis[0] * p[0] + axis[1] * p[1] + axis[2] * p[2];
  const std::array<float, 3> cross{axis[1] * p[2] - axis[2] * p[1], axis[2] * p[0] - axis[0] * p[2],
                                   axis[0] * p[1] - axis[1] * p[0]};
  std::array<float, 3> out{};
  for (int k = 0; k < 3; ++k) out[k] = p[k] * c + cross[k] * s + axis[k] * dot * (1 - c);
  return out;
}

// Writes an unrotated matrix: three identity rows, then the position as the fourth row. The fourth
// float of each row is left at zero, the last one included, so this is not a full 4x4 matrix with
// a one in the corner.
void PutMatrix(SimGame& game, HostAddr at, const std::array<float, 3>& position) {
  float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, position[0], position[1], position[2], 0};
  game.PokeBytes(at, m, sizeof m);
}

// [SECTION] The two models

SimMaterial Solid(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
  SimMaterial m;
  m.red = r, m.green = g, m.blue = b, m.alpha = a;
  return m;
}

// Pixels are words with red in the lowest byte: 0xFF2080C0 is red C0, green 80, blue 20, alpha FF.
// The device flag decides in BuildTexture whether the raster also gets a Direct3D texture.
SimMaterial Textured(const char* name, bool device, uint32_t side, uint32_t rgba) {
  SimMaterial m;
  m.texture = name;
  m.deviceTexture = device;
  m.textureSide = side;
  m.pixels.assign(side * side, rgba);
  return m;
}

// A box of half sizes (hx, hy, hz) around (cx, cy, cz): 8 corners, its 12 triangles as a list.
void AddBox(SimAtomic& a, float cx, float cy, float cz, float hx, float hy, float hz) {
  // Taken before the corners are added, so a box appended to an atomic that already has vertices
  // indexes its own eight. Indices are 16-bit, which limits an atomic to 65536 vertices.
  const auto base = static_cast<uint16_t>(a.positions.size());
  // The bits of i choose the corner: bit 0 the x side, bit 1 the y side, bit 2 the z side. Corner
  // 5 (binary 101) is at +hx, -hy, +hz.
  for (int i = 0; i < 8; ++i) {
    a.positions.push_back({cx + (i & 1 ? hx : -hx), cy + (i & 2 ? hy : -hy), cz + (i & 4 ? hz : -hz)});
    a.uvs.push_back({i & 1 ? 1.0f : 0.0f, i & 2 ? 1.0f : 0.0f});
  }
  // Two triangles a side, in the order -z, +z, -y, +y, -x, +x, each wound counter-clockwise as
  // seen from outside. Callers that give materials by triangle number depend on this order.
  const uint16_t faces[12][3] = {{0, 2, 1}, {1, 2, 3}, {4, 5, 6}, {5, 7, 6}, {0, 1, 4}, {1, 5, 4},
                                 {2, 6, 3}, {3, 6, 7}, {0, 4, 2}, {2, 4, 6}, {1, 3, 5}, {3, 7, 5}};
  for (const auto& f : faces) {
    // The fourth number is the material slot. It starts at 0, and a caller that wants others must
    // change it before ListMeshes, which groups by it.
    a.triangles.push_back({static_cast<uint16_t>(base + f[0]), static_cast<uint16_t>(base + f[1]),
                           static_cast<uint16_t>(base + f[2]), 0});
  }
}

// The triangles of an atomic as one list mesh a material.
void ListMeshes(SimAtomic& a) {
  // The map is ordered, so meshes come out by rising material number whatever the order of the
  // triangles, and a material that no triangle uses gets no mesh.
  std::map<uint16_t, SimMesh> byMaterial;
  for (const auto& t : a.triangles) {
    SimMesh& mesh = byMaterial[t[3]];
    mesh.material = t[3];
    mesh.indices.insert(mesh.indices.end(), {t[0], t[1], t[2]});
  }
  for (auto& [material, mesh] : byMaterial) a.meshes.push_back(mesh);
}

}  // namespace

SimModel SimModel::BoxCar() {
  SimModel car;
  // The body: four panels in the paint colours, a grey underside.
  SimAtomic body;
  body.frameName = "chassis";
  body.materials = {Solid(60, 255, 0), Solid(255, 0, 175), Solid(0, 255, 255), Solid(255, 0, 255), Solid(90, 90, 90)};
  AddBox(body, 0, 0, 0.5f, 1.0f, 2.2f, 0.5f);
  // Triangles 2n and 2n + 1 form one side of the box, so i / 2 is the side and % 5 its material:
  // triangles 0 and 1 get material 0, 8 and 9 get material 4, and 10 and 11 wrap round to 0.
  for (size_t i = 0; i < body.triangles.size(); ++i) body.triangles[i][3] = static_cast<uint16_t>(i / 2 % 5);
  ListMeshes(body);
  car.atomics.push_back(body);
  // A translucent windscreen as a strip of two triangles, and the plate, textured from a
  // raster that has no Direct3D texture (the preview copies its pixels).
  SimAtomic glass;
  glass.frameName = "windscreen";
  glass.positions = {{-0.9f, 1.0f, 1.0f}, {0.9f, 1.0f, 1.0f}, {-0.8f, 0.4f, 1.5f}, {0.8f, 0.4f, 1.5f},
                     {-0.3f, -2.21f, 0.2f}, {0.3f, -2.21f, 0.2f}, {-0.3f, -2.21f, 0.4f}, {0.3f, -2.21f, 0.4f}};
  glass.uvs = {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {0, 0}, {1, 0}, {0, 1}, {1, 1}};
  glass.materials = {Solid(120, 160, 200, 110), Textured("plate", false, 4, 0xFF2080C0)};
  glass.materials[1].pixels[1] = 0xFF0000FF;  // one red pixel (R first in memory)
  glass.strips = true;
  // The indices exist only in these two strips; the atomic has no triangle array. BuildAtomic
  // therefore counts its triangles from the meshes, 4 - 2 for each strip and 4 in all.
  glass.meshes = {{{0, 1, 2, 3}, 0}, {{4, 5, 6, 7}, 1}};
  car.atomics.push_back(glass);
  // A wheel whose texture lives on the device already.
  SimAtomic wheel;
  wheel.frameName = "wheel_lf_dummy";
  // The wheel's vertices are centred on its own origin and this offset goes into its frame's
  // matrix, so a reader that ignores frames would put the wheel in the middle of the car.
  wheel.offset = {-1.1f, 1.4f, 0.35f};
  wheel.materials = {Textured("wheel", true, 8, 0xFF202020)};
  AddBox(wheel, 0, 0, 0, 0.1f, 0.35f, 0.35f);
  ListMeshes(wheel);
  car.atomics.push_back(wheel);
  // Parts the preview leaves out: damage and low detail.
  for (const char* name : {"bonnet_dam", "chassis_vlo"}) {
    SimAtomic hidden;
    hidden.frameName = name;
    hidden.materials = {Solid(255, 255, 255)};
    // These boxes span -3 to 3 in x and y and 2 to 8 in z, beyond every other part of the car, so
    // one that got in by mistake would visibly enlarge the model's bounds.
    AddBox(hidden, 0, 0, 5.0f, 3.0f, 3.0f, 3.0f);
    ListMeshes(hidden);
    car.atomics.push_back(hidden);
  }
  return car;
}

SimModel SimModel::SkinnedPed() {
  SimModel ped;
  // Bone 0 the root, 1 the pelvis (id 2), 2 the head (id 8), then the shoulders and arms.
  ped.boneIds = {0, 2, 8, 21, 22, 31, 32, 301, 302};
  // Runs parallel to boneIds, one position for each id: BuildHierarchy and BuildBlendData take
  // their count from boneIds and index this list with it, so the two must have the same length.
  ped.bones = {{0, 0, 0},       {0, 0, 1.0f},     {0, 0, 1.7f},     {0.2f, 0, 1.45f}, {0.25f, 0, 1.45f},
               {-0.2f, 0, 1.45f}, {-0.25f, 0, 1.45f}, {0.3f, 0, 1.3f}, {-0.3f, 0, 1.3f}};
  SimAtomic body;
  body.frameName = "ped_body";
  SimMaterial skin = Textured("torso", true, 4, 0xFF6080A0);
  skin.red = 200, skin.green = 150, skin.blue = 120;
  body.materials = {skin};
  // A column of rings from the feet to the head, weighted from the pelvis to the head.
  constexpr int kRings = 6, kSides = 6;
  for (int r = 0; r < kRings; ++r) {
    // Rings lie evenly from z = 0 to z = 1.8, and the weight of the head grows with height. Ring 2
    // is at z = 0.72, so w = 0.4 and its vertices follow the pelvis by 0.6 and the head by 0.4;
    // the two always add up to 1.
    const float z = 1.8f * r / (kRings - 1);
    const float w = z / 1.8f;
    for (int s = 0; s < kSides; ++s) {
      const float a = 6.2831853f * s / kSides;
      body.positions.push_back({0.25f * std::cos(a), 0.15f * std::sin(a), z});
      body.uvs.push_back({static_cast<float>(s) / kSides, z / 1.8f});
      body.weights.push_back({1.0f - w, w, 0, 0});
      // Four bone indices are packed one to a byte, lowest first, in the order of the weights:
      // 0x0201 ties the first weight to bone 1 and the second to bone 2. These are positions in
      // the bone list, not bone ids.
      body.boneIndices.push_back(1u | 2u << 8);
    }
  }
  for (int r = 0; r + 1 < kRings; ++r) {
    for (int s = 0; s < kSides; ++s) {
      // The remainder closes the ring: on side 5 the neighbour is vertex 0 of the same ring, so no
      // seam vertex is duplicated.
      const auto i = static_cast<uint16_t>(r * kSides + s), j = static_cast<uint16_t>(r * kSides + (s + 1) % kSides);
      // Each quad between two rings is split along the line from j to i + kSides. Five gaps of six
      // sides make 60 triangles.
      body.triangles.push_back({i, j, static_cast<uint16_t>(i + kSides), 0});
      body.triangles.push_back({j, static_cast<uint16_t>(j + kSides), static_cast<uint16_t>(i + kSides), 0});
    }
  }
  ListMeshes(body);
  ped.atomics.push_back(body);
  return ped;
}

SimModel SimModel::Handset() {
  SimModel phone;
  SimAtomic body;
  body.frameName = "phone";
  body.materials = {Textured("op_front", false, 4, 0xFF202020), Textured("op_back", false, 4, 0xFF808080),
                    Textured("op_Chrome", false, 4, 0xFFC0C0C0)};
  // The centre is at y = 0.06 with a half height of 0.06, so the handset runs from y = 0 to 0.12
  // and its origin lies at the bottom edge, not in the middle.
  AddBox(body, 0, 0.06f, 0, 0.03f, 0.06f, 0.006f);
  // Materials alternate by triangle, not by side, so each of the three gets four triangles and the
  // two halves of a side differ.
  for (size_t i = 0; i < body.triangles.size(); ++i) body.triangles[i][3] = static_cast<uint16_t>(i % 3);
  ListMeshes(body);
  phone.atomics.push_back(body);
  return phone;
}

// [SECTION] Building clumps

HostAddr SimRenderWare::Array(const void* bytes, uint32_t size) {
  // Empty data becomes address 0 with nothing allocated, so a record's pointer to a missing array,
  // such as normals or triangles, reads as null.
  if (size == 0) return 0;
  const HostAddr at = game_.AllocHeap(size);
  game_.PokeBytes(at, bytes, size);
  return at;
}

// Makes a texture record over a raster. The pixels go to the device, if the material asks for
// that, and in every case to rasters_, which is where RwImageSetFromRaster later finds them by the
// raster's address.
HostAddr SimRenderWare::BuildTexture(const SimMaterial& material) {
  const uint32_t side = material.textureSide;
  const HostAddr raster = game_.AllocHeap(kRasterSize);
  // A raster that is its own parent is a whole one, not a part of another raster.
  game_.Poke32(raster + HostOffset::RasterParent, raster);
  game_.Poke32(raster + HostOffset::RasterWidth, side);
  game_.Poke32(raster + HostOffset::RasterHeight, side);
  game_.Poke32(raster + HostOffset::RasterDepth, 32);
  game_.Poke8(raster + HostOffset::RasterFormat, 0x05);  // 8888
  std::vector<uint32_t> pixels = material.pixels;
  // Works on a copy brought to exactly side * side pixels, short lists being filled with opaque
  // white. RwImageSetFromRaster reads whole rows from this list, so it must never be shorter.
  pixels.resize(static_cast<size_t>(side) * side, 0xFFFFFFFF);
  if (material.deviceTexture) {
    const HostAddr word = game_.AllocHeap(kDeviceTextureSize);
    game_.Poke32(raster + HostOffset::RasterDeviceTexture, word);
    SimRender& device = game_.Device().Render();
    if (render::Texture* texture = device.MakeGameTexture(word, side, side)) {
      // The device keeps B, G, R, A: swapped from RenderWare's R, G, B, A.
      std::vector<uint32_t> bgra(pixels);
      // Alpha and green stay, red and blue change places: 0xFF2080C0 becomes 0xFFC08020. The
      // untouched list is still needed below, because rasters_ keeps RenderWare's order.
      for (uint32_t& p : bgra) p = (p & 0xFF00FF00) | (p & 0xFF) << 16 | (p >> 16 & 0xFF);
      SimRender::SetPixels(texture->levels[0].get(), bgra);
    }
  }
  const HostAddr texture = game_.AllocHeap(kTextureSize);
  game_.Poke32(texture + HostOffset::TextureRaster, raster);
  // At most 31 characters are copied, which leaves the last byte of RenderWare's 32-byte name
  // field for the terminator.
  game_.PokeBytes(texture + HostOffset::TextureName, material.texture.c_str(),
                  static_cast<uint32_t>(std::min<size_t>(material.texture.size(), 31)));
  std::lock_guard<std::mutex> lock(mutex_);
  rasters_[raster] = {side, pixels};
  return texture;
}

// Lays out a skeleton as one record pointing to two parallel arrays, matrices and nodes. Entry i
// of both is bone i of the model, and that index is what the vertex bone indices mean; the id in
// the node only serves lookups.
HostAddr SimRenderWare::BuildHierarchy(const SimModel& model) {
  const auto count = static_cast<uint32_t>(model.boneIds.size());
  const HostAddr hierarchy = game_.AllocHeap(kHierarchySize);
  const HostAddr matrices = game_.AllocHeap(count * kMatrixSize);
  const HostAddr nodes = game_.AllocHeap(count * HostOffset::NodeSize);
  for (uint32_t i = 0; i < count; ++i) {
    PutMatrix(game_, matrices + i * kMatrixSize, model.bones[i]);
    game_.Poke32(nodes + i * HostOffset::NodeSize + HostOffset::NodeId, static_cast<uint32_t>(model.boneIds[i]));
    game_.Poke32(nodes + i * HostOffset::NodeSize + HostOffset::NodeIndex, i);
  }
  game_.Poke32(hierarchy + HostOffset::HierarchyFlags, model.localMatrices ? 0x4000u : 0u);
  game_.Poke32(hierarchy + HostOffset::HierarchyBoneCount, count);
  game_.Poke32(hierarchy + 0x08, matrices);
  game_.Poke32(hierarchy + HostOffset::HierarchyNodes, nodes);
  game_.Poke32(hierarchy + HostOffset::HierarchyFrame, game_.AllocHeap(kFrameSize));
  game_.Poke32(hierarchy + HostOffset::HierarchyInterpolator, game_.AllocHeap(kInterpolatorSize));
  return hierarchy;
}

// The blend plugin's bones: each bone's id and its rest offset (its position).
HostAddr SimRenderWare::BuildBlendData(const SimModel& model) {
  const auto count = static_cast<uint32_t>(model.boneIds.size());
  const HostAddr data = game_.AllocHeap(kBlendDataSize);
  // A clump without a skeleton still gets a block for one bone, so the bone pointer never comes
  // from a zero-size allocation. The count written below stays 0.
  const HostAddr bones = game_.AllocHeap(std::max(1u, count) * HostOffset::BlendBoneSize);
  for (uint32_t i = 0; i < count; ++i) {
    const HostAddr bone = bones + i * HostOffset::BlendBoneSize;
    game_.Poke32(bone + HostOffset::BlendBoneId, static_cast<uint32_t>(model.boneIds[i]));
    game_.PokeBytes(bone + HostOffset::BlendBoneRestOffset, model.bones[i].data(), 12);
  }
  game_.Poke32(data + HostOffset::BlendDataBones, bones);
  game_.Poke32(data + HostOffset::BlendDataBoneCount, count);
  return data;
}

// Builds from the leaves up, because each record stores the addresses of those beneath it: frame,
// morph target and materials first, then the geometry, its meshes and last the atomic. The
// returned atomic is not yet in the clump's list; Build links it.
HostAddr SimRenderWare::BuildAtomic(HostAddr clump, const SimAtomic& a, const SimModel& model, HostAddr hierarchy) {
  const auto vertexCount = static_cast<uint32_t>(a.positions.size());
  const HostAddr frame = game_.AllocHeap(kFrameSize);
  PutMatrix(game_, frame + kFrameLtm, a.offset);
  // The length includes the terminator, since GetFrameNodeName hands out this address as a C
  // string.
  const HostAddr name = Array(a.frameName.c_str(), static_cast<uint32_t>(a.frameName.size() + 1));

  const HostAddr morph = game_.AllocHeap(kMorphTargetSize);
  game_.Poke32(morph + HostOffset::MorphTargetVertices, Array(a.positions.data(), vertexCount * 12));
  game_.Poke32(morph + HostOffset::MorphTargetNormals, Array(a.normals.data(), static_cast<uint32_t>(a.normals.size() * 12)));

  std::vector<HostAddr> materials;
  for (const SimMaterial& m : a.materials) {
    const HostAddr material = game_.AllocHeap(kMaterialSize);
    if (!m.texture.empty()) game_.Poke32(material + HostOffset::MaterialTexture, BuildTexture(m));
    const uint8_t colour[4] = {m.red, m.green, m.blue, m.alpha};
    game_.PokeBytes(material + HostOffset::MaterialColour, colour, 4);
    materials.push_back(material);
  }

  const HostAddr geometry = game_.AllocHeap(kGeometrySize);
  game_.Poke32(geometry + HostOffset::GeometryFlags, a.geometryFlags);
  // The geometry counts its triangles whether it keeps them as an array or only in meshes.
  uint32_t triangleCount = static_cast<uint32_t>(a.triangles.size());
  // A strip of n indices holds n - 2 triangles and a list n / 3, so 4 strip indices give 2 and 36
  // list indices give 12. The test for n > 2 keeps a shorter strip from wrapping the unsigned
  // count.
  if (a.triangles.empty()) {
    for (const SimMesh& mesh : a.meshes) {
      const auto n = static_cast<uint32_t>(mesh.indices.size());
      triangleCount += a.strips ? (n > 2 ? n - 2 : 0) : n / 3;
    }
  }
  game_.Poke32(geometry + HostOffset::GeometryTriangleCount, triangleCount);
  game_.Poke32(geometry + HostOffset::GeometryVertexCount, vertexCount);
  game_.Poke32(geometry + HostOffset::GeometryTexCoordSets, a.uvs.empty() ? 0 : 1);
  game_.Poke32(geometry + HostOffset::GeometryMaterials, Array(materials.data(), static_cast<uint32_t>(materials.size() * 4)));
  game_.Poke32(geometry + HostOffset::GeometryMaterialCount, static_cast<uint32_t>(materials.size()));
  game_.Poke32(geometry + HostOffset::GeometryTriangles, Array(a.triangles.data(), static_cast<uint32_t>(a.triangles.size() * 8)));
  game_.Poke32(geometry + HostOffset::GeometryTexCoords, Array(a.uvs.data(), static_cast<uint32_t>(a.uvs.size() * 8)));
  game_.Poke32(geometry + HostOffset::GeometryMorphTarget, morph);
  // The mesh entries follow the header directly in one block, so its size grows with their number.
  // Without meshes the geometry's header pointer is not written at all.
  if (!a.meshes.empty()) {
    const auto meshCount = static_cast<uint32_t>(a.meshes.size());
    const HostAddr header = game_.AllocHeap(HostOffset::MeshHeaderSize + meshCount * HostOffset::MeshSize);
    game_.Poke32(header + HostOffset::MeshHeaderFlags, a.strips ? 1 : 0);
    // The count is a 16-bit field and is written as two bytes; a 32-bit write would also overwrite
    // the two bytes after it.
    const auto count16 = static_cast<uint16_t>(meshCount);
    game_.PokeBytes(header + HostOffset::MeshHeaderCount, &count16, 2);
    for (uint32_t i = 0; i < meshCount; ++i) {
      const SimMesh& mesh = a.meshes[i];
      const HostAddr at = header + HostOffset::MeshHeaderSize + i * HostOffset::MeshSize;
      game_.Poke32(at + HostOffset::MeshIndices, Array(mesh.indices.data(), static_cast<uint32_t>(mesh.indices.size() * 2)));
      game_.Poke32(at + HostOffset::MeshIndexCount, static_cast<uint32_t>(mesh.indices.size()));
      // mesh.material indexes the materials built above without a check, so each mesh must name an
      // existing entry of the atomic's material list.
      game_.Poke32(at + HostOffset::MeshMaterial, materials[mesh.material]);
    }
    game_.Poke32(geometry + HostOffset::GeometryMeshHeader, header);
  }

  const HostAddr atomic = game_.AllocHeap(kAtomicSize);
  game_.Poke8(atomic + HostOffset::RwObjectType, HostOffset::RwObjectTypeAtomic);
  game_.Poke8(atomic + HostOffset::RwObjectFlags, a.render ? HostOffset::AtomicRenderBit : 0);
  game_.Poke32(atomic + HostOffset::RwObjectParent, frame);
  game_.Poke32(atomic + HostOffset::AtomicGeometry, geometry);
  game_.Poke32(atomic + 0x3C, clump);

  // Held to the end of the method, across the allocations below. The mutex is not recursive, so
  // nothing called from here on may take it; this is why BuildTexture, which does, has to run
  // earlier.
  std::lock_guard<std::mutex> lock(mutex_);
  frameNames_[frame] = name;
  // Weights alone are not enough: without a skeleton in the model the atomic gets no skin, and
  // both skin lookups answer 0 for it.
  if (!a.weights.empty() && hierarchy) {
    const HostAddr skin = game_.AllocHeap(kSkinSize);
    std::vector<uint8_t> inverse(model.bones.size() * kMatrixSize);
    for (size_t i = 0; i < model.bones.size(); ++i) {
      // The rest matrices only translate, so the inverse is the negated position. For the ped's
      // head at z = 1.7 this subtracts 1.7 and the bone's matrix adds it again, so the mesh at
      // rest stays where it was modelled.
      const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -model.bones[i][0], -model.bones[i][1], -model.bones[i][2], 0};
      std::memcpy(&inverse[i * kMatrixSize], m, kMatrixSize);
    }
    game_.Poke32(skin + 0x0, static_cast<uint32_t>(model.bones.size()));
    game_.Poke32(skin + 0x4, Array(a.weights.data(), vertexCount * 16));
    game_.Poke32(skin + 0x8, Array(a.boneIndices.data(), vertexCount * 4));
    game_.Poke32(skin + 0xC, Array(inverse.data(), static_cast<uint32_t>(inverse.size())));
    // The skin belongs to the geometry but the skeleton to the atomic. Clones share the geometry
    // and with it the skin, while each cloned atomic can still be given a skeleton of its own.
    skins_[geometry] = skin;
    atomicHierarchies_[atomic] = hierarchy;
  }
  return atomic;
}

// Fills an already allocated clump. Must be called without the mutex held, since building atomics
// and textures takes it.
void SimRenderWare::Build(HostAddr clump, const SimModel& model) {
  game_.Poke8(clump + HostOffset::RwObjectType, HostOffset::RwObjectTypeClump);
  game_.Poke32(clump + HostOffset::RwObjectParent, game_.AllocHeap(kFrameSize));
  const HostAddr head = clump + HostOffset::ClumpAtomicList;
  const HostAddr hierarchy = model.boneIds.empty() ? 0 : BuildHierarchy(model);
  // The atomics form a ring through the clump's list head, with next at offset 0 of a link and
  // previous at offset 4. Starting from the head makes the first pass write the head's own next;
  // the two writes after the loop close the ring, and with no atomics they leave the head pointing
  // to itself.
  HostAddr last = head;
  for (const SimAtomic& a : model.atomics) {
    const HostAddr link = BuildAtomic(clump, a, model, hierarchy) + HostOffset::AtomicInClumpLink;
    game_.Poke32(last, link);
    game_.Poke32(link + 4, last);
    last = link;
  }
  game_.Poke32(last, head);
  game_.Poke32(head + 4, last);
  // A skinned clump the game made carries its blend data, rest offsets and all.
  if (hierarchy) game_.Poke32(clump + kBlendPluginOffset, BuildBlendData(model));
  std::lock_guard<std::mutex> lock(mutex_);
  if (hierarchy) {
    clumpHierarchies_[clump] = hierarchy;
    // Marks the blend data as present, so the game's query answers 1 for this clump. A clone gets
    // no such mark until RpAnimBlendClumpInit runs on it.
    blendReady_.insert(clump);
  }
}

void SimRenderWare::SetModel(HostAddr record, const SimModel& model) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    models_[record] = model;
  }
  // A clump that is already loaded is filled at once; otherwise the stored model waits until Dress
  // is called for the record. The lock above is released first because Build takes it again.
  if (const HostAddr loaded = game_.Peek32(record + HostOffset::ModelInfoClump)) Build(loaded, model);
}

// Fills a new clump from the model stored for its record, or returns false and leaves the clump
// alone if there is none. The model is copied out so that Build can run without the lock.
bool SimRenderWare::Dress(HostAddr record, HostAddr clump) {
  SimModel model;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = models_.find(record);
    if (found == models_.end()) return false;
    model = found->second;
  }
  Build(clump, model);
  return true;
}

std::vector<HostAddr> SimRenderWare::AtomicsOf(HostAddr clump) {
  std::vector<HostAddr> out;
  const HostAddr head = clump + HostOffset::ClumpAtomicList;
  // Stops on returning to the head, on a null link, as in a clump whose list was never set, or
  // after 256 atomics, so a damaged ring cannot loop for ever. Links sit inside the atomics, hence
  // the subtraction to reach each record.
  for (HostAddr link = game_.Peek32(head); link && link != head && out.size() < 256; link = game_.Peek32(link)) {
    out.push_back(link - HostOffset::AtomicInClumpLink);
  }
  return out;
}

// [SECTION] Clones

// As RpClumpClone: new frames and atomics sharing the geometry; the skins keep pointing at
// the source's hierarchy until the caller gives them another; the clone's own skeleton is
// a copy (unless told to share); no blend data until it is initialised.
HostAddr SimRenderWare::CloneClump(HostAddr source) {
  const HostAddr clone = game_.Animation().NewClump();
  game_.Poke8(clone + HostOffset::RwObjectType, HostOffset::RwObjectTypeClump);
  game_.Poke32(clone + HostOffset::RwObjectParent, game_.AllocHeap(kFrameSize));
  const HostAddr head = clone + HostOffset::ClumpAtomicList;
  HostAddr last = head;
  for (const HostAddr atomic : AtomicsOf(source)) {
    const HostAddr copy = game_.AllocHeap(kAtomicSize);
    std::vector<uint8_t> bytes(kAtomicSize);
    game_.PeekBytes(atomic, bytes.data(), kAtomicSize);
    // The byte copy carries over the geometry and the render flag, but also the source's frame,
    // clump and list links. Those must all be rewritten below, or walking the clone would lead
    // back into the source.
    game_.PokeBytes(copy, bytes.data(), kAtomicSize);
    const HostAddr frame = game_.AllocHeap(kFrameSize);
    std::vector<uint8_t> frameBytes(kFrameSize);
    game_.PeekBytes(game_.Peek32(atomic + HostOffset::RwObjectParent), frameBytes.data(), kFrameSize);
    game_.PokeBytes(frame, frameBytes.data(), kFrameSize);
    game_.Poke32(copy + HostOffset::RwObjectParent, frame);
    game_.Poke32(copy + 0x3C, clone);
    const HostAddr link = copy + HostOffset::AtomicInClumpLink;
    game_.Poke32(last, link);
    game_.Poke32(link + 4, last);
    last = link;
    std::lock_guard<std::mutex> lock(mutex_);
    frameNames_[frame] = frameNames_[game_.Peek32(atomic + HostOffset::RwObjectParent)];  // the same text
    // Deliberately the source's skeleton, even when the clone gets its own further down: the
    // caller has to reset or set it for each atomic before the clone can be posed alone.
    if (const auto h = atomicHierarchies_.find(atomic); h != atomicHierarchies_.end()) atomicHierarchies_[copy] = h->second;
  }
  game_.Poke32(last, head);
  game_.Poke32(head + 4, last);
  std::lock_guard<std::mutex> lock(mutex_);
  if (const auto h = clumpHierarchies_.find(source); h != clumpHierarchies_.end()) {
    HostAddr hierarchy = h->second;
    // When sharing is asked for, the clone is registered with the source's own skeleton, so moving
    // the bones of one moves the other.
    if (!cloneSharesHierarchy_) {
      const uint32_t count = game_.Peek32(hierarchy + HostOffset::HierarchyBoneCount);
      const HostAddr copy = game_.AllocHeap(kHierarchySize);
      std::vector<uint8_t> bytes(kHierarchySize);
      game_.PeekBytes(hierarchy, bytes.data(), kHierarchySize);
      game_.PokeBytes(copy, bytes.data(), kHierarchySize);
      const HostAddr matrices = game_.AllocHeap(count * kMatrixSize);
      std::vector<uint8_t> m(count * kMatrixSize);
      // The matrices get their own block so that animating the clone leaves the source's pose
      // alone. The node array and the frame stay shared through the copied record, which works as
      // long as nobody changes bone ids.
      game_.PeekBytes(game_.Peek32(hierarchy + 0x08), m.data(), count * kMatrixSize);
      game_.PokeBytes(matrices, m.data(), count * kMatrixSize);
      game_.Poke32(copy + 0x08, matrices);
      game_.Poke32(copy + HostOffset::HierarchyInterpolator, game_.AllocHeap(kInterpolatorSize));
      hierarchy = copy;
    }
    clumpHierarchies_[clone] = hierarchy;
  }
  return clone;
}

// [SECTION] Routines

void SimRenderWare::Install() {
  game_.Poke32(HostAddress::ClumpBlendDataOffset, kBlendPluginOffset);
  InstallHandRoutines();
  const auto define = [this](HostAddr at, const char* name, HostFunction f) {
    game_.DefineFunction(at, CallConv::Cdecl, std::move(f), name);
  };
  define(HostAddress::FrameNodeName, "GetFrameNodeName", [this](const CallArgs& a) {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = frameNames_.find(a.Addr(0));
    return CallResult::Word(found == frameNames_.end() ? 0 : found->second);
  });
  define(HostAddress::FrameGetLtm, "RwFrameGetLTM", [](const CallArgs& a) { return CallResult::Word(a.Addr(0) ? a.Addr(0) + kFrameLtm : 0); });
  // The given matrix replaces the frame's own outright; only the first two arguments are read, so
  // a combine mode passed after them has no effect.
  define(HostAddress::FrameTransform, "RwFrameTransform", [this](const CallArgs& a) {
    std::vector<uint8_t> m(kMatrixSize);
    game_.PeekBytes(a.Addr(1), m.data(), kMatrixSize);
    game_.PokeBytes(a.Addr(0) + kFrameLtm, m.data(), kMatrixSize);
    return CallResult::Word(a.Addr(0));
  });
  define(HostAddress::SkinGeometryGetSkin, "RpSkinGeometryGetSkin", [this](const CallArgs& a) {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = skins_.find(a.Addr(0));
    return CallResult::Word(found == skins_.end() ? 0 : found->second);
  });
  define(HostAddress::SkinAtomicGetHierarchy, "RpSkinAtomicGetHAnimHierarchy", [this](const CallArgs& a) {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = atomicHierarchies_.find(a.Addr(0));
    return CallResult::Word(found == atomicHierarchies_.end() ? 0 : found->second);
  });
  define(HostAddress::SkinAtomicSetHierarchy, "RpSkinAtomicSetHAnimHierarchy", [this](const CallArgs& a) {
    std::lock_guard<std::mutex> lock(mutex_);
    atomicHierarchies_[a.Addr(0)] = a.Addr(1);
    return CallResult::Word(a.Addr(0));
  });
  // These four getters read the skin record's words at 0, 4, 8 and 12, in the order BuildAtomic
  // writes them.
  define(HostAddress::SkinBoneCount, "RpSkinGetNumBones", [this](const CallArgs& a) { return CallResult::Word(game_.Peek32(a.Addr(0))); });
  define(HostAddress::SkinWeights, "RpSkinGetVertexBoneWeights", [this](const CallArgs& a) { return CallResult::Word(game_.Peek32(a.Addr(0) + 4)); });
  define(HostAddress::SkinBoneIndices, "RpSkinGetVertexBoneIndices", [this](const CallArgs& a) { return CallResult::Word(game_.Peek32(a.Addr(0) + 8)); });
  define(HostAddress::SkinToBoneMatrices, "RpSkinGetSkinToBoneMatrices", [this](const CallArgs& a) { return CallResult::Word(game_.Peek32(a.Addr(0) + 12)); });
  define(HostAddress::HierarchyMatrices, "RpHAnimHierarchyGetMatrixArray", [this](const CallArgs& a) { return CallResult::Word(game_.Peek32(a.Addr(0) + 8)); });
  // Nothing to compute: the bone matrices are filled when the skeleton is built and changed
  // directly by the animation update.
  define(HostAddress::HierarchyUpdateMatrices, "RpHAnimHierarchyUpdateMatrices", [](const CallArgs&) { return CallResult::Word(1); });
  // Searches the nodes in order for the id and returns its position: in the ped, id 8 gives 2. An
  // unknown id gives 0xFFFFFFFF, which is -1 to a caller reading it as signed.
  define(HostAddress::HierarchyIdIndex, "RpHAnimIDGetIndex", [this](const CallArgs& a) {
    const HostAddr hierarchy = a.Addr(0);
    const uint32_t count = game_.Peek32(hierarchy + HostOffset::HierarchyBoneCount);
    const HostAddr nodes = game_.Peek32(hierarchy + HostOffset::HierarchyNodes);
    for (uint32_t i = 0; i < count; ++i) {
      if (game_.Peek32(nodes + i * HostOffset::NodeSize + HostOffset::NodeId) == a.Word(1)) return CallResult::Word(i);
    }
    return CallResult::Word(0xFFFFFFFF);
  });

  // Images: 32-bit, their pixels RenderWare's R, G, B, A with a stride a little wider than a row.
  define(HostAddress::ImageCreate, "RwImageCreate", [this](const CallArgs& a) {
    // std::exchange clears the flag as it reads it, so a requested failure hits one call and the
    // next succeeds. The other fail flags here work the same way.
    if (std::exchange(failImageCreate_, false)) return CallResult::Word(0);
    const HostAddr image = game_.AllocHeap(kImageSize);
    game_.Poke32(image + 4, a.Word(0));
    game_.Poke32(image + 8, a.Word(1));
    game_.Poke32(image + HostOffset::ImageDepth, a.Word(2));
    std::lock_guard<std::mutex> lock(mutex_);
    images_.insert(image);
    return CallResult::Word(image);
  });
  define(HostAddress::ImageAllocatePixels, "RwImageAllocatePixels", [this](const CallArgs& a) {
    const HostAddr image = a.Addr(0);
    // Width is at offset 4 and height at 8. An image 4 pixels wide gets a stride of 4 * 4 + 8 = 24
    // bytes, so a reader that assumes rows of 16 bytes picks up padding from the second row on.
    const uint32_t stride = game_.Peek32(image + 4) * 4 + 8;
    game_.Poke32(image + HostOffset::ImageStride, stride);
    game_.Poke32(image + HostOffset::ImagePixels, game_.AllocHeap(stride * game_.Peek32(image + 8)));
    return CallResult::Word(image);
  });
  define(HostAddress::ImageSetFromRaster, "RwImageSetFromRaster", [this](const CallArgs& a) {
    if (std::exchange(failImageFromRaster_, false)) return CallResult::Word(0);
    const HostAddr image = a.Addr(0);
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = rasters_.find(a.Addr(1));
    if (found == rasters_.end()) return CallResult::Word(0);
    const uint32_t stride = game_.Peek32(image + HostOffset::ImageStride);
    const HostAddr pixels = game_.Peek32(image + HostOffset::ImagePixels);
    const uint32_t side = found->second.side;
    // Copies row by row because the source is packed and the image is not: with a side of 4 and a
    // stride of 24 the rows land at 0, 24, 48 and 72. The image must be at least as large as the
    // raster, whose side sets the loop.
    for (uint32_t y = 0; y < side; ++y) game_.PokeBytes(pixels + y * stride, &found->second.pixels[y * side], side * 4);
    return CallResult::Word(image);
  });
  define(HostAddress::ImageDestroy, "RwImageDestroy", [this](const CallArgs& a) {
    std::lock_guard<std::mutex> lock(mutex_);
    // The set holds images made and not yet destroyed, so a second destroy or a wrong address
    // finds nothing to erase and is reported as a fault.
    if (!images_.erase(a.Addr(0))) game_.Fault("image %08X destroyed, which is none made and still live", a.Addr(0));
    return CallResult::Word(1);
  });

  // The ped's animations.
  const auto note = [this](std::string call) {
    // Takes the lock itself, so the routines below call it before they lock; calling it with the
    // mutex held would deadlock.
    std::lock_guard<std::mutex> lock(mutex_);
    animationCalls_.push_back(std::move(call));
  };
  define(HostAddress::ClumpBlendDataReady, "RpAnimBlendClumpIsInitialized", [this](const CallArgs& a) {
    std::lock_guard<std::mutex> lock(mutex_);
    return CallResult::Word(blendReady_.count(a.Addr(0)) ? 1 : 0);
  });
  define(HostAddress::ClumpBlendDataInit, "RpAnimBlendClumpInit", [this, note](const CallArgs& a) {
    note("BlendInit");
    const HostAddr clump = a.Addr(0);
    // The blend data follows the clump's skeleton; its rest offsets start at the origin.
    SimModel bones;
    HostAddr hierarchy = 0;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      blendReady_.insert(clump);
      if (const auto h = clumpHierarchies_.find(clump); h != clumpHierarchies_.end()) hierarchy = h->second;
    }
    if (hierarchy) {
      const uint32_t count = game_.Peek32(hierarchy + HostOffset::HierarchyBoneCount);
      const HostAddr nodes = game_.Peek32(hierarchy + HostOffset::HierarchyNodes);
      for (uint32_t i = 0; i < count; ++i) {
        int32_t id = static_cast<int32_t>(game_.Peek32(nodes + i * HostOffset::NodeSize + HostOffset::NodeId));
        // Gives one chosen bone an id that differs from the skeleton's, so that callers can be
        // tried with blend data that does not match its hierarchy.
        if (id == cloneRenamedBone_) id = 9999;
        bones.boneIds.push_back(id);
        bones.bones.push_back({0, 0, 0});
      }
      // Leaves the blend data one bone shorter than the skeleton. Both lists lose their last entry
      // because BuildBlendData reads them in parallel.
      if (cloneDropsBone_ && !bones.boneIds.empty()) {
        bones.boneIds.pop_back();
        bones.bones.pop_back();
      }
    }
    game_.Poke32(clump + kBlendPluginOffset, BuildBlendData(bones));
    return CallResult{};
  });
  define(HostAddress::ClumpRemoveAnimations, "RpAnimBlendClumpRemoveAllAssociations", [this, note](const CallArgs& a) {
    note("RemoveAll");
    std::lock_guard<std::mutex> lock(mutex_);
    // Once the entry is gone, updates for this clump are still recorded but no longer move its
    // head.
    idle_.erase(a.Addr(0));
    return CallResult{};
  });
  define(HostAddress::ClumpBlendAnimation, "CAnimManager::BlendAnimation", [this, note](const CallArgs& a) {
    note("BlendAnimation " + std::to_string(a.Int(1)) + " " + std::to_string(a.Int(2)));
    // Comes after the note, so a call that is made to fail still appears among the recorded calls.
    if (std::exchange(failBlend_, false)) return CallResult::Word(0);
    std::lock_guard<std::mutex> lock(mutex_);
    if (!blendReady_.count(a.Addr(0))) {
      game_.Fault("an animation blended on clump %08X without blend data", a.Addr(0));
      return CallResult::Word(0);
    }
    // This entry is what lets RpAnimBlendClumpUpdateAnimations move the clump; without it an
    // update changes nothing.
    idle_[a.Addr(0)] = true;
    return CallResult::Word(game_.AllocHeap(0x40));
  });
  // The idle stance sways: each update moves the head bone up by dt.
  define(HostAddress::ClumpUpdateAnimations, "RpAnimBlendClumpUpdateAnimations", [this, note](const CallArgs& a) {
    note("Update " + std::to_string(a.Float(1)));
    HostAddr hierarchy = 0;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (!idle_.count(a.Addr(0))) return CallResult{};
      if (const auto h = clumpHierarchies_.find(a.Addr(0)); h != clumpHierarchies_.end()) hierarchy = h->second;
    }
    if (!hierarchy) return CallResult{};
    // The third matrix starts at 2 * 64 = 128 bytes and its z is 56 further, at 184. The skeleton
    // must therefore have at least three bones.
    const HostAddr head = game_.Peek32(hierarchy + 0x08) + 2 * kMatrixSize + 56;  // bone 2's z
    game_.PokeFloat(head, game_.PeekFloat(head) + a.Float(1));
    return CallResult{};
  });
  define(HostAddress::ShoulderCorrection, "CPed::ShoulderBoneRotation", [this](const CallArgs&) {
    std::lock_guard<std::mutex> lock(mutex_);
    ++shoulderCorrections_;
    return CallResult{};
  });
  define(HostAddress::ClumpClone, "RpClumpClone", [this](const CallArgs& a) {
    if (std::exchange(failClone_, false)) return CallResult::Word(0);
    const HostAddr clone = CloneClump(a.Addr(0));
    // The clone is registered with the simulated world here and not in CloneClump, so code calling
    // CloneClump directly has to do this itself.
    game_.World().AdoptClump(clone);
    return CallResult::Word(clone);
  });
  // Both of the game's queries answer the clump's own skeleton here.
  const auto hierarchyOf = [this](const CallArgs& a) { return CallResult::Word(Hierarchy(a.Addr(0))); };
  define(HostAddress::ClumpHierarchy, "GetAnimHierarchyFromClump", hierarchyOf);
  define(HostAddress::ClumpSourceHierarchy, "GetAnimHierarchyFromSkinClump", hierarchyOf);
  define(HostAddress::HierarchyCreateAnimation, "CreateAnimationForHierarchy", [this](const CallArgs&) {
    if (std::exchange(failCreateAnimation_, false)) return CallResult::Word(0);
    const HostAddr animation = game_.AllocHeap(0x20);
    std::lock_guard<std::mutex> lock(mutex_);
    animations_.insert(animation);
    return CallResult::Word(animation);
  });
  define(HostAddress::InterpolatorSetAnimation, "RtAnimInterpolatorSetCurrentAnim", [this](const CallArgs&) {
    return CallResult::Word(std::exchange(failSetAnimation_, false) ? 0 : 1);
  });
  define(HostAddress::AnimationDestroy, "RtAnimAnimationDestroy", [this](const CallArgs& a) {
    std::lock_guard<std::mutex> lock(mutex_);
    // As with images, only an animation that is still live may be destroyed; what remains in the
    // set is what LiveAnimations counts.
    if (!animations_.erase(a.Addr(0))) game_.Fault("animation %08X destroyed, which is none made and still live", a.Addr(0));
    return CallResult::Word(1);
  });
  define(HostAddress::AtomicResetHierarchy, "SkinAtomicResetHierarchy", [this, note](const CallArgs& a) {
    note("ResetHierarchy");
    std::lock_guard<std::mutex> lock(mutex_);
    // After this the atomic has no skeleton and the getter answers 0 until one is set again.
    atomicHierarchies_.erase(a.Addr(0));
    return CallResult::Word(a.Addr(0));
  });
}

// [SECTION] The phone in the hand

void SimRenderWare::InstallHandRoutines() {
  const auto define = [this](HostAddr at, const char* name, HostFunction f) {
    game_.DefineFunction(at, CallConv::Cdecl, std::move(f), name);
  };
  const auto record = [this](std::string call) {
    // Locks for the one append and lets go, so the routines below must call it before taking the
    // mutex themselves.
    std::lock_guard<std::mutex> lock(mutex_);
    renderCalls_.push_back(std::move(call));
  };
  // Kept in a member because SetEngineCamera writes through it later; Install must have run before
  // that is called. The instance starts with a camera block, so its camera pointer is set from the
  // outset.
  engine_ = game_.AllocHeap(kEngineSize);
  game_.Poke32(HostAddress::RwEngineInstance, engine_);
  game_.Poke32(engine_ + HostOffset::EngineCurrentCamera, game_.AllocHeap(kEngineSize));
  game_.Poke32(engine_ + HostOffset::EngineRenderStateSet, kRenderStateSetFunction);
  game_.Poke32(engine_ + HostOffset::EngineRenderStateGet, kRenderStateGetFunction);
  define(kRenderStateSetFunction, "RwRenderStateSet", [this, record](const CallArgs& a) {
    record("RenderState " + std::to_string(a.Int(0)) + " " + std::to_string(a.Word(1)));
    std::lock_guard<std::mutex> lock(mutex_);
    renderStates_[a.Int(0)] = a.Word(1);
    return CallResult::Word(1);
  });
  define(kRenderStateGetFunction, "RwRenderStateGet", [this](const CallArgs& a) {
    // RenderState takes the lock itself, so none is held here. A state that was never set reads as
    // 0.
    game_.Poke32(a.Addr(1), RenderState(a.Int(0)));
    return CallResult::Word(1);
  });
  // Pre-concatenation: the step acts on a point before the matrix does (RenderWare's rows
  // are right, up, at and position; a point is x right + y up + z at + position).
  define(HostAddress::MatrixTranslate, "RwMatrixTranslate", [this, record](const CallArgs& a) {
    float m[16], t[3];
    game_.PeekBytes(a.Addr(0), m, sizeof m);
    game_.PeekBytes(a.Addr(1), t, sizeof t);
    record("Translate " + Number(t[0]) + " " + Number(t[1]) + " " + Number(t[2]) + " " + std::to_string(a.Int(2)));
    if (a.Int(2) != HostAddress::CombinePreConcat) game_.Fault("RwMatrixTranslate combined by %d", a.Int(2));
    // The step is measured along the matrix's own axes: with an at row of (1, 0, 0), a step of (0,
    // 0, 2) moves the position by (2, 0, 0). Only the position row changes and it is not read for
    // the step, so the update can be done in place.
    for (int k = 0; k < 3; ++k) m[12 + k] += t[0] * m[k] + t[1] * m[4 + k] + t[2] * m[8 + k];
    game_.PokeBytes(a.Addr(0), m, sizeof m);
    return CallResult::Word(a.Addr(0));
  });
  define(HostAddress::MatrixRotate, "RwMatrixRotate", [this, record](const CallArgs& a) {
    float m[16], axis[3];
    game_.PeekBytes(a.Addr(0), m, sizeof m);
    game_.PeekBytes(a.Addr(1), axis, sizeof axis);
    const float degrees = a.Float(2);
    record("Rotate " + Number(axis[0]) + " " + Number(axis[1]) + " " + Number(axis[2]) + " " + Number(degrees) + " " +
           std::to_string(a.Int(3)));
    if (a.Int(3) != HostAddress::CombinePreConcat) game_.Fault("RwMatrixRotate combined by %d", a.Int(3));
    // The turned rows go to a copy, since each one mixes all three old rows; written in place, the
    // second would already read a changed first. The copy also keeps the position, which a turn
    // applied before the matrix leaves alone.
    float out[16];
    std::copy(m, m + 16, out);
    for (int row = 0; row < 3; ++row) {
      std::array<float, 3> basis{};
      basis[row] = 1.0f;
      const std::array<float, 3> r = Turned(basis, axis, degrees);
      // r is where the turn sends one unit axis, expressed through the old rows. For 90 degrees
      // about (0, 0, 1) the first axis goes to (0, 1, 0), so the new right row is the old up, and
      // the new up row is the old right negated.
      for (int k = 0; k < 3; ++k) out[4 * row + k] = r[0] * m[k] + r[1] * m[4 + k] + r[2] * m[8 + k];
    }
    game_.PokeBytes(a.Addr(0), out, sizeof out);
    return CallResult::Word(a.Addr(0));
  });
  // The ped's lighting, set up and taken away around the copy's render.
  constexpr HostAddr kSetupLighting = 0x553F00, kRemoveLighting = 0x5533B0;
  // The slots are numbers of 4-byte pointers in the ped's virtual table, hence the factor; a
  // virtual call through the table then reaches the routines defined next.
  game_.Poke32(Layout::PedVtable + HostOffset::EntityVtableSetupLighting * 4, kSetupLighting);
  game_.Poke32(Layout::PedVtable + HostOffset::EntityVtableRemoveLighting * 4, kRemoveLighting);
  game_.DefineFunction(
      kSetupLighting, CallConv::Thiscall,
      [record](const CallArgs&) {
        record("Lighting on");
        return CallResult::Word(1);
      },
      "CPed::SetupLighting");
  game_.DefineFunction(
      kRemoveLighting, CallConv::Thiscall,
      [record](const CallArgs& a) {
        record("Lighting off " + std::to_string(a.Word(0)));
        return CallResult{};
      },
      "CPed::RemoveLighting");
  define(HostAddress::FrameUpdateObjects, "RwFrameUpdateObjects", [record](const CallArgs& a) {
    record("UpdateObjects");
    return CallResult::Word(a.Addr(0));
  });
  define(HostAddress::ClumpRender, "RpClumpRender", [this, record](const CallArgs& a) {
    record("Render");
    if (!game_.Peek32(a.Addr(0) + HostOffset::RwObjectParent)) game_.Fault("a clump rendered without its frame");
    return CallResult::Word(a.Addr(0));
  });
  // The callbacks are the caller's code: called as the game calls them.
  define(HostAddress::ClumpForAllAtomics, "RpClumpForAllAtomics", [this](const CallArgs& a) {
    // The atomics are collected before the first callback, so relinking the list from inside one
    // does not disturb the walk. A callback returning 0 ends it early.
    for (const HostAddr atomic : AtomicsOf(a.Addr(0))) {
      if (!game_.Invoke(a.Addr(1), CallConv::Cdecl, 0, {atomic, a.Word(2)}).eax) break;
    }
    return CallResult::Word(a.Addr(0));
  });
  define(HostAddress::GeometryForAllMaterials, "RpGeometryForAllMaterials", [this](const CallArgs& a) {
    const HostAddr list = game_.Peek32(a.Addr(0) + HostOffset::GeometryMaterials);
    const uint32_t count = game_.Peek32(a.Addr(0) + HostOffset::GeometryMaterialCount);
    for (uint32_t i = 0; i < count; ++i) {
      // Each material address is read from the list just before its callback, while the count is
      // fixed beforehand. As with atomics, a result of 0 stops the loop.
      if (!game_.Invoke(a.Addr(1), CallConv::Cdecl, 0, {game_.Peek32(list + 4 * i), a.Word(2)}).eax) break;
    }
    return CallResult::Word(a.Addr(0));
  });
  define(HostAddress::MatFXAtomicEnable, "RpMatFXAtomicEnableEffects", [record](const CallArgs& a) {
    record("EnableEffects");
    return CallResult::Word(a.Addr(0));
  });
  define(HostAddress::MatFXMaterialSetEffects, "RpMatFXMaterialSetEffects", [this](const CallArgs& a) {
    // The environment map is the one effect accepted; any other is reported as a fault. The call
    // itself is not recorded.
    if (a.Int(1) != HostAddress::MatFXEnvironmentMap) game_.Fault("material effect %d set", a.Int(1));
    return CallResult::Word(a.Addr(0));
  });
  define(HostAddress::MatFXMaterialSetupEnvMap, "RpMatFXMaterialSetupEnvMap", [record](const CallArgs& a) {
    // Only the fifth argument, a float, goes into the record; the textures and other arguments are
    // not checked.
    record("EnvMap " + Number(a.Float(4)));
    return CallResult::Word(a.Addr(0));
  });
}

void SimRenderWare::SetEngineCamera(HostAddr camera) { game_.Poke32(engine_ + HostOffset::EngineCurrentCamera, camera); }

uint32_t SimRenderWare::RenderState(int32_t state) {
  std::lock_guard<std::mutex> lock(mutex_);
  const auto found = renderStates_.find(state);
  return found == renderStates_.end() ? 0 : found->second;
}

// Returns a copy taken under the lock, so the caller can go through it while further calls are
// being recorded.
std::vector<std::string> SimRenderWare::RenderCalls() {
  std::lock_guard<std::mutex> lock(mutex_);
  return renderCalls_;
}

// [SECTION] Counting

int SimRenderWare::LiveAnimations() {
  std::lock_guard<std::mutex> lock(mutex_);
  return static_cast<int>(animations_.size());
}

int SimRenderWare::LiveImages() {
  std::lock_guard<std::mutex> lock(mutex_);
  return static_cast<int>(images_.size());
}

int SimRenderWare::ExtraTextureReferences(HostAddr texture) {
  const HostAddr raster = game_.Peek32(texture + HostOffset::TextureRaster);
  const HostAddr word = game_.Peek32(raster + HostOffset::RasterDeviceTexture);
  render::Texture* t = game_.Device().Render().GameTexture(word);
  // One reference is taken as the texture's own, so 0 means nobody else holds it and a positive
  // number shows holds not yet released. A raster without a device texture also gives 0.
  return t ? t->references - 1 : 0;
}

std::vector<HostAddr> SimRenderWare::Textures(HostAddr clump) {
  std::vector<HostAddr> out;
  for (const HostAddr atomic : AtomicsOf(clump)) {
    const HostAddr geometry = game_.Peek32(atomic + HostOffset::AtomicGeometry);
    const HostAddr list = game_.Peek32(geometry + HostOffset::GeometryMaterials);
    const uint32_t count = game_.Peek32(geometry + HostOffset::GeometryMaterialCount);
    for (uint32_t i = 0; i < count; ++i) {
      // Materials without a texture are passed over, and a texture used by two materials is listed
      // twice. For the box car this gives two entries, the plate's and then the wheel's, in the
      // order of the atomics.
      if (const HostAddr t = game_.Peek32(game_.Peek32(list + 4 * i) + HostOffset::MaterialTexture)) out.push_back(t);
    }
  }
  return out;
}

// Answers 0 for a clump without a skeleton. It takes the lock itself, so it must not be called
// with the mutex held.
HostAddr SimRenderWare::Hierarchy(HostAddr clump) {
  std::lock_guard<std::mutex> lock(mutex_);
  const auto found = clumpHierarchies_.find(clump);
  return found == clumpHierarchies_.end() ? 0 : found->second;
}

std::vector<std::string> SimRenderWare::AnimationCalls() {
  std::lock_guard<std::mutex> lock(mutex_);
  return animationCalls_;
}

int SimRenderWare::ShoulderCorrections() {
  std::lock_guard<std::mutex> lock(mutex_);
  return shoulderCorrections_;
}

}  // namespace sim
