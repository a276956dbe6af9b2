/*
 * Turns a town's text description into a mesh and, unless told otherwise, a texture for each tile
 * of its frame, and writes them as files. WriteAll drives it: Read fills a Town and places
 * district buildings last, MakeAll calls MakeTile over the frame, and the results are saved before
 * an optional picture is painted from the same tiles. Ground heights, open lots and roof colours
 * come from an integer hash of coordinates and seeds, so the same description gives the same town.
 * Ground height depends on the world position and not on the tile, which lets neighbouring tiles
 * meet.
 */
#include "tools/tiles/TownTiles.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb_image_write.h>

namespace TownTiles {
namespace {

// [SECTION] Numbers that must come out alike on every build

uint32_t Hash(uint32_t a, uint32_t b, uint32_t c) {
  // Unsigned arithmetic wraps by definition, so the mix is the same on every machine. The shifts
  // carry high bits down into the low ones, which are those Unit keeps.
  uint32_t h = a * 0x8DA6B343u ^ b * 0xD8163841u ^ c * 0xCB1AB31Fu;
  h ^= h >> 13;
  h *= 0x85EBCA6Bu;
  h ^= h >> 16;
  h *= 0xC2B2AE35u;
  h ^= h >> 15;
  return h;
}

// Keeps the low 24 bits and divides by 2^24, giving 0 up to but not including 1: 0x800000 gives
// 0.5.
double Unit(uint32_t h) { return (h & 0xFFFFFF) / 16777216.0; }

// Value noise in 0..1: lattice values from the hash, blended with a smooth step.
double Noise(double x, double y, uint32_t seed) {
  const double fx = std::floor(x), fy = std::floor(y);
  // Going through int32_t makes a negative cell well defined, and ix + 1 wraps from 0xFFFFFFFF to
  // 0, so cells -1 and 0 share their lattice line and the noise is continuous across the origin.
  const auto ix = static_cast<uint32_t>(static_cast<int32_t>(fx));
  const auto iy = static_cast<uint32_t>(static_cast<int32_t>(fy));
  const double tx = x - fx, ty = y - fy;
  // The smooth step has no slope at 0 and 1, so cells join without a crease; tx = 0.25 becomes
  // 0.15625.
  const double sx = tx * tx * (3 - 2 * tx), sy = ty * ty * (3 - 2 * ty);
  const double a = Unit(Hash(ix, iy, seed)), b = Unit(Hash(ix + 1, iy, seed));
  const double c = Unit(Hash(ix, iy + 1, seed)), d = Unit(Hash(ix + 1, iy + 1, seed));
  const double south = a + (b - a) * sx, north = c + (d - c) * sx;
  return south + (north - south) * sy;
}

// floor and not a plain cast: -1 belongs to tile -1, where truncation would put it in tile 0. A
// coordinate on an edge belongs to the tile east or north of it.
int32_t TileOf(double coordinate) { return static_cast<int32_t>(std::floor(coordinate / kTileSize)); }

// [SECTION] Shapes

double SegmentDistance(const Point& p, const Point& a, const Point& b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double length2 = dx * dx + dy * dy;
  double t = length2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / length2 : 0;
  t = std::clamp(t, 0.0, 1.0);
  const double ex = a.x + t * dx - p.x, ey = a.y + t * dy - p.y;
  return std::sqrt(ex * ex + ey * ey);
}

bool Inside(const std::vector<Point>& outline, const Point& p) {
  bool inside = false;
  for (size_t i = 0, j = outline.size() - 1; i < outline.size(); j = i++) {
    const Point& a = outline[i];
    const Point& b = outline[j];
    // An even-odd count of the edges east of p. The first comparison is false for a horizontal
    // edge, which keeps the division from zero.
    if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) inside = !inside;
  }
  return inside;
}

bool InRect(const Building& r, const Point& p) { return p.x >= r.x0 && p.x <= r.x1 && p.y >= r.y0 && p.y <= r.y1; }

double RectDistance(const Building& r, const Point& p) {
  const double dx = std::max({r.x0 - p.x, 0.0, p.x - r.x1});
  const double dy = std::max({r.y0 - p.y, 0.0, p.y - r.y1});
  return std::sqrt(dx * dx + dy * dy);
}

// Near enough for lots: a street keeps clear of a lot when its centre line stays that far
// from the lot's corners, centre and edges' midpoints, and no point of the line is inside.
double StreetDistance(const Street& street, const Building& r) {
  double nearest = 1e30;
  const Point probes[] = {{r.x0, r.y0}, {r.x1, r.y0}, {r.x0, r.y1}, {r.x1, r.y1}, {(r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2},
                          {(r.x0 + r.x1) / 2, r.y0}, {(r.x0 + r.x1) / 2, r.y1}, {r.x0, (r.y0 + r.y1) / 2},
                          {r.x1, (r.y0 + r.y1) / 2}};
  for (size_t i = 0; i + 1 < street.points.size(); ++i) {
    for (const Point& probe : probes) nearest = std::min(nearest, SegmentDistance(probe, street.points[i], street.points[i + 1]));
    // The probes can miss a street that ends inside the lot between them; the street's own points,
    // measured to the rectangle, catch that.
    for (const Point& end : {street.points[i], street.points[i + 1]}) nearest = std::min(nearest, RectDistance(r, end));
  }
  return nearest;
}

// margin is the gap the two must keep: with 2, buildings 1.5 apart on one axis and level on the
// other overlap, and exactly 2 apart they do not.
bool Overlap(const Building& a, const Building& b, double margin) {
  return a.x0 < b.x1 + margin && b.x0 < a.x1 + margin && a.y0 < b.y1 + margin && b.y0 < a.y1 + margin;
}

// Whether a lot's building may stand: inside one tile, clear of streets, water, landmarks
// and the buildings already placed.
bool LotIsFree(const Town& town, const Building& lot) {
  // A building that ends on a tile's edge still belongs to the tile before it, hence the small
  // step back from x1 and y1. MakeTile gives a building to a single tile, so one that crosses an
  // edge would stick out of it.
  if (TileOf(lot.x0) != TileOf(lot.x1 - 1e-6) || TileOf(lot.y0) != TileOf(lot.y1 - 1e-6)) return false;
  for (const Street& street : town.streets) {
    if (StreetDistance(street, lot) < street.width / 2 + 3) return false;
  }
  const Point probes[] = {{lot.x0, lot.y0}, {lot.x1, lot.y0}, {lot.x0, lot.y1}, {lot.x1, lot.y1},
                          {(lot.x0 + lot.x1) / 2, (lot.y0 + lot.y1) / 2}};
  for (const Water& water : town.water) {
    for (const Point& probe : probes) {
      if (Inside(water.outline, probe)) return false;
    }
    // The reverse test, for an outline that pokes a corner into the lot between the lot's own
    // probes.
    for (const Point& corner : water.outline) {
      if (InRect(lot, corner)) return false;
    }
  }
  for (const Landmark& landmark : town.landmarks) {
    if (RectDistance(lot, {landmark.x, landmark.y}) < landmark.radius + 4) return false;
  }
  // This list grows while districts are placed, so earlier lots win over later ones, and buildings
  // with a line of their own win over lots.
  for (const Building& other : town.buildings) {
    if (Overlap(lot, other, 2)) return false;
  }
  return true;
}

// [SECTION] Reading the description

bool Fail(std::string& error, int line, const std::string& why) {
  error = "line " + std::to_string(line) + ": " + why;
  return false;
}

// Numbers after a name and a colon; false when any word is not a number.
bool Numbers(std::istringstream& in, std::vector<double>& out) {
  std::string word;
  while (in >> word) {
    char* end = nullptr;
    const double value = std::strtod(word.c_str(), &end);
    if (end == word.c_str() || *end) return false;
    out.push_back(value);
  }
  return true;
}

bool ReadPoints(std::istringstream& in, std::vector<Point>& out, size_t least) {
  std::vector<double> values;
  if (!Numbers(in, values) || values.size() % 2 || values.size() / 2 < least) return false;
  for (size_t i = 0; i < values.size(); i += 2) out.push_back({values[i], values[i + 1]});
  return true;
}

// "<name> : rest": the name and the rest of the line.
bool SplitName(const std::string& rest, std::string& name, std::string& after) {
  const size_t colon = rest.find(':');
  if (colon == std::string::npos) return false;
  name = rest.substr(0, colon);
  // For a name of blanks alone, find_first_not_of gives npos and the erase empties it; the npos +
  // 1 of the next line then wraps to 0, which is valid, and the last line returns false.
  name.erase(0, name.find_first_not_of(' '));
  name.erase(name.find_last_not_of(' ') + 1);
  after = rest.substr(colon + 1);
  return !name.empty();
}

// Expects the words of pattern in order, a number wherever pattern says "#".
bool Pattern(const std::string& text, const std::vector<std::string>& pattern, std::vector<double>& numbers) {
  std::istringstream in(text);
  for (const std::string& expected : pattern) {
    std::string word;
    if (!(in >> word)) return false;
    // Fixed words are checked but not stored, so numbers holds just the values: "width 12" against
    // {"width", "#"} leaves numbers[0] = 12.
    if (expected != "#") {
      if (word != expected) return false;
      continue;
    }
    char* end = nullptr;
    numbers.push_back(std::strtod(word.c_str(), &end));
    if (end == word.c_str() || *end) return false;
  }
  std::string extra;
  return !(in >> extra);
}

// n comes in the order of the district pattern in Read: corners, lot, lowest and highest height,
// seed. Lots run east and then north from (x0, y0), and a strip narrower than a lot is left over:
// 100 units with lots of 32 take 3.
void AddDistrict(Town& town, const std::string& name, const std::vector<double>& n) {
  const double x0 = n[0], y0 = n[1], x1 = n[2], y1 = n[3], lot = n[4], low = n[5], high = n[6];
  const auto seed = static_cast<uint32_t>(n[7]);
  // Taken off every side: a lot of 32 carries a building of 24, and neighbours stand 8 apart, more
  // than the 2 LotIsFree asks. Read's minimum lot of 16 leaves 8.
  constexpr double kSetback = 4;
  uint32_t row = 0;
  for (double ly = y0; ly + lot <= y1; ly += lot, ++row) {
    uint32_t column = 0;
    for (double lx = x0; lx + lot <= x1; lx += lot, ++column) {
      // About one lot in five stays open: yards, car parks.
      if (Unit(Hash(seed, column, row)) < 0.2) continue;
      Building b{name + " " + std::to_string(column) + "/" + std::to_string(row), lx + kSetback, ly + kSetback,
                 lx + lot - kSetback, ly + lot - kSetback, 0};
      // seed + 1 makes this a separate draw from the one that left lots open; with the same seed,
      // built lots would never draw below 0.2. With low 10, high 30 and a draw of 0.5 the height
      // is 20.
      b.height = std::round(low + Unit(Hash(seed + 1, column, row)) * (high - low));
      if (LotIsFree(town, b)) town.buildings.push_back(b);
    }
  }
}

}  // namespace

// Starts town afresh and handles a line at a time by its first word; the first wrong line ends the
// reading with town partly filled. Apart from districts, which wait in a list of their own, items
// go into town at once, and lines of different kinds may come in any order.
bool Read(const std::string& text, Town& town, std::string& error) {
  town = Town{};
  std::vector<std::pair<std::string, std::vector<double>>> districts;
  std::istringstream lines(text);
  std::string line;
  bool framed = false;
  for (int number = 1; std::getline(lines, line); ++number) {
    if (const size_t hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    // WriteAll reads in binary mode, so a line may still end in a carriage return.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream in(line);
    std::string kind;
    if (!(in >> kind)) continue;
    std::string rest;
    std::getline(in, rest);
    std::vector<double> n;
    std::string name, after;
    if (kind == "tiles") {
      if (!Pattern(rest, {"#", "#", "#", "#"}, n) || n[0] > n[1] || n[2] > n[3]) return Fail(error, number, "tiles <west> <east> <south> <north>");
      town.west = static_cast<int32_t>(n[0]);
      town.east = static_cast<int32_t>(n[1]);
      town.south = static_cast<int32_t>(n[2]);
      town.north = static_cast<int32_t>(n[3]);
      framed = true;
    } else if (kind == "texels") {
      if (!Pattern(rest, {"#"}, n) || n[0] < 16 || n[0] > 2048) return Fail(error, number, "texels <16 to 2048>");
      town.texels = static_cast<uint32_t>(n[0]);
    } else if (kind == "cells") {
      if (!Pattern(rest, {"#"}, n) || n[0] < 1 || n[0] > 256) return Fail(error, number, "cells <1 to 256>");
      town.cells = static_cast<uint32_t>(n[0]);
    } else if (kind == "hills") {
      if (!Pattern(rest, {"#", "#", "#"}, n) || n[1] <= 0) return Fail(error, number, "hills <height> <wavelength> <seed>");
      town.hillHeight = n[0];
      town.hillWavelength = n[1];
      town.hillSeed = static_cast<uint32_t>(n[2]);
    } else if (kind == "sun") {
      if (!Pattern(rest, {"#", "#", "#"}, n)) return Fail(error, number, "sun <x> <y> <z>");
      const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
      if (length <= 0) return Fail(error, number, "the sun needs a direction");
      // Light takes a dot product with sun and needs it of length 1: (3, 0, 4) becomes (0.6, 0,
      // 0.8).
      for (int i = 0; i < 3; ++i) town.sun[i] = n[i] / length;
    } else if (kind == "single-list" || kind == "no-texture") {
      if (!Pattern(rest, {"#", "#"}, n)) return Fail(error, number, kind + " <x> <y>");
      (kind == "single-list" ? town.singleList : town.noTexture).insert({static_cast<int32_t>(n[0]), static_cast<int32_t>(n[1])});
    } else if (kind == "texture-width") {
      if (!Pattern(rest, {"#", "#", "#"}, n) || n[2] < 1 || n[2] > 2048) return Fail(error, number, "texture-width <x> <y> <texels>");
      // The width alone changes; the height stays at texels and the texture still covers the whole
      // tile.
      town.textureWidth[{static_cast<int32_t>(n[0]), static_cast<int32_t>(n[1])}] = static_cast<uint32_t>(n[2]);
    } else if (kind == "water") {
      Water water;
      std::istringstream points;
      if (!SplitName(rest, water.name, after)) return Fail(error, number, "water <name> : <x> <y> ...");
      points.str(after);
      if (!ReadPoints(points, water.outline, 3)) return Fail(error, number, "water needs three corners or more");
      town.water.push_back(std::move(water));
    } else if (kind == "street") {
      Street street;
      if (!SplitName(rest, street.name, after)) return Fail(error, number, "street <name> : width <w> : <x> <y> ...");
      const size_t colon = after.find(':');
      if (colon == std::string::npos || !Pattern(after.substr(0, colon), {"width", "#"}, n) || n[0] <= 0) {
        return Fail(error, number, "street <name> : width <w> : <x> <y> ...");
      }
      street.width = n[0];
      std::istringstream points(after.substr(colon + 1));
      if (!ReadPoints(points, street.points, 2)) return Fail(error, number, "a street needs two points or more");
      town.streets.push_back(std::move(street));
    } else if (kind == "building") {
      Building b;
      if (!SplitName(rest, b.name, after) || !Pattern(after, {"#", "#", "#", "#", "height", "#"}, n) || n[0] >= n[2] ||
          n[1] >= n[3] || n[4] <= 0) {
        return Fail(error, number, "building <name> : <x0> <y0> <x1> <y1> height <h>");
      }
      b = {b.name, n[0], n[1], n[2], n[3], n[4]};
      // LotIsFree quietly drops a lot like this; a building with a line of its own is an error
      // instead.
      if (TileOf(b.x0) != TileOf(b.x1 - 1e-6) || TileOf(b.y0) != TileOf(b.y1 - 1e-6)) {
        return Fail(error, number, b.name + " crosses a tile's edge");
      }
      town.buildings.push_back(b);
    } else if (kind == "district") {
      if (!SplitName(rest, name, after) ||
          !Pattern(after, {"#", "#", "#", "#", "lot", "#", "height", "#", "#", "seed", "#"}, n) || n[4] < 16 ||
          n[5] > n[6] || n[5] <= 0) {
        return Fail(error, number, "district <name> : <x0> <y0> <x1> <y1> lot <size> height <min> <max> seed <n>");
      }
      districts.emplace_back(name, n);
    } else if (kind == "landmark") {
      Landmark landmark;
      if (!SplitName(rest, landmark.name, after) || !Pattern(after, {"#", "#", "radius", "#"}, n) || n[2] <= 0) {
        return Fail(error, number, "landmark <name> : <x> <y> radius <r>");
      }
      landmark = {landmark.name, n[0], n[1], n[2]};
      town.landmarks.push_back(landmark);
    } else {
      return Fail(error, number, "unknown line \"" + kind + "\"");
    }
  }
  if (!framed) return Fail(error, 0, "no \"tiles\" line");
  // Lots are placed once every street, water and landmark is known, whatever the order.
  for (const auto& [districtName, numbers] : districts) AddDistrict(town, districtName, numbers);
  return true;
}

// [SECTION] The tiles

double GroundHeight(const Town& town, double x, double y) {
  const double w = town.hillWavelength;
  const double broad = Noise(x / w, y / w, town.hillSeed);
  const double fine = Noise(2 * x / w, 2 * y / w, town.hillSeed + 101);
  // The second noise has half the wavelength and half the weight, so the sum stays under 1.5 and
  // the division brings it to 0..hillHeight. With hills 20 high, broad 0.6 and fine 0.3 give (0.6
  // + 0.15) / 1.5 = 0.5, a height of 10.
  return town.hillHeight * (broad + 0.5 * fine) / 1.5;
}

// The normal may have any length but zero. A face turned from the sun keeps 0.55 of the light,
// grey 140, and one square to it gets 255; max stops faces turned away from going darker still.
uint32_t Light(const Town& town, double nx, double ny, double nz) {
  const double length = std::sqrt(nx * nx + ny * ny + nz * nz);
  const double lit = std::max(0.0, (nx * town.sun[0] + ny * town.sun[1] + nz * town.sun[2]) / length);
  const auto grey = static_cast<uint32_t>((0.55 + 0.45 * lit) * 255 + 0.5);
  return 0xFF000000u | grey << 16 | grey << 8 | grey;
}

namespace {

// Positions stay in world units; the frame serves only u and v. v counts down from the north edge,
// so the south-west corner has (0, 1).
struct TileFrame {
  double west, south;
  TileWriter::Vertex At(double x, double y, double z, uint32_t light) const {
    return {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z), light,
            static_cast<float>((x - west) / kTileSize), static_cast<float>((south + kTileSize - y) / kTileSize)};
  }
};

// Measures the slope from heights 1 unit to either side. The surface z = h(x, y) has the normal
// (-dx, -dy, 1). It samples GroundHeight and not the mesh, so vertices on a shared edge are lit
// alike from both tiles.
uint32_t GroundLight(const Town& town, double x, double y) {
  const double e = 1.0;
  const double dx = (GroundHeight(town, x + e, y) - GroundHeight(town, x - e, y)) / (2 * e);
  const double dy = (GroundHeight(town, x, y + e) - GroundHeight(town, x, y - e)) / (2 * e);
  return Light(town, -dx, -dy, 1);
}

// Has to run before AddBuilding: its indices start at vertex 0, and MakeTile counts on the ground
// being group 0.
void AddGround(const Town& town, const TileFrame& frame, TileWriter::Mesh& mesh) {
  TileWriter::Group ground;
  const uint32_t n = town.cells;
  const double step = kTileSize / n;
  float low = 1e30f, high = -1e30f;
  for (uint32_t j = 0; j <= n; ++j) {
    for (uint32_t i = 0; i <= n; ++i) {
      const double x = frame.west + i * step, y = frame.south + j * step;
      const double z = GroundHeight(town, x, y);
      mesh.vertices.push_back(frame.At(x, y, z, GroundLight(town, x, y)));
      low = std::min(low, static_cast<float>(z));
      high = std::max(high, static_cast<float>(z));
    }
  }
  for (uint32_t j = 0; j < n; ++j) {
    for (uint32_t i = 0; i < n; ++i) {
      // a is south-west, b south-east, c north-west and d north-east, and both triangles run
      // counter-clockwise seen from above. With n = 2 the first cell has 0, 1, 3 and 4.
      const uint32_t a = j * (n + 1) + i, b = a + 1, c = a + n + 1, d = c + 1;
      ground.indices.insert(ground.indices.end(), {a, b, d, a, d, c});
    }
  }
  const float bounds[6] = {static_cast<float>(frame.west), static_cast<float>(frame.south), low,
                           static_cast<float>(frame.west + kTileSize), static_cast<float>(frame.south + kTileSize), high};
  std::copy(std::begin(bounds), std::end(bounds), ground.bounds);
  mesh.groups.push_back(std::move(ground));
}

// A box on the ground: its roof and four walls, each face with the light of its side.
void AddBuilding(const Town& town, const TileFrame& frame, const Building& b, TileWriter::Mesh& mesh) {
  // The lowest corner is taken so that no corner of the walls hangs above sloping ground; the
  // height counts from there. Corners at 3, 4, 5 and 6 with a height of 10 give base 3 and top 13.
  const double base = std::min({GroundHeight(town, b.x0, b.y0), GroundHeight(town, b.x1, b.y0),
                                GroundHeight(town, b.x0, b.y1), GroundHeight(town, b.x1, b.y1)});
  const double top = base + b.height;
  TileWriter::Group group;
  const auto face = [&](const Point& p, const Point& q, double z0, double z1, double nx, double ny, double nz, bool roof) {
    const uint32_t light = Light(town, nx, ny, nz);
    // Noted before the four vertices are added, since indices count through the whole mesh.
    // Corners are not shared between faces because each face has its own light.
    const auto first = static_cast<uint32_t>(mesh.vertices.size());
    if (roof) {
      mesh.vertices.push_back(frame.At(b.x0, b.y0, top, light));
      mesh.vertices.push_back(frame.At(b.x1, b.y0, top, light));
      mesh.vertices.push_back(frame.At(b.x1, b.y1, top, light));
      mesh.vertices.push_back(frame.At(b.x0, b.y1, top, light));
    } else {
      mesh.vertices.push_back(frame.At(p.x, p.y, z0, light));
      mesh.vertices.push_back(frame.At(q.x, q.y, z0, light));
      mesh.vertices.push_back(frame.At(q.x, q.y, z1, light));
      mesh.vertices.push_back(frame.At(p.x, p.y, z1, light));
    }
    group.indices.insert(group.indices.end(), {first, first + 1, first + 2, first, first + 2, first + 3});
  };
  // The roof takes its corners from b, so its points are left empty. The walls list their lower
  // corners so that the triangles run counter-clockwise seen from outside; swapping two points
  // would turn a wall inside out.
  face({}, {}, top, top, 0, 0, 1, true);
  face({b.x0, b.y0}, {b.x1, b.y0}, base, top, 0, -1, 0, false);  // south
  face({b.x1, b.y0}, {b.x1, b.y1}, base, top, 1, 0, 0, false);   // east
  face({b.x1, b.y1}, {b.x0, b.y1}, base, top, 0, 1, 0, false);   // north
  face({b.x0, b.y1}, {b.x0, b.y0}, base, top, -1, 0, 0, false);  // west
  const float bounds[6] = {static_cast<float>(b.x0), static_cast<float>(b.y0), static_cast<float>(base),
                           static_cast<float>(b.x1), static_cast<float>(b.y1), static_cast<float>(top)};
  std::copy(std::begin(bounds), std::end(bounds), group.bounds);
  mesh.groups.push_back(std::move(group));
}

// Paint picks with a hash % 5, so that number has to change with the list.
const uint32_t kRoofs[] = {0xFFB3A58F, 0xFF9C6B57, 0xFF8E8F98, 0xFFC9B68E, 0xFFA88C7A};

uint32_t Grass(double x, double y) {
  const double shade = Noise(x / 40, y / 40, 29);
  const auto g = static_cast<uint32_t>(140 + 30 * shade), r = static_cast<uint32_t>(98 + 22 * shade);
  return 0xFF000000u | r << 16 | g << 8 | 82u;
}

// What the texture shows at a world point, the corner marks aside.
uint32_t Paint(const Town& town, const std::vector<const Building*>& buildings, const Point& p) {
  // The first match wins, so the order is what lies on top: landmarks, roofs, streets, water,
  // grass. A street across water is painted as a street and so looks like a bridge.
  for (const Landmark& landmark : town.landmarks) {
    const double d = std::sqrt((p.x - landmark.x) * (p.x - landmark.x) + (p.y - landmark.y) * (p.y - landmark.y));
    // The outer 2 units are the ring: with radius 10, a point at 7 is filled and one at 9 is ring.
    if (d <= landmark.radius) return d <= landmark.radius - 2 ? kLandmark : kLandmarkRing;
  }
  for (const Building* b : buildings) {
    if (InRect(*b, p)) {
      // Through a signed integer: a corner west or south of the origin is no unsigned number.
      const auto x0 = static_cast<uint32_t>(static_cast<int32_t>(b->x0));
      const auto y0 = static_cast<uint32_t>(static_cast<int32_t>(b->y0));
      return kRoofs[Hash(x0, y0, 3) % 5];
    }
  }
  for (const Street& street : town.streets) {
    for (size_t i = 0; i + 1 < street.points.size(); ++i) {
      if (SegmentDistance(p, street.points[i], street.points[i + 1]) <= street.width / 2) return kStreet;
    }
  }
  for (const Water& water : town.water) {
    if (Inside(water.outline, p)) return kWater;
  }
  return Grass(p.x, p.y);
}

void PaintTexture(const Town& town, const Tile& tile, const std::vector<const Building*>& buildings,
                  TileWriter::Texture& texture) {
  const auto key = std::make_pair(tile.x, tile.y);
  const auto narrow = town.textureWidth.find(key);
  texture.width = narrow == town.textureWidth.end() ? town.texels : narrow->second;
  texture.height = town.texels;
  texture.pixels.resize(static_cast<size_t>(texture.width) * texture.height);
  const double west = tile.x * kTileSize, north = (tile.y + 1) * kTileSize;
  // A sixteenth of the texture's height, but at least 4 texels: 256 gives 16, 32 gives 4.
  const uint32_t mark = std::max(4u, town.texels / 16);
  for (uint32_t row = 0; row < texture.height; ++row) {
    for (uint32_t column = 0; column < texture.width; ++column) {
      // Samples the texel's centre; row 0 is the north edge. A narrower texture covers the same
      // ground with wider texels.
      const Point p{west + (column + 0.5) * kTileSize / texture.width, north - (row + 0.5) * kTileSize / texture.height};
      uint32_t colour = Paint(town, buildings, p);
      const bool westEdge = column < mark, eastEdge = column >= texture.width - mark;
      const bool northEdge = row < mark, southEdge = row >= texture.height - mark;
      if (northEdge && westEdge) colour = kMarkNorthWest;
      if (northEdge && eastEdge) colour = kMarkNorthEast;
      if (southEdge && westEdge) colour = kMarkSouthWest;
      if (southEdge && eastEdge) colour = kMarkSouthEast;
      texture.pixels[static_cast<size_t>(row) * texture.width + column] = colour;
    }
  }
}

}  // namespace

Tile MakeTile(const Town& town, int32_t x, int32_t y) {
  Tile tile;
  tile.x = x;
  tile.y = y;
  tile.singleList = town.singleList.count({x, y}) != 0;
  tile.hasTexture = town.noTexture.count({x, y}) == 0;
  const TileFrame frame{x * kTileSize, y * kTileSize};
  AddGround(town, frame, tile.mesh);
  std::vector<const Building*> here;
  for (const Building& b : town.buildings) {
    // A building goes to the tile of its centre; Read and LotIsFree have seen to it that it
    // crosses no edge. here points into town.buildings, which stays unchanged while the tile is
    // made.
    if (TileOf((b.x0 + b.x1) / 2) == x && TileOf((b.y0 + b.y1) / 2) == y) here.push_back(&b);
  }
  size_t tallest = 0;
  for (size_t i = 0; i < here.size(); ++i) {
    AddBuilding(town, frame, *here[i], tile.mesh);
    if (here[i]->height > here[tallest]->height) tallest = i;
  }
  // Building i is group 1 + i, after the ground. A tile without buildings has no such group, hence
  // the test.
  if (!here.empty()) tile.mesh.groups[1 + tallest].flags |= 0x1;
  PaintTexture(town, tile, here, tile.texture);
  return tile;
}

std::vector<Tile> MakeAll(const Town& town) {
  std::vector<Tile> tiles;
  for (int32_t y = town.south; y <= town.north; ++y) {
    for (int32_t x = town.west; x <= town.east; ++x) tiles.push_back(MakeTile(town, x, y));
  }
  return tiles;
}

std::string FileName(int32_t x, int32_t y, const char* extension) {
  return std::to_string(x) + "_" + std::to_string(y) + extension;
}

// [SECTION] Files and picture

bool WritePicture(const Town& town, const std::vector<Tile>& tiles, const std::string& path, std::string& error) {
  const uint32_t side = town.texels;
  const uint32_t columns = static_cast<uint32_t>(town.east - town.west + 1);
  const uint32_t rows = static_cast<uint32_t>(town.north - town.south + 1);
  const uint32_t width = columns * side, height = rows * side;
  std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3, 0);
  const auto put = [&](uint32_t px, uint32_t py, uint32_t colour) {
    uint8_t* at = &rgb[(static_cast<size_t>(py) * width + px) * 3];
    at[0] = static_cast<uint8_t>(colour >> 16);
    at[1] = static_cast<uint8_t>(colour >> 8);
    at[2] = static_cast<uint8_t>(colour);
  };
  for (const Tile& tile : tiles) {
    const uint32_t left = static_cast<uint32_t>(tile.x - town.west) * side;
    const uint32_t top = static_cast<uint32_t>(town.north - tile.y) * side;
    for (uint32_t py = 0; py < side; ++py) {
      for (uint32_t px = 0; px < side; ++px) {
        uint32_t colour = 0xFF303030;
        if (tile.hasTexture) {
          // The texture as the map shows it from above: times the ground's baked light.
          const TileWriter::Texture& t = tile.texture;
          // Scales picture pixels to texels: in a texture 64 wide shown 256 wide, px 100 reads
          // column 25.
          const uint32_t texel = t.pixels[static_cast<size_t>(py * t.height / side) * t.width + px * t.width / side];
          const double x = tile.x * kTileSize + (px + 0.5) * kTileSize / side;
          const double y = (tile.y + 1) * kTileSize - (py + 0.5) * kTileSize / side;
          const uint32_t light = GroundLight(town, x, y) & 0xFF;
          colour = 0;
          for (int shift = 0; shift <= 16; shift += 8) colour |= ((texel >> shift & 0xFF) * light / 255) << shift;
        } else if (px == py || px + py == side - 1) {
          colour = 0xFFC04040;  // no texture: crossed out
        }
        if (px == 0 || py == 0) colour = 0xFF000000;  // the tiles' edges
        put(left + px, top + py, colour);
      }
    }
  }
  std::error_code ignored;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
  if (!stbi_write_png(path.c_str(), static_cast<int>(width), static_cast<int>(height), 3, rgb.data(),
                      static_cast<int>(width * 3))) {
    error = "cannot write " + path;
    return false;
  }
  return true;
}

