/*
 * Turns a model into one byte stream of nested chunks, all appended to a single growing vector.
 * Open writes a chunk's twelve-byte header with its size left at zero, the body follows, and Close
 * goes back to fill the size in, so each chunk has to be closed after everything inside it. Write
 * sets the order: counts, frame, geometry with its materials and index lists, then the atomic that
 * ties frame and geometry together. Check stands apart and Write does not call it, so a caller who
 * wants a loadable model runs Check first.
 */
#include "tools/model/DffWriter.h"

#include <cmath>
#include <cstring>

namespace {

using Phone3DRenderer::ModelVertex, Phone3DRenderer::kChunkAtomic, Phone3DRenderer::kChunkBinMesh,
    Phone3DRenderer::kChunkClump, Phone3DRenderer::kChunkExtension, Phone3DRenderer::kChunkFrameList,
    Phone3DRenderer::kChunkGeometry, Phone3DRenderer::kChunkGeometryList, Phone3DRenderer::kChunkMaterial,
    Phone3DRenderer::kChunkMaterialList, Phone3DRenderer::kChunkString, Phone3DRenderer::kChunkStruct,
    Phone3DRenderer::kChunkTexture, Phone3DRenderer::kGeometryLit, Phone3DRenderer::kGeometryNormals,
    Phone3DRenderer::kGeometryPositions, Phone3DRenderer::kGeometryTextured, Phone3DRenderer::kVertexLimit;

// Lowest byte first, whatever the host's own order: 0x1803FFFF goes out as FF FF 03 18.
void Put32(std::vector<uint8_t>& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}
void Put16(std::vector<uint8_t>& out, uint16_t value) {
  out.push_back(static_cast<uint8_t>(value));
  out.push_back(static_cast<uint8_t>(value >> 8));
}
void PutFloat(std::vector<uint8_t>& out, float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, 4);
  Put32(out, bits);
}

// Opens a chunk; Close writes its size once its body is complete.
size_t Open(std::vector<uint8_t>& out, uint32_t type) {
  Put32(out, type);
  // The size is not known yet; Close overwrites these four bytes.
  Put32(out, 0);
  Put32(out, Dff::kLibraryStamp);
  return out.size();
}
// The body offset is what Open returned: the size field lies 8 bytes before it, between the type
// and the stamp. An offset is kept rather than a pointer because the vector may move as it grows.
// The size leaves out the chunk's own header but takes in the full headers of the chunks inside.
void Close(std::vector<uint8_t>& out, size_t body) {
  const uint64_t size = out.size() - body;
  for (int i = 0; i < 4; ++i) out[body - 8 + i] = static_cast<uint8_t>(size >> (8 * i));
}
void Empty(std::vector<uint8_t>& out, uint32_t type) { Close(out, Open(out, type)); }

// A string chunk: the text, its NUL and padding to four bytes.
void String(std::vector<uint8_t>& out, const std::string& text) {
  const size_t body = Open(out, kChunkString);
  out.insert(out.end(), text.begin(), text.end());
  // The loop body runs before the test, so there is a NUL even when the text already fills a
  // multiple of four: 8 characters take 12 bytes, 7 take 8.
  do out.push_back(0);
  while ((out.size() - body) % 4 != 0);
  Close(out, body);
}

void FrameList(std::vector<uint8_t>& out) {
  const size_t list = Open(out, kChunkFrameList);
  const size_t data = Open(out, kChunkStruct);
  Put32(out, 1);
  const float identity[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};  // rotation rows, then position
  for (float value : identity) PutFloat(out, value);
  Put32(out, 0xFFFFFFFF);  // no parent
  Put32(out, 0);
  Close(out, data);
  Empty(out, kChunkExtension);
  Close(out, list);
}

void Material(std::vector<uint8_t>& out, const std::string& texture) {
  const size_t material = Open(out, kChunkMaterial);
  const size_t data = Open(out, kChunkStruct);
  Put32(out, 0);           // flags
  Put32(out, 0xFFFFFFFF);  // white, opaque
  Put32(out, 0);
  Put32(out, 1);  // textured
  for (int i = 0; i < 3; ++i) PutFloat(out, 1.0f);  // ambient, specular, diffuse
  Close(out, data);
  const size_t chunk = Open(out, kChunkTexture);
  const size_t sampling = Open(out, kChunkStruct);
  Put32(out, 0x00011106);  // trilinear, wrapped in u and v, mipmapped
  Close(out, sampling);
  String(out, texture);
  String(out, "");
  Empty(out, kChunkExtension);
  Close(out, chunk);
  Empty(out, kChunkExtension);
  Close(out, material);
}

// The triangles per material as index lists, which the game draws from.
void BinMesh(std::vector<uint8_t>& out, const Dff::Model& model) {
  const size_t plugin = Open(out, kChunkBinMesh);
  Put32(out, 0);  // triangle lists
  Put32(out, static_cast<uint32_t>(model.materials.size()));
  // Equals the sum of the list lengths below only while each triangle's material lies within the
  // list, which Check makes sure of.
  Put32(out, static_cast<uint32_t>(model.triangles.size() * 3));
  for (size_t m = 0; m < model.materials.size(); ++m) {
    std::vector<uint32_t> indices;
    // One pass over the triangles per material keeps their order within each list. A material
    // without triangles still gets its entry, with a count of 0.
    for (const Dff::Triangle& t : model.triangles) {
      if (t.material == m) indices.insert(indices.end(), {t.v[0], t.v[1], t.v[2]});
    }
    Put32(out, static_cast<uint32_t>(indices.size()));
    Put32(out, static_cast<uint32_t>(m));
    for (uint32_t index : indices) Put32(out, index);
  }
  Close(out, plugin);
}

