// The radar's own tile set: an invented town, made on the build machine from its readable
// description (resources/tiles/town.txt, whose head explains the lines) into a ".r3g" mesh
// and a ".r3a" texture per tile, and a picture of the whole town for people to look at.
// Heights, light and lots come from integer hashes and double arithmetic in a fixed order
// (no library randomness or trigonometry), so a build makes the same bytes every time.
//
// What each tile holds: a grid of hilly ground with the sun's light baked into its vertex
// colours; streets, water, roofs and the landmark painted into the texture with u east and
// v south (row 0 is the tile's north edge); a mark in each corner of the texture; each
// building a box of its own group with its bounds, the tallest of the tile flagged to fade.
//
// Index
//   [SECTION] The town
//   [SECTION] Reading the description
//   [SECTION] The tiles
//   [SECTION] Files and picture
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tools/tiles/TileWriter.h"

namespace TownTiles {

// [SECTION] The town
constexpr double kTileSize = 512.0;
// Corner marks: the texture's north-west, north-east, south-west and south-east corners.
constexpr uint32_t kMarkNorthWest = 0xFFFF0000;
constexpr uint32_t kMarkNorthEast = 0xFF00FF00;
constexpr uint32_t kMarkSouthWest = 0xFF0000FF;
constexpr uint32_t kMarkSouthEast = 0xFFFFFF00;
constexpr uint32_t kLandmark = 0xFFFF00FF;
constexpr uint32_t kLandmarkRing = 0xFFFFFFFF;
constexpr uint32_t kStreet = 0xFF4E5257;
constexpr uint32_t kWater = 0xFF3B6FA8;

struct Point {
  double x, y;
};

struct Street {
  std::string name;
  double width = 0;
  std::vector<Point> points;
};

struct Water {
  std::string name;
  std::vector<Point> outline;
};

struct Building {
  std::string name;
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0, height = 0;
};

struct Landmark {
  std::string name;
  double x = 0, y = 0, radius = 0;
};

using Key = std::pair<int32_t, int32_t>;  // (x, y) of a tile

struct Town {
  int32_t west = 0, east = 0, south = 0, north = 0;
  uint32_t texels = 256;
  uint32_t cells = 32;
  double hillHeight = 0, hillWavelength = 1;
  uint32_t hillSeed = 0;
  double sun[3] = {0, 0, 1};  // normalised when read
  std::set<Key> singleList;
  std::map<Key, uint32_t> textureWidth;
  std::set<Key> noTexture;
  std::vector<Water> water;
  std::vector<Street> streets;
  std::vector<Building> buildings;  // the districts' lots among them, in description order
  std::vector<Landmark> landmarks;
};

// [SECTION] Reading the description
// False, with the line number and the reason in error, for anything not understood.
bool Read(const std::string& text, Town& town, std::string& error);

// [SECTION] The tiles
struct Tile {
  int32_t x = 0, y = 0;
  bool singleList = false;
  bool hasTexture = true;
  TileWriter::Mesh mesh;  // group 0 the ground, then one group per building
  TileWriter::Texture texture;
};

// The ground's height at a world point.
double GroundHeight(const Town& town, double x, double y);
// The baked light of a surface with that normal, as an opaque grey ARGB colour.
uint32_t Light(const Town& town, double nx, double ny, double nz);
Tile MakeTile(const Town& town, int32_t x, int32_t y);
// Every tile, south to north and west to east.
std::vector<Tile> MakeAll(const Town& town);
// "x_y.r3g" / "x_y.r3a".
std::string FileName(int32_t x, int32_t y, const char* extension);

// [SECTION] Files and picture
// The whole town from above: each tile's texture shaded by the ground's light, tile edges
// and names; a tile without texture shows crossed out.
bool WritePicture(const Town& town, const std::vector<Tile>& tiles, const std::string& path, std::string& error);
// Reads the description, writes every tile's files into outFolder (removing tile files
// already there) and, when picturePath is not empty, the picture. False, with the reason.
bool WriteAll(const std::string& descriptionPath, const std::string& outFolder, const std::string& picturePath,
              std::string& error);

}  // namespace TownTiles
