// The default settings file: written whole when missing, and afterwards only ever given what
// it lacks, without touching a value the player wrote and without growing from start to start.
#include <algorithm>
#include <filesystem>
#include <optional>
#include <random>
#include <regex>

#include "data/Ini.h"
#include "data/PhoneSettings.h"
#include "host/Log.h"
#include "host/Platform.h"
#include "sim/SimGame.h"
#include "tests/native/AppTableFixtures.h"
#include "tests/native/GameFixtures.h"
#include "tests/native/ProcessState.h"
#include "tests/native/TestSupport.h"
#include "tests/shared/IniCases.h"
#include "tests/shared/IniRoundTrip.h"

using testsupport::LogMessages;
using testsupport::ReadFile;
using testsupport::InFolder;
using testsupport::InsertedAppsWithout;
using testsupport::JoinedApps;
using testsupport::KnownAppsWithout;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace {

const std::vector<std::string> kSectionOrder = {
    "Phone",  "Look",     "Features",  "Calendar", "Stocks",   "Radio",  "Model",      "Apps",     "Icons", "Labels",
    "Contacts", "Ringtones", "TextTones", "Sounds", "Services", "Camera", "LiveView", "Photos", "Animations", "Internet"};

// [Icons] and [Labels] as the app tables make them: each app of BuiltInIcons with its icon,
// and with its name for a label.
Ini::Pairs AppIconPairs() {
  Ini::Pairs pairs;
  for (const AppIcon& row : BuiltInIcons) pairs.emplace_back(row.app, row.icon);
  return pairs;
}
Ini::Pairs AppLabelPairs() {
  Ini::Pairs pairs;
  for (const AppIcon& row : BuiltInIcons) pairs.emplace_back(row.app, row.app);
  return pairs;
}

// Every key of the shipped file with its value, section by section; the apps' lists are the
// tables'.
const std::vector<std::pair<std::string, Ini::Pairs>> kShippedKeys = {
    {"Phone",
     {{"Key", "P"},
      {"Height", "0.78"},
      {"Side", "right"},
      {"Model3D", "1"},
      {"WeaponIcon", "Auto"},
      {"ScreenEffect", "0.5"},
      {"Model", "ostrelle-phone-model.dff"},
      {"ModelTextures", "ostrelle-phone-model.txd"}}},
    {"Look",
     {{"Accent", "FFACCBF1"},
      {"AccentBar", "5AACCBF1"},
      {"Text", "FFFFFFFF"},
      {"Grey", "FFB4B4B4"},
      {"DimGrey", "FF8A8A8A"},
      {"Panel", "AA000000"},
      {"PanelDark", "DC000000"},
      {"Separator", "30FFFFFF"},
      {"Band", "FF4F86C6"},
      {"BandTop", "FF7AA9DE"},
      {"Green", "FF36682C"},
      {"Red", "FFB4191D"},
      {"Ink", "FF000000"},
      {"InkWidth", "1.0"}}},
    {"Features",
     {{"Rain", "1"},        {"RainAmount", "1.0"},   {"Cracks", "1"},     {"CrackTaps", "10"},
      {"CrackSeconds", "60"}, {"Startup", "1"},      {"StartupSeconds", "14"}, {"Outline", "1"},
      {"Motion", "1"},      {"Vibrate", "1"},        {"MenuCursor", "1"}, {"ArrangeIcons", "1"},
      {"GlassShine", "1"},  {"Scratches", "1"},      {"ScratchAmount", "1.0"}, {"ScratchLook", "Strong"},
      {"Blood", "1"},       {"BloodSeconds", "60"},  {"SlowPages", "1"},  {"Signal", "1"},
      {"Subtitles", "0"},   {"Maps", "1"}}},
    {"Calendar", {{"Year", "2007"}}},
    {"Stocks",
     {{"Open", "9.5"},
      {"Close", "16"},
      {"CLKB", "Cluckin' Bell, 42.10, 0.22"},
      {"BRGS", "Burger Shot, 37.60, 0.20"},
      {"WSPZ", "Well Stacked Pizza, 21.35, 0.26"},
      {"ECLA", "eCola, 66.80, 0.14"},
      {"SPNK", "Sprunk, 71.25, 0.13"},
      {"AMNU", "Ammu-Nation, 54.90, 0.30"},
      {"BNCO", "Binco, 8.75, 0.35"},
      {"ZIPC", "Zip, 24.40, 0.24"},
      {"DSCH", "Didier Sachs, 118.50, 0.18"},
      {"PRLP", "ProLaps, 16.90, 0.32"},
      {"VICT", "Victim, 31.20, 0.25"},
      {"SUBU", "SubUrban, 12.60, 0.33"}}},
    {"Radio", {{"Stations", "1,2,3,4,5,6,7,8,9,10,11,12"}}},
    {"Model",
     {{"Shine", "1.0"}, {"Reflections", "1"}, {"HandTurn", "180,0,0"}, {"HandOffset", "0.04,0.05,0"}, {"HandFlip", "1"}}},
    {"Apps", {{"Order", JoinedApps(KnownAppsWithout())}, {"Dock", "Phone,Text,Internet,Games"}}},
    {"Icons", AppIconPairs()},
    {"Labels", AppLabelPairs()},
    {"Contacts",
     {{"Sweet", "5550101, hud:radar_SWEET"},
      {"Kendl", "5550102"},
      {"Big Smoke", "5550103, hud:radar_BIGSMOKE"},
      {"Ryder", "5550104, hud:radar_RYDER"},
      {"OG Loc", "5550105, hud:radar_OGLOC"},
      {"Cesar", "5550106, hud:radar_CESARVIAPANDO"},
      {"Catalina", "5550107, hud:radar_CATALINAPINK"},
      {"The Truth", "5550108, hud:radar_THETRUTH"},
      {"Woozie", "5550109, hud:radar_WOOZIE"},
      {"Mike Toreno", "5550110, hud:radar_TORENO"},
      {"Zero", "5550111, hud:radar_ZERO"},
      {"Jethro", "5550112"},
      {"Dwaine", "5550113"},
      {"Kent Paul", "5550114"},
      {"Maccer", "5550115"},
      {"Ken Rosenberg", "5550116"},
      {"Madd Dogg", "5550117, hud:radar_MADDOG"},
      {"Salvatore Leone", "5550118, hud:radar_mafiaCasino"},
      {"Emmet", "5550119, hud:radar_emmetGun"},
      {"Denise", "5550120, hud:radar_girlfriend"},
      {"Michelle", "5550121, hud:radar_girlfriend"},
      {"Helena", "5550122, hud:radar_girlfriend"},
      {"Katie", "5550123, hud:radar_girlfriend"},
      {"Barbara", "5550124, hud:radar_girlfriend"},
      {"Millie", "5550125, hud:radar_girlfriend"}}},
    {"Ringtones", {{"Ostrelle", "20600"}}},
    {"TextTones", {{"Ostrelle", "20600"}}},
    {"Sounds", {{"Ringback", "3600"}, {"Key", ""}, {"Sent", ""}}},
    {"Services",
     {{"Emergency", "911"},
      {"NonEmergency", "311"},
      {"Hotline", "726"},
      {"Hotel", "666"},
      {"Save", "100"},
      {"Trainer", "*#31590#"},
      {"Pizza", "5557492"},
      {"Burger", "5552874"},
      {"Chicken", "5552582"}}},
    {"Camera", {{"Sensitivity", "1.0"}}},
    {"LiveView", {{"On", "1"}}},
    {"Photos", {{"Shape", "Portrait"}, {"Flash", "0"}}},
    {"Animations",
     {{"Use", "betslp_loop"},
      {"UseFile", "otb"},
      {"UseLoop", "1"},
      {"Camera", "picstnd_in"},
      {"CameraFile", "camera"},
      {"CameraLoop", "0"},
      {"Selfie", "ARRESTgun"},
      {"SelfieFile", "ped"},
      {"SelfieLoop", "0"},
      {"CameraLens", "0.05,0.60,0.65"},
      {"SelfieLens", "0.20,1.10,0.66"}}},
    {"Internet", {{"Home", kBuiltInHomeSite}}},
};

std::string ShippedFile() {
  TempDir dir;
  PhoneSettings::WriteDefaultFile(dir / "ostrelle-phone.ini");
  return ReadFile(dir / "ostrelle-phone.ini");
}

// The shipped file without one default text: from "\r\n[first]" to the next text's
// "\r\n\r\n[" (the [Apps] text runs on over [Icons] and [Labels]).
std::string Without(const std::string& file, const std::string& first, const std::string& next) {
  const size_t from = file.find("\r\n[" + first + "]");
  const size_t to = next.empty() ? file.size() : file.find("\r\n\r\n[" + next + "]") + 2;
  return file.substr(0, from) + file.substr(to);
}

std::string Cut(const std::string& file, const std::string& first, const std::string& next) {
  const size_t from = file.find("\r\n[" + first + "]");
  return file.substr(from, file.find("\r\n\r\n[" + next + "]") + 2 - from);
}


TEST(DefaultSettingsFile, AMissingFileIsWrittenWholeWithEveryKey) {
  const std::string file = ShippedFile();
  TempDir dir;
  const std::string path = dir / "ostrelle-phone.ini";
  WriteFile(path, file);
  EXPECT_EQ(Ini::SectionNames(path), kSectionOrder);
  for (const auto& [section, pairs] : kShippedKeys) EXPECT_EQ(Ini::ReadSection(path, section), pairs) << section;
  // The icons of the apps this version shipped with, as the players' files have them.
  const Ini::Pairs shippedIcons = {
      {"Phone", "app_phone"},     {"Text", "app_text"},           {"Contacts", "app_contacts"},
      {"Camera", "app_photos"},   {"Photos", "hud:radar_1hourphoto"}, {"Maps", "app_maps"},
      {"Weather", "app_weather"}, {"Stocks", "app_stocks"},       {"Radio", "app_radio"},
      {"Calendar", "app_calendar"}, {"Internet", "app_internet"}, {"Games", "app_games"},
      {"Clock", "app_clock"},     {"Calculator", "app_calculator"}, {"Notes", "app_notes"},
      {"Flashlight", "app_flashlight"}, {"Settings", "hud:radar_modGarage"}};
  for (const auto& [app, icon] : shippedIcons) EXPECT_EQ(Ini::ReadString(path, "Icons", app, ""), icon) << app;

  // CR LF everywhere; notes begin with "; "; every text but the first opens with an empty
  // line and its header.
  EXPECT_EQ(std::regex_search(file, std::regex("[^\r]\n")), false);
  EXPECT_EQ(file.substr(file.size() - 2), "\r\n");
  EXPECT_EQ(file.rfind("; ", 0), 0u);
  size_t lines = 0;
  for (size_t at = 0; at < file.size(); at = file.find("\r\n", at) + 2, ++lines) {
    const std::string line = file.substr(at, file.find("\r\n", at) - at);
    if (!line.empty() && line[0] == ';') {
      EXPECT_EQ(line.rfind("; ", 0), 0u) << line;
    }
  }
  EXPECT_GT(lines, 250u);
  for (size_t i = 1; i < kSectionOrder.size(); ++i) {
    EXPECT_NE(file.find("\r\n\r\n[" + kSectionOrder[i] + "]\r\n"), std::string::npos) << kSectionOrder[i];
  }
}

// The key table and the shipped file agree: every key the phone reads by a rule is in the
// file, and the file's value reads as a missing key does.
TEST(DefaultSettingsFile, EveryKeyOfTheTableIsShippedWithWhatAMissingKeyReadsAs) {
  TempDir dir;
  const std::string path = dir / "ostrelle-phone.ini";
  WriteFile(path, ShippedFile());
  PhoneSettings fromFile, fromNothing;
  SettingKeys::Read(path, PhoneSettings::Keys(), fromFile);
  SettingKeys::Read(dir / "missing.ini", PhoneSettings::Keys(), fromNothing);
  ASSERT_FALSE(PhoneSettings::Keys().empty());
  for (const SettingKeys::Key<PhoneSettings>& key : PhoneSettings::Keys()) {
    EXPECT_TRUE(Ini::HasKey(path, key.section, key.key)) << key.section << " " << key.key;
    EXPECT_TRUE(SettingKeys::SameField(key, fromFile, fromNothing)) << key.section << " " << key.key;
  }
}

TEST(DefaultSettingsFile, AMissingSectionIsAppendedWhole) {
  OSTRELLE_IN_RESET_PROCESS([] {
    const std::string shipped = ShippedFile();
    TempDir dir;
    sim::SimGame game(InFolder(dir));
    Log::Open("ostrelle-phone.log", "Ostrelle phone");
    const std::string path = dir / "ostrelle-phone.ini";
    const std::string withoutStocks = Without(shipped, "Stocks", "Radio");
    WriteFile(path, withoutStocks);
    PhoneSettings::WriteDefaultFile(path);
    EXPECT_EQ(ReadFile(path), withoutStocks + "\r\n" + Cut(shipped, "Stocks", "Radio"));
    EXPECT_EQ(LogMessages(dir / "ostrelle-phone.log"),
              std::vector<std::string>{"config: added missing sections to " + path + " - [Stocks]"});
  });
}

TEST(DefaultSettingsFile, ACompleteFileIsLeftAsItIs) {
  OSTRELLE_IN_RESET_PROCESS([] {
    const std::string shipped = ShippedFile();
    TempDir dir;
    sim::SimGame game(InFolder(dir));
    Log::Open("ostrelle-phone.log", "Ostrelle phone");
    const std::string path = dir / "ostrelle-phone.ini";
    WriteFile(path, shipped);
    PhoneSettings::WriteDefaultFile(path);
    EXPECT_EQ(ReadFile(path), shipped);
    // A file the player cut down to the sections they care about, notes and all, is
    // complete too when each section holds something.
    const std::string mine = Without(Without(shipped, "Icons", "Labels"), "Labels", "Contacts");
    WriteFile(path, mine);
    PhoneSettings::WriteDefaultFile(path);
    EXPECT_EQ(ReadFile(path), mine) << "[Icons] and [Labels] go with [Apps]";
    EXPECT_TRUE(LogMessages(dir / "ostrelle-phone.log").empty());
  });
}

TEST(DefaultSettingsFile, LaterFeatureKeysAreAddedOnlyWhereTheyAreAbsent) {
  struct Case {
    const char* name;
    std::string features;  // the [Features] section's lines
    Ini::Pairs expected;
  };
  const Case cases[] = {
      {"Signal missing", "Rain=1\r\nScratches=1\r\nScratchLook=Subtle\r\nBlood=1\r\nBloodSeconds=60\r\nSlowPages=1\r\n",
       {{"Rain", "1"},
        {"Scratches", "1"},
        {"ScratchLook", "Subtle"},
        {"Blood", "1"},
        {"BloodSeconds", "60"},
        {"SlowPages", "1"},
        {"Signal", "1"}}},
      {"Scratches missing brings ScratchAmount, unless the player set it",
       "Rain=0\r\nScratchAmount=2.5\r\nSignal=\r\n",
       {{"Rain", "0"},
        {"ScratchAmount", "2.5"},
        {"Signal", ""},
        {"Scratches", "1"},
        {"ScratchLook", "Strong"},
        {"Blood", "1"},
        {"BloodSeconds", "60"},
        {"SlowPages", "1"}}},
      {"ScratchAmount alone is not added", "Scratches=0\r\nScratchLook=Strong\r\nBlood=0\r\nBloodSeconds=9\r\n"
                                           "SlowPages=0\r\nSignal=0\r\n",
       {{"Scratches", "0"},
        {"ScratchLook", "Strong"},
        {"Blood", "0"},
        {"BloodSeconds", "9"},
        {"SlowPages", "0"},
        {"Signal", "0"}}},
  };
  const std::string shipped = ShippedFile();
  for (const Case& c : cases) {
    TempDir dir;
    const std::string path = dir / "ostrelle-phone.ini";
    std::string file = Without(shipped, "Features", "Calendar");
    file.insert(file.find("\r\n\r\n[Calendar]") + 2, "\r\n[Features]\r\n" + c.features);
    WriteFile(path, file);
    PhoneSettings::WriteDefaultFile(path);
    EXPECT_EQ(Ini::ReadSection(path, "Features"), c.expected) << c.name;
    EXPECT_EQ(Ini::SectionNames(path), kSectionOrder) << c.name;
    const std::string once = ReadFile(path);
    PhoneSettings::WriteDefaultFile(path);
    EXPECT_EQ(ReadFile(path), once) << c.name << ": a second start adds nothing";
  }
}

// A second copy of an empty section would never be read (lookups stop at the first) and
// would be appended again at every start; its keys go into it instead.
TEST(DefaultSettingsFile, AnEmptySectionIsFilledNotCopied) {
  OSTRELLE_IN_RESET_PROCESS([] {
    // [Features] and [Apps] emptied (a note kept in one), [Icons] kept, [Labels] gone.
    std::string file = Without(Without(ShippedFile(), "Features", "Calendar"), "Apps", "Contacts");
    TempDir dir;
    sim::SimGame game(InFolder(dir));
    Log::Open("ostrelle-phone.log", "Ostrelle phone");
    const std::string path = dir / "ostrelle-phone.ini";
    file.insert(file.find("\r\n\r\n[Calendar]") + 2, "\r\n[Features]\r\n; all mine\r\n");
    file += "\r\n[Apps]\r\n\r\n[Icons]\r\nPhone=my.png\r\n";
    WriteFile(path, file);
    PhoneSettings::WriteDefaultFile(path);

    for (const char* section : {"Features", "Apps", "Labels"}) {
      for (const auto& [name, pairs] : kShippedKeys) {
        if (name == section) {
          EXPECT_EQ(Ini::ReadSection(path, section), pairs) << section;
        }
      }
    }
    EXPECT_EQ(Ini::ReadSection(path, "Icons"), (Ini::Pairs{{"Phone", "my.png"}}));
    std::vector<std::string> names = Ini::SectionNames(path);
    EXPECT_EQ(std::count(names.begin(), names.end(), "Features"), 1);
    EXPECT_EQ(std::count(names.begin(), names.end(), "Apps"), 1);
    const std::string once = ReadFile(path);
    PhoneSettings::WriteDefaultFile(path);
    EXPECT_EQ(ReadFile(path), once);
    EXPECT_EQ(LogMessages(dir / "ostrelle-phone.log"),
              std::vector<std::string>{"config: added missing sections to " + path + " - [Features], [Apps], [Labels]"});
  });
}

TEST(DefaultSettingsFile, AFileThatCannotBeReadIsLeftUntouched) {
  OSTRELLE_IN_RESET_PROCESS([] {
    const std::string mine = Without(ShippedFile(), "Stocks", "Radio");
    TempDir dir;
    sim::SimGame game(InFolder(dir));
    Log::Open("ostrelle-phone.log", "Ostrelle phone");
    const std::string path = dir / "ostrelle-phone.ini";
    WriteFile(path, mine);
    // Another program holds it: it is there, but would read as empty.
    game.Process().HoldFile(path);
    PhoneSettings::WriteDefaultFile(path);
    game.Process().HoldFile(path, false);
    EXPECT_EQ(ReadFile(path), mine);
    EXPECT_EQ(LogMessages(dir / "ostrelle-phone.log"), std::vector<std::string>{"config: could not read " + path});
  });
}

TEST(DefaultSettingsFile, AFailedWriteIsReportedAsSuch) {
  OSTRELLE_IN_RESET_PROCESS([] {
    const std::string shipped = ShippedFile();
    TempDir dir;
    sim::SimGame game(InFolder(dir));
    Log::Open("ostrelle-phone.log", "Ostrelle phone");
    // A folder where the file should be: it cannot be opened for writing.
    const std::string blocked = dir / "blocked.ini";
    std::filesystem::create_directory(blocked);
    PhoneSettings::WriteDefaultFile(blocked);
    // An empty section whose keys cannot be written back.
    const std::string path = dir / "ostrelle-phone.ini";
    WriteFile(path, Without(shipped, "Internet", "") + "\r\n[Internet]\r\n");
    std::filesystem::create_directory(path + ".new");
    const std::string before = ReadFile(path);
    PhoneSettings::WriteDefaultFile(path);
    EXPECT_EQ(ReadFile(path), before);
    EXPECT_EQ(LogMessages(dir / "ostrelle-phone.log"),
              (std::vector<std::string>{"config: could not write " + blocked, "config: could not write " + path}));
  });
}

// A first start of a new version with the file an older one left: what the file lacks (the
// later [Features] keys, a section, the [Apps] migration) is added in one read and one write
// of the file, the same bytes as the additions written one by one, and one log line says what
// was added. A second start writes nothing.
TEST(DefaultSettingsFile, AFirstStartAddsWhatIsMissingInOneReadAndOneWrite) {
  const std::string shipped = ShippedFile();
  // The file as this version leaves it after its first start: the shipped one with [Apps] Added.
  std::string current;
  {
    TempDir scratch;
    PhoneSettings::Load(scratch.Path());
    current = ReadFile(scratch / "ostrelle-phone.ini");
  }
  const auto withoutLine = [](std::string text, const std::string& start) {
    const size_t at = text.find("\r\n" + start);
    if (at != std::string::npos) text.erase(at + 2, text.find("\r\n", at + 2) - at);
    return text;
  };
  const std::string allApps = InsertedAppsWithout();
  const std::string defaultOrder = JoinedApps(KnownAppsWithout());

  struct FirstStartCase {
    const char* name;
    std::optional<std::string> older;  // none: no file yet
    std::vector<Ini::Setting> writes;  // what the older version's file gains, key by key...
    std::string appended;              // ...and at its end
    std::string added;                 // the log line, "{path}" for the file's path
  };
  std::string laterKeysMissing = current;
  for (const char* key : {"Scratches=", "ScratchAmount=", "ScratchLook=", "Blood=", "BloodSeconds=", "SlowPages=", "Signal="}) {
    laterKeysMissing = withoutLine(laterKeysMissing, key);
  }
  std::string older = withoutLine(withoutLine(withoutLine(Without(current, "Stocks", "Radio"), "Blood="), "Signal="), "Added=");
  // The first version's apps: every later one comes by a row of AppInsertionTable.
  older.replace(older.find("\r\nOrder=") + 8, defaultOrder.size(), "Phone,Text,Contacts,Camera,Photos,Internet,Games,Clock,"
                                                                   "Calculator,Notes,Settings");
  const FirstStartCase cases[] = {
      {"the [Features] keys of later versions missing",
       laterKeysMissing,
       {{"Features", "Scratches", "1"},
        {"Features", "ScratchAmount", "1.0"},
        {"Features", "ScratchLook", "Strong"},
        {"Features", "Blood", "1"},
        {"Features", "BloodSeconds", "60"},
        {"Features", "SlowPages", "1"},
        {"Features", "Signal", "1"}},
       "",
       "config: added missing keys to {path} - [Features] Scratches, ScratchAmount, ScratchLook, Blood, BloodSeconds, "
       "SlowPages, Signal"},
      {"a section, later keys and a home screen from before the newer apps",
       older,
       {{"Features", "Blood", "1"}, {"Features", "Signal", "1"}, {"Apps", "Order", defaultOrder}, {"Apps", "Added", allApps}},
       "\r\n" + Cut(shipped, "Stocks", "Radio"),
       "config: added missing sections to {path} - [Stocks]; [Features] Blood, Signal; [Apps] Order, Added"},
      {"no file", std::nullopt, {{"Apps", "Order", defaultOrder}, {"Apps", "Added", allApps}}, "", "config: wrote {path}"},
  };
  for (const FirstStartCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The additions written one by one, as each key used to be.
    TempDir reference;
    const std::string one = reference / "ostrelle-phone.ini";
    WriteFile(one, c.older.value_or(shipped));
    for (const Ini::Setting& write : c.writes) ASSERT_TRUE(Ini::WriteString(one, write.section, write.key, write.value));
    const std::string expected = ReadFile(one) + c.appended;

    OSTRELLE_IN_RESET_PROCESS([&] {
      TempDir dir;
      sim::SimGame game(InFolder(dir));
      Log::Open("ostrelle-phone.log", "Ostrelle phone");
      const std::string path = dir / "ostrelle-phone.ini";
      if (c.older) WriteFile(path, *c.older);
      PhoneSettings::Load(dir.Path());
      EXPECT_EQ(game.Process().ReadOpens(path), 1);
      EXPECT_EQ(game.Process().Replaces(path), 1);
      EXPECT_EQ(ReadFile(path), expected);
      std::string added = c.added;
      added.replace(added.find("{path}"), 6, path);
      const std::vector<std::string> log = LogMessages(dir / "ostrelle-phone.log");
      ASSERT_EQ(log.size(), 2u);
      EXPECT_EQ(log[0], added);
      EXPECT_EQ(PhoneSettings::Get().apps.size(), std::size(KnownAppNames));

      PhoneSettings::Load(dir.Path());
      EXPECT_EQ(game.Process().ReadOpens(path), 2);
      EXPECT_EQ(game.Process().Replaces(path), 1) << "a second start writes nothing";
      EXPECT_EQ(ReadFile(path), expected);
    });
  }
}

// [SECTION] Files saved by other editors

// The text with each "\r\n" made into the given break.
std::string WithBreaks(const std::string& text, const std::string& brk) {
  std::string out;
  for (size_t at = 0; at < text.size();) {
    if (text.compare(at, 2, "\r\n") == 0) {
      out += brk;
      at += 2;
    } else {
      out += text[at++];
    }
  }
  return out;
}

// An old file saved with Mac line ends, which lacks one of the later [Features] keys: the
// first start adds the key and keeps every value of the player's, and later starts add
// nothing.
TEST(DefaultSettingsFile, AnOldCrFileMissingAFeaturesKeyKeepsThePlayersSettings) {
  TempDir dir;
  const std::string path = dir / "ostrelle-phone.ini";
  std::string file = WithBreaks(ShippedFile(), "\r");
  const size_t key = file.find("\rKey=P\r");
  const size_t signal = file.find("\rSignal=1\r");
  ASSERT_NE(key, std::string::npos);
  ASSERT_GT(signal, key);
  file.erase(signal + 1, 9);
  file[key + 5] = 'Q';
  WriteFile(path, file);

  PhoneSettings::Load(dir.Path());
  EXPECT_EQ(PhoneSettings::Get().key, 'Q');
  const std::string once = ReadFile(path);
  EXPECT_NE(once.find("\rSignal=1\r"), std::string::npos);
  EXPECT_EQ(once.find('\n'), std::string::npos) << "what was added ends its lines as the file does";
  EXPECT_LT(once.size(), file.size() + 200);
  for (int start = 2; start <= 3; ++start) {
    PhoneSettings::Load(dir.Path());
    EXPECT_EQ(ReadFile(path), once) << "start " << start;
    EXPECT_EQ(PhoneSettings::Get().key, 'Q') << "start " << start;
  }
}

// The shipped file as players and editors leave it: sections taken out or emptied, later
// [Features] keys missing, values changed, lines ending in CR LF, LF, CR or a mix, saved as
// ANSI, with a UTF-8 mark or as UTF-16 either way.
std::string EditedFile(std::mt19937& random, const std::string& shipped) {
  std::vector<std::string> lines;
  for (size_t at = 0; at < shipped.size();) {
    const size_t end = shipped.find("\r\n", at);
    lines.push_back(shipped.substr(at, end - at));
    at = end + 2;
  }
  std::string text;
  const std::string breaks[] = {"\r\n", "\n", "\r"};
  const std::string fileBreak = breaks[random() % 3];
  const bool mixed = random() % 4 == 0;
  bool dropping = false, emptying = false;
  for (const std::string& line : lines) {
    if (line.starts_with("[")) {
      dropping = random() % 8 == 0;
      emptying = !dropping && random() % 10 == 0;
    } else if (emptying && !line.empty() && line[0] != ';') {
      continue;
    }
    if (dropping) continue;
    const bool later = line.starts_with("Signal=") || line.starts_with("Blood") || line.starts_with("Scratch");
    if (later && random() % 3 == 0) continue;
    std::string kept = line;
    if (line.find('=') != std::string::npos && line[0] != ';' && random() % 10 == 0) kept += "x";
    text += kept + (mixed ? breaks[random() % 3] : fileBreak);
  }
  switch (random() % 5) {
    case 0: return "\xEF\xBB\xBF" + text;
    case 1: return inicases::Utf16(Platform::FromAnsi(text));
    case 2: return inicases::Utf16Be(Platform::FromAnsi(text));
    default: return text;
  }
}

// Whatever the editor, the first start keeps every value the player wrote (the [Apps]
// migration alone may change the order) and adds only what is missing; the second adds
// nothing.
TEST(DefaultSettingsFile, ASecondStartAddsNothingToAnEditedFile) {
  const std::string shipped = ShippedFile();
  std::mt19937 random(1114);
  for (int i = 0; i < 40; ++i) {
    TempDir dir;
    const std::string path = dir / "ostrelle-phone.ini";
    const std::string edited = EditedFile(random, shipped);
    WriteFile(path, edited);
    const inicases::roundtrip::Seen before = inicases::roundtrip::See(path);

    PhoneSettings::Load(dir.Path());
    const std::string once = ReadFile(path);
    EXPECT_EQ(once.substr(0, 2), edited.substr(0, 2)) << i << ": the file keeps its encoding";
    const std::vector<std::string> names = Ini::SectionNames(path);
    EXPECT_TRUE(std::equal(before.names.begin() + 1, before.names.end(), names.begin())) << i;
    // A default text holding several sections is judged by its first: only those are sure.
    for (const char* section : {"Phone", "Look", "Features", "Calendar", "Stocks", "Radio", "Model", "Apps", "Contacts",
                                "Ringtones", "Services", "Camera", "LiveView", "Photos", "Animations", "Internet"}) {
      EXPECT_EQ(std::count(names.begin(), names.end(), section), 1) << i << ": [" << section << "]";
    }
    for (size_t s = 0; s < before.names.size(); ++s) {
      for (size_t p = 0; p < before.pairs[s].size(); ++p) {
        const std::string& key = before.pairs[s][p].first;
        if (before.names[s] == "Apps" && (key == "Order" || key == "Added")) continue;
        EXPECT_EQ(inicases::roundtrip::Lookup(path, before.names[s], key), before.values[s][p])
            << i << ": [" << before.names[s] << "] " << key;
      }
    }
    PhoneSettings::Load(dir.Path());
    EXPECT_EQ(ReadFile(path), once) << i;
  }
}

}  // namespace