// The description is read and the tiles are made before the folder is touched, so a wrong
// description leaves the old set in place.
bool WriteAll(const std::string& descriptionPath, const std::string& outFolder, const std::string& picturePath,
              std::string& error) {
  std::ifstream in(descriptionPath, std::ios::binary);
  if (!in) return error = "cannot read " + descriptionPath, false;
  const std::string text((std::istreambuf_iterator<char>(in)), {});
  Town town;
  if (!Read(text, town, error)) return error = descriptionPath + ", " + error, false;
  const std::vector<Tile> tiles = MakeAll(town);

  namespace fs = std::filesystem;
  std::error_code ignored;
  fs::create_directories(outFolder, ignored);
  // Tiles of an older description must not linger beside the new ones.
  for (const fs::directory_entry& entry : fs::directory_iterator(outFolder, ignored)) {
    const std::string extension = entry.path().extension().string();
    if (extension == ".r3g" || extension == ".r3a") fs::remove(entry.path(), ignored);
  }
  for (const Tile& tile : tiles) {
    const std::string mesh = (fs::path(outFolder) / FileName(tile.x, tile.y, ".r3g")).string();
    const std::vector<uint8_t> bytes =
        tile.singleList ? TileWriter::SingleListFile(tile.mesh) : TileWriter::GroupsFile(tile.mesh);
    if (!TileWriter::WriteFile(mesh, bytes)) return error = "cannot write " + mesh, false;
    if (!tile.hasTexture) continue;
    const std::string texture = (fs::path(outFolder) / FileName(tile.x, tile.y, ".r3a")).string();
    if (!TileWriter::WriteFile(texture, TileWriter::TextureFile(tile.texture))) {
      return error = "cannot write " + texture, false;
    }
  }
  return picturePath.empty() || WritePicture(town, tiles, picturePath, error);
}

}  // namespace TownTiles
