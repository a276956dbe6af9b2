// The phone's data file on the disk: nothing a player had, and nothing another program wrote,
// is ever lost to a save. A file not read whole, over the bounds, changed or replaced behind
// the phone's back is kept whole beside it; a save that fails leaves the folder as it found
// it, says so once and is tried again until one works. Another program acts between two of
// the phone's file calls through the simulated game's fault hooks. Every test that loads or
// saves is a game process of its own.
//
// Index
//   [SECTION] The player's file is never lost
//   [SECTION] A save replaces only the file the phone read
//   [SECTION] A save that cannot be written leaves the folder as it was
//   [SECTION] What another program writes while the phone writes is kept
//   [SECTION] A failed save is tried again
//   [SECTION] Every line says what is so
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "data/FileReplace.h"
#include "benchmarks/AllocationCounter.h"
#include "data/PhoneStore.h"
#include "host/Platform.h"
#include "sim/SimGame.h"
#include "tests/native/ProcessState.h"
#include "tests/native/TestSupport.h"
#include "tests/native/data/StoreWorld.h"

using storetest::ErrorText;
using storetest::kNothingPut;
using storetest::kTriesAgain;
using storetest::kUntouched;
using storetest::SavedAgain;
using storetest::StoreWorld;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace fs = std::filesystem;

namespace {

// [SECTION] The player's file is never lost

// Only a missing file, or a missing folder, makes a fresh phone.
TEST(PhoneStoreKeepsTheFile, AMissingFolderIsAFreshPhone) {
  OSTRELLE_IN_RESET_PROCESS([] {
    StoreWorld world;
    const std::string path = world.dir / "no such folder/ostrelle-phone.dat";
    PhoneStore::SetPath(path);
    EXPECT_EQ(PhoneStore::Load(), StoreLoad::Fresh);
    EXPECT_FALSE(PhoneStore::Get().savingHeld);
    EXPECT_FALSE(PhoneStore::Get().number.empty());
    EXPECT_TRUE(world.Logged("phone: cannot write " + path + ".new " + ErrorText(ENOENT) + " - " + kNothingPut))
        << "its first save has nowhere to go";
  });
}

TEST(PhoneStoreKeepsTheFile, AFileThatCannotBeReadIsNeverOverwritten) {
  struct Case {
    const char* name;
    std::function<void(StoreWorld&)> spoil;  // makes the file unreadable
    std::function<void(StoreWorld&)> mend;
    std::string logStart;
    int error;
    std::string afterPath;  // between the path and the error
  };
  const std::string kept = "number\t161111\ncontact\tKendl\t5550104\t\n";
  const Case cases[] = {
      {"held by another program",
       [&](StoreWorld& w) {
         WriteFile(w.path, kept);
         w.game.Process().HoldFile(w.path);
       },
       [](StoreWorld& w) { w.game.Process().HoldFile(w.path, false); }, "phone: cannot open ", EBUSY, ""},
      {"a folder in its place",
       [](StoreWorld& w) { fs::create_directory(w.path); },
       [](StoreWorld&) {}, "phone: cannot read ", EISDIR, ""},
      {"the system cannot tell which file is at the name (its folder may not be listed)",
       [&](StoreWorld& w) {
         WriteFile(w.path, kept);
         w.game.Process().FailFileCalls(sim::SimProcess::FileCall::Identify, w.path, EACCES);
       },
       [](StoreWorld& w) { w.game.Process().FailFileCalls(sim::SimProcess::FileCall::Identify, w.path, 0); },
       "phone: cannot tell which file ", EACCES, " is"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OSTRELLE_IN_RESET_PROCESS([&] {
      StoreWorld world;
      c.spoil(world);
      EXPECT_EQ(PhoneStore::Load(), StoreLoad::Unreadable);
      EXPECT_TRUE(PhoneStore::Get().savingHeld);
      EXPECT_EQ(world.Messages(), std::vector<std::string>{c.logStart + world.path + c.afterPath + " " +
                                                           ErrorText(c.error) +
                                                           " - the phone starts empty and saves nothing this "
                                                           "session; the file is kept"});

      // The session goes on with an empty phone whose changes are never written.
      PhoneStore::Get().contacts.push_back({"Tenpenny", "5550199", ""});
      EXPECT_FALSE(PhoneStore::Save());
      // Nor once the other program has let go: this session never held the player's data.
      c.mend(world);
      EXPECT_FALSE(PhoneStore::Save());
      EXPECT_FALSE(fs::exists(world.path + ".new"));
      if (fs::is_regular_file(world.path)) {
        EXPECT_EQ(ReadFile(world.path), kept);
      } else {
        EXPECT_TRUE(fs::is_directory(world.path));
      }
    });
  }
}

// The log line of a file set aside with lines not read and lines read but written otherwise,
// the phone going on with that many contacts.
template <int NotRead, int Otherwise, int Contacts>
std::string StoreReadInPart(const std::string& path, const std::string& kept) {
  return "phone: " + path + " was read in part (" + std::to_string(NotRead) + (NotRead == 1 ? " line" : " lines") +
         " not read, " + std::to_string(Otherwise) + " read but written otherwise) - kept as " + kept +
         "; the phone goes on with " + std::to_string(Contacts) + " contacts, 0 messages, 0 recent calls";
}

// A data file holding a line the phone would not write back as it stands (one it does not
// read, one with more fields than it reads, a value it reads otherwise, a second line for one
// key, a last line cut short) is moved aside, its bytes untouched, before a new one is
// written; one line names both files. A file read whole is not: an empty one has nothing to
// keep, and one without a number line loses nothing when it gets one.
TEST(PhoneStoreKeepsTheFile, AFileNotReadWholeIsSetAsideBeforeANewOneIsWritten) {
  std::u16string utf16Text = u"number\t161234\ncontact\tSweet\t5550101\t\n";
  std::string utf16 = "\xFF\xFE";
  for (const char16_t unit : utf16Text) {
    utf16 += static_cast<char>(unit & 0xFF);
    utf16 += static_cast<char>(unit >> 8);
  }
  using Line = std::string (*)(const std::string& path, const std::string& kept);
  struct Case {
    const char* name;
    std::string bytes;
    StoreLoad load;
    bool kept;
    Line log;            // the one log line, from the data file's path and the kept copy's
    std::string number;  // the number read, or empty for a new one
    size_t contacts;
  };
  const Line nothing = [](const std::string& path, const std::string& kept) {
    return "phone: " + path + " holds nothing the phone reads - kept as " + kept + "; the phone starts fresh";
  };
  const Case cases[] = {
      {"saved as UTF-16 by an editor", utf16, StoreLoad::SetAside, true, nothing, "", 0},
      {"junk", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), StoreLoad::SetAside, true, nothing, "", 0},
      {"empty: nothing to keep", "", StoreLoad::Read, false,
       [](const std::string& path, const std::string&) { return "phone: " + path + " is empty - the phone starts fresh"; },
       "", 0},
      {"cut short before its number line ends", "numb", StoreLoad::SetAside, true, nothing, "", 0},
      {"a valid file with one bad line", "number\t162000\ncontact\tSweet\t5550101\t\nmessage\t5550101\t1\n",
       StoreLoad::SetAside, true, StoreReadInPart<1, 0, 1>, "162000", 1},
      {"an unknown line", "number\t162000\nalarm\t7\t30\n", StoreLoad::SetAside, true, StoreReadInPart<1, 0, 0>,
       "162000", 0},
      {"lines without the number line", "contact\tSweet\t5550101\t\ncontact\tRyder\t5550103\t\n", StoreLoad::Read, false,
       [](const std::string&, const std::string&) {
         return std::string("phone: loaded 2 contacts, 0 messages, 0 recent calls");
       },
       "", 2},
      {"a line with more fields than the phone reads (a later version's)",
       "number\t162000\ncontact\tSweet\t5550101\t\tfavourite\n", StoreLoad::SetAside, true, StoreReadInPart<0, 1, 1>,
       "162000", 1},
      {"a store key given twice", "number\t162000\nstore\tnote.0\tfirst\nstore\tnote.0\tsecond\n", StoreLoad::SetAside,
       true, StoreReadInPart<0, 1, 0>, "162000", 0},
      {"a number given twice", "number\t162000\nnumber\t162001\n", StoreLoad::SetAside, true, StoreReadInPart<0, 1, 0>,
       "162001", 0},
      {"a line given twice", "number\t162000\nvolume\t4\nvolume\t4\n", StoreLoad::SetAside, true,
       StoreReadInPart<0, 1, 0>, "162000", 0},
      {"a value that does not parse", "number\t162000\nvolume\tloud\n", StoreLoad::SetAside, true,
       StoreReadInPart<0, 1, 0>, "162000", 0},
      {"an escape the phone writes otherwise", "number\t162000\ncontact\tSweet\t555\\0101\t\n", StoreLoad::SetAside,
       true, StoreReadInPart<0, 1, 1>, "162000", 1},
      {"an empty number, which is none", "number\t\ncontact\tSweet\t5550101\t\n", StoreLoad::Read, false,
       [](const std::string&, const std::string&) {
         return std::string("phone: loaded 1 contacts, 0 messages, 0 recent calls");
       },
       "", 1},
      {"a field cut at the end of the file", "number\t162000\ncontact\tSweet\t5550101\t\nstore\tnote.0\tthe quick bro",
       StoreLoad::SetAside, true, StoreReadInPart<0, 1, 1>, "162000", 1},
      {"a line end cut in half at the end of the file", "number\t162000\ncontact\tSweet\t5550101\t\r",
       StoreLoad::SetAside, true, StoreReadInPart<0, 1, 1>, "162000", 1},
      {"four lines not read, four read but written otherwise",
       "number\t162000\nalarm\t7\nmessage\t5550101\t1\nrecent\t911\ncontact\tSweet\nvolume\tloud\nwallpaper\t99\n"
       "store\tnote.0\tfirst\textra\nsilent\t1\nsilent\t1\n",
       StoreLoad::SetAside, true, StoreReadInPart<4, 4, 0>, "162000", 0},
      {"a line cut too short to be read", "number\t162000\nstore\tnote.0", StoreLoad::SetAside, true,
       StoreReadInPart<1, 0, 0>, "162000", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OSTRELLE_EXPECT_IN_FRESH_PROCESS([&] {
      StoreWorld world;
      WriteFile(world.path, c.bytes);
      const std::string kept = PhoneStore::KeptPath(world.path, 1);
      EXPECT_EQ(PhoneStore::Load(), c.load);
      const PhoneStore& store = PhoneStore::Get();
      EXPECT_FALSE(store.savingHeld);
      if (c.number.empty()) {
        EXPECT_EQ(store.number.size(), 6u) << "a new number";
      } else {
        EXPECT_EQ(store.number, c.number);
      }
      EXPECT_EQ(store.contacts.size(), c.contacts);
      if (c.kept) {
        EXPECT_EQ(ReadFile(kept), c.bytes) << "the old bytes, as they were";
      } else {
        EXPECT_FALSE(fs::exists(kept));
      }
      EXPECT_EQ(world.Messages(), std::vector<std::string>{c.log(world.path, kept)});

      // The new file holds what was read and reads whole: the next start sets nothing aside.
      const std::string number = store.number;
      EXPECT_EQ(ReadFile(world.path).rfind("number\t" + number + "\n", 0), 0u);
      EXPECT_EQ(PhoneStore::Load(), StoreLoad::Read);
      EXPECT_EQ(PhoneStore::Get().number, number);
      EXPECT_EQ(PhoneStore::Get().contacts.size(), c.contacts);
      EXPECT_FALSE(fs::exists(PhoneStore::KeptPath(world.path, c.kept ? 2 : 1)));
    });
  }
}

TEST(PhoneStoreKeepsTheFile, AnEarlierKeptCopyIsNeverReplaced) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    StoreWorld world;
    const std::string first = PhoneStore::KeptPath(world.path, 1);
    WriteFile(first, "kept at an earlier start");
    WriteFile(world.path, "twice damaged");
    ASSERT_EQ(PhoneStore::Load(), StoreLoad::SetAside);
    EXPECT_EQ(ReadFile(first), "kept at an earlier start");
    const std::string second = PhoneStore::KeptPath(world.path, 2);
    EXPECT_EQ(ReadFile(second), "twice damaged");
    EXPECT_TRUE(world.Logged("phone: " + world.path + " holds nothing the phone reads - kept as " + second +
                             "; the phone starts fresh"));
  });
}

