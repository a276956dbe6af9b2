// The model preview's mesh core over plain mesh views: triangles from strips and lists,
// generated normals, CPU skinning, the ped's bone basis, paint slots and variations, vertex
// colours, the limits and the batches.
//
// Index
//   [SECTION] Triangles
//   [SECTION] Skinning and the basis
//   [SECTION] Paint and colours
//   [SECTION] The scene and its limits
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <vector>

#include "trainer/preview/PreviewMesh.h"

namespace PreviewMeshTests {
namespace {

using preview::AddMesh, preview::Basis, preview::BasisFromBones, preview::BeginBuild, preview::Bounds, preview::Dot,
    preview::ForEachTriangle, preview::GenerateNormals, preview::Identity, preview::MakeBoneMatrices,
    preview::MeshMaterial, preview::MeshTriangle, preview::MeshView, preview::NextVariation, preview::PaintSlot,
    preview::PreviewVertex, preview::RwMatrix, preview::Scene, preview::SkinVertex, preview::TextureSource,
    preview::Vec3, preview::kMaxBatches, preview::kMaxIndices, preview::kMaxTriangles, preview::kMaxVertices,
    preview::kModulateMaterialColour;

// [SECTION] Triangles

struct TriangleCase {
  const char* name;
  std::vector<uint16_t> indices;
  // True reads the indices as one strip, where each index after the first two makes a triangle
  // with the two before it; false reads them in separate threes.
  bool strip;
  // Indices must stay below this count. With 4 vertices, index 4 is already outside, and its whole
  // triangle is dropped while the ones after it are kept.
  uint32_t vertexCount;
  std::vector<std::array<uint16_t, 3>> expected;
};

// Every second strip triangle has its first two corners swapped to keep the winding: 0, 1, 2, 3
// gives (0, 1, 2) and then (2, 1, 3), not (1, 2, 3). A repeated index makes triangles without
// area: 0, 1, 2, 2, 3 loses both (1, 2, 2) and (2, 2, 3).
TEST(PreviewMesh, ForEachTriangleTurnsStripsAndListsIntoTriangles) {
  const TriangleCase cases[] = {
      {"strip keeps one winding", {0, 1, 2, 3}, true, 4, {{0, 1, 2}, {2, 1, 3}}},
      {"strip drops its degenerate triangles", {0, 1, 2, 2, 3}, true, 4, {{0, 1, 2}}},
      {"list of two", {0, 1, 2, 2, 1, 3}, false, 4, {{0, 1, 2}, {2, 1, 3}}},
      {"partial list drops the rest", {0, 1, 2, 3, 1}, false, 4, {{0, 1, 2}}},
      {"index past the vertices", {0, 1, 4, 1, 2, 3}, false, 4, {{1, 2, 3}}},
      {"list with a repeated corner", {0, 0, 1}, false, 4, {}},
      {"too short a strip", {0, 1}, true, 4, {}},
      {"no indices", {}, false, 4, {}},
  };
  for (const TriangleCase& c : cases) {
    std::vector<MeshTriangle> out;
    // The 7 is the material index that every triangle put out has to carry.
    ForEachTriangle(c.indices.data(), static_cast<uint32_t>(c.indices.size()), c.strip, c.vertexCount, 7, out);
    // Has to stop the test on a mismatch, since the loop below reads expected by the size of out.
    ASSERT_EQ(out.size(), c.expected.size()) << c.name;
    for (size_t i = 0; i < out.size(); ++i) {
      EXPECT_EQ(out[i].a, c.expected[i][0]) << c.name;
      EXPECT_EQ(out[i].b, c.expected[i][1]) << c.name;
      EXPECT_EQ(out[i].c, c.expected[i][2]) << c.name;
      EXPECT_EQ(out[i].material, 7) << c.name;
    }
  }
}

TEST(PreviewMesh, ForEachTriangleRefusesMoreIndicesThanTheLimit) {
  std::vector<uint16_t> indices(kMaxIndices + 1);
  // Every three indices read 0, 1, 2, a valid triangle of the 3 vertices, so nothing but the count
  // can be the reason for a refusal.
  for (size_t i = 0; i < indices.size(); ++i) indices[i] = static_cast<uint16_t>(i % 3);
  std::vector<MeshTriangle> out;
  ForEachTriangle(indices.data(), kMaxIndices + 1, false, 3, 0, out);
  EXPECT_TRUE(out.empty());
  // Exactly the limit still passes. One index more gives no triangles at all, rather than a list
  // cut short.
  ForEachTriangle(indices.data(), kMaxIndices, false, 3, 0, out);
  EXPECT_EQ(out.size(), kMaxIndices / 3);
}

TEST(PreviewMesh, GeneratedNormalsAreTheNormalisedSumOfTheFaces) {
  // Two faces folded at the shared edge 1-2: one facing +z, one facing (1, 1, 1); a third
  // with an index past the vertices adds nothing.
  const Vec3 p[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, -1}};
  // The second face has edges (0, 1, -1) and (-1, 1, 0) from vertex 1, whose cross product is (1,
  // 1, 1). The last triangle names vertex 9 of 4 and has to be skipped before its position is
  // read.
  const MeshTriangle t[] = {{0, 1, 2, 0}, {1, 3, 2, 0}, {0, 1, 9, 0}};
  std::vector<Vec3> n;
  GenerateNormals(p, 4, t, 3, n);
  ASSERT_EQ(n.size(), 4u);
  EXPECT_NEAR(n[0].z, 1.0f, 1e-5f);
  EXPECT_NEAR(n[0].x, 0.0f, 1e-5f);
  // Vertex 3 belongs to the leaning face alone, so it gets that face's normal, about 0.577 on each
  // axis.
  for (const float c : {n[3].x, n[3].y, n[3].z}) EXPECT_NEAR(c, 1 / std::sqrt(3.0f), 1e-5f);
  // The shared vertex takes both faces.
  EXPECT_NEAR(std::sqrt(Dot(n[1], n[1])), 1.0f, 1e-5f);
  // The bounds are loose enough for either way of summing: faces weighted by area give x of about
  // 0.41, and faces counted equally about 0.33. A normal taken from the flat face alone would have
  // x of 0.
  EXPECT_GT(n[1].x, 0.1f);
  EXPECT_GT(n[1].z, 0.1f);
}

// [SECTION] Skinning and the basis

RwMatrix PreviewMeshTranslation(float x, float y, float z) {
  RwMatrix m = Identity();
  m.pos = {x, y, z};
  return m;
}

RwMatrix TurnAboutZ(float radians) {
  RwMatrix m = Identity();
  // The rows are the places the x and y axes go to: at a quarter turn, x lands on (0, 1, 0) and y
  // on (-1, 0, 0).
  m.right = {std::cos(radians), std::sin(radians), 0};
  m.up = {-std::sin(radians), std::cos(radians), 0};
  return m;
}

struct SkinCase {
  const char* name;
  float weights[4];
  // One bone number a byte, the lowest byte for the first weight: 0x0100 gives bone 0 to the first
  // weight and bone 1 to the second.
  uint32_t packed;
  // What SkinVertex returns; on false the position is left as it came in.
  bool skinned;
  Vec3 position;
};

// The point (1, 1, 1) goes to (3, 1, 1) by bone 0 and to (1, 5, 1) by bone 1, so equal shares give
// (2, 3, 1). Weights of 0.25 and 0.25 are divided by their sum of 0.5 and end in the same place.
// With bone 5 left out of two, the weight that remains counts in full and gives (3, 1, 1).
TEST(PreviewMesh, SkinVertexBlendsItsInfluences) {
  const RwMatrix bones[2] = {PreviewMeshTranslation(2, 0, 0), PreviewMeshTranslation(0, 4, 0)};
  const SkinCase cases[] = {
      {"two weights", {0.5f, 0.5f, 0, 0}, 0x0100, true, {2, 3, 1}},
      {"weights renormalised", {0.25f, 0.25f, 0, 0}, 0x0100, true, {2, 3, 1}},
      {"bone past the count is left out", {0.5f, 0.5f, 0, 0}, 0x0500, true, {3, 1, 1}},
      {"a sum of exactly 0.0001 keeps the vertex", {0.0001f, 0, 0, 0}, 0, false, {1, 1, 1}},
      {"no weights", {0, 0, 0, 0}, 0, false, {1, 1, 1}},
  };
  for (const SkinCase& c : cases) {
    // SkinVertex changes both in place, so each case starts from new ones.
    Vec3 p{1, 1, 1}, n{0, 0, 1};
    EXPECT_EQ(SkinVertex(c.weights, c.packed, bones, 2, p, n), c.skinned) << c.name;
    EXPECT_NEAR(p.x, c.position.x, 1e-5f) << c.name;
    EXPECT_NEAR(p.y, c.position.y, 1e-5f) << c.name;
    EXPECT_NEAR(p.z, c.position.z, 1e-5f) << c.name;
    EXPECT_NEAR(n.z, 1.0f, 1e-5f) << c.name;  // translations leave the normal
  }
}

TEST(PreviewMesh, BoneMatricesApplyTheSkinToBoneMatrixFirst) {
  const RwMatrix skin[1] = {PreviewMeshTranslation(1, 0, 0)};
  const RwMatrix hierarchy[1] = {TurnAboutZ(static_cast<float>(M_PI / 2))};
  std::vector<RwMatrix> out;
  MakeBoneMatrices(skin, hierarchy, 1, out);
  // The origin tells the two orders apart: turned first it would stay where it is, and the move
  // would then leave it at (1, 0, 0).
  const Vec3 p = TransformPoint(out[0], {0, 0, 0});
  // Moved to (1, 0, 0) first, then turned a quarter: (0, 1, 0).
  EXPECT_NEAR(p.x, 0.0f, 1e-5f);
  EXPECT_NEAR(p.y, 1.0f, 1e-5f);
}

// A skeleton lying along y (head at +y) with its shoulders along -x: the basis turns it up.
struct Skeleton {
  // The basis needs bones 2, 8, 22 and 32; bone 5 is there as one it has to pass over.
  std::vector<int32_t> ids = {2, 8, 22, 32, 5};
  // The matrix each id uses, by position: ids[i] has its matrix at matrices[indices[i]].
  std::vector<int32_t> indices = {0, 1, 2, 3, 4};
  // Bone 8 is a little off the y axis on purpose. Its direction from bone 2 has a y of only about
  // 0.994 when normalised, so an up of exactly 1 shows that the axis was snapped.
  std::vector<RwMatrix> matrices = {PreviewMeshTranslation(0, 0, 0), PreviewMeshTranslation(0.1f, 2, 0.2f), PreviewMeshTranslation(-1, 1, 0),
                                    PreviewMeshTranslation(1, 1, 0), PreviewMeshTranslation(0, 0, 0)};
};

TEST(PreviewMesh, BasisTakesUpFromTheSpineAndSideFromTheShoulders) {
  Skeleton s;
  Basis b;
  ASSERT_TRUE(BasisFromBones(s.ids.data(), s.indices.data(), 5, s.matrices.data(), 5, false, Identity(), b));
  EXPECT_EQ(b.up.y, 1.0f);  // snapped to its axis
  // Side points from bone 32 at x = 1 to bone 22 at x = -1. Taken the other way round, it would
  // turn the forward axis about as well.
  EXPECT_NEAR(b.side.x, -1.0f, 1e-5f);
  const Vec3 expectedForward = Cross(b.up, b.side);
  EXPECT_NEAR(b.forward.z, expectedForward.z, 1e-5f);
  EXPECT_NEAR(std::fabs(b.forward.z), 1.0f, 1e-5f);

  // Local matrices go through the atomic's frame first: a frame turned a quarter about z
  // turns the spine onto -x.
  ASSERT_TRUE(BasisFromBones(s.ids.data(), s.indices.data(), 5, s.matrices.data(), 5, true,
                             TurnAboutZ(static_cast<float>(M_PI / 2)), b));
  EXPECT_EQ(b.up.x, -1.0f);
}

TEST(PreviewMesh, BasisNeedsAllFourBones) {
  for (const int32_t missing : {2, 8, 22, 32}) {
    Skeleton s;
    for (int32_t& id : s.ids) {
      // No needed bone has the id 99, so the matrix is still there but can no longer be found by
      // its id.
      if (id == missing) id = 99;
    }
    Basis b;
    EXPECT_FALSE(BasisFromBones(s.ids.data(), s.indices.data(), 5, s.matrices.data(), 5, false, Identity(), b))
        << missing;
    EXPECT_FALSE(b.valid);
  }
  // A matrix index outside the hierarchy counts as missing.
  Skeleton s;
  // Entry 1 belongs to bone 8, and there are only 5 matrices: the index has to be checked before
  // the matrix is read.
  s.indices[1] = 9;
  Basis b;
  EXPECT_FALSE(BasisFromBones(s.ids.data(), s.indices.data(), 5, s.matrices.data(), 5, false, Identity(), b));
}

// [SECTION] Paint and colours

TEST(PreviewMesh, PaintSlotsAreTheFourMarkerColours) {
  EXPECT_EQ(PaintSlot(60, 255, 0), 0);
  EXPECT_EQ(PaintSlot(255, 0, 175), 1);
  EXPECT_EQ(PaintSlot(0, 255, 255), 2);
  EXPECT_EQ(PaintSlot(255, 0, 255), 3);
  // The match is exact: a blue of 1 instead of 0 makes it an ordinary colour.
  EXPECT_EQ(PaintSlot(60, 255, 1), -1);
  EXPECT_EQ(PaintSlot(255, 255, 255), -1);
}

TEST(PreviewMesh, VariationsCycleFromTheFirst) {
  std::map<int32_t, int32_t> cursor;
  std::vector<int32_t> seen;
  for (int i = 0; i < 4; ++i) seen.push_back(NextVariation(cursor, 411, 3));
  EXPECT_EQ(seen, (std::vector<int32_t>{0, 1, 2, 0}));
  EXPECT_EQ(NextVariation(cursor, 400, 2), 0);  // each model its own
  // The four calls above left model 411 past its first variation, and the call for model 400 in
  // between did not move it.
  EXPECT_EQ(NextVariation(cursor, 411, 3), 1);
  // A model without variations gives -1, not index 0.
  EXPECT_EQ(NextVariation(cursor, 560, 0), -1);
}

// [SECTION] The scene and its limits

// One quad (two triangles) of a material, at x offset dx.
struct Quad {
  std::vector<Vec3> positions;
  // Both triangles wind the same way, so a flat quad faces +z throughout.
  std::vector<MeshTriangle> triangles = {{0, 1, 2, 0}, {2, 1, 3, 0}};
  std::vector<MeshMaterial> materials;
  // The view points into this quad's vectors and owns nothing: the quad has to outlive it, and
  // adding to a vector afterwards can leave the view with a dangling pointer. It sets no normals,
  // so AddMesh lights each triangle by its face.
  MeshView View() {
    MeshView v;
    v.positions = positions.data();
    v.vertexCount = static_cast<uint32_t>(positions.size());
    v.triangles = triangles.data();
    v.triangleCount = static_cast<uint32_t>(triangles.size());
    v.materials = materials.data();
    v.materialCount = static_cast<uint32_t>(materials.size());
    v.frame = Identity();
    return v;
  }
  explicit Quad(MeshMaterial m, float dx = 0) {
    positions = {{dx, 0, 0}, {dx + 1, 0, 0}, {dx, 1, 0}, {dx + 1, 1, 0}};
    materials = {m};
  }
};

MeshMaterial Material(uint64_t handle, uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
  MeshMaterial m;
  m.handle = handle;
  m.red = r, m.green = g, m.blue = b, m.alpha = a;
  return m;
}

struct ColourCase {
  const char* name;
  bool vehicle;
  uint32_t geometryFlags;
  MeshMaterial material;
  // Packed as alpha, red, green, blue from the highest byte: 10, 20, 30 with alpha 200 is
  // 0xC80A141E.
  uint32_t colour;
};

// A vehicle shows its material colour even without the flag, while a ped needs the flag and is
// white otherwise. The material's alpha is kept in both: 128 on an unmodulated ped gives
// 0x80FFFFFF.
TEST(PreviewMesh, VertexColoursFollowPaintAndTheModulateFlag) {
  MeshMaterial painted = Material(1, 60, 255, 0);
  painted.painted = true;
  painted.paintColour = 0xFF102030;
  const ColourCase cases[] = {
      {"vehicle material colour", true, 0, Material(1, 10, 20, 30, 200), 0xC80A141E},
      {"vehicle paint replaces the marker", true, 0, painted, 0xFF102030},
      {"ped without modulation is white", false, 0, Material(1, 10, 20, 30, 128), 0x80FFFFFF},
      {"ped with modulation keeps the colour", false, kModulateMaterialColour, Material(1, 10, 20, 30), 0xFF0A141E},
  };
  for (const ColourCase& c : cases) {
    Quad q(c.material);
    MeshView v = q.View();
    v.geometryFlags = c.geometryFlags;
    Scene scene;
    BeginBuild(scene);
    ASSERT_TRUE(AddMesh(scene, v, {c.vehicle, 1, false}, {}));
    ASSERT_EQ(scene.batchCount, 1u) << c.name;
    EXPECT_EQ(scene.batches[0].vertices[0].colour, c.colour) << c.name;
    EXPECT_EQ(scene.batches[0].translucent, c.material.alpha < 255) << c.name;
  }
}

TEST(PreviewMesh, WithoutNormalsEachTriangleIsLitByItsFace) {
  Quad q(Material(1, 255, 255, 255));
  // The second triangle's normal becomes (-1, -1, 1) normalised, with a z of about 0.58, while the
  // first one still faces +z.
  q.positions[3].z = 1;  // the second triangle leans
  Scene scene;
  BeginBuild(scene);
  ASSERT_TRUE(AddMesh(scene, q.View(), {true, 1, false}, {}));
  const std::vector<PreviewVertex>& v = scene.batches[0].vertices;
  // Three vertices for each triangle, not the quad's four: corners 1 and 2 are in both triangles
  // and need a different normal in each.
  ASSERT_EQ(v.size(), 6u);
  EXPECT_NEAR(v[0].normal[2], 1.0f, 1e-5f);
  EXPECT_NEAR(v[3].normal[0], v[4].normal[0], 1e-6f);
  EXPECT_LT(v[3].normal[2], 0.99f);
}

TEST(PreviewMesh, SkinnedVerticesStayInWorldSpaceOnlyWithWorldMatrices) {
  Quad q(Material(1, 255, 255, 255));
  // Four weights for each of the four vertices. All of them fall on bone 0 and add up to 1, so the
  // bone moves every vertex by its full 5 along z.
  const std::vector<float> weights(16, 0.25f);
  const std::vector<uint32_t> bones(4, 0);
  const RwMatrix bone = PreviewMeshTranslation(0, 0, 5);
  for (const bool world : {true, false}) {
    MeshView v = q.View();
    v.weights = weights.data();
    v.boneIndices = bones.data();
    v.boneMatrices = &bone;
    v.boneCount = 1;
    v.worldSpaceBones = world;
    // The 100 along x shows whether the frame was applied: bone matrices already in world space
    // must not go through it a second time.
    v.frame = PreviewMeshTranslation(100, 0, 0);
    Scene scene;
    BeginBuild(scene);
    ASSERT_TRUE(AddMesh(scene, v, {false, 1, false}, {}));
    EXPECT_EQ(scene.batches[0].vertices[0].position[2], 5.0f);
    EXPECT_EQ(scene.batches[0].vertices[0].position[0], world ? 0.0f : 100.0f) << world;
  }
}

TEST(PreviewMesh, BatchesFollowFirstUseOfTheirMaterialsAndTakeTheirTextures) {
  Quad q(Material(11, 1, 1, 1));
  q.materials.push_back(Material(22, 2, 2, 2, 100));
  q.materials[1].texture = 0x5000;
  // The first triangle uses material 1, so handle 22 gets batch 0 and handle 11 batch 1. The third
  // triangle joins batch 0, which makes 6 vertices, and the last is dropped because there are only
  // two materials.
  q.triangles = {{0, 1, 2, 1}, {2, 1, 3, 0}, {0, 2, 3, 1}, {0, 1, 3, 7}};  // the last: no such material
  struct Copies {
    int calls = 0;
  } copies;
  TextureSource source;
  source.context = &copies;
  source.copy = [](void* context, uint64_t texture, const char** name) -> render::Texture* {
    ++static_cast<Copies*>(context)->calls;
    *name = "body";
    // Hands the handle back as the pointer, so the batch shows which texture it was given. It
    // points at no real texture and must not be dereferenced.
    return reinterpret_cast<render::Texture*>(static_cast<uintptr_t>(texture));
  };
  Scene scene;
  BeginBuild(scene);
  ASSERT_TRUE(AddMesh(scene, q.View(), {true, 1, false}, source));
  ASSERT_EQ(scene.batchCount, 2u);
  EXPECT_EQ(scene.batches[0].material, 22u);
  EXPECT_EQ(scene.batches[0].vertices.size(), 6u);
  EXPECT_TRUE(scene.batches[0].translucent);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(scene.batches[0].texture), 0x5000u);
  EXPECT_EQ(scene.batches[1].texture, nullptr);
  // One copy for the two triangles of handle 22, and none for handle 11, which has no texture.
  EXPECT_EQ(copies.calls, 1);
  Vec3 centre;
  float radius;
  ASSERT_TRUE(Bounds(scene, centre, radius));
  EXPECT_NEAR(centre.x, 0.5f, 1e-6f);
  // The box runs from (0, 0, 0) to (1, 1, 0), and the radius is half its diagonal, about 0.707.
  EXPECT_NEAR(radius, std::sqrt(2.0f) / 2, 1e-6f);
}

