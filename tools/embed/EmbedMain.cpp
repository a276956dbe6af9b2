// ostrelle-embed: data the plug-in carries in its own code, written as a C++ source at
// build time. Two kinds:
//   --alpha SVG --size N --work PNG   the SVG rendered at N x N (rsvg-convert); its alpha
//                                     channel, row by row from the top, as N * N bytes
//   --text FILE                       the file's bytes as they are, with their count
// Either way --symbol NAME (inside namespace radar3d::Embedded) and --out FILE.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "tools/txd/SpriteTextures.h"

namespace {

bool WriteArray(const std::string& out, const std::string& symbol, const std::string& type,
                const std::vector<uint8_t>& bytes, const std::string& source, bool withSize) {
  std::ostringstream text;
  text << "// Made at build time by ostrelle-embed from " << source << ".\n"
       << "#include \"radar3d/embedded/Embedded.h\"\n\nnamespace radar3d::Embedded {\n\n"
       << "const " << type << " " << symbol << "[" << (withSize ? bytes.size() + 1 : bytes.size()) << "] = {";
  for (size_t i = 0; i < bytes.size(); ++i) {
    // char is signed here: a byte above 127 is written as the negative number it holds.
    const int value = withSize ? static_cast<int>(static_cast<int8_t>(bytes[i])) : static_cast<int>(bytes[i]);
    text << (i % 24 == 0 ? "\n    " : " ") << value << ",";
  }
  if (withSize) text << "\n    0,";
  text << "\n};\n";
  if (withSize) text << "const uint32_t " << symbol << "Size = " << bytes.size() << ";\n";
  text << "\n}  // namespace radar3d::Embedded\n";
  std::ofstream file(out, std::ios::binary);
  file << text.str();
  return static_cast<bool>(file);
}

}  // namespace

int main(int argc, char** argv) {
  std::string alpha, text, work, symbol, out;
  uint32_t size = 0;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string key = argv[i], value = argv[i + 1];
    if (key == "--alpha") alpha = value;
    else if (key == "--text") text = value;
    else if (key == "--work") work = value;
    else if (key == "--symbol") symbol = value;
    else if (key == "--out") out = value;
    else if (key == "--size") size = static_cast<uint32_t>(std::stoul(value));
  }
  if (symbol.empty() || out.empty() || alpha.empty() == text.empty()) {
    std::fprintf(stderr, "usage: ostrelle-embed (--alpha SVG --size N --work PNG | --text FILE) --symbol NAME --out FILE\n");
    return 2;
  }
  std::vector<uint8_t> bytes;
  if (!alpha.empty()) {
    std::vector<uint32_t> pixels;
    std::string error;
    if (size == 0 || work.empty() || !SpriteTextures::RenderSvg(alpha, work, size, size, pixels, error)) {
      std::fprintf(stderr, "ostrelle-embed: %s\n", error.empty() ? "--size and --work are needed" : error.c_str());
      return 1;
    }
    for (uint32_t pixel : pixels) bytes.push_back(static_cast<uint8_t>(pixel >> 24));
  } else {
    std::ifstream file(text, std::ios::binary);
    if (!file) {
      std::fprintf(stderr, "ostrelle-embed: cannot read %s\n", text.c_str());
      return 1;
    }
    bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }
  const bool isText = !text.empty();
  if (!WriteArray(out, symbol, isText ? "char" : "uint8_t", bytes, isText ? text : alpha, isText)) {
    std::fprintf(stderr, "ostrelle-embed: cannot write %s\n", out.c_str());
    return 1;
  }
  return 0;
}
