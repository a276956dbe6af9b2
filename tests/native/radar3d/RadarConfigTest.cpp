// The radar settings: the typed readers, the fix-ups of a whole read, and the refresh with
// the simulated game's clock and the file's real write time. The settings are one record for
// the whole run, so each test that refreshes them is a game process of its own.
#include "radar3d/RadarConfig.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "host/Log.h"
#include "radar3d/RouteGeometry.h"
#include "sim/SimGame.h"
#include "tests/native/GameFixtures.h"
#include "tests/native/TestSupport.h"

using testsupport::LogMessages;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace {

// A game in a folder of its own, with its log open.
struct RadarFixture {
  // Log::Open is given a bare name while Messages reads the log from dir, so the game has to be
  // set up in that folder before the log is opened. That is why the open stands in the body, after
  // both members are built.
  RadarFixture() : game(testsupport::InFolder(dir)) { Log::Open("ostrelle-phone.log", "Ostrelle phone"); }
  std::string Ini() const { return dir / "ostrelle-radar.ini"; }
  std::vector<std::string> Messages() const { return LogMessages(dir / "ostrelle-phone.log"); }
  // Reads the whole log again and drops the first count lines. The min keeps the start inside the
  // list when the log holds fewer lines than count; the result is then empty.
  std::vector<std::string> MessagesSince(size_t count) const {
    const std::vector<std::string> all = Messages();
    return std::vector<std::string>(all.begin() + static_cast<std::ptrdiff_t>(std::min(count, all.size())), all.end());
  }
  // Writes the file whole and in one step (as an editor saving it), with the given write time.
  void Write(const std::string& text, int stampSeconds) {
    // The temporary file lies in the same folder, so the rename stays on one file system and
    // replaces the old file at once. A reader on another thread finds either the old text or the
    // new, not half of one.
    const std::string temporary = Ini() + ".tmp";
    WriteFile(temporary, text);
    // Stamped before the rename, so the file does not appear under its real name with the current
    // time first. Otherwise a look falling in between would see two write times for one edit.
    std::filesystem::last_write_time(temporary, Stamp(stampSeconds));
    std::filesystem::rename(temporary, Ini());
  }
  // Changes the write time alone, for the case where the file looks edited but says what it said
  // before.
  void Touch(int stampSeconds) { std::filesystem::last_write_time(Ini(), Stamp(stampSeconds)); }
  // The zero point of the file clock differs between standard libraries, so only the differences
  // between stamps mean anything: Stamp(2) is one second later than Stamp(1).
  static std::filesystem::file_time_type Stamp(int seconds) {
    return std::filesystem::file_time_type(std::chrono::seconds(1700000000 + seconds));
  }

  // dir must stay declared before game. Members are built in the order they are declared and
  // destroyed in reverse, so the folder exists before the game is set up in it and outlasts it.
  TempDir dir;
  sim::SimGame game;
};

// [SECTION] Typed readers

enum class Reader { Colour, Bool, Float, Unsigned };

// expected is a double so that one field can hold a colour, a flag, a float or a count. A double
// holds each 32-bit integer and each float exactly, so the results can be compared for equality.
struct ReaderCase {
  const char* name;
  Reader reader;
  const char* value;  // nullptr: the key is missing
  bool taken;
  double expected;  // the value taken, when taken
  const char* message;  // the one log line, or nullptr for none
};

// Fresh game processes stay where the radar's renderer and capture, built once a run, and its maps
// and route-search threads last as long as the process.
TEST(RadarConfigReaders, TakeWhatFitsAndNameWhatDoesNot) {
  // An empty or missing value is refused in silence, while one that can't be read or lies outside
  // the range leaves exactly one line. Counts are checked against the range before rounding: 254.6
  // passes and becomes 255, but 255.4 is refused although it would round to 255. The low end is
  // written 0.1f because the double 0.1 is not the number a float setting holds.
  const ReaderCase cases[] = {
      {"colour with #", Reader::Colour, "#00FF00", true, 0xFF00FF00u, nullptr},
      {"colour with 0x and alpha", Reader::Colour, "0x80FF0000 ", true, 0x80FF0000u, nullptr},
      {"colour with 0X, lower case", Reader::Colour, "0X12abcdef", true, 0x12ABCDEFu, nullptr},
      {"bare six digits", Reader::Colour, "ff00ff", true, 0xFFFF00FFu, nullptr},
      {"four digits", Reader::Colour, "3EA8", false, 0,
       "radar config: K=3EA8 is not a colour; six or eight hex digits (AARRGGBB), keeping the default"},
      {"seven digits", Reader::Colour, "#1234567", false, 0,
       "radar config: K=#1234567 is not a colour; six or eight hex digits (AARRGGBB), keeping the default"},
      {"nine digits", Reader::Colour, "123456789", false, 0,
       "radar config: K=123456789 is not a colour; six or eight hex digits (AARRGGBB), keeping the default"},
      {"junk after the digits", Reader::Colour, "FF00FFzz", false, 0,
       "radar config: K=FF00FFzz is not a colour; six or eight hex digits (AARRGGBB), keeping the default"},
      {"two prefixes", Reader::Colour, "#0x00FF00", false, 0,
       "radar config: K=#0x00FF00 is not a colour; six or eight hex digits (AARRGGBB), keeping the default"},
      {"empty colour", Reader::Colour, "", false, 0, nullptr},
      {"missing colour", Reader::Colour, nullptr, false, 0, nullptr},

      {"1", Reader::Bool, "1", true, 1, nullptr},
      {"TRUE", Reader::Bool, "TRUE", true, 1, nullptr},
      {"yes, with more", Reader::Bool, "yes please", true, 1, nullptr},
      {"a word beginning with on", Reader::Bool, "only", true, 1, nullptr},
      {"0", Reader::Bool, "0", true, 0, nullptr},
      {"Off", Reader::Bool, "Off", true, 0, nullptr},
      {"a word beginning with no", Reader::Bool, "none", true, 0, nullptr},
      {"false", Reader::Bool, "false", true, 0, nullptr},
      {"maybe", Reader::Bool, "maybe", false, 0, "radar config: K=maybe is not yes or no, keeping the default"},
      {"2", Reader::Bool, "2", false, 0, "radar config: K=2 is not yes or no, keeping the default"},
      {"empty bool", Reader::Bool, "", false, 0, nullptr},

      {"number", Reader::Float, "2", true, 2, nullptr},
      {"the low end, as the setting's float", Reader::Float, "0.1", true, 0.1f, nullptr},
      {"the high end", Reader::Float, "4", true, 4, nullptr},
      {"text after the number", Reader::Float, " 1.5e0 units", true, 1.5, nullptr},
      {"above", Reader::Float, "4.0001", false, 0, "radar config: K=4.0001 is outside 0.1 to 4, keeping the default"},
      {"below", Reader::Float, "-1", false, 0, "radar config: K=-1 is outside 0.1 to 4, keeping the default"},
      {"not a number", Reader::Float, "nan", false, 0, "radar config: K=nan is outside 0.1 to 4, keeping the default"},
      {"infinite", Reader::Float, "1e999", false, 0, "radar config: K=1e999 is outside 0.1 to 4, keeping the default"},
      {"words", Reader::Float, "wide", false, 0, "radar config: K=wide is not a number, keeping the default"},
      {"empty number", Reader::Float, "", false, 0, nullptr},

      {"rounded up", Reader::Unsigned, "254.6", true, 255, nullptr},
      {"rounded down", Reader::Unsigned, "100.49", true, 100, nullptr},
      {"exponent form", Reader::Unsigned, "1e2", true, 100, nullptr},
      {"the low end", Reader::Unsigned, "64", true, 64, nullptr},
      {"just below", Reader::Unsigned, "63", false, 0, "radar config: K=63 is outside 64 to 255, keeping the default"},
      {"above before rounding", Reader::Unsigned, "255.4", false, 0,
       "radar config: K=255.4 is outside 64 to 255, keeping the default"},
      {"words for a count", Reader::Unsigned, "many", false, 0,
       "radar config: K=many is not a number, keeping the default"},
  };
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([&] {
    RadarFixture f;
    for (const ReaderCase& c : cases) {
      // Without this, a case whose value is nullptr would read the value the case before it left
      // behind. Removing a file that isn't there is no error, so the first round passes too.
      std::filesystem::remove(f.Ini());
      if (c.value) WriteFile(f.Ini(), std::string("[S]\r\nK=") + c.value + "\r\n");
      // The log grows over the whole loop, so the lines already there are counted just before the
      // reader runs.
      const size_t before = f.Messages().size();
      const char* section = "s";  // sections and keys match without regard to case
      const char* key = "K";
      bool taken = false;
      double value = 0;
      switch (c.reader) {
        case Reader::Colour: {
          // None of the table's colours has this value, so a reader that writes to out before
          // refusing is caught.
          uint32_t out = 0x11111111;
          taken = RadarConfig::ReadColour(section, key, f.Ini(), out);
          value = out;
          if (!taken) {
            EXPECT_EQ(out, 0x11111111u) << c.name << ": a refusal leaves out alone";
          }
          break;
        }
        case Reader::Bool: {
          // Since out starts false, a word such as "none" is told from a refusal by the returned
          // flag and the log, not by out.
          bool out = false;
          taken = RadarConfig::ReadBool(section, key, f.Ini(), out);
          value = out;
          break;
        }
        case Reader::Float: {
          // 3 lies inside the range of 0.1 to 4 but is no value of the table, so finding it again
          // means that out was not written.
          float out = 3;
          taken = RadarConfig::ReadFloat(section, key, f.Ini(), 0.1f, 4.0f, out);
          value = out;
          if (!taken) {
            EXPECT_EQ(out, 3.0f) << c.name << ": a refusal leaves out alone";
          }
          break;
        }
        case Reader::Unsigned: {
          // 7 lies below the lowest accepted count, 64, so no accepted value can be mistaken for
          // it.
          uint32_t out = 7;
          taken = RadarConfig::ReadUnsigned(section, key, f.Ini(), 64, 255, out);
          value = out;
          if (!taken) {
            EXPECT_EQ(out, 7u) << c.name << ": a refusal leaves out alone";
          }
          break;
        }
      }
      EXPECT_EQ(taken, c.taken) << c.name;
      // For a refused case the table's expected is only a filler of 0; what matters there is that
      // out kept its starting value, as checked in the switch.
      if (c.taken) {
        EXPECT_EQ(value, c.expected) << c.name;
      }
      // The lists are compared whole, so a case without a message also fails if any line is
      // written.
      const std::vector<std::string> expected = c.message ? std::vector<std::string>{c.message}
                                                          : std::vector<std::string>{};
      EXPECT_EQ(f.MessagesSince(before), expected) << c.name;
    }
  });
}

TEST(RadarConfigReaders, ValuesAreCutToSixtyThreeCharacters) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    RadarFixture f;
    // The value is 78 characters long: 7 for the colour, 70 blanks and the "x". The first 63 are
    // the colour and 56 blanks. Fetched whole, the value would end in text that is no part of a
    // colour.
    const std::string longValue = "#00FF00" + std::string(70, ' ') + "x";
    WriteFile(f.Ini(), "[Colours]\nGpsRibbon=" + longValue + "\n");
    // The "x" lies beyond the 63 characters fetched, and the blanks before it are trimmed.
    EXPECT_EQ(RadarConfig::Read(f.Ini()).GpsRibbon, 0xFF00FF00u);
  });
}