TEST(PreviewMesh, AGeometryBeyondTheLimitsFailsTheScene) {
  Quad q(Material(1, 1, 1, 1));
  MeshView v = q.View();
  Scene scene;
  BeginBuild(scene);
  // Only the count is raised; the pointer still leads to four positions, so the refusal has to
  // come before any vertex is read.
  v.vertexCount = kMaxVertices + 1;
  EXPECT_FALSE(AddMesh(scene, v, {}, {}));
  EXPECT_TRUE(scene.failed);
  // A new view brings the vertex count back to 4, which leaves the triangle count as the only one
  // over its limit.
  v = q.View();
  v.triangleCount = kMaxTriangles + 1;
  BeginBuild(scene);
  EXPECT_FALSE(AddMesh(scene, v, {}, {}));
  EXPECT_TRUE(scene.failed);
}

// The limit is checked when a batch is made: 512 materials are fine, the 513th fails.
TEST(PreviewMesh, The513thBatchFailsTheScene) {
  Scene scene;
  BeginBuild(scene);
  for (uint64_t m = 1; m <= kMaxBatches; ++m) {
    // Each quad's triangles name material index 0, so it is the handle that tells batches apart
    // from one mesh to the next.
    Quad q(Material(m, 1, 1, 1));
    ASSERT_TRUE(AddMesh(scene, q.View(), {}, {})) << m;
  }
  Quad again(Material(7, 1, 1, 1));
  EXPECT_TRUE(AddMesh(scene, again.View(), {}, {}));  // an existing material makes none
  Quad extra(Material(9999, 1, 1, 1));
  EXPECT_FALSE(AddMesh(scene, extra.View(), {}, {}));
  EXPECT_TRUE(scene.failed);
  // The batch that was refused is not counted.
  EXPECT_EQ(scene.batchCount, kMaxBatches);
}

