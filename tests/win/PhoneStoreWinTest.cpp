// The phone's data file as Windows treats it: replaced whole over an existing file, never
// lost while another program (a backup or antivirus tool) holds it open or changes it, and its
// links (a symbolic link stays one, another name keeps the old contents) and identity as the
// system tells them.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <fstream>
#include <functional>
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

// Wine's Unix name of a Windows path; empty off wine.
std::string UnixNameOf(const std::string& path) {
  using UnixName = char*(CDECL*)(LPCWSTR);
  const FARPROC found = GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name");
  const auto unixName = reinterpret_cast<UnixName>(reinterpret_cast<void*>(found));
  if (!unixName) return std::string();
  std::wstring wide(path.begin(), path.end());
  char* name = unixName(wide.c_str());
  if (!name) return std::string();
  std::string result = name;
  HeapFree(GetProcessHeap(), 0, name);
  return result;
}

// Runs a Unix program under wine (the command line names it first, as its argv[0]). Wine hands
// back no handle to wait on for a Unix program: done tells when its work shows. The bound only
// ends a wait for work that never comes; a loaded machine may take long. False when it could
// not be started.
bool RunUnix(const char* program, std::string commandLine, const std::function<bool()>& done) {
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessA(program, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
    return false;
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  for (int tries = 0; tries < 12000 && !done(); ++tries) Sleep(10);
  return true;
}

std::string UnixTarget(std::string target) {
  std::replace(target.begin(), target.end(), '\\', '/');
  return target;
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
  const std::string unixLink = UnixNameOf(link);
  if (unixLink.empty()) return Linked::NotHere;
  const std::string command = "ln -s \"" + UnixTarget(target) + "\" \"" + unixLink + "\"";
  if (!RunUnix("Z:\\bin\\ln", command, [&] { return Exists(link); })) return Linked::NotHere;
  return Exists(link) ? Linked::Made : Linked::Failed;
}

bool SameFile(const std::string& a, const std::string& b) {
  Platform::NamedFile first, second;
  return Platform::FileBehindName(a, first) == Platform::NameResult::Found &&
         Platform::FileBehindName(b, second) == Platform::NameResult::Found &&
         first.identity.index == second.identity.index && first.identity.volume == second.identity.volume;
}

// Points a symbolic link at another file (named: that file, for the wait). Windows deletes a
// link itself and makes it anew; wine's DeleteFileA deletes the file a Unix link names, so
// there ln replaces the link.
Linked PointSymbolicLink(const std::string& link, const std::string& target, const std::string& named) {
  const std::string unixLink = UnixNameOf(link);
  if (unixLink.empty()) {
    DeleteFileA(link.c_str());
    return MakeSymbolicLink(link, target);
  }
  const std::string command = "ln -sfn \"" + UnixTarget(target) + "\" \"" + unixLink + "\"";
  if (!RunUnix("Z:\\bin\\ln", command, [&] { return SameFile(link, named); })) return Linked::NotHere;
  return SameFile(link, named) ? Linked::Made : Linked::Failed;
}

// Removes a folder and everything in it, a link as a link (wine's DeleteFileA would delete the
// file a Unix link names, and leave the link).
void RemoveTree(const std::string& folder) {
  const std::string unixFolder = UnixNameOf(folder);
  if (!unixFolder.empty()) {
    RunUnix("Z:\\bin\\rm", "rm -rf \"" + unixFolder + "\"", [&] { return !Exists(folder); });
    return;
  }
  WIN32_FIND_DATAA found{};
  HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      const std::string name = found.cFileName;
      if (name == "." || name == "..") continue;
      const std::string path = folder + "\\" + name;
      const bool tree = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
                        !(found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT);
      tree ? RemoveTree(path) : static_cast<void>(DeleteFileA(path.c_str()) || RemoveDirectoryA(path.c_str()));
    } while (FindNextFileA(search, &found));
    FindClose(search);
  }
  RemoveDirectoryA(folder.c_str());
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
  RemoveTree(file.folder);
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