// [SECTION] A whole read and its fix-ups

TEST(RadarConfigRead, EveryKeyOfTheFile) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    RadarFixture f;
    // Six digits get an alpha of FF, while the eight of RibbonOutline keep their own 80. The
    // values also stay clear of the fix-ups, which would change what is read: the outline of 1.5
    // is wider than the ribbon of 1, and the panel fits on the screen.
    WriteFile(f.Ini(),
              "[Colours]\r\nGpsMarker=#010203\r\nGpsMarkerOutline=#040506\r\nGpsRibbon=#070809\r\n"
              "MissionMarker=#0A0B0C\r\nMissionMarkerOutline=#0D0E0F\r\nMissionRibbon=#101112\r\n"
              "RibbonOutline=80131415\r\n"
              "[Radar]\r\nRibbonWidth=1\r\nRibbonOutlineWidth=1.5\r\nMarkerSize=5\r\nMarkerOutlineWidth=0\r\n"
              "CaptureMovingMs=100\r\nCaptureSettledMs=2000\r\nNavigationGrade=255\r\nUnits=Kilometres\r\n"
              "ShowMapIcons=no\r\nFadeMapIcons=off\r\nIconFadeMinAlpha=0\r\nIconEdgeInset=40\r\n"
              "IconMinScale=1\r\nIconWrapRange=5000\r\nShowOnFoot=yes\r\n"
              "[Panel]\r\nWidth=200\r\nHeight=100\r\nLeft=20\r\nBottomMargin=30\r\nCaptureResolution=1024\r\n");
    const RadarSettings s = RadarConfig::Read(f.Ini());
    EXPECT_EQ(s.GpsMarker, 0xFF010203u);
    EXPECT_EQ(s.GpsMarkerOutline, 0xFF040506u);
    EXPECT_EQ(s.GpsRibbon, 0xFF070809u);
    EXPECT_EQ(s.MissionMarker, 0xFF0A0B0Cu);
    EXPECT_EQ(s.MissionMarkerOutline, 0xFF0D0E0Fu);
    EXPECT_EQ(s.MissionRibbon, 0xFF101112u);
    EXPECT_EQ(s.RibbonOutline, 0x80131415u);
    EXPECT_EQ(s.RibbonWidth, 1.0f);
    EXPECT_EQ(s.RibbonOutlineWidth, 1.5f);
    EXPECT_EQ(s.MarkerSize, 5.0f);
    EXPECT_EQ(s.MarkerOutlineWidth, 0.0f);
    EXPECT_EQ(s.CaptureMovingMs, 100u);
    EXPECT_EQ(s.CaptureSettledMs, 2000u);
    EXPECT_EQ(s.NavigationGrade, 255u);
    EXPECT_EQ(s.Units, 1);
    EXPECT_FALSE(s.ShowMapIcons);
    EXPECT_FALSE(s.FadeMapIcons);
    EXPECT_EQ(s.IconFadeMinAlpha, 0u);
    EXPECT_EQ(s.IconEdgeInset, 40.0f);
    EXPECT_EQ(s.IconMinScale, 1.0f);
    EXPECT_EQ(s.IconWrapRange, 5000.0f);
    EXPECT_TRUE(s.ShowOnFoot);
    EXPECT_EQ(s.Width, 200.0f);
    EXPECT_EQ(s.Height, 100.0f);
    EXPECT_EQ(s.Left, 20.0f);
    EXPECT_EQ(s.BottomMargin, 30.0f);
    EXPECT_EQ(s.CaptureResolution, 1024u);
    // Read says nothing when all values fit. The summary line that the refresh tests expect comes
    // from the refresh, not from Read.
    EXPECT_TRUE(f.Messages().empty());

    // A missing file is no failure: Read then returns a record equal to a freshly made one.
    EXPECT_TRUE(RadarConfig::SameSettings(RadarConfig::Read(f.dir / "missing.ini"), RadarSettings{}));
  });
}

