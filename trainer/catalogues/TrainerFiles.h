// The trainer's own plain-text files beside the game (key bindings, quick state): words
// separated by any white space, line ends included, read and written without the C
// library's locale, which another module of the game process may have changed (a comma
// for a decimal point would otherwise turn "13.5" into 13 on one player's machine). They
// are written whole through a temporary file, so a failed write keeps the old one.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Reads the words of a text one after another; each read skips the white space before its
// word and fails, consuming nothing useful, on a word that is not what it wants.
struct WordReader {
  std::string_view rest;

  // A label in double quotes, \" and \\ standing for a quote and a backslash (a backslash
  // before any other character stands for that character); a word that does not start with
  // a quote is taken up to the next white space. False at the end of the text or for an
  // opening quote that is never closed.
  bool Label(std::string& out);
  // A decimal number making up the whole word, within its type (a sign only for signed).
  bool Int(int32_t& out);
  bool Unsigned(uint32_t& out);
  // A finite decimal number.
  bool Float(float& out);
  // The next word as it is, up to white space; empty at the end of the text.
  std::string_view Word();
};

namespace TrainerFiles {

// name in the folder of the game executable.
std::string PathOf(const char* name);
// The whole file; false when it cannot be opened or read (a missing file among them).
bool Read(const std::string& path, std::string& text);
// Replaces the file with text (line ends as the caller wrote them: CR LF). A failure is
// logged as what "could not be saved", and the old file stays.
bool Write(const std::string& path, std::string_view text, const char* what);

}  // namespace TrainerFiles

namespace Words {

// A label as WordReader::Label reads it back.
std::string Quote(std::string_view label);
// At most 9 significant digits, plain unless the exponent is below -4 or at least 9,
// trailing zeros dropped: every float comes back exactly ("2488.56201").
std::string Float(float value);

}  // namespace Words
