// Index
//   [SECTION] Shapes
//   [SECTION] Reading the description
//   [SECTION] Computing the grids
//   [SECTION] The grid file
//   [SECTION] Pictures
#include "tools/signal/SignalMap.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_easy_font.h>
#include <stb/stb_image_write.h>

namespace SignalMap {
namespace {

// [SECTION] Shapes

enum class ShapeKind { Everywhere, Circle, Polygon };

struct Shape {
  ShapeKind kind = ShapeKind::Everywhere;
  double cx = 0.0, cy = 0.0, radius = 0.0;
  std::vector<double> corners;  // x, y pairs
};

// t is the point's projection along the segment, held to 0..1 so that a point beyond an end
// measures to that end. Equal ends give length2 = 0, and t = 0 avoids the division. For (0,
// 0)-(10, 0) and the point (13, 4), t is 1 and the distance 5.
double SegmentDistance(double px, double py, double ax, double ay, double bx, double by) {
  const double dx = bx - ax, dy = by - ay;
  const double length2 = dx * dx + dy * dy;
  const double t = length2 > 0.0 ? std::clamp(((px - ax) * dx + (py - ay) * dy) / length2, 0.0, 1.0) : 0.0;
  return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}

// How far a point lies outside the shape's edge; negative inside.
double SignedDistance(const Shape& shape, double x, double y) {
  switch (shape.kind) {
    case ShapeKind::Everywhere:
      return -1.0;
    case ShapeKind::Circle:
      return std::hypot(x - shape.cx, y - shape.cy) - shape.radius;
    case ShapeKind::Polygon:
      break;
  }
  const std::vector<double>& c = shape.corners;
  const size_t n = c.size() / 2;
  bool inside = false;
  double nearest = INFINITY;
  // j trails i and starts at the last corner, which closes the outline. ParseShape admits no
  // polygon under three corners, so n - 1 cannot wrap round.
  for (size_t i = 0, j = n - 1; i < n; j = i++) {
    const double xi = c[2 * i], yi = c[2 * i + 1], xj = c[2 * j], yj = c[2 * j + 1];
    // Even-odd test: a ray towards greater x flips inside at each edge it crosses. The first
    // comparison also skips horizontal edges, for which yj - yi would be zero.
    if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) inside = !inside;
    nearest = std::min(nearest, SegmentDistance(x, y, xi, yi, xj, yj));
  }
  return inside ? -nearest : nearest;
}

// [SECTION] Reading the description

enum class Kind { Base, Weak, Absent, Strong };

// The order of a grid's rules matters, since LossAt applies them one after another to a running
// loss. place must be given but has no part in the loss.
struct Rule {
  Kind kind = Kind::Base;
  std::string place;
  double loss = 0.0;
  double fade = 0.0;
  Shape shape;
};

struct GridRules {
  std::string name;
  std::vector<Rule> rules;
};

std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  std::istringstream in(text);
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// strtod has to use up the whole word, so "12x" fails, as do an empty word, inf and nan. value is
// overwritten even when the result is false.
bool Number(const std::string& word, double& value) {
  char* end = nullptr;
  value = std::strtod(word.c_str(), &end);
  return !word.empty() && end == word.c_str() + word.size() && std::isfinite(value);
}

bool Integer(const std::string& word, int32_t& value) {
  double number = 0.0;
  if (!Number(word, number) || number != std::floor(number) || std::fabs(number) > 1e9) return false;
  value = static_cast<int32_t>(number);
  return true;
}

std::string Trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// The count of numbers is part of the match, so a circle with four numbers fails like an unknown
// name. Failures here and in the other parsers use the comma operator: why is set and false
// returned in one statement.
bool ParseShape(const std::vector<std::string>& w, size_t at, Shape& shape, std::string& why) {
  if (at >= w.size()) return why = "a shape is missing", false;
  const std::string& kind = w[at];
  std::vector<double> numbers;
  for (size_t i = at + 1; i < w.size(); ++i) {
    double value = 0.0;
    if (!Number(w[i], value)) return why = "\"" + w[i] + "\" is not a number", false;
    numbers.push_back(value);
  }
  if (kind == "everywhere" && numbers.empty()) {
    shape.kind = ShapeKind::Everywhere;
  } else if (kind == "circle" && numbers.size() == 3 && numbers[2] > 0.0) {
    shape = {ShapeKind::Circle, numbers[0], numbers[1], numbers[2], {}};
  } else if (kind == "rect" && numbers.size() == 4) {
    const double x0 = numbers[0], y0 = numbers[1], x1 = numbers[2], y1 = numbers[3];
    shape = {ShapeKind::Polygon, 0.0, 0.0, 0.0, {x0, y0, x1, y0, x1, y1, x0, y1}};
  } else if (kind == "poly" && numbers.size() >= 6 && numbers.size() % 2 == 0) {
    shape = {ShapeKind::Polygon, 0.0, 0.0, 0.0, numbers};
  } else {
    return why = "\"" + kind + "\" with " + std::to_string(numbers.size()) + " numbers is not a shape", false;
  }
  return true;
}

// Splits at the first colon. In "weak North Hills : 120 fade 300 circle 0 0 500" the place is
// "North Hills", the loss 120, the fade 300, and ParseShape starts at word 3, "circle".
bool ParseRule(const std::string& line, Kind kind, Rule& rule, std::string& why) {
  const size_t colon = line.find(':');
  if (colon == std::string::npos) return why = "an area needs \"<kind> <place> : <loss> fade <units> <shape>\"", false;
  const std::string head = Trimmed(line.substr(0, colon));
  rule.kind = kind;
  rule.place = Trimmed(head.substr(head.find_first_of(" \t") == std::string::npos ? head.size() : head.find_first_of(" \t")));
  if (rule.place.empty()) return why = "the area has no place name", false;
  const std::vector<std::string> w = Words(line.substr(colon + 1));
  if (w.size() < 3 || !Number(w[0], rule.loss) || w[1] != "fade" || !Number(w[2], rule.fade)) {
    return why = "after the colon come the loss, \"fade\" and its width", false;
  }
  if (rule.loss < 0.0 || rule.loss > 255.0) return why = "a loss is 0 to 255", false;
  if (rule.fade < 0.0) return why = "a fade is not negative", false;
  if (!ParseShape(w, 3, rule.shape, why)) return false;
  if ((kind == Kind::Base) != (rule.shape.kind == ShapeKind::Everywhere)) {
    return why = "the base, and only the base, lies everywhere", false;
  }
  return true;
}

// Pair i has its key at word 1 + 2i and its number at 2 + 2i, so "map" and five pairs make 11
// words, in the order of keys. keys[i] and fields[i] belong together.
bool ParseMap(const std::vector<std::string>& w, Map& map, std::string& why) {
  const char* keys[] = {"west", "north", "cell", "columns", "rows"};
  int32_t* fields[] = {&map.west, &map.north, &map.cell, &map.columns, &map.rows};
  if (w.size() != 11) return why = "map needs west, north, cell, columns and rows", false;
  for (size_t i = 0; i < 5; ++i) {
    if (w[1 + 2 * i] != keys[i] || !Integer(w[2 + 2 * i], *fields[i])) {
      return why = std::string("map needs \"") + keys[i] + " <whole number>\" in its place", false;
    }
  }
  // The phone holds a grid in memory: a few megabytes at most.
  if (map.cell < 1 || map.columns < 1 || map.rows < 1 || map.columns > 4096 || map.rows > 4096) {
    return why = "the cell is at least 1 unit and the grid 1 to 4096 cells each way", false;
  }
  return true;
}

// The first word "at" ends the text and exactly two numbers must follow, so a text holding the
// word "at" is refused. Without an "at", find gives w.size() and the second test fails the line.
bool ParseLabel(const std::string& line, Label& label, std::string& why) {
  const std::vector<std::string> w = Words(line);
  const size_t at = std::find(w.begin(), w.end(), "at") - w.begin();
  if (at < 2 || at + 3 != w.size() || !Number(w[at + 1], label.x) || !Number(w[at + 2], label.y)) {
    return why = "a label needs \"label <text> at <x> <y>\"", false;
  }
  label.text = Trimmed(line.substr(line.find("label") + 5, line.rfind(" at ") - line.find("label") - 5));
  return true;
}

// Stops at the first wrong line. The map must precede the first grid, and rules and copies go to
// the last grid begun, while labels may stand anywhere. A branch reports trouble by filling why,
// which the test after the chain turns into an error with the line number.
bool Parse(const std::string& description, Map& map, std::vector<GridRules>& grids, std::string& error) {
  std::istringstream in(description);
  std::string raw;
  bool haveMap = false;
  const std::map<std::string, Kind> kinds = {
      {"base", Kind::Base}, {"weak", Kind::Weak}, {"absent", Kind::Absent}, {"strong", Kind::Strong}};
  for (int number = 1; std::getline(in, raw); ++number) {
    const std::string line = Trimmed(raw.substr(0, raw.find('#')));
    const std::vector<std::string> w = Words(line);
    if (w.empty()) continue;
    std::string why;
    const auto found = kinds.find(w[0]);
    if (w[0] == "map") {
      if (haveMap) why = "the map is given twice";
      else if (ParseMap(w, map, why)) haveMap = true;
    } else if (w[0] == "label") {
      Label label;
      if (ParseLabel(line, label, why)) map.labels.push_back(label);
    } else if (w[0] == "grid") {
      const bool known = std::any_of(grids.begin(), grids.end(), [&](const GridRules& g) { return w.size() == 2 && g.name == w[1]; });
      if (!haveMap) why = "the map comes before the first grid";
      else if (w.size() != 2 || w[1].size() > 8) why = "a grid has one name of 1 to 8 characters";
      else if (known) why = "grid " + w[1] + " is described twice";
      else grids.push_back({w[1], {}});
    } else if (grids.empty()) {
      why = "\"" + w[0] + "\" outside a grid";
    } else if (w[0] == "copy") {
      // The search leaves out the last element, the grid being described, so a grid cannot copy
      // itself and insert does not read from the vector it grows. end() - 1 is valid because an
      // empty grids was dealt with in an earlier branch.
      const auto from = std::find_if(grids.begin(), grids.end() - 1, [&](const GridRules& g) { return w.size() == 2 && g.name == w[1]; });
      if (from == grids.end() - 1) why = "copy names no grid described before this one";
      else grids.back().rules.insert(grids.back().rules.end(), from->rules.begin(), from->rules.end());
    } else if (found != kinds.end()) {
      Rule rule;
      if (ParseRule(line, found->second, rule, why)) grids.back().rules.push_back(rule);
    } else {
      why = "\"" + w[0] + "\" is not something a description says";
    }
    if (!why.empty()) {
      error = "line " + std::to_string(number) + ": " + why;
      return false;
    }
  }
  if (grids.empty()) return error = "the description has no grid", false;
  // Checked at the end because a base may also arrive through copy. Without one, LossAt would
  // leave 255 wherever no rule reaches.
  for (const GridRules& grid : grids) {
    const bool hasBase = std::any_of(grid.rules.begin(), grid.rules.end(), [](const Rule& r) { return r.kind == Kind::Base; });
    if (!hasBase) return error = "grid " + grid.name + " has no base", false;
  }
  return true;
}

// [SECTION] Computing the grids

// 1 inside the shape, easing to 0 over fade beyond its edge.
double Coverage(const Rule& rule, double x, double y) {
  const double outside = SignedDistance(rule.shape, x, y);
  if (outside <= 0.0) return 1.0;
  if (rule.fade <= 0.0 || outside >= rule.fade) return 0.0;
  // t falls from 1 at the edge to 0 at the end of the fade, and the smooth step flattens both
  // ends. With fade 100 and a point 25 outside, t = 0.75 and the coverage is 0.84375.
  const double t = 1.0 - outside / rule.fade;
  return t * t * (3.0 - 2.0 * t);
}

// Starts from no signal and changes it rule by rule. Over a loss of 200, a rule of 100 at coverage
// 0.5 lays 150: weak and strong take 150, while absent keeps 200 because max refuses the
// improvement.
uint8_t LossAt(const std::vector<Rule>& rules, double x, double y) {
  double loss = 255.0;
  for (const Rule& rule : rules) {
    const double coverage = Coverage(rule, x, y);
    if (coverage <= 0.0) continue;
    const double laid = loss + (rule.loss - loss) * coverage;
    switch (rule.kind) {
      // A base has coverage 1 everywhere, so it replaces whatever stood before it, rules brought
      // in by copy included.
      case Kind::Base:
      case Kind::Weak:
        loss = laid;
        break;
      case Kind::Absent:
        loss = std::max(loss, laid);
        break;
      case Kind::Strong:
        loss = std::min(loss, laid);
        break;
    }
  }
  return static_cast<uint8_t>(std::clamp(std::lround(loss), 0L, 255L));
}

}  // namespace