// Every key of the table is read from its own section and seen by the comparison: one of a
// few fitting values of its kind makes a record that differs from the defaults.
TEST(RadarConfigRead, EveryKeyOfTheTableIsReadAndCompared) {
  using SettingKeys::Kind;
  // Nothing here refreshes the shared settings: Read is given a path and returns a record. A plain
  // folder is enough, without a simulated game or a process of its own.
  TempDir dir;
  const std::string path = dir / "ostrelle-radar.ini";
  // The count is 7 colours, 15 radar keys and 5 panel keys. A key added to the table or dropped
  // from it fails here until the number is changed, and the test of the whole file above then
  // needs the same key.
  EXPECT_EQ(RadarConfig::Keys().size(), 27u) << "one key for each field of the record";
  for (const SettingKeys::Key<RadarSettings>& key : RadarConfig::Keys()) {
    std::vector<std::string> values;
    switch (key.kind) {
      case Kind::StrictColour: values = {"#123456"}; break;
      // A flag's default is one of the two words, so only the other can make a difference; trying
      // both spares the test from knowing the defaults. The units below work the same way.
      case Kind::WordFlag: values = {"yes", "no"}; break;
      case Kind::Units: values = {"km", "mi"}; break;
      case Kind::CheckedNumber:
      case Kind::CheckedUnsigned:
        // The default can equal at most one of two different bounds, so the other end must show a
        // change. Both ends count as inside the range.
        for (float bound : {key.lo, key.hi}) {
          char text[32];
          // Nine significant digits are enough to get the same float back. 0.1f is written as
          // 0.100000001 and reads back as 0.1f, so a bound does not slip outside its own range on
          // the way through the text.
          std::snprintf(text, sizeof text, "%.9g", bound);
          values.push_back(text);
        }
        break;
      // A kind that lands here has no values to try, so the check after the loop fails for its key
      // as well.
      default: ADD_FAILURE() << key.key << " is read by one of the phone's rules";
    }
    bool changed = false;
    for (const std::string& value : values) {
      // The file holds this one key, so a difference from the defaults comes from it, either
      // directly or through a fix-up it sets off.
      WriteFile(path, std::string("[") + key.section + "]\r\n" + key.key + "=" + value + "\r\n");
      // Once one value has made a difference, the || skips the remaining reads.
      changed = changed || !RadarConfig::SameSettings(RadarConfig::Read(path), RadarSettings{});
    }
    EXPECT_TRUE(changed) << key.key;
  }
}

