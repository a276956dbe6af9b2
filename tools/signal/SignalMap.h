// The phone's signal map, made on the build machine from a readable description of where
// coverage is strong, weak or absent (resources/signal/coverage.txt), into the grid file
// "ostrelle-signal.bin" of the asset pack and a picture of each grid for people to look at.
// Only fixed numbers and double arithmetic in a fixed order go in, so a build makes the
// same bytes every time.
//
// The description, line by line ('#' starts a comment):
//   map west <x> north <y> cell <units> columns <n> rows <n>
//       the grids' frame: the west edge of column 0, the north edge of row 0, world units
//       per cell and the size; every grid of the file shares it.
//   grid <name>          starts a grid (at most 8 characters); its rules follow
//   copy <name>          repeats every rule of a grid described earlier
//   <kind> <place name> : <loss> fade <units> <shape>
//       one area. A loss is what the phone loses there: 0 the best signal, 255 none.
//       Inside the shape the loss holds; over `fade` units beyond its edge it blends into
//       whatever lies around. The kind says how it meets what earlier rules made:
//         base    the loss everywhere, before any other rule (its shape is `everywhere`)
//         weak    lays its loss over what is there (countryside, hills, desert, water)
//         absent  only ever makes the signal worse (remote pockets)
//         strong  only ever makes it better (cities and towns: the masts)
//       Shapes: `everywhere`, `circle <x> <y> <radius>`, `rect <x0> <y0> <x1> <y1>`,
//       `poly <x> <y> <x> <y> ...` (at least three corners), in world coordinates.
//   label <text> at <x> <y>   a name written on the pictures
//
// Index
//   [SECTION] The map
//   [SECTION] Reading the description
//   [SECTION] The grid file and the pictures
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace SignalMap {

// [SECTION] The map
struct Grid {
  std::string name;
  std::vector<uint8_t> cells;  // columns x rows, row 0 northmost, each row west to east
};

struct Label {
  std::string text;
  double x = 0.0, y = 0.0;
};

struct Map {
  int32_t west = 0, north = 0, cell = 1, columns = 0, rows = 0;
  std::vector<Grid> grids;  // in the order described
  std::vector<Label> labels;
};

// [SECTION] Reading the description
// Reads a description and computes every grid at its cell centres. False, with the line
// number and the reason in error, for anything it does not understand.
bool Build(const std::string& description, Map& map, std::string& error);

// [SECTION] The grid file and the pictures
// The whole "OSIG" version 1 file of the map's grids, in their order.
std::vector<uint8_t> FileBytes(const Map& map);

// A PNG of one grid: each cell coloured by the bars the phone shows there on foot in calm
// air, with a line every 1000 world units and the map's labels.
bool WritePicture(const Map& map, const Grid& grid, const std::string& path, std::string& error);

// Reads the description at descriptionPath, writes the grid file at outPath and, when
// picturesFolder is not empty, "signal-<grid>.png" there for each grid. False, with the
// reason, on any failure.
bool WriteAll(const std::string& descriptionPath, const std::string& outPath, const std::string& picturesFolder,
              std::string& error);

}  // namespace SignalMap