// When the file cannot be moved aside (another program holds it, sharing reads only), the
// session reads what it can and never writes over the file.
TEST(PhoneStoreKeepsTheFile, AFileThatCannotBeSetAsideIsNeverOverwritten) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    StoreWorld world;
    const std::string old = "number\t163000\ncontact\tSweet\t5550101\t\nnot a line the phone reads\n";
    WriteFile(world.path, old);
    world.game.Process().HoldFileSharingReads(world.path);
    EXPECT_EQ(PhoneStore::Load(), StoreLoad::Unreadable);
    EXPECT_TRUE(PhoneStore::Get().savingHeld);
    EXPECT_EQ(PhoneStore::Get().contacts.size(), 1u) << "what was read is there for the session";
    EXPECT_EQ(world.Messages(), std::vector<std::string>{"phone: cannot keep " + world.path + " as " +
                                                         PhoneStore::KeptPath(world.path, 1) + " " + ErrorText(EBUSY) +
                                                         " - the phone saves nothing this session; the file is kept"});
    PhoneStore::Get().volume = 2;
    EXPECT_FALSE(PhoneStore::Save());
    world.game.Process().HoldFile(world.path, false);
    EXPECT_FALSE(PhoneStore::Save());
    EXPECT_EQ(ReadFile(world.path), old);
    EXPECT_FALSE(fs::exists(PhoneStore::KeptPath(world.path, 1)));
  });
}

TEST(PhoneStoreKeepsTheFile, TheKeptNameStandsBesideTheFile) {
  const struct {
    const char* path;
    uint32_t copy;
    const char* kept;
  } cases[] = {
      {"C:\\Users\\CJ\\Documents\\GTA San Andreas User Files\\ostrelle-phone.dat", 1,
       "C:\\Users\\CJ\\Documents\\GTA San Andreas User Files\\ostrelle-phone.unreadable-1.dat"},
      {"/tmp/game/ostrelle-phone.dat", 12, "/tmp/game/ostrelle-phone.unreadable-12.dat"},
      {"C:\\Game.v1\\phone", 2, "C:\\Game.v1\\phone.unreadable-2"},
      {"phone.dat", 3, "phone.unreadable-3.dat"},
  };
  for (const auto& c : cases) EXPECT_EQ(PhoneStore::KeptPath(c.path, c.copy), c.kept) << c.path;
}

TEST(PhoneStoreKeepsTheFile, AFullDiskKeepsTheOldFile) {
  struct Case {
    const char* name;
    int messages;  // a small store fails only when the stream is closed; a big one while it is written
  };
  const Case cases[] = {{"a small store, failing at close", 0}, {"a big store, failing while written", 400}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OSTRELLE_IN_RESET_PROCESS([&] {
      StoreWorld world;
      const std::string old = "number\t162222\nstore\tnote.0\tthe only note\n";
      WriteFile(world.path, old);
      ASSERT_EQ(PhoneStore::Load(), StoreLoad::Read);
      for (int i = 0; i < c.messages; ++i) PhoneStore::Get().messages.push_back({"5550101", "a text of some length", true, true, true, {}});
      PhoneStore::Get().values["note.0"] = "an edit that does not fit";
      world.game.Process().FillDiskWhileWriting(world.path + ".new", 20);

      EXPECT_FALSE(PhoneStore::Save());
      EXPECT_EQ(ReadFile(world.path), old);
      EXPECT_FALSE(fs::exists(world.path + ".new"));
      EXPECT_TRUE(world.Logged("phone: cannot write " + world.path + ".new " + ErrorText(ENOSPC) +
                               " - it could not be written whole; " + kUntouched));
    });
  }
}

TEST(PhoneStoreKeepsTheFile, AFailedReplaceKeepsTheOldFile) {
  OSTRELLE_IN_RESET_PROCESS([] {
    StoreWorld world;
    const std::string old = "number\t163333\n";
    WriteFile(world.path, old);
    ASSERT_EQ(PhoneStore::Load(), StoreLoad::Read);
    world.game.Process().HoldFile(world.path);
    PhoneStore::Get().volume = 1;
    EXPECT_FALSE(PhoneStore::Save());
    EXPECT_TRUE(world.Logged("phone: cannot replace " + world.path + " " + ErrorText(EBUSY) + " - " + world.path +
                             ".new cannot be moved to it; " + kUntouched));
    EXPECT_FALSE(fs::exists(world.path + ".new"));
    world.game.Process().HoldFile(world.path, false);
    EXPECT_EQ(ReadFile(world.path), old);

    // Once the other program lets go, the next change is saved.
    EXPECT_TRUE(PhoneStore::Save());
    EXPECT_NE(ReadFile(world.path).find("volume\t1\n"), std::string::npos);
  });
}

// A data file as another program may write it, holding that many messages and recent calls:
// lines ending in CR LF, the recent calls before the messages. The phone reads it whole
// and writes it otherwise, so a copy of it is known by its bytes.
std::string FileHolding(int messages, int recentCalls) {
  std::string file = "number\t161616\r\n";
  for (int i = 0; i < recentCalls; ++i) file += "recent\t555" + std::to_string(1000 + i) + "\t1\t3\t12\t0\r\n";
  for (int i = 0; i < messages; ++i) file += "message\t5550101\t0\t1\t1\t2\t9\t30\ttext " + std::to_string(i) + "\r\n";
  return file;
}

// What the apps do on a text received and a call made: the record added, the oldest over
// the bound dropped.
void AddText() {
  PhoneStore::Get().messages.push_back({"5550102", "new", false, true, false, {5, 10, 0}});
  PhoneStore::TrimMessages();
}
void AddCall() {
  std::vector<RecentCall>& calls = PhoneStore::Get().recentCalls;
  calls.insert(calls.begin(), RecentCall{"911", true, {5, 10, 1}});
  PhoneStore::TrimRecentCalls();
}