TEST(RadarConfigRead, UnitsByTheirFirstLetters) {
  struct Case {
    const char* value;
    uint8_t units;
    bool refused;
  };
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([&] {
    RadarFixture f;
    // One letter would not do: "METRIC" and "Miles" share the m and part only at the second. The
    // blank in " km" has to be skipped before the letters are looked at.
    for (const Case& c : {Case{"Kilometres", 1, false}, Case{" km", 1, false}, Case{"METRIC", 1, false},
                          Case{"Miles", 0, false}, Case{"imperial", 0, false}, Case{"yards", 0, true}}) {
      WriteFile(f.Ini(), std::string("[Radar]\nUnits=") + c.value + "\n");
      const size_t before = f.Messages().size();
      EXPECT_EQ(RadarConfig::Read(f.Ini()).Units, c.units) << c.value;
      const std::vector<std::string> expected =
          c.refused ? std::vector<std::string>{std::string("radar config: Units=") + c.value +
                                               " is not miles or km, keeping the default"}
                    : std::vector<std::string>{};
      // "Miles", "imperial" and the refused "yards" all end with units 0, which is also the
      // default, so only the log tells a value that was taken from one that was refused.
      EXPECT_EQ(f.MessagesSince(before), expected) << c.value;
    }
  });
}

// An outline no wider than its ribbon becomes 1.2 times the ribbon: 2 gives 2.4, and 1 with an
// outline of 1 gives 1.2. A panel 320 wide at 400 would end at 720, so it is moved left to 320,
// where it ends at 640. Rows that leave a key out expect its default, such as 0.6 and 0.72 for the
// two widths.
TEST(RadarConfigRead, FixUpsKeepTheOutlineWiderAndThePanelOnTheScreen) {
  struct Case {
    const char* name;
    const char* file;
    float ribbon, outline, width, height, left, bottom;
  };
  const Case cases[] = {
      {"a wider ribbon widens the outline", "[Radar]\nRibbonWidth=2\n", 2, 2.4f, 106, 82, 8, 9},
      {"equal widths widen the outline", "[Radar]\nRibbonWidth=1\nRibbonOutlineWidth=1\n", 1, 1.2f, 106, 82, 8, 9},
      {"a wider outline stands", "[Radar]\nRibbonWidth=0.5\nRibbonOutlineWidth=0.6\n", 0.5f, 0.6f, 106, 82, 8, 9},
      {"the panel pulled back on the screen", "[Panel]\nWidth=320\nLeft=400\n", 0.6f, 0.72f, 320, 82, 320, 9},
      {"a margin outside its range keeps the default", "[Panel]\nHeight=224\nBottomMargin=300\n", 0.6f, 0.72f, 106,
       224, 8, 9},
      {"a panel reaching the top stands", "[Panel]\nHeight=224\nBottomMargin=200\n", 0.6f, 0.72f, 106, 224, 8, 200},
  };
  TempDir dir;
  for (const Case& c : cases) {
    {
      // Read takes the file as it stands at each call, so the rewrites need no distinct write
      // times here, unlike those of the refresh tests.
      WriteFile(dir / "ostrelle-radar.ini", c.file);
      const RadarSettings s = RadarConfig::Read(dir / "ostrelle-radar.ini");
      EXPECT_EQ(s.RibbonWidth, c.ribbon) << c.name;
      EXPECT_EQ(s.RibbonOutlineWidth, c.outline) << c.name;
      EXPECT_EQ(s.Width, c.width) << c.name;
      EXPECT_EQ(s.Height, c.height) << c.name;
      EXPECT_EQ(s.Left, c.left) << c.name;
      EXPECT_EQ(s.BottomMargin, c.bottom) << c.name;
    }
  }
}

