// Small text helpers every layer shares: trimming, ASCII case folding and splitting. Case is
// folded for the ASCII letters only, whatever the C locale says (the game may set another),
// so that a name compares the same in every build and in every process.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace Text {

// White space as the C locale's isspace has it.
inline constexpr std::string_view kWhiteSpace = " \t\n\v\f\r";
// Blanks and tabs only: what the settings readers trim from a value.
inline constexpr std::string_view kBlanks = " \t";
// Blanks, tabs and line ends: what text files from Windows editors and Unix tools alike
// leave round a field.
inline constexpr std::string_view kBlanksAndLineEnds = " \t\r\n";

bool IsSpace(char c);  // one of kWhiteSpace
char Lower(char c);
char Upper(char c);
std::string ToLower(std::string_view text);

// The text without the characters of drop at either end.
std::string_view Trim(std::string_view text, std::string_view drop = kWhiteSpace);

bool EqualsNoCase(std::string_view a, std::string_view b);
bool StartsWithNoCase(std::string_view text, std::string_view prefix);
bool EndsWithNoCase(std::string_view text, std::string_view suffix);
// The part occurs somewhere in text, case folded; an empty part always does.
bool ContainsNoCase(std::string_view text, std::string_view part);
// Byte order with the ASCII letters folded: below 0 when a comes first, 0 when the two are
// equal but for case.
int CompareNoCase(std::string_view a, std::string_view b);

// The parts between the separators, empty ones included: "a,,b" gives "a", "", "b" and an
// empty text one empty part.
std::vector<std::string> Split(std::string_view text, char separator);

}  // namespace Text
