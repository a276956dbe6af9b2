// The animation catalogue: the IMG directory reader, the ANP3 name reader with its bounds
// and its all-or-nothing rule, and the catalogue built from ped.ifp and anim.img.
//
// Index
//   [SECTION] ANP3 names
//   [SECTION] IMG directories
//   [SECTION] The catalogue from the game's files
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "host/Log.h"
#include "sim/SimGame.h"
#include "tests/native/GameFileFixtures.h"
#include "tests/native/TestSupport.h"
#include "trainer/animation/AnimationCatalogue.h"
#include "trainer/animation/IfpReader.h"
#include "trainer/catalogues/ImgDirectory.h"

using fixtures::Bytes;
using fixtures::IfpAnimation;
using fixtures::IfpFile;
using fixtures::IfpObject;
using testsupport::LogMessages;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace {

// Joins each entry into one "library/animation" text, keeping the order, so that a failed
// comparison shows readable names.
std::vector<std::string> AnimationCatalogueNames(const std::vector<AnimationEntry>& entries) {
  std::vector<std::string> names;
  for (const AnimationEntry& e : entries) names.push_back(e.library + "/" + e.animation);
  return names;
}

// [SECTION] ANP3 names

struct IfpCase {
  const char* name;
  // A function and not the bytes themselves, so the large files, such as the one with 10000
  // animations, are built only when their own case runs.
  std::function<Bytes()> file;
  std::string library;
  bool accepted;
  // The names the reader adds for this file; empty whenever the file is refused.
  std::vector<std::string> names;
};

// Overwrites the four bytes at the given offset, lowest byte first, and leaves the rest of a valid
// file alone, so the count no longer matches what follows. A count of 2 is written as 02 00 00 00.
// The four bytes must lie inside the file.
Bytes WithCount(std::vector<IfpAnimation> animations, size_t at, uint32_t count) {
  Bytes bytes = IfpFile(animations);
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(count >> (8 * i));
  return bytes;
}

// The names expected from fixtures::ManyAnimations, "a0" upwards, so the two have to number alike.
std::vector<std::string> ManyNames(const char* library, uint32_t n) {
  std::vector<std::string> names;
  for (uint32_t i = 0; i < n; ++i) names.push_back(std::string(library) + "/a" + std::to_string(i));
  return names;
}

// Limits come in pairs, the last value accepted and the first one refused: 10000 and 10001
// animations, 256 and 257 objects, 100000 and 100001 frames. A name without room for its NUL, or
// an empty one, is only left out, while a wrong count, type or length costs the whole file. The
// animation count sits at byte 32 of the 36-byte header, and an animation's object count follows
// its 24-byte name, at 36 + 24 for the first one.
const IfpCase kIfpCases[] = {
    {"names in file order", [] { return IfpFile({{"walk"}, {"run", {{4, 2}, {3, 0}}}}); }, "ped", true,
     {"ped/walk", "ped/run"}},
    {"no animations is a file all the same", [] { return IfpFile({}); }, "ped", true, {}},
    {"a name filling all 24 bytes is left out, the others kept",
     [] { return IfpFile({{"abcdefghijklmnopqrstuvwx"}, {"abcdefghijklmnopqrstuvw"}, {""}}); }, "ped", true,
     {"ped/abcdefghijklmnopqrstuvw"}},
    {"a library of 15 characters", [] { return IfpFile({{"idle"}}); }, "abcdefghijklmno", true,
     {"abcdefghijklmno/idle"}},
    {"a library of 16 characters is refused", [] { return IfpFile({{"idle"}}); }, "abcdefghijklmnop", false, {}},
    {"an empty library is refused", [] { return IfpFile({{"idle"}}); }, "", false, {}},
    {"another magic is refused", [] { Bytes b = IfpFile({{"idle"}}); b[3] = '2'; return b; }, "ped", false, {}},
    {"shorter than a header is refused", [] { Bytes b = IfpFile({}); b.resize(35); return b; }, "ped", false, {}},
    {"10000 animations are read", [] { return IfpFile(fixtures::ManyAnimations(10000)); }, "big", true,
     ManyNames("big", 10000)},
    {"10001 animations refuse the file", [] { return IfpFile(fixtures::ManyAnimations(10001)); }, "big", false, {}},
    {"256 objects are read", [] { return IfpFile({{"crowd", std::vector<IfpObject>(256, {3, 0})}}); }, "ped", true,
     {"ped/crowd"}},
    {"257 objects refuse the file", [] { return IfpFile({{"ok"}, {"crowd", std::vector<IfpObject>(257, {3, 0})}}); },
     "ped", false, {}},
    {"100000 frames are read", [] { return IfpFile({{"long", {{3, 100000}}}}); }, "ped", true, {"ped/long"}},
    {"100001 frames refuse the file", [] { return IfpFile({{"ok"}, {"long", {{4, 100001}}}}); }, "ped", false, {}},
    {"a frame type other than 3 or 4 refuses the file", [] { return IfpFile({{"ok"}, {"odd", {{2, 1}}}}); }, "ped",
     false, {}},
    {"the last object one byte short refuses the file, earlier animations included",
     [] { Bytes b = IfpFile({{"ok"}, {"cut", {{3, 1}, {4, 2}}}}); b.pop_back(); return b; }, "ped", false, {}},
    {"more animations declared than there are refuses the file",
     [] { return WithCount({{"ok"}}, 32, 2); }, "ped", false, {}},
    {"more objects declared than there are refuses the file",
     [] { return WithCount({{"ok", {{3, 1}}}}, 36 + 24, 2); }, "ped", false, {}},
    {"an animation header cut short refuses the file",
     [] { Bytes b = IfpFile({{"ok", {}}, {"cut", {}}}); b.resize(b.size() - 1); return b; }, "ped", false, {}},
};

void PrintTo(const IfpCase& c, std::ostream* out) { *out << c.name; }

class IfpNames : public ::testing::TestWithParam<IfpCase> {};

TEST_P(IfpNames, AcceptsWholeFilesOnly) {
  const IfpCase& c = GetParam();
  const Bytes bytes = c.file();
  // One entry is there beforehand, which shows that the reader appends. After a refusal it must be
  // the only one left, so the animations read before the bad spot may not remain either.
  std::vector<AnimationEntry> catalogue = {{"kept", "before"}};
  EXPECT_EQ(IfpReader::ReadNames(bytes.data(), bytes.size(), c.library, catalogue), c.accepted);
  std::vector<std::string> expected = {"kept/before"};
  expected.insert(expected.end(), c.names.begin(), c.names.end());
  EXPECT_EQ(AnimationCatalogueNames(catalogue), expected);
}

// Without a name function gtest numbers the cases, so the names in the table can be plain
// sentences; PrintTo shows them on failure.
INSTANTIATE_TEST_SUITE_P(Cases, IfpNames, ::testing::ValuesIn(kIfpCases));

// [SECTION] IMG directories

std::vector<std::string> ReadDirectory(const std::string& bytes) {
  TempDir dir;
  WriteFile(dir / "x.img", bytes);
  FILE* file = std::fopen((dir / "x.img").c_str(), "rb");
  std::vector<std::string> rows;
  for (const ImgDirectoryEntry& e : ImgDirectory::Read(file)) {
    rows.push_back(std::to_string(e.offset) + " " + std::to_string(e.size) + " " + e.name);
  }
  // The reader works on a file the caller opened, and closing it stays with the caller.
  std::fclose(file);
  return rows;
}

// Writes the magic and a count that need not match the entries put after it, so a case can declare
// more rows than it holds.
std::string AnimationCatalogueHeader(uint32_t count) {
  Bytes b = {'V', 'E', 'R', '2'};
  fixtures::Put32(b, count);
  return fixtures::Text(b);
}

// One directory entry of 32 bytes: a 4-byte offset, two 2-byte sizes and a 24-byte name field.
std::string AnimationCatalogueEntry(uint32_t offset, uint16_t size, const std::string& name) {
  Bytes b;
  fixtures::Put32(b, offset);
  fixtures::Put16(b, size);
  // If the reader took this field, the rows would show a size of 30583.
  fixtures::Put16(b, 0x7777);  // the second size field: not the one used
  fixtures::PutName(b, name);
  return fixtures::Text(b);
}

struct ImgCase {
  const char* name;
  std::string file;
  std::vector<std::string> rows;
};

// The offset 70000 does not fit in 16 bits and 65535 is the largest size that does, so a field
// read too narrow or as signed would show. Unlike an animation file, a directory that is cut short
// keeps its whole rows: the last entry, 31 of 32 bytes, is dropped and the two before it stay.
// Only a bad header or a count above 100000 gives nothing. The name with a NUL inside is built
// with its length, since the literal would otherwise end at "ab".
const ImgCase kImgCases[] = {
    {"rows in file order, first size field", AnimationCatalogueHeader(2) + AnimationCatalogueEntry(1, 3, "ped.ifp") + AnimationCatalogueEntry(70000, 65535, "b.dff"),
     {"1 3 ped.ifp", "70000 65535 b.dff"}},
    {"a name of all 24 bytes is taken whole", AnimationCatalogueHeader(1) + AnimationCatalogueEntry(1, 1, "abcdefghijklmnopqrstuvwx"),
     {"1 1 abcdefghijklmnopqrstuvwx"}},
    {"a name ends at its first NUL", AnimationCatalogueHeader(1) + AnimationCatalogueEntry(1, 1, std::string("ab\0cd", 5)), {"1 1 ab"}},
    {"another magic gives nothing", "VER1" + AnimationCatalogueHeader(1).substr(4) + AnimationCatalogueEntry(1, 1, "a.ifp"), {}},
    {"an empty file gives nothing", "", {}},
    {"a header without its count gives nothing", "VER2", {}},
    {"more than 100000 entries gives nothing", AnimationCatalogueHeader(100001) + AnimationCatalogueEntry(1, 1, "a.ifp"), {}},
    {"100000 entries declared, the rows there are", AnimationCatalogueHeader(100000) + AnimationCatalogueEntry(1, 1, "a.ifp") + AnimationCatalogueEntry(2, 1, "b.ifp"),
     {"1 1 a.ifp", "2 1 b.ifp"}},
    {"a directory cut inside an entry gives the rows before it",
     AnimationCatalogueHeader(3) + AnimationCatalogueEntry(1, 1, "a.ifp") + AnimationCatalogueEntry(2, 1, "b.ifp") + AnimationCatalogueEntry(3, 1, "c.ifp").substr(0, 31),
     {"1 1 a.ifp", "2 1 b.ifp"}},
};

void PrintTo(const ImgCase& c, std::ostream* out) { *out << c.name; }

class ImgDirectoryRead : public ::testing::TestWithParam<ImgCase> {};

TEST_P(ImgDirectoryRead, GivesTheseRows) { EXPECT_EQ(ReadDirectory(GetParam().file), GetParam().rows); }

INSTANTIATE_TEST_SUITE_P(Cases, ImgDirectoryRead, ::testing::ValuesIn(kImgCases));

// [SECTION] The catalogue from the game's files

struct AnimationGameFolder {
  TempDir dir;
  AnimationGameFolder() { std::filesystem::create_directory(dir / "anim"); }
  void Ped(const Bytes& bytes) const { WriteFile(dir / "anim/ped.ifp", fixtures::Text(bytes)); }
  // Writes the whole archive anew, so one call has to list every member.
  void Archive(const std::vector<fixtures::ImgMember>& members) const {
    WriteFile(dir / "anim/anim.img", fixtures::ImgFile(members));
  }
};

TEST(AnimationCatalogue, TakesIfpMembersSortsAndDropsRepeats) {
  AnimationGameFolder game;
  game.Ped(IfpFile({{"walk"}, {"run"}}));
  // Each member that cannot be used is passed over by itself: "zoo.ifp" comes after the refused
  // "broken.ifp" and is still read.
  game.Archive({
      {"airport.ifp", IfpFile({{"a1"}, {"a0"}})},
      {"GANGS.IFP", IfpFile({{"g1"}})},                            // extension in capitals; library keeps its case
      {".ifp", IfpFile({{"nameless"}})},                           // empty library: refused by the reader
      {"abcdefghijklmnop.ifp", IfpFile({{"long"}})},               // 16-character library: refused
      {"walk.dff", IfpFile({{"notanim"}})},                        // not an animation file
      {"dup.ifp", IfpFile({{"d1"}})},
      {"gone.ifp", IfpFile({{"far"}}), 1000000},                   // past the archive's end: skipped
      {"dup.ifp", IfpFile({{"d1"}})},                              // the same rows again: one each
      {"empty.ifp", IfpFile({{"none"}}), -1, 0},                   // no sectors
      {"broken.ifp", IfpFile({{"ok"}, {"bad", {{9, 1}}}})},         // refused whole
      {"zoo.ifp", IfpFile({{"z"}})},
  });
  // The order is by character code, which puts the capitals of "GANGS" before "airport". Sorting
  // also turns a1, a0 into a0, a1, and the two identical "dup" members leave one row.
  EXPECT_EQ(AnimationCatalogueNames(AnimationCatalogue::Build(game.dir.Path())),
            (std::vector<std::string>{"GANGS/g1", "airport/a0", "airport/a1", "dup/d1", "ped/run", "ped/walk",
                                      "zoo/z"}));
}

TEST(AnimationCatalogue, AMissingPedFileStillReadsTheArchive) {
  AnimationGameFolder game;
  game.Archive({{"bar.ifp", IfpFile({{"drink"}})}});
  EXPECT_EQ(AnimationCatalogueNames(AnimationCatalogue::Build(game.dir.Path())), std::vector<std::string>{"bar/drink"});
}

TEST(AnimationCatalogue, ARefusedPedFileLeavesTheArchive) {
  AnimationGameFolder game;
  Bytes ped = IfpFile({{"walk"}, {"run", {{3, 2}}}});
  // Cuts the last frame of "run" short. "walk" before it is complete, but it goes too, because the
  // file counts only as a whole.
  ped.pop_back();
  game.Ped(ped);
  game.Archive({{"bar.ifp", IfpFile({{"drink"}})}});
  EXPECT_EQ(AnimationCatalogueNames(AnimationCatalogue::Build(game.dir.Path())), std::vector<std::string>{"bar/drink"});
}

TEST(AnimationCatalogue, APedFileOf64MiBIsReadOneByteMoreEmptiesTheCatalogue) {
  AnimationGameFolder game;
  game.Archive({{"bar.ifp", IfpFile({{"drink"}})}});
  // A valid file followed by zeros, sparse on disk.
  game.Ped(IfpFile({{"walk"}}));
  // Growing the file appends zeros. The reader stops after the declared animations, so the zeros
  // behind them do no harm.
  std::filesystem::resize_file(game.dir / "anim/ped.ifp", AnimationCatalogue::MaxFileBytes);
  EXPECT_EQ(AnimationCatalogueNames(AnimationCatalogue::Build(game.dir.Path())), (std::vector<std::string>{"bar/drink", "ped/walk"}));

  std::filesystem::resize_file(game.dir / "anim/ped.ifp", AnimationCatalogue::MaxFileBytes + 1);
  // Too large a ped.ifp is treated more harshly than a missing or refused one: the archive's
  // "bar/drink" is lost along with it.
  EXPECT_TRUE(AnimationCatalogue::Build(game.dir.Path()).empty());
}

TEST(AnimationCatalogue, AMemberOf64MiBIsReadOneSectorMoreIsSkipped) {
  AnimationGameFolder game;
  // Both entries name the same bytes, a valid file followed by zeros; only their sizes differ.
  game.Archive({{"edge.ifp", IfpFile({{"huge"}}), -1, 32768}, {"over.ifp", {}, 1, 32769}});
  // One sector for the directory and 32769 for the data, so the larger member lies wholly inside
  // the archive and can be skipped only for its size.
  std::filesystem::resize_file(game.dir / "anim/anim.img", (1 + 32769) * ImgDirectory::SectorSize);
  EXPECT_EQ(AnimationCatalogueNames(AnimationCatalogue::Build(game.dir.Path())), std::vector<std::string>{"edge/huge"});
}

// Fresh game processes stay where the trainer's singletons, built once a run, and the hooks it
// patches into the game's code last as long as the process.
// A damaged directory of a few kilobytes whose entries claim 64 MiB each past the archive's
// end costs no buffer: with little more memory than the process holds, the members that
// are there are still read.
TEST(AnimationCatalogue, AMemberClaimingMoreThanTheArchiveHoldsTakesNoMemory) {
  if (testsupport::kOutOfMemoryStops) GTEST_SKIP() << "the sanitizer's allocator stops the program instead of throwing";
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    AnimationGameFolder game;
    // Both false members claim exactly the largest size allowed, so the size limit does not stop
    // them; only comparing them with the archive's real length does.
    game.Archive({{"bar.ifp", IfpFile({{"drink"}})}, {"far.ifp", {}, 1, 32768}, {"farther.ifp", {}, 4096, 32768}});
    std::vector<AnimationEntry> catalogue;
    // Leaves 16 MiB to allocate, a quarter of one claimed member. The result goes into a vector
    // declared outside, so the check below runs after the limit has been lifted.
    testsupport::WithLittleMemory(16u << 20, [&] { catalogue = AnimationCatalogue::Build(game.dir.Path()); });
    EXPECT_EQ(AnimationCatalogueNames(catalogue), std::vector<std::string>{"bar/drink"});
  });
}