// [SECTION] Refresh

const char* kReadLine =
    "radar config: ostrelle-radar.ini read; gps marker FFFF3EA8 ribbon %s, mission marker FFFFE000 ribbon FFFFE000; "
    "panel %s at 8,9, capture 512, on foot no";

// Builds the summary line expected after a refresh. Only the GPS ribbon's colour and the panel's
// size can vary; a test that changes another value named in the line, such as the panel's place,
// can't use it as it is.
std::string ReadLine(const char* ribbon, const char* panel = "106x82") {
  char line[512];
  std::snprintf(line, sizeof line, kReadLine, ribbon, panel);
  return line;
}

// Expected only when a file that had been read is gone. A process that never had one writes no
// line.
const std::string kDefaultsLine =
    "radar config: no ini, defaults in use; gps marker FFFF3EA8 ribbon FFFF3EA8, mission marker FFFFE000 ribbon "
    "FFFFE000; panel 106x82 at 8,9, capture 512, on foot no";

// The generation goes up by one for each look that finds different values: 1 for the defaults, 2
// and 3 for the two edits, still 3 after the touch, 4 for the refused width, 5 after the deletion
// and 6 when the file is back. Each step starts from the clock, the file and the log the last one
// left, so the steps can't be reordered or dropped singly.
TEST(RadarConfigRefresh, LooksAtMostOnceASecondAndOnlyAtAChangedFile) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    RadarFixture f;
    EXPECT_EQ(RadarConfig::Generation(), 1u);
    EXPECT_EQ(RadarConfig::Current().GpsRibbon, 0xFFFF3EA8u) << "no file: the defaults";
    EXPECT_EQ(RadarConfig::Generation(), 1u);
    EXPECT_TRUE(f.Messages().empty()) << "no file from the start is no change";

    // The first look after a second reads the new file.
    f.Write("[Colours]\nGpsRibbon=#00FF00\n", 1);
    // The second is counted from the Current call above, which found no file. At 999 ms no look is
    // due; at exactly 1000 ms one is.
    f.game.Clock().AdvanceClock(999);
    EXPECT_EQ(RadarConfig::Current().GpsRibbon, 0xFFFF3EA8u) << "not yet a second since the last look";
    f.game.Clock().AdvanceClock(1);
    EXPECT_EQ(RadarConfig::Current().GpsRibbon, 0xFF00FF00u);
    EXPECT_EQ(RadarConfig::Generation(), 2u);

    // Two edits between two looks are one change.
    f.Write("[Colours]\nGpsRibbon=#0000FF\n", 2);
    f.game.Clock().AdvanceClock(500);
    // A call inside the second must not start the count again. If it did, only 500 ms would have
    // passed at the next call, and the edit below would not be read yet.
    EXPECT_EQ(RadarConfig::Current().GpsRibbon, 0xFF00FF00u);
    f.Write("[Colours]\nGpsRibbon=#FF0000\n[Panel]\nWidth=120\n", 3);
    f.game.Clock().AdvanceClock(500);
    EXPECT_EQ(RadarConfig::Current().GpsRibbon, 0xFFFF0000u);
    EXPECT_EQ(RadarConfig::Current().Width, 120.0f);
    // Ribbon and width both changed, but the generation counts new records, not changed fields.
    EXPECT_EQ(RadarConfig::Generation(), 3u);

    // Touched without a change of value: read again, but nothing changes and nothing is said.
    f.Touch(4);
    f.game.Clock().AdvanceClock(1000);
    EXPECT_EQ(RadarConfig::Current().GpsRibbon, 0xFFFF0000u);
    EXPECT_EQ(RadarConfig::Generation(), 3u);

    // A value refused on a later read takes the default, not the file's earlier value.
    f.Write("[Colours]\nGpsRibbon=#FF0000\n[Panel]\nWidth=999\n", 5);
    f.game.Clock().AdvanceClock(1000);
    EXPECT_EQ(RadarConfig::Current().Width, 106.0f);
    // The width going from 120 back to 106 is a change like any other, so a refusal can raise the
    // generation.
    EXPECT_EQ(RadarConfig::Generation(), 4u);

    // Deleted: the defaults come back at the next look, once.
    std::filesystem::remove(f.Ini());
    f.game.Clock().AdvanceClock(1000);
    EXPECT_EQ(RadarConfig::Current().GpsRibbon, 0xFFFF3EA8u);
    EXPECT_EQ(RadarConfig::Generation(), 5u);
    f.game.Clock().AdvanceClock(1000);
    // Called only for the look it makes; the file is still missing, so there is nothing new to
    // count or log.
    RadarConfig::Current();
    EXPECT_EQ(RadarConfig::Generation(), 5u);

    // Made again with the contents it had: read again.
    f.Write("[Colours]\nGpsRibbon=#FF0000\n[Panel]\nWidth=999\n", 5);
    // The file returns with the stamp it had before it was deleted. The look that found it missing
    // must therefore have dropped the remembered write time, or the equal stamps would pass for an
    // unchanged file.
    f.game.Clock().AdvanceClock(1000);
    EXPECT_EQ(RadarConfig::Current().GpsRibbon, 0xFFFF0000u);
    EXPECT_EQ(RadarConfig::Generation(), 6u);

    // The log is compared whole, so a line too many fails like a missing one. There is none for
    // the blue ribbon, which was replaced before a look, nor for the touch, and the defaults line
    // stands once despite two looks. A refusal comes before the summary of its read, and is
    // repeated when the file is read again.
    EXPECT_EQ(f.Messages(), (std::vector<std::string>{
                                ReadLine("FF00FF00"),
                                ReadLine("FFFF0000", "120x82"),
                                "radar config: Width=999 is outside 40 to 320, keeping the default",
                                ReadLine("FFFF0000"),
                                kDefaultsLine,
                                "radar config: Width=999 is outside 40 to 320, keeping the default",
                                ReadLine("FFFF0000"),
                            }));
  });
}

