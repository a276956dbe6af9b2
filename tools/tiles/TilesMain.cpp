// ostrelle-tiles --description <town.txt> --out <folder> [--picture <png>]
// Makes the radar's own tile set from the town's description: a ".r3g" and (mostly) a
// ".r3a" per tile in the folder, and a picture of the town when asked. Exits 1 when the
// description is wrong or a file cannot be written.
#include <cstdio>
#include <string>

#include "tools/tiles/TownTiles.h"

int main(int argc, char** argv) {
  std::string description, out, picture;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    if (option == "--description") description = argv[i + 1];
    if (option == "--out") out = argv[i + 1];
    if (option == "--picture") picture = argv[i + 1];
  }
  if (description.empty() || out.empty()) {
    std::fprintf(stderr, "usage: ostrelle-tiles --description <file> --out <folder> [--picture <png>]\n");
    return 2;
  }
  std::string error;
  if (!TownTiles::WriteAll(description, out, picture, error)) {
    std::fprintf(stderr, "tiles: %s\n", error.c_str());
    return 1;
  }
  std::printf("tiles: %s\n", out.c_str());
  if (!picture.empty()) std::printf("tiles: picture %s\n", picture.c_str());
  return 0;
}
