// Index
//   [SECTION] Safe reads of RenderWare's records
//   [SECTION] Texture copies
//   [SECTION] Paint
//   [SECTION] Bone orientation
//   [SECTION] One atomic into the mesh view
//   [SECTION] Building and rendering
//   [SECTION] The ped's pose
#include "trainer/preview/ModelPreviewScene.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "host/HostMemory.h"
#include "host/InstrumentBlock.h"
#include "host/Log.h"
#include "host/Platform.h"
#include "render/PixelLock.h"
#include "trainer/catalogues/ModelCatalog.h"
#include "trainer/catalogues/PaintCatalog.h"
#include "trainer/preview/ModelPreview.h"
#include "trainer/preview/PreviewRenderer.h"
#include "trainer/preview/RwRecords.h"

namespace {

using preview::MeshTriangle;
using preview::RwMatrix;
using preview::Vec3;

// Shared by building, painting and drawing. ResetState drops the batches, texture cache, paint
// slots and basis, but leaves paint, paintModel and paintCursor as they are.
PreviewSceneState g_scene;
// RenderFrame alone replaces it, after giving up what was made on the old one. TextureForBatch
// reads it because its own arguments carry no device.
render::Device g_device;  // the game's device as the scene last saw it

// [SECTION] Safe reads of RenderWare's records

using RwRecords::ForEachAtomic;
using RwRecords::Read;
using RwRecords::ReadAddr;
using RwRecords::ReadArray;

bool ReadMatrix(HostAddr address, RwMatrix& out) { return Read(address, out); }

// A null frame gives the identity, so callers may pass a parent they have not checked. The matrix
// is asked of the game through FrameGetLtm, not read out of the frame's fields.
RwMatrix FrameMatrix(HostAddr frame) {
  RwMatrix m = preview::Identity();
  if (frame) ReadMatrix(HostCall::Cdecl<HostAddr>(HostAddress::FrameGetLtm, frame), m);
  return m;
}

// [SECTION] Texture copies

std::vector<uint8_t> g_row;  // one row of image pixels

// Turns a 32-bit image of the game's into a texture the caller owns, or null on any failure. A row
// of 64 pixels needs a stride of at least 256 bytes, else the image is refused.
render::Texture* CopyPixels(render::Device& device, HostAddr image, uint32_t width, uint32_t height) {
  int32_t depth = 0, stride = 0;
  const HostAddr pixels = ReadAddr(image + HostOffset::ImagePixels);
  if (!Read(image + HostOffset::ImageDepth, depth) || !Read(image + HostOffset::ImageStride, stride) || depth != 32 ||
      !pixels || stride < static_cast<int32_t>(width * 4)) {
    return nullptr;
  }
  // The holder releases the half-filled texture on each early return below; Detach at the end
  // hands the reference to the caller. A managed texture survives a device reset, so it need not
  // go with the default-pool objects.
  render::Com<render::Texture> texture(render::CreateTexture(device, width, height, 1, render::Usage::None,
                                                             render::Format::A8R8G8B8, render::Pool::Managed));
  if (!texture) return nullptr;
  PixelLock lock;
  if (!lock.Level(texture.Get(), 0, render::Format::A8R8G8B8, render::LockFlag::None)) return nullptr;
  g_row.resize(width * 4);
  for (uint32_t y = 0; y < height; ++y) {
    // Source rows are stride bytes apart and the texture's rows are found by lock.Row, so the two
    // pitches may differ. A short read abandons the whole copy. The swap is done in g_row, which
    // leaves the game's image untouched.
    if (HostMem::SafeRead(pixels + y * static_cast<uint32_t>(stride), g_row.data(), width * 4) != width * 4) return nullptr;
    // RenderWare keeps red, green, blue, alpha; Direct3D wants blue, green, red, alpha.
    for (uint32_t x = 0; x < width; ++x) std::swap(g_row[4 * x], g_row[4 * x + 2]);
    std::memcpy(lock.Row(y), g_row.data(), width * 4);
  }
  lock.Unlock();
  return texture.Detach();
}

// The callback AddMesh gets for a material's texture. The name it hands out lives in one static
// buffer that the next call overwrites, so it must be used or copied before then.
render::Texture* TextureForBatch(void*, uint64_t texture, const char** name) {
  static char text[33];
  // Clearing all 33 bytes and reading at most 32 keeps the name terminated, also when the game's
  // name fills its field or the read fails.
  std::memset(text, 0, sizeof text);
  HostMem::SafeRead(static_cast<HostAddr>(texture) + HostOffset::TextureName, text, 32);
  *name = text;
  return PreviewTextures::Copy(g_device, static_cast<HostAddr>(texture));
}

}  // namespace

