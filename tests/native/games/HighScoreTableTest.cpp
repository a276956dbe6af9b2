// The high-score tables: reading the stored text (tables of stored values for every kind of
// table, the mends for a colon past its comma and for numbers beyond 32 bits), writing it
// back so it reads again, the defaults (fixed, and drawn once from the pool of initials), the
// rule for entering a table, the two ways of typing initials frame by frame, and the store:
// nothing written before the third confirm, drawn defaults written once, an entry surviving
// the data file's save and load with its exact text.
//
// Index
//   [SECTION] Reading
//   [SECTION] Writing and defaults
//   [SECTION] Entering a table
//   [SECTION] Typing initials
//   [SECTION] The phone store
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "data/PhoneStore.h"
#include "games/HighScoreTable.h"
#include "tests/native/ProcessState.h"
#include "tests/native/games/GameHarness.h"

namespace {

using games::HighScoreRules;
using games::HighScoreTable;
namespace HighScores = games::HighScores;

// Ten entries "<name>:<score>" (and ":<level>") from the names given, scores 10 down to 1.
std::string Stored(const std::vector<std::string>& names, bool levels = false) {
  std::string text;
  // Scores count down from the number of names, so eleven names begin at 11 and their tenth entry
  // has 2.
  int score = static_cast<int>(names.size());
  for (const std::string& name : names) {
    if (!text.empty()) text += ",";
    // The level is the score's remainder by 3, which makes the first of ten entries ABC:10:1.
    text += name + ":" + std::to_string(score) + (levels ? ":" + std::to_string(score % 3) : "");
    --score;
  }
  return text;
}

const std::vector<std::string> kTen = {"ABC", "DEF", "GHI", "JKL", "MNO", "PQR", "STU", "VWX", "YZ0", "123"};

// The list is taken by value, so kTen itself stays at ten names.
std::vector<std::string> Plus(std::vector<std::string> names, const std::string& more) {
  names.push_back(more);
  return names;
}

// [SECTION] Reading

struct ParseCase {
  const char* name;
  const HighScoreRules* rules;
  std::string text;
  // When this is false the row's remaining fields are not looked at.
  bool read;  // exactly ten entries
  std::string firstName;
  int32_t firstScore, firstLevel;
  // The tenth entry's score shows that the reader kept in step to the end, and not just on the
  // first entry.
  int32_t lastScore;
};

// Rows that put an entry of their own in front add the first nine of kTen, scored 9 down to 1, to
// make ten. In AB:7 a name of three characters takes the colon with it, yet the score still reads
// as 7. In ABC,DEF:5 the first colon lies beyond the entry's comma, so the whole text is refused.
// The lowest score kept is -2147483647, the exact negative of the highest.
const std::vector<ParseCase> kParses = {
    {"ten entries", &HighScores::kUranus, Stored(kTen), true, "ABC", 10, 0, 1},
    {"nine entries give the defaults", &HighScores::kUranus, Stored({kTen.begin(), kTen.end() - 1}), false, "", 0, 0, 0},
    {"eleven give their first ten", &HighScores::kUranus, Stored(Plus(kTen, "EXT")), true, "ABC", 11, 0, 2},
    {"an empty value gives the defaults", &HighScores::kUranus, "", false, "", 0, 0, 0},
    {"levels read as the third field", &HighScores::kBumble, Stored(kTen, true), true, "ABC", 10, 1, 1},
    {"a table with levels needs its second colon", &HighScores::kBumble, Stored(kTen), false, "", 0, 0, 0},
    {"Zarozir's name ends at its colon", &HighScores::kZarozirLight, "AB:7," + Stored({kTen.begin(), kTen.end() - 1}),
     true, "AB", 7, 0, 1},
    {"Zarozir keeps three characters of a long name", &HighScores::kZarozirLight,
     "ABCDE:7," + Stored({kTen.begin(), kTen.end() - 1}), true, "ABC", 7, 0, 1},
    {"other tables take three characters, the colon too", &HighScores::kSpaceMonkey,
     "AB:7," + Stored({kTen.begin(), kTen.end() - 1}), true, "AB:", 7, 0, 1},
    {"a colon past the entry's comma ends the reading", &HighScores::kUranus,
     "ABC,DEF:5," + Stored({kTen.begin(), kTen.end() - 1}), false, "", 0, 0, 0},
    {"numbers read as atoi reads them", &HighScores::kUranus, "ABC: \t+42xyz," + Stored({kTen.begin(), kTen.end() - 1}),
     true, "ABC", 42, 0, 1},
    {"no digits read as 0", &HighScores::kUranus, "ABC:x," + Stored({kTen.begin(), kTen.end() - 1}), true, "ABC", 0, 0,
     1},
    {"a number past 32 bits is held to the largest", &HighScores::kUranus,
     "ABC:99999999999," + Stored({kTen.begin(), kTen.end() - 1}), true, "ABC", 2147483647, 0, 1},
    {"and a negative one to its negative", &HighScores::kZarozirDark,
     "ABC:-2147483648," + Stored({kTen.begin(), kTen.end() - 1}), true, "ABC", -2147483647, 0, 1},
};

class Parse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(Parse, ReadsTenEntriesOrNone) {
  const ParseCase& c = GetParam();
  HighScoreTable table;
  // Reading is all or nothing: Parse answers whether it found ten good entries, and what the table
  // holds after a refusal is not relied on here.
  ASSERT_EQ(HighScores::Parse(c.text, *c.rules, table), c.read);
  if (!c.read) return;
  EXPECT_EQ(table[0].name, c.firstName);
  EXPECT_EQ(table[0].score, c.firstScore);
  EXPECT_EQ(table[0].level, c.firstLevel);
  EXPECT_EQ(table[9].score, c.lastScore);
}

INSTANTIATE_TEST_SUITE_P(Table, Parse, ::testing::ValuesIn(kParses), testsupport::RowName<ParseCase>);

// [SECTION] Writing and defaults

TEST(HighScores, TheTextFormReadsBackAndNeverCarriesItsSeparatorsInAName) {
  games::Random random(7);
  HighScoreTable table = HighScores::Defaults(HighScores::kBumble, random);
  // A name holding both separators. Written as it stands it would split the entry, so Format puts
  // a dot for each: A:, becomes A..
  table[3].name = "A:,";
  table[4].name = "Q";
  table[5].score = -12;
  const std::string text = HighScores::Format(table, HighScores::kBumble);
  // The first twelve characters are the whole first entry with its comma: name, score, level.
  EXPECT_EQ(text.substr(0, 12), "OST:1000:10,");
  // Rows 3 and 4 keep their default scores and levels, 700:7 and 600:6. The short name Q is
  // written without padding.
  EXPECT_NE(text.find(",A..:700:7,Q:600:6,"), std::string::npos) << text;
  // The last entry's level is 1, so a comma after it would show as the last character.
  EXPECT_EQ(text.back(), '1') << "no comma at the end";
  HighScoreTable read;
  ASSERT_TRUE(HighScores::Parse(text, HighScores::kBumble, read));
  EXPECT_EQ(read[3].name, "A..");
  EXPECT_EQ(read[5].score, -12);
  EXPECT_EQ(read[9].level, 1);
  // Read back as the Bumble reader takes names (three characters from the entry's start),
  // a one-letter name takes its colon and score; the screens show "." past a short name.
  EXPECT_EQ(read[4].name, "Q:6");
  EXPECT_EQ(HighScores::ShownName(table[4]), (std::array<char, 3>{'Q', '.', '.'}));
}

struct DefaultsCase {
  const char* name;
  const HighScoreRules* rules;
  // Best first. In the dark table the lowest score is the best, so its scores run from -10000 up
  // to -100.
  std::vector<int32_t> scores;
};

const std::vector<DefaultsCase> kDefaults = {
    {"Zarozir light", &HighScores::kZarozirLight, {10000, 7500, 5000, 2500, 1000, 750, 500, 250, 175, 100}},
    {"Zarozir dark", &HighScores::kZarozirDark, {-10000, -7500, -5000, -2500, -1000, -750, -500, -250, -175, -100}},
    {"Bumble", &HighScores::kBumble, {1000, 900, 800, 700, 600, 500, 400, 300, 200, 100}},
    {"Uranus", &HighScores::kUranus, {250000, 100000, 75000, 50000, 25000, 10000, 7500, 5000, 2500, 1000}},
    {"Space Monkey", &HighScores::kSpaceMonkey, {1000, 900, 800, 700, 600, 500, 400, 300, 200, 100}},
};

class Defaults : public ::testing::TestWithParam<DefaultsCase> {};

TEST_P(Defaults, HaveTheirScoresAndThreeLetterNamesFromThePool) {
  const DefaultsCase& c = GetParam();
  // Two generators with one seed: the first fills the table, the second must fill another with the
  // same names.
  games::Random random(99), again(99);
  const games::Random untouched = random;
  const HighScoreTable table = HighScores::Defaults(*c.rules, random);
  std::set<std::string> names;
  for (size_t i = 0; i < table.size(); ++i) {
    EXPECT_EQ(table[i].score, c.scores[i]) << "row " << i;
    // Tables with levels count them down from 10 in the first row to 1 in the last; the others
    // hold 0.
    EXPECT_EQ(table[i].level, c.rules->withLevel ? static_cast<int32_t>(10 - i) : 0) << "row " << i;
    EXPECT_EQ(table[i].name.size(), 3u);
    names.insert(table[i].name);
  }
  EXPECT_EQ(names.size(), 10u) << "no name twice";
  // With drawn names the first row is still fixed, and it is the other rows that the generator
  // fills.
  if (c.rules->drawnNames) {
    EXPECT_EQ(table[0].name, HighScores::kFirstName);
    EXPECT_NE(random, untouched) << "the names are drawn";
    const HighScoreTable same = HighScores::Defaults(*c.rules, again);
    for (size_t i = 0; i < table.size(); ++i) EXPECT_EQ(same[i].name, table[i].name) << "the seed decides";
  } else {
    // Comparing the generator's state shows that a table of fixed names leaves the random sequence
    // as it found it for whoever uses it next.
    EXPECT_EQ(random, untouched) << "fixed names take no draw";
  }
  for (const std::string& name : names) {
    const bool inPool = std::any_of(HighScores::kPool.begin(), HighScores::kPool.end(),
                                    [&](const char* pooled) { return name == pooled; });
    // The first name is allowed separately because it is not in the pool.
    EXPECT_TRUE(inPool || name == HighScores::kFirstName) << name;
  }
}

INSTANTIATE_TEST_SUITE_P(Table, Defaults, ::testing::ValuesIn(kDefaults), testsupport::RowName<DefaultsCase>);

TEST(HighScores, ThePoolHas29DifferentThreeLetterInitials) {
  std::set<std::string> pool(HighScores::kPool.begin(), HighScores::kPool.end());
  // Thirty different names after this insert mean two things: the pool has no repeats, and the
  // first name is not in it. A draw from the pool therefore can't repeat the first row's name.
  pool.insert(HighScores::kFirstName);
  EXPECT_EQ(pool.size(), 30u);
  for (const std::string& name : pool) {
    EXPECT_EQ(name.size(), 3u);
    // Pool names use only letters that a player could type.
    EXPECT_EQ(name.find_first_not_of(games::kInitialsAlphabet), std::string::npos) << name;
  }
}

// [SECTION] Entering a table

struct PlaceCase {
  const char* name;
  const HighScoreRules* rules;
  int32_t score;
  int32_t row;  // -1: does not enter
};

// A score equal to an entry goes below it: 1000 in the light table ties with the fifth row and
// gets index 5, the sixth. For Bumble 850 falls between 900 and 800, index 2. In the dark table
// lower is better, so -101 beats the tenth row's -100.
const std::vector<PlaceCase> kPlaces = {
    {"equal to the tenth does not enter", &HighScores::kZarozirLight, 100, -1},
    {"one better than the tenth enters last", &HighScores::kZarozirLight, 101, 9},
    {"equal to the fifth lands sixth", &HighScores::kZarozirLight, 1000, 5},
    {"better than all lands first", &HighScores::kZarozirLight, 20000, 0},
    {"dark: -101 enters", &HighScores::kZarozirDark, -101, 9},
    {"dark: -100 does not", &HighScores::kZarozirDark, -100, -1},
    {"dark: the lowest lands first", &HighScores::kZarozirDark, -10001, 0},
    {"with a level", &HighScores::kBumble, 850, 2},
};

class Place : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(Place, GoesBelowEveryEntryEqualOrBetter) {
  const PlaceCase& c = GetParam();
  games::Random random(1);
  const HighScoreTable before = HighScores::Defaults(*c.rules, random);
  HighScoreTable table = before;
  // The level 4 is passed in every row, but only a table with levels keeps it.
  EXPECT_EQ(HighScores::Place(table, *c.rules, c.score, 4), c.row);
  if (c.row < 0) {
    // A score that does not enter must leave the table as it was.
    for (size_t i = 0; i < table.size(); ++i) EXPECT_EQ(table[i].score, before[i].score);
    return;
  }
  const size_t row = static_cast<size_t>(c.row);
  // The new row carries the table's placeholder name until initials are typed over it.
  EXPECT_EQ(table[row].name, c.rules->placeholder);
  EXPECT_EQ(table[row].score, c.score);
  EXPECT_EQ(table[row].level, c.rules->withLevel ? 4 : 0);
  for (size_t i = 0; i < row; ++i) EXPECT_EQ(table[i].name, before[i].name) << "kept above";
  // Entries from the new row on move down by one and the old tenth drops out. For row 5, old rows
  // 5 to 8 become 6 to 9. Names identify the entries, as the defaults have no name twice.
  for (size_t i = row + 1; i < table.size(); ++i) EXPECT_EQ(table[i].name, before[i - 1].name) << "moved down";
}

INSTANTIATE_TEST_SUITE_P(Table, Place, ::testing::ValuesIn(kPlaces), testsupport::RowName<PlaceCase>);

// [SECTION] Typing initials

// One frame of input, by the keys held.
games::GameInput HighScoreTableKeys(const std::string& held) {
  // Starts with nothing held, so an empty string is a frame with no keys, and letters can be
  // combined, as in RF for right with fire.
  games::GameInput input{};
  for (const char k : held) {
    if (k == 'U') input.up = true;
    if (k == 'D') input.down = true;
    if (k == 'L') input.left = true;
    if (k == 'R') input.right = true;
    if (k == 'F') input.fire = true;
  }
  return input;
}

// An entry in the last row of a table of these rules, typed frame by frame 20 ms apart: each
// string is a frame's held keys. The letter and the name after the frames.
struct TypingCase {
  const char* name;
  const HighScoreRules* rules;
  std::vector<std::string> frames;
  // The letter under the cursor after the row's frames, before the extra empty frame that the test
  // adds.
  char letter;
  std::string typed;  // the row's name
};

// The same keys held for a number of frames in a row, which is how a row says how long a key stays
// down.
std::vector<std::string> Frames(const std::string& held, int count) { return std::vector<std::string>(count, held); }

std::vector<std::string> Then(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Down from A goes through 9 to 0, then the dot, then Z: eleven steps to the dot and twelve to Z.
// Places not yet typed show a dot in the Zarozir and Uranus rows and an A in the Bumble and Space
// Monkey rows. After a confirm the first two go on from the letter just used, the other two from
// A.
const std::vector<TypingCase> kTypings = {
    {"the first frame writes A and the filler", &HighScores::kZarozirLight, {""}, 'A', "A.."},
    {"Zarozir: a held up steps at once", &HighScores::kZarozirLight, {"U"}, 'B', "B.."},
    // Steps at 0, 260, 520 and 780 ms: the first frame more than 250 ms after the last.
    {"Zarozir: then every 250 ms", &HighScores::kZarozirLight, Frames("U", 51), 'E', "E.."},
    {"Zarozir: released, the next press steps at once", &HighScores::kZarozirLight, {"U", "", "U", "", "U"}, 'D', "D.."},
    {"Zarozir: up and down each on its own timer", &HighScores::kZarozirLight, Frames("UD", 20), 'A', "A.."},
    {"Zarozir: from A eleven downs reach the dot", &HighScores::kUranus,
     Then(Frames("", 1), {"D", "", "D", "", "D", "", "D", "", "D", "", "D", "", "D", "", "D", "", "D", "", "D", "", "D"}),
     '.', "..."},
    {"Zarozir: one more gives Z", &HighScores::kUranus,
     {"D", "", "D", "", "D", "", "D", "", "D", "", "D", "", "D", "", "D", "", "D", "", "D", "", "D", "", "D"}, 'Z', "Z.."},
    {"Zarozir: the press that began the entry does not confirm", &HighScores::kZarozirLight, Frames("F", 5), 'A', "A.."},
    {"Zarozir: the letter stays after a confirm", &HighScores::kZarozirLight, {"", "U", "", "F", "", "U"}, 'C', "BC."},
    {"Bumble: a held right moves one letter until all keys are up", &HighScores::kBumble,
     Then({""}, Frames("R", 40)), 'B', "BAA"},
    {"Bumble: released, it moves again", &HighScores::kBumble, {"", "R", "", "R", ""}, 'C', "CAA"},
    {"Bumble: a letter key held keeps fire from confirming", &HighScores::kBumble, {"", "R", "RF", "R"}, 'B', "BAA"},
    {"Bumble: opposite keys together cancel", &HighScores::kBumble, {"", "UD", "", "LR", ""}, 'A', "AAA"},
    {"Bumble: left goes back from A to 9", &HighScores::kBumble, {"", "L", ""}, '9', "9AA"},
    {"Bumble: a confirm brings the letter back to A", &HighScores::kBumble, {"", "U", "", "F", ""}, 'A', "BAA"},
    {"Space Monkey types as Bumble", &HighScores::kSpaceMonkey, {"", "D", "", "F", "", "D", "", "D", ""}, '8',
     "98A"},
};

class Typing : public ::testing::TestWithParam<TypingCase> {};

TEST_P(Typing, MovesTheLetterAndConfirmsByTheTablesKeys) {
  const TypingCase& c = GetParam();
  games::Random random(3);
  HighScoreTable table = HighScores::Defaults(*c.rules, random);
  games::InitialsEntry entry;
  // A score beyond every default, on the side the table counts as better, so the entry lands in
  // the first row whichever rules are used.
  const int32_t row = HighScores::Place(table, *c.rules, c.rules->lowerIsBetter ? -999999 : 999999);
  HighScores::BeginInitials(entry, row);
  // The clock wraps 256 ms after this start. A held key's second step, at 260 ms, therefore falls
  // just past the wrap, where a plain comparison of times would go wrong.
  uint32_t now = 0xFFFFFF00u;  // across the clock's wrap
  for (const std::string& held : c.frames) {
    // TypeInitials answers true when the last initial is confirmed. No row confirms three times,
    // so each frame must answer false.
    EXPECT_FALSE(HighScores::TypeInitials(entry, table, *c.rules, HighScoreTableKeys(held), now));
    now += testsupport::kGameStepMs;
  }
  EXPECT_EQ(games::kInitialsAlphabet[static_cast<size_t>(entry.letter)], c.letter);
  // One more frame with nothing held writes the letter where the name stands.
  HighScores::TypeInitials(entry, table, *c.rules, HighScoreTableKeys(""), now);
  EXPECT_EQ(table[static_cast<size_t>(row)].name, c.typed);
  // The edit row stays set while initials are missing; it becomes -1 when the third is confirmed,
  // as EnterJoe checks.
  EXPECT_EQ(entry.editRow, row) << "still typing";
}

INSTANTIATE_TEST_SUITE_P(Table, Typing, ::testing::ValuesIn(kTypings), testsupport::RowName<TypingCase>);

// [SECTION] The phone store

// A score placed in the stored table (or its defaults) and "JOE" typed into its entry, one
// frame a key 20 ms apart; between(confirm) runs after each of the first two confirms.
// The table as the entry left it.
template <class Between>
HighScoreTable EnterJoe(const HighScoreRules& rules, int32_t score, int32_t level, Between between) {
  games::Random random(5);
  // Load comes first, so the entry goes into the stored table if there is one and into the
  // defaults otherwise.
  HighScoreTable table = HighScores::Load(rules, random);
  games::InitialsEntry entry;
  // The score must be good enough to enter: Place answers -1 for one that is not, and there would
  // be no row to type in.
  HighScores::BeginInitials(entry, HighScores::Place(table, rules, score, level));
  uint32_t now = 5000;
  // Moves the clock on by one step and plays a frame; the answer is whether that frame saved the
  // table.
  const auto frame = [&](const std::string& held) {
    now += testsupport::kGameStepMs;
    return HighScores::TypeInitials(entry, table, rules, HighScoreTableKeys(held), now);
  };
  // An empty frame first, so that the next press counts as a new one and not as the press that
  // began the entry.
  frame("");
  int confirms = 0;
  // A std::string is walked here rather than the literal, whose closing zero would come up as a
  // fourth letter that the loop below could never reach.
  for (const char wanted : std::string("JOE")) {
    // Steps from wherever the letter is, since some tables keep it after a confirm and others
    // return to A. Each press is followed by an empty frame, which makes it one step under both
    // ways of typing: from A, nine ups give J.
    while (games::kInitialsAlphabet[static_cast<size_t>(entry.letter)] != wanted) {
      EXPECT_FALSE(frame(entry.letter < static_cast<int32_t>(games::kInitialsAlphabet.find(wanted)) ? "U" : "D"));
      EXPECT_FALSE(frame(""));
    }
    const bool saved = frame("F");
    EXPECT_EQ(saved, ++confirms == 3);
    // Fire must be let go before the next confirm can count.
    frame("");
    // Not run after the third confirm, because by then the table has been written and the callers'
    // checks for an untouched store would fail.
    if (confirms < 3) between(confirms);
  }
  EXPECT_EQ(entry.editRow, -1);
  return table;
}

TEST(HighScoreStore, NothingIsWrittenBeforeTheThirdConfirmThenTheWholeTableAtOnce) {
  OSTRELLE_IN_RESET_PROCESS([] {
    testsupport::GameHarness h;
    // 1000 ties with the light table's fifth entry, so JOE lands in the middle of the text with a
    // comma on either side.
    EnterJoe(HighScores::kZarozirLight, 1000, 0, [&](int) {
      EXPECT_EQ(PhoneStore::Get().values.count("duality.light"), 0u);
      EXPECT_FALSE(std::filesystem::exists(h.dir / "ostrelle-phone.dat"));
    });
    const std::string stored = PhoneStore::Get().values.at("duality.light");
    EXPECT_NE(stored.find(",JOE:1000,"), std::string::npos) << stored;
    // The data file holds the value as the very text found in memory.
    EXPECT_NE(testsupport::ReadFile(h.dir / "ostrelle-phone.dat").find(stored), std::string::npos);
  });
}

TEST(HighScoreStore, AnEntrySurvivesTheDataFilesSaveAndLoadWithItsExactText) {
  OSTRELLE_IN_RESET_PROCESS([] {
    testsupport::GameHarness h;
    const HighScoreTable table = EnterJoe(HighScores::kBumble, 950, 6, [](int) {});
    const std::string stored = PhoneStore::Get().values.at("bumble");
    // The 22 characters are the first two entries with their commas: 950 goes between 1000 and
    // 900.
    EXPECT_EQ(stored.substr(0, 22), "OST:1000:10,JOE:950:6,") << stored;
    // Memory is emptied so that what follows can come only from the file.
    PhoneStore::Get().values.clear();
    ASSERT_EQ(PhoneStore::Load(), StoreLoad::Read);
    EXPECT_EQ(PhoneStore::Get().values.at("bumble"), stored);
    games::Random other(6);
    // 950 is not among Bumble's default scores, so a match in the second row shows that the table
    // was read from the store.
    const HighScoreTable loaded = HighScores::Load(HighScores::kBumble, other);
    for (size_t i = 0; i < table.size(); ++i) {
      EXPECT_EQ(loaded[i].name, table[i].name);
      EXPECT_EQ(loaded[i].score, table[i].score);
      EXPECT_EQ(loaded[i].level, table[i].level);
    }
  });
}

TEST(HighScoreStore, DrawnDefaultsAreWrittenOnceWhenTheKeyIsAbsent) {
  OSTRELLE_IN_RESET_PROCESS([] {
    testsupport::GameHarness h;
    // Different seeds stand for two starts of the phone, which would draw their names differently.
    games::Random first(11), second(12);
    const HighScoreTable drawn = HighScores::Load(HighScores::kSpaceMonkey, first);
    // Load hands out drawn defaults without storing them; this call is what puts them under the
    // key, and it answers true because it wrote.
    EXPECT_TRUE(HighScores::SaveIfAbsent(HighScores::kSpaceMonkey, drawn));
    const std::string stored = PhoneStore::Get().values.at("spacemonkey");
    EXPECT_EQ(stored, HighScores::Format(drawn, HighScores::kSpaceMonkey));
    // A later start draws other defaults, which are not written: the stored names stay.
    const HighScoreTable later = HighScores::Load(HighScores::kSpaceMonkey, second);
    // Newly drawn defaults are offered, so a write would change the stored text. The key is
    // present, so the answer is false.
    EXPECT_FALSE(HighScores::SaveIfAbsent(HighScores::kSpaceMonkey, HighScores::Defaults(HighScores::kSpaceMonkey, second)));
    EXPECT_EQ(PhoneStore::Get().values.at("spacemonkey"), stored);
    // The second load used another seed and still gives the first names, so they came from the
    // store.
    for (size_t i = 0; i < later.size(); ++i) EXPECT_EQ(later[i].name, drawn[i].name);
  });
}

TEST(HighScoreStore, ADamagedValueGivesTheDefaultsAndIsNotWrittenOver) {
  OSTRELLE_IN_RESET_PROCESS([] {
    testsupport::GameHarness h;
    // Two entries where ten are needed, so the text is refused as a whole.
    PhoneStore::Get().values["uranus"] = "ABC:1,DEF:2";
    games::Random random(1);
    const HighScoreTable table = HighScores::Load(HighScores::kUranus, random);
    EXPECT_EQ(table[0].score, 250000);
    // The key exists even though its value can't be read, and that is enough to keep SaveIfAbsent
    // from writing: the damaged text stays for the player's next entry or a later look.
    EXPECT_FALSE(HighScores::SaveIfAbsent(HighScores::kUranus, table));
    EXPECT_EQ(PhoneStore::Get().values.at("uranus"), "ABC:1,DEF:2");
  });
}

}  // namespace
