// The asset bundle: the pack the DLL carries, unpacked into a temp folder once per build,
// against packs written byte by byte. Each test is a game process of its own: the bundle
// folder and the log are once-per-process state.
#include <cstdlib>
#include <filesystem>
#include <functional>

#include "data/AssetBundle.h"
#include "data/ModuleResource.h"
#include "host/Log.h"
#include "sim/SimGame.h"
#include "tests/native/PackFixture.h"
#include "tests/native/ProcessState.h"
#include "tests/native/ScopedProcess.h"
#include "tests/native/TestSupport.h"

using testsupport::LogMessages;
using testsupport::OpakBytes;
using testsupport::PackEntry;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace fs = std::filesystem;

namespace {

// The tests hand the simulated game a pack built by OpakBytes, call AssetBundle::Extract, and
// compare the files on the disk, the folder name, ResolveFile's answers and the last log line with
// what the pack should give. Start sets up the surroundings and has to exist before any
// extraction; Carry may be called again to swap the pack for the next one. FolderFor works out the
// folder name independently, so a test can also reach the folder before an extraction or after a
// failed one, when AssetBundle::Folder() does not name it. The failure cases run from one table.
const std::vector<PackEntry> kEntries = {
    {"ostrelle-phone.txd", "texture dictionary"},
    {"ostrelle-phone-tones\\ringtones\\Grove Beat.wav", "RIFF....WAVE"},
    {"ostrelle-web.dat", "OWEB pages"},
};

// The bundle's names and paths use backslashes, which are ordinary characters in a file name here;
// the test's own file calls need slashes to reach the same file.
std::string Native(std::string path) {
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  return path;
}

// One start of the game: its own game folder (the log) and temporary folder, and a plug-in
// module that carries the pack given.
struct Start {
  // The order of these members matters: temp is built from dir, TMPDIR has to point there before
  // the game is made, and destruction runs backwards, so the game goes first and the folder last.
  TempDir dir;
  std::string temp = dir / "temp/";
  testsupport::ScopedEnv tempFolder{"TMPDIR", temp};
  std::unique_ptr<sim::SimGame> game;

  Start() {
    fs::create_directories(temp);
    fs::create_directories(dir / "game");
    sim::Options options;
    options.gameDir = dir / "game/";
    game = std::make_unique<sim::SimGame>(options);
    Log::Open("ostrelle-phone.log", "Ostrelle phone");
  }
  void Carry(const std::vector<uint8_t>& pack) {
    game->Process().SetPluginResource(AssetBundle::kPackResourceId, pack);
  }
  std::vector<std::string> Log() const { return LogMessages(dir / "game/ostrelle-phone.log"); }
  // Empty when nothing has been logged, so a comparison fails plainly instead of reading past an
  // empty list.
  std::string LastLine() const {
    const std::vector<std::string> lines = Log();
    return lines.empty() ? std::string() : lines.back();
  }
  // Where an entry lands, as this system spells it.
  std::string FileOf(const std::string& entry) const { return Native(AssetBundle::Folder() + entry); }
};

// The folder's name as the format fixes it: FNV-1a over every 64th byte, mixed with the size.
std::string FolderFor(const std::string& temp, const std::vector<uint8_t>& pack) {
  // A pack of 130 bytes is sampled at bytes 0, 64 and 128 only. A change between those bytes shows
  // in the name only if it alters the size, which is mixed in below. The arithmetic wraps at 32
  // bits.
  uint32_t hash = 2166136261u;
  for (size_t i = 0; i < pack.size(); i += 64) hash = (hash ^ pack[i]) * 16777619u;
  char name[32];
  std::snprintf(name, sizeof name, "ostrelle-phone-%08x\\", (static_cast<uint32_t>(pack.size()) ^ hash) * 16777619u);
  return temp + name;
}

// An entry is written under a name ending in .part before it takes its own, so one found here is a
// write left unfinished. The folder must exist, or the iterator throws.
std::vector<std::string> PartFiles(const std::string& folder) {
  std::vector<std::string> parts;
  for (const auto& item : fs::recursive_directory_iterator(folder)) {
    if (item.path().extension() == ".part") parts.push_back(item.path().string());
  }
  return parts;
}

// Fresh game processes stay for the bodies below that still leave state no reset covers
// (OSTRELLE_TRY_IN_PROCESS=1 shows which fail in the test process).
TEST(AssetBundle, UnpacksEveryEntryIntoAFolderNamedAfterThePack) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    Start start;
    // Big enough that the folder hash samples more than the header.
    std::vector<PackEntry> entries = kEntries;
    entries.push_back({"ostrelle-signal.bin", std::string(300, 'S')});
    const std::vector<uint8_t> pack = OpakBytes(entries);
    start.Carry(pack);