namespace PreviewTextures {

// The cache owns what this returns, and ResetState releases it. The key is the address of the
// game's texture, so materials that share a texture share one entry. A null entry is a remembered
// failure and is returned as it stands.
render::Texture* Copy(render::Device& device, HostAddr texture) {
  if (!texture) return nullptr;
  if (const auto found = g_scene.textureCache.find(texture); found != g_scene.textureCache.end()) return found->second;
  const HostAddr raster = ReadAddr(texture + HostOffset::TextureRaster);
  int32_t width = 0, height = 0, depth = 0;
  uint8_t format = 0;
  if (!raster || !Read(raster + HostOffset::RasterWidth, width) || !Read(raster + HostOffset::RasterHeight, height) ||
      width < 1 || height < 1 || width > static_cast<int32_t>(preview::kMaxTextureSide) ||
      height > static_cast<int32_t>(preview::kMaxTextureSide)) {
    return nullptr;
  }
  Read(raster + HostOffset::RasterDepth, depth);
  Read(raster + HostOffset::RasterFormat, format);

  // The game's own texture, shared while it describes itself.
  const HostAddr parent = ReadAddr(raster + HostOffset::RasterParent);
  // A RenderWare sub-raster is a window into its parent, so the device texture is looked up on the
  // parent when there is one.
  const HostAddr owner = parent ? parent : raster;
  if (const HostAddr game = ReadAddr(owner + HostOffset::RasterDeviceTexture)) {
    // Cheapest way first: no pixels are copied when the game's texture can be described. If it
    // cannot, the holder lets go of it and the image route below is tried.
    render::Com<render::Texture> shared(render::AdoptGameTexture(device, game));
    render::SurfaceDesc desc;
    if (shared && render::LevelDesc(shared.Get(), 0, desc)) return g_scene.textureCache[texture] = shared.Detach();
  }

  const HostAddr image = HostCall::Cdecl<HostAddr>(HostAddress::ImageCreate, width, height, 32);
  if (!image) return nullptr;  // not cached: the next build tries again
  render::Texture* result = nullptr;
  // The order matters: the image needs its pixel storage before the raster can be written into it,
  // and CopyPixels runs only when both calls succeed.
  if (HostCall::Cdecl<HostAddr>(HostAddress::ImageAllocatePixels, image) &&
      HostCall::Cdecl<HostAddr>(HostAddress::ImageSetFromRaster, image, raster)) {
    result = CopyPixels(device, image, static_cast<uint32_t>(width), static_cast<uint32_t>(height));
  }
  if (!result) {
    char name[33] = {};
    HostMem::SafeRead(texture + HostOffset::TextureName, name, 32);
    Log::Print("Preview texture copy failed: %s, raster %dx%d depth %d format 0x%X", name, width, height, depth, format);
  }
  // Reached whether or not the copy worked. CopyPixels has finished reading the image's pixels by
  // now, so nothing refers to them any more.
  HostCall::Cdecl<bool>(HostAddress::ImageDestroy, image);
  // A null result is stored too. An animated ped is built again after each Animate, and without
  // the entry a texture that cannot be copied would be converted and logged on every build.
  g_scene.textureCache[texture] = result;
  return result;
}

}  // namespace PreviewTextures

