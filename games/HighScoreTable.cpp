// Index
//   [SECTION] The phone's tables
//   [SECTION] Reading and writing
//   [SECTION] Entering a table
//   [SECTION] Typing initials
#include "games/HighScoreTable.h"

#include <algorithm>
#include <cstdio>
#include <numeric>

#include "data/PhoneStore.h"

namespace games::HighScores {

// [SECTION] The phone's tables

const std::array<const char*, kInitialsPool> kPool = {
    "AVA", "BEN", "CAL", "DOT", "EVE", "FIN", "GUS", "HAL", "IVY", "JAY", "KIT", "LOU", "MAX", "NED", "OLA",
    "PIP", "QUO", "RAY", "SAL", "TED", "UMA", "VIC", "WES", "XAV", "YAS", "ZED", "ACE", "BOO", "KES"};
const char* const kFirstName = "OST";

// The values stand in the field order of HighScoreRules. The one true among them is nameToColon,
// so a stored "AB:500" reads back as "AB" and not as the three characters "AB:". The fixed names
// start at index 0 of the pool, AVA to JAY.
const HighScoreRules kZarozirLight{"duality.light",
                                   false,
                                   true,
                                   false,
                                   "...",
                                   '.',
                                   InitialsKeys::Repeat,
                                   {10000, 7500, 5000, 2500, 1000, 750, 500, 250, 175, 100},
                                   false,
                                   0};
// Lower is better here, so the defaults run from -10000, the best, up to -100: that keeps the
// table best first, as Place needs. The fixed names start at index 10, KIT to TED.
const HighScoreRules kZarozirDark{"duality.dark",
                                  false,
                                  true,
                                  true,
                                  "...",
                                  '.',
                                  InitialsKeys::Repeat,
                                  {-10000, -7500, -5000, -2500, -1000, -750, -500, -250, -175, -100},
                                  false,
                                  10};
// The closing 0 has no effect while drawnNames is true: Defaults then takes its names from the
// shuffled pool instead of counting from firstFixedName.
const HighScoreRules kBumble{"bumble", true, false, false, "A..", 'A', InitialsKeys::Latch,
                             {1000, 900, 800, 700, 600, 500, 400, 300, 200, 100}, true, 0};
const HighScoreRules kUranus{"uranus",
                             false,
                             false,
                             false,
                             "...",
                             '.',
                             InitialsKeys::Repeat,
                             {250000, 100000, 75000, 50000, 25000, 10000, 7500, 5000, 2500, 1000},
                             false,
                             19};
const HighScoreRules kSpaceMonkey{"spacemonkey", false, false, false, "A..", 'A', InitialsKeys::Latch,
                                  {1000, 900, 800, 700, 600, 500, 400, 300, 200, 100}, true, 0};

// [SECTION] Reading and writing

namespace {

// Held in 64 bits so that one more digit can be added before the cut: the largest step is
// 2147483647 * 10 + 9, far inside int64_t.
constexpr int64_t kLargest = 2147483647;

// As atoi reads a number: leading blanks, a sign, then digits up to the first non-digit; 0
// when there are none. atoi's overflow is undefined, and screens show absolute values: the
// number is held to +-2147483647.
int32_t ReadNumber(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) value = std::min(value * 10 + (text[i] - '0'), kLargest);
  return static_cast<int32_t>(negative ? -value : value);
}

void AppendNumber(std::string& out, int32_t value) {
  char digits[16];
  const int length = std::snprintf(digits, sizeof digits, "%d", static_cast<int>(value));
  out.append(digits, static_cast<size_t>(length));
}

}  // namespace

