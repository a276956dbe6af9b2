/*
 * Parses the paint file into a palette and per-model combinations, and turns palette indices into
 * colours. Read keeps one current section across lines: section words switch it, and other lines
 * go to ReadColour or ReadSets, which drop what they cannot use. Get does this once for the run,
 * and Colour hands its result to ColourOf, which tries the game's memory before the parsed
 * palette.
 */
#include "trainer/catalogues/PaintCatalog.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "host/HostMemory.h"
#include "host/Log.h"
#include "host/Platform.h"
#include "host/Text.h"
#include "trainer/catalogues/GameFiles.h"

namespace {

enum class Section { None, Colours, Pairs, Quads };

// The tokens are views into line, so the text behind it must outlive them. The last token may end
// at npos, and searching on from npos finds nothing, which ends the loop.
std::vector<std::string_view> Tokens(std::string_view line) {
  std::vector<std::string_view> tokens;
  size_t at = 0;
  while ((at = line.find_first_not_of(Text::kWhiteSpace, at)) != std::string_view::npos) {
    const size_t end = line.find_first_of(Text::kWhiteSpace, at);
    tokens.push_back(line.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at));
    at = end;
  }
  return tokens;
}

// A whole number: an optional sign and decimal digits, within 32 bits.
bool PaintNumber(std::string_view token, int32_t& value) {
  size_t at = 0;
  const bool negative = !token.empty() && token[0] == '-';
  if (!token.empty() && (token[0] == '-' || token[0] == '+')) at = 1;
  if (at == token.size()) return false;
  int64_t number = 0;
  for (; at < token.size(); ++at) {
    const char c = token[at];
    if (c < '0' || c > '9') return false;
    number = number * 10 + (c - '0');
    // Checked at each digit, so a long run of digits cannot overflow the 64-bit value. 2147483648
    // itself passes here because -2147483648 is valid; without the minus sign the range check
    // below refuses it.
    if (number > (int64_t{1} << 31)) return false;
  }
  if (negative) number = -number;
  if (number > INT32_MAX || number < INT32_MIN) return false;
  value = static_cast<int32_t>(number);
  return true;
}

// One bad or out-of-range channel refuses the whole line; tokens after the third are ignored.
void ReadColour(const std::vector<std::string_view>& tokens, PaintCatalog& out) {
  int32_t channel[3] = {};
  if (tokens.size() < 3) return;
  for (int i = 0; i < 3; ++i) {
    if (!PaintNumber(tokens[i], channel[i]) || channel[i] < 0 || channel[i] > 255) return;
  }
  out.colours.push_back(
      {static_cast<uint8_t>(channel[0]), static_cast<uint8_t>(channel[1]), static_cast<uint8_t>(channel[2])});
}

void ReadSets(const std::vector<std::string_view>& tokens, size_t places, PaintCatalog& out) {
  std::vector<int32_t> numbers;
  for (size_t i = 1; i < tokens.size(); ++i) {
    int32_t number = 0;
    // The first token that is no number ends the list, keeping the numbers before it.
    if (!PaintNumber(tokens[i], number)) break;
    numbers.push_back(number);
  }
  if (numbers.size() < places) return;  // a name without a whole combination adds nothing
  // A model named on several lines gathers all its combinations in one list.
  std::vector<ColourSet>& sets = out.sets[std::string(tokens[0])];
  // Steps by whole combinations and drops a remainder: with places 2, the numbers 1 2 3 give only
  // the pair 1, 2.
  for (size_t at = 0; at + places <= numbers.size(); at += places) {
    ColourSet set;
    set.primary = numbers[at];
    set.secondary = numbers[at + 1];
    if (places == 4) {
      set.tertiary = numbers[at + 2];
      set.quaternary = numbers[at + 3];
    }
    if (std::find(sets.begin(), sets.end(), set) == sets.end()) sets.push_back(set);
  }
}

}  // namespace

bool PaintCatalog::Read(const std::string& path, PaintCatalog& out) {
  FILE* file = Platform::OpenFile(path, "r");
  if (!file) return false;
  Section section = Section::None;
  std::string raw;
  while (GameFiles::ReadLine(file, raw)) {
    // Without a '#', find gives npos and substr keeps the whole line.
    std::string line = raw.substr(0, raw.find('#'));
    std::replace(line.begin(), line.end(), ',', ' ');
    const std::vector<std::string_view> tokens = Tokens(line);
    if (tokens.empty()) continue;
    const std::string_view first = tokens[0];
    if (first == "col") section = Section::Colours;
    else if (first == "car") section = Section::Pairs;
    else if (first == "car4") section = Section::Quads;
    else if (first == "end") section = Section::None;
    else if (section == Section::Colours) ReadColour(tokens, out);
    else if (section == Section::Pairs) ReadSets(tokens, 2, out);
    else if (section == Section::Quads) ReadSets(tokens, 4, out);
  }
  std::fclose(file);
  return true;
}

const PaintCatalog& PaintCatalog::Get() {
  static const PaintCatalog catalog = [] {
    PaintCatalog read;
    const std::string path = GameFiles::Path("data\\carcols.dat");
    if (Read(path, read)) {
      Log::Print("Paint catalogue: %u colours and paints for %u models from %s",
                 static_cast<unsigned>(read.colours.size()), static_cast<unsigned>(read.sets.size()), path.c_str());
    } else {
      Log::Print("Paint catalogue: 0 colours - cannot open %s", path.c_str());
    }
    return read;
  }();
  return catalog;
}

bool PaintCatalog::Colour(uint32_t index, Rgba& out) { return ColourOf(Get(), index, out); }

bool PaintCatalog::ColourOf(const PaintCatalog& catalog, uint32_t index, Rgba& out) {
  // The game's table is found through the operand of its own load instruction, read so that
  // a build with other bytes there, or a table that is not mapped, falls back instead of
  // faulting. Only the table's real size is read: past it lies whatever the game keeps next.
  uint8_t load[7] = {};
  // All seven bytes must arrive and the first three must match the opcode before the last four are
  // taken as the table's address.
  const bool haveLoad = HostMem::SafeRead(HostAddress::VehicleColourLoad, load, sizeof load) == sizeof load &&
                        std::memcmp(load, HostAddress::VehicleColourLoadOpcode, 3) == 0;
  if (haveLoad && index < HostAddress::VehicleColourCount) {
    HostAddr table = 0;
    std::memcpy(&table, load + 3, 4);
    uint8_t entry[4] = {};
    // Entries are four bytes apart, so index 5 is read at table + 20; the fourth byte is ignored
    // and alpha is set to 255.
    if (HostMem::SafeRead(table + index * 4u, entry, sizeof entry) == sizeof entry) {
      out = {entry[0], entry[1], entry[2], 255};
      return true;
    }
  }
  if (index < catalog.colours.size()) {
    const Rgb& colour = catalog.colours[index];
    out = {colour.red, colour.green, colour.blue, 255};
    return true;
  }
  return false;
}
