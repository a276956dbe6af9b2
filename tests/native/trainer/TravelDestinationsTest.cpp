// Travel destinations: gta.dat and its zone files, naming through the game's text table,
// collapsing zones that share a label, putting cities at a real district, and the order.
//
// Index
//   [SECTION] Zone lines
//   [SECTION] gta.dat lines
//   [SECTION] Destinations
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "host/Log.h"
#include "sim/SimGame.h"
#include "sim/SimText.h"
#include "tests/native/GameFileFixtures.h"
#include "tests/native/TestSupport.h"
#include "trainer/travel/TravelDestinations.h"
#include "trainer/travel/ZoneFiles.h"

using testsupport::LogMessages;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace {

// The reader takes an open file and leaves closing it to the caller, so the text goes through a
// real file. It is closed before dir goes out of scope, and the records returned are the reader's
// own values.
std::vector<ZoneRecord> ZonesOf(const std::string& text) {
  TempDir dir;
  WriteFile(dir / "x.zon", text);
  FILE* file = std::fopen((dir / "x.zon").c_str(), "r");
  std::vector<ZoneRecord> zones = ZoneFiles::ReadZonFile(file);
  std::fclose(file);
  return zones;
}

// [SECTION] Zone lines

struct ZoneLineCase {
  // The line is given without its ending, which the test adds.
  const char* name;
  const char* line;
  const char* label;  // null: the line is skipped
};

// A line needs exactly ten fields: zone name, type, the three minimums, the three maximums, level
// and label. Type 0 is a district kept under its label; type 3 is a city named from its level, cut
// to a whole number and taken from 1 to 15, so 2.9 reads as 2 and 0.9 as 0. The box must have some
// width and depth but may be flat. A comment goes before the fields are counted, or the commas in
// "# Ganton, 1, 2" would make twelve.
const ZoneLineCase kZoneLineCases[] = {
    {"a district", "GAN1, 0, 2222.56, -1722.33, -10.0, 2632.83, -1628.33, 200.0, 1, GAN", "GAN"},
    {"eleven fields", "GAN1, 0, 0, 0, 0, 10, 10, 10, 1, GAN, extra", nullptr},
    {"nine fields", "GAN1, 0, 0, 0, 0, 10, 10, 10, GAN", nullptr},
    {"a label of 7 characters", "Z, 0, 0, 0, 0, 10, 10, 10, 1, ABCDEFG", "ABCDEFG"},
    {"a label of 8 characters", "Z, 0, 0, 0, 0, 10, 10, 10, 1, ABCDEFGH", nullptr},
    {"no zone name", ", 0, 0, 0, 0, 10, 10, 10, 1, GAN", nullptr},
    {"no label", "Z, 0, 0, 0, 0, 10, 10, 10, 1, ", nullptr},
    {"min x equal to max x", "Z, 0, 10, 0, 0, 10, 10, 10, 1, GAN", nullptr},
    {"min y above max y", "Z, 0, 0, 20, 0, 10, 10, 10, 1, GAN", nullptr},
    {"min z equal to max z", "Z, 0, 0, 0, 10, 10, 10, 10, 1, GAN", "GAN"},
    {"min z above max z", "Z, 0, 0, 0, 11, 10, 10, 10, 1, GAN", nullptr},
    {"a letter after the digits", "Z, 0, 0, 0, 0, 10a, 10, 10, 1, GAN", nullptr},
    {"two numbers in one field", "Z, 0, 0, 0, 0, 10 5, 10, 10, 1, GAN", nullptr},
    {"blanks and tabs around the digits", "Z,\t0 ,  0,0,0, 10\t, 10 , 10, 1 ,GAN ", "GAN"},
    {"signs and exponents", "Z, +0, -1e2, -100, 0, 1.5E1, .5, 10, 1, GAN", "GAN"},
    {"a number of 200000", "Z, 0, -200000, 0, 0, 10, 10, 10, 1, GAN", nullptr},
    {"a number just under 200000", "Z, 0, -199999.9, 0, 0, 10, 10, 10, 1, GAN", "GAN"},
    {"infinity", "Z, 0, -inf, 0, 0, 10, 10, 10, 1, GAN", nullptr},
    {"not a number", "Z, 0, nan, 0, 0, 10, 10, 10, 1, GAN", nullptr},
    {"an empty number", "Z, 0, , 0, 0, 10, 10, 10, 1, GAN", nullptr},
    {"UNUSED districts", "Z, 0, 0, 0, 0, 10, 10, 10, 1, UNUSED", nullptr},
    {"another type", "Z, 1, 0, 0, 0, 10, 10, 10, 1, GAN", nullptr},
    {"a city of level 1", "LA, 3, 0, 0, 0, 10, 10, 10, 1, LA", "City: Los Santos"},
    {"a city of level 15", "X, 3, 0, 0, 0, 10, 10, 10, 15, X", "City: Minooka County"},
    {"a city level is cut to a whole number", "SF, 3, 0, 0, 0, 10, 10, 10, 2.9, SF", "City: San Fierro"},
    {"a city of level 0", "X, 3, 0, 0, 0, 10, 10, 10, 0.9, X", nullptr},
    {"a city of level 16", "X, 3, 0, 0, 0, 10, 10, 10, 16, X", nullptr},
    {"a comment after the label", "Z, 0, 0, 0, 0, 10, 10, 10, 1, GAN # Ganton, 1, 2", "GAN"},
    {"a zone file's own keywords", "zone", nullptr},
};

// gtest finds this by the type of its argument and uses it to show a failing case by name, where
// it would otherwise print the raw bytes of the struct.
void PrintTo(const ZoneLineCase& c, std::ostream* out) { *out << c.name; }

class ZoneLine : public ::testing::TestWithParam<ZoneLineCase> {};

TEST_P(ZoneLine, IsKeptUnderItsLabelOrSkipped) {
  const ZoneLineCase& c = GetParam();
  // The Windows line ending is added to every case, so a carriage return left on the last field
  // would show up in the label.
  const std::vector<ZoneRecord> zones = ZonesOf(std::string(c.line) + "\r\n");
  if (!c.label) {
    EXPECT_TRUE(zones.empty());
    return;
  }
  // Fatal, because the next check reads the first record.
  ASSERT_EQ(zones.size(), 1u);
  EXPECT_EQ(zones[0].label, c.label);
}

INSTANTIATE_TEST_SUITE_P(Cases, ZoneLine, ::testing::ValuesIn(kZoneLineCases));

TEST(ZoneFiles, ARecordHoldsTheBoxItsCentreAndAStartHeight) {
  const std::vector<ZoneRecord> zones = ZonesOf(
      "zone\n"
      "GAN1, 0, 2000, -1800, -10, 2600, -1600, 200, 1, GAN\n"
      "PEAK, 0, -10, -20, 0, 30, 40, 4950, 1, PEAK\n"
      "HILL, 0, -10, -20, 0, 30, 40, 2000, 1, HILL\n"
      "end\n");
  // The "zone" and "end" lines leave no record, so three remain.
  ASSERT_EQ(zones.size(), 3u);
  const ZoneRecord& gan = zones[0];
  EXPECT_EQ(gan.zoneName, "GAN1");
  // The centre is halfway between the bounds: (2000 + 2600) / 2 = 2300 and (-1800 - 1600) / 2 =
  // -1700. The start height fits the box's top plus 100, held between 1000 and 5000: here 200 +
  // 100 = 300 is raised to 1000.
  EXPECT_EQ((std::vector<float>{gan.x, gan.y, gan.z, gan.minX, gan.minY, gan.maxX, gan.maxY}),
            (std::vector<float>{2300, -1700, 1000, 2000, -1800, 2600, -1600}));
  // 4950 + 100 = 5050 is brought down to 5000, while the next zone's 2000 + 100 = 2100 lies within
  // the limits and stands as it is.
  EXPECT_EQ(zones[1].z, 5000.0f);
  EXPECT_EQ(zones[2].z, 2100.0f);
}

// [SECTION] gta.dat lines

struct IplCase {
  const char* name;
  const char* line;
  const char* path;  // null: not a zone file
};

// The path comes back as written, with its backslashes and its case, but without the comment,
// blanks and carriage return around it. The extension matches in either case, the keyword only in
// capitals. Two dots in a row are refused anywhere, even inside a file's name, and so is a drive.
const IplCase kIplCases[] = {
    {"a zone file", "IPL DATA\\MAP.ZON", "DATA\\MAP.ZON"},
    {"blanks, a comment and a carriage return", "  IPL   data/info.zon   # zones\r", "data/info.zon"},
    {"an item placement file", "IPL DATA\\MAPS\\LA\\LAn.IPL", nullptr},
    {"lower-case keyword", "ipl data\\map.zon", nullptr},
    {"no blank after the keyword", "IPLdata\\map.zon", nullptr},
    {"two dots in a row", "IPL data\\..\\..\\secret.zon", nullptr},
    {"two dots inside a name", "IPL data\\a..b.zon", nullptr},
    {"a drive", "IPL C:\\zones\\map.zon", nullptr},
    {"the keyword alone", "IPL ", nullptr},
    {"commented out", "# IPL data\\map.zon", nullptr},
    {"another keyword", "IDE DATA\\MAP.ZON", nullptr},
};

void PrintTo(const IplCase& c, std::ostream* out) { *out << c.name; }

class GtaDatLine : public ::testing::TestWithParam<IplCase> {};

TEST_P(GtaDatLine, NamesAZoneFileOrNot) {
  const IplCase& c = GetParam();
  // Starts with some text so that an accepted line is seen to replace the path and not add to it.
  std::string path = "untouched";
  EXPECT_EQ(ZoneFiles::ZonePathOf(c.line, path), c.path != nullptr);
  if (c.path) {
    EXPECT_EQ(path, c.path);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, GtaDatLine, ::testing::ValuesIn(kIplCases));

TEST(ZoneFiles, ReadsTheZoneFilesGtaDatNamesInItsOrder) {
  TempDir dir;
  std::filesystem::create_directories(dir / "data/maps");
  // The .ipl file exists and even holds a good zone line, so only its extension keeps C out. The
  // missing file is passed over without ending the read, and the last path must have its
  // backslashes turned into slashes to be found.
  WriteFile(dir / "data/gta.dat",
            "# the game's list\n"
            "IPL data/second.zon\n"
            "IPL data/maps/first.ipl\n"
            "IPL data/missing.zon\n"
            "IPL data\\maps\\third.ZON\n");
  // B stands before A so that a sorted result would differ from one in file order.
  WriteFile(dir / "data/second.zon", "B, 0, 0, 0, 0, 10, 10, 10, 1, B\nA, 0, 0, 0, 0, 10, 10, 10, 1, A\n");
  WriteFile(dir / "data/maps/first.ipl", "C, 0, 0, 0, 0, 10, 10, 10, 1, C\n");
  WriteFile(dir / "data/maps/third.ZON", "D, 0, 0, 0, 0, 10, 10, 10, 1, D\n");
  std::vector<ZoneRecord> zones;
  ASSERT_TRUE(ZoneFiles::Read(dir.Path(), zones));
  std::vector<std::string> labels;
  for (const ZoneRecord& zone : zones) labels.push_back(zone.label);
  EXPECT_EQ(labels, (std::vector<std::string>{"B", "A", "D"}));

  std::vector<ZoneRecord> none;
  // The return tells whether gta.dat could be opened: above, a missing zone file still gave true.
  EXPECT_FALSE(ZoneFiles::Read(dir / "nowhere/", none));
  EXPECT_TRUE(none.empty());
}

// [SECTION] Destinations

ZoneRecord Zone(const std::string& label, float minX, float minY, float maxX, float maxY, float z = 1000) {
  return {label, label + "_zone", (minX + maxX) / 2, (minY + maxY) / 2, z, minX, minY, maxX, maxY};
}

// The "City: " at the front of the label is what marks a record as a city; the reader gives its
// type 3 zones the same prefix.
ZoneRecord City(const char* name, float minX, float minY, float maxX, float maxY) {
  return Zone(std::string("City: ") + name, minX, minY, maxX, maxY);
}

// Holds just what these tests compare. The coordinates are compared exactly, which works because
// the boxes are chosen to give centres a float holds exactly.
struct TravelDestinationsPlace {
  std::string name;
  float x, y;
  std::string zone;  // the zone name of its search area
  bool operator==(const TravelDestinationsPlace&) const = default;
};

// gtest prints values through this operator, so a failed comparison of lists shows readable
// places.
std::ostream& operator<<(std::ostream& out, const TravelDestinationsPlace& p) {
  return out << "{" << p.name << " at " << p.x << ", " << p.y << " in " << p.zone << "}";
}

std::vector<TravelDestinationsPlace> Places(const std::vector<TravelDestination>& list) {
  std::vector<TravelDestinationsPlace> places;
  for (const TravelDestination& d : list) places.push_back({d.name, d.x, d.y, d.zone.zoneName});
  return places;
}

class Destinations : public ::testing::Test {
 protected:
  void SetUp() override {
    // BLANK, EMPTY and SAME have texts that must not be used as names. A label not listed here,
    // such as NOTXT, has no text at all; all four kinds end up shown by their label.
    sim::SetGameTexts(game_, {{"GAN", "Ganton"}, {"BLANK", " "}, {"EMPTY", ""}, {"SAME", "SAME"}, {"PIER", "Pier"},
                              {"TWIN1", "Twin"}, {"TWIN2", "Twin"}, {"LOW", "alpha"}, {"HIGH", "Zed"}});
  }
  // gtest builds the fixture anew for each test, so faults found here come from the test that has
  // just run.
  void TearDown() override { EXPECT_TRUE(game_.Faults().empty()); }
  sim::SimGame game_;
};

TEST_F(Destinations, DistrictsAreNamedByTheGameUnderTheirCity) {
  const std::vector<ZoneRecord> zones = {
      City("Los Santos", 0, 0, 5000, 5000),
      Zone("GAN", 4000, 4000, 4100, 4100),     // in-game name
      Zone("NOTXT", 4000, 3000, 4100, 3100),   // no text: the label itself
      Zone("BLANK", 4000, 2000, 4100, 2100),   // a blank is no name
      Zone("EMPTY", 4000, 1000, 4100, 1100),
      Zone("SAME", 4000, 100, 4100, 200),      // the text is the label: no better
      Zone("PIER", 9000, 9000, 9100, 9100),    // outside every city: no prefix
  };
  // The city's centre is 2500, 2500. BLANK is 1550 and 450 away, a squared distance of 2605000;
  // NOTXT is 1550 and 550 away, 2705000. So the city takes BLANK's position and search area, while
  // BLANK keeps an entry of its own.
  EXPECT_EQ(Places(TravelDestinations::FromZones(zones)),
            (std::vector<TravelDestinationsPlace>{{"City: Los Santos", 4050, 2050, "BLANK_zone"},  // the district nearest its centre
                                {"Los Santos / BLANK", 4050, 2050, "BLANK_zone"},
                                {"Los Santos / EMPTY", 4050, 1050, "EMPTY_zone"},
                                {"Los Santos / Ganton", 4050, 4050, "GAN_zone"},
                                {"Los Santos / NOTXT", 4050, 3050, "NOTXT_zone"},
                                {"Los Santos / SAME", 4050, 150, "SAME_zone"},
                                {"Pier", 9050, 9050, "PIER_zone"}}));
}

TEST_F(Destinations, TheSmallestCityAroundADistrictNamesIt) {
  // The city is chosen by the district's centre, not by its whole box. GAN's 150, 150 lies in all
  // three, and 500 by 500 beats 1000 by 1000. PIER's 550, 550 lies in Desert alone. NOTXT's 500,
  // 500 is on the edge of the small ones and counts as inside.
  const std::vector<ZoneRecord> zones = {
      City("Desert", 0, 0, 1000, 1000),
      City("Las Venturas", 0, 0, 500, 500),
      City("Bullworth", 0, 0, 500, 500),     // as small: the first one wins
      Zone("GAN", 100, 100, 200, 200),
      Zone("PIER", 500, 500, 600, 600),      // its centre is outside the small ones
      Zone("NOTXT", 400, 400, 600, 600),     // its centre on their edge: inside, bounds included
  };
  std::vector<std::string> names;
  for (const TravelDestination& d : TravelDestinations::FromZones(zones)) names.push_back(d.name);
  // The prefix drops the "City: " mark. Bullworth lost the tie and names no district, but still
  // has an entry of its own.
  EXPECT_EQ(names, (std::vector<std::string>{"City: Bullworth", "City: Desert", "City: Las Venturas", "Desert / Pier",
                                             "Las Venturas / Ganton", "Las Venturas / NOTXT"}));
}

TEST_F(Destinations, ZonesSharingALabelAreOnePlaceAtTheLargestBox) {
  const std::vector<ZoneRecord> zones = {
      Zone("GAN", 0, 0, 10, 10),      // area 100
      Zone("GAN", 100, 100, 120, 120),  // area 400: this one
      Zone("GAN", 200, 200, 210, 210),  // area 100 again
      Zone("PIER", 0, 0, 20, 20),     // a tie: the first stays
      Zone("PIER", 100, 100, 110, 140),
      City("Desert", 5000, 5000, 9000, 9000),
      City("Desert", 5000, 0, 5100, 100),  // one city in two boxes: the larger one
  };
  // Records with one label would also share a zone name, so one of each pair is renamed to show
  // which box was kept.
  std::vector<ZoneRecord> named = zones;
  named[1].zoneName = "GAN_large";
  named[4].zoneName = "PIER_second";
  // Areas decide: 20 by 20 is 400 against 100 for GAN, and for PIER 20 by 20 ties with 10 by 40,
  // so the earlier one stays. Desert keeps its 4000 by 4000 box and, with no district inside,
  // lands at that box's centre.
  EXPECT_EQ(Places(TravelDestinations::FromZones(named)),
            (std::vector<TravelDestinationsPlace>{{"City: Desert", 7000, 7000, "City: Desert_zone"},
                                {"Ganton", 110, 110, "GAN_large"},
                                {"Pier", 10, 10, "PIER_zone"}}));
}

TEST_F(Destinations, ACityLandsAtItsMostCentralSmallDistrict) {
  // GAN and PIER are both 500 away on each axis, so their squared distances tie at 500000 and the
  // earlier one wins. WIDE and TALL lie exactly at the centre and would win if size were not
  // checked on both axes. Unlike the naming of districts, which counts the bounds as inside, this
  // choice leaves out a district whose centre is on the city's edge.
  const std::vector<ZoneRecord> zones = {
      City("Los Santos", 0, 0, 4000, 4000),       // centre 2000, 2000
      Zone("WIDE", 1000, 1000, 3000, 3000),       // centred, but 2000 wide: too large
      Zone("TALL", 1900, 0, 2100, 4000),          // centred, but 4000 deep
      Zone("GAN", 2400, 2400, 2600, 2600),        // nearest small one
      Zone("PIER", 1400, 1400, 1600, 1600),       // as near: the first, GAN, wins
      Zone("NOTXT", 3000, 3000, 3100, 3100),
      City("San Fierro", -3000, 0, -1000, 2000),  // no district inside: stays at its centre
      Zone("SAME", -3100, 900, -2900, 1100),      // its centre on the city's edge: not inside
  };
  const std::vector<TravelDestinationsPlace> places = Places(TravelDestinations::FromZones(zones));
  // Fatal, since the two checks below read by index. The cities come first because "City: " sorts
  // before the "Los Santos / " and "San Fierro / " that begin the district names.
  ASSERT_GE(places.size(), 2u);
  EXPECT_EQ(places[0], (TravelDestinationsPlace{"City: Los Santos", 2500, 2500, "GAN_zone"}));
  EXPECT_EQ(places[1], (TravelDestinationsPlace{"City: San Fierro", -2000, 1000, "City: San Fierro_zone"}));
}

TEST_F(Destinations, SortByTheWholeNameByteByByte) {
  const std::vector<ZoneRecord> zones = {
      Zone("LOW", 0, 0, 10, 10),        // alpha
      Zone("HIGH", 20, 0, 30, 10),      // Zed
      Zone("TWIN2", 40, 0, 50, 10),     // Twin, first in the files
      Zone("TWIN1", 60, 0, 70, 10),     // Twin, second
      City("Cottonmouth", 1000, 1000, 2000, 2000),
      Zone("Cab", 3000, 3000, 3010, 3010),
      Zone("Cz", 3100, 3000, 3110, 3010),
  };
  std::vector<TravelDestinationsPlace> places = Places(TravelDestinations::FromZones(zones));
  std::vector<std::string> order;
  // The zone name is added because the two places called Twin could not be told apart by name.
  for (const TravelDestinationsPlace& p : places) order.push_back(p.name + "@" + p.zone);
  // Cities get no place of their own in the order: "City: Cottonmouth" falls between "Cab" and
  // "Cz". Bytes are compared, so the capital Z comes before the small a. The two Twins are equal
  // by name and stay in the order of the zones, TWIN2 first.
  EXPECT_EQ(order, (std::vector<std::string>{"Cab@Cab_zone", "City: Cottonmouth@City: Cottonmouth_zone", "Cz@Cz_zone",
                                             "Twin@TWIN2_zone", "Twin@TWIN1_zone", "Zed@HIGH_zone", "alpha@LOW_zone"}));
}

TEST_F(Destinations, EqualNamesKeepTheZonesOrderInALongList) {
  // Forty districts the game names alike, around one of another name: more than the
  // sixteen an insertion sort handles, so an unstable sort would show.
  std::map<std::string, std::string> texts = {{"LOW", "alpha"}};
  std::vector<ZoneRecord> zones = {Zone("LOW", 0, 100, 10, 110)};
  std::vector<std::string> expected;
  // Each district needs a label of its own, since zones with the same label would be merged into
  // one place. Only the text the game gives them is alike. No city is present, so the names carry
  // no prefix.
  for (int i = 0; i < 40; ++i) {
    const std::string label = "T" + std::to_string(i);
    texts[label] = "Twin";
    zones.push_back(Zone(label, 100.0f * i, 0, 100.0f * i + 10, 10));
    expected.push_back(label);
  }
  sim::SetGameTexts(game_, texts);
  std::vector<std::string> twins;
  for (const TravelDestination& d : TravelDestinations::FromZones(zones)) {
    // The label, not the name, shows the order, because the names are all the same. The one called
    // alpha is left out.
    if (d.name == "Twin") twins.push_back(d.zone.label);
  }
  EXPECT_EQ(twins, expected);
}

// Fresh game processes stay where the trainer's singletons, built once a run, and the hooks it
// patches into the game's code last as long as the process.
TEST(TravelDestinationsBuild, OnceFromTheGamesFilesWithOneLogLine) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    TempDir dir;
    // The files are written before the game is created on this folder, and the data folder is made
    // first for them to go in.
    std::filesystem::create_directory(dir / "data");
    WriteFile(dir / "data/gta.dat", fixtures::kGtaDat);
    WriteFile(dir / "data/map.zon", fixtures::kMapZon);
    WriteFile(dir / "data/info.zon", fixtures::kInfoZon);
    sim::SimGame game({sim::Build::Compact, dir.Path(), {}});
    sim::SetGameTexts(game, {{"GAN", "Ganton"}});
    // Opened by its bare name but read back below from the game's folder, so the simulated game
    // must exist before this call.
    Log::Open("ostrelle-phone.log", "Ostrelle phone");

    TravelDestinations::Build();
    // The second call must do nothing: a repeated build would write a second log line, and one
    // that added to the list would double the names.
    TravelDestinations::Build();
    std::vector<std::string> names;
    for (const TravelDestination& d : TravelDestinations::List()) names.push_back(d.name);
    EXPECT_EQ(names, (std::vector<std::string>{"City: Los Santos", "Los Santos / Ganton"}));
    // The log counts the zone records read, 3, apart from the places they were reduced to, 2. The
    // whole list of messages is compared, so an extra line fails as well.
    EXPECT_EQ(LogMessages(dir / "ostrelle-phone.log"),
              std::vector<std::string>{"Travel destinations: 2 places from 3 zones named by " + dir.Path() +
                                       "data/gta.dat"});
    EXPECT_TRUE(game.Faults().empty());
  });
}

TEST(TravelDestinationsBuild, WithoutGtaDatTheListStaysEmptyAndSaysWhy) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    TempDir dir;
    sim::SimGame game({sim::Build::Compact, dir.Path(), {}});
    Log::Open("ostrelle-phone.log", "Ostrelle phone");
    TravelDestinations::Build();
    // A failed build counts as done too: the second call neither tries again nor repeats the
    // message.
    TravelDestinations::Build();
    EXPECT_TRUE(TravelDestinations::List().empty());
    // The reason takes the place of the zone count, and the path is given in full so that the log
    // shows where the file was looked for.
    EXPECT_EQ(LogMessages(dir / "ostrelle-phone.log"),
              std::vector<std::string>{"Travel destinations: 0 places - cannot open " + dir.Path() + "data/gta.dat"});
  });
}

}  // namespace