// The bounds stay, but a file holding more than they let the phone keep (another program's,
// a later version's, one edited by hand) loses nothing: its bytes are kept before the first
// save that drops a record of it, whatever was saved before, and once.
TEST(PhoneStoreKeepsTheFile, AFileOverTheBoundsIsKeptWholeBeforeTheFirstRecordGoes) {
  struct Case {
    const char* name;
    int messages, recentCalls;  // in the file
    const char* adds;           // t a text received, c a call made, each saved
    bool kept;
  };
  const Case cases[] = {
      {"more texts than it keeps, a text received", 130, 3, "t", true},
      {"more recent calls than it keeps, a call made", 2, 42, "c", true},
      {"both, a call and then texts: one copy holds them all", 130, 42, "ctt", true},
      {"more texts, a call made: nothing of it goes yet", 130, 3, "c", false},
      {"at the bounds: the oldest go as they always did", 128, 40, "tc", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OSTRELLE_EXPECT_IN_FRESH_PROCESS([&] {
      StoreWorld world;
      const std::string old = FileHolding(c.messages, c.recentCalls);
      WriteFile(world.path, old);
      ASSERT_EQ(PhoneStore::Load(), StoreLoad::Read);
      ASSERT_EQ(PhoneStore::Get().messages.size(), static_cast<size_t>(c.messages)) << "read whole";
      // A save that drops nothing writes the file the phone's way and keeps nothing.
      PhoneStore::Get().volume = 2;
      ASSERT_TRUE(PhoneStore::Save());
      const std::string kept = PhoneStore::KeptPath(world.path, 1, KeptReason::OverBounds);
      EXPECT_FALSE(fs::exists(kept));

      for (const char* add = c.adds; *add; ++add) {
        *add == 't' ? AddText() : AddCall();
        ASSERT_TRUE(PhoneStore::Save());
      }
      if (c.kept) {
        EXPECT_EQ(ReadFile(kept), old) << "the file as it was loaded, every line of it";
        EXPECT_EQ(world.Messages().back(), "phone: " + world.path + " held " + std::to_string(c.messages) +
                                               " messages and " + std::to_string(c.recentCalls) +
                                               " recent calls, more than the phone keeps (128 messages, 40 recent "
                                               "calls) - kept whole as " + kept + " before the oldest go");
      } else {
        EXPECT_FALSE(fs::exists(kept));
        EXPECT_EQ(world.Messages().size(), 1u) << "only the load's line";
      }
      EXPECT_FALSE(fs::exists(PhoneStore::KeptPath(world.path, 2, KeptReason::OverBounds)));
      EXPECT_FALSE(fs::exists(PhoneStore::KeptPath(world.path, 1)));
      EXPECT_FALSE(fs::exists(world.path + ".kept"));

      // The new file holds every record the bounds let the phone keep, the newest ones; a
      // next start holds on to a file still over them.
      const auto added = [&](char kind, int had, size_t bound) {
        const auto count = static_cast<size_t>(std::count(c.adds, c.adds + std::strlen(c.adds), kind));
        return count == 0 ? static_cast<size_t>(had) : std::min(had + count, bound);
      };
      const size_t messages = added('t', c.messages, PhoneStore::kMostMessages);
      const size_t recentCalls = added('c', c.recentCalls, PhoneStore::kMostRecentCalls);
      ASSERT_EQ(PhoneStore::Load(), StoreLoad::Read);
      const PhoneStore& store = PhoneStore::Get();
      EXPECT_EQ(store.messages.size(), messages);
      EXPECT_EQ(store.recentCalls.size(), recentCalls);
      EXPECT_EQ(store.messages.back().text, std::strchr(c.adds, 't') ? "new" : "text " + std::to_string(c.messages - 1));
      EXPECT_EQ(store.untrimmed.bytes.empty(),
                messages <= PhoneStore::kMostMessages && recentCalls <= PhoneStore::kMostRecentCalls);
    });
  }
}

// A file over the bounds that cannot be kept is never trimmed on the disk: nothing more is
// saved that session, and the file keeps every record. The line gives the failing call's own
// error, or the phone's own words where no call failed.
TEST(PhoneStoreKeepsTheFile, AFileOverTheBoundsThatCannotBeKeptIsNeverTrimmed) {
  using FileCall = sim::SimProcess::FileCall;
  const auto eachKeptName = [](const std::string& path, const std::function<void(const std::string&)>& each) {
    each(path + ".kept");
    for (uint32_t n = 2; n <= FileReplace::kMostTemporaryNames; ++n) each(path + ".kept-" + std::to_string(n));
  };
  const std::string goes = " before the oldest of its 130 messages and 0 recent calls go";
  const struct {
    const char* name;
    std::function<void(StoreWorld&)> fail;
    std::function<std::string(const StoreWorld&)> line;
  } cases[] = {
      {"the disk fills up while the copy is written",
       [](StoreWorld& w) { w.game.Process().FillDiskWhileWriting(w.path + ".kept", 20); },
       [&](const StoreWorld& w) {
         return "phone: cannot keep " + w.path + " whole " + ErrorText(ENOSPC) + goes +
                " - the phone saves nothing more this session; the file is kept";
       }},
      {"every temporary name is taken by a folder",
       [&](StoreWorld& w) { eachKeptName(w.path, [](const std::string& at) { fs::create_directory(at); }); },
       [&](const StoreWorld& w) {
         return "phone: cannot keep " + w.path + " whole" + goes + " - the temporary names " + w.path + ".kept to " +
                w.path + ".kept-9 are all taken; the phone saves nothing more this session; the file is kept";
       }},
      {"no temporary name can be looked at",
       [&](StoreWorld& w) {
         eachKeptName(w.path, [&](const std::string& at) { w.game.Process().FailFileCalls(FileCall::Attributes, at, EIO); });
       },
       [&](const StoreWorld& w) {
         return "phone: cannot keep " + w.path + " whole" + goes + " - no temporary name is free, and what lies at " +
                w.path + ".kept-9 cannot be told " + ErrorText(EIO) +
                "; the phone saves nothing more this session; the file is kept";
       }},
      {"the copy cannot be moved to its kept name",
       [](StoreWorld& w) { w.game.Process().FailFileCalls(FileCall::MoveAway, w.path + ".kept", EACCES); },
       [&](const StoreWorld& w) {
         return "phone: cannot keep " + w.path + " whole " + ErrorText(EACCES) + goes +
                " - the phone saves nothing more this session; the file is kept";
       }},
      {"the system cannot tell which file is at the name",
       [](StoreWorld& w) { w.game.Process().FailFileCalls(FileCall::Identify, w.path, EACCES); },
       [&](const StoreWorld& w) {
         return "phone: cannot tell which file " + w.path + " is " + ErrorText(EACCES) + " - it cannot be kept whole" +
                goes + "; the phone saves nothing more this session";
       }},
  };
  const std::string old = FileHolding(130, 0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    OSTRELLE_IN_RESET_PROCESS([&] {
      StoreWorld world;
      WriteFile(world.path, old);
      ASSERT_EQ(PhoneStore::Load(), StoreLoad::Read);
      c.fail(world);
      AddText();
      EXPECT_TRUE(PhoneStore::Get().savingHeld);
      EXPECT_EQ(PhoneStore::Get().messages.size(), 128u) << "the session goes on within the bounds";
      EXPECT_FALSE(PhoneStore::Save());
      EXPECT_EQ(ReadFile(world.path), old);
      EXPECT_FALSE(fs::exists(PhoneStore::KeptPath(world.path, 1, KeptReason::OverBounds)));
      EXPECT_FALSE(fs::is_regular_file(world.path + ".kept"));
      EXPECT_EQ(world.Messages(), (std::vector<std::string>{"phone: loaded 0 contacts, 130 messages, 0 recent calls",
                                                            c.line(world)}));
    });
  }
}

// A data file that is a symbolic link (the player keeps it in a synced folder, say) stays
// one: the save replaces the file it names, whole, through a copy beside that file.
TEST(PhoneStoreKeepsTheFile, ADataFileThatIsALinkStaysOne) {
  struct Case {
    const char* name;
    std::function<std::string(const TempDir&)> target;  // what the data file's link names
    bool chain;                                         // through a second link
  };
  const Case cases[] = {
      {"a relative target, read from the link's folder", [](const TempDir&) { return "../synced/phone.dat"; }, false},
      {"an absolute target", [](const TempDir& dir) { return dir / "synced/phone.dat"; }, false},
      {"a link to a link", [](const TempDir&) { return "../synced/phone.dat"; }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OSTRELLE_EXPECT_IN_FRESH_PROCESS([&] {
      StoreWorld world;
      fs::create_directories(world.dir / "game");
      fs::create_directories(world.dir / "synced");
      const std::string path = world.dir / "game/ostrelle-phone.dat";
      const std::string file = world.dir / "synced/phone.dat";
      const std::string old = "number\t161717\nvolume\t4\n";
      WriteFile(file, old);
      const std::string target = c.target(world.dir);
      if (c.chain) {
        fs::create_symlink(target, world.dir / "game/middle.dat");
        fs::create_symlink("middle.dat", path);
      } else {
        fs::create_symlink(target, path);
      }
      PhoneStore::SetPath(path);
      ASSERT_EQ(PhoneStore::Load(), StoreLoad::Read);
      PhoneStore::Get().volume = 9;
      ASSERT_TRUE(PhoneStore::Save());

      EXPECT_TRUE(fs::is_symlink(path));
      EXPECT_EQ(fs::read_symlink(path), c.chain ? "middle.dat" : target);
      EXPECT_NE(ReadFile(file).find("volume\t9\n"), std::string::npos) << "the file it names is saved";
      EXPECT_FALSE(fs::exists(file + ".new"));
      EXPECT_FALSE(fs::exists(path + ".new"));
      ASSERT_EQ(PhoneStore::Load(), StoreLoad::Read);
      EXPECT_EQ(PhoneStore::Get().volume, 9);
    });
  }
}

// Kept copies of a linked data file lie beside the file it names, and the link names the new
// file; a link to a file that is not there (on a drive not attached now) is left as it is.
TEST(PhoneStoreKeepsTheFile, ALinkedFileIsKeptBesideItsFileAndABrokenLinkIsLeftAsItIs) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    StoreWorld world;
    fs::create_directories(world.dir / "synced");
    const std::string path = world.path;
    const std::string file = world.dir / "synced/phone.dat";
    fs::create_symlink("synced/phone.dat", path);

    const std::string damaged = "number\t161818\nnot a line the phone reads\n";
    WriteFile(file, damaged);
    ASSERT_EQ(PhoneStore::Load(), StoreLoad::SetAside);
    EXPECT_EQ(ReadFile(PhoneStore::KeptPath(file, 1)), damaged);
    EXPECT_TRUE(fs::is_symlink(path));
    EXPECT_EQ(ReadFile(path).rfind("number\t161818\n", 0), 0u) << "the link names the new file";

    fs::remove(file);
    EXPECT_EQ(PhoneStore::Load(), StoreLoad::Unreadable);
    EXPECT_EQ(world.Messages().back(), "phone: " + path +
                                           " is a link to a file that is not there - the phone starts empty and "
                                           "saves nothing this session; the link is kept");
    EXPECT_FALSE(PhoneStore::Save());
    EXPECT_TRUE(fs::is_symlink(path));
    EXPECT_FALSE(fs::exists(file));
  });
}

// A move gives the new file one name: another name of the data file (a hard link) keeps what
// it held, and the log says so at the save that parts them, once.
TEST(PhoneStoreKeepsTheFile, AnotherNameOfTheFileKeepsItsContentsAndTheLogSaysSoOnce) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    StoreWorld world;
    const std::string old = "number\t161919\nvolume\t4\n";
    WriteFile(world.path, old);
    const std::string other = world.dir / "backup.dat";
    fs::create_hard_link(world.path, other);
    ASSERT_EQ(PhoneStore::Load(), StoreLoad::Read);
    PhoneStore::Get().volume = 9;
    ASSERT_TRUE(PhoneStore::Save());
    PhoneStore::Get().volume = 8;
    ASSERT_TRUE(PhoneStore::Save());

    EXPECT_EQ(ReadFile(other), old);
    EXPECT_NE(ReadFile(world.path).find("volume\t8\n"), std::string::npos);
    EXPECT_EQ(world.Messages(), (std::vector<std::string>{
                                    "phone: loaded 0 contacts, 0 messages, 0 recent calls",
                                    "phone: " + world.path +
                                        " had 1 more name (a hard link) - that name keeps what the file held before "
                                        "this save; the phone saves under this name only",
                                }));
  });
}

// [SECTION] A save replaces only the file the phone read

// What another program may do to the data file while the game runs, from the phone's load
// (or its last save) to its next save. The game folder holds the data file, a link to
// profiles/a.dat where the case needs one, and profiles/b.dat, another profile's file.
struct ChangeCase {
  const char* name;
  bool linked;  // the data file is a link to profiles/a.dat at the load
  std::function<void(StoreWorld&)> change;
  bool anotherFile;  // the log says the name leads to another file; else that the file changed
  std::function<std::string(StoreWorld&)> changedFile;  // where the file the phone finds lies
};

const std::string kProfileB = "number\t162525\ncontact\tDenise\t5550111\t\nstore\tnote.0\tB's note\n";

