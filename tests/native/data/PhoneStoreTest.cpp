// The phone store: the file's format, loading and saving, contacts, and where the file lives.
// How a save keeps the player's file and what another program put at its name is in
// DataFileTest.cpp. Every test that loads or saves is a game process of its own.
//
// Index
//   [SECTION] The file's format
//   [SECTION] Loading and saving
//   [SECTION] Contacts
//   [SECTION] Where the file lives
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "data/PhoneStore.h"
#include "host/ExecutableCheck.h"
#include "host/Log.h"
#include "sim/SimGame.h"
#include "tests/native/GameFixtures.h"
#include "tests/native/ProcessState.h"
#include "tests/native/ScopedProcess.h"
#include "tests/native/TestSupport.h"
#include "tests/native/data/StoreWorld.h"

using storetest::StoreWorld;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace fs = std::filesystem;

namespace {

// [SECTION] The file's format

TEST(PhoneStoreFormat, EscapesRoundTrip) {
  // The literals are C++ escaped as well, so each backslash in the file takes two here. The row
  // "backslash before t" is two characters, a backslash and a t, and is written as three: were the
  // backslash not doubled, it would be read back as a tab.
  const struct {
    const char* name;
    std::string plain;
    std::string escaped;
  } cases[] = {
      {"plain text", "Grove Street", "Grove Street"},
      {"tab", "a\tb", "a\\tb"},
      {"newline", "line one\nline two", "line one\\nline two"},
      {"backslash", "C:\\saves", "C:\\\\saves"},
      {"backslash before t", "\\t", "\\\\t"},
      {"backslash at the end", "end\\", "end\\\\"},
      {"all at once", "\\\t\n\\", "\\\\\\t\\n\\\\"},
      {"empty", "", ""},
  };
  // Each row is checked in both directions, so escaping and unescaping are held to the same table
  // and not merely to each other.
  for (const auto& c : cases) {
    EXPECT_EQ(PhoneStore::EscapeField(c.plain), c.escaped) << c.name;
    EXPECT_EQ(PhoneStore::UnescapeField(c.escaped), c.plain) << c.name;
  }
}

// Unescaping never refuses a field, because players edit the file by hand. A backslash drops away
// before a letter that has no escape of its own, r among them: a carriage return stands raw in a
// field, so "\r" spelled as two characters reads as a plain r.
TEST(PhoneStoreFormat, UnescapesWhatItDidNotWrite) {
  const struct {
    const char* name;
    std::string field;
    std::string read;
  } cases[] = {
      {"backslash and another letter gives the letter", "\\x\\r", "xr"},
      {"lone backslash at the end stays", "abc\\", "abc\\"},
      {"only a backslash", "\\", "\\"},
      {"a raw CR is kept", "a\rb", "a\rb"},
  };
  for (const auto& c : cases) EXPECT_EQ(PhoneStore::UnescapeField(c.field), c.read) << c.name;
}

TEST(PhoneStoreFormat, SplitsOnTabsThenUnescapes) {
  // The line is cut at raw tabs first and each piece is unescaped afterwards. In the other order
  // the escaped tab in A\tB would turn into a separator and give four fields instead of three.
  EXPECT_EQ(PhoneStore::SplitLine("contact\tA\\tB\t555"), (std::vector<std::string>{"contact", "A\tB", "555"}));
  // An empty line still gives one field, an empty one, so the keyword at index 0 exists for this
  // line too.
  EXPECT_EQ(PhoneStore::SplitLine(""), (std::vector<std::string>{""}));
  // A tab at the end opens one more, empty field. That is how a stored value or a contact's
  // picture can be empty and still be counted as present.
  EXPECT_EQ(PhoneStore::SplitLine("store\tkey\t"), (std::vector<std::string>{"store", "key", ""}));
  // A backslash does not protect a raw tab. The field is cut there, and the backslash left at its
  // end stays, as the lone one in "abc\" does.
  EXPECT_EQ(PhoneStore::SplitLine("a\\\tb"), (std::vector<std::string>{"a\\", "b"})) << "a backslash ends the field";
}

// As the game reads them: a long is 32 bits there, so the range is checked explicitly.
TEST(PhoneStoreFormat, ParsesIntegersOrFallsBack) {
  // The fallback is -99, which no readable row gives, so a fallback can be told from a parsed
  // zero: "0x1F" stops at the x and gives 0, while "x" has no digit at all and gives -99. Numbers
  // out of range take the fallback too; they are not clamped to the nearest end.
  const struct {
    const char* name;
    std::string text;
    int32_t value;
  } cases[] = {
      {"plain", "7", 7},
      {"negative", "-4", -4},
      {"plus sign", "+3", 3},
      {"leading blanks", "  12", 12},
      {"leading tab and newline", "\t\n5", 5},
      {"trailing text ignored", "12abc", 12},
      {"hex reads its leading zero", "0x1F", 0},
      {"32-bit top", "2147483647", 2147483647},
      {"32-bit bottom", "-2147483648", INT32_MIN},
      {"one past the top", "2147483648", -99},
      {"one below the bottom", "-2147483649", -99},
      {"past 64 bits", "99999999999999999999", -99},
      {"letters", "x", -99},
      {"empty", "", -99},
      {"only blanks", "   ", -99},
      {"sign alone", "-", -99},
      {"decimal point first", ".5", -99},
  };
  for (const auto& c : cases) EXPECT_EQ(PhoneStore::ParseInt(c.text, -99), c.value) << c.name << ": \"" << c.text << "\"";
}

// A number outside its range is clamped, while a field that can't be parsed takes the default of
// day 1, 00:00. A stamp needs all three fields: with only "3" and "4" left the day stays 1, not 3,
// so half a stamp is never mixed with defaults.
TEST(PhoneStoreFormat, ParsesStampsWithDefaultsAndClamps) {
  // 4294967297 is 2^32 + 1. Cut down to 32 bits it would give hour 1 and minute 1, and clamped it
  // would give 23 and 59; the expected zeros show that it counts as unreadable.
  const struct {
    const char* name;
    std::vector<std::string> fields;
    size_t first;
    int32_t day, hour, minute;
  } cases[] = {
      {"in range", {"recent", "5", "14", "30"}, 1, 5, 14, 30},
      {"below the range", {"0", "-1", "-1"}, 0, 1, 0, 0},
      {"above the range", {"8", "24", "60"}, 0, 7, 23, 59},
      {"not numbers", {"x", "y", "z"}, 0, 1, 0, 0},
      {"out of 32 bits", {"4294967297", "4294967297", "4294967297"}, 0, 1, 0, 0},
      {"two fields left", {"3", "4"}, 0, 1, 0, 0},
      {"first past the end", {"3", "4", "5"}, 4, 1, 0, 0},
  };
  for (const auto& c : cases) {
    const ClockStamp stamp = PhoneStore::ParseStamp(c.fields, c.first);
    EXPECT_EQ(stamp.day, c.day) << c.name;
    EXPECT_EQ(stamp.hour, c.hour) << c.name;
    EXPECT_EQ(stamp.minute, c.minute) << c.name;
  }
  EXPECT_EQ(PhoneStore::FormatStamp({3, 9, 5}), "3\t9\t5");
}

// [SECTION] Loading and saving

TEST(PhoneStore, EveryRecordSurvivesASaveAndALoad) {
  OSTRELLE_IN_RESET_PROCESS([] {
    StoreWorld world;
    // Holds each character the format escapes and ends in a backslash. A tab or newline written
    // raw would split the field or the line, and the records after it would no longer match.
    const std::string awkward = "back\\slash\ttab\nnewline\\";
    // A carriage return that ends a line's last field is no part of its line end.
    const std::string carriage = "carriage\r";
    PhoneStore& store = PhoneStore::Get();
    store.number = "555\\0100\r";
    // The settings here all differ from a fresh store's (wallpaper 3, unlock and power on, volume
    // 7, silent off), so one that was not saved would come back as its default and fail below.
    store.wallpaper = 26;
    store.unlock = false;
    store.power = false;
    store.volume = 0;
    store.silent = true;
    // Listed in name order without regard to case, since loading sorts the contacts and the checks
    // below compare them index by index.
    store.contacts = {{"Big " + awkward, "555-" + awkward, "pic\\" + awkward},
                      {"Carl", "5550102", carriage},
                      {"Cesar", "5550101", ""}};
    // The fields are number, text, outgoing, delivered, read and stamp. The file has another
    // order, with the text last, so a field added here needs its place chosen on both sides.
    store.messages = {{"5550101", awkward, false, true, false, {7, 23, 59}},
                      {awkward, "hi", true, false, true, {1, 0, 0}},
                      {"5550102", carriage + carriage, true, true, true, {2, 3, 4}}};
    store.recentCalls = {{"911", true, {4, 12, 30}}, {awkward, false, {7, 23, 59}}};
    store.values = {{"note.0", awkward}, {awkward, "value"}, {"empty", ""}, {"cr", carriage}};
    store.configContacts = {{"Sweet", "5550102", ""}};
    ASSERT_TRUE(PhoneStore::Save());

    // A full copy is needed because store refers to the one shared store, which the next line
    // wipes. The wipe makes sure that whatever is found after the load came from the file.
    const PhoneStore saved = store;
    store = PhoneStore{};
    // The blank store has lost its path along with the rest, and loading takes the path from the
    // store itself.
    store.path = world.path;
    EXPECT_EQ(PhoneStore::Load(), StoreLoad::Read);
    EXPECT_EQ(store.number, saved.number);
    EXPECT_EQ(store.wallpaper, 26);
    EXPECT_FALSE(store.unlock);
    EXPECT_FALSE(store.power);
    EXPECT_EQ(store.volume, 0);
    EXPECT_TRUE(store.silent);
    ASSERT_EQ(store.contacts.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(store.contacts[i].name, saved.contacts[i].name);
      EXPECT_EQ(store.contacts[i].number, saved.contacts[i].number);
      EXPECT_EQ(store.contacts[i].picture, saved.contacts[i].picture);
    }
    ASSERT_EQ(store.messages.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
      const TextMessage& got = store.messages[i];
      const TextMessage& want = saved.messages[i];
      EXPECT_EQ(got.number, want.number);
      EXPECT_EQ(got.text, want.text);
      EXPECT_EQ(got.outgoing, want.outgoing);
      EXPECT_EQ(got.delivered, want.delivered);
      EXPECT_EQ(got.read, want.read);
      EXPECT_EQ(got.stamp.day, want.stamp.day);
      EXPECT_EQ(got.stamp.hour, want.stamp.hour);
      EXPECT_EQ(got.stamp.minute, want.stamp.minute);
    }
    ASSERT_EQ(store.recentCalls.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
      const RecentCall& got = store.recentCalls[i];
      const RecentCall& want = saved.recentCalls[i];
      EXPECT_EQ(got.number, want.number);
      EXPECT_EQ(got.outgoing, want.outgoing);
      EXPECT_EQ(got.stamp.day, want.stamp.day);
      EXPECT_EQ(got.stamp.hour, want.stamp.hour);
      EXPECT_EQ(got.stamp.minute, want.stamp.minute);
    }
    EXPECT_EQ(store.values, saved.values);
    EXPECT_TRUE(store.configContacts.empty()) << "the settings' contacts are never saved";
  });
}

TEST(PhoneStore, WritesItsLinesInOrder) {
  OSTRELLE_IN_RESET_PROCESS([] {
    StoreWorld world;
    PhoneStore& store = PhoneStore::Get();
    store.number = "161234";
    // The empty picture still gets its tab in the expected text, so the line keeps its four fields
    // and is read back whole.
    store.contacts = {{"Ryder", "5550103", ""}};
    // Nine fields go into the line: the keyword, the number, three flags as 0 or 1, day, hour,
    // minute and the text. The tab in the text is written as a backslash and a t, so it doesn't
    // count as a tenth.
    store.messages = {{"5550103", "Yo\tCJ", false, true, false, {2, 8, 5}}};
    // The values come out in byte order of their keys, not in the order given here: "Zeta" before
    // "alarm" because capital letters sort before small ones, then "zeta". The same store
    // therefore gives the same file each time.
    store.values = {{"zeta", "last"}, {"Zeta", "upper first"}, {"alarm", "420"}};
    // Calls keep the order of the list, here the later day first, and their lines follow the
    // stored values at the end of the file.
    store.recentCalls = {{"5550103", true, {3, 9, 0}}, {"911", false, {1, 0, 0}}};
    store.configContacts = {{"Sweet", "5550102", ""}};
    ASSERT_TRUE(PhoneStore::Save());
    EXPECT_EQ(ReadFile(world.path),
              "number\t161234\n"
              "wallpaper\t3\n"
              "unlock\t1\n"
              "power\t1\n"
              "volume\t7\n"
              "silent\t0\n"
              "contact\tRyder\t5550103\t\n"
              "message\t5550103\t0\t1\t0\t2\t8\t5\tYo\\tCJ\n"
              "store\tZeta\tupper first\n"
              "store\talarm\t420\n"
              "store\tzeta\tlast\n"
              "recent\t5550103\t1\t3\t9\t0\n"
              "recent\t911\t0\t1\t0\t0\n");
  });
}

TEST(PhoneStore, AHandWrittenFileLoadsAsThePlayerWroteIt) {
  OSTRELLE_IN_RESET_PROCESS([] {
    StoreWorld world;
    WriteFile(world.path,
              "number\t165555\r\n"
              "wallpaper\t12\r\n"
              "unlock\t0\n"
              "power\tyes\n"               // only "1" is on; written back as 0
              "silent\t1\textra\tfields\n"  // extra fields are not read
              "volume\n"                    // too few fields: skipped
              "colour\tred\n"               // unknown keyword
              "Number\t170000\n"            // keywords match exactly
              "\n"
              "contact\tbob\t5551\n"        // no picture field; written back with one
              "contact\tAlice\t5552\tpic_a\n"
              "contact\tonly a name\n"      // too few fields
              "contact\talice\t5553\tpic_b\n"
              "message\t5551\t1\t1\t0\t3\t14\t5\tSee you at\\nthe \\\\ spot\n"
              "message\t5551\t0\t1\t1\t3\t14\t6\n"  // eight fields: skipped
              "store\tbumble\tfirst\n"     // the later line wins
              "store\tbumble\tsecond\n"
              "store\tlonely\n"            // no value: skipped
              "recent\t5552\t0\t9\t30\t61\n"  // the stamp is clamped
              "recent\t5551\t1\t2\t1\n"    // five fields: skipped
              "recent\t911\t1\t5\t6\t7");  // the last line has no line end: it may be cut
    // Read before the load, because loading replaces the file at this path with the phone's own
    // lines. The kept copy must match these bytes exactly, mixed line ends included.
    const std::string written = ReadFile(world.path);
    // Seven lines are not read, six are read but would not be written back as they stand:
    // the file is set aside whole before the phone writes its own.
    EXPECT_EQ(PhoneStore::Load(), StoreLoad::SetAside);
    EXPECT_EQ(ReadFile(PhoneStore::KeptPath(world.path, 1)), written);
    const PhoneStore& store = PhoneStore::Get();
    EXPECT_EQ(store.number, "165555");
    EXPECT_EQ(store.wallpaper, 12);
    EXPECT_FALSE(store.unlock);
    EXPECT_FALSE(store.power);
    EXPECT_TRUE(store.silent);
    // The bare "volume" line has no value field, so it is skipped and the volume keeps its
    // default.
    EXPECT_EQ(store.volume, 7);

    // Sorted by name without regard to case; the two Alices keep the file's order.
    ASSERT_EQ(store.contacts.size(), 3u);
    EXPECT_EQ(store.contacts[0].name, "Alice");
    EXPECT_EQ(store.contacts[0].picture, "pic_a");
    EXPECT_EQ(store.contacts[1].name, "alice");
    EXPECT_EQ(store.contacts[1].picture, "pic_b");
    EXPECT_EQ(store.contacts[2].name, "bob");
    EXPECT_EQ(store.contacts[2].picture, "");

    ASSERT_EQ(store.messages.size(), 1u);
    // In the file the text holds a backslash and n, then two backslashes; they are read as one
    // newline and one backslash.
    EXPECT_EQ(store.messages[0].text, "See you at\nthe \\ spot");
    EXPECT_TRUE(store.messages[0].outgoing);
    EXPECT_TRUE(store.messages[0].delivered);
    EXPECT_FALSE(store.messages[0].read);
    EXPECT_EQ(store.messages[0].stamp.day, 3);
    EXPECT_EQ(store.messages[0].stamp.hour, 14);
    EXPECT_EQ(store.messages[0].stamp.minute, 5);

    EXPECT_EQ(store.values, (StoreValues{{"bumble", "second"}}));

    ASSERT_EQ(store.recentCalls.size(), 2u);
    EXPECT_EQ(store.recentCalls[0].number, "5552");
    EXPECT_FALSE(store.recentCalls[0].outgoing);
    // Each part of the stamp is clamped by itself: day 9 to 7, hour 30 to 23 and minute 61 to 59.
    // The call is kept, not dropped.
    EXPECT_EQ(store.recentCalls[0].stamp.day, 7);
    EXPECT_EQ(store.recentCalls[0].stamp.hour, 23);
    EXPECT_EQ(store.recentCalls[0].stamp.minute, 59);
    EXPECT_EQ(store.recentCalls[1].number, "911");
    EXPECT_EQ(store.recentCalls[1].stamp.minute, 7);

    // The seven are volume, colour, Number, the contact with only a name, the short message, the
    // lonely value and the short call. The six are power, silent, bob, the repeated bumble, the
    // clamped call and the last line without an end. The blank line and the CR LF ends count as
    // neither.
    EXPECT_EQ(world.Messages(), std::vector<std::string>{"phone: " + world.path +
                                                         " was read in part (7 lines not read, 6 read but written "
                                                         "otherwise) - kept as " +
                                                         PhoneStore::KeptPath(world.path, 1) +
                                                         "; the phone goes on with 3 contacts, 1 messages, 2 recent calls"});
    // What was read is the new file, read whole at the next start.
    EXPECT_EQ(PhoneStore::Load(), StoreLoad::Read);
    // Still three contacts: the lines that could not be read are only in the kept copy, and the
    // new file holds just what the phone understood.
    EXPECT_EQ(PhoneStore::Get().contacts.size(), 3u);
    EXPECT_EQ(PhoneStore::Get().number, "165555");
  });
}

// The file as Windows editors save it: its lines ending in CR LF (Notepad) or a lone CR (old
// Mac editors), with a UTF-8 byte-order mark or without. Each is read whole, CJ's number
// kept, and left as it is until the phone saves, which writes its own LF lines and no mark.
TEST(PhoneStore, AFileAsWindowsEditorsSaveItIsReadWhole) {
  // Written with LF here; each case puts its own line end in place of it. The break inside the
  // message text is a backslash and an n, two ordinary characters, so it is the same in every
  // case.
  const std::string lines =
      "number\t165555\n"
      "volume\t4\n"
      "contact\tSweet\t5550101\thud:radar_SWEET\n"
      "message\t5550101\t0\t1\t0\t3\t14\t5\tGrove\\nStreet\n"
      "store\tnote.0\tback\\\\slash\n"
      "recent\t911\t1\t5\t6\t7\n";
  const struct {
    const char* name;
    std::string mark;
    std::string lineEnd;
  } cases[] = {
      {"LF", "", "\n"},
      {"CR LF", "", "\r\n"},
      {"lone CR", "", "\r"},
      {"UTF-8 mark, LF", "\xEF\xBB\xBF", "\n"},
      {"UTF-8 mark, CR LF", "\xEF\xBB\xBF", "\r\n"},
      {"UTF-8 mark, lone CR", "\xEF\xBB\xBF", "\r"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    OSTRELLE_IN_RESET_PROCESS([&] {
      StoreWorld world;
      // The byte-order mark comes before the first keyword. If it were taken as part of it, the
      // number line would not be recognised and the phone would draw a new number.
      std::string bytes = c.mark;
      for (const char ch : lines) bytes += ch == '\n' ? c.lineEnd : std::string(1, ch);
      WriteFile(world.path, bytes);
      EXPECT_EQ(PhoneStore::Load(), StoreLoad::Read);
      const PhoneStore& store = PhoneStore::Get();
      EXPECT_EQ(store.number, "165555");
      EXPECT_EQ(store.volume, 4);
      ASSERT_EQ(store.contacts.size(), 1u);
      EXPECT_EQ(store.contacts[0].picture, "hud:radar_SWEET");
      ASSERT_EQ(store.messages.size(), 1u);
      EXPECT_EQ(store.messages[0].text, "Grove\nStreet");
      EXPECT_EQ(store.values, (StoreValues{{"note.0", "back\\slash"}}));
      ASSERT_EQ(store.recentCalls.size(), 1u);
      EXPECT_EQ(store.recentCalls[0].stamp.minute, 7);
      // Comparing the whole list also proves that no notice about a part-read file was logged.
      EXPECT_EQ(world.Messages(), std::vector<std::string>{"phone: loaded 1 contacts, 1 messages, 1 recent calls"});
      EXPECT_FALSE(fs::exists(PhoneStore::KeptPath(world.path, 1)));
      // The file has a number, so loading has no reason to save. A file without one is rewritten
      // at once.
      EXPECT_EQ(ReadFile(world.path), bytes) << "left as it was";

      ASSERT_TRUE(PhoneStore::Save());
      // All six cases must end in these same bytes. Wallpaper, unlock, power and silent were not
      // in the file and are written with their defaults.
      EXPECT_EQ(ReadFile(world.path),
                "number\t165555\nwallpaper\t3\nunlock\t1\npower\t1\nvolume\t4\nsilent\t0\n"
                "contact\tSweet\t5550101\thud:radar_SWEET\n"
                "message\t5550101\t0\t1\t0\t3\t14\t5\tGrove\\nStreet\n"
                "store\tnote.0\tback\\\\slash\n"
                "recent\t911\t1\t5\t6\t7\n");
    });
  }
}

TEST(PhoneStore, NumbersInTheFileTakeDefaultsAndClamps) {
  OSTRELLE_IN_RESET_PROCESS([] {
    StoreWorld world;
    // A value the phone would write otherwise (one it clamps, one that does not parse) is
    // read all the same, and the file is set aside with it.
    const struct {
      // The load is set aside whenever the phone would write the line differently, even if the
      // value is the same: "07" reads as 7 but would be written as "7". A number out of its range
      // but within 32 bits is clamped, so 12 gives 10; one past 32 bits gives the default.
      const char* line;
      int32_t wallpaper, volume;
      StoreLoad load;
    } cases[] = {
        {"volume\t12", 3, 10, StoreLoad::SetAside},
        {"volume\tx", 3, 7, StoreLoad::SetAside},
        {"volume\t-1", 3, 0, StoreLoad::SetAside},
        {"volume\t10", 3, 10, StoreLoad::Read},
        {"volume\t07", 3, 7, StoreLoad::SetAside},
        {"volume\t2147483648", 3, 7, StoreLoad::SetAside},  // past 32 bits: the default, not the clamp
        {"volume\t 4 notches", 3, 4, StoreLoad::SetAside},
        {"wallpaper\t26", 26, 7, StoreLoad::Read},
        {"wallpaper\t27", 26, 7, StoreLoad::SetAside},
        {"wallpaper\t-3", 0, 7, StoreLoad::SetAside},
        {"wallpaper\t", 3, 7, StoreLoad::SetAside},
        {"wallpaper\t-9999999999", 3, 7, StoreLoad::SetAside},
    };
    for (const auto& c : cases) {
      // The number line comes first so that loading does not draw a number and save, which would
      // rewrite the file being tested.
      WriteFile(world.path, std::string("number\t160001\n") + c.line + "\n");
      ASSERT_EQ(PhoneStore::Load(), c.load) << c.line;
      EXPECT_EQ(PhoneStore::Get().wallpaper, c.wallpaper) << c.line;
      EXPECT_EQ(PhoneStore::Get().volume, c.volume) << c.line;
    }
  });
}

TEST(PhoneStore, LoadingResetsEverythingButThePath) {
  OSTRELLE_IN_RESET_PROCESS([] {
    StoreWorld world;
    // The file names nothing but the number, so anything else left after the load that isn't a
    // default is a leftover from the old store.
    WriteFile(world.path, "number\t160002\n");
    PhoneStore& store = PhoneStore::Get();
    store.contacts = {{"old", "1", ""}};
    store.configContacts = {{"Sweet", "5550102", ""}};
    store.values["stale"] = "1";
    store.volume = 2;
    ASSERT_EQ(PhoneStore::Load(), StoreLoad::Read);
    EXPECT_TRUE(store.contacts.empty());
    EXPECT_TRUE(store.configContacts.empty());
    EXPECT_TRUE(store.values.empty());
    EXPECT_EQ(store.volume, 7);
    // The path has to outlive the reset, since the next save writes to it.
    EXPECT_EQ(store.path, world.path);
  });
}

TEST(PhoneStore, TheFirstStartMakesANumberAndSavesIt) {
  OSTRELLE_IN_RESET_PROCESS([] {
    StoreWorld world;
    std::vector<std::string> numbers;
    for (int run = 0; run < 20; ++run) {
      // With no file at the path the next load starts a fresh phone, so each turn draws again.
      fs::remove(world.path);
      ASSERT_EQ(PhoneStore::Load(), StoreLoad::Fresh);
      const std::string number = PhoneStore::Get().number;
      const int value = std::stoi(number);
      EXPECT_GE(value, 160000);
      EXPECT_LE(value, 169998);
      // Reading with stoi stops at the first character that is no digit, so the text is compared
      // as well: anything after the digits would fail here.
      EXPECT_EQ(number, std::to_string(value));
      // A search from the end limited to position 0 can match only at the start of the text, so
      // this checks that the file begins with the number line.
      EXPECT_EQ(ReadFile(world.path).rfind("number\t" + number + "\n", 0), 0u) << "saved at once";
      numbers.push_back(number);
    }
    std::sort(numbers.begin(), numbers.end());
    EXPECT_GT(std::unique(numbers.begin(), numbers.end()) - numbers.begin(), 1) << "drawn, not fixed";
    EXPECT_FALSE(world.LoggedStartingWith("phone: loaded")) << "a fresh phone loads nothing";

    // The next start reads the number it was given.
    const std::string given = PhoneStore::Get().number;
    // The file is the one from the last turn of the loop, so the load finds a number and must not
    // draw another.
    ASSERT_EQ(PhoneStore::Load(), StoreLoad::Read);
    EXPECT_EQ(PhoneStore::Get().number, given);
  });
}

TEST(PhoneStore, AFileWithoutANumberGetsOneAndKeepsTheRest) {
  OSTRELLE_IN_RESET_PROCESS([] {
    StoreWorld world;
    WriteFile(world.path, "contact\tSweet\t5550102\t\nstore\tbumble\tAAA 100\n");
    // A missing number is not a line read in part: the load counts as read, nothing is set aside,
    // and the number is drawn and saved at once.
    ASSERT_EQ(PhoneStore::Load(), StoreLoad::Read);
    const std::string number = PhoneStore::Get().number;
    EXPECT_EQ(number.size(), 6u);
    const std::string text = ReadFile(world.path);
    EXPECT_EQ(text.rfind("number\t" + number + "\n", 0), 0u);
    EXPECT_NE(text.find("contact\tSweet\t5550102\t\n"), std::string::npos);
    EXPECT_NE(text.find("store\tbumble\tAAA 100\n"), std::string::npos);
  });
}

TEST(PhoneStore, SavingWritesANewCopyAndReplacesTheFile) {
  OSTRELLE_IN_RESET_PROCESS([] {
    StoreWorld world;
    WriteFile(world.path, "number\t160003\n");
    ASSERT_EQ(PhoneStore::Load(), StoreLoad::Read);
    // A second name for the old file, and a ".new" left over from a crash.
    const std::string oldCopy = world.dir / "old-copy";
    // A hard link gives the same file a second name. Writing over the old file in place would
    // change what both names show; putting a new file at the path leaves the old bytes under this
    // one.
    ASSERT_EQ(link(world.path.c_str(), oldCopy.c_str()), 0);
    // The leftover must neither stop the save nor end up in its result, and it must be gone
    // afterwards.
    WriteFile(world.path + ".new", "half a file from a crash");

    PhoneStore::Get().volume = 9;
    ASSERT_TRUE(PhoneStore::Save());
    EXPECT_NE(ReadFile(world.path).find("volume\t9\n"), std::string::npos);
    EXPECT_EQ(ReadFile(oldCopy), "number\t160003\n") << "the old file was replaced, not written over";
    EXPECT_FALSE(fs::exists(world.path + ".new"));
  });
}

TEST(PhoneStore, AStoreWithoutAPathSavesNothing) {
  OSTRELLE_IN_RESET_PROCESS([] {
    TempDir dir;
    sim::SimGame game(testsupport::InFolder(dir));
    // A save that went ahead with an empty path would most likely write relative to the working
    // folder, so that is moved into an empty folder where any such file would show.
    const testsupport::ScopedWorkingFolder working(dir.Path());
    // Without the move the check for an empty folder would pass whatever the save had written.
    ASSERT_TRUE(working.Changed());
    PhoneStore::Get().number = "160004";
    EXPECT_FALSE(PhoneStore::Save());
    EXPECT_TRUE(fs::is_empty(dir.Path()));
  });
}

// [SECTION] Contacts

TEST(PhoneStoreContacts, NamesAndLookUps) {
  OSTRELLE_IN_RESET_PROCESS([] {
    PhoneStore& store = PhoneStore::Get();
    store.contacts = {{"Sweet (mine)", "5550102", ""}, {"Smoke", "5550105", ""}, {"Smoke again", "5550105", ""}};
    store.configContacts = {{"Sweet", "5550102", ""}, {"Catalina", "5550106", ""}, {"Cat", "5550106", ""}};
    // A name is looked for among the added contacts, then among those from the settings, and else
    // the number itself is shown. The index refers to the added contacts alone, so Catalina has a
    // name but index -1.
    const struct {
      const char* number;
      const char* name;
      int index;
    } cases[] = {
        {"5550102", "Sweet (mine)", 0},  // an added contact wins over the settings
        {"5550105", "Smoke", 1},         // the first of two
        {"5550106", "Catalina", -1},     // only in the settings
        {"555010", "555010", -1},        // numbers match exactly
        {"", "", -1},
    };
    for (const auto& c : cases) {
      EXPECT_EQ(PhoneStore::DisplayName(c.number), c.name) << c.number;
      EXPECT_EQ(PhoneStore::FindContact(c.number), c.index) << c.number;
    }
    EXPECT_EQ(FormatPhoneNumber("555-0102"), "555-0102");
  });
}

TEST(PhoneStoreContacts, SortIsStableAndIgnoresCase) {
  OSTRELLE_IN_RESET_PROCESS([] {
    PhoneStore& store = PhoneStore::Get();
    // The numbers record the starting positions, so the expected order shows both rules: "" and
    // "al" come first, alice (3) stays before ALICE (5), and bob (1) before Bob (4).
    store.contacts = {{"bob", "1", ""},   {"Zero", "2", ""}, {"alice", "3", ""}, {"Bob", "4", ""},
                      {"ALICE", "5", ""}, {"", "6", ""},     {"al", "7", ""}};
    PhoneStore::SortContacts();
    std::vector<std::string> order;
    for (const Contact& contact : store.contacts) order.push_back(contact.number);
    EXPECT_EQ(order, (std::vector<std::string>{"6", "7", "3", "5", "1", "4", "2"}));

    // Enough names that a sort may not simply insert them one by one: equal names, whatever
    // their case, keep the order they were added in.
    const char* const spellings[] = {"sam", "Sam", "SAM", "bea", "Bea"};
    store.contacts.clear();
    // Multiplying by 7 modulo 5 gives the spellings 0, 2, 4, 1, 3 over and over: sam, SAM, Bea,
    // Sam, bea. Each appears 12 times, mixed with the others, and the number records when it was
    // added.
    for (int i = 0; i < 60; ++i) store.contacts.push_back({spellings[(i * 7) % 5], std::to_string(i), ""});
    PhoneStore::SortContacts();
    for (size_t i = 1; i < store.contacts.size(); ++i) {
      const Contact& before = store.contacts[i - 1];
      const Contact& after = store.contacts[i];
      // Setting bit 0x20 makes an ASCII capital small. The first letter is enough here, since the
      // names are only bea and sam.
      const bool sameName = (before.name[0] | 0x20) == (after.name[0] | 0x20);
      if (sameName) {
        EXPECT_LT(std::stoi(before.number), std::stoi(after.number)) << before.name << " and " << after.name;
      } else {
        EXPECT_EQ(before.name[0] | 0x20, 'b') << "every bea before every sam";
      }
    }
  });
}

// Whatever may change the contacts through the store counts: the contact list compares the
// count instead of reading every name each frame.
TEST(PhoneStoreContacts, EveryLoadSortSaveAndResetCountsAChange) {
  OSTRELLE_IN_RESET_PROCESS([] {
    StoreWorld world;
    const struct {
      const char* what;
      // The lambdas capture nothing, so they convert to plain function pointers.
      void (*change)();
    } cases[] = {
        {"load", [] { PhoneStore::Load(); }},
        {"sort", [] { PhoneStore::SortContacts(); }},
        {"save", [] { PhoneStore::Save(); }},
        {"reset", [] { PhoneStore::Reset(); }},
    };
    for (const auto& c : cases) {
      const uint64_t before = PhoneStore::ContactChanges();
      c.change();
      // The count must rise for a reset too and not start again from zero, or a list that
      // remembers an old count could meet it again and miss the change.
      EXPECT_GT(PhoneStore::ContactChanges(), before) << c.what;
    }
  });
}

// [SECTION] Where the file lives

// The game's user files folder as the game names it, with the text at a game address.
void GameNamesUserFolder(sim::SimGame& game, const char* folder) {
  // Stays 0 when there is no folder, so the game's function then answers with a null address.
  HostAddr text = 0;
  if (folder) {
    // One more than the length, so that the terminating zero is copied into the game's memory with
    // the text.
    const uint32_t size = static_cast<uint32_t>(std::string(folder).size() + 1);
    text = game.AllocHeap(size);
    game.Memory().Poke(text, folder, size);
  }
  // The address is captured by value because the function is called after this helper has
  // returned. Defining it again at the same address changes the answer for the next case.
  game.DefineFunction(
      HostAddress::UserFilesFolder, sim::CallConv::Cdecl, [text](const sim::CallArgs&) { return sim::CallResult::Word(text); },
      "GetUserFilesFolder");
}

TEST(PhoneStorePath, TheGamesUserFilesFolderElseTheGameFolder) {
  OSTRELLE_IN_RESET_PROCESS([] {
    sim::SimGame game;
    ASSERT_TRUE(Host::CheckExecutable());
    const std::string gameFolder = "C:\\Games\\San Andreas\\";
    // A named variable, because the table keeps only a pointer to its characters and they must
    // last as long as the loop.
    const std::string longName(300, 'x');
    // A backslash is added only where the folder does not already end in a separator of either
    // kind. A null, empty or overlong answer falls back to the game folder passed in.
    const struct {
      const char* name;
      const char* folder;
      std::string path;
    } cases[] = {
        {"the user folder", "C:\\Users\\cj\\Documents\\GTA San Andreas User Files",
         "C:\\Users\\cj\\Documents\\GTA San Andreas User Files\\ostrelle-phone.dat"},
        {"with its backslash", "D:\\saves\\", "D:\\saves\\ostrelle-phone.dat"},
        {"with a slash", "D:/saves/", "D:/saves/ostrelle-phone.dat"},
        {"no folder", nullptr, gameFolder + "ostrelle-phone.dat"},
        {"an empty folder", "", gameFolder + "ostrelle-phone.dat"},
        {"a text longer than any path", longName.c_str(), gameFolder + "ostrelle-phone.dat"},
    };
    for (const auto& c : cases) {
      GameNamesUserFolder(game, c.folder);
      EXPECT_EQ(PhoneStore::DataFilePath(gameFolder), c.path) << c.name;
      // The null address and the overlong text must both be turned down without a bad memory
      // access in the simulated game.
      EXPECT_TRUE(game.Faults().empty()) << c.name;
    }
    GameNamesUserFolder(game, nullptr);
    // The fallback folder gets its missing separator in the same way as the user folder.
    EXPECT_EQ(PhoneStore::DataFilePath("C:\\Games"), "C:\\Games\\ostrelle-phone.dat");
  });
}

TEST(PhoneStorePath, NothingIsAskedOfTheGameBeforeTheCheck) {
  OSTRELLE_IN_RESET_PROCESS([] {
    sim::SimGame game;
    EXPECT_EQ(PhoneStore::DataFilePath("C:\\Games\\"), "C:\\Games\\ostrelle-phone.dat");
    // Until the executable is checked, the addresses of its functions can't be relied on, so the
    // fallback folder is used without a single call into the game.
    EXPECT_EQ(game.SeamStats().calls, 0u);
  });
}

TEST(PhoneStorePath, AFreshPhoneInTheGamesUserFolder) {
  OSTRELLE_IN_RESET_PROCESS([] {
    TempDir dir;
    sim::Options options = testsupport::InFolder(dir);
    options.userDir = dir / "user";  // as the game names it: without a separator at the end
    fs::create_directory(options.userDir);
    sim::SimGame game(options);
    ASSERT_TRUE(Host::CheckExecutable());
    // The game folder passed in is only the fallback; the last check makes sure that no file
    // appears there.
    PhoneStore::SetPath(PhoneStore::DataFilePath(dir.Path()));
    EXPECT_EQ(PhoneStore::Load(), StoreLoad::Fresh);
    // Drawn numbers run from 160000 to 169998, so the first two digits are known although the rest
    // is not.
    EXPECT_EQ(ReadFile(dir / "user/ostrelle-phone.dat").rfind("number\t16", 0), 0u);
    EXPECT_FALSE(fs::exists(dir / "ostrelle-phone.dat"));
  });
}

}  // namespace