TEST(RadarConfigRefresh, TheSecondCountsAcrossTheClockWrapping) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    RadarFixture f;
    // 400 ms before the 32-bit tick count wraps.
    f.game.Clock().AdvanceClock(static_cast<uint32_t>((1ull << 32) - 400 - f.game.Clock().Ticks()));
    RadarConfig::Current();
    f.Write("[Colours]\nGpsRibbon=#00FF00\n", 1);
    f.game.Clock().AdvanceClock(600);  // the tick count now reads 200
    EXPECT_EQ(RadarConfig::Current().GpsRibbon, 0xFFFF3EA8u) << "only 600 ms since the last look";
    // The tick count now reads 600. Taking the last look's 4294966896 from it in unsigned 32-bit
    // arithmetic wraps round to exactly 1000, so the look is due.
    f.game.Clock().AdvanceClock(400);
    EXPECT_EQ(RadarConfig::Current().GpsRibbon, 0xFF00FF00u);
  });
}

TEST(RadarConfigRefresh, ALookAtTickZeroStillCountsAsALook) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    RadarFixture f;
    // On to the wrap, where the tick count reads 0.
    f.game.Clock().AdvanceClock(static_cast<uint32_t>((1ull << 32) - f.game.Clock().Ticks()));
    // This look is made at tick 0. If a stored time of 0 were taken to mean that no look had been
    // made, the call 500 ms later would read the new file too early.
    RadarConfig::Current();
    f.Write("[Colours]\nGpsRibbon=#00FF00\n", 1);
    f.game.Clock().AdvanceClock(500);
    EXPECT_EQ(RadarConfig::Current().GpsRibbon, 0xFFFF3EA8u) << "the look at tick 0 was half a second ago";
    f.game.Clock().AdvanceClock(501);
    EXPECT_EQ(RadarConfig::Current().GpsRibbon, 0xFF00FF00u);
  });
}

