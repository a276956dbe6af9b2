// ostrelle-txd --svg <folder> --work <folder> --out <file.txd> [--sheet <file.png> --font <file.ttf>]
//              [--only <name>,<name>...]
// Renders every sprite of the phone's list from its SVG source, packs them into the texture
// dictionary the game loads, reads the file back and, when asked, draws the contact sheet
// of what it read; with --only, just the sprites named (the Windows tests' handset). Exits
// 1 with a reason when anything fails; the dictionary is then left as it was.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/txd/ContactSheet.h"
#include "tools/txd/SpriteTextures.h"
#include "tools/txd/TxdReader.h"
#include "tools/txd/TxdWriter.h"

namespace {

int Fail(const std::string& reason) {
  std::fprintf(stderr, "txd: %s\n", reason.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::string svg, work, out, sheet, font;
  std::vector<std::string> only;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string arg = argv[i];
    if (arg == "--svg") svg = argv[i + 1];
    else if (arg == "--work") work = argv[i + 1];
    else if (arg == "--out") out = argv[i + 1];
    else if (arg == "--sheet") sheet = argv[i + 1];
    else if (arg == "--font") font = argv[i + 1];
    else if (arg == "--only") {
      std::stringstream names(argv[i + 1]);
      for (std::string name; std::getline(names, name, ',');) only.push_back(name);
    }
  }
  if (svg.empty() || work.empty() || out.empty() || sheet.empty() != font.empty()) {
    std::fprintf(stderr, "usage: ostrelle-txd --svg <folder> --work <folder> --out <file.txd> [--sheet <png> --font <ttf>] [--only <names>]\n");
    return 2;
  }
  std::string error;
  Txd::Dictionary dictionary;
  std::vector<uint8_t> bytes;
  if (!SpriteTextures::BuildAll(svg, work, dictionary, error, only) || !TxdWriter::Write(dictionary, bytes, error)) return Fail(error);

  // Written beside the target and moved over it, so a failed run leaves no half file.
  std::error_code ignored;
  std::filesystem::create_directories(std::filesystem::path(out).parent_path(), ignored);
  const std::string part = out + ".part";
  {
    std::ofstream file(part, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!file.flush()) return Fail("cannot write " + part);
  }
  std::filesystem::rename(part, out, ignored);
  if (ignored) return Fail("cannot replace " + out);

  Txd::Dictionary back;
  if (!TxdReader::Read(bytes.data(), bytes.size(), back, error)) return Fail("the dictionary does not read back: " + error);
  std::printf("txd: %zu sprites in %s (%zu bytes)\n", back.textures.size(), out.c_str(), bytes.size());
  if (!sheet.empty()) {
    std::filesystem::create_directories(std::filesystem::path(sheet).parent_path(), ignored);
    const std::string title = std::filesystem::path(out).filename().string() + " - " +
                              std::to_string(back.textures.size()) + " sprites, " + std::to_string(bytes.size()) +
                              " bytes";
    if (!ContactSheet::Write(back, title, font, sheet, error)) return Fail(error);
    std::printf("txd: contact sheet %s\n", sheet.c_str());
  }
  return 0;
}