namespace {

// [SECTION] Paint

// Every material of every atomic whose colour is a paint marker.
void ClassifyPaintSlots(HostAddr clump) {
  std::vector<HostAddr> materials;
  ForEachAtomic(clump, [&](HostAddr atomic) {
    const HostAddr geometry = ReadAddr(atomic + HostOffset::AtomicGeometry);
    int32_t count = 0;
    // Returning true moves the walk on to the next atomic, so one unreadable geometry costs only
    // its own materials. A count above 4096 is treated as a bad record.
    if (!geometry || !Read(geometry + HostOffset::GeometryMaterialCount, count) || count <= 0 || count > 4096) return true;
    if (!ReadArray(ReadAddr(geometry + HostOffset::GeometryMaterials), static_cast<uint32_t>(count), materials)) return true;
    for (const HostAddr material : materials) {
      uint8_t rgba[4];
      if (!Read(material + HostOffset::MaterialColour, rgba)) continue;
      const int slot = preview::PaintSlot(rgba[0], rgba[1], rgba[2]);
      // Keyed by the material's address, which ExtractAtomic looks up again later. The value is an
      // index into g_scene.paint; a material without a marker colour gets no entry and keeps its
      // own colour.
      if (slot >= 0) g_scene.paintSlots[material] = slot;
    }
    return true;
  });
}

// [SECTION] Bone orientation

std::vector<int32_t> g_ids, g_indices;
std::vector<RwMatrix> g_bones;

// Reads one atomic's bone hierarchy and lets BasisFromBones derive the ped's orientation from it
// into g_scene.basis. False means this atomic gave none, and Build then tries the next.
bool FindBasis(HostAddr atomic) {
  const HostAddr hierarchy = HostCall::Cdecl<HostAddr>(HostAddress::SkinAtomicGetHierarchy, atomic);
  int32_t count = 0, flags = 0;
  if (!hierarchy || !ReadAddr(hierarchy + HostOffset::HierarchyFrame) || !Read(hierarchy + HostOffset::HierarchyBoneCount, count) ||
      count < 1 || count > 1024 || !Read(hierarchy + HostOffset::HierarchyFlags, flags)) {
    return false;
  }
  const HostAddr nodes = ReadAddr(hierarchy + HostOffset::HierarchyNodes);
  const HostAddr matrices = HostCall::Cdecl<HostAddr>(HostAddress::HierarchyMatrices, hierarchy);
  const auto n = static_cast<uint32_t>(count);
  std::vector<uint32_t> records;
  // Nodes are read as 32-bit words: n * NodeSize / 4 of them. Field f of node i is then word i *
  // NodeSize / 4 + f / 4, which needs the node size and both field offsets to be multiples of
  // four.
  if (!nodes || !matrices || !ReadArray(nodes, n * HostOffset::NodeSize / 4, records) || !ReadArray(matrices, n, g_bones)) {
    return false;
  }
  g_ids.resize(n);
  g_indices.resize(n);
  for (uint32_t i = 0; i < n; ++i) {
    g_ids[i] = static_cast<int32_t>(records[i * HostOffset::NodeSize / 4 + HostOffset::NodeId / 4]);
    g_indices[i] = static_cast<int32_t>(records[i * HostOffset::NodeSize / 4 + HostOffset::NodeIndex / 4]);
  }
  // The same flag decides worldSpaceBones in ReadSkin, with the opposite sense. The two must
  // agree, or orientation and skinning would take the same matrices to be in different spaces.
  const bool local = (static_cast<uint32_t>(flags) & preview::kLocalSpaceMatrices) != 0;
  const RwMatrix frame = FrameMatrix(ReadAddr(atomic + HostOffset::RwObjectParent));
  return preview::BasisFromBones(g_ids.data(), g_indices.data(), n, g_bones.data(), n, local, frame, g_scene.basis);
}

// [SECTION] One atomic into the mesh view

// The storage one atomic is read into, kept from build to build.
struct AtomicScratch {
  // normals holds those read from the model and generated those computed for a ped without any.
  // The mesh view points at one of them, or at neither for a vehicle that has none.
  std::vector<Vec3> positions, normals, generated;
  std::vector<float> uvs, weights;
  std::vector<uint32_t> boneIndices;
  std::vector<MeshTriangle> triangles;
  std::vector<HostAddr> materialAddresses;
  std::vector<preview::MeshMaterial> materials;
  // skinToBone and hierarchy are the inputs read from the game; bones is what MakeBoneMatrices
  // makes of them.
  std::vector<RwMatrix> skinToBone, hierarchy, bones;
  std::vector<uint16_t> indices;
  std::vector<uint8_t> meshes;
};
// A MeshView holds plain pointers into these vectors, so it is good only until the next atomic is
// read into them.
AtomicScratch s;

// A text of the game's up to size - 1 characters; a byte at a time once a whole read fails
// (the text may end just before an unreadable page).
void ReadName(HostAddr text, char* out, uint32_t size) {
  // The buffer must arrive zeroed, since no terminator is written here. With a size of 64 at most
  // 63 characters are read and the last byte keeps its zero.
  if (!text || HostMem::SafeRead(text, out, size - 1) == size - 1) return;
  for (uint32_t i = 0; i + 1 < size && HostMem::SafeRead(text + i, &out[i], 1) == 1 && out[i]; ++i) {
  }
}

// The match is case-sensitive and may fall anywhere in the name: "door_lf_dam" is skipped,
// "door_lf_ok" is kept.
bool NameSkipped(const char* name) {
  for (const char* part : {"_dam", "_vlo", "_lod", "_col"}) {
    if (std::strstr(name, part)) return true;
  }
  return false;
}

// Prefers the mesh header's index lists and falls back to the geometry's own triangle array when
// they yield nothing. s.materialAddresses must already be filled for this geometry, as each
// triangle gets its material by position in that list.
void ReadTriangles(HostAddr geometry, uint32_t vertexCount, uint32_t triangleCount) {
  s.triangles.clear();
  const HostAddr header = ReadAddr(geometry + HostOffset::GeometryMeshHeader);
  uint32_t flags = 0;
  uint16_t meshCount = 0;
  uint32_t firstOffset = 0;
  // Flags may be 0 for triangle lists or 1 for strips; with any other value the meshes are passed
  // over and the triangle array is used.
  if (header && Read(header + HostOffset::MeshHeaderFlags, flags) && Read(header + HostOffset::MeshHeaderCount, meshCount) &&
      Read(header + HostOffset::MeshHeaderFirstOffset, firstOffset) && meshCount <= preview::kMaxMeshes && flags <= 1) {
    // The first mesh's offset counts from the end of the header, not from its start.
    const HostAddr first = header + HostOffset::MeshHeaderSize + firstOffset;
    if (ReadArray(first, meshCount * HostOffset::MeshSize, s.meshes)) {
      for (uint32_t m = 0; m < meshCount; ++m) {
        HostAddr indices = 0, material = 0;
        uint32_t count = 0;
        std::memcpy(&indices, &s.meshes[m * HostOffset::MeshSize + HostOffset::MeshIndices], 4);
        std::memcpy(&count, &s.meshes[m * HostOffset::MeshSize + HostOffset::MeshIndexCount], 4);
        std::memcpy(&material, &s.meshes[m * HostOffset::MeshSize + HostOffset::MeshMaterial], 4);
        // The position found becomes the triangles' material index: the third address in the list
        // gives 2. A mesh whose material is not listed is left out, because no entry of
        // s.materials would match it.
        const auto found = std::find(s.materialAddresses.begin(), s.materialAddresses.end(), material);
        if (!material || found == s.materialAddresses.end() || count > preview::kMaxIndices) continue;
        if (!ReadArray(indices, count, s.indices)) continue;
        preview::ForEachTriangle(s.indices.data(), count, flags == 1, vertexCount,
                                 static_cast<uint16_t>(found - s.materialAddresses.begin()), s.triangles);
      }
    }
  }
  if (s.triangles.empty()) {
    const HostAddr triangles = ReadAddr(geometry + HostOffset::GeometryTriangles);
    // The records are read straight into MeshTriangle, so that type's layout must stay equal to
    // the game's. triangleCount matters only on this path; the meshes carry index counts of their
    // own.
    if (triangles && !ReadArray(triangles, triangleCount, s.triangles)) s.triangles.clear();
  }
}

// The skin's bone matrices; none when anything is missing.
void ReadSkin(HostAddr atomic, HostAddr geometry, uint32_t vertexCount, preview::MeshView& view) {
  // The view is changed only after every read has succeeded, so it never holds part of a skin. On
  // an early return its bone fields stay as they were.
  const HostAddr skin = HostCall::Cdecl<HostAddr>(HostAddress::SkinGeometryGetSkin, geometry);
  const HostAddr hierarchy = HostCall::Cdecl<HostAddr>(HostAddress::SkinAtomicGetHierarchy, atomic);
  if (!skin || !hierarchy) return;
  const HostAddr weights = HostCall::Cdecl<HostAddr>(HostAddress::SkinWeights, skin);
  const HostAddr indices = HostCall::Cdecl<HostAddr>(HostAddress::SkinBoneIndices, skin);
  const HostAddr skinToBone = HostCall::Cdecl<HostAddr>(HostAddress::SkinToBoneMatrices, skin);
  const HostAddr matrices = HostCall::Cdecl<HostAddr>(HostAddress::HierarchyMatrices, hierarchy);
  int32_t hierarchyBones = 0, flags = 0;
  if (!weights || !indices || !skinToBone || !matrices || !Read(hierarchy + HostOffset::HierarchyBoneCount, hierarchyBones) ||
      !Read(hierarchy + HostOffset::HierarchyFlags, flags)) {
    return;
  }
  const int32_t skinBones = HostCall::Cdecl<int32_t>(HostAddress::SkinBoneCount, skin);
  // Skin and hierarchy may disagree, and the smaller count keeps both matrix reads within their
  // arrays: 32 skin bones and 30 in the hierarchy give 30. The cap is 256.
  const int32_t count = std::min({skinBones, hierarchyBones, 256});
  if (count < 1) return;
  const auto n = static_cast<uint32_t>(count);
  // Each vertex has four float weights and one 32-bit word of bone indices, so 1000 vertices read
  // 4000 floats and 1000 words.
  if (!ReadArray(skinToBone, n, s.skinToBone) || !ReadArray(matrices, n, s.hierarchy) ||
      !ReadArray(weights, vertexCount * 4, s.weights) || !ReadArray(indices, vertexCount, s.boneIndices)) {
    return;
  }
  preview::MakeBoneMatrices(s.skinToBone.data(), s.hierarchy.data(), n, s.bones);
  view.weights = s.weights.data();
  view.boneIndices = s.boneIndices.data();
  view.boneMatrices = s.bones.data();
  view.boneCount = n;
  view.worldSpaceBones = (static_cast<uint32_t>(flags) & preview::kLocalSpaceMatrices) == 0;
  g_scene.scene.cpuSkinned = true;
}

// One atomic's triangles into the scene; false stops the walk (the scene failed).
bool ExtractAtomic(HostAddr atomic, bool vehicle, int32_t model) {
  uint8_t flags = 0;
  // An atomic without the render bit is passed over. True here, as in the other skips below, means
  // "go on with the next atomic".
  if (!Read(atomic + HostOffset::RwObjectFlags, flags) || !(flags & HostOffset::AtomicRenderBit)) return true;
  const HostAddr frame = ReadAddr(atomic + HostOffset::RwObjectParent);
  if (vehicle && frame) {
    char name[64] = {};
    ReadName(HostCall::Cdecl<HostAddr>(HostAddress::FrameNodeName, frame), name, sizeof name);
    if (NameSkipped(name)) return true;
  }
  const HostAddr geometry = ReadAddr(atomic + HostOffset::AtomicGeometry);
  const HostAddr morph = geometry ? ReadAddr(geometry + HostOffset::GeometryMorphTarget) : 0;
  const HostAddr vertices = morph ? ReadAddr(morph + HostOffset::MorphTargetVertices) : 0;
  int32_t vertexCount = 0, triangleCount = 0, materialCount = 0, texSets = 0;
  uint32_t geometryFlags = 0;
  // A non-null vertices also proves geometry and morph non-null, so the geometry reads after this
  // test need no check of their own.
  if (!frame || !vertices || !Read(geometry + HostOffset::GeometryVertexCount, vertexCount) ||
      !Read(geometry + HostOffset::GeometryTriangleCount, triangleCount) || vertexCount < 1 || triangleCount < 1) {
    return true;
  }
  // Too large a mesh fails the whole scene instead of being left out, so the panel shows a message
  // and not a model with a part missing.
  if (vertexCount > static_cast<int32_t>(preview::kMaxVertices) || triangleCount > static_cast<int32_t>(preview::kMaxTriangles)) {
    g_scene.scene.failed = true;
    return false;
  }
  const auto nv = static_cast<uint32_t>(vertexCount);
  Read(geometry + HostOffset::GeometryFlags, geometryFlags);
  Read(geometry + HostOffset::GeometryMaterialCount, materialCount);
  materialCount = std::clamp(materialCount, 0, 4096);
  // Must come before ReadTriangles, which looks materials up in this list. The clamp above turns a
  // negative count into an empty list.
  if (!ReadArray(ReadAddr(geometry + HostOffset::GeometryMaterials), static_cast<uint32_t>(materialCount), s.materialAddresses) ||
      !ReadArray(vertices, nv, s.positions)) {
    return true;
  }
  ReadTriangles(geometry, nv, static_cast<uint32_t>(triangleCount));

  preview::MeshView view;
  view.positions = s.positions.data();
  view.vertexCount = nv;
  view.triangles = s.triangles.data();
  view.triangleCount = static_cast<uint32_t>(s.triangles.size());
  view.geometryFlags = geometryFlags;
  const HostAddr normals = ReadAddr(morph + HostOffset::MorphTargetNormals);
  if (normals && ReadArray(normals, nv, s.normals)) {
    view.normals = s.normals.data();
  } else if (!vehicle) {
    // A ped without normals is lit smoothly; a vehicle is lit flat, face by face.
    preview::GenerateNormals(s.positions.data(), nv, s.triangles.data(), view.triangleCount, s.generated);
    view.normals = s.generated.data();
    view.generatedNormals = true;
  }
  const HostAddr uvs = ReadAddr(geometry + HostOffset::GeometryTexCoords);
  // Two floats per vertex, so only the first texture coordinate set is read even when there are
  // more: 500 vertices take 1000 floats.
  if (Read(geometry + HostOffset::GeometryTexCoordSets, texSets) && texSets > 0 && uvs && ReadArray(uvs, nv * 2, s.uvs)) {
    view.uvs = s.uvs.data();
  }
  if (!vehicle) ReadSkin(atomic, geometry, nv, view);
  view.frame = FrameMatrix(frame);

  s.materials.resize(s.materialAddresses.size());
  // Paint belongs to the model ChoosePaint last ran for. The check keeps one vehicle's colours off
  // another.
  const bool paintApplies = vehicle && g_scene.paintModel == model;
  for (size_t i = 0; i < s.materialAddresses.size(); ++i) {
    preview::MeshMaterial& m = s.materials[i];
    // The storage still holds the previous atomic's materials, so each entry is cleared before the
    // test that may skip it. Entries keep the order of s.materialAddresses, which the triangles'
    // indices rely on.
    m = {};
    const HostAddr address = s.materialAddresses[i];
    uint8_t rgba[4];
    if (!address || !Read(address + HostOffset::MaterialColour, rgba)) continue;  // no material: its triangles go
    m.handle = address;
    m.texture = ReadAddr(address + HostOffset::MaterialTexture);
    m.red = rgba[0], m.green = rgba[1], m.blue = rgba[2], m.alpha = rgba[3];
    const auto slot = g_scene.paintSlots.find(address);
    PaintCatalog::Rgba colour;
    // When the palette has no colour for the number, painted stays unset and the material keeps
    // the colour read from the game.
    if (paintApplies && slot != g_scene.paintSlots.end() &&
        PaintCatalog::Colour(static_cast<uint32_t>(g_scene.paint[slot->second]), colour)) {
      m.painted = true;
      m.paintColour = preview::Argb(colour.red, colour.green, colour.blue, 255);
    }
  }
  view.materials = s.materials.data();
  view.materialCount = static_cast<uint32_t>(s.materials.size());
  const preview::TextureSource textures{TextureForBatch, nullptr};
  // Only a ped gets the bone basis. The third value stays true until Build has logged its first
  // success for this scene.
  return preview::AddMesh(g_scene.scene, view, {vehicle, model, !g_scene.logged, vehicle ? nullptr : &g_scene.basis},
                          textures);
}

// [SECTION] Building and rendering

bool Build(ModelPreviewState& p) {
  // Rebuilds the batches from the clump as it stands now. Paint slots, or the basis for a ped,
  // must be settled before the walk over the atomics, because ExtractAtomic uses them.
  ModelPreview::ClearBatches();
  preview::BeginBuild(g_scene.scene);
  if (p.isVehicle) {
    g_scene.paintSlots.clear();
    ClassifyPaintSlots(p.clump);
  } else if (!g_scene.basis.valid) {
    // The walk stops at the first atomic that yields a basis. A valid basis is kept through later
    // builds, so the ped's orientation does not shift with each animated pose; ResetState clears
    // it.
    ForEachAtomic(p.clump, [](HostAddr atomic) { return !FindBasis(atomic); });
  }
  ForEachAtomic(p.clump, [&](HostAddr atomic) { return ExtractAtomic(atomic, p.isVehicle, p.builtId); });
  // Set before the checks, so a failed build also counts as done and is not repeated on every
  // frame.
  p.built = true;
  if (p.failed || g_scene.scene.failed || g_scene.scene.batchCount == 0) {
    p.failed = true;
    p.status = "This model has no supported preview mesh";
    return false;
  }
  float radius = 1.0f;
  // The radius goes into a local first, so p.radius keeps its last value when the bounds are
  // refused.
  if (!preview::Bounds(g_scene.scene, g_scene.centre, radius)) {
    p.failed = true;
    p.status = "Invalid model bounds";
    return false;
  }
  p.radius = radius;
  p.status = p.isVehicle ? "Original game paint" : "Idle stance";
  // Logged once per scene: a ped is built again after each Animate and would otherwise fill the
  // log.
  if (!g_scene.logged) {
    // %u: the Windows runtime's printf knows no %zu.
    Log::Print("Preview ready: %s %d, %u material batches%s%s", p.isVehicle ? "vehicle" : "ped", p.builtId,
               static_cast<unsigned>(g_scene.scene.batchCount), g_scene.scene.cpuSkinned ? ", CPU skinning" : "",
               g_scene.basis.valid ? ", bone orientation" : "");
    InstrumentBlock::SetNumber("preview model", p.builtId);
    g_scene.logged = true;
  }
  return true;
}

}  // namespace

