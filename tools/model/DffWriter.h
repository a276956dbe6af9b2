// Writes a RenderWare clump stream of one framed atomic with one geometry, in the form San
// Andreas loads models ("ostrelle-phone-model.dff"), every chunk stamped with the game's
// library version:
//
//   Clump 0x10
//     Struct              atomic, light and camera counts
//     FrameList 0x0E      Struct (one frame at the origin), Extension
//     GeometryList 0x1A   Struct (1), then
//       Geometry 0x0F     Struct: format flags, triangle, vertex and morph target counts,
//                         texture coordinates, triangles (vertex 2, vertex 1, material,
//                         vertex 3), the morph target's sphere, positions and normals
//         MaterialList    Struct (count, -1 each), then per material
//           Material 0x07 Struct (colour, textured), Texture 0x06 (Struct, name, mask), Extension
//         Extension       the triangles again per material (the game's bin mesh)
//     Atomic 0x14         Struct (frame 0, geometry 0), Extension
//     Extension
//
// The writer writes what it is given: Check says whether a model is one the game and the
// plug-in can take, so that tests can write the broken ones too.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "phone/shell/Phone3DGeometry.h"

namespace Dff {

// RenderWare 3.6.0.3, San Andreas's library, in the stamp's packed form.
constexpr uint32_t kLibraryStamp = 0x1803FFFF;

struct Triangle {
  uint16_t v[3];  // drawn in this order
  uint16_t material;
};

struct Model {
  std::vector<std::string> materials;  // each material's texture name
  std::vector<Phone3DRenderer::ModelVertex> vertices;
  std::vector<Triangle> triangles;
  bool normals = true;  // false: written without normals (a model the plug-in refuses)
};

// Where the geometry lies in the written stream.
struct Layout {
  uint64_t geometry = 0;      // the geometry chunk's header
  uint64_t geometryData = 0;  // its struct's body: flags, triangle, vertex and morph counts
};

}  // namespace Dff

namespace DffWriter {

// False, with a reason, for a model the format or the plug-in cannot take: no vertices or
// more than 65535, a triangle naming a vertex or a material past the lists, a texture name
// of 32 characters or more, no normals.
bool Check(const Dff::Model& model, std::string& error);
// The whole stream, as given.
void Write(const Dff::Model& model, std::vector<uint8_t>& out, Dff::Layout* layout = nullptr);

}  // namespace DffWriter