// [SECTION] Across threads

TEST(RadarConfigRefresh, ReadersOnOtherThreadsSeeWholeRecordsWithTheirGeneration) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    RadarFixture f;
    // Two files whose every value differs: a record mixing them would be torn. Generations
    // alternate with them (defaults 1, A 2, B 3, A 4, ...).
    const std::string a =
        "[Colours]\nGpsMarker=#111111\nGpsRibbon=#111111\nMissionRibbon=#111111\n[Radar]\nRibbonWidth=1\n"
        "[Panel]\nWidth=100\nCaptureResolution=1000\n";
    // The values in both files have to lie inside their ranges. A refused one would fall back to
    // its default, and the record would match neither file.
    const std::string b =
        "[Colours]\nGpsMarker=#222222\nGpsRibbon=#222222\nMissionRibbon=#222222\n[Radar]\nRibbonWidth=2\n"
        "[Panel]\nWidth=200\nCaptureResolution=2000\n";
    std::atomic<bool> done{false};
    // The reader thread only counts; the checks are made on the main thread after the join.
    std::atomic<int> torn{0}, looks{0};
    std::thread reader([&] {
      uint32_t lastGeneration = 1;
      while (!done) {
        // Settings and generation are taken in one call. Asked for separately, they could come
        // from either side of a refresh. The record behind the reference must also stay as it is
        // while it is compared, even if the other thread refreshes meanwhile.
        const RadarSnapshot& s = RadarConfig::Snapshot();
        const RadarSettings& r = s.settings;
        const bool isA = r.GpsMarker == 0xFF111111 && r.GpsRibbon == 0xFF111111 && r.MissionRibbon == 0xFF111111 &&
                         r.RibbonWidth == 1 && r.Width == 100 && r.CaptureResolution == 1000;
        const bool isB = r.GpsMarker == 0xFF222222 && r.GpsRibbon == 0xFF222222 && r.MissionRibbon == 0xFF222222 &&
                         r.RibbonWidth == 2 && r.Width == 200 && r.CaptureResolution == 2000;
        // The first edit, i = 0, writes A and gives generation 2, the next writes B and gives 3,
        // so an even generation has to hold A and an odd one above 1 has to hold B.
        const bool whole = s.generation == 1 ? RadarConfig::SameSettings(r, RadarSettings{})
                                             : (s.generation % 2 == 0 ? isA : isB);
        // The same generation may be seen many times over, but it must not go back.
        if (!whole || s.generation < lastGeneration) ++torn;
        lastGeneration = s.generation;
        ++looks;
      }
    });
    // If a refresh never comes, the loops end here and the count of generations below fails,
    // instead of the test hanging.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (int i = 0; i < 200 && std::chrono::steady_clock::now() < deadline; ++i) {
      // Each edit gets a stamp of its own, i + 1, so the write time shows every one of them as a
      // change.
      f.Write(i % 2 == 0 ? a : b, i + 1);
      f.game.Clock().AdvanceClock(1000);
      // Either thread may take this second's look; the next edit waits until it is done, so
      // that every file is read (else an edit could be read early and the next one skipped).
      while (RadarConfig::Generation() != static_cast<uint32_t>(i + 2) && std::chrono::steady_clock::now() < deadline) {
        // The main thread asks too, so the wait does not depend on when the reader gets to run.
        RadarConfig::Current();
      }
    }
    // Must come before the join: the reader loops until it sees this.
    done = true;
    reader.join();
    EXPECT_EQ(torn.load(), 0);
    // Without a single look, a torn count of 0 would prove nothing.
    EXPECT_GT(looks.load(), 0);
    // 200 edits on top of generation 1. A lower number means that the deadline cut the loop short.
    EXPECT_EQ(RadarConfig::Generation(), 201u);
  });
}

