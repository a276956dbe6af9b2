// Every clothing item the game's clothes shops sell: the Clothes section of the game's
// "data\shopping.dat", in file order.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct ClothesItem {
  std::string texture;   // 1 to 31 letters, digits or "_"
  std::string labelKey;  // the key of its in-game name in the game's text table; same rule
  std::string model;     // same rule
  int32_t bodyPart;      // the game's clothes body part: 0, 2, 3 or 13 to 17
};

namespace ClothesCatalog {

constexpr size_t kMaxItems = 4096;
constexpr size_t kMaxNameLength = 31;

// The catalogue, read from the game's file on the first call (a file that cannot be read
// gives an empty one) with one log line, and kept for the run.
const std::vector<ClothesItem>& Get();

// The items of the Clothes section of an open shopping file.
std::vector<ClothesItem> Read(FILE* file);

}  // namespace ClothesCatalog
