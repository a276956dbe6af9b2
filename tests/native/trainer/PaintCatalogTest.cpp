// The paint catalogue from carcols.dat, and the colour lookup that prefers the game's own
// colour table in memory.
#include <array>
#include <map>
#include <string>
#include <vector>

#include "host/Log.h"
#include "sim/SimCarColours.h"
#include "sim/SimGame.h"
#include "tests/native/GameFileFixtures.h"
#include "tests/native/TestSupport.h"
#include "trainer/catalogues/PaintCatalog.h"

using testsupport::LogMessages;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace {

using Rgb = std::array<int, 3>;
using Sets = std::map<std::string, std::vector<std::array<int32_t, 4>>>;

// The values go into int arrays, which compare whole and print as numbers. The order is kept,
// because a colour's position in the catalogue is the index it is looked up by.
std::vector<Rgb> Colours(const PaintCatalog& catalog) {
  std::vector<Rgb> out;
  for (const PaintCatalog::Rgb& c : catalog.colours) out.push_back({c.red, c.green, c.blue});
  return out;
}

// Each set becomes four numbers in the order primary, secondary, tertiary, quaternary, so a pair
// from a car line shows as the pair followed by 0, 0. The order of a name's sets is kept, and the
// map makes the order of the names irrelevant.
Sets SetsOf(const PaintCatalog& catalog) {
  Sets out;
  for (const auto& [name, sets] : catalog.sets) {
    for (const ColourSet& s : sets) out[name].push_back({s.primary, s.secondary, s.tertiary, s.quaternary});
  }
  return out;
}

struct CarcolsCase {
  const char* name;
  const char* file;
  std::vector<Rgb> colours;
  Sets sets;
};

// In the first case 300 does not fit a byte, "7,8" is too short, -1 is negative and x is no
// number, so only the first and last lines count and 4,5,6 gets index 1, not 5. In the landstal
// case five numbers follow the name: 4,1 and 123,1 are pairs and the 7 left over is dropped. A
// pair and a quadruple count as the same set when the quadruple ends in 0,0, which is why sultan
// has two sets and not three.
const CarcolsCase kCarcolsCases[] = {
    {"a bad colour is skipped and moves every later index down",
     "col\n1,2,3\n255,255,300\n7,8\n-1,0,0\n1,2,x\n4,5,6\nend\n", {{1, 2, 3}, {4, 5, 6}}, {}},
    {"a comment after a colour leaves its three numbers alone", "col\n4,5,6 # 7 dark grey, 9\n# 1,1,1\nend\n",
     {{4, 5, 6}}, {}},
    {"car lines make pairs and drop an incomplete last one", "car\nlandstal, 4,1, 123,1, 7\nend\n", {},
     {{"landstal", {{4, 1, 0, 0}, {123, 1, 0, 0}}}}},
    {"a repeated pair adds nothing", "car\nlandstal, 4,1\nlandstal, 5,1, 4,1\nend\n", {},
     {{"landstal", {{4, 1, 0, 0}, {5, 1, 0, 0}}}}},
    {"car4 lines make quadruples", "car4\nbuffalo, 1,2,3,4, 5,6,7\nend\n", {}, {{"buffalo", {{1, 2, 3, 4}}}}},
    {"one name gathers its sets across sections, without repeats",
     "car\nsultan, 1,2\nend\ncar4\nsultan, 1,2,0,0, 3,4,5,6\nend\n", {},
     {{"sultan", {{1, 2, 0, 0}, {3, 4, 5, 6}}}}},
    {"numbers stop at the first token that is none", "car\nbanshee, 1, 2, three, 4, 5\nend\n", {},
     {{"banshee", {{1, 2, 0, 0}}}}},
    {"a name without a whole set is not listed", "car\nlonely, 9\nbare\nend\n", {}, {}},
    {"names and keywords are case-sensitive", "Col\n1,2,3\ncar\nPony, 1,2\npony, 3,4\nCAR4\npony, 5,6\nend\n", {},
     {{"Pony", {{1, 2, 0, 0}}}, {"pony", {{3, 4, 0, 0}, {5, 6, 0, 0}}}}},
    {"lines outside any section are ignored", "1,2,3\nend\n4,5,6\ncol\n7,8,9\n", {{7, 8, 9}}, {}},
    {"windows line ends and blanks are no tokens", "col\r\n  10 , 20 , 30 \r\n\r\nend\r\n", {{10, 20, 30}}, {}},
};

// GoogleTest finds this overload by the argument's type and shows the case's name on a failure,
// where it would otherwise dump the struct's bytes.
void PrintTo(const CarcolsCase& c, std::ostream* out) { *out << c.name; }

class CarcolsFile : public ::testing::TestWithParam<CarcolsCase> {};

TEST_P(CarcolsFile, GivesThisPaletteAndTheseSets) {
  const CarcolsCase& c = GetParam();
  TempDir dir;
  WriteFile(dir / "carcols.dat", c.file);
  PaintCatalog catalog;
  // True means the file could be read, not that it held anything useful: the case with "lonely"
  // and "bare" expects true together with an empty palette and no sets.
  ASSERT_TRUE(PaintCatalog::Read(dir / "carcols.dat", catalog));
  EXPECT_EQ(Colours(catalog), c.colours);
  EXPECT_EQ(SetsOf(catalog), c.sets);
}

INSTANTIATE_TEST_SUITE_P(Cases, CarcolsFile, ::testing::ValuesIn(kCarcolsCases));

TEST(PaintCatalog, AMissingFileIsAnEmptyCatalogue) {
  TempDir dir;
  PaintCatalog catalog;
  EXPECT_FALSE(PaintCatalog::Read(dir / "carcols.dat", catalog));
  EXPECT_TRUE(catalog.colours.empty());
  EXPECT_TRUE(catalog.sets.empty());
}

// A palette of n colours, colour i being (i % 256, 1, 2).
PaintCatalog PaletteOf(size_t n) {
  PaintCatalog catalog;
  // Green 1 and blue 2 occur in no entry that GameTable places, so the answer itself shows which
  // source gave it. Red repeats every 256 colours: colour 128 is (128, 1, 2) and colour 70000 is
  // (112, 1, 2).
  for (size_t i = 0; i < n; ++i) catalog.colours.push_back({static_cast<uint8_t>(i % 256), 1, 2});
  return catalog;
}

// The colour is compared only when found is true, so a row for a refused index leaves it empty.
struct PaintCatalogLookupCase {
  const char* name;
  void (*arrange)(sim::SimGame&);
  uint32_t index;
  bool found;
  std::array<int, 4> colour;
};

void GameTable(sim::SimGame& game) {
  // The entries between the ends share one filler colour, so a lookup that is off by one at either
  // end gives (50, 60, 70) and fails. The fourth bytes are 0 or 9, never 255, so the 255 the cases
  // expect must come from the lookup.
  std::vector<std::array<uint8_t, 4>> entries(HostAddress::VehicleColourCount, {50, 60, 70, 0});
  entries.front() = {200, 201, 202, 9};
  entries.back() = {127, 128, 129, 9};
  sim::PlaceVehicleColourTable(game, entries);
}
// The simulated game is left as it starts, with no colour table placed.
void NoGameTable(sim::SimGame&) {}
void OtherInstruction(sim::SimGame& game) {
  // The table is placed whole first, so only the changed instruction can turn the lookup away:
  // entry 5 of the table is (50, 60, 70), while the case expects the palette's (5, 1, 2).
  GameTable(game);
  const uint8_t other = 0x85;  // [eax*4 + table]: not the load we know
  game.Memory().Poke(HostAddress::VehicleColourLoad + 2, &other, 1);
}
void UnmappedTable(sim::SimGame& game) { sim::PlaceVehicleColourTable(game, {}, 0x05000000); }

// The palette these run against has 70001 colours, so 70000 is its last index and 70001 the first
// past both sources. An index cut to 16 bits would turn 70001 into 4465 and wrongly be found.
// Index 128 is the first one past the game's table.
const PaintCatalogLookupCase kLookupCases[] = {
    {"the game's table answers, alpha made opaque", GameTable, 0, true, {200, 201, 202, 255}},
    {"its last entry", GameTable, 127, true, {127, 128, 129, 255}},
    {"past the table's real size the palette answers", GameTable, 128, true, {128, 1, 2, 255}},
    {"an index of 70000 uses the palette", GameTable, 70000, true, {70000 % 256, 1, 2, 255}},
    {"an index past both is no colour", GameTable, 70001, false, {}},
    {"without the game's load the palette answers", NoGameTable, 0, true, {0, 1, 2, 255}},
    {"another instruction there is not trusted", OtherInstruction, 5, true, {5, 1, 2, 255}},
    {"a table that is not mapped falls back", UnmappedTable, 3, true, {3, 1, 2, 255}},
};

void PrintTo(const PaintCatalogLookupCase& c, std::ostream* out) { *out << c.name; }

class ColourLookup : public ::testing::TestWithParam<PaintCatalogLookupCase> {};

TEST_P(ColourLookup, Answers) {
  const PaintCatalogLookupCase& c = GetParam();
  // Built once and shared by the cases of a run, since the lookup only reads it; the simulated
  // game is new for each case.
  static const PaintCatalog palette = PaletteOf(70001);
  sim::SimGame game;
  c.arrange(game);
  PaintCatalog::Rgba colour{1, 1, 1, 1};
  ASSERT_EQ(PaintCatalog::ColourOf(palette, c.index, colour), c.found);
  if (c.found) {
    EXPECT_EQ((std::array<int, 4>{colour.red, colour.green, colour.blue, colour.alpha}), c.colour);
  }
  // Falling back is not enough: the lookup must also reach its answer without a faulting access,
  // which matters most for the table that is not mapped.
  EXPECT_TRUE(game.Faults().empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, ColourLookup, ::testing::ValuesIn(kLookupCases));

// Fresh game processes stay where the trainer's singletons, built once a run, and the hooks it
// patches into the game's code last as long as the process.
TEST(PaintCatalog, ReadsTheGamesFileOnceAndSaysWhatItFound) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    TempDir dir;
    // The folder and its file have to exist before the catalogue is first used, and WriteFile is
    // given a path inside the folder.
    std::filesystem::create_directory(dir / "data");
    WriteFile(dir / "data/carcols.dat", fixtures::kCarcolsDat);
    sim::SimGame game({sim::Build::Compact, dir.Path(), {}});
    // The log is opened before the first lookup, because that lookup reads the file and writes the
    // message compared at the end.
    Log::Open("ostrelle-phone.log", "Ostrelle phone");

    PaintCatalog::Rgba colour{};
    ASSERT_TRUE(PaintCatalog::Colour(1, colour));
    EXPECT_EQ((std::array<int, 4>{colour.red, colour.green, colour.blue, colour.alpha}),
              (std::array<int, 4>{245, 245, 245, 255}));
    // The file gives two colours, indices 0 and 1, so 2 is the first index without one.
    EXPECT_FALSE(PaintCatalog::Colour(2, colour));
    EXPECT_EQ(PaintCatalog::Get().sets.count("landstal"), 1u);
    // The whole log is compared: two lookups and a Get leave a single message, so the file was
    // read once.
    EXPECT_EQ(LogMessages(dir / "ostrelle-phone.log"),
              std::vector<std::string>{"Paint catalogue: 2 colours and paints for 1 models from " + dir.Path() +
                                       "data\\carcols.dat"});
  });
}

}  // namespace
