// The games' high-score tables: ten entries each, best first, kept as one text value per
// table in the phone store's StoreValues so they survive with the phone's data file; and
// the initials a player types with the game's keys after a score that made a table. One
// record of rules per table says how its text reads, what "better" means, how its defaults
// are made and which keys type its initials; the five tables of the phone are below.
//
// Text form: entries joined by "," (none at the end), each "name:score", or for a table with
// levels "name:score:level". Anything that does not read as exactly ten entries gives the
// table's defaults. Only the end of an initials entry writes a table, and a game whose
// defaults are drawn writes them once when its key is absent.
//
// Game's main thread only (the phone store is the main thread's). Typing initials allocates
// nothing: names are three characters.
//
// Index
//   [SECTION] Tables and their rules
//   [SECTION] The phone's tables
//   [SECTION] Reading and writing
//   [SECTION] Entering a table
//   [SECTION] Typing initials
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "games/GameKit.h"

namespace games {

// [SECTION] Tables and their rules
struct HighScoreEntry {
  std::string name;  // three characters when a game wrote it; a stored one may be shorter
  int32_t score = 0;
  int32_t level = 0;  // tables with levels only: the level reached, 0 the first
};

constexpr size_t kHighScoreRows = 10;
using HighScoreTable = std::array<HighScoreEntry, kHighScoreRows>;

// The characters of initials; index 10 is "A".
constexpr std::string_view kInitialsAlphabet = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ.";
constexpr int32_t kLetterA = 10;
constexpr size_t kInitialsPool = 29;

// How a table's keys type initials.
enum class InitialsKeys {
  // up next, down previous: a held key steps at once and then every 250 ms; fire confirms
  // once per press; the letter stays after a confirm.
  Repeat,
  // up or right next, down or left previous, fire confirms: any key acts once, then nothing
  // acts until up, down, left, right and fire are all released; the letter goes back to "A"
  // after a confirm.
  Latch,
};

struct HighScoreRules {
  const char* key;           // in StoreValues
  bool withLevel;            // "name:score:level"
  bool nameToColon;          // a stored name is the text before its colon (at most three
                             // characters), else the three characters from the entry's start
  bool lowerIsBetter;
  const char* placeholder;   // the name of a row just placed
  char filler;               // the name's characters after the one being typed
  InitialsKeys keys;
  // Defaults: these ten scores; the names are fixed, or, when drawn, a fixed first name and
  // nine drawn from the pool of initials with the game's generator (a table with levels gives
  // row i the level 10 - i).
  std::array<int32_t, kHighScoreRows> defaultScores;
  bool drawnNames;
  size_t firstFixedName;  // fixed names: the pool's names from here on
};

// [SECTION] The phone's tables
namespace HighScores {

extern const HighScoreRules kZarozirLight;  // "duality.light", higher is better
extern const HighScoreRules kZarozirDark;   // "duality.dark", lower is better (scores are negative)
extern const HighScoreRules kBumble;        // "bumble", with levels
extern const HighScoreRules kUranus;        // "uranus"
extern const HighScoreRules kSpaceMonkey;   // "spacemonkey"

// The initials the drawn defaults choose from, and the first row's name of those tables.
extern const std::array<const char*, kInitialsPool> kPool;
extern const char* const kFirstName;

// [SECTION] Reading and writing
// Reads the text form: true with exactly ten entries in out (the first ten of a longer
// list). The reading stops at an entry without its colon(s), and at one whose colon lies
// past its comma. Numbers read as atoi does, held to +-2147483647.
bool Parse(std::string_view text, const HighScoreRules& rules, HighScoreTable& out);
// The text form. A ":" or "," in a name is written as ".", so the text reads back.
std::string Format(const HighScoreTable& table, const HighScoreRules& rules);
// The table's defaults; drawn names take draws from random (fixed ones take none).
HighScoreTable Defaults(const HighScoreRules& rules, Random& random);
// The stored table, or the defaults when its value is missing or is not ten entries.
HighScoreTable Load(const HighScoreRules& rules, Random& random);
// Stores the table's text under its key and saves the phone store at once.
void Save(const HighScoreRules& rules, const HighScoreTable& table);
// Saves the table only when its key is absent from the store: defaults drawn once stay.
// Whether it saved.
bool SaveIfAbsent(const HighScoreRules& rules, const HighScoreTable& table);
// The three characters a screen shows of a name: "." past the end of a short one.
std::array<char, 3> ShownName(const HighScoreEntry& entry);
// The name's three characters each on its own at x, x + spacing and x + 2 spacing; the
// narrow "1" and "I" 8 further right, in the middle of their place.
void DrawName(const HighScoreEntry& entry, float x, float spacing, float y, const GameTextStyle& style);

// [SECTION] Entering a table
// Whether a score is strictly better than another by the table's order.
bool Beats(const HighScoreRules& rules, int32_t score, int32_t other);
// Places a score strictly better than the tenth entry below every entry equal or better:
// the rows it beats move one down, the tenth drops out, and the new row gets the
// placeholder name (and the level). Its row, or -1 when it does not enter.
int32_t Place(HighScoreTable& table, const HighScoreRules& rules, int32_t score, int32_t level = 0);

}  // namespace HighScores

// [SECTION] Typing initials
// The colour of the row whose initials are being typed.
constexpr uint32_t kEditColour = 0xFF009B00;

// Kept in the game while its high-score screen shows.
struct InitialsEntry {
  int32_t editRow = -1;  // -1: no entry being typed
  int32_t letter = kLetterA;
  int32_t position = 0;  // 0 to 2; 3 ends the entry
  uint32_t upRepeat = 0, downRepeat = 0;  // Repeat keys: when a held key steps next; 0 while up
  bool latch = false;  // a key acted and has not been released (Repeat keys: fire only)
};

namespace HighScores {

// An entry into row begins at "A", its first character; the press that led here is latched.
void BeginInitials(InitialsEntry& entry, int32_t row);
// One frame of typing while an entry runs: the letter into the name (the filler after it),
// the keys, and a confirm. The third confirm ends the entry and saves the table: true then.
bool TypeInitials(InitialsEntry& entry, HighScoreTable& table, const HighScoreRules& rules, const GameInput& input,
                  uint32_t nowMs);

}  // namespace HighScores

}  // namespace games