std::string ProfileA(StoreWorld& w) { return w.dir / "profiles/a.dat"; }
std::string ProfileB(StoreWorld& w) { return w.dir / "profiles/b.dat"; }

void PointLink(const std::string& link, const std::string& target) {
  fs::remove(link);
  fs::create_symlink(target, link);
}

// A new file made beside the data file and moved over it, as editors and sync tools save.
void MoveOver(const std::string& path, const std::string& text) {
  WriteFile(path + ".theirs", text);
  fs::rename(path + ".theirs", path);
}

const ChangeCase kChanges[] = {
    {"the link pointed at another profile's file", true, [](StoreWorld& w) { PointLink(w.path, "profiles/b.dat"); },
     true, ProfileB},
    {"the plain file replaced by a link to another file", false,
     [](StoreWorld& w) { PointLink(w.path, "profiles/b.dat"); }, true, ProfileB},
    {"another file moved over it", false, [](StoreWorld& w) { MoveOver(w.path, kProfileB); }, true,
     [](StoreWorld& w) { return w.path; }},
    {"another file moved over the file its link names", true,
     [](StoreWorld& w) { MoveOver(ProfileA(w), kProfileB); }, true, ProfileA},
    {"a line appended to it", false,
     [](StoreWorld& w) {
       std::ofstream(w.path, std::ios::binary | std::ios::app) << "contact\tDenise\t5550111\t\n";
     },
     false, [](StoreWorld& w) { return w.path; }},
    // The same file, its time kept: only its size tells.
    {"a line appended in place, its last-write time kept", false,
     [](StoreWorld& w) {
       const fs::file_time_type time = fs::last_write_time(w.path);
       std::ofstream(w.path, std::ios::binary | std::ios::app) << "contact\tDenise\t5550111\t\n";
       fs::last_write_time(w.path, time);
     },
     false, [](StoreWorld& w) { return w.path; }},
    // The same file and size: only its time tells, and then its bytes.
    {"rewritten in place to the same size, at another time", false,
     [](StoreWorld& w) {
       const fs::file_time_type time = fs::last_write_time(w.path);
       std::fstream file(w.path, std::ios::binary | std::ios::in | std::ios::out);
       std::string text = ReadFile(w.path);
       text.replace(text.find("volume\t4"), 8, "volume\t5");
       file << text;
       file.close();
       fs::last_write_time(w.path, time + std::chrono::seconds(1));
     },
     false, [](StoreWorld& w) { return w.path; }},
    // Size and time alike: only the file's identity, or on a share without one its bytes, tell.
    {"a file of the same size moved over it, its time kept (a sync tool's copy)", false,
     [](StoreWorld& w) {
       std::string theirs = ReadFile(w.path);
       theirs.replace(theirs.find("volume\t4"), 8, "volume\t5");
       WriteFile(w.path + ".theirs", theirs);
       fs::last_write_time(w.path + ".theirs", fs::last_write_time(w.path));
       fs::rename(w.path + ".theirs", w.path);
     },
     true, [](StoreWorld& w) { return w.path; }},
};

// The file the phone read or last wrote, and the one another program left behind the name,
// are both whole after the save: the first as the phone left it, the other under a kept name
// beside it, with one log line. The save goes on, and the next one keeps nothing more.
TEST(PhoneStoreKeepsTheFile, AFileChangedOrReplacedSinceTheLoadIsKeptBeforeTheSave) {
  for (const ChangeCase& c : kChanges) {
    for (const bool share : {false, true}) {
      for (const bool savedFirst : {false, true}) {
        SCOPED_TRACE(std::string(c.name) + (share ? ", on a share without file ids" : "") +
                     (savedFirst ? ", after a save" : ", after the load"));
        OSTRELLE_IN_RESET_PROCESS([&] {
          StoreWorld world;
          world.game.Process().ServeFilesWithoutIdentity(share);
          fs::create_directories(world.dir / "profiles");
          const std::string read = c.linked ? ProfileA(world) : world.path;
          WriteFile(read, "number\t162424\nvolume\t4\n");
          WriteFile(ProfileB(world), kProfileB);
          if (c.linked) fs::create_symlink("profiles/a.dat", world.path);
          ASSERT_EQ(PhoneStore::Load(), StoreLoad::Read);
          if (savedFirst) {
            PhoneStore::Get().wallpaper = 5;
            ASSERT_TRUE(PhoneStore::Save());
          }
          const std::string phones = ReadFile(read);
          const size_t logged = world.Messages().size();

          c.change(world);
          const std::string changed = c.changedFile(world);
          const std::string theirs = ReadFile(changed);
          PhoneStore::Get().volume = 9;
          ASSERT_TRUE(PhoneStore::Save());

          const std::string kept = PhoneStore::KeptPath(changed, 1, KeptReason::Changed);
          EXPECT_EQ(ReadFile(kept), theirs) << "the other program's file, byte for byte";
          if (c.linked && read != changed) {
            EXPECT_EQ(ReadFile(read), phones) << "the phone's file, untouched";
          }
          EXPECT_NE(ReadFile(world.path).find("volume\t9\n"), std::string::npos) << "the save went on";
          EXPECT_EQ(fs::is_symlink(world.path), c.linked || changed == ProfileB(world));
          // Without file ids, only a path the name leads to anew tells another file from a change.
          const std::string line = c.anotherFile && (!share || changed != read)
                                       ? "phone: " + world.path +
                                             " is not the file the phone read or last saved (another program put a "
                                             "file in its place, or its link names another) - that file is kept as " +
                                             kept + ", and the phone saves in its place"
                                       : "phone: " + world.path +
                                             " was changed by another program since the phone read or last saved it "
                                             "- kept as " + kept + ", and the phone saves in its place";
          const std::vector<std::string> after = world.Messages();
          EXPECT_EQ(std::vector<std::string>(after.begin() + static_cast<long>(logged), after.end()),
                    std::vector<std::string>{line});

          // The phone's own file now: the next save keeps nothing, and no copy lies elsewhere.
          PhoneStore::Get().volume = 8;
          ASSERT_TRUE(PhoneStore::Save());
          EXPECT_FALSE(fs::exists(PhoneStore::KeptPath(changed, 2, KeptReason::Changed)));
          if (changed != world.path) {
            EXPECT_FALSE(fs::exists(PhoneStore::KeptPath(world.path, 1, KeptReason::Changed)));
          }
          EXPECT_EQ(world.Messages().size(), logged + 1);
        });
      }
    }
  }
}

// A file that is not there any more is written afresh, and one rewritten with the same
// bytes (a new file all the same) holds nothing to lose: neither is kept.
TEST(PhoneStoreKeepsTheFile, AFileGoneOrRewrittenAlikeIsSavedWithoutACopy) {
  const struct {
    const char* name;
    std::function<void(StoreWorld&)> change;
  } cases[] = {
      {"unchanged", [](StoreWorld&) {}},
      {"deleted", [](StoreWorld& w) { fs::remove(w.path); }},
      {"the same bytes moved over it", [](StoreWorld& w) { MoveOver(w.path, ReadFile(w.path)); }},
  };
  for (const auto& c : cases) {
    for (const bool share : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (share ? ", on a share without file ids" : ""));
      OSTRELLE_IN_RESET_PROCESS([&] {
        StoreWorld world;
        world.game.Process().ServeFilesWithoutIdentity(share);
        WriteFile(world.path, "number\t162626\nvolume\t4\n");
        ASSERT_EQ(PhoneStore::Load(), StoreLoad::Read);
        c.change(world);
        PhoneStore::Get().volume = 9;
        ASSERT_TRUE(PhoneStore::Save());
        EXPECT_NE(ReadFile(world.path).find("volume\t9\n"), std::string::npos);
        EXPECT_FALSE(fs::exists(PhoneStore::KeptPath(world.path, 1, KeptReason::Changed)));
        EXPECT_EQ(world.Messages().size(), 1u) << "only the load's line";
      });
    }
  }
}

// A file the phone cannot move aside (another program holds it) is neither kept nor written
// over: that save fails with one line, and the next one, once it is let go, keeps it.
TEST(PhoneStoreKeepsTheFile, AChangedFileThatCannotBeKeptIsNotWrittenOver) {
  OSTRELLE_IN_RESET_PROCESS([] {
    StoreWorld world;
    WriteFile(world.path, "number\t162727\n");
    ASSERT_EQ(PhoneStore::Load(), StoreLoad::Read);
    MoveOver(world.path, kProfileB);
    world.game.Process().HoldFileSharingReads(world.path);
    PhoneStore::Get().volume = 9;
    EXPECT_FALSE(PhoneStore::Save());
    const std::string kept = PhoneStore::KeptPath(world.path, 1, KeptReason::Changed);
    EXPECT_EQ(world.Messages().back(), "phone: " + world.path +
                                           " was changed by another program, or is another file, since the phone "
                                           "read or last saved it, and cannot be kept as " + kept + " " +
                                           ErrorText(EBUSY) + " - " + kUntouched);
    EXPECT_EQ(ReadFile(world.path), kProfileB);
    EXPECT_FALSE(PhoneStore::Get().savingHeld);

    world.game.Process().HoldFile(world.path, false);
    ASSERT_TRUE(PhoneStore::Save());
    EXPECT_EQ(ReadFile(kept), kProfileB);
    EXPECT_NE(ReadFile(world.path).find("volume\t9\n"), std::string::npos);
  });
}

// The data file as a link to synced/phone.dat holding bytes, loaded; that file's path.
std::string LoadThroughLink(StoreWorld& world, const std::string& bytes) {
  fs::create_directories(world.dir / "synced");
  const std::string file = world.dir / "synced/phone.dat";
  WriteFile(file, bytes);
  fs::create_symlink("synced/phone.dat", world.path);
  EXPECT_EQ(PhoneStore::Load(), StoreLoad::Read);
  return file;
}

// A data file over the bounds that a link names is kept beside that file, where the player
// finds its other copies; none lies beside the link.
TEST(PhoneStoreKeepsTheFile, ALinkedFileOverTheBoundsIsKeptBesideItsFile) {
  OSTRELLE_IN_RESET_PROCESS([] {
    StoreWorld world;
    const std::string old = FileHolding(130, 0);
    const std::string file = LoadThroughLink(world, old);
    AddText();
    ASSERT_TRUE(PhoneStore::Save());
    EXPECT_EQ(ReadFile(PhoneStore::KeptPath(file, 1, KeptReason::OverBounds)), old);
    EXPECT_FALSE(fs::exists(PhoneStore::KeptPath(world.path, 1, KeptReason::OverBounds)));
    EXPECT_FALSE(fs::exists(file + ".kept"));
    EXPECT_FALSE(fs::exists(world.path + ".kept"));
    EXPECT_TRUE(fs::is_symlink(world.path));
  });
}

