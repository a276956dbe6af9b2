// Index
//   [SECTION] Bounded reads
//   [SECTION] Walking the chunks
//   [SECTION] The geometry
//   [SECTION] Side controls
//   [SECTION] Measures
#include "phone/shell/Phone3DGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

#include "data/LittleEndian.h"
#include "host/Text.h"

namespace Phone3DRenderer {
namespace {

using LittleEndian::F32;
using LittleEndian::U16;
using LittleEndian::U32;

// [SECTION] Bounded reads
// Offsets are 64-bit: a count from the file times a size never wraps round to something
// small that would pass the check.

struct Chunk {
  uint32_t type = 0;
  uint64_t body = 0;  // offset of its body
  uint64_t end = 0;   // one past its body
};

// The chunk whose header starts at offset, within [offset, limit): false when the header
// does not fit; overrun when it fits but the body does not.
bool HeaderAt(const uint8_t* bytes, uint64_t offset, uint64_t limit, Chunk& out, bool& overrun) {
  overrun = false;
  // Also how a walk ends: fewer than 12 bytes left count as no further chunk, not as a fault.
  if (offset + kChunkHeaderBytes > limit) return false;
  out.type = U32(bytes + offset);
  out.body = offset + kChunkHeaderBytes;
  out.end = out.body + U32(bytes + offset + 4);
  overrun = out.end > limit;
  return true;
}

// [SECTION] Walking the chunks
struct Walk {
  // Borrowed from the caller; the names below are copies and outlive it.
  const uint8_t* bytes;
  Chunk geometry;  // the last geometry chunk met
  bool found = false;
  std::vector<std::string> textures;
};

// A texture's name: the string chunk after its first child, up to its first NUL.
bool TextureName(Walk& walk, const Chunk& texture) {
  Chunk first, name;
  bool overrun = false;
  // A texture without a readable name adds nothing and the walk goes on; only a body running past
  // its holder stops it.
  if (!HeaderAt(walk.bytes, texture.body, texture.end, first, overrun)) return true;
  if (overrun) return false;
  if (!HeaderAt(walk.bytes, first.end, texture.end, name, overrun) || name.type != kChunkString) return true;
  if (overrun) return false;
  const char* text = reinterpret_cast<const char*>(walk.bytes + name.body);
  const size_t length = static_cast<size_t>(name.end - name.body);
  // strnlen stops at the chunk's end, so a name without a NUL is still read within bounds.
  walk.textures.emplace_back(text, strnlen(text, length));
  return true;
}

// Visits the chunks lying side by side in [begin, end) and calls itself for those that hold
// others. False means an overrun or too deep a nesting, and passes straight up through every
// level.
bool WalkChunks(Walk& walk, uint64_t begin, uint64_t end, uint32_t depth) {
  if (depth > kDeepestChunk) return false;
  Chunk chunk;
  bool overrun = false;
  // Each step moves on by at least the 12 header bytes, so even empty bodies cannot hold the loop
  // in place.
  for (uint64_t at = begin; HeaderAt(walk.bytes, at, end, chunk, overrun); at = chunk.end) {
    if (overrun) return false;
    switch (chunk.type) {
      case kChunkGeometry:
        // A later geometry replaces this one. The case falls through because the material list
        // with the texture names lies inside the geometry.
        walk.geometry = chunk;
        walk.found = true;
        [[fallthrough]];
      case kChunkClump:
      case kChunkGeometryList:
      case kChunkMaterialList:
      case kChunkMaterial:
        if (!WalkChunks(walk, chunk.body, chunk.end, depth + 1)) return false;
        break;
      case kChunkTexture:
        if (!TextureName(walk, chunk)) return false;
        break;
      default:
        break;
    }
  }
  return true;
}

// [SECTION] The geometry
GeometryFault ReadGeometry(const Walk& walk, ModelMesh& mesh) {
  const uint8_t* bytes = walk.bytes;
  Chunk data;
  bool overrun = false;
  if (!HeaderAt(bytes, walk.geometry.body, walk.geometry.end, data, overrun) || data.type != kChunkStruct) {
    return GeometryFault::NoGeometry;
  }
  if (overrun) return GeometryFault::ChunkOverrun;
  // The three counts read below and a fourth number, which is skipped, take 16 bytes.
  if (data.end - data.body < 16) return GeometryFault::DataOverrun;
  const uint32_t flags = U32(bytes + data.body);
  const uint64_t triangles = U32(bytes + data.body + 4);
  const uint64_t vertices = U32(bytes + data.body + 8);
  if (!(flags & kGeometryTextured) || !(flags & kGeometryNormals)) return GeometryFault::NoNormals;
  if (vertices == 0 || vertices >= kVertexLimit) return GeometryFault::VertexCount;

  // The arrays follow one another without stored offsets, so each start is the sum of the sizes
  // before it. With 100 vertices, 50 triangles, one coordinate set and no vertex colours, the
  // coordinates start at 16, faces at 816, the morph header at 1216, positions at 1240 and normals
  // at 2440, ending at 3640.
  uint64_t at = data.body + 16;
  if (flags & kGeometryPrelit) at += vertices * 4;
  uint64_t uvSets = (flags >> 16) & 0xFF;
  // A textured geometry with a count of 0 is taken to have one set. Further sets are stepped over,
  // as only the first is used.
  if (uvSets == 0) uvSets = 1;
  const uint64_t uvs = at;
  at += uvSets * vertices * 8;
  const uint64_t faces = at;
  at += triangles * 8;
  const uint64_t morph = at;
  at += 16 + 8;  // the bounding sphere, then whether positions and normals follow
  // Must come before the two morph flags are read, since they may lie past the data.
  if (at > data.end) return GeometryFault::DataOverrun;
  if (U32(bytes + morph + 16) == 0 || U32(bytes + morph + 20) == 0) return GeometryFault::NoMorphData;
  const uint64_t positions = at;
  const uint64_t normals = positions + vertices * 12;
  if (normals + vertices * 12 > data.end) return GeometryFault::DataOverrun;

  // Sized only after the data is known to hold that many vertices, so a false count cannot ask for
  // a huge buffer.
  mesh.vertices.resize(static_cast<size_t>(vertices));
  for (uint64_t i = 0; i < vertices; ++i) {
    ModelVertex& v = mesh.vertices[static_cast<size_t>(i)];
    for (int k = 0; k < 3; ++k) {
      v.position[k] = F32(bytes + positions + i * 12 + k * 4);
      v.normal[k] = F32(bytes + normals + i * 12 + k * 4);
    }
    v.uv[0] = F32(bytes + uvs + i * 8);
    v.uv[1] = F32(bytes + uvs + i * 8 + 4);
  }
  // Each material's slot, or none for a texture the handset does not know.
  std::vector<int> slotOf(walk.textures.size(), -1);
  for (size_t m = 0; m < walk.textures.size(); ++m) {
    for (uint32_t s = 0; s < kSlotCount; ++s) {
      if (Text::EqualsNoCase(walk.textures[m], kSlotTextures[s])) slotOf[m] = static_cast<int>(s);
    }
  }
  for (uint64_t t = 0; t < triangles; ++t) {
    const uint8_t* face = bytes + faces + t * 8;
    const uint16_t a = U16(face), b = U16(face + 2), material = U16(face + 4), c = U16(face + 6);
    // Checked even for triangles that are dropped below, so one bad index fails the whole model.
    // Later code indexes the vertices by these lists without checking again.
    if (a >= vertices || b >= vertices || c >= vertices) return GeometryFault::VertexIndex;
    if (material >= slotOf.size()) return GeometryFault::MaterialIndex;
    if (slotOf[material] < 0) continue;
    std::vector<uint16_t>& list = mesh.slots[static_cast<size_t>(slotOf[material])];
    // A face stores its second corner first and its material third: 5, 4, 0, 6 becomes the
    // triangle 4, 5, 6. Keeping the stored order would turn every triangle's winding round.
    list.insert(list.end(), {b, a, c});
  }
  return GeometryFault::None;
}

}  // namespace

const char* Describe(GeometryFault fault) {
  switch (fault) {
    case GeometryFault::None: return "none";
    case GeometryFault::ChunkOverrun: return "a chunk runs past what holds it";
    case GeometryFault::NoGeometry: return "no geometry";
    case GeometryFault::NoNormals: return "the geometry is not textured or has no normals";
    case GeometryFault::VertexCount: return "no vertices, or more than 65535";
    case GeometryFault::DataOverrun: return "the geometry's data runs past its chunk";
    case GeometryFault::NoMorphData: return "the geometry holds no positions or no normals";
    case GeometryFault::VertexIndex: return "a triangle names a vertex past the count";
    case GeometryFault::MaterialIndex: return "a triangle names a material past the textures";
  }
  return "?";
}

GeometryFault ParseGeometry(const uint8_t* bytes, size_t size, ModelMesh& mesh, std::vector<std::string>* texturesOut) {
  // Cleared at once, so a mesh used before keeps nothing of its old model on any failure.
  mesh = ModelMesh{};
  if (!bytes) return GeometryFault::NoGeometry;
  Walk walk{bytes, {}, false, {}};
  if (!WalkChunks(walk, 0, size, 0)) return GeometryFault::ChunkOverrun;
  if (!walk.found) return GeometryFault::NoGeometry;
  const GeometryFault fault = ReadGeometry(walk, mesh);
  if (fault != GeometryFault::None) {
    // The reader may have filled the vertices and some lists before it met the fault.
    mesh = ModelMesh{};
    return fault;
  }
  // Written only on success; after a fault the caller's list is as it was.
  if (texturesOut) *texturesOut = std::move(walk.textures);
  return GeometryFault::None;
}

// [SECTION] Side controls

void RelocateSideControls(ModelMesh& mesh) {
  // Works in four steps: measure the back's width, take out the triangles beyond it, give each a
  // band, then push their vertices outwards. x runs across the handset and z along its height. A
  // second call finds nothing to move, as the triangles have left the chrome and black lists.
  const std::vector<uint16_t>& back = mesh.slots[kBack];
  if (back.empty()) return;
  float minX = std::numeric_limits<float>::max(), maxX = std::numeric_limits<float>::lowest();
  for (uint16_t i : back) {
    minX = std::min(minX, mesh.vertices[i].position[0]);
    maxX = std::max(maxX, mesh.vertices[i].position[0]);
  }
  // Slack for trim that lies flush with the sides: with a back from -30 to 30 it is 0.24, so a
  // vertex must pass 30.24 to count as outside.
  const float margin = 0.004f * (maxX - minX);
  const auto outside = [&](uint16_t i) {
    const float x = mesh.vertices[i].position[0];
    return x < minX - margin || x > maxX + margin;
  };

  std::vector<uint8_t> flagged(mesh.vertices.size());
  std::vector<uint16_t> moved;
  for (const Slot slot : {kChrome, kBlack}) {
    std::vector<uint16_t>& list = mesh.slots[slot];
    std::vector<uint16_t> kept;
    for (size_t t = 0; t + 2 < list.size(); t += 3) {
      const uint16_t* tri = &list[t];
      // All three corners must be outside; a triangle joining a control to the body stays in its
      // slot.
      if (!outside(tri[0]) && !outside(tri[1]) && !outside(tri[2])) {
        kept.insert(kept.end(), tri, tri + 3);
        continue;
      }
      moved.insert(moved.end(), tri, tri + 3);
      // Remembers by vertex that it came from the black slot, since the moved list no longer tells
      // the slots apart.
      if (slot == kBlack) flagged[tri[0]] = flagged[tri[1]] = flagged[tri[2]] = 1;
    }
    list.swap(kept);
  }
  if (moved.empty()) return;

  // The side with the toggle holds two buttons, told apart by height; the other side one.
  const float mid = (minX + maxX) / 2;
  double flaggedSum = 0;
  size_t flaggedCount = 0;
  for (size_t i = 0; i < flagged.size(); ++i) {
    if (!flagged[i]) continue;
    flaggedSum += mesh.vertices[i].position[0];
    ++flaggedCount;
  }
  // The mean x of the toggle's vertices tells its side. Without a toggle, the side at or above the
  // middle is treated as the one with two buttons.
  const bool toggleBelow = flaggedCount > 0 && flaggedSum / static_cast<double>(flaggedCount) < mid;
  const auto onToggleSide = [&](float x) { return toggleBelow ? x < mid : x >= mid; };
  float zLow = std::numeric_limits<float>::max(), zHigh = std::numeric_limits<float>::lowest();
  for (uint16_t i : moved) {
    const float* p = mesh.vertices[i].position;
    // Only the two buttons count here; the toggle on the same side would shift the dividing
    // height.
    if (flagged[i] || !onToggleSide(p[0])) continue;
    zLow = std::min(zLow, p[2]);
    zHigh = std::max(zHigh, p[2]);
  }
  // With buttons from z 10 to 50 the split is 30: a triangle of mean height 18 gets band 1, one of
  // 42 band 2. If no vertex counted, the limits are still crossed and 0 stands in.
  const float split = zLow <= zHigh ? (zLow + zHigh) / 2 : 0.0f;
  for (size_t t = 0; t + 2 < moved.size(); t += 3) {
    const uint16_t* tri = &moved[t];
    const ModelVertex* v[3] = {&mesh.vertices[tri[0]], &mesh.vertices[tri[1]], &mesh.vertices[tri[2]]};
    const float meanX = (v[0]->position[0] + v[1]->position[0] + v[2]->position[0]) / 3;
    const float meanZ = (v[0]->position[2] + v[1]->position[2] + v[2]->position[2]) / 3;
    int band = 0;
    if (flagged[tri[0]]) band = 3;
    else if ((meanX < mid) == toggleBelow) band = meanZ <= split ? 1 : 2;
    for (uint16_t i : {tri[0], tri[1], tri[2]}) {
      // All three corners get the middle of one quarter of the texture, so the triangle takes a
      // single colour: band 2 gives u = 2.5 * 0.25 = 0.625.
      mesh.vertices[i].uv[0] = (static_cast<float>(band) + 0.5f) * 0.25f;
      mesh.vertices[i].uv[1] = 0.5f;
    }
  }
  std::vector<uint8_t> pushed(mesh.vertices.size());
  for (uint16_t i : moved) {
    // Triangles share vertices, and each may be pushed only once. With the side at 30, a vertex at
    // 31 goes to 31.5; a second push would take it to 32.25.
    if (std::exchange(pushed[i], uint8_t{1})) continue;
    float& x = mesh.vertices[i].position[0];
    if (x < minX) x = minX - (minX - x) * 1.5f;
    if (x > maxX) x = maxX + (x - maxX) * 1.5f;
  }
  mesh.slots[kButton].insert(mesh.slots[kButton].end(), moved.begin(), moved.end());
}

// [SECTION] Measures

bool Measure(const ModelMesh& mesh, ModelMeasures& out) {
  // An early false leaves every measure at zero; a screen without width also gives false, but with
  // the measures filled in.
  out = ModelMeasures{};
  if (mesh.vertices.empty() || mesh.slots[kScreen].empty()) return false;
  // Takes a function that feeds it vertices, so the same code boxes the whole model and the
  // screen's triangles. The limits start crossed, so the first vertex sets both.
  const auto box = [&](auto&& each, float lo[3], float hi[3]) {
    std::fill_n(lo, 3, std::numeric_limits<float>::max());
    std::fill_n(hi, 3, std::numeric_limits<float>::lowest());
    each([&](const ModelVertex& v) {
      for (int k = 0; k < 3; ++k) {
        lo[k] = std::min(lo[k], v.position[k]);
        hi[k] = std::max(hi[k], v.position[k]);
      }
    });
  };
  // Every vertex counts, used by a triangle or not. Side controls already pushed out widen this
  // box, so the order of the two calls changes pivot and radius.
  box([&](auto&& take) { for (const ModelVertex& v : mesh.vertices) take(v); }, out.min, out.max);
  float lo[3], hi[3];
  box([&](auto&& take) { for (uint16_t i : mesh.slots[kScreen]) take(mesh.vertices[i]); }, lo, hi);
  float squared = 0;
  for (int k = 0; k < 3; ++k) {
    out.pivot[k] = (out.min[k] + out.max[k]) / 2;
    squared += (out.max[k] - out.min[k]) * (out.max[k] - out.min[k]);
    out.screenMiddle[k] = (lo[k] + hi[k]) / 2;
  }
  // A box of 60 x 10 x 120 gives the root of 18100, about 134.5, and a radius of about 67.3: a
  // sphere round the pivot that holds the model however it is turned.
  out.radius = std::sqrt(squared) / 2;
  out.screenWidth = hi[0] - lo[0];
  return out.screenWidth > 0;
}

}  // namespace Phone3DRenderer
