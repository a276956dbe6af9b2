// The ped and vehicle catalogues from the game's .ide files: which lines become models,
// how the lists are sorted, and what a player finds in the log.
#include <string>
#include <vector>

#include "host/Log.h"
#include "sim/SimGame.h"
#include "tests/native/GameFileFixtures.h"
#include "tests/native/TestSupport.h"
#include "trainer/catalogues/ModelCatalog.h"

using testsupport::LogMessages;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace {

// One expected or loaded model, cut down to the two values the tests check. Having its own
// equality and printing lets whole lists be compared with one EXPECT_EQ.
struct ModelCatalogRow {
  int32_t id;
  std::string name;
  // Compares id and name. The vector comparison built on it also needs equal length and order, so
  // each test checks the sorting and any duplicates too.
  bool operator==(const ModelCatalogRow&) const = default;
};

// GoogleTest finds this operator through the row's namespace and uses it to print both lists when
// a comparison fails.
std::ostream& operator<<(std::ostream& out, const ModelCatalogRow& row) { return out << "{" << row.id << ", " << row.name << "}"; }

// Copies the entries in the order given and never sorts, so a wrong order from the catalogue
// reaches the comparison.
std::vector<ModelCatalogRow> Rows(const std::vector<ModelEntry>& entries) {
  std::vector<ModelCatalogRow> rows;
  for (const ModelEntry& entry : entries) rows.push_back({entry.id, entry.name});
  return rows;
}

// One .ide text with the list it must give; expected is in the catalogue's sorted order, not in
// file order.
struct IdeCase {
  const char* name;
  ModelKind kind;
  std::string file;
  std::vector<ModelCatalogRow> expected;
};

// Forty vehicles of one name, their ids out of order: more than the sixteen rows an
// insertion sort handles, so a sort that left equal names as they fell would show it.
constexpr int kOneNameCount = 40;

// 17 and 40 share no factor, so i * 17 modulo 40 takes each value from 0 to 39 once: the ids run
// 400, 417, 434, 411 and on, covering 400 to 439 without a repeat. A new count must share no
// factor with 17 either.
std::string OneNameFile() {
  std::string file = "cars\n";
  for (int i = 0; i < kOneNameCount; ++i) file += std::to_string(400 + (i * 17) % kOneNameCount) + ", twin\n";
  return file + "end\n";
}

// The same ids as OneNameFile, rising from 400 to 439, since with equal names only the id decides
// the order.
std::vector<ModelCatalogRow> OneNameRows() {
  std::vector<ModelCatalogRow> rows;
  for (int i = 0; i < kOneNameCount; ++i) rows.push_back({400 + i, "twin"});
  return rows;
}

// Some values are chosen for what a careless parser would do: 4294967696 is 2^32 + 400, so 32-bit
// wrapping would turn it into a valid 400. In the byte order case "CJ" comes before "Cesar"
// because 'J' (74) is below 'e' (101), and "bfori" comes last because small letters follow
// capitals.
const IdeCase kIdeCases[] = {
    {"the file's player line adds nothing, CJ comes from the catalogue", ModelKind::Peds,
     "peds\n0, null, null, PLAYER\n7, male01, male01, CIVMALE\nend\n", {{0, "CJ"}, {7, "male01"}}},
    {"vehicles keep id 0", ModelKind::Vehicles, "cars\n0, zero, zero, car\nend\n", {{0, "zero"}}},
    {"blanks around the fields are trimmed", ModelKind::Vehicles, "cars\n\t400 ,  landstal  , landstal, car\nend\n",
     {{400, "landstal"}}},
    {"leading zeros are a number", ModelKind::Vehicles, "cars\n0400, landstal\nend\n", {{400, "landstal"}}},
    {"signs, inner blanks, letters and empty parts are no id", ModelKind::Vehicles,
     "cars\n-1, minus\n4 00, split\nabc, letters\n+5, plus\n, noid\n401, \n402,\n403, kept\nend\n", {{403, "kept"}}},
    {"an id past the game's models is refused, not wrapped", ModelKind::Vehicles,
     "cars\n19999, last\n20000, over\n4294967696, wraps\n00000000000000000000000000412, zeros\nend\n",
     {{19999, "last"}, {412, "zeros"}}},
    {"the name ends at the second comma; a line without a comma is skipped", ModelKind::Vehicles,
     "cars\n400 landstal\n401, big rig , rig\nend\n", {{401, "big rig"}}},
    {"an end before the section is ignored; a second section is never read", ModelKind::Vehicles,
     "end\ncars\n400, first\nend\ncars\n401, second\nend\n", {{400, "first"}}},
    {"comments, blank lines, carriage returns; the keyword is exact", ModelKind::Vehicles,
     "# vehicles\r\nCARS\r\n399, before\r\n  cars \r\n\r\n  # 400, comment\r\n401, after\r\nend\r\n",
     {{401, "after"}}},
    {"the ped keyword opens the ped list only", ModelKind::Peds, "cars\n400, car\nend\npeds\n9, ped\nend\n",
     {{0, "CJ"}, {9, "ped"}}},
    {"names sort byte by byte, capitals first, CJ among them", ModelKind::Peds,
     "peds\n1, bfori\n2, Cesar\n3, BFYST\n4, Zero\nend\n",
     {{3, "BFYST"}, {0, "CJ"}, {2, "Cesar"}, {4, "Zero"}, {1, "bfori"}}},
    {"equal names sort by id, then stay in file order", ModelKind::Vehicles,
     "cars\n5, twin\n3, solo\n2, twin\n5, twin\nend\n", {{3, "solo"}, {2, "twin"}, {5, "twin"}, {5, "twin"}}},
    {"a file without the section gives nothing", ModelKind::Vehicles, "peds\n7, male01\nend\n", {}},
    {"a long list of one name comes in id order", ModelKind::Vehicles, OneNameFile(), OneNameRows()},
};

// Makes GoogleTest show the case's name as the parameter instead of the struct's contents.
void PrintTo(const IdeCase& c, std::ostream* out) { *out << c.name; }

class IdeFile : public ::testing::TestWithParam<IdeCase> {};

TEST_P(IdeFile, GivesTheseModels) {
  const IdeCase& c = GetParam();
  TempDir dir;
  WriteFile(dir / "models.ide", c.file);
  // Calls Load with a path directly, so no simulated game or log is needed here.
  EXPECT_EQ(Rows(ModelCatalog::Load(c.kind, dir / "models.ide")), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, IdeFile, ::testing::ValuesIn(kIdeCases));

// CJ comes from the catalogue and not from the file, so the ped list has one row even when nothing
// can be opened, while the vehicle list is empty.
TEST(ModelCatalog, AMissingFileLeavesCjAlone) {
  TempDir dir;
  EXPECT_EQ(Rows(ModelCatalog::Load(ModelKind::Peds, dir / "peds.ide")), (std::vector<ModelCatalogRow>{{0, "CJ"}}));
  EXPECT_TRUE(ModelCatalog::Load(ModelKind::Vehicles, dir / "vehicles.ide").empty());
}

// Fresh game processes stay where the trainer's singletons, built once a run, and the hooks it
// patches into the game's code last as long as the process.
TEST(ModelCatalog, ReadsTheGamesFilesOnceAndSaysHowManyModels) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    TempDir dir;
    // Only peds.ide is written into the folder; vehicles.ide stays absent to reach the "cannot
    // open" message.
    std::filesystem::create_directory(dir / "data");
    WriteFile(dir / "data/peds.ide", fixtures::kPedsIde);
    sim::SimGame game({sim::Build::Compact, dir.Path(), {}});
    // The log has to be open before the first catalogue call, as that call writes the line checked
    // at the end.
    Log::Open("ostrelle-phone.log", "Ostrelle phone");

    const std::vector<ModelEntry>& peds = ModelCatalog::Peds();
    EXPECT_EQ(Rows(peds), (std::vector<ModelCatalogRow>{{0, "CJ"}, {7, "male01"}, {8, "two words"}}));
    // The same address shows that the second call returns the list already built.
    EXPECT_EQ(&ModelCatalog::Peds(), &peds);
    EXPECT_TRUE(ModelCatalog::Vehicles().empty());
    // A repeat call after an empty result: if it read again, a second vehicle line would break the
    // exact log comparison below.
    ModelCatalog::Vehicles();

    // Compares the whole log, so an extra line fails as well as a missing one. The 3 models are CJ
    // and the two peds read from the file.
    EXPECT_EQ(LogMessages(dir / "ostrelle-phone.log"),
              (std::vector<std::string>{
                  "Ped catalogue: 3 models from " + dir.Path() + "data\\peds.ide (refused lines: 1)",
                  "Vehicle catalogue: 0 models - cannot open " + dir.Path() + "data\\vehicles.ide",
              }));
  });
}

}  // namespace