// At the first drop, a link whose file is away (moved, on a drive not attached now) leaves
// the copy no place beside its file: nothing is trimmed on the disk, nothing more is saved
// that session, and the file has every record when it comes back.
TEST(PhoneStoreKeepsTheFile, ALinksFileAwayAtTheFirstDropHoldsSaving) {
  OSTRELLE_IN_RESET_PROCESS([] {
    StoreWorld world;
    const std::string old = FileHolding(130, 0);
    const std::string file = LoadThroughLink(world, old);
    fs::rename(file, world.dir / "synced/away.dat");

    AddText();
    EXPECT_TRUE(PhoneStore::Get().savingHeld);
    EXPECT_EQ(world.Messages(), (std::vector<std::string>{
                                    "phone: loaded 0 contacts, 130 messages, 0 recent calls",
                                    "phone: " + world.path +
                                        " is a link to a file that is not there - it cannot be kept whole before the "
                                        "oldest of its 130 messages and 0 recent calls go; the phone saves nothing "
                                        "more this session",
                                }));
    EXPECT_FALSE(PhoneStore::Save());
    fs::rename(world.dir / "synced/away.dat", file);
    AddText();
    EXPECT_FALSE(PhoneStore::Save());
    EXPECT_EQ(ReadFile(file), old);
    EXPECT_EQ(world.Messages().size(), 2u);
    for (const std::string& beside : {file, world.path}) {
      EXPECT_FALSE(fs::exists(PhoneStore::KeptPath(beside, 1, KeptReason::OverBounds))) << beside;
    }
  });
}

