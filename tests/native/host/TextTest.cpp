// The shared text helpers: trimming by each character set in use, ASCII-only case folding
// (a byte above 127 is never folded, whatever the locale), and splitting.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/Text.h"

namespace {

// Checks the Text helpers on literal inputs, with a table of texts, trim sets and expected rests
// for Trim and single expectations for folding, ordering and splitting; the tests share no state.
struct TrimCase {
  const char* name;
  std::string text;
  std::string_view drop;
  std::string expected;
};

TEST(Text, TrimsTheCharactersOfItsSet) {
  // The last row gives the length 2 itself, because a string built from the bare literal would end
  // at the NUL and be empty.
  const TrimCase cases[] = {
      {"white space", " \t a b \r\n", Text::kWhiteSpace, "a b"},
      {"only white space", " \t ", Text::kWhiteSpace, ""},
      {"vertical tab and form feed are white space", "\v\fx\f", Text::kWhiteSpace, "x"},
      {"blanks and tabs", " \tv\t ", Text::kBlanks, "v"},
      {"a carriage return is no blank", "\rv\r", Text::kBlanks, "\rv\r"},
      {"a field of a game file", " \t cars \r\n", Text::kBlanksAndLineEnds, "cars"},
      {"blanks inside stay", "a b", Text::kBlanksAndLineEnds, "a b"},
      {"a game file's field of nothing", " \t\r\n", Text::kBlanksAndLineEnds, ""},
      {"a vertical tab is no line end", "\vx", Text::kBlanksAndLineEnds, "\vx"},
      {"a NUL is never dropped", std::string("\0x", 2), Text::kWhiteSpace, std::string("\0x", 2)},
  };
  for (const TrimCase& c : cases) EXPECT_EQ(Text::Trim(c.text, c.drop), c.expected) << c.name;
}

TEST(Text, FoldsTheAsciiLettersOnly) {
  EXPECT_TRUE(Text::EqualsNoCase("Subtle", "sUBTLE"));
  EXPECT_FALSE(Text::EqualsNoCase("left", "lef"));
  EXPECT_FALSE(Text::EqualsNoCase("\xC9", "\xE9")) << "E acute in code page 1252 is not folded";
  EXPECT_TRUE(Text::StartsWithNoCase("Kilometres", "KILO"));
  EXPECT_FALSE(Text::StartsWithNoCase("k", "km"));
  EXPECT_TRUE(Text::EndsWithNoCase("PED.IFP", ".ifp"));
  // The ending is longer than the text here, four characters against three, so the length has to
  // be checked before the tail is compared.
  EXPECT_FALSE(Text::EndsWithNoCase("ifp", ".ifp"));
  EXPECT_EQ(Text::ToLower("MiXeD 1\xC9"), "mixed 1\xC9");
  EXPECT_EQ(Text::Upper('p'), 'P');
  EXPECT_EQ(Text::Upper('9'), '9');
}

TEST(Text, ComparesBytesWithLettersFolded) {
  EXPECT_LT(Text::CompareNoCase("apple", "Banana"), 0);
  // By plain bytes 'B' (66) would come before 'a' (97); folded, it comes after.
  EXPECT_GT(Text::CompareNoCase("B", "a"), 0);
  EXPECT_EQ(Text::CompareNoCase("abc", "ABC"), 0);
  EXPECT_LT(Text::CompareNoCase("ab", "ABC"), 0) << "a shorter text that begins the longer comes first";
  // Bytes have to be compared as unsigned: 0xE9 is 233, above 'z' at 122, but negative as a signed
  // char.
  EXPECT_GT(Text::CompareNoCase("\xE9", "z"), 0) << "bytes above 127 come after the letters";
  EXPECT_LT(Text::CompareNoCase("_", "A"), 0) << "letters fold to lower case, which sorts after '_'";
}

// The number of parts is the number of separators plus one, so an empty text still gives one empty
// part, and blanks around a part are kept.
TEST(Text, SplitsKeepingEmptyParts) {
  EXPECT_EQ(Text::Split("a,,b", ','), (std::vector<std::string>{"a", "", "b"}));
  EXPECT_EQ(Text::Split("", ','), std::vector<std::string>{""});
  EXPECT_EQ(Text::Split(",", ','), (std::vector<std::string>{"", ""}));
  EXPECT_EQ(Text::Split("1, 2", ','), (std::vector<std::string>{"1", " 2"}));
}

}  // namespace
