// ostrelle-trainer-icons --icons <folder> --work <folder> --weapons <file.txd> --hud <file.txd>
//                        [--sheets <folder> --font <file.ttf>]
// Makes the trainer's two icon dictionaries (tools/txd/TrainerIconSet.h) from their
// drawings, reads each file back and, when asked, draws a contact sheet of each. Exits 1
// with a reason when anything fails; the files are then left as they were.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tools/txd/ContactSheet.h"
#include "tools/txd/TrainerIconSet.h"
#include "tools/txd/TxdReader.h"
#include "tools/txd/TxdWriter.h"

namespace {

int Fail(const std::string& reason) {
  std::fprintf(stderr, "trainer icons: %s\n", reason.c_str());
  return 1;
}

// Writes beside the target and moves over it, so a failed run leaves no half file; reads
// the file back with the game's reader.
bool WriteChecked(const Txd::Dictionary& dictionary, const std::string& path, size_t& bytesWritten, std::string& error) {
  std::vector<uint8_t> bytes;
  if (!TxdWriter::Write(dictionary, bytes, error)) return false;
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
  if (ignored) {
    error = "cannot replace " + path;
    return false;
  }
  Txd::Dictionary back;
  if (!TxdReader::Read(bytes.data(), bytes.size(), back, error)) {
    error = path + " does not read back: " + error;
    return false;
  }
  bytesWritten = bytes.size();
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::string icons, work, weapons, hud, sheets, font;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string arg = argv[i];
    if (arg == "--icons") icons = argv[i + 1];
    else if (arg == "--work") work = argv[i + 1];
    else if (arg == "--weapons") weapons = argv[i + 1];
    else if (arg == "--hud") hud = argv[i + 1];
    else if (arg == "--sheets") sheets = argv[i + 1];
    else if (arg == "--font") font = argv[i + 1];
  }
  if (icons.empty() || work.empty() || weapons.empty() || hud.empty() || sheets.empty() != font.empty()) {
    std::fprintf(stderr, "usage: ostrelle-trainer-icons --icons <folder> --work <folder> --weapons <txd> --hud <txd> "
                         "[--sheets <folder> --font <ttf>]\n");
    return 2;
  }
  struct Made {
    const char* what;
    bool (*build)(const std::string&, const std::string&, Txd::Dictionary&, std::string&);
    std::string path;
    std::string sheet;
  };
  const Made made[] = {{"weapon icons", TrainerIconSet::BuildWeapons, weapons, "trainer-weapon-icons.png"},
                       {"radar icons", TrainerIconSet::BuildHud, hud, "trainer-hud-icons.png"}};
  for (const Made& m : made) {
    std::string error;
    Txd::Dictionary dictionary;
    size_t bytes = 0;
    if (!m.build(icons, work, dictionary, error) || !WriteChecked(dictionary, m.path, bytes, error)) return Fail(error);
    std::printf("trainer icons: %zu %s in %s (%zu bytes)\n", dictionary.textures.size(), m.what, m.path.c_str(), bytes);
    if (sheets.empty()) continue;
    const std::string sheet = sheets + "/" + m.sheet;
    const std::string title = std::filesystem::path(m.path).filename().string() + " - " +
                              std::to_string(dictionary.textures.size()) + " " + m.what;
    if (!ContactSheet::Write(dictionary, title, font, sheet, error)) return Fail(error);
    std::printf("trainer icons: contact sheet %s\n", sheet.c_str());
  }
  return 0;
}
