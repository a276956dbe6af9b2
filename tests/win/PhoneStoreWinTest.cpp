// The phone's data file as Windows treats it: replaced whole over an existing file, never
// lost while another program (a backup or antivirus tool) holds it open, and its links
// (a symbolic link stays one, another name keeps the old contents) as the system tells them.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <fstream>
#include <string>

#include "data/PhoneStore.h"
#include "host/Platform.h"
#include "tests/win/WinTestSupport.h"

namespace PhoneStoreWinTests {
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

// A symbolic link to a relative target, made where the system makes them (Windows with its
// developer mode on). Wine's call answers yes and makes none; there the link is Unix's own,
// made by its ln, which wine runs as it runs any Unix program, and which wine's calls follow
// as Windows follows its own. Skipped where no link can be made; a failure where ln was
// started and no link came of it.
enum class Linked { Made, NotHere, Failed };
Linked MakeSymbolicLink(const std::string& link, const std::string& target) {
  constexpr DWORD kUnprivileged = 0x2;  // SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE
  if (CreateSymbolicLinkA(link.c_str(), target.c_str(), kUnprivileged) && Exists(link)) return Linked::Made;
  using UnixName = char*(CDECL*)(LPCWSTR);
  const FARPROC found = GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name");
  const auto unixName = reinterpret_cast<UnixName>(reinterpret_cast<void*>(found));
  if (!unixName) return Linked::NotHere;
  std::wstring wide(link.begin(), link.end());
  char* unixLink = unixName(wide.c_str());
  if (!unixLink) return Linked::NotHere;
  std::string unixTarget = target;
  std::replace(unixTarget.begin(), unixTarget.end(), '\\', '/');
  std::string command = "ln -s \"" + unixTarget + "\" \"" + unixLink + "\"";
  HeapFree(GetProcessHeap(), 0, unixLink);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessA("Z:\\bin\\ln", command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
    return Linked::NotHere;
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  // Wine hands back no handle to wait on for a Unix program: the link shows when it is made.
  // The bound only ends a wait for a link that never comes; a loaded machine may take long.
  for (int tries = 0; tries < 12000 && !Exists(link); ++tries) Sleep(10);
  return Exists(link) ? Linked::Made : Linked::Failed;
}

// A data file that is a symbolic link stays one: the save replaces the file it names, which
// the move onto the link itself would not (the file it named would keep the old contents).
TEST(PhoneStoreOnWindows, ADataFileThatIsALinkStaysOne) {
  const DataFile file("phonestore-link", "");
  DeleteFileA(file.path.c_str());
  const std::string synced = file.folder + "\\synced";
  const std::string named = synced + "\\phone.dat";
  CreateDirectoryA(synced.c_str(), nullptr);
  Put(named, "number\t165151\nvolume\t2\n");
  const Linked linked = MakeSymbolicLink(file.path, "synced\\phone.dat");
  if (linked == Linked::NotHere) GTEST_SKIP() << "this system makes no symbolic links";
  ASSERT_EQ(linked, Linked::Made) << "ln was started and made no link";

  Platform::NamedFile behind;
  ASSERT_EQ(Platform::FileBehindName(file.path, behind), Platform::NameResult::Found);
  EXPECT_EQ(Slurp(behind.path), Slurp(named)) << behind.path;
  EXPECT_NE(behind.path, file.path);
  ASSERT_EQ(PhoneStore::Load(), StoreLoad::Read);
  EXPECT_EQ(PhoneStore::Get().volume, 2);
  PhoneStore::Get().volume = 9;
  ASSERT_TRUE(PhoneStore::Save());
  EXPECT_NE(Slurp(named).find("volume\t9\n"), std::string::npos) << "the file the link names is saved";
  EXPECT_EQ(Slurp(file.path), Slurp(named)) << "and the link still names it";
  EXPECT_FALSE(Exists(named + ".new"));
  DeleteFileA(named.c_str());
  RemoveDirectoryA(synced.c_str());
}

// nNumberOfLinks: a data file with another name (a hard link) is saved under its own name
// only; the other keeps what it held.
TEST(PhoneStoreOnWindows, AnotherNameOfTheDataFileKeepsItsContents) {
  const std::string old = "number\t165252\nvolume\t2\n";
  const DataFile file("phonestore-hard-link", old);
  const std::string other = file.folder + "\\backup.dat";
  DeleteFileA(other.c_str());
  ASSERT_TRUE(CreateHardLinkA(other.c_str(), file.path.c_str(), nullptr));
  Platform::NamedFile behind;
  ASSERT_EQ(Platform::FileBehindName(file.path, behind), Platform::NameResult::Found);
  EXPECT_EQ(behind.path, file.path) << "no link: the caller's own spelling";
  EXPECT_EQ(behind.names, 2u);

  ASSERT_EQ(PhoneStore::Load(), StoreLoad::Read);
  PhoneStore::Get().volume = 9;
  ASSERT_TRUE(PhoneStore::Save());
  EXPECT_EQ(Slurp(other), old);
  EXPECT_NE(Slurp(file.path).find("volume\t9\n"), std::string::npos);
  ASSERT_EQ(Platform::FileBehindName(file.path, behind), Platform::NameResult::Found);
  EXPECT_EQ(behind.names, 1u);
  EXPECT_EQ(Platform::FileBehindName(file.folder + "\\no-such-file.dat", behind), Platform::NameResult::NotFound);
  DeleteFileA(other.c_str());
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
}  // namespace PhoneStoreWinTests