TEST(AnimationCatalogue, IsBuiltOnceFromTheGameFolderAndSaysWhatItRead) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    AnimationGameFolder files;
    files.Ped(IfpFile({{"walk"}}));
    // Two of the three members are animation files, and "cut.ifp" is refused for its frame type 5.
    // That gives the "1 of 2" in the log line; "b.txd" is not counted.
    files.Archive({{"bar.ifp", IfpFile({{"drink"}})}, {"cut.ifp", IfpFile({{"x", {{5, 1}}}})}, {"b.txd", {}}});
    sim::SimGame game({sim::Build::Compact, files.dir.Path(), {}});
    // The log has to be open before the first Get, since building the catalogue is what writes the
    // line.
    Log::Open("ostrelle-phone.log", "Ostrelle phone");

    const std::vector<AnimationEntry>& catalogue = AnimationCatalogue::Get();
    EXPECT_EQ(AnimationCatalogueNames(catalogue), (std::vector<std::string>{"bar/drink", "ped/walk"}));
    // The same address means that the second call returned the stored catalogue. The log, read
    // after it, still holds a single line.
    EXPECT_EQ(&AnimationCatalogue::Get(), &catalogue);
    EXPECT_EQ(LogMessages(files.dir / "ostrelle-phone.log"),
              std::vector<std::string>{"Animation catalogue: 2 animations under " + files.dir.Path() +
                                       " (ped.ifp read; anim.img 1 of 2 animation files accepted)"});
  });
}

TEST(AnimationCatalogue, SaysWhenTheGamesFilesAreMissing) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    // Not even the "anim" directory exists here, so both files count as missing, and the catalogue
    // is empty without any failure.
    TempDir dir;
    sim::SimGame game({sim::Build::Compact, dir.Path(), {}});
    Log::Open("ostrelle-phone.log", "Ostrelle phone");
    EXPECT_TRUE(AnimationCatalogue::Get().empty());
    EXPECT_EQ(LogMessages(dir / "ostrelle-phone.log"),
              std::vector<std::string>{"Animation catalogue: 0 animations under " + dir.Path() +
                                       " (ped.ifp missing; anim.img missing)"});
  });
}

}  // namespace