// Walks the text with p at the start of an entry and fills out as it goes, so a false return can
// leave the first rows of out overwritten. Load uses the table only after true.
bool Parse(std::string_view text, const HighScoreRules& rules, HighScoreTable& out) {
  constexpr size_t npos = std::string_view::npos;
  size_t count = 0;
  for (size_t p = 0; count < kHighScoreRows;) {
    const size_t comma = text.find(',', p);
    const size_t end = comma == npos ? text.size() : comma;
    const size_t colon = text.find(':', p);
    // An entry without the colon it needs, or whose colon belongs to a later entry, ends the
    // reading.
    if (colon == npos || colon > end) break;
    size_t levelColon = npos;
    if (rules.withLevel) {
      levelColon = text.find(':', colon + 1);
      if (levelColon == npos || levelColon > end) break;
    }
    HighScoreEntry& entry = out[count++];
    entry.name = text.substr(p, rules.nameToColon ? std::min<size_t>(colon - p, 3) : 3);
    // With a level the slice still holds it, and ReadNumber stops at the colon: in "MAX:700:4" the
    // slice "700:4" gives 700, and the one after levelColon gives 4.
    entry.score = ReadNumber(text.substr(colon + 1, end - colon - 1));
    entry.level = rules.withLevel ? ReadNumber(text.substr(levelColon + 1, end - levelColon - 1)) : 0;
    if (comma == npos) break;
    p = comma + 1;
  }
  return count == kHighScoreRows;
}

std::string Format(const HighScoreTable& table, const HighScoreRules& rules) {
  std::string out;
  for (const HighScoreEntry& entry : table) {
    if (!out.empty()) out.push_back(',');
    for (const char c : entry.name) out.push_back(c == ':' || c == ',' ? '.' : c);
    out.push_back(':');
    AppendNumber(out, entry.score);
    if (rules.withLevel) {
      out.push_back(':');
      AppendNumber(out, entry.level);
    }
  }
  return out;
}

// Drawn names come from a shuffle of the pool's indices, a permutation, so rows 1 to 9 get nine
// different names. With fixed names the order array is left unused.
HighScoreTable Defaults(const HighScoreRules& rules, Random& random) {
  HighScoreTable table;
  std::array<size_t, kInitialsPool> order;
  std::iota(order.begin(), order.end(), size_t{0});
  if (rules.drawnNames) {
    // Fisher-Yates in its standard order, one draw per step.
    for (int32_t i = 1; i < static_cast<int32_t>(kInitialsPool); ++i) {
      // The upper bound is exclusive, so i + 1 lets j equal i and an index may stay where it is;
      // without that the shuffle would not be uniform.
      const int32_t j = RandomInt(random, 0, i + 1);
      std::swap(order[static_cast<size_t>(i)], order[static_cast<size_t>(j)]);
    }
  }
  for (size_t i = 0; i < kHighScoreRows; ++i) {
    HighScoreEntry& entry = table[i];
    if (!rules.drawnNames) entry.name = kPool[(rules.firstFixedName + i) % kInitialsPool];
    else entry.name = i == 0 ? kFirstName : kPool[order[i - 1]];
    entry.score = rules.defaultScores[i];
    entry.level = rules.withLevel ? static_cast<int32_t>(kHighScoreRows - i) : 0;
  }
  return table;
}

// A text that fails to parse is dropped whole, however many rows it gave. Nothing is stored here,
// so drawn defaults would differ at the next load unless the caller saves them.
HighScoreTable Load(const HighScoreRules& rules, Random& random) {
  const StoreValues& values = PhoneStore::Get().values;
  HighScoreTable table;
  const auto found = values.find(rules.key);
  if (found != values.end() && Parse(found->second, rules, table)) return table;
  return Defaults(rules, random);
}

void Save(const HighScoreRules& rules, const HighScoreTable& table) {
  PhoneStore::Get().values[rules.key] = Format(table, rules);
  PhoneStore::Save(TextsChanged::No);
}

bool SaveIfAbsent(const HighScoreRules& rules, const HighScoreTable& table) {
  if (PhoneStore::Get().values.count(rules.key)) return false;
  Save(rules, table);
  return true;
}

std::array<char, 3> ShownName(const HighScoreEntry& entry) {
  std::array<char, 3> shown{'.', '.', '.'};
  std::copy_n(entry.name.begin(), std::min<size_t>(entry.name.size(), shown.size()), shown.begin());
  return shown;
}

void DrawName(const HighScoreEntry& entry, float x, float spacing, float y, const GameTextStyle& style) {
  const std::array<char, 3> name = ShownName(entry);
  for (size_t j = 0; j < name.size(); ++j) {
    const float narrow = name[j] == '1' || name[j] == 'I' ? 8.0f : 0.0f;
    DrawText(x + spacing * static_cast<float>(j) + narrow, y, std::string_view(&name[j], 1), style);
  }
}

// [SECTION] Entering a table

bool Beats(const HighScoreRules& rules, int32_t score, int32_t other) {
  return rules.lowerIsBetter ? score < other : score > other;
}

