// The phone's data file as Windows treats it: replaced whole over an existing file, and
// never lost while another program (a backup or antivirus tool) holds it open.
#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>
#include <string>

#include "data/PhoneStore.h"
#include "host/Platform.h"
#include "tests/win/WinTestSupport.h"

namespace {

using wintest::Put;
using wintest::Slurp;

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// A data file of its own beside the test program, holding text, removed afterwards.
struct DataFile {
  std::string folder;
  std::string path;
  DataFile(const char* folderName, const std::string& text)
      : folder(Platform::FolderOf(Platform::ExecutablePath()) + folderName), path(folder + "\\ostrelle-phone.dat") {
    CreateDirectoryA(folder.c_str(), nullptr);
    DeleteFileA((path + ".new").c_str());
    Put(path, text);
    PhoneStore::SetPath(path);
  }
  ~DataFile() {
    DeleteFileA((path + ".new").c_str());
    DeleteFileA(path.c_str());
    RemoveDirectoryA(folder.c_str());
  }
};

TEST(PhoneStoreOnWindows, SavingReplacesTheExistingFile) {
  const DataFile file("phonestore-replace", "number\t160005\nvolume\t2\n");
  const std::string& path = file.path;
  ASSERT_EQ(PhoneStore::Load(), StoreLoad::Read);
  EXPECT_EQ(PhoneStore::Get().volume, 2);
  PhoneStore::Get().volume = 9;
  PhoneStore::Get().values["note.0"] = "line one\nline two";
  ASSERT_TRUE(PhoneStore::Save());

  // Binary: the lines end in LF alone, as the game wrote them.
  EXPECT_EQ(Slurp(path),
            "number\t160005\nwallpaper\t3\nunlock\t1\npower\t1\nvolume\t9\nsilent\t0\n"
            "store\tnote.0\tline one\\nline two\n");
  EXPECT_FALSE(Exists(path + ".new"));
  ASSERT_EQ(PhoneStore::Load(), StoreLoad::Read);
  EXPECT_EQ(PhoneStore::Get().values["note.0"], "line one\nline two");
}

// The number comes from the system's random source, which the game's runtime must have.
TEST(PhoneStoreOnWindows, AFileWithoutANumberGetsOneAtOnce) {
  const DataFile file("phonestore-number", "");
  ASSERT_EQ(PhoneStore::Load(), StoreLoad::Read);
  const std::string number = PhoneStore::Get().number;
  ASSERT_EQ(number.size(), 6u);
  EXPECT_GE(number, "160000");
  EXPECT_LE(number, "169998");
  EXPECT_EQ(Slurp(file.path).rfind("number\t" + number + "\n", 0), 0u);
}

TEST(PhoneStoreOnWindows, AFileHeldByAnotherProgramIsKept) {
  struct Case {
    const char* name;
    DWORD access;
    DWORD sharing;
    StoreLoad load;  // what the phone makes of the file while the other program holds it
  };
  const Case cases[] = {
      {"read, sharing reads only", GENERIC_READ, FILE_SHARE_READ, StoreLoad::Read},
      {"write, sharing reads only", GENERIC_WRITE, FILE_SHARE_READ, StoreLoad::Read},
      {"read and write, sharing nothing", GENERIC_READ | GENERIC_WRITE, 0, StoreLoad::Unreadable},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string kept = "number\t164444\ncontact\tKendl\t5550104\t\n";
    const DataFile file("phonestore-held", kept);
    const std::string& path = file.path;
    HANDLE other = CreateFileA(path.c_str(), c.access, c.sharing, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(other, INVALID_HANDLE_VALUE);

    EXPECT_EQ(PhoneStore::Load(), c.load);
    EXPECT_EQ(PhoneStore::Get().savingHeld, c.load == StoreLoad::Unreadable);
    PhoneStore::Get().contacts.push_back({"Tenpenny", "5550199", ""});
    // Either saving is held off, or the replace fails while the file is held: no change reaches it.
    EXPECT_FALSE(PhoneStore::Save());
    EXPECT_FALSE(Exists(path + ".new"));
    CloseHandle(other);
    EXPECT_EQ(Slurp(path), kept);

    // Once the other program lets go, a file that was read is saved again; a file that
    // could not be read is still never written over by this session's empty phone.
    if (c.load == StoreLoad::Read) {
      EXPECT_TRUE(PhoneStore::Save());
      EXPECT_NE(Slurp(path).find("contact\tTenpenny\t5550199\t\n"), std::string::npos);
    } else {
      EXPECT_FALSE(PhoneStore::Save());
      EXPECT_EQ(Slurp(path), kept);
    }
  }
}

// MoveFileExA without replacing: a damaged file goes beside the copy an earlier start kept,
// never over it; while another program holds it without sharing its deletion, it stays put.
TEST(PhoneStoreOnWindows, AFileNotReadWholeIsMovedAsideNeverOverACopy) {
  // The phone's own lines, saved by an editor as UTF-16.
  std::string damaged = "\xFF\xFE";
  for (const char c : std::string("number\t161234\n")) damaged += {c, '\0'};
  {
    const DataFile file("phonestore-aside", damaged);
    const std::string first = PhoneStore::KeptPath(file.path, 1), second = PhoneStore::KeptPath(file.path, 2);
    Put(first, "kept at an earlier start");
    EXPECT_EQ(PhoneStore::Load(), StoreLoad::SetAside);
    EXPECT_EQ(Slurp(first), "kept at an earlier start");
    EXPECT_EQ(Slurp(second), damaged);
    const std::string number = PhoneStore::Get().number;
    EXPECT_EQ(Slurp(file.path).rfind("number\t" + number + "\n", 0), 0u) << "a fresh phone in its place";
    DeleteFileA(first.c_str());
    DeleteFileA(second.c_str());
  }
  {
    const DataFile file("phonestore-aside-held", damaged);
    HANDLE other = CreateFileA(file.path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(other, INVALID_HANDLE_VALUE);
    EXPECT_EQ(PhoneStore::Load(), StoreLoad::Unreadable);
    EXPECT_TRUE(PhoneStore::Get().savingHeld);
    CloseHandle(other);
    EXPECT_FALSE(PhoneStore::Save());
    EXPECT_EQ(Slurp(file.path), damaged);
    EXPECT_FALSE(Exists(PhoneStore::KeptPath(file.path, 1)));
  }
}

TEST(PhoneStoreOnWindows, OnlyAMissingFileOrFolderIsAFreshPhone) {
  const std::string folder = Platform::FolderOf(Platform::ExecutablePath());
  FILE* file = nullptr;
  EXPECT_EQ(Platform::OpenForReading(folder + "no-such-file.dat", file), Platform::OpenResult::NotFound);
  EXPECT_EQ(Platform::OpenForReading(folder + "no-such-folder\\file.dat", file), Platform::OpenResult::NotFound);
  // A folder where the file should be is there, just not readable as a file.
  const std::string inTheWay = folder + "phonestore-a-folder";
  CreateDirectoryA(inTheWay.c_str(), nullptr);
  EXPECT_EQ(Platform::OpenForReading(inTheWay, file), Platform::OpenResult::Failed);
  EXPECT_EQ(file, nullptr);
  RemoveDirectoryA(inTheWay.c_str());
}

}  // namespace
