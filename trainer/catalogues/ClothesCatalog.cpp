/*
 * Reads the game's shopping data into a list of wearable clothes. Read goes through the file line
 * by line, tracks whether it is inside the clothes section, and keeps the rows whose names and
 * body part pass the checks. Get runs it once, on first use, and hands out the same list from then
 * on.
 */
#include "trainer/catalogues/ClothesCatalog.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <sstream>

#include "host/Log.h"
#include "host/Platform.h"
#include "trainer/catalogues/GameFiles.h"

namespace ClothesCatalog {
namespace {

bool IsName(const std::string& word) {
  if (word.empty() || word.size() > kMaxNameLength) return false;
  for (const char c : word) {
    // The cast matters: isalnum is undefined for negative values, which a plain char can hold for
    // bytes above 127.
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
  }
  return true;
}

// A body part the trainer offers: tops 0, trousers 2, shoes 3, and 13 to 17 (necklaces,
// watches, glasses, hats, outfits). The others are CJ's body (head, hair, tattoos...).
bool IsWearablePart(long part) { return part == 0 || part == 2 || part == 3 || (part >= 13 && part <= 17); }

// The whole word as a decimal integer.
bool ReadInteger(const std::string& word, long& value) {
  if (word.empty()) return false;
  char* end = nullptr;
  // strtol reports overflow only through errno and never resets it. The end check refuses a word
  // such as "12x", where parsing stops at the x.
  errno = 0;
  value = std::strtol(word.c_str(), &end, 10);
  return errno == 0 && *end == '\0';
}

}  // namespace

std::vector<ClothesItem> Read(FILE* file) {
  std::vector<ClothesItem> items;
  bool inSection = false;
  std::string line;
  while (GameFiles::ReadLine(file, line)) {
    // Without a '#' find returns npos and substr keeps the whole line.
    line = line.substr(0, line.find('#'));
    for (char& c : line) {
      if (c == ',') c = ' ';
    }
    std::istringstream words(line);
    std::string first;
    if (!(words >> first)) continue;
    if (first == "section") {
      std::string name;
      words >> name;
      // Any other section name, or none, also ends the clothes section, even without an "end"
      // line.
      inSection = name == "Clothes" || name == "clothes";
      continue;
    }
    if (first == "end") {
      inSection = false;
      continue;
    }
    if (!inSection) continue;
    ClothesItem item;
    item.texture = first;
    std::string part;
    long bodyPart = 0;
    // A row needs four words: texture, label key, model and body part. Further words are ignored,
    // and a bad row is skipped without ending the read.
    if (!(words >> item.labelKey >> item.model >> part) || !ReadInteger(part, bodyPart)) continue;
    if (!IsName(item.texture) || !IsName(item.labelKey) || !IsName(item.model) || !IsWearablePart(bodyPart)) continue;
    if (items.size() >= kMaxItems) continue;
    item.bodyPart = static_cast<int32_t>(bodyPart);
    items.push_back(std::move(item));
  }
  return items;
}

// A file that cannot be opened leaves an empty list for the rest of the run, as the static is
// filled only once.
const std::vector<ClothesItem>& Get() {
  static const std::vector<ClothesItem> items = [] {
    const std::string path = GameFiles::Path("data\\shopping.dat");
    FILE* file = Platform::OpenFile(path, "r");
    if (!file) {
      Log::Print("Clothes catalogue: 0 items - cannot open %s", path.c_str());
      return std::vector<ClothesItem>{};
    }
    std::vector<ClothesItem> read = Read(file);
    std::fclose(file);
    Log::Print("Clothes catalogue: %u items from %s", static_cast<unsigned>(read.size()), path.c_str());
    return read;
  }();
  return items;
}

}  // namespace ClothesCatalog