// Needs the table best first. With scores 1000, 900 and so on down to 100, a 650 beats the tenth,
// passes 200 to 600 and stops below 700, at row 4. A 100 merely equals the tenth and gives -1.
int32_t Place(HighScoreTable& table, const HighScoreRules& rules, int32_t score, int32_t level) {
  size_t row = kHighScoreRows - 1;
  if (!Beats(rules, score, table[row].score)) return -1;
  // Runs from the bottom up, so a row is copied down before it is overwritten from above.
  for (; row > 0 && Beats(rules, score, table[row - 1].score); --row) table[row] = table[row - 1];
  table[row].name = rules.placeholder;
  table[row].score = score;
  table[row].level = rules.withLevel ? level : 0;
  return static_cast<int32_t>(row);
}

// [SECTION] Typing initials

namespace {

constexpr uint32_t kRepeatMs = 250;
constexpr int32_t kLetters = static_cast<int32_t>(kInitialsAlphabet.size());

// Adding kLetters brings a negative remainder back in range: from 0 a step of -1 gives 36, the
// ".". With a step of 0 it just pulls a stray index into the alphabet.
int32_t NextLetter(int32_t letter, int32_t by) { return ((letter + by) % kLetters + kLetters) % kLetters; }

// A held key of the Repeat kind: a step at once, then one on the first frame past each
// 250 ms; 0 while the key is up.
int32_t RepeatStep(bool held, uint32_t& repeat, uint32_t nowMs) {
  if (!held) {
    repeat = 0;
    return 0;
  }
  if (repeat != 0 && !Passed(nowMs, repeat)) return 0;
  // Counted from this frame and not from the old deadline, so a long frame gives one step and no
  // burst to catch up. After a press at 1000 the next step falls on the first frame later than
  // 1250.
  repeat = nowMs + kRepeatMs;
  return 1;
}

}  // namespace

void BeginInitials(InitialsEntry& entry, int32_t row) {
  entry.editRow = row;
  entry.letter = kLetterA;
  entry.position = 0;
  entry.upRepeat = entry.downRepeat = 0;
  entry.latch = true;
}

bool TypeInitials(InitialsEntry& entry, HighScoreTable& table, const HighScoreRules& rules, const GameInput& input,
                  uint32_t nowMs) {
  if (entry.editRow < 0 || entry.editRow >= static_cast<int32_t>(kHighScoreRows)) return false;
  const bool latchKeys = rules.keys == InitialsKeys::Latch;
  if (latchKeys && !input.up && !input.down && !input.left && !input.right && !input.fire) entry.latch = false;

  std::string& name = table[static_cast<size_t>(entry.editRow)].name;
  // Sets the length before the writes by index below: a short name is padded, a longer one cut.
  name.resize(3, rules.filler);
  const size_t position = static_cast<size_t>(std::clamp(entry.position, 0, 2));
  // Written before the keys are read, so a confirm takes the letter set here and a step reaches
  // the name in the next frame.
  name[position] = kInitialsAlphabet[static_cast<size_t>(NextLetter(entry.letter, 0))];
  for (size_t i = position + 1; i < 3; ++i) name[i] = rules.filler;

  bool confirmed = false;
  if (latchKeys) {
    // The three checks all look at the latch as it was: opposite keys together cancel.
    if (!entry.latch) {
      const int32_t by = (input.up || input.right ? 1 : 0) - (input.down || input.left ? 1 : 0);
      entry.letter = NextLetter(entry.letter, by);
      confirmed = input.fire;
      entry.latch = input.up || input.right || input.down || input.left || input.fire;
      if (confirmed) entry.letter = kLetterA;
    }
  } else {
    entry.letter = NextLetter(entry.letter, RepeatStep(input.up, entry.upRepeat, nowMs));
    entry.letter = NextLetter(entry.letter, -RepeatStep(input.down, entry.downRepeat, nowMs));
    // Reads the latch of the last frame before the next line replaces it; with the two swapped, no
    // press would confirm.
    confirmed = input.fire && !entry.latch;
    entry.latch = input.fire;
  }
  if (!confirmed || ++entry.position < 3) return false;
  // Ends the entry: the row test at the top turns later calls away.
  entry.editRow = -1;
  Save(rules, table);
  return true;
}

}  // namespace games::HighScores