TEST(RadarConfigRefresh, ARouteCarriesTheGenerationOfTheSettingsItWasBuiltWith) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    RadarFixture f;
    f.Write("[Colours]\nGpsRibbon=#00FF00\n[Radar]\nRibbonWidth=1\n", 1);
    // Two points of three floats each, 10 apart along x, so the sides of the ribbon lie off the
    // path in y.
    const std::vector<float> path = {0, 0, 0, 10, 0, 0};
    // Nothing has asked for the settings yet in this process, so building the route makes the
    // first look and finds the file without the clock being advanced.
    const radar3d::RouteGeometryRef before = radar3d::BuildRouteGeometry(path, 10, 0, 0, 0);
    ASSERT_TRUE(before);
    EXPECT_EQ(before->settingsGeneration, RadarConfig::Generation());
    EXPECT_EQ(before->ribbon[0].colour, 0xFF00FF00u);
    // The first vertex lies the whole RibbonWidth of 1 off the path, not half of it. The file sets
    // no outline width, and the fix-up makes it 1 x 1.2 = 1.2.
    EXPECT_NEAR(before->ribbon[0].y, 1.0f, 1e-5f);
    EXPECT_NEAR(before->outline[0].y, 1.2f, 1e-5f);

    // The player edits the file: the older ribbon is now stale, and a new one takes the edit.
    f.Write("[Colours]\nGpsRibbon=#0000FF\n[Radar]\nRibbonWidth=1\n", 2);
    // The first build made a look, so the edit is seen only once a full second has passed.
    f.game.Clock().AdvanceClock(1000);
    const radar3d::RouteGeometryRef after = radar3d::BuildRouteGeometry(path, 10, 0, 0, 0);
    ASSERT_TRUE(after);
    // The older geometry keeps the number it was built with, so whoever holds it can tell that it
    // is out of date by comparing the two.
    EXPECT_NE(before->settingsGeneration, RadarConfig::Generation());
    EXPECT_EQ(after->settingsGeneration, RadarConfig::Generation());
    EXPECT_EQ(after->ribbon[0].colour, 0xFF0000FFu);

    // A mission ribbon takes the objective's colour over the file's.
    const radar3d::RouteGeometryRef mission = radar3d::BuildRouteGeometry(path, 10, 0, 1, 0xFF00FFFF);
    ASSERT_TRUE(mission);
    // The file sets no MissionRibbon, whose default is FFFFE000, so this colour can only have come
    // from the last argument. The builds above pass 0 there and take the file's GPS ribbon.
    EXPECT_EQ(mission->ribbon[0].colour, 0xFF00FFFFu);
  });
}

}  // namespace
