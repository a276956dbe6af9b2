// The game's vehicle paints from "data\carcols.dat": its colour palette and, per vehicle
// model name, the colour combinations that model may wear. The model preview paints with
// them; the colour lookup prefers the game's own table in memory.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// Palette indices in the order primary, secondary, tertiary, quaternary; a two-colour
// combination holds 0 in its last two places.
struct ColourSet {
  int32_t primary = 0;
  int32_t secondary = 0;
  int32_t tertiary = 0;
  int32_t quaternary = 0;
  bool operator==(const ColourSet&) const = default;
};

struct PaintCatalog {
  struct Rgb {
    uint8_t red, green, blue;
  };
  struct Rgba {
    uint8_t red, green, blue, alpha;
  };

  std::vector<Rgb> colours;                           // the palette; a colour's index is its position
  std::map<std::string, std::vector<ColourSet>> sets;  // by model name (exact case), in file order, no repeats

  // The catalogue, read from the game's file on the first call and kept for the run.
  static const PaintCatalog& Get();
  // A palette index as a colour: the game's table while the index lies inside it, else the
  // file's palette. False when neither has that index.
  static bool Colour(uint32_t index, Rgba& out);

  // Reads a carcols.dat file; false when it cannot be opened (the catalogue stays empty).
  static bool Read(const std::string& path, PaintCatalog& out);
  // The lookup of Colour against a given catalogue's palette.
  static bool ColourOf(const PaintCatalog& catalog, uint32_t index, Rgba& out);
};