TEST(PreviewMesh, APedsVerticesAreGivenInItsBasisAndBoundedThere) {
  Quad q(Material(1, 1, 1, 1));
  Scene scene;
  BeginBuild(scene);
  // The axes are side, forward and up in this order, and a vertex is given as its dot product with
  // each: (1, 0, 0) becomes (0, 0, 1).
  const Basis b{{0, 1, 0}, {0, 0, 1}, {1, 0, 0}, true};
  ASSERT_TRUE(AddMesh(scene, q.View(), {false, 1, false, &b}, {}));
  const PreviewVertex& v = scene.batches[0].vertices[1];  // (1, 0, 0) lies on up
  EXPECT_EQ(v.position[2], 1.0f);
  EXPECT_EQ(v.position[0], 0.0f);
  EXPECT_EQ(v.normal[1], 1.0f);  // the face's +z is forward
  EXPECT_EQ(scene.boundsMax.z, 1.0f);
  EXPECT_EQ(scene.boundsMax.x, 1.0f);  // from (0, 1, 0) on side
  // The quad is flat in z, which is forward here, so its extent on that axis stays at 0.
  EXPECT_EQ(scene.boundsMin.y, 0.0f);
}

TEST(PreviewMesh, AWarmRebuildKeepsItsStorage) {
  Quad q(Material(1, 1, 1, 1));
  Scene scene;
  BeginBuild(scene);
  ASSERT_TRUE(AddMesh(scene, q.View(), {}, {}));
  const PreviewVertex* storage = scene.batches[0].vertices.data();
  BeginBuild(scene);
  // Only the count goes back to 0 while the batches keep their memory, so readers have to go by
  // batchCount and not by what the batches still hold.
  EXPECT_EQ(scene.batchCount, 0u);
  ASSERT_TRUE(AddMesh(scene, q.View(), {}, {}));
  EXPECT_EQ(scene.batches[0].vertices.data(), storage);
  // Six and not twelve: the vertices of the build before were cleared, not added to.
  EXPECT_EQ(scene.batches[0].vertices.size(), 6u);
}

}  // namespace
}  // namespace PreviewMeshTests