bool Build(const std::string& description, Map& map, std::string& error) {
  map = Map{};
  std::vector<GridRules> described;
  if (!Parse(description, map, described, error)) return false;
  for (const GridRules& rules : described) {
    Grid grid{rules.name, {}};
    grid.cells.reserve(static_cast<size_t>(map.columns) * static_cast<size_t>(map.rows));
    for (int32_t row = 0; row < map.rows; ++row) {
      // Rows run south from the north edge. With north 1000 and cell 50, row 0 is sampled at its
      // centre, y = 975.
      const double y = map.north - (row + 0.5) * map.cell;
      for (int32_t column = 0; column < map.columns; ++column) {
        grid.cells.push_back(LossAt(rules.rules, map.west + (column + 0.5) * map.cell, y));
      }
    }
    map.grids.push_back(std::move(grid));
  }
  return true;
}

// [SECTION] The grid file

std::vector<uint8_t> FileBytes(const Map& map) {
  // The header is 32 bytes: the four letters and seven 32-bit values, the version first and the
  // number of grids last. Each grid adds 8 bytes of name and columns * rows bytes of loss.
  std::vector<uint8_t> out = {'O', 'S', 'I', 'G'};
  const auto put = [&out](int64_t value) {
    // Low byte first whatever the machine; a negative coordinate goes out in two's complement, -2
    // as FE FF FF FF.
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i)));
  };
  for (const int64_t value : {int64_t{1}, int64_t{map.west}, int64_t{map.north}, int64_t{map.cell},
                              int64_t{map.columns}, int64_t{map.rows}, static_cast<int64_t>(map.grids.size())}) {
    put(value);
  }
  for (const Grid& grid : map.grids) {
    // Zeroed first, so a shorter name is padded; a name of 8 characters has no terminator.
    char name[8] = {};
    std::copy_n(grid.name.begin(), std::min<size_t>(grid.name.size(), sizeof name), name);
    out.insert(out.end(), name, name + sizeof name);
    out.insert(out.end(), grid.cells.begin(), grid.cells.end());
  }
  return out;
}