    ASSERT_TRUE(AssetBundle::Extract());
    EXPECT_EQ(AssetBundle::Folder(), FolderFor(start.temp, pack));
    for (const PackEntry& e : entries) EXPECT_EQ(ReadFile(start.FileOf(e.name)), e.data) << e.name;
    EXPECT_TRUE(PartFiles(start.temp).empty());
    EXPECT_EQ(start.LastLine(), "bundle: 4 files in " + AssetBundle::Folder() + " (4 written now)");

    EXPECT_EQ(AssetBundle::ResolveFile("ostrelle-web.dat"), AssetBundle::Folder() + "ostrelle-web.dat");
    EXPECT_EQ(AssetBundle::ResolveFile("ostrelle-phone-tones\\ringtones\\Grove Beat.wav"),
              AssetBundle::Folder() + "ostrelle-phone-tones\\ringtones\\Grove Beat.wav");
    EXPECT_EQ(AssetBundle::ResolveFile("ostrelle-phone-model.dff"), "") << "not in the pack";
    EXPECT_EQ(AssetBundle::ResolveFile("ostrelle-phone-tones"), "") << "a folder is not a file";
  });
}

TEST(AssetBundle, ALaterStartWritesOnlyMissingFilesAndFilesOfAnotherSize) {
  OSTRELLE_IN_RESET_PROCESS([] {
    Start start;
    start.Carry(OpakBytes(kEntries));
    ASSERT_TRUE(AssetBundle::Extract());

    // Stands for a later start: the same pack gives the same folder, where all three files already
    // have the right size.
    ASSERT_TRUE(AssetBundle::Extract());
    EXPECT_EQ(start.LastLine(), "bundle: 3 files in " + AssetBundle::Folder() + " (0 written now)");

    fs::remove(start.FileOf(kEntries[0].name));
    // Both texts here are 12 bytes, so this file is left alone. The next one has 21 bytes where
    // its entry has 10, so it is replaced; with the deleted file that makes the 2 written.
    WriteFile(start.FileOf(kEntries[1].name), "same length!");  // as long as the entry, other bytes
    WriteFile(start.FileOf(kEntries[2].name), "longer than the entry");
    ASSERT_TRUE(AssetBundle::Extract());
    EXPECT_EQ(start.LastLine(), "bundle: 3 files in " + AssetBundle::Folder() + " (2 written now)");
    EXPECT_EQ(ReadFile(start.FileOf(kEntries[0].name)), kEntries[0].data) << "deleted, so written again";
    EXPECT_EQ(ReadFile(start.FileOf(kEntries[1].name)), "same length!") << "sizes are all that is compared";
    EXPECT_EQ(ReadFile(start.FileOf(kEntries[2].name)), kEntries[2].data) << "another size, so replaced";
  });
}

TEST(AssetBundle, AnotherPackBuildGetsAFolderOfItsOwn) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    Start start;
    start.Carry(OpakBytes(kEntries));
    ASSERT_TRUE(AssetBundle::Extract());
    const std::string first = AssetBundle::Folder();
    std::vector<PackEntry> changed = kEntries;
    // This makes the pack 13 bytes longer, and the size is part of the folder's name.
    changed[0].data = "texture dictionary, version two";
    start.Carry(OpakBytes(changed));
    ASSERT_TRUE(AssetBundle::Extract());
    EXPECT_NE(AssetBundle::Folder(), first);
    EXPECT_EQ(start.LastLine(), "bundle: 3 files in " + AssetBundle::Folder() + " (3 written now)");
  });
}

// One way for an extraction to fail. The pack is made inside the case's own process; arrange,
// which may be null, then runs after an earlier good extraction and just before the failing one.
// In logLine, {folder} stands for the folder of the failing pack.
struct FailureCase {
  const char* name;
  std::function<std::vector<uint8_t>()> pack;  // nothing carried when it gives no bytes
  std::function<void(const Start&)> arrange;
  std::string logLine;                         // the last line; empty: the failure is not logged
};

