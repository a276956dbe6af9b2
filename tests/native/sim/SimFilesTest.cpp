// What the simulated process does to the platform layer's file calls when a test asks: a call
// refused on one name, with the error the system would give, as often as asked; another
// program acting just before a call; a drive of the FAT family telling its volume and indices
// by place.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "host/Platform.h"
#include "sim/SimGame.h"
#include "tests/native/GameFixtures.h"
#include "tests/native/TestSupport.h"

namespace SimFilesTests {
namespace {

using FileCall = sim::SimProcess::FileCall;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

// A game in a folder holding a.dat; the calls below name files in it.
struct FilesWorld {
  TempDir dir;
  sim::SimGame game{testsupport::InFolder(dir)};
  std::string a = dir / "a.dat", b = dir / "b.dat";
  FilesWorld() { WriteFile(a, "a's bytes"); }
};

// Each kind of call, refused on a name: it fails with the error asked, and the calls of the
// other kinds on that name, and of its kind on other names, go through. Each call is counted
// on its name.
TEST(SimFiles, ARefusedCallFailsWithItsErrorAndNothingElseDoes) {
  const struct {
    const char* name;
    FileCall call;
    bool onA;  // refused on a.dat; else on b.dat
    // The call made, true when it went through.
    std::function<bool(FilesWorld&)> make;
  } cases[] = {
      {"what lies at a name", FileCall::Attributes, true,
       [](FilesWorld& w) { return Platform::EntryAt(w.a) == Platform::EntryKind::File; }},
      {"which file a name leads to", FileCall::Identify, true,
       [](FilesWorld& w) {
         Platform::NamedFile file;
         return Platform::FileBehindName(w.a, file) == Platform::NameResult::Found;
       }},
      {"a file made to write", FileCall::OpenToWrite, false,
       [](FilesWorld& w) {
         FILE* file = Platform::OpenFile(w.b, "wb");
         if (file) std::fclose(file);
         return file != nullptr;
       }},
      {"a move away from a name", FileCall::MoveAway, true,
       [](FilesWorld& w) { return Platform::MoveNoReplace(w.a, w.b) == Platform::MoveResult::Moved; }},
      {"a move onto a name", FileCall::MoveOnto, false,
       [](FilesWorld& w) { return Platform::MoveReplace(w.a, w.b); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FilesWorld world;
    const std::string& refused = c.onA ? world.a : world.b;
    for (const FileCall other : {FileCall::Attributes, FileCall::Identify, FileCall::OpenToWrite, FileCall::MoveAway,
                                 FileCall::MoveOnto}) {
      if (other != c.call) world.game.Process().FailFileCalls(other, refused, EPERM);
    }
    world.game.Process().FailFileCalls(c.call, world.dir / "elsewhere.dat", EPERM);
    world.game.Process().FailFileCalls(c.call, refused, EIO, 2);
    errno = 0;
    EXPECT_FALSE(c.make(world));
    EXPECT_EQ(Platform::LastError(), static_cast<uint32_t>(EIO));
    EXPECT_FALSE(c.make(world));
    EXPECT_EQ(ReadFile(world.a), "a's bytes") << "nothing was moved";
    EXPECT_FALSE(std::filesystem::exists(world.b)) << "nothing was made";
    EXPECT_TRUE(c.make(world)) << "refused twice, as asked";
    EXPECT_EQ(world.game.Process().FileCallsMade(c.call, refused), 3) << "each call counted, refused ones too";
    EXPECT_EQ(world.game.Process().FileCallsMade(c.call, world.dir / "elsewhere.dat"), 0);
  }
}

TEST(SimFiles, ARefusalLastsUntilItIsLifted) {
  FilesWorld world;
  world.game.Process().FailFileCalls(FileCall::Identify, world.a, EACCES);
  Platform::NamedFile file;
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Platform::FileBehindName(world.a, file), Platform::NameResult::Failed);
  world.game.Process().FailFileCalls(FileCall::Identify, world.a, 0);
  EXPECT_EQ(Platform::FileBehindName(world.a, file), Platform::NameResult::Found);
  // A move refused as the system refuses one onto a name taken tells the name taken.
  world.game.Process().FailFileCalls(FileCall::MoveOnto, world.b, EEXIST, 1);
  EXPECT_EQ(Platform::MoveNoReplace(world.a, world.b), Platform::MoveResult::TargetExists);
}

// Another program's act runs once, just before the call it waits for, and before that call
// is refused: the call sees what the act did.
TEST(SimFiles, AnActRunsOnceJustBeforeItsCall) {
  FilesWorld world;
  int acts = 0;
  world.game.Process().ActBeforeFileCall(FileCall::MoveOnto, world.b, [&] {
    ++acts;
    WriteFile(world.b, "b's bytes");
  });
  world.game.Process().FailFileCalls(FileCall::MoveAway, world.a, EIO, 1);
  EXPECT_EQ(Platform::MoveNoReplace(world.a, world.b), Platform::MoveResult::Failed);
  EXPECT_EQ(acts, 1);
  EXPECT_EQ(Platform::MoveNoReplace(world.a, world.b), Platform::MoveResult::TargetExists);
  EXPECT_EQ(acts, 1);
  EXPECT_EQ(ReadFile(world.b), "b's bytes");
}

// Two drives laid out alike: the file in one place on each has one index and two volumes; a
// file moved gets another index, and a file on no drive keeps the system's own.
TEST(SimFiles, AFatDriveTellsItsVolumeAndIndicesByPlace) {
  FilesWorld world;
  for (const char* drive : {"d", "e"}) std::filesystem::create_directories(world.dir / drive);
  world.game.Process().AttachFatDrive(world.dir / "d", 4);
  world.game.Process().AttachFatDrive(world.dir / "e/", 5);
  WriteFile(world.dir / "d/phone.dat", "one");
  WriteFile(world.dir / "e/phone.dat", "two");
  Platform::NamedFile d, e, moved, plain;
  ASSERT_EQ(Platform::FileBehindName(world.dir / "d/phone.dat", d), Platform::NameResult::Found);
  ASSERT_EQ(Platform::FileBehindName(world.dir / "e/phone.dat", e), Platform::NameResult::Found);
  EXPECT_EQ(d.identity.volume, 4u);
  EXPECT_EQ(e.identity.volume, 5u);
  EXPECT_EQ(d.identity.index, e.identity.index);
  EXPECT_NE(d.identity.index, 0u);
  ASSERT_TRUE(Platform::MoveReplace(world.dir / "d/phone.dat", world.dir / "d/moved.dat"));
  ASSERT_EQ(Platform::FileBehindName(world.dir / "d/moved.dat", moved), Platform::NameResult::Found);
  EXPECT_NE(moved.identity.index, d.identity.index);
  ASSERT_EQ(Platform::FileBehindName(world.a, plain), Platform::NameResult::Found);
  struct stat info {};
  ASSERT_EQ(stat(world.a.c_str(), &info), 0);
  EXPECT_EQ(plain.identity.index, static_cast<uint64_t>(info.st_ino));
  EXPECT_EQ(plain.identity.volume, static_cast<uint64_t>(info.st_dev));
}

}  // namespace
}  // namespace SimFilesTests
