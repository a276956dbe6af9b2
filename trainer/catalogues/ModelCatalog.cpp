#include "trainer/catalogues/ModelCatalog.h"

#include <algorithm>
#include <string_view>

#include "host/HostTable.h"
#include "host/Log.h"
#include "host/Platform.h"
#include "host/Text.h"
#include "trainer/catalogues/GameFiles.h"

namespace {

// An id is digits only, and must name a model slot the game has: a longer or larger
// number would otherwise wrap into some other model when it reaches the spawner.
bool ParseModelId(std::string_view text, int32_t& id) {
  if (text.empty()) return false;
  int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
    if (value >= HostAddress::ModelInfoCount) return false;
  }
  id = static_cast<int32_t>(value);
  return true;
}

struct ReadResult {
  bool opened = false;
  unsigned refused = 0;  // lines of the section that name no usable model
};

ReadResult ReadSection(FILE* file, std::string_view keyword, bool skipPlayer, std::vector<ModelEntry>& out) {
  ReadResult result;
  result.opened = true;
  bool inSection = false;
  std::string raw;
  while (GameFiles::ReadLine(file, raw)) {
    const std::string_view line = Text::Trim(raw, Text::kBlanksAndLineEnds);
    if (line.empty() || line[0] == '#') continue;
    if (!inSection) {
      inSection = line == keyword;
      continue;
    }
    if (line == "end") break;  // only the first section counts, as in the game's own reader
    const size_t comma = line.find(',');
    if (comma == std::string_view::npos) continue;
    const std::string_view idText = Text::Trim(line.substr(0, comma), Text::kBlanksAndLineEnds);
    std::string_view name = line.substr(comma + 1);
    name = Text::Trim(name.substr(0, name.find(',')), Text::kBlanksAndLineEnds);
    int32_t id = 0;
    if (name.empty() || !ParseModelId(idText, id)) {
      ++result.refused;
      continue;
    }
    if (skipPlayer && id == 0) continue;  // the file's player entry; CJ is added on his own
    out.push_back({id, std::string(name)});
  }
  return result;
}

}  // namespace

namespace ModelCatalog {

std::vector<ModelEntry> Load(ModelKind kind, const std::string& path) {
  const bool peds = kind == ModelKind::Peds;
  std::vector<ModelEntry> list;
  if (peds) list.push_back({0, "CJ"});
  ReadResult result;
  if (FILE* file = Platform::OpenFile(path, "r")) {
    result = ReadSection(file, peds ? "peds" : "cars", peds, list);
    std::fclose(file);
  }
  // Positions in this list are what the trainer exports hand out, so equal names must not
  // be left in whatever order the sort happens to leave them.
  std::stable_sort(list.begin(), list.end(), [](const ModelEntry& a, const ModelEntry& b) {
    if (a.name != b.name) return a.name < b.name;
    return a.id < b.id;
  });
  const char* what = peds ? "Ped catalogue" : "Vehicle catalogue";
  if (result.opened) {
    Log::Print("%s: %u models from %s (refused lines: %u)", what, static_cast<unsigned>(list.size()), path.c_str(),
               result.refused);
  } else {
    Log::Print("%s: %u models - cannot open %s", what, static_cast<unsigned>(list.size()), path.c_str());
  }
  return list;
}

const std::vector<ModelEntry>& Peds() {
  static const std::vector<ModelEntry> list = Load(ModelKind::Peds, GameFiles::Path("data\\peds.ide"));
  return list;
}

const std::vector<ModelEntry>& Vehicles() {
  static const std::vector<ModelEntry> list = Load(ModelKind::Vehicles, GameFiles::Path("data\\vehicles.ide"));
  return list;
}

}  // namespace ModelCatalog