// [SECTION] Pictures

namespace {

constexpr int kPictureSide = 600;  // pixels the longer side of the map is given
constexpr int kLegendHeight = 28;
// The bars the phone shows for a loss on foot in calm air: the signal model's thresholds.
constexpr double kBarLevels[5] = {115.0, 123.0, 131.0, 140.0, 150.0};
constexpr uint8_t kBarColours[6][3] = {
    {40, 32, 44}, {196, 58, 48}, {232, 140, 48}, {214, 200, 64}, {120, 186, 70}, {34, 150, 72}};

// The levels ascend, so the first one not exceeded decides: 115 gives 5 bars, 116 gives 4, 150
// gives 1 and 151 gives 0.
int BarsOf(double loss) {
  for (int i = 0; i < 5; ++i) {
    if (loss <= kBarLevels[i]) return 5 - i;
  }
  return 0;
}

// Fill clips its rectangle to the image, with x1 and y1 exclusive, and Text draws through Fill, so
// a label near the border is cut off rather than written outside rgb.
struct Picture {
  int width, height;
  std::vector<uint8_t> rgb;
  void Fill(int x0, int y0, int x1, int y1, const uint8_t colour[3]) {
    for (int y = std::max(y0, 0); y < std::min(y1, height); ++y) {
      for (int x = std::max(x0, 0); x < std::min(x1, width); ++x) std::copy_n(colour, 3, &rgb[3 * (y * width + x)]);
    }
  }
  // stb_easy_font's quads, twice their size, in colour.
  void Text(int x, int y, const std::string& text, const uint8_t colour[3]) {
    std::vector<char> buffer(text.size() * 300 + 64);
    std::string copy = text;
    const int quads = stb_easy_font_print(0.0f, 0.0f, copy.data(), nullptr, buffer.data(), static_cast<int>(buffer.size()));
    for (int q = 0; q < quads; ++q) {
      // A quad is four vertices of 16 bytes (x, y, z, colour); the first and third are opposite corners.
      float a[2], c[2];
      std::memcpy(a, buffer.data() + q * 64, sizeof a);
      std::memcpy(c, buffer.data() + q * 64 + 32, sizeof c);
      Fill(x + static_cast<int>(2 * a[0]), y + static_cast<int>(2 * a[1]), x + static_cast<int>(2 * c[0]),
           y + static_cast<int>(2 * c[1]), colour);
    }
  }
  void Shadowed(int x, int y, const std::string& text) {
    const uint8_t black[3] = {0, 0, 0}, white[3] = {255, 255, 255};
    Text(x + 1, y + 1, text, black);
    Text(x, y, text, white);
  }
};

}  // namespace