// One copy per file over the bounds, ever: the save that keeps it brings both lists within
// the bounds, so the next starts find a file within them. A file set aside as not read whole
// is in its copy whole, and is brought within them at once, though nothing drops that session.
TEST(PhoneStoreKeepsTheFile, AFileOverTheBoundsIsKeptOnceInThreeSessions) {
  const struct {
    const char* name;
    int messages, recentCalls;
    const char* adds;   // each session's: t a text received, c a call made, - neither
    bool notReadWhole;  // a line the phone does not read besides
  } cases[] = {
      {"over the calls' bound, a text received", 128, 45, "ttt", false},
      {"over the texts' bound, a call made", 130, 40, "ccc", false},
      {"over both, a text received", 500, 200, "ttt", false},
      {"over both and not read whole, nothing dropped at first", 130, 45, "-tt", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    OSTRELLE_IN_RESET_PROCESS([&] {
      StoreWorld world;
      const std::string old = FileHolding(c.messages, c.recentCalls) + (c.notReadWhole ? "alarm\t7\t30\n" : "");
      WriteFile(world.path, old);
      size_t messages = static_cast<size_t>(c.messages), recentCalls = static_cast<size_t>(c.recentCalls);
      for (int session = 0; session < 3; ++session) {
        SCOPED_TRACE("session " + std::to_string(session + 1));
        ASSERT_EQ(PhoneStore::Load(), session == 0 && c.notReadWhole ? StoreLoad::SetAside : StoreLoad::Read);
        const char add = c.adds[session];
        if (add == 't') {
          AddText();
          ++messages;
        } else if (add == 'c') {
          AddCall();
          ++recentCalls;
        }
        PhoneStore::Get().volume = session;
        ASSERT_TRUE(PhoneStore::Save());
        // The file the session leaves: within the bounds, its newest records kept.
        const PhoneStore& store = PhoneStore::Get();
        EXPECT_EQ(store.messages.size(), std::min(messages, PhoneStore::kMostMessages));
        EXPECT_EQ(store.recentCalls.size(), std::min(recentCalls, PhoneStore::kMostRecentCalls));
      }
      const KeptReason reason = c.notReadWhole ? KeptReason::NotReadWhole : KeptReason::OverBounds;
      EXPECT_EQ(ReadFile(PhoneStore::KeptPath(world.path, 1, reason)), old);
      for (const KeptReason any : {KeptReason::NotReadWhole, KeptReason::OverBounds}) {
        EXPECT_FALSE(fs::exists(PhoneStore::KeptPath(world.path, any == reason ? 2 : 1, any)));
      }
    });
  }
}

// Something already at a temporary name beside the data file never holds saving: a file a
// crash left is replaced, anything else is stepped around and left as it is.
TEST(PhoneStoreKeepsTheFile, WhatLiesAtATemporaryNameNeverHoldsSaving) {
  const struct {
    const char* name;
    const char* suffix;
    std::function<void(StoreWorld&, const std::string&)> put;
    bool leftAsItIs;
  } cases[] = {
      {"a folder named .kept", ".kept", [](StoreWorld&, const std::string& at) { fs::create_directory(at); }, true},
      {"a folder named .new", ".new", [](StoreWorld&, const std::string& at) { fs::create_directory(at); }, true},
      {"a file a crash left as .new", ".new", [](StoreWorld&, const std::string& at) { WriteFile(at, "half"); },
       false},
      {"a file a crash left as .kept", ".kept", [](StoreWorld&, const std::string& at) { WriteFile(at, "half"); },
       false},
      {"a link named .new", ".new",
       [](StoreWorld& w, const std::string& at) {
         WriteFile(w.dir / "other.txt", "another program's");
         fs::create_symlink("other.txt", at);
       },
       true},
      {"a file another program holds as .new", ".new",
       [](StoreWorld& w, const std::string& at) {
         WriteFile(at, "another program's");
         w.game.Process().HoldFile(at);
       },
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    OSTRELLE_IN_RESET_PROCESS([&] {
      StoreWorld world;
      const std::string old = FileHolding(130, 0);
      WriteFile(world.path, old);
      const std::string inTheWay = world.path + c.suffix;
      c.put(world, inTheWay);
      const bool folder = fs::is_directory(fs::symlink_status(inTheWay));
      const std::string held = folder ? std::string() : ReadFile(inTheWay);
      ASSERT_EQ(PhoneStore::Load(), StoreLoad::Read);
      AddText();
      EXPECT_FALSE(PhoneStore::Get().savingHeld);
      ASSERT_TRUE(PhoneStore::Save());

      EXPECT_EQ(ReadFile(PhoneStore::KeptPath(world.path, 1, KeptReason::OverBounds)), old);
      EXPECT_EQ(PhoneStore::Get().messages.back().text, "new");
      ASSERT_EQ(PhoneStore::Load(), StoreLoad::Read);
      EXPECT_EQ(PhoneStore::Get().messages.back().text, "new") << "saved";
      if (c.leftAsItIs) {
        EXPECT_EQ(fs::is_directory(fs::symlink_status(inTheWay)), folder);
        if (!folder) {
          EXPECT_EQ(ReadFile(inTheWay), held);
        }
      } else {
        EXPECT_FALSE(fs::exists(fs::symlink_status(inTheWay)));
      }
      if (fs::exists(world.dir / "other.txt")) {
        EXPECT_EQ(ReadFile(world.dir / "other.txt"), "another program's");
      }
      for (const char* suffix : {".new-2", ".kept-2"}) EXPECT_FALSE(fs::exists(world.path + suffix)) << suffix;
    });
  }
}

// Only where every temporary name is taken is the save given up, with one line.
TEST(PhoneStoreKeepsTheFile, EveryTemporaryNameTakenFailsTheSave) {
  OSTRELLE_IN_RESET_PROCESS([] {
    StoreWorld world;
    const std::string old = "number\t162828\n";
    WriteFile(world.path, old);
    fs::create_directory(world.path + ".new");
    for (uint32_t n = 2; n <= FileReplace::kMostTemporaryNames; ++n) {
      fs::create_directory(world.path + ".new-" + std::to_string(n));
    }
    ASSERT_EQ(PhoneStore::Load(), StoreLoad::Read);
    PhoneStore::Get().volume = 9;
    EXPECT_FALSE(PhoneStore::Save());
    EXPECT_EQ(world.Messages().back(), "phone: cannot write " + world.path + ".new - the temporary names " +
                                           world.path + ".new to " + world.path + ".new-9 are all taken; " +
                                           kUntouched);
    EXPECT_EQ(ReadFile(world.path), old);
    fs::remove(world.path + ".new-5");
    EXPECT_TRUE(PhoneStore::Save());
    EXPECT_TRUE(fs::is_directory(world.path + ".new"));
  });
}

// [SECTION] A save that cannot be written leaves the folder as it was

// Everything in the folder but the logs, by its path in it: a file's bytes, a folder as
// "<folder>", a link as "-> " and its target.
std::map<std::string, std::string> FolderContents(const std::string& folder) {
  std::map<std::string, std::string> contents;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
    const std::string name = fs::relative(entry.path(), folder).string();
    if (name.ends_with(".log")) continue;
    if (entry.is_symlink()) {
      contents[name] = "-> " + fs::read_symlink(entry.path()).string();
    } else if (entry.is_directory()) {
      contents[name] = "<folder>";
    } else {
      contents[name] = ReadFile(entry.path());
    }
  }
  return contents;
}

// The file at a name as the system tells it: which file (its inode), its size and its
// last-write time. A file moved away and back keeps all three; a file written anew does not.
std::tuple<uint64_t, uint64_t, int64_t, int64_t> FileStateOf(const std::string& path) {
  struct stat info {};
  if (lstat(path.c_str(), &info) != 0) return {};
  return {static_cast<uint64_t>(info.st_ino), static_cast<uint64_t>(info.st_size),
          static_cast<int64_t>(info.st_mtim.tv_sec), static_cast<int64_t>(info.st_mtim.tv_nsec)};
}

// The log's lines after the first count.
std::vector<std::string> LinesAfter(const StoreWorld& world, size_t count) {
  const std::vector<std::string> all = world.Messages();
  return std::vector<std::string>(all.begin() + static_cast<long>(std::min(count, all.size())), all.end());
}

using FileCall = sim::SimProcess::FileCall;

// Each step of a save that may fail, made to fail in the simulated process, and what the log
// then says: the step, the failing call's own error (or the phone's own words where no call
// failed), and what the player finds at the name.
struct SaveStepFault {
  const char* name;
  bool theirsOnly;  // the step is taken only for a file another program put there
  std::function<void(StoreWorld&)> fail;
  std::function<void(StoreWorld&)> lift;
  std::function<std::string(const StoreWorld&, bool theirs)> line;
};

void EveryTemporaryName(const StoreWorld& w, const std::function<void(const std::string&)>& each) {
  each(w.path + ".new");
  for (uint32_t n = 2; n <= FileReplace::kMostTemporaryNames; ++n) each(w.path + ".new-" + std::to_string(n));
}

const SaveStepFault kSaveStepFaults[] = {
    {"the look at the name cannot tell what is there (the folder may not be listed)", false,
     [](StoreWorld& w) { w.game.Process().FailFileCalls(FileCall::Identify, w.path, EACCES); },
     [](StoreWorld& w) { w.game.Process().FailFileCalls(FileCall::Identify, w.path, 0); },
     [](const StoreWorld& w, bool) {
       return "phone: cannot tell which file " + w.path + " is " + ErrorText(EACCES) +
              " - not saved, and nothing at the name is moved or written over; " + kTriesAgain;
     }},
    {"every temporary name is taken by a folder", false,
     [](StoreWorld& w) { EveryTemporaryName(w, [](const std::string& at) { fs::create_directory(at); }); },
     [](StoreWorld& w) { fs::remove(w.path + ".new-4"); },
     [](const StoreWorld& w, bool) {
       return "phone: cannot write " + w.path + ".new - the temporary names " + w.path + ".new to " +
              w.path + ".new-9 are all taken; " + kUntouched;
     }},
    {"no temporary name can be looked at", false,
     [](StoreWorld& w) {
       EveryTemporaryName(w, [&](const std::string& at) {
         w.game.Process().FailFileCalls(FileCall::Attributes, at, EACCES);
       });
     },
     [](StoreWorld& w) {
       EveryTemporaryName(w, [&](const std::string& at) { w.game.Process().FailFileCalls(FileCall::Attributes, at, 0); });
     },
     [](const StoreWorld& w, bool) {
       return "phone: cannot write " + w.path + ".new - no temporary name is free, and what lies at " +
              w.path + ".new-9 cannot be told " + ErrorText(EACCES) + "; " + kUntouched;
     }},
    {"the new file cannot be made", false,
     [](StoreWorld& w) { w.game.Process().FailFileCalls(FileCall::OpenToWrite, w.path + ".new", EROFS); },
     [](StoreWorld& w) { w.game.Process().FailFileCalls(FileCall::OpenToWrite, w.path + ".new", 0); },
     [](const StoreWorld& w, bool) { return "phone: cannot write " + w.path + ".new " + ErrorText(EROFS) + " - " + kUntouched; }},
    {"the disk is full while the new file is written", false,
     [](StoreWorld& w) { w.game.Process().FillDiskWhileWriting(w.path + ".new", 0); },
     [](StoreWorld& w) { w.game.Process().FreeDiskRoom(w.path + ".new"); },
     [](const StoreWorld& w, bool) {
       return "phone: cannot write " + w.path + ".new " + ErrorText(ENOSPC) + " - it could not be written whole; " +
              kUntouched;
     }},
    {"the new file cannot be looked at once written", false,
     [](StoreWorld& w) { w.game.Process().FailFileCalls(FileCall::Identify, w.path + ".new", EIO); },
     [](StoreWorld& w) { w.game.Process().FailFileCalls(FileCall::Identify, w.path + ".new", 0); },
     [](const StoreWorld& w, bool) {
       return "phone: cannot write " + w.path + ".new " + ErrorText(EIO) +
              " - which file it is once written cannot be told; " + kUntouched;
     }},
    {"the file found cannot be moved aside", true,
     [](StoreWorld& w) { w.game.Process().FailFileCalls(FileCall::MoveAway, w.path, EACCES); },
     [](StoreWorld& w) { w.game.Process().FailFileCalls(FileCall::MoveAway, w.path, 0); },
     [](const StoreWorld& w, bool) {
       return "phone: " + w.path +
              " was changed by another program, or is another file, since the phone read or last saved it, and "
              "cannot be kept as " + PhoneStore::KeptPath(w.path, 1, KeptReason::Changed) + " " + ErrorText(EACCES) +
              " - " + kUntouched;
     }},
    {"the new file cannot be moved to the name", false,
     [](StoreWorld& w) { w.game.Process().FailFileCalls(FileCall::MoveOnto, w.path, EIO, 1); },
     [](StoreWorld&) {},  // it failed once
     [](const StoreWorld& w, bool theirs) {
       return "phone: cannot replace " + w.path + " " + ErrorText(EIO) + " - " + w.path + ".new cannot be moved to it" +
              (theirs ? ", and the file found there is moved back from " +
                            PhoneStore::KeptPath(w.path, 1, KeptReason::Changed)
                      : std::string()) +
              "; " + kUntouched;
     }},
};

const std::string kPhonesFile = "number\t162929\nvolume\t4\n";

// Whatever step of a save fails, the folder is as the save found it: the file at the name
// untouched (the phone's own, or another program's it would have kept), no copy of it, no
// temporary file; the session's records stay, and the next save, once the step can be taken,
// saves them all (keeping the other program's file first).
TEST(PhoneStoreSaveFails, AStepThatFailsLeavesTheFolderAsItWas) {
  for (const SaveStepFault& c : kSaveStepFaults) {
    for (const bool theirs : {false, true}) {
      if (c.theirsOnly && !theirs) continue;
      SCOPED_TRACE(std::string(c.name) + (theirs ? ", another program's file at the name" : ", the phone's own file"));
      OSTRELLE_IN_RESET_PROCESS([&] {
        StoreWorld world;
        WriteFile(world.path, kPhonesFile);
        ASSERT_EQ(PhoneStore::Load(), StoreLoad::Read);
        if (theirs) MoveOver(world.path, kProfileB);
        const std::string found = ReadFile(world.path);
        PhoneStore::Get().values["note.0"] = "written while the save failed";
        c.fail(world);
        const auto before = FolderContents(world.dir.Path());
        const auto state = FileStateOf(world.path);
        const size_t logged = world.Messages().size();

        EXPECT_FALSE(PhoneStore::Save());
        EXPECT_EQ(FolderContents(world.dir.Path()), before);
        EXPECT_EQ(FileStateOf(world.path), state) << "the very file, as it was";
        EXPECT_EQ(LinesAfter(world, logged), std::vector<std::string>{c.line(world, theirs)});
        EXPECT_EQ(PhoneStore::Get().values["note.0"], "written while the save failed") << "the records stay";
        EXPECT_FALSE(PhoneStore::Get().savingHeld);

        c.lift(world);
        auto lifted = FolderContents(world.dir.Path());
        ASSERT_TRUE(PhoneStore::Save());
        EXPECT_NE(ReadFile(world.path).find("store\tnote.0\twritten while the save failed\n"), std::string::npos);
        const std::string kept = PhoneStore::KeptPath(world.path, 1, KeptReason::Changed);
        if (theirs) {
          EXPECT_EQ(ReadFile(kept), found);
        } else {
          EXPECT_FALSE(fs::exists(kept));
        }
        auto after = FolderContents(world.dir.Path());
        after.erase(fs::path(kept).filename().string());
        after.erase(fs::path(world.path).filename().string());
        lifted.erase(fs::path(world.path).filename().string());
        EXPECT_EQ(after, lifted) << "nothing else is left";
      });
    }
  }
}

// Where the new file cannot take the name and the file found there cannot be moved back
// either, that file stays whole under its kept name and the log says where; the next save
// puts the phone's file at the name.
TEST(PhoneStoreSaveFails, AFileThatCannotBeMovedBackStaysWholeUnderItsKeptName) {
  OSTRELLE_IN_RESET_PROCESS([] {
    StoreWorld world;
    WriteFile(world.path, kPhonesFile);
    ASSERT_EQ(PhoneStore::Load(), StoreLoad::Read);
    MoveOver(world.path, kProfileB);
    world.game.Process().FailFileCalls(FileCall::MoveOnto, world.path, EIO, 2);
    PhoneStore::Get().volume = 9;
    const size_t logged = world.Messages().size();

    EXPECT_FALSE(PhoneStore::Save());
    const std::string kept = PhoneStore::KeptPath(world.path, 1, KeptReason::Changed);
    EXPECT_EQ(ReadFile(kept), kProfileB);
    EXPECT_FALSE(fs::exists(world.path));
    EXPECT_FALSE(fs::exists(world.path + ".new"));
    EXPECT_EQ(LinesAfter(world, logged),
              std::vector<std::string>{"phone: cannot replace " + world.path + " " + ErrorText(EIO) + " - " +
                                       world.path + ".new cannot be moved to it, nor the file found there back from " +
                                       kept + " " + ErrorText(EIO) +
                                       " - that file is kept there whole, and the phone puts nothing at the name; not "
                                       "saved; " + kTriesAgain});

    ASSERT_TRUE(PhoneStore::Save());
    EXPECT_NE(ReadFile(world.path).find("volume\t9\n"), std::string::npos);
    EXPECT_EQ(ReadFile(kept), kProfileB);
    EXPECT_FALSE(fs::exists(PhoneStore::KeptPath(world.path, 2, KeptReason::Changed)));
  });
}

// A file another program puts at the name while the phone saves (after its look, before its
// new file takes the name) is never moved over: that save is not made, and the next one
// keeps it. Only the phone's own file, found just before, is replaced in one move.
TEST(PhoneStoreSaveFails, AFilePutAtTheNameDuringTheSaveIsNeverMovedOver) {
  const struct {
    const char* name;
    std::function<void(StoreWorld&)> before;  // what lies at the name when the save looks
    std::string line;                         // after "phone: cannot replace P (EEXIST) - P.new cannot be moved to it"
    std::string keptFirst;                    // the name that file is kept under, or empty
  } cases[] = {
      {"nothing was at the name", [](StoreWorld& w) { fs::remove(w.path); },
       "; " + kNothingPut, ""},
      {"another program's file was kept first", [](StoreWorld& w) { MoveOver(w.path, kProfileB); },
       ", nor the file found there back from @1 " + ErrorText(EEXIST) +
           " - that file is kept there whole, and the phone puts nothing at the name; not saved; " + kTriesAgain,
       "@1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    OSTRELLE_IN_RESET_PROCESS([&] {
      StoreWorld world;
      WriteFile(world.path, kPhonesFile);
      ASSERT_EQ(PhoneStore::Load(), StoreLoad::Read);
      c.before(world);
      const std::string appeared = "number\t163232\nstore\tnote.0\tput there meanwhile\n";
      world.game.Process().ActBeforeFileCall(FileCall::MoveOnto, world.path,
                                             [&] { WriteFile(world.path, appeared); });
      PhoneStore::Get().volume = 9;
      const size_t logged = world.Messages().size();
      const std::string first = PhoneStore::KeptPath(world.path, 1, KeptReason::Changed);
      const auto named = [&](std::string text) {
        const size_t at = text.find("@1");
        if (at != std::string::npos) text.replace(at, 2, first);
        return text;
      };

      EXPECT_FALSE(PhoneStore::Save());
      EXPECT_EQ(ReadFile(world.path), appeared);
      EXPECT_FALSE(fs::exists(world.path + ".new"));
      EXPECT_EQ(LinesAfter(world, logged),
                std::vector<std::string>{"phone: cannot replace " + world.path + " " + ErrorText(EEXIST) + " - " +
                                         world.path + ".new cannot be moved to it" + named(c.line)});
      if (!c.keptFirst.empty()) {
        EXPECT_EQ(ReadFile(named(c.keptFirst)), kProfileB);
      } else {
        EXPECT_FALSE(fs::exists(first));
      }

      ASSERT_TRUE(PhoneStore::Save());
      const std::string kept = PhoneStore::KeptPath(world.path, c.keptFirst.empty() ? 1 : 2, KeptReason::Changed);
      EXPECT_EQ(ReadFile(kept), appeared);
      EXPECT_NE(ReadFile(world.path).find("volume\t9\n"), std::string::npos);
    });
  }
}

