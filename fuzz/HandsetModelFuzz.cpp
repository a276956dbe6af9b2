// The 3D handset's model file ("ostrelle-phone-model.dff") as the renderer reads it: a clump
// stream refused with a named fault and nothing kept, or a mesh whose every triangle names a
// vertex it has, before and after the side controls are moved and the model is measured.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "phone/shell/Phone3DGeometry.h"

namespace {

using Phone3DRenderer::ModelMesh;

bool WholeTriangles(const ModelMesh& mesh) {
  for (const std::vector<uint16_t>& slot : mesh.slots) {
    if (slot.size() % 3 != 0) return false;
    for (const uint16_t index : slot) {
      if (index >= mesh.vertices.size()) return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ModelMesh mesh;
  std::vector<std::string> textures;
  const Phone3DRenderer::GeometryFault fault = Phone3DRenderer::ParseGeometry(data, size, mesh, &textures);
  if (fault != Phone3DRenderer::GeometryFault::None) {
    bool empty = mesh.vertices.empty();
    for (const std::vector<uint16_t>& slot : mesh.slots) empty = empty && slot.empty();
    fuzz::Require(empty, "a refused model hands back no mesh");
    fuzz::Require(Phone3DRenderer::Describe(fault) != nullptr, "every fault has its words");
    return 0;
  }
  fuzz::Require(!mesh.vertices.empty() && mesh.vertices.size() <= 65535, "a model has vertices that 16 bits name");
  fuzz::Require(WholeTriangles(mesh), "a read model's triangles name its own vertices");
  Phone3DRenderer::RelocateSideControls(mesh);
  fuzz::Require(WholeTriangles(mesh), "moving the side controls keeps every triangle whole");
  Phone3DRenderer::ModelMeasures measures;
  Phone3DRenderer::Measure(mesh, measures);
  return 0;
}