bool WritePicture(const Map& map, const Grid& grid, const std::string& path, std::string& error) {
  // Whole pixels per cell, at least 1: a longer side of 100 cells gives 6, one of 4096 gives 1 and
  // a picture larger than kPictureSide.
  const int scale = std::max(1, kPictureSide / std::max(map.columns, map.rows));
  Picture picture{map.columns * scale, map.rows * scale + kLegendHeight, {}};
  picture.rgb.assign(static_cast<size_t>(picture.width) * picture.height * 3, 255);
  for (int32_t row = 0; row < map.rows; ++row) {
    for (int32_t column = 0; column < map.columns; ++column) {
      const double loss = grid.cells[static_cast<size_t>(row) * map.columns + column];
      const int bars = BarsOf(loss);
      // Within a band, the better the signal the lighter the colour.
      const double light = bars == 0 ? 1.0 : 1.12 - 0.24 * std::clamp((loss - 90.0) / 60.0, 0.0, 1.0);
      uint8_t colour[3];
      // light runs from 1.12 at a loss of 90 or below to 0.88 at 150. It can lift a component
      // above its table value, and min keeps it within a byte.
      for (int i = 0; i < 3; ++i) colour[i] = static_cast<uint8_t>(std::min(255.0, kBarColours[bars][i] * light));
      picture.Fill(column * scale, row * scale, (column + 1) * scale, (row + 1) * scale, colour);
    }
  }
  // A faint line every 1000 world units, for finding coordinates.
  const uint8_t line[3] = {90, 90, 90};
  // A pixel spans cell / scale units, and adding half of that before fmod catches centres up to
  // half a pixel on either side of a multiple of 1000. At 10 units a pixel, 998 gives 1003,
  // remainder 3, and a line; 990 gives 995 and none.
  for (int p = 0; p < map.columns * scale; ++p) {
    const double x = map.west + (p + 0.5) * map.cell / scale;
    if (std::fmod(std::fabs(x) + 0.5 * map.cell / scale, 1000.0) < map.cell / static_cast<double>(scale)) {
      picture.Fill(p, 0, p + 1, map.rows * scale, line);
    }
  }
  for (int p = 0; p < map.rows * scale; ++p) {
    const double y = map.north - (p + 0.5) * map.cell / scale;
    if (std::fmod(std::fabs(y) + 0.5 * map.cell / scale, 1000.0) < map.cell / static_cast<double>(scale)) {
      picture.Fill(0, p, map.columns * scale, p + 1, line);
    }
  }
  for (const Label& label : map.labels) {
    const int x = static_cast<int>((label.x - map.west) / map.cell * scale);
    const int y = static_cast<int>((map.north - label.y) / map.cell * scale);
    std::string text = label.text;
    // Text draws at twice the size stb_easy_font_width measures, so taking off the single width
    // moves the text left by half its drawn width and centres it on x.
    picture.Shadowed(x - stb_easy_font_width(text.data()), y - 6, text);
  }
  // The legend: a swatch per bar count. The grid's name goes in the map's top right corner.
  const int legendTop = map.rows * scale;
  const int legendStep = picture.width / 6;
  const uint8_t ink[3] = {0, 0, 0};
  for (int bars = 5; bars >= 0; --bars) {
    const int x = 8 + (5 - bars) * legendStep;
    picture.Fill(x, legendTop + 6, x + 16, legendTop + 22, kBarColours[bars]);
    picture.Text(x + 22, legendTop + 8, std::to_string(bars) + (bars == 1 ? " bar" : " bars"), ink);
  }
  std::string title = "grid " + grid.name;
  picture.Shadowed(picture.width - 8 - 2 * stb_easy_font_width(title.data()), 8, title);

  std::error_code ignored;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
  if (!stbi_write_png(path.c_str(), picture.width, picture.height, 3, picture.rgb.data(), picture.width * 3)) {
    error = "cannot write " + path;
    return false;
  }
  return true;
}