// GetFileInformationByHandle tells which file a name leads to: a link's file is that file, a
// file moved over the name is another, and one written to is the same file, grown.
TEST(PhoneStoreOnWindows, TheFileBehindANameIsTold) {
  const DataFile file("phonestore-identity", "number\t165353\n");
  Platform::NamedFile first;
  ASSERT_EQ(Platform::FileBehindName(file.path, first), Platform::NameResult::Found);
  EXPECT_TRUE(first.identity.identified);
  EXPECT_NE(first.identity.index, 0u);
  EXPECT_EQ(first.identity.size, 14u);

  HANDLE other = CreateFileA(file.path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(other, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  ASSERT_TRUE(WriteFile(other, "volume\t2\n", 9, &written, nullptr));
  CloseHandle(other);
  Platform::NamedFile grown;
  ASSERT_EQ(Platform::FileBehindName(file.path, grown), Platform::NameResult::Found);
  EXPECT_EQ(grown.identity.volume, first.identity.volume);
  EXPECT_EQ(grown.identity.index, first.identity.index);
  EXPECT_EQ(grown.identity.size, 23u);

  const std::string theirs = file.folder + "\\theirs.dat";
  Put(theirs, "number\t165454\n");
  Platform::NamedFile before;
  ASSERT_EQ(Platform::FileBehindName(theirs, before), Platform::NameResult::Found);
  ASSERT_TRUE(MoveFileExA(theirs.c_str(), file.path.c_str(), MOVEFILE_REPLACE_EXISTING));
  Platform::NamedFile replaced;
  ASSERT_EQ(Platform::FileBehindName(file.path, replaced), Platform::NameResult::Found);
  EXPECT_NE(replaced.identity.index, first.identity.index);
  EXPECT_EQ(replaced.identity.index, before.identity.index) << "a move keeps the file's identity";
  EXPECT_EQ(replaced.identity.writeTime, before.identity.writeTime);

  const std::string link = file.folder + "\\link.dat";
  const Linked linked = MakeSymbolicLink(link, "ostrelle-phone.dat");
  if (linked != Linked::NotHere) {
    ASSERT_EQ(linked, Linked::Made) << "ln was started and made no link";
    Platform::NamedFile behind;
    ASSERT_EQ(Platform::FileBehindName(link, behind), Platform::NameResult::Found);
    EXPECT_EQ(behind.identity.index, replaced.identity.index) << "a link's file is that file";
  }
  // What lies at a name, as the temporary names ask (wine shows a Unix link as the file it
  // names, so a link is not asked about here).
  EXPECT_EQ(Platform::EntryAt(file.path), Platform::EntryKind::File);
  EXPECT_EQ(Platform::EntryAt(file.folder), Platform::EntryKind::Other);
  EXPECT_EQ(Platform::EntryAt(file.folder + "\\no-such-file.dat"), Platform::EntryKind::Nothing);
  EXPECT_EQ(Platform::EntryAt(file.folder + "\\no-such-folder\\file.dat"), Platform::EntryKind::Nothing);
  RemoveTree(file.folder);
}

// Another program's change between the load and the save, as Windows programs make it: a
// file moved over the data file, a line appended through a handle of its own, the link
// pointed at another profile's file. Its file is kept whole; the save goes on.
TEST(PhoneStoreOnWindows, AFileChangedSinceTheLoadIsKeptBeforeTheSave) {
  const std::string theirs = "number\t165555\ncontact\tDenise\t5550111\t\n";
  struct Case {
    const char* name;
    bool linked;
    void (*change)(const std::string& path, const std::string& folder, const std::string& theirs);
  };
  const Case cases[] = {
      {"another file moved over it", false,
       [](const std::string& path, const std::string& folder, const std::string& text) {
         Put(folder + "\\theirs.dat", text);
         MoveFileExA((folder + "\\theirs.dat").c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING);
       }},
      {"a line appended", false,
       [](const std::string& path, const std::string&, const std::string&) {
         HANDLE other = CreateFileA(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
         DWORD written = 0;
         WriteFile(other, "contact\tDenise\t5550111\t\n", 24, &written, nullptr);
         CloseHandle(other);
       }},
      {"the link pointed at another profile's file", true,
       [](const std::string& path, const std::string& folder, const std::string& text) {
         Put(folder + "\\b.dat", text);
         PointSymbolicLink(path, "b.dat", folder + "\\b.dat");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string old = "number\t165656\nvolume\t2\n";
    const DataFile file("phonestore-changed", old);
    const std::string a = file.folder + "\\a.dat";
    const std::string b = file.folder + "\\b.dat";
    if (c.linked) {
      Put(a, old);
      DeleteFileA(file.path.c_str());
      const Linked linked = MakeSymbolicLink(file.path, "a.dat");
      if (linked == Linked::NotHere) continue;
      ASSERT_EQ(linked, Linked::Made);
    }
    ASSERT_EQ(PhoneStore::Load(), StoreLoad::Read);
    c.change(file.path, file.folder, theirs);
    const std::string changed = c.linked ? b : file.path;
    const std::string found = Slurp(changed);
    PhoneStore::Get().volume = 9;
    ASSERT_TRUE(PhoneStore::Save());

    const std::string kept = PhoneStore::KeptPath(changed, 1, KeptReason::Changed);
    EXPECT_EQ(Slurp(kept), found);
    EXPECT_NE(Slurp(file.path).find("volume\t9\n"), std::string::npos);
    if (c.linked) {
      EXPECT_EQ(Slurp(a), old) << "the file the phone read, untouched";
      EXPECT_EQ(Slurp(b), Slurp(file.path)) << "the link still names b";
    } else {
      EXPECT_NE(found, old) << "the change reached the file";
    }
    PhoneStore::Get().volume = 8;
    ASSERT_TRUE(PhoneStore::Save());
    EXPECT_FALSE(Exists(PhoneStore::KeptPath(changed, 2, KeptReason::Changed))) << "the phone's own file now";
    RemoveTree(file.folder);
  }
}

// A folder where the temporary copies go is stepped around: MoveFileExA moves the copy from
// the next name.
TEST(PhoneStoreOnWindows, AFolderAtATemporaryNameNeverHoldsSaving) {
  std::string old = "number\t165757\r\n";
  for (int i = 0; i < 130; ++i) old += "message\t5550101\t0\t1\t1\t2\t9\t30\ttext " + std::to_string(i) + "\r\n";
  const DataFile file("phonestore-in-the-way", old);
  for (const char* suffix : {".new", ".kept"}) CreateDirectoryA((file.path + suffix).c_str(), nullptr);
  ASSERT_EQ(PhoneStore::Load(), StoreLoad::Read);
  PhoneStore::Get().messages.push_back({"5550102", "new", false, true, false, {5, 10, 0}});
  PhoneStore::TrimMessages();
  ASSERT_TRUE(PhoneStore::Save());
  const std::string kept = PhoneStore::KeptPath(file.path, 1, KeptReason::OverBounds);
  EXPECT_EQ(Slurp(kept), old);
  EXPECT_NE(Slurp(file.path).find("\tnew\n"), std::string::npos);
  for (const char* suffix : {".new", ".kept"}) {
    EXPECT_TRUE(Platform::FolderExists(file.path + suffix)) << suffix;
    EXPECT_FALSE(Exists(file.path + suffix + "-2")) << suffix;
    RemoveDirectoryA((file.path + suffix).c_str());
  }
  DeleteFileA(kept.c_str());
}

// The file another program put at the name is moved aside only once the new file is written
// beside it, and only as MoveFileExA allows: while that program holds it without sharing its
// deletion, nothing is moved and nothing is left behind; sharing its deletion, it is moved
// while open (the handle follows it to its kept name).
TEST(PhoneStoreOnWindows, AnotherProgramsFileIsMovedAsideOnlyWhereWindowsLetsIt) {
  const std::string theirs = "number\t166161\ncontact\tDenise\t5550111\t\n";
  const struct {
    const char* name;
    DWORD sharing;
    bool saved;
  } cases[] = {
      {"held sharing reads and writes only", FILE_SHARE_READ | FILE_SHARE_WRITE, false},
      {"held sharing its deletion too", FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const DataFile file("phonestore-aside-order", "number\t166060\nvolume\t2\n");
    ASSERT_EQ(PhoneStore::Load(), StoreLoad::Read);
    Put(file.folder + "\\theirs.dat", theirs);
    ASSERT_TRUE(MoveFileExA((file.folder + "\\theirs.dat").c_str(), file.path.c_str(), MOVEFILE_REPLACE_EXISTING));
    HANDLE other = CreateFileA(file.path.c_str(), GENERIC_READ, c.sharing, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(other, INVALID_HANDLE_VALUE);
    PhoneStore::Get().volume = 9;
    const std::string kept = PhoneStore::KeptPath(file.path, 1, KeptReason::Changed);

    EXPECT_EQ(PhoneStore::Save(), c.saved);
    EXPECT_FALSE(Exists(file.path + ".new"));
    if (c.saved) {
      EXPECT_EQ(Slurp(kept), theirs);
      EXPECT_NE(Slurp(file.path).find("volume\t9\n"), std::string::npos);
      char bytes[64] = {};
      DWORD read = 0;
      ASSERT_TRUE(ReadFile(other, bytes, sizeof bytes, &read, nullptr));
      EXPECT_EQ(std::string(bytes, read), theirs) << "the other program's handle reads its own file";
    } else {
      EXPECT_EQ(Slurp(file.path), theirs);
      EXPECT_FALSE(Exists(kept));
    }
    CloseHandle(other);
    if (!c.saved) {
      ASSERT_TRUE(PhoneStore::Save()) << "let go: the next save keeps it and saves";
      EXPECT_EQ(Slurp(kept), theirs);
    }
    RemoveTree(file.folder);
  }
}

// Another program's data file marked read-only: MoveFileExA renames a read-only file, so it
// is kept as it is, still read-only, and the phone saves in its place. (Over the phone's own
// read-only file Windows refuses the replacing move, and the save leaves it as it is; wine
// replaces it, so that is not asked here.)
TEST(PhoneStoreOnWindows, AnotherProgramsReadOnlyFileIsKeptAsItIs) {
  const DataFile file("phonestore-read-only", "number\t166262\nvolume\t2\n");
  ASSERT_EQ(PhoneStore::Load(), StoreLoad::Read);
  const std::string theirs = "number\t166363\nvolume\t3\n";
  Put(file.folder + "\\theirs.dat", theirs);
  ASSERT_TRUE(MoveFileExA((file.folder + "\\theirs.dat").c_str(), file.path.c_str(), MOVEFILE_REPLACE_EXISTING));
  ASSERT_TRUE(SetFileAttributesA(file.path.c_str(), FILE_ATTRIBUTE_READONLY));
  PhoneStore::Get().volume = 9;
  ASSERT_TRUE(PhoneStore::Save());
  const std::string kept = PhoneStore::KeptPath(file.path, 1, KeptReason::Changed);
  EXPECT_EQ(Slurp(kept), theirs);
  EXPECT_NE(GetFileAttributesA(kept.c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
  EXPECT_NE(Slurp(file.path).find("volume\t9\n"), std::string::npos);
  EXPECT_FALSE(Exists(file.path + ".new"));
  SetFileAttributesA(kept.c_str(), FILE_ATTRIBUTE_NORMAL);
  RemoveTree(file.folder);
}

// With every temporary name taken by a folder, nothing at the name moves: another program's
// file stays where it is, whole, until a name is free.
TEST(PhoneStoreOnWindows, EveryTemporaryNameTakenMovesNothing) {
  const std::string theirs = "number\t166464\n";
  const DataFile file("phonestore-names-taken", "number\t166565\nvolume\t2\n");
  ASSERT_EQ(PhoneStore::Load(), StoreLoad::Read);
  Put(file.folder + "\\theirs.dat", theirs);
  ASSERT_TRUE(MoveFileExA((file.folder + "\\theirs.dat").c_str(), file.path.c_str(), MOVEFILE_REPLACE_EXISTING));
  CreateDirectoryA((file.path + ".new").c_str(), nullptr);
  for (int n = 2; n <= 9; ++n) CreateDirectoryA((file.path + ".new-" + std::to_string(n)).c_str(), nullptr);
  const std::string kept = PhoneStore::KeptPath(file.path, 1, KeptReason::Changed);
  EXPECT_FALSE(PhoneStore::Save());
  EXPECT_EQ(Slurp(file.path), theirs);
  EXPECT_FALSE(Exists(kept));
  RemoveDirectoryA((file.path + ".new-9").c_str());
  ASSERT_TRUE(PhoneStore::Save());
  EXPECT_EQ(Slurp(kept), theirs);
  EXPECT_TRUE(Platform::FolderExists(file.path + ".new")) << "left as it is";
  RemoveTree(file.folder);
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