namespace ModelPreview {

PreviewSceneState& Scene() { return g_scene; }

// Called by Panel while it draws. It builds only when the batches are stale, then renders with the
// current camera; false makes the panel show the status text instead.
bool RenderFrame(HostAddr device) {
  render::NativeDevice* native = render::NativeFromHost(device);
  if (native != g_device.native) {
    // Copies made on another device are of no use on this one.
    ResetState();
    // Old objects go before g_device changes hands. ResetState has also cleared built, so the
    // build below makes batches and textures anew on the new device from the same clump.
    ReleaseRendererObjects();
    g_device = render::Device{native};
  }
  ModelPreviewState& p = State();
  if (!p.built && !Build(p)) return false;
  if (p.failed) return false;
  // The last value is the clock in seconds: 2500 ms becomes 2.5.
  const RenderParams params{g_scene.centre, p.radius, p.yaw,
                            p.pitch,        p.zoom,   static_cast<float>(Platform::TickCount64()) * 0.001f};
  return PreviewRenderer::Render(g_device, g_scene.scene.batches.data(), g_scene.scene.batchCount, params);
}

// Panel asks for this only after RenderFrame has returned true in the same frame.
uint64_t OutputTexture() { return reinterpret_cast<uintptr_t>(PreviewRenderer::OutputTexture()); }

// Clearing built makes the next RenderFrame build again; the clump and the cached textures stay.
void ClearBatches() {
  g_scene.scene.batchCount = 0;
  State().built = false;
}

void ResetState() {
  // Batches are dropped before the textures they were built with are released, so no counted batch
  // outlives its texture. The clump and the failed flag are not touched here.
  ClearBatches();
  for (auto& [texture, copy] : g_scene.textureCache) render::Release(copy);
  g_scene.textureCache.clear();
  g_scene.paintSlots.clear();
  g_scene.basis.valid = false;
  g_scene.logged = false;
}

void ReleaseRendererObjects() { PreviewRenderer::ReleaseDeviceObjects(); }

// Tick calls this once a vehicle's clump exists. The id leads to the catalogue name, and the name
// to the vehicle's colour sets.
void ChoosePaint() {
  ModelPreviewState& p = State();
  const std::vector<ColourSet>* sets = nullptr;
  for (const ModelEntry& entry : ModelCatalog::Vehicles()) {
    if (entry.id != p.requestedId) continue;
    const auto found = PaintCatalog::Get().sets.find(entry.name);
    if (found != PaintCatalog::Get().sets.end()) sets = &found->second;
    break;
  }
  // Set before the early return, so the fallback also counts as this model's paint: with no colour
  // sets, all four slots use palette number 0.
  g_scene.paintModel = p.requestedId;
  if (!sets || sets->empty()) {
    std::fill(std::begin(g_scene.paint), std::end(g_scene.paint), 0);
    return;
  }
  const auto n = static_cast<uint32_t>(sets->size());
  // cursor is a zero-based index into the sets. With three sets, cursor 2 takes the last one and
  // is logged as 3/3.
  const int32_t cursor = preview::NextVariation(g_scene.paintCursor, p.requestedId, n);
  const ColourSet& set = (*sets)[static_cast<size_t>(cursor)];
  g_scene.paint[0] = set.primary, g_scene.paint[1] = set.secondary, g_scene.paint[2] = set.tertiary,
  g_scene.paint[3] = set.quaternary;
  Log::Print("Preview paint: model %d variation %d/%u palette %u,%u,%u,%u", p.requestedId, cursor + 1, n,
             static_cast<unsigned>(g_scene.paint[0]), static_cast<unsigned>(g_scene.paint[1]),
             static_cast<unsigned>(g_scene.paint[2]), static_cast<unsigned>(g_scene.paint[3]));
}

// [SECTION] The ped's pose

void SetUpIdle() {
  // The order is fixed: blend data has to exist before an animation can be attached, and those
  // already on the clump are removed so that the idle stance plays alone.
  ModelPreviewState& p = State();
  if (!HostCall::Cdecl<bool>(HostAddress::ClumpBlendDataReady, p.clump)) {
    HostCall::Cdecl<void>(HostAddress::ClumpBlendDataInit, p.clump);
  }
  HostCall::Cdecl<void>(HostAddress::ClumpRemoveAnimations, p.clump);
  const HostAddr idle = HostCall::Cdecl<HostAddr>(HostAddress::ClumpBlendAnimation, p.clump, HostAddress::DefaultAnimationGroup,
                                                  HostAddress::IdleStanceAnimation, HostAddress::BlendAtOnce);
  // Without an idle animation Tick does not call Animate, and the ped is drawn in the pose its
  // clump was created with.
  p.pedAnimReady = idle != 0;
  // Steps the animation once, so the first picture already shows the stance.
  if (p.pedAnimReady) Animate(0.1f);
  // Read for the log line alone; the idle above comes from the default group whatever this says.
  // It starts at -1 so that a failed read has a value to show.
  int32_t group = -1;
  Read(p.modelInfo + HostOffset::PedModelAnimGroup, group);
  Log::Print("Preview ped idle setup: model %d default group ready %d (model group %d)", p.builtId, p.pedAnimReady ? 1 : 0,
             group);
}

void Animate(float dt) {
  ModelPreviewState& p = State();
  if (p.portraitRig) {
    PortraitRig::Update(dt);
  } else if (p.clump) {
    // Animations move first and hierarchy matrices follow: ReadSkin takes its bones from those
    // matrices, so without the second step the mesh would keep its old pose.
    HostCall::Cdecl<void>(HostAddress::ClumpUpdateAnimations, p.clump, dt, true);
    ForEachAtomic(p.clump, [](HostAddr atomic) {
      if (const HostAddr h = HostCall::Cdecl<HostAddr>(HostAddress::SkinAtomicGetHierarchy, atomic)) {
        HostCall::Cdecl<bool>(HostAddress::HierarchyUpdateMatrices, h);
      }
      return true;
    });
  }
  // Skinned vertices are worked out while building, so a new pose shows only after another build.
  // Cached textures and the basis are kept, which leaves only the geometry to redo.
  p.built = false;
}

}  // namespace ModelPreview
