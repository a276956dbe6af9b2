/*
 * Builds dictionaries of single-level icons, where one drawing can serve several texture names.
 * The text lists are parsed into families first, with errors that carry the line number; then each
 * family's drawing is rendered once and its pixels are copied into a texture for every name. The
 * weapon list must cover a fixed table of models exactly, while the HUD list adds freely chosen
 * names to a fixed set of tab icons. A build that fails while rendering can leave part of its
 * icons in out, so out counts only after true.
 */
#include "tools/txd/TrainerIconSet.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "tools/txd/SpriteTextures.h"
#include "trainer/menu/MenuIcons.h"

namespace TrainerIconSet {
namespace {

// The empty name is refused outright because the table may hold empty entries, which ReadFamilies
// skips as well.
bool KnownModel(const std::string& model) {
  return !model.empty() && std::find(std::begin(MenuIcons::kWeaponModels), std::end(MenuIcons::kWeaponModels), model) !=
                               std::end(MenuIcons::kWeaponModels);
}

// Holds level 0 only, with no smaller levels, and always has alpha. The size must fit in 16 bits.
Txd::Texture Icon(const std::string& name, uint32_t size, std::vector<uint32_t> pixels) {
  Txd::Texture texture;
  texture.name = name;
  texture.mask = name + "a";
  texture.width = texture.height = static_cast<uint16_t>(size);
  texture.alpha = true;
  texture.levels.push_back(std::move(pixels));
  return texture;
}

bool Render(const std::string& folder, const std::string& drawing, const std::string& workFolder, uint32_t size,
            std::vector<uint32_t>& pixels, std::string& error) {
  const std::string svg = folder + "/" + drawing + ".svg";
  if (!std::filesystem::exists(svg)) {
    error = "no drawing " + svg;
    return false;
  }
  std::error_code ignored;
  std::filesystem::create_directories(workFolder, ignored);
  return SpriteTextures::RenderSvg(svg, workFolder + "/" + drawing + ".png", size, size, pixels, error);
}

}  // namespace

namespace {

// "<drawing>: <name> <name>..." a line, '#' starting a comment; each line's number kept for
// the caller's errors.
bool ReadLines(const std::string& text, const std::string& file, std::vector<Family>& out, std::vector<int>& numbers,
               std::string& error) {
  out.clear();
  numbers.clear();
  std::istringstream lines(text);
  std::string line;
  for (int number = 1; std::getline(lines, line); ++number) {
    // Without a '#', find gives npos and substr keeps the whole line. Blank and comment lines are
    // skipped below but still counted, so the numbers match what an editor shows.
    line = line.substr(0, line.find('#'));
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    const size_t colon = line.find(':');
    // A line without a colon leaves both streams empty, so it fails the same check as one with a
    // missing drawing or name. "rifle: a b # note" gives the drawing "rifle" and the models "a"
    // and "b".
    std::istringstream words(colon == std::string::npos ? std::string() : line.substr(colon + 1));
    Family family;
    std::istringstream name(colon == std::string::npos ? std::string() : line.substr(0, colon));
    name >> family.drawing;
    for (std::string model; words >> model;) family.models.push_back(model);
    if (family.drawing.empty() || family.models.empty()) {
      error = file + ", line " + std::to_string(number) + ": not \"<drawing>: <name>...\"";
      return false;
    }
    out.push_back(std::move(family));
    // Kept parallel to out: numbers[i] is the line of out[i].
    numbers.push_back(number);
  }
  return true;
}

}  // namespace

bool ReadFamilies(const std::string& text, std::vector<Family>& out, std::string& error) {
  std::vector<int> numbers;
  if (!ReadLines(text, "weapons.txt", out, numbers, error)) {
    // ReadLines fails with one message only, and that contains "<name>", whose length is the 6. If
    // its wording changes, find may give npos and replace would then throw.
    error.replace(error.find("<name>"), 6, "<model>");
    return false;
  }
  // Gathered over all lines, so a model is caught whether it repeats within a line or in a later
  // one.
  std::vector<std::string> seen;
  for (size_t i = 0; i < out.size(); ++i) {
    const std::string where = "weapons.txt, line " + std::to_string(numbers[i]) + ": ";
    for (const std::string& model : out[i].models) {
      if (!KnownModel(model)) {
        error = where + "no weapon model " + model;
        return false;
      }
      if (std::find(seen.begin(), seen.end(), model) != seen.end()) {
        error = where + model + " has a drawing already";
        return false;
      }
      seen.push_back(model);
    }
  }
  // The reverse check: every model in the table, empty entries aside, must have been named by some
  // line.
  for (const char* model : MenuIcons::kWeaponModels) {
    if (*model && std::find(seen.begin(), seen.end(), model) == seen.end()) {
      error = std::string("weapons.txt: no drawing for ") + model;
      return false;
    }
  }
  return true;
}

bool ReadHudFamilies(const std::string& text, std::vector<Family>& out, std::string& error) {
  std::vector<int> numbers;
  if (!ReadLines(text, "hud.txt", out, numbers, error)) return false;
  // Starting from the tab icons keeps a listed name from repeating a texture that BuildHud makes
  // on its own. Other names are checked against no table, only against each other.
  std::vector<std::string> seen(std::begin(MenuIcons::kTabIcons), std::end(MenuIcons::kTabIcons));
  for (size_t i = 0; i < out.size(); ++i) {
    for (const std::string& name : out[i].models) {
      if (std::find(seen.begin(), seen.end(), name) != seen.end()) {
        error = "hud.txt, line " + std::to_string(numbers[i]) + ": " + name + " has a drawing already";
        return false;
      }
      seen.push_back(name);
    }
  }
  return true;
}

bool BuildWeapons(const std::string& folder, const std::string& workFolder, Txd::Dictionary& out, std::string& error) {
  std::ifstream in(folder + "/weapons.txt");
  std::vector<Family> families;
  // A weapons.txt that cannot be opened reads as empty text, which parses but then fails for the
  // first model left without a drawing.
  if (!ReadFamilies(std::string(std::istreambuf_iterator<char>(in), {}), families, error)) return false;
  out = {};
  for (const Family& family : families) {
    std::vector<uint32_t> pixels;
    if (!Render(folder, family.drawing, workFolder, kWeaponIconSize, pixels, error)) return false;
    for (const std::string& model : family.models) {
      // The pixels are passed as a copy, since the family's next model needs them again.
      out.textures.push_back(Icon(model + MenuIcons::kWeaponIconSuffix, kWeaponIconSize, pixels));
    }
  }
  return true;
}

bool BuildHud(const std::string& folder, const std::string& workFolder, Txd::Dictionary& out, std::string& error) {
  out = {};
  // Each tab icon has a drawing of its own name, so its pixels can be moved; these icons come
  // first in the dictionary, before those of hud.txt.
  for (const char* name : MenuIcons::kTabIcons) {
    std::vector<uint32_t> pixels;
    if (!Render(folder + "/hud", name, workFolder, kRadarIconSize, pixels, error)) return false;
    out.textures.push_back(Icon(name, kRadarIconSize, std::move(pixels)));
  }
  std::ifstream in(folder + "/hud.txt");
  // Asked for explicitly because an empty list is valid here, so a missing file would otherwise
  // pass as one without extra icons.
  if (!in) {
    error = "no " + folder + "/hud.txt";
    return false;
  }
  std::vector<Family> families;
  if (!ReadHudFamilies(std::string(std::istreambuf_iterator<char>(in), {}), families, error)) return false;
  for (const Family& family : families) {
    std::vector<uint32_t> pixels;
    if (!Render(folder + "/hud", family.drawing, workFolder, kRadarIconSize, pixels, error)) return false;
    for (const std::string& name : family.models) out.textures.push_back(Icon(name, kRadarIconSize, pixels));
  }
  return true;
}

}  // namespace TrainerIconSet
