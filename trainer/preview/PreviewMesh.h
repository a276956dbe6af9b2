// The model preview's meshes as the renderer draws them: one flat triangle list per material
// in world units, made from a plain view of one atomic's geometry (positions, normals,
// texture coordinates, triangles, materials, skin weights and bone matrices) that the
// RenderWare side (trainer/preview/ModelPreviewScene.cpp) fills from the game. Everything here is
// arithmetic on that view: triangles from strips and lists, generated normals, CPU skinning,
// the ped's bone basis, paint slots and the vertex colours, the bounds.
//
// Storage is kept across builds: a ped is rebuilt after every animation step, and a warm
// rebuild allocates nothing.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "render/Render.h"

namespace preview {

struct Vec3 {
  float x, y, z;
};

// RenderWare's RwMatrix as it lies in memory (64 bytes): three axes and a position, each
// followed by a word; a point p is p.x right + p.y up + p.z at + pos.
struct RwMatrix {
  Vec3 right;
  uint32_t flags;
  Vec3 up;
  uint32_t pad1;
  Vec3 at;
  uint32_t pad2;
  Vec3 pos;
  uint32_t pad3;
};
static_assert(sizeof(RwMatrix) == 64);

RwMatrix Identity();

// RenderWare's RpTriangle (8 bytes): three vertex indices and the material's index.
struct MeshTriangle {
  uint16_t a, b, c;
  uint16_t material;
};
static_assert(sizeof(MeshTriangle) == 8);

// The renderer's vertex: position, normal, diffuse (ARGB) and one texture coordinate pair.
struct PreviewVertex {
  float position[3];
  float normal[3];  // unit length or zero
  uint32_t colour;  // alpha 24-31, red 16-23, green 8-15, blue 0-7
  float u, v;
};
static_assert(sizeof(PreviewVertex) == 36);

// The triangles of one material, three vertices each.
struct PreviewBatch {
  std::vector<PreviewVertex> vertices;
  render::Texture* texture = nullptr;  // owned by the scene's texture cache; null: colour alone
  bool translucent = false;            // drawn in the second pass
  uint64_t material = 0;               // the material it was made for
};

// One material as the mesh view carries it.
struct MeshMaterial {
  uint64_t handle = 0;   // the material's identity (the game's address), 0: none
  uint64_t texture = 0;  // the material's texture, 0: none
  uint8_t red = 255, green = 255, blue = 255, alpha = 255;
  bool painted = false;  // a paint slot whose palette colour replaces the material's
  uint32_t paintColour = 0;  // ARGB, alpha 255
};

// One atomic's geometry, already read from the game.
struct MeshView {
  const Vec3* positions = nullptr;
  const Vec3* normals = nullptr;  // null: none in the model
  const float* uvs = nullptr;     // pairs; null: (0, 0)
  uint32_t vertexCount = 0;
  const MeshTriangle* triangles = nullptr;
  uint32_t triangleCount = 0;
  const MeshMaterial* materials = nullptr;
  uint32_t materialCount = 0;
  // Skin: four weights and a packed word of four 8-bit bone indices per vertex, and the
  // bone matrices (skin-to-bone then hierarchy). Null or no bones: not skinned.
  const float* weights = nullptr;
  const uint32_t* boneIndices = nullptr;
  const RwMatrix* boneMatrices = nullptr;
  uint32_t boneCount = 0;
  bool worldSpaceBones = false;  // the hierarchy keeps world-space matrices (flag 0x4000 clear)
  RwMatrix frame{};              // the atomic's frame, model to world
  uint32_t geometryFlags = 0;
  bool generatedNormals = false;  // for the material log line
};

// The ped's orientation from its bones.
struct Basis {
  Vec3 side{}, forward{}, up{};
  bool valid = false;
};

// [SECTION] Limits
constexpr uint32_t kMaxVertices = 200000;
constexpr uint32_t kMaxTriangles = 300000;
constexpr uint32_t kMaxMeshes = 512;
constexpr uint32_t kMaxIndices = 900000;
constexpr uint32_t kMaxBatches = 512;
constexpr uint32_t kMaxTextureSide = 4096;
// RpHAnimHierarchy flag: matrices are kept in the atomic's local space.
constexpr uint32_t kLocalSpaceMatrices = 0x4000;
// RpGeometry flag: the material colour modulates the vertices.
constexpr uint32_t kModulateMaterialColour = 0x40;

// [SECTION] Vectors
float Dot(const Vec3& a, const Vec3& b);
Vec3 Cross(const Vec3& a, const Vec3& b);
// False, leaving v as it was, when its length is 0.0001 or less.
bool Normalise(Vec3& v);
Vec3 TransformPoint(const RwMatrix& m, const Vec3& p);
Vec3 TransformDirection(const RwMatrix& m, const Vec3& d);
// first applied first, then second.
RwMatrix Multiply(const RwMatrix& first, const RwMatrix& second);

// [SECTION] Triangles, normals, skin, basis
// One mesh's indices as triangles appended to out: a strip keeps every triangle's winding;
// degenerate triangles and indices not below vertexCount are dropped. Nothing for an empty
// list or more than kMaxIndices indices.
void ForEachTriangle(const uint16_t* indices, uint32_t count, bool strip, uint32_t vertexCount, uint16_t material,
                     std::vector<MeshTriangle>& out);
// Smooth normals: the sum of the faces' unnormalised cross products at each vertex,
// normalised. out is resized to count.
void GenerateNormals(const Vec3* positions, uint32_t count, const MeshTriangle* triangles, uint32_t triangleCount,
                     std::vector<Vec3>& out);
// Bone matrix i = skinToBone[i] then hierarchy[i], for i below count.
void MakeBoneMatrices(const RwMatrix* skinToBone, const RwMatrix* hierarchy, uint32_t count,
                      std::vector<RwMatrix>& out);
// One vertex through its four influences; false (position and normal untouched) when the
// weights that count sum to 0.0001 or less.
bool SkinVertex(const float weights[4], uint32_t packedIndices, const RwMatrix* bones, uint32_t boneCount,
                Vec3& position, Vec3& normal);
// The basis from bones 2 (pelvis), 8 (head), 22 and 32 (the shoulders): positions are the
// matrices' translations, through frame when the matrices are local. ids and matrixIndices
// are the hierarchy's node table. False without all four or a basis that fails.
bool BasisFromBones(const int32_t* ids, const int32_t* matrixIndices, uint32_t nodeCount, const RwMatrix* matrices,
                    uint32_t matrixCount, bool localSpace, const RwMatrix& frame, Basis& out);

// [SECTION] Paint
// The paint slot a material colour marks (0 primary to 3 quaternary), or -1.
int PaintSlot(uint8_t red, uint8_t green, uint8_t blue);
// The next variation of a model out of count (0 to count - 1), kept in cursor; the first
// call for a model gives 0.
int32_t NextVariation(std::map<int32_t, int32_t>& cursor, int32_t model, uint32_t count);
uint32_t Argb(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha);

// [SECTION] The scene
struct Basis;
struct SceneOptions {
  bool vehicle = false;
  int32_t model = -1;
  bool logMaterials = false;  // the scene's material lines are still to be written
  const Basis* basis = nullptr;  // a ped's: its vertices are turned into it (side, forward, up)
};

// What a new batch asks of its maker: the material texture's copy and its name for the log.
struct TextureSource {
  render::Texture* (*copy)(void* context, uint64_t texture, const char** name) = nullptr;
  void* context = nullptr;
};

struct Scene {
  std::vector<PreviewBatch> batches;  // only the first batchCount are current; the rest keep storage
  uint32_t batchCount = 0;
  Vec3 boundsMin{}, boundsMax{};
  bool failed = false;
  bool cpuSkinned = false;
  // Scratch of one atomic, kept for the next.
  std::vector<Vec3> positions, normals;
  std::vector<uint8_t> used;  // a vertex a triangle used: it bounds the scene
};

// Empties the batches (keeping their storage) and resets the bounds.
void BeginBuild(Scene& scene);
// Appends one atomic's triangles; false when the scene fails and the walk stops (a geometry
// beyond the limits, or one batch more than kMaxBatches). With a valid basis every vertex
// is given in it: (p . side, p . forward, p . up), and so are the bounds.
bool AddMesh(Scene& scene, const MeshView& mesh, const SceneOptions& options, const TextureSource& textures);
// The box's middle and half diagonal (at least 0.01); false when that is not finite.
bool Bounds(const Scene& scene, Vec3& centre, float& radius);

}  // namespace preview