// The cut must not exceed the pack's size, or the subtraction wraps round to a huge length.
std::vector<uint8_t> Truncated(std::vector<uint8_t> pack, size_t cut) {
  pack.resize(pack.size() - cut);
  return pack;
}

const std::string kNothing = "bundle: this build carries nothing - reading the game folder";

// The rows copy kNothing while this table is initialised, so that string has to stay defined above
// it.
const FailureCase kFailures[] = {
    {"no pack in the module", [] { return std::vector<uint8_t>(); }, nullptr, kNothing},
    {"11 bytes", [] { return Truncated(OpakBytes({}), 1); }, nullptr, kNothing},
    {"another magic",
     [] {
       std::vector<uint8_t> pack = OpakBytes(kEntries);
       pack[3] = 'X';
       return pack;
     },
     nullptr, kNothing},
    {"version 2", [] { return OpakBytes(kEntries, 2); }, nullptr, "bundle: version 2 is not one this reads"},
    {"the last entry's data cut short", [] { return Truncated(OpakBytes(kEntries), 1); }, nullptr, ""},
    {"the last entry's size cut short",
     [] { return Truncated(OpakBytes(kEntries), kEntries.back().data.size() + 2); }, nullptr, ""},
    {"more entries counted than the pack holds",
     [] {
       std::vector<uint8_t> pack = OpakBytes(kEntries);
       // Raises the entry count from 3 to 4, so the reader runs out of bytes looking for a fourth
       // entry.
       pack[8] = 4;
       return pack;
     },
     nullptr, ""},
    {"a name that climbs out", [] { return OpakBytes({kEntries[0], {"..\\escaped.txt", "out"}}); }, nullptr, ""},
    {"a name that climbs out further in",
     [] { return OpakBytes({kEntries[0], {"ostrelle-phone-tones\\..\\..\\escaped.txt", "out"}}); }, nullptr, ""},
    {"a disk that fills up while a file is written", [] { return OpakBytes(kEntries); },
     [](const Start& s) {
       // Room for 4 of the entry's 10 bytes, so the write fails partway. The folder is worked out
       // with FolderFor because AssetBundle::Folder() still names the earlier pack's folder at
       // this point.
       s.game->Process().FillDiskWhileWriting(FolderFor(s.temp, OpakBytes(kEntries)) + "ostrelle-web.dat.part", 4);
     },
     "bundle: could not write {folder}ostrelle-web.dat"},
    {"an old file another program holds", [] { return OpakBytes(kEntries); },
     [](const Start& s) {
       const std::string folder = FolderFor(s.temp, OpakBytes(kEntries));
       fs::create_directories(Native(folder) + "ostrelle-phone-tones/ringtones");
       // The old tone is 13 bytes and the entry 12. With equal sizes the file would be left as it
       // is and the hold on it would never matter.
       WriteFile(Native(folder) + "ostrelle-phone-tones/ringtones/Grove Beat.wav", "an older tone");
       s.game->Process().HoldFile(folder + "ostrelle-phone-tones\\ringtones\\Grove Beat.wav");
     },
     "bundle: could not write {folder}ostrelle-phone-tones\\ringtones\\Grove Beat.wav"},
    {"a folder where a file must go", [] { return OpakBytes(kEntries); },
     [](const Start& s) {
       // The folder has a file in it, so the finished file cannot replace it.
       fs::create_directories(Native(FolderFor(s.temp, OpakBytes(kEntries))) + "ostrelle-web.dat/inside");
     },
     "bundle: could not write {folder}ostrelle-web.dat"},
};