// With every changed-N name taken, another program's file is neither kept nor written over:
// that save is not made, and the next one, once a name is free, keeps it there.
TEST(PhoneStoreSaveFails, EveryKeptNameTakenLeavesAnotherProgramsFileAsItIs) {
  OSTRELLE_IN_RESET_PROCESS([] {
    StoreWorld world;
    WriteFile(world.path, kPhonesFile);
    ASSERT_EQ(PhoneStore::Load(), StoreLoad::Read);
    for (uint32_t copy = 1; copy <= 999; ++copy) {
      WriteFile(PhoneStore::KeptPath(world.path, copy, KeptReason::Changed), "an earlier copy");
    }
    MoveOver(world.path, kProfileB);
    const auto state = FileStateOf(world.path);
    PhoneStore::Get().volume = 9;
    const size_t logged = world.Messages().size();

    EXPECT_FALSE(PhoneStore::Save());
    EXPECT_EQ(FileStateOf(world.path), state);
    EXPECT_EQ(ReadFile(world.path), kProfileB);
    EXPECT_FALSE(fs::exists(world.path + ".new"));
    EXPECT_EQ(LinesAfter(world, logged),
              std::vector<std::string>{"phone: " + world.path +
                                       " was changed by another program, or is another file, since the phone read or "
                                       "last saved it, and cannot be kept - 999 copies are kept already; " +
                                       kUntouched});

    const std::string freed = PhoneStore::KeptPath(world.path, 500, KeptReason::Changed);
    fs::remove(freed);
    ASSERT_TRUE(PhoneStore::Save());
    EXPECT_EQ(ReadFile(freed), kProfileB);
    EXPECT_NE(ReadFile(world.path).find("volume\t9\n"), std::string::npos);
  });
}