void Geometry(std::vector<uint8_t>& out, const Dff::Model& model, Dff::Layout* layout) {
  if (layout) layout->geometry = out.size();
  const size_t geometry = Open(out, kChunkGeometry);
  const size_t data = Open(out, kChunkStruct);
  // Lies 24 bytes past the geometry offset: the geometry's own header, then the struct's.
  if (layout) layout->geometryData = data;
  // The normals bit has to agree with the flag and the array written further down, since a reader
  // works out what follows from it.
  const uint32_t flags = kGeometryPositions | kGeometryTextured | kGeometryLit | (model.normals ? kGeometryNormals : 0) |
                         1u << 16;  // one set of texture coordinates
  Put32(out, flags);
  Put32(out, static_cast<uint32_t>(model.triangles.size()));
  Put32(out, static_cast<uint32_t>(model.vertices.size()));
  Put32(out, 1);
  for (const ModelVertex& v : model.vertices) {
    PutFloat(out, v.uv[0]);
    PutFloat(out, v.uv[1]);
  }
  for (const Dff::Triangle& t : model.triangles) {
    // The second vertex goes first and the material sits before the third: vertices 4, 5, 6 with
    // material 2 are written 5, 4, 2, 6. BinMesh writes the same triangle as 4, 5, 6.
    Put16(out, t.v[1]);
    Put16(out, t.v[0]);
    Put16(out, t.material);
    Put16(out, t.v[2]);
  }
  // The bounding sphere round the box's centre.
  float lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
  for (size_t i = 0; i < model.vertices.size(); ++i) {
    for (int k = 0; k < 3; ++k) {
      const float p = model.vertices[i].position[k];
      // The first vertex replaces the starting zeros, so a model lying away from the origin does
      // not get a box stretched to reach it. Without vertices the box stays a point at the origin.
      lo[k] = i == 0 || p < lo[k] ? p : lo[k];
      hi[k] = i == 0 || p > hi[k] ? p : hi[k];
    }
  }
  float radius = 0;
  for (int k = 0; k < 3; ++k) {
    PutFloat(out, (lo[k] + hi[k]) / 2);
    // Adds up the squared diagonal of the box; half its root is the radius, which reaches the
    // corners and so holds every vertex. A box of 6 by 8 by 0 gives 100, and a radius of 5.
    radius += (hi[k] - lo[k]) * (hi[k] - lo[k]);
  }
  PutFloat(out, std::sqrt(radius) / 2);
  Put32(out, 1);
  Put32(out, model.normals ? 1 : 0);
  for (const ModelVertex& v : model.vertices) {
    for (float p : v.position) PutFloat(out, p);
  }
  if (model.normals) {
    for (const ModelVertex& v : model.vertices) {
      for (float n : v.normal) PutFloat(out, n);
    }
  }
  Close(out, data);

  const size_t list = Open(out, kChunkMaterialList);
  const size_t count = Open(out, kChunkStruct);
  Put32(out, static_cast<uint32_t>(model.materials.size()));
  for (size_t m = 0; m < model.materials.size(); ++m) Put32(out, 0xFFFFFFFF);  // each its own, none shared
  Close(out, count);
  // Written in list order, because triangles and index lists name a material by its place here.
  for (const std::string& texture : model.materials) Material(out, texture);
  Close(out, list);

  const size_t extension = Open(out, kChunkExtension);
  BinMesh(out, model);
  Close(out, extension);
  Close(out, geometry);
}

}  // namespace

namespace DffWriter {

// Stops at the first fault and leaves error untouched when the model passes. A model without
// triangles passes; one with triangles but no materials fails at its first triangle.
bool Check(const Dff::Model& model, std::string& error) {
  if (model.vertices.empty() || model.vertices.size() >= kVertexLimit) {
    error = "a model holds 1 to 65535 vertices, not " + std::to_string(model.vertices.size());
    return false;
  }
  if (!model.normals) {
    error = "the model has no normals";
    return false;
  }
  for (const std::string& texture : model.materials) {
    if (texture.size() >= 32) {
      error = "the texture name \"" + texture + "\" does not fit in 31 characters";
      return false;
    }
  }
  for (size_t t = 0; t < model.triangles.size(); ++t) {
    const Dff::Triangle& tri = model.triangles[t];
    if (tri.material >= model.materials.size()) {
      error = "triangle " + std::to_string(t) + " names a material past the list";
      return false;
    }
    for (uint16_t v : tri.v) {
      if (v >= model.vertices.size()) {
        error = "triangle " + std::to_string(t) + " names a vertex past the list";
        return false;
      }
    }
  }
  return true;
}

void Write(const Dff::Model& model, std::vector<uint8_t>& out, Dff::Layout* layout) {
  // Earlier contents are dropped, so the offsets put in layout count from the start of the stream.
  out.clear();
  const size_t clump = Open(out, kChunkClump);
  const size_t counts = Open(out, kChunkStruct);
  Put32(out, 1);  // one atomic, no light, no camera
  Put32(out, 0);
  Put32(out, 0);
  Close(out, counts);
  FrameList(out);

  const size_t geometries = Open(out, kChunkGeometryList);
  const size_t count = Open(out, kChunkStruct);
  Put32(out, 1);
  Close(out, count);
  Geometry(out, model, layout);
  Close(out, geometries);

  const size_t atomic = Open(out, kChunkAtomic);
  const size_t data = Open(out, kChunkStruct);
  // The atomic refers to the frame and the geometry by index, and each list above holds just one.
  Put32(out, 0);  // frame
  Put32(out, 0);  // geometry
  Put32(out, 5);  // drawn and tested for collisions
  Put32(out, 0);
  Close(out, data);
  Empty(out, kChunkExtension);
  Close(out, atomic);
  Empty(out, kChunkExtension);
  Close(out, clump);
}

}  // namespace DffWriter