TEST(AssetBundle, AFailedExtractionLeavesNoBundleFolder) {
  for (const FailureCase& c : kFailures) {
    OSTRELLE_EXPECT_IN_FRESH_PROCESS([&c] {
      Start start;
      // A good pack first: a failure must also clear what an earlier extraction set.
      start.Carry(OpakBytes({{"earlier.txt", "x"}}));
      ASSERT_TRUE(AssetBundle::Extract()) << c.name;
      const std::vector<uint8_t> pack = c.pack();
      start.Carry(pack);
      if (c.arrange) c.arrange(start);
      // The earlier pack set a folder and a file that resolves, so the empty answers below show
      // that the failure cleared them, not that they were never set.
      EXPECT_FALSE(AssetBundle::Extract()) << c.name;
      EXPECT_EQ(AssetBundle::Folder(), "") << c.name;
      EXPECT_EQ(AssetBundle::ResolveFile("earlier.txt"), "") << c.name;

      std::string expected = c.logLine.empty() ? start.Log()[0] : c.logLine;  // unlogged: the first start's line
      const size_t at = expected.find("{folder}");
      if (at != std::string::npos) expected.replace(at, 8, FolderFor(start.temp, pack));
      EXPECT_EQ(start.LastLine(), expected) << c.name;
      // The earlier extraction logged one line and a logged failure adds a second; an empty
      // logLine counts as 1 in the subtraction, leaving one.
      EXPECT_EQ(start.Log().size(), 2u - c.logLine.empty()) << c.name;

      // Both climbing names would land here: one steps up from the bundle folder into temp, the
      // other enters a subfolder and steps up twice. The next check covers one folder higher.
      EXPECT_FALSE(fs::exists(start.temp + "escaped.txt")) << c.name;
      EXPECT_FALSE(fs::exists(start.dir / "escaped.txt")) << c.name;
      EXPECT_TRUE(PartFiles(start.temp).empty()) << c.name;
    });
  }
}

TEST(AssetBundle, FilesWrittenBeforeAFailureStay) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    Start start;
    // Only the last entry is a byte short. Entries are written as they are read, so the first two
    // are on the disk before the fault is met. The folder is named after the shortened bytes,
    // which is why FolderFor gets this pack and not the full one.
    const std::vector<uint8_t> pack = Truncated(OpakBytes(kEntries), 1);
    start.Carry(pack);
    EXPECT_FALSE(AssetBundle::Extract());
    const std::string folder = Native(FolderFor(start.temp, pack));
    EXPECT_EQ(ReadFile(folder + Native(kEntries[0].name)), kEntries[0].data);
    EXPECT_EQ(ReadFile(folder + Native(kEntries[1].name)), kEntries[1].data);
    EXPECT_FALSE(fs::exists(folder + kEntries[2].name));
  });
}

TEST(AssetBundle, ResolveFileFindsNothingBeforeAnExtraction) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    Start start;
    // A file of the right name in the game folder must not be taken for one of the bundle's.
    WriteFile(start.dir / "game/ostrelle-web.dat", "in the game folder");
    EXPECT_EQ(AssetBundle::Folder(), "");
    EXPECT_EQ(AssetBundle::ResolveFile("ostrelle-web.dat"), "");
  });
}

TEST(AssetBundle, MakeDirectoriesCreatesEachFolderOnTheWayButNotTheLastPart) {
  TempDir dir;
  // Mixes the system's slashes with the pack's backslashes, as real paths do here, and has a space
  // in a folder's name.
  const std::string path = dir.Path() + "a\\b c\\d.wav";
  EXPECT_TRUE(AssetBundle::MakeDirectories(path));
  EXPECT_TRUE(fs::is_directory(dir / "a/b c"));
  EXPECT_FALSE(fs::exists(dir / "a/b c/d.wav"));
  EXPECT_TRUE(AssetBundle::MakeDirectories(path)) << "folders that exist already are no failure";
}

TEST(ModuleResource, TheSimulatedProcessHoldsThePluginsResources) {
  EXPECT_EQ(OwnModuleHandle(), nullptr) << "a plain Linux process is no plug-in";
  // With no module to look in, the lookup gives null data instead of failing.
  EXPECT_EQ(LoadModuleResource(101).data, nullptr);
  sim::SimGame game;
  game.Process().SetPluginResource(101, {'t', 't', 'f'});
  EXPECT_NE(OwnModuleHandle(), nullptr);
  const ModuleResource font = LoadModuleResource(101);
  ASSERT_NE(font.data, nullptr);
  // The bytes carry no terminating zero, so the string has to be built from the size.
  EXPECT_EQ(std::string(static_cast<const char*>(font.data), font.size), "ttf");
  const ModuleResource absent = LoadModuleResource(102);
  EXPECT_EQ(absent.data, nullptr);
  EXPECT_EQ(absent.size, 0u);
}

}  // namespace
