// The game's shopping file as the clothes catalogue reads it. Every item kept has three
// names of 1 to 31 letters, digits or "_" and a body part the trainer offers, and there
// are never more than 4096.
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "trainer/catalogues/ClothesCatalog.h"

namespace {

bool IsName(const std::string& name) {
  if (name.empty() || name.size() > 31) return false;
  for (const char c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FILE* file = std::fopen(fuzz::WriteInput("shopping.dat", data, size).c_str(), "r");
  const std::vector<ClothesItem> items = ClothesCatalog::Read(file);
  std::fclose(file);
  fuzz::Require(items.size() <= 4096, "at most 4096 items");
  for (const ClothesItem& item : items) {
    const int32_t part = item.bodyPart;
    fuzz::Require(IsName(item.texture) && IsName(item.labelKey) && IsName(item.model),
                  "an item's names are 1 to 31 letters, digits or underscores");
    fuzz::Require(part == 0 || part == 2 || part == 3 || (part >= 13 && part <= 17), "an item's body part is offered");
  }
  return 0;
}