// The description is built in memory before outPath is opened, so a wrong one leaves an earlier
// grid file as it was. The grid file is finished before the first picture and stays when a picture
// fails.
bool WriteAll(const std::string& descriptionPath, const std::string& outPath, const std::string& picturesFolder,
              std::string& error) {
  std::ifstream in(descriptionPath, std::ios::binary);
  if (!in) return error = "cannot read " + descriptionPath, false;
  const std::string description((std::istreambuf_iterator<char>(in)), {});
  Map map;
  if (!Build(description, map, error)) {
    error = descriptionPath + ", " + error;
    return false;
  }
  const std::vector<uint8_t> bytes = FileBytes(map);
  std::error_code ignored;
  std::filesystem::create_directories(std::filesystem::path(outPath).parent_path(), ignored);
  std::ofstream out(outPath, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // close writes out what the stream still holds, so the test after it also catches a failure at
  // the very end.
  out.close();
  if (!out) return error = "cannot write " + outPath, false;
  if (picturesFolder.empty()) return true;
  for (const Grid& grid : map.grids) {
    if (!WritePicture(map, grid, (std::filesystem::path(picturesFolder) / ("signal-" + grid.name + ".png")).string(), error)) {
      return false;
    }
  }
  return true;
}

}  // namespace SignalMap
