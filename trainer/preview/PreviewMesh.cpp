// Index
//   [SECTION] Vectors
//   [SECTION] Triangles, normals, skin, basis
//   [SECTION] Paint
//   [SECTION] The scene
#include "trainer/preview/PreviewMesh.h"

#include <cmath>

#include "host/Log.h"

namespace preview {

// [SECTION] Vectors

RwMatrix Identity() {
  // Value-initialisation zeroes the position, the padding words and flags. A caller that passes
  // the matrix to RenderWare sets flags itself, as the portrait rig does.
  RwMatrix m{};
  m.right = {1, 0, 0};
  m.up = {0, 1, 0};
  m.at = {0, 0, 1};
  return m;
}

float Dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Right-handed: x cross y gives z. The face normals and the ped's forward axis depend on this
// order of arguments.
Vec3 Cross(const Vec3& a, const Vec3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

bool Normalise(Vec3& v) {
  const float length = std::sqrt(Dot(v, v));
  // Written as a negated comparison so that a NaN length fails too.
  if (!(length > 0.0001f)) return false;
  v = {v.x / length, v.y / length, v.z / length};
  return true;
}

Vec3 TransformDirection(const RwMatrix& m, const Vec3& d) {
  return {d.x * m.right.x + d.y * m.up.x + d.z * m.at.x, d.x * m.right.y + d.y * m.up.y + d.z * m.at.y,
          d.x * m.right.z + d.y * m.up.z + d.z * m.at.z};
}

Vec3 TransformPoint(const RwMatrix& m, const Vec3& p) {
  const Vec3 d = TransformDirection(m, p);
  return {d.x + m.pos.x, d.y + m.pos.y, d.z + m.pos.z};
}

// The axes go through second as directions and only the position as a point, so second's
// translation counts once. With unrotated matrices, first.pos (1, 0, 0) and second.pos (0, 0, 5)
// give (1, 0, 5). The result's flags stay 0.
RwMatrix Multiply(const RwMatrix& first, const RwMatrix& second) {
  RwMatrix out{};
  out.right = TransformDirection(second, first.right);
  out.up = TransformDirection(second, first.up);
  out.at = TransformDirection(second, first.at);
  out.pos = TransformPoint(second, first.pos);
  return out;
}

namespace {

Vec3 Sub(const Vec3& a, const Vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 Add(const Vec3& a, const Vec3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3 Scale(const Vec3& a, float s) { return {a.x * s, a.y * s, a.z * s}; }

}  // namespace

// [SECTION] Triangles, normals, skin, basis

void ForEachTriangle(const uint16_t* indices, uint32_t count, bool strip, uint32_t vertexCount, uint16_t material,
                     std::vector<MeshTriangle>& out) {
  if (!indices || count == 0 || count > kMaxIndices) return;
  auto emit = [&](uint16_t a, uint16_t b, uint16_t c) {
    // A strip can repeat indices to join its pieces. Such a triangle is dropped here, but the
    // strip loop still counts it, so the winding of those after it is unaffected.
    if (a == b || b == c || a == c) return;
    if (a >= vertexCount || b >= vertexCount || c >= vertexCount) return;
    out.push_back({a, b, c, material});
  };
  if (strip) {
    // Odd triangles swap their first two corners so that the whole strip keeps one winding.
    for (uint32_t i = 2; i < count; ++i) {
      // Parity comes from the position in the strip, not from the number emitted. Indices 4 5 6 7
      // give (4, 5, 6) and then (6, 5, 7).
      if (i % 2 == 0) emit(indices[i - 2], indices[i - 1], indices[i]);
      else emit(indices[i - 1], indices[i - 2], indices[i]);
    }
    return;
  }
  // One or two indices left at the end are ignored: seven indices give the triangles at 0 and 3.
  for (uint32_t i = 0; i + 2 < count; i += 3) emit(indices[i], indices[i + 1], indices[i + 2]);
}

void GenerateNormals(const Vec3* positions, uint32_t count, const MeshTriangle* triangles, uint32_t triangleCount,
                     std::vector<Vec3>& out) {
  out.assign(count, Vec3{0, 0, 0});
  for (uint32_t t = 0; t < triangleCount; ++t) {
    const MeshTriangle& tri = triangles[t];
    if (tri.a >= count || tri.b >= count || tri.c >= count) continue;
    const Vec3& p0 = positions[tri.a];
    // The cross product's length is twice the triangle's area, so larger faces pull the shared
    // normal harder.
    const Vec3 face = Cross(Sub(positions[tri.b], p0), Sub(positions[tri.c], p0));
    out[tri.a] = Add(out[tri.a], face);
    out[tri.b] = Add(out[tri.b], face);
    out[tri.c] = Add(out[tri.c], face);
  }
  // A vertex that no triangle uses keeps a zero normal, because Normalise refuses it and leaves it
  // alone.
  for (Vec3& n : out) Normalise(n);
}

// Both arrays must hold at least count matrices; nothing here checks that.
void MakeBoneMatrices(const RwMatrix* skinToBone, const RwMatrix* hierarchy, uint32_t count,
                      std::vector<RwMatrix>& out) {
  out.resize(count);
  for (uint32_t i = 0; i < count; ++i) out[i] = Multiply(skinToBone[i], hierarchy[i]);
}

bool SkinVertex(const float weights[4], uint32_t packedIndices, const RwMatrix* bones, uint32_t boneCount,
                Vec3& position, Vec3& normal) {
  Vec3 p{0, 0, 0}, n{0, 0, 0};
  float sum = 0.0f;
  for (int k = 0; k < 4; ++k) {
    const float w = weights[k];
    // The lowest byte belongs to the first weight: 0x00000C05 gives bone 5 for k = 0 and bone 12
    // for k = 1.
    const uint32_t bone = (packedIndices >> (8 * k)) & 0xFF;
    // A NaN weight fails this test as a zero or negative one does. A skipped influence stays out
    // of sum as well.
    if (!(w > 0.0f) || bone >= boneCount) continue;
    p = Add(p, Scale(TransformPoint(bones[bone], position), w));
    n = Add(n, Scale(TransformDirection(bones[bone], normal), w));
    sum += w;
  }
  if (!(sum > 0.0001f)) return false;
  // Dividing by the sum makes up for skipped influences: weights 0.5 and 0.25 sum to 0.75, and
  // without the division the vertex would be drawn towards the origin. The normal is left at
  // whatever length results; AddMesh normalises it.
  position = Scale(p, 1.0f / sum);
  normal = Scale(n, 1.0f / sum);
  return true;
}

namespace {

// The axis a vector mostly points along, as a unit vector with its sign.
Vec3 DominantAxis(const Vec3& v) {
  auto sign = [](float f) { return f < 0.0f ? -1.0f : 1.0f; };
  // The strict comparisons settle ties: x against y goes to y, and a tie with z goes to z, as does
  // a zero vector. (0.1, -0.8, 0.3) gives (0, -1, 0).
  const float ax = std::fabs(v.x), ay = std::fabs(v.y), az = std::fabs(v.z);
  if (ax > ay && az < ax) return {sign(v.x), 0, 0};
  if (az < ay) return {0, sign(v.y), 0};
  return {0, 0, sign(v.z)};
}

}  // namespace

bool BasisFromBones(const int32_t* ids, const int32_t* matrixIndices, uint32_t nodeCount, const RwMatrix* matrices,
                    uint32_t matrixCount, bool localSpace, const RwMatrix& frame, Basis& out) {
  // The order matters: found[1] - found[0] becomes up, and found[2] - found[3] becomes side,
  // pointing from bone 32 to bone 22.
  constexpr int32_t kWanted[4] = {2, 8, 22, 32};
  Vec3 found[4]{};
  bool have[4] = {false, false, false, false};
  for (uint32_t i = 0; i < nodeCount; ++i) {
    const int32_t index = matrixIndices[i];
    if (index < 0 || static_cast<uint32_t>(index) >= matrixCount) continue;
    for (int k = 0; k < 4; ++k) {
      if (ids[i] != kWanted[k]) continue;
      Vec3 p = matrices[index].pos;
      if (localSpace) p = TransformPoint(frame, p);
      // If an id occurs twice in the node table, the later node with a usable matrix index wins.
      found[k] = p;
      have[k] = true;
    }
  }
  if (!have[0] || !have[1] || !have[2] || !have[3]) return false;
  Vec3 up = Sub(found[1], found[0]);
  Vec3 side = Sub(found[2], found[3]);
  if (!Normalise(up) || !Normalise(side)) return false;
  // The skeleton's own up is only roughly vertical; its nearest axis keeps the ped upright.
  up = DominantAxis(up);
  // Takes out the part of side along up, so that the two are perpendicular: with up (0, 0, 1),
  // side (0.8, 0, 0.6) becomes (0.8, 0, 0) and then (1, 0, 0). Shoulders lined up along up leave
  // nothing, and the basis fails.
  side = Sub(side, Scale(up, Dot(side, up)));
  if (!Normalise(side)) return false;
  // Up +z and side +x give forward +y, so side, forward and up are right-handed and turning a ped
  // into them does not mirror him. out is written only after this last check.
  Vec3 forward = Cross(up, side);
  if (!Normalise(forward)) return false;
  out = {side, forward, up, true};
  return true;
}

// [SECTION] Paint

int PaintSlot(uint8_t red, uint8_t green, uint8_t blue) {
  struct Marker {
    uint8_t r, g, b;
  };
  // All three channels must match exactly: (255, 0, 175) is slot 1, (255, 0, 174) is no slot.
  constexpr Marker kMarkers[4] = {{60, 255, 0}, {255, 0, 175}, {0, 255, 255}, {255, 0, 255}};
  for (int slot = 0; slot < 4; ++slot) {
    if (kMarkers[slot].r == red && kMarkers[slot].g == green && kMarkers[slot].b == blue) return slot;
  }
  return -1;
}

int32_t NextVariation(std::map<int32_t, int32_t>& cursor, int32_t model, uint32_t count) {
  if (count == 0) return -1;
  const auto found = cursor.find(model);
  // Widened to 64 bits so that adding 1 cannot overflow. The modulo also brings back a cursor left
  // by a larger count: last 4 with count 2 gives 5 % 2 = 1.
  const int64_t last = found == cursor.end() ? -1 : found->second;
  const int32_t next = static_cast<int32_t>((last + 1) % static_cast<int64_t>(count));
  cursor[model] = next;
  return next;
}

uint32_t Argb(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha) {
  // Each channel is widened before its shift; a uint8_t would promote to signed int, which cannot
  // hold 255 << 24. Argb(60, 255, 0, 255) is 0xFF3CFF00.
  return static_cast<uint32_t>(alpha) << 24 | static_cast<uint32_t>(red) << 16 | static_cast<uint32_t>(green) << 8 |
         blue;
}

// [SECTION] The scene

namespace {

// fmin and fmax return the other operand when one is NaN, so a NaN coordinate leaves the box as it
// was.
void Grow(Scene& scene, const Vec3& p) {
  scene.boundsMin = {std::fmin(scene.boundsMin.x, p.x), std::fmin(scene.boundsMin.y, p.y),
                     std::fmin(scene.boundsMin.z, p.z)};
  scene.boundsMax = {std::fmax(scene.boundsMax.x, p.x), std::fmax(scene.boundsMax.y, p.y),
                     std::fmax(scene.boundsMax.z, p.z)};
}

// The box starts inside out so that the first point sets both corners. If none comes, the squared
// diagonal overflows a float and Bounds reports false.
void ResetBounds(Scene& scene) {
  scene.boundsMin = {1e20f, 1e20f, 1e20f};
  scene.boundsMax = {-1e20f, -1e20f, -1e20f};
}

// The batch of a material, made on first use; null when it would be one too many.
PreviewBatch* BatchOf(Scene& scene, const MeshMaterial& material, const MeshView& mesh, const SceneOptions& options,
                      const TextureSource& textures) {
  // Meshes that share a material share its batch within a build, so its texture is requested and
  // its log line written once per build.
  for (uint32_t i = 0; i < scene.batchCount; ++i) {
    if (scene.batches[i].material == material.handle) return &scene.batches[i];
  }
  if (scene.batchCount >= kMaxBatches) return nullptr;
  // Growing the vector can move the batches, so a pointer from an earlier call must not be used
  // after this one. A slot left from an earlier build is reused, which is why each of its fields
  // is set again below.
  if (scene.batches.size() <= scene.batchCount) scene.batches.emplace_back();
  PreviewBatch& batch = scene.batches[scene.batchCount++];
  batch.vertices.clear();
  batch.material = material.handle;
  batch.translucent = material.alpha < 255;
  const char* name = nullptr;
  batch.texture = material.texture && textures.copy ? textures.copy(textures.context, material.texture, &name) : nullptr;
  if (options.logMaterials) {
    Log::Print("Preview material: model %d texture %s native %d RGBA %u,%u,%u,%u geometry 0x%X normals %s",
               options.model, material.texture && name ? name : "(solid)", batch.texture ? 1 : 0, material.red,
               material.green, material.blue, material.alpha, mesh.geometryFlags,
               mesh.generatedNormals ? "generated" : "model");
  }
  return &batch;
}

// A vehicle uses the paint or the material colour whatever the geometry flag says. Any other model
// without the flag gets white, so its texture keeps its own colours, with the material's alpha
// still applied.
uint32_t VertexColour(const MeshMaterial& material, const MeshView& mesh, const SceneOptions& options) {
  if (options.vehicle && material.painted) return material.paintColour;
  if (!options.vehicle && !(mesh.geometryFlags & kModulateMaterialColour)) {
    return Argb(255, 255, 255, material.alpha);
  }
  return Argb(material.red, material.green, material.blue, material.alpha);
}

}  // namespace

// Must run before a build's first AddMesh, which only appends to batches and widens the box. It is
// also what clears failed.
void BeginBuild(Scene& scene) {
  scene.batchCount = 0;
  scene.failed = false;
  scene.cpuSkinned = false;
  ResetBounds(scene);
}

bool AddMesh(Scene& scene, const MeshView& mesh, const SceneOptions& options, const TextureSource& textures) {
  if (mesh.vertexCount > kMaxVertices || mesh.triangleCount > kMaxTriangles) {
    scene.failed = true;
    return false;
  }
  // Every vertex into world units first: skinned where the skin says so, then through the
  // frame unless the skin already gave world-space positions; a ped then into its basis.
  // Done once a vertex, not once a corner: a ped is rebuilt every tick.
  const bool skinned = mesh.weights && mesh.boneIndices && mesh.boneMatrices && mesh.boneCount > 0;
  const Basis* basis = options.basis && options.basis->valid ? options.basis : nullptr;
  scene.positions.resize(mesh.vertexCount);
  scene.normals.resize(mesh.vertexCount);
  // Indices are local to one mesh, so the marks must be cleared for each mesh.
  scene.used.assign(mesh.vertexCount, 0);
  for (uint32_t i = 0; i < mesh.vertexCount; ++i) {
    Vec3 p = mesh.positions[i];
    Vec3 n = mesh.normals ? mesh.normals[i] : Vec3{0, 0, 0};
    const bool moved =
        skinned && SkinVertex(mesh.weights + 4 * i, mesh.boneIndices[i], mesh.boneMatrices, mesh.boneCount, p, n);
    // A vertex whose weights did not count is still in model space, so it goes through the frame
    // even when the bones are in world space.
    if (!(moved && mesh.worldSpaceBones)) {
      p = TransformPoint(mesh.frame, p);
      n = TransformDirection(mesh.frame, n);
    }
    if (basis) {
      // The right-hand side is complete before p is assigned, so the three dot products all read
      // the old p. With side (0, 1, 0), forward (-1, 0, 0) and up (0, 0, 1), the point (2, 3, 5)
      // becomes (3, -2, 5).
      p = {Dot(p, basis->side), Dot(p, basis->forward), Dot(p, basis->up)};
      n = {Dot(n, basis->side), Dot(n, basis->forward), Dot(n, basis->up)};
    }
    // Blended bones or a scaled frame can change the normal's length. A near-zero normal is left
    // as it is rather than divided.
    const float length = std::sqrt(Dot(n, n));
    if (length > 0.00001f) n = Scale(n, 1.0f / length);
    scene.positions[i] = p;
    scene.normals[i] = n;
  }

  uint16_t lastMaterial = 0xFFFF;
  PreviewBatch* batch = nullptr;
  uint32_t colour = 0;
  for (uint32_t t = 0; t < mesh.triangleCount; ++t) {
    const MeshTriangle& tri = mesh.triangles[t];
    if (tri.material >= mesh.materialCount) continue;
    if (tri.a >= mesh.vertexCount || tri.b >= mesh.vertexCount || tri.c >= mesh.vertexCount) continue;
    const MeshMaterial& material = mesh.materials[tri.material];
    if (!material.handle) continue;
    // The batch and colour are kept while consecutive triangles share a material, which spares the
    // search through the batches.
    if (tri.material != lastMaterial) {
      batch = BatchOf(scene, material, mesh, options, textures);
      if (!batch) {
        // Triangles appended before this point stay in their batches; failed is what tells the
        // caller that the scene is incomplete.
        scene.failed = true;
        return false;
      }
      lastMaterial = tri.material;
      colour = VertexColour(material, mesh, options);
    }
    const uint16_t corners[3] = {tri.a, tri.b, tri.c};
    Vec3 face{0, 0, 0};
    if (!mesh.normals) {
      const Vec3& p0 = scene.positions[tri.a];
      // Taken from the transformed positions, so the normal is already in the space of the output.
      // The three corners share it, which shades the triangle flat.
      face = Cross(Sub(scene.positions[tri.b], p0), Sub(scene.positions[tri.c], p0));
      const float length = std::sqrt(Dot(face, face));
      if (length > 0.00001f) face = Scale(face, 1.0f / length);
    }
    for (uint16_t index : corners) {
      const Vec3& p = scene.positions[index];
      const Vec3& n = mesh.normals ? scene.normals[index] : face;
      PreviewVertex v;
      v.position[0] = p.x, v.position[1] = p.y, v.position[2] = p.z;
      v.normal[0] = n.x, v.normal[1] = n.y, v.normal[2] = n.z;
      v.colour = colour;
      v.u = mesh.uvs ? mesh.uvs[2 * index] : 0.0f;
      v.v = mesh.uvs ? mesh.uvs[2 * index + 1] : 0.0f;
      batch->vertices.push_back(v);
      // A vertex shared by several triangles widens the box once, and one that no kept triangle
      // reaches does not count.
      if (!scene.used[index]) {
        scene.used[index] = 1;
        Grow(scene, p);
      }
    }
  }
  return true;
}

bool Bounds(const Scene& scene, Vec3& centre, float& radius) {
  centre = Scale(Add(scene.boundsMin, scene.boundsMax), 0.5f);
  const Vec3 d = Sub(scene.boundsMax, scene.boundsMin);
  // Corners (-1, -2, 0) and (3, 2, 2) give the centre (1, 0, 1), a diagonal of 6 and a radius of
  // 3. fmax would turn a NaN diagonal into 0.01, so the centre is tested as well.
  radius = std::fmax(0.01f, std::sqrt(Dot(d, d)) / 2.0f);
  return std::isfinite(radius) && std::isfinite(centre.x) && std::isfinite(centre.y) && std::isfinite(centre.z);
}

}  // namespace preview