// A file not read whole is kept by the save that replaces it, once the new file is written:
// where that save fails at the load, the file stays as it is, the phone goes on with what it
// read, and the first save that works keeps it whole first.
TEST(PhoneStoreSaveFails, AFileNotReadWholeStaysAtItsNameUntilASaveCanKeepIt) {
  const struct {
    const char* name;
    std::string bytes;
    std::string said;  // the load's line after the save's
  } cases[] = {
      {"read in part", "number\t163030\ncontact\tSweet\t5550101\t\nalarm\t7\t30\n",
       " was read in part (1 line not read, 0 read but written otherwise) - the phone goes on with 1 contacts, 0 "
       "messages, 0 recent calls; the file stays at its name, and the first save that works keeps it whole first"},
      {"nothing the phone reads", "\x89PNG\r\n",
       " holds nothing the phone reads - the phone starts fresh; the file stays at its name, and the first save that "
       "works keeps it whole first"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    OSTRELLE_IN_RESET_PROCESS([&] {
      StoreWorld world;
      WriteFile(world.path, c.bytes);
      world.game.Process().FillDiskWhileWriting(world.path + ".new", 0);
      EXPECT_EQ(PhoneStore::Load(), StoreLoad::SetAside);
      EXPECT_FALSE(PhoneStore::Get().savingHeld);
      const std::string kept = PhoneStore::KeptPath(world.path, 1);
      EXPECT_EQ(ReadFile(world.path), c.bytes);
      EXPECT_FALSE(fs::exists(kept));
      EXPECT_FALSE(fs::exists(world.path + ".new"));
      EXPECT_EQ(world.Messages(), (std::vector<std::string>{
                                      "phone: cannot write " + world.path + ".new " + ErrorText(ENOSPC) +
                                          " - it could not be written whole; " + kUntouched,
                                      "phone: " + world.path + c.said,
                                  }));
      const std::string number = PhoneStore::Get().number;

      // Once written, the file still cannot be moved aside: the same.
      world.game.Process().FreeDiskRoom(world.path + ".new");
      world.game.Process().FailFileCalls(FileCall::MoveAway, world.path, EACCES, 1);
      EXPECT_FALSE(PhoneStore::Save());
      EXPECT_EQ(ReadFile(world.path), c.bytes);
      EXPECT_FALSE(fs::exists(kept));
      EXPECT_FALSE(fs::exists(world.path + ".new"));
      EXPECT_EQ(world.Messages().back(), "phone: " + world.path +
                                             " holds lines the phone does not write back as they stand, as the load "
                                             "found it, and cannot be kept as " + kept + " " + ErrorText(EACCES) +
                                             " - " + kUntouched);

      const size_t logged = world.Messages().size();
      ASSERT_TRUE(PhoneStore::Save());
      EXPECT_EQ(ReadFile(kept), c.bytes);
      EXPECT_EQ(LinesAfter(world, logged),
                (std::vector<std::string>{"phone: " + world.path + ", not read whole at the load, is kept as " + kept +
                                              ", and the phone saves in its place",
                                          SavedAgain(world.path)}));
      ASSERT_EQ(PhoneStore::Load(), StoreLoad::Read);
      EXPECT_EQ(PhoneStore::Get().number, number);
      EXPECT_FALSE(fs::exists(PhoneStore::KeptPath(world.path, 2)));
    });
  }
}

// What the look before a save weighs, each alone: a file changed in a way only that part
// tells is kept before the save, never saved over. The volume: a link pointed at a copy on
// another drive laid out alike (FAT gives a file the same index in the same place), of the
// same size and time.
TEST(PhoneStoreSaveFails, AFileOnAnotherDriveAlikeInAllButItsVolumeIsKept) {
  OSTRELLE_IN_RESET_PROCESS([] {
    StoreWorld world;
    const std::string d = world.dir / "d", e = world.dir / "e";
    fs::create_directories(d);
    fs::create_directories(e);
    world.game.Process().AttachFatDrive(d, 0x1111);
    world.game.Process().AttachFatDrive(e, 0x2222);
    const std::string ours = d + "/phone.dat", copy = e + "/phone.dat";
    WriteFile(ours, kPhonesFile);
    fs::create_symlink(ours, world.path);
    ASSERT_EQ(PhoneStore::Load(), StoreLoad::Read);
    const std::string theirs = "number\t162929\nvolume\t5\n";
    WriteFile(copy, theirs);
    fs::last_write_time(copy, fs::last_write_time(ours));
    PointLink(world.path, copy);
    Platform::NamedFile a, b;
    ASSERT_EQ(Platform::FileBehindName(ours, a), Platform::NameResult::Found);
    ASSERT_EQ(Platform::FileBehindName(world.path, b), Platform::NameResult::Found);
    ASSERT_EQ(a.identity.index, b.identity.index);
    ASSERT_EQ(a.identity.size, b.identity.size);
    ASSERT_EQ(a.identity.writeTime, b.identity.writeTime);
    ASSERT_NE(a.identity.volume, b.identity.volume);

    PhoneStore::Get().volume = 9;
    ASSERT_TRUE(PhoneStore::Save());
    const std::string kept = PhoneStore::KeptPath(copy, 1, KeptReason::Changed);
    EXPECT_EQ(ReadFile(kept), theirs);
    EXPECT_EQ(ReadFile(ours), kPhonesFile);
    EXPECT_NE(ReadFile(copy).find("volume\t9\n"), std::string::npos);
  });
}

// [SECTION] What another program writes while the phone writes is kept

// Another program acts while the phone writes its new file: once it is written and closed,
// just before the phone looks at it (the simulated process's next call on its name). The
// save's second look, right before anything at the name moves, sees what it did: a file
// changed or put there is kept whole, byte for byte, as one found by the first look is, and a
// file taken away leaves nothing to keep, nor a line.
TEST(DataFileSecondLook, WhatAnotherProgramDoesWhileTheNewFileIsWrittenIsKept) {
  const std::string appended = "contact\tDenise\t5550111\t\n";
  const std::string changedLine =
      "phone: @P was changed by another program since the phone read or last saved it - kept as @K, and the phone "
      "saves in its place";
  const std::string anotherLine =
      "phone: @P is not the file the phone read or last saved (another program put a file in its place, or its link "
      "names another) - that file is kept as @K, and the phone saves in its place";
  const struct {
    const char* name;
    std::function<void(StoreWorld&)> before;  // what lies at the name when the save begins
    std::function<void(StoreWorld&)> act;     // another program, while the phone writes
    std::string kept;                         // what lies kept as changed-1 after the save; empty: nothing
    std::string line;                         // the save's one line, empty for none
  } cases[] = {
      {"a line appended to the phone's file", [](StoreWorld&) {},
       [&](StoreWorld& w) { std::ofstream(w.path, std::ios::binary | std::ios::app) << appended; },
       kPhonesFile + appended, changedLine},
      {"its own file moved over the name", [](StoreWorld&) {}, [](StoreWorld& w) { MoveOver(w.path, kProfileB); },
       kProfileB, anotherLine},
      {"its own file put at a name that had none", [](StoreWorld& w) { fs::remove(w.path); },
       [](StoreWorld& w) { WriteFile(w.path, kProfileB); }, kProfileB, anotherLine},
      {"the phone's file taken away", [](StoreWorld&) {}, [](StoreWorld& w) { fs::remove(w.path); }, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    OSTRELLE_IN_RESET_PROCESS([&] {
      StoreWorld world;
      WriteFile(world.path, kPhonesFile);
      ASSERT_EQ(PhoneStore::Load(), StoreLoad::Read);
      c.before(world);
      world.game.Process().ActBeforeFileCall(FileCall::Identify, world.path + ".new", [&] { c.act(world); });
      PhoneStore::Get().volume = 9;
      const size_t logged = world.Messages().size();

      ASSERT_TRUE(PhoneStore::Save());
      const std::string kept = PhoneStore::KeptPath(world.path, 1, KeptReason::Changed);
      if (c.kept.empty()) {
        EXPECT_FALSE(fs::exists(kept));
      } else {
        EXPECT_EQ(ReadFile(kept), c.kept) << "what the other program wrote, byte for byte";
      }
      EXPECT_NE(ReadFile(world.path).find("volume\t9\n"), std::string::npos);
      std::string line = c.line;
      if (!line.empty()) line.replace(line.find("@K"), 2, kept).replace(line.find("@P"), 2, world.path);
      EXPECT_EQ(LinesAfter(world, logged), line.empty() ? std::vector<std::string>{} : std::vector<std::string>{line});

      // The phone's own file now: the next save keeps nothing more.
      PhoneStore::Get().volume = 8;
      ASSERT_TRUE(PhoneStore::Save());
      EXPECT_FALSE(fs::exists(PhoneStore::KeptPath(world.path, c.kept.empty() ? 1 : 2, KeptReason::Changed)));
    });
  }
}

// Another program's file at the name, taken away by that program after the phone's last look
// and before the move that would keep it: nothing of it is left to keep, and the name is free.
// The save goes on, and no line speaks of a file there.
TEST(DataFileSecondLook, AFileTakenAwayBeforeItIsKeptLeavesTheNameFree) {
  OSTRELLE_IN_RESET_PROCESS([] {
    StoreWorld world;
    WriteFile(world.path, kPhonesFile);
    ASSERT_EQ(PhoneStore::Load(), StoreLoad::Read);
    MoveOver(world.path, kProfileB);
    const std::string elsewhere = world.dir / "taken-away.dat";
    world.game.Process().ActBeforeFileCall(FileCall::MoveAway, world.path,
                                           [&] { fs::rename(world.path, elsewhere); });
    PhoneStore::Get().volume = 9;
    const size_t logged = world.Messages().size();

    ASSERT_TRUE(PhoneStore::Save());
    EXPECT_EQ(ReadFile(elsewhere), kProfileB);
    EXPECT_FALSE(fs::exists(PhoneStore::KeptPath(world.path, 1, KeptReason::Changed)));
    EXPECT_NE(ReadFile(world.path).find("volume\t9\n"), std::string::npos);
    EXPECT_EQ(LinesAfter(world, logged), std::vector<std::string>{});
  });
}

// [SECTION] A failed save is tried again

// The folder is read-only for a while: every save fails at its new file. The frame's part in
// saving tries again every 5 s of the game's clock, counted from the last try, whatever the
// record's size; a frame without a try allocates nothing and touches no file, the frame that
// follows a failed save and the one after a try among them. The log says the first failure
// and one unlike it, never each try, and the save that works again.
TEST(SavesTriedAgain, EveryFiveSecondsUntilOneWorksWithALineAtEachTurn) {
  const struct {
    const char* name;
    size_t noteBytes;  // one note of that many bytes in the record
  } cases[] = {{"a few settings", 0}, {"a note of a megabyte", 1 << 20}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    OSTRELLE_IN_RESET_PROCESS([&] {
      StoreWorld world;
      WriteFile(world.path, kPhonesFile);
      ASSERT_EQ(PhoneStore::Load(), StoreLoad::Read);
      sim::SimProcess& process = world.game.Process();
      const std::string made = world.path + ".new";
      const auto tries = [&] { return process.FileCallsMade(FileCall::OpenToWrite, made); };
      const auto looks = [&] { return process.FileCallsMade(FileCall::Identify, world.path); };
      process.FailFileCalls(FileCall::OpenToWrite, made, EACCES);
      if (c.noteBytes) PhoneStore::Get().values["note.1"] = std::string(c.noteBytes, 'n');
      PhoneStore::Get().values["note.0"] = "written while the folder is read-only";
      const size_t logged = world.Messages().size();
      EXPECT_FALSE(PhoneStore::Save());
      ASSERT_EQ(tries(), 1);

      // Frames of 33 ms: the first try is due 5,000 ms after the failure, at the 152nd frame
      // (5,016 ms), and each next one 152 frames after it.
      int frame = 0;
      uint64_t allocations = 0;
      int lookedWithoutATry = 0;
      const auto playFrames = [&](int count) {
        for (int i = 0; i < count; ++i, ++frame) {
          world.game.Clock().AdvanceClock(33);
          const int triesBefore = tries(), looksBefore = looks();
          const uint64_t before = AllocationCounter::Count();
          PhoneStore::SaveWhenDue(Platform::TickCount64());
          const uint64_t allocated = AllocationCounter::Count() - before;
          if (tries() == triesBefore) {
            allocations += allocated;
            lookedWithoutATry += looks() - looksBefore;
          }
        }
      };
      playFrames(151);
      EXPECT_EQ(tries(), 1) << "nothing before 5 s";
      playFrames(1);
      EXPECT_EQ(tries(), 2) << "the try at 5 s";
      playFrames(151);
      EXPECT_EQ(tries(), 2);
      playFrames(1);
      EXPECT_EQ(tries(), 3);
      playFrames(152 * 4);
      EXPECT_EQ(tries(), 7) << "one every 152 frames";
      EXPECT_EQ(allocations, 0u) << "a frame without a try allocates nothing";
      EXPECT_EQ(lookedWithoutATry, 0) << "nor touches a file";
      EXPECT_EQ(LinesAfter(world, logged),
                std::vector<std::string>{"phone: cannot write " + made + " " + ErrorText(EACCES) + " - " + kUntouched})
          << "one line for seven tries alike";

      // The disk full now: a failure unlike the last is told.
      process.FailFileCalls(FileCall::OpenToWrite, made, 0);
      process.FillDiskWhileWriting(made, 0);
      playFrames(152);
      EXPECT_EQ(tries(), 8);
      playFrames(152);
      EXPECT_EQ(LinesAfter(world, logged).size(), 2u);
      EXPECT_EQ(LinesAfter(world, logged).back(),
                "phone: cannot write " + made + " " + ErrorText(ENOSPC) + " - it could not be written whole; " +
                    kUntouched);

      // Room again: the next try saves what the record holds, with one line, and none follows.
      process.FreeDiskRoom(made);
      playFrames(152);
      EXPECT_EQ(LinesAfter(world, logged).back(), SavedAgain(world.path));
      EXPECT_NE(ReadFile(world.path).find("store\tnote.0\twritten while the folder is read-only\n"),
                std::string::npos);
      const int saved = tries();
      playFrames(152 * 3);
      EXPECT_EQ(tries(), saved) << "nothing more to try";
      EXPECT_EQ(LinesAfter(world, logged).size(), 3u);

      // A save that fails later is news again.
      process.FailFileCalls(FileCall::OpenToWrite, made, EACCES);
      EXPECT_FALSE(PhoneStore::Save());
      EXPECT_EQ(LinesAfter(world, logged).back(),
                "phone: cannot write " + made + " " + ErrorText(EACCES) + " - " + kUntouched);
    });
  }
}

// A store whose saving is held (a file it could not read) or that has no path yet has nothing
// to try again: no save is tried, whatever the time.
TEST(SavesTriedAgain, NothingIsTriedWhereNothingIsSaved) {
  OSTRELLE_IN_RESET_PROCESS([] {
    StoreWorld world;
    WriteFile(world.path, kPhonesFile);
    world.game.Process().HoldFile(world.path);
    ASSERT_EQ(PhoneStore::Load(), StoreLoad::Unreadable);
    EXPECT_FALSE(PhoneStore::Save());
    world.game.Clock().AdvanceClock(60000);
    PhoneStore::SaveWhenDue(Platform::TickCount64());
    PhoneStore::SaveBeforeClose();
    EXPECT_EQ(world.game.Process().FileCallsMade(FileCall::OpenToWrite, world.path + ".new"), 0);
    EXPECT_FALSE(PhoneStore::Get().unsaved.pending);
  });
}

// [SECTION] Every line says what is so

// The load's own save of a file it did not read whole, whose new file cannot take the name,
// nor the file be put back: the file lies whole as its kept copy, and the load's line says so,
// not that a later save keeps it. The first save that works puts the phone's file at the name,
// keeping nothing more.
TEST(DataFileLines, TheLoadSaysWhereAFileNotReadWholeLies) {
  OSTRELLE_IN_RESET_PROCESS([] {
    StoreWorld world;
    const std::string bytes = "number\t163030\ncontact\tSweet\t5550101\t\nalarm\t7\t30\n";
    WriteFile(world.path, bytes);
    world.game.Process().FailFileCalls(FileCall::MoveOnto, world.path, EIO, 2);
    EXPECT_EQ(PhoneStore::Load(), StoreLoad::SetAside);
    const std::string kept = PhoneStore::KeptPath(world.path, 1);
    EXPECT_EQ(ReadFile(kept), bytes);
    EXPECT_FALSE(fs::exists(world.path));
    EXPECT_EQ(world.Messages(),
              (std::vector<std::string>{
                  "phone: cannot replace " + world.path + " " + ErrorText(EIO) + " - " + world.path +
                      ".new cannot be moved to it, nor the file found there back from " + kept + " " + ErrorText(EIO) +
                      " - that file is kept there whole, and the phone puts nothing at the name; not saved; " +
                      kTriesAgain,
                  "phone: " + world.path +
                      " was read in part (1 line not read, 0 read but written otherwise) - the phone goes on with 1 "
                      "contacts, 0 messages, 0 recent calls; the file lies whole as " + kept +
                      ", and the first save that works puts the phone's at the name",
              }));

    ASSERT_TRUE(PhoneStore::Save());
    EXPECT_EQ(ReadFile(kept), bytes);
    EXPECT_EQ(ReadFile(world.path).rfind("number\t163030\n", 0), 0u);
    EXPECT_NE(ReadFile(world.path).find("contact\tSweet\t5550101\t\n"), std::string::npos);
    EXPECT_FALSE(fs::exists(PhoneStore::KeptPath(world.path, 2)));
    EXPECT_EQ(world.Messages().back(), SavedAgain(world.path));
  });
}

}  // namespace
