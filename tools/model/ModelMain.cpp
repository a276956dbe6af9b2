// ostrelle-model --svg <folder> --work <folder> --dff <file.dff> --txd <file.txd>
//                [--sheet <file.png> --font <file.ttf>]
// Builds the 3D handset, writes its model and its texture dictionary, and reads both back
// the way the plug-in reads them (the model through the renderer's own reader, with the side
// controls moved and measured); when asked, draws the contact sheet of the textures. Exits 1
// with a reason when anything fails; the files are then left as they were.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "phone/shell/Phone3DGeometry.h"
#include "tools/model/DffWriter.h"
#include "tools/model/HandsetModel.h"
#include "tools/txd/ContactSheet.h"
#include "tools/txd/TxdReader.h"
#include "tools/txd/TxdWriter.h"

namespace {

int Fail(const std::string& reason) {
  std::fprintf(stderr, "model: %s\n", reason.c_str());
  return 1;
}

// Written beside the target and moved over it, so a failed run leaves no half file.
bool Replace(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error) {
  std::error_code ignored;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
  const std::string part = path + ".part";
  {
    std::ofstream file(part, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!file.flush()) {
      error = "cannot write " + part;
      return false;
    }
  }
  std::filesystem::rename(part, path, ignored);
  if (ignored) error = "cannot replace " + path;
  return !ignored;
}

}  // namespace

int main(int argc, char** argv) {
  std::string svg, work, dff, txd, sheet, font;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string arg = argv[i];
    if (arg == "--svg") svg = argv[i + 1];
    else if (arg == "--work") work = argv[i + 1];
    else if (arg == "--dff") dff = argv[i + 1];
    else if (arg == "--txd") txd = argv[i + 1];
    else if (arg == "--sheet") sheet = argv[i + 1];
    else if (arg == "--font") font = argv[i + 1];
  }
  if (svg.empty() || work.empty() || dff.empty() || txd.empty() || sheet.empty() != font.empty()) {
    std::fprintf(stderr, "usage: ostrelle-model --svg <folder> --work <folder> --dff <file> --txd <file> [--sheet <png> --font <ttf>]\n");
    return 2;
  }
  std::string error;
  const Dff::Model model = HandsetModel::Build();
  if (!DffWriter::Check(model, error)) return Fail(error);
  std::vector<uint8_t> modelBytes;
  DffWriter::Write(model, modelBytes);
  Phone3DRenderer::ModelMesh mesh;
  const Phone3DRenderer::GeometryFault fault = Phone3DRenderer::ParseGeometry(modelBytes.data(), modelBytes.size(), mesh);
  if (fault != Phone3DRenderer::GeometryFault::None) {
    return Fail(std::string("the model does not read back: ") + Phone3DRenderer::Describe(fault));
  }
  Phone3DRenderer::RelocateSideControls(mesh);
  Phone3DRenderer::ModelMeasures measures;
  if (!Phone3DRenderer::Measure(mesh, measures)) return Fail("the model reads back without a display");

  Txd::Dictionary dictionary;
  std::vector<uint8_t> textureBytes;
  if (!HandsetModel::BuildTextures(svg, work, dictionary, error) || !TxdWriter::Write(dictionary, textureBytes, error)) {
    return Fail(error);
  }
  Txd::Dictionary back;
  if (!TxdReader::Read(textureBytes.data(), textureBytes.size(), back, error)) {
    return Fail("the dictionary does not read back: " + error);
  }
  if (!Replace(dff, modelBytes, error) || !Replace(txd, textureBytes, error)) return Fail(error);
  std::printf("model: %zu vertices, %zu triangles (%zu on the side controls), display %.1f wide, in %s (%zu bytes)\n",
              mesh.vertices.size(), model.triangles.size(), mesh.slots[Phone3DRenderer::kButton].size() / 3,
              measures.screenWidth, dff.c_str(), modelBytes.size());
  std::printf("model: %zu textures in %s (%zu bytes)\n", back.textures.size(), txd.c_str(), textureBytes.size());
  if (!sheet.empty()) {
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(sheet).parent_path(), ignored);
    const std::string title = std::filesystem::path(txd).filename().string() + " - " +
                              std::to_string(back.textures.size()) + " textures of the 3D handset";
    if (!ContactSheet::Write(back, title, font, sheet, error)) return Fail(error);
    std::printf("model: contact sheet %s\n", sheet.c_str());
  }
  return 0;
}
