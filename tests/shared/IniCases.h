// Private-profile files that are easy to read wrongly, with what the Win32 profile calls
// make of them. The native suite holds our reader to these answers; the Windows test runs
// the same files through the real calls under wine64 as well, so every answer here is one
// that GetPrivateProfileStringA and its siblings really give.
//
// Index
//   [SECTION] Files
//   [SECTION] Lookups
//   [SECTION] Sections and section names
//   [SECTION] Writes
//   [SECTION] Numbers
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace inicases {

// [SECTION] Files
// Windows line ends, blanks round names and values, comments, a key without "=", quotes,
// a section that comes twice, a header with "]" inside, a line that looks like a header
// but never closes, and lines before the first header.
inline const std::string kTricky =
    "; settings for the tests\r\n"
    "top=before any section\r\n"
    "[Phone]\r\n"
    "  Key = p \r\n"
    "; Height=0.5\r\n"
    "Height=0.9\r\n"
    "height=0.1\r\n"
    "bare\r\n"
    "\r\n"
    "Quoted=\"  spaced  \"\r\n"
    "Single='x'\r\n"
    "Lone=\"\r\n"
    "Mismatch=\"x'\r\n"
    "Empty=\r\n"
    "Tabbed\t=\tv\t\r\n"
    "Eq=a=b\r\n"
    "Inline=1 ; not a comment\r\n"
    "[NoClose\r\n"
    "[ Look ]\r\n"
    "Accent=FF000000\r\n"
    "[PHONE]\r\n"
    "Key=second section\r\n"
    "Model=only in the second\r\n"
    "[Odd]x]\r\n"
    "k=in odd\r\n"
    "[Comments]\r\n"
    "; only a note\r\n"
    "\r\n"
    "[Bare]\r\n"
    "lonely\r\n";

// The text as a UTF-16 file with its byte-order mark, little-endian as Notepad saves it, or
// big-endian.
inline std::string Utf16(std::u16string_view text, bool bigEndian = false) {
  std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
  for (const char16_t unit : text) {
    const char low = static_cast<char>(unit & 0xFF), high = static_cast<char>(unit >> 8);
    out += bigEndian ? high : low;
    out += bigEndian ? low : high;
  }
  return out;
}

inline std::string Utf16Be(std::u16string_view text) { return Utf16(text, true); }

// Text with NUL bytes in it, from a literal.
template <size_t N>
std::string WithNul(const char (&text)[N]) {
  return std::string(text, N - 1);
}

// A value of n letters "a", wrapped in quotes when quoted.
inline std::string Letters(size_t n, bool quoted) {
  const std::string letters(n, 'a');
  return quoted ? "\"" + letters + "\"" : letters;
}

// [SECTION] Lookups
struct ReadCase {
  const char* name;
  std::string file;  // "\x01" for no file at all
  const char* section;
  const char* key;
  const char* def;
  std::string expected;  // GetPrivateProfileStringA with a 512-byte buffer
};

inline const std::string kNoFile = "\x01";

inline const std::vector<ReadCase> kReadCases = {
    {"names match without regard to case or blanks", kTricky, "phone", "KEY", "-", "p"},
    {"the asked names are trimmed too", kTricky, " Phone ", " Key ", "-", "p"},
    {"the first key of a name wins", kTricky, "Phone", "Height", "-", "0.9"},
    {"a line without = reads as the default", kTricky, "Phone", "bare", "-", "-"},
    {"one pair of quotes goes, the blanks inside stay", kTricky, "Phone", "Quoted", "-", "  spaced  "},
    {"single quotes go too", kTricky, "Phone", "Single", "-", "x"},
    {"a lone quote stays", kTricky, "Phone", "Lone", "-", "\""},
    {"quotes that do not match stay", kTricky, "Phone", "Mismatch", "-", "\"x'"},
    {"an empty value is empty, not the default", kTricky, "Phone", "Empty", "-", ""},
    {"tabs round = are trimmed", kTricky, "Phone", "Tabbed", "-", "v"},
    {"a value keeps a later =", kTricky, "Phone", "Eq", "-", "a=b"},
    {"a ; after a value is part of it", kTricky, "Phone", "Inline", "-", "1 ; not a comment"},
    {"a header is trimmed inside its brackets", kTricky, "Look", "Accent", "-", "FF000000"},
    {"only the first section of a name is read", kTricky, "Phone", "Model", "-", "-"},
    {"a header runs to its last ]", kTricky, "Odd]x", "k", "-", "in odd"},
    {"lines before the first header have no section name", kTricky, "", "top", "-", "before any section"},
    {"a missing key gives the default without trailing blanks", kTricky, "Phone", "Nothing", "dflt  ", "dflt"},
    {"a default of blanks keeps one", kTricky, "Phone", "Nothing", "   ", " "},
    {"a missing section gives the default", kTricky, "Nowhere", "Key", "-", "-"},
    {"the default loses its quotes like a value", kTricky, "Phone", "Nothing", "\"q\"", "q"},
    {"a missing file gives the default", kNoFile, "Phone", "Key", "\"q\"", "q"},
    {"LF line ends", "[A]\nx=1\ny = 2\n", "A", "y", "-", "2"},
    {"no break after the last line", "[A]\r\nx=last", "A", "x", "-", "last"},
    {"CR line ends", "[A]\rx=1\ry=2\r", "A", "y", "-", "2"},
    {"Ctrl+Z counts as a blank", "[A]\r\nx=1\x1a\r\n", "A", "x", "-", "1"},
    {"a UTF-16 file", Utf16(u"[A]\r\nx=caf\u00E9\r\n"), "A", "x", "-", "caf\xE9"},
    // In code page 1252 the right single quote is 0x92; a smiling face is not there at all.
    {"a UTF-16 file's characters in the ANSI code page", Utf16(u"[A]\r\nx=\u2019\u263A\u00E9!\r\n"), "A", "x",
     "-", "\x92?\xE9!"},
    {"a big-endian UTF-16 file", Utf16Be(u"[A]\r\nx=\u2019\u00E9\r\n"), "A", "x", "-", "\x92\xE9"},
    {"a big-endian UTF-16 file's names", Utf16Be(u"[\u00C9t\u00E9]\r\nCl\u00E9=1\r\n"), "\xC9t\xE9", "Cl\xE9", "-",
     "1"},
    {"the last odd byte of a UTF-16 file is a character of its own", Utf16(u"[A]\r\nx=1") + "Z", "A", "x", "-",
     "1Z"},
    {"an ANSI file's bytes are its characters", "[A]\r\nx=\x81\x92\x9D\r\n", "A", "x", "-", "\x81\x92\x9D"},
    {"a lone CR ends a line after LF lines", "[A]\nx=1\ry=2\n", "A", "y", "-", "2"},
    {"a lone CR ends the line before it too", "[A]\nx=1\ry=2\n", "A", "x", "-", "1"},
    {"a CR line, then CR LF and LF lines", "[A]\rx=1\r\n[B]\ny=2\r", "B", "y", "-", "2"},
    {"LF CR pairs", "[A]\n\rx=1\n\r[B]\n\ry=2", "A", "x", "-", "1"},
    {"a NUL ends a value", WithNul("[A]\r\nx=a\0b\r\n"), "A", "x", "-", "a"},
    {"a NUL ends a key's name", WithNul("[A]\r\nk\0ey=1\r\n"), "A", "k", "-", "1"},
    {"the name after a NUL is no name", WithNul("[A]\r\nk\0ey=1\r\n"), "A", "key", "-", "-"},
    {"quotes are taken off what stands before a NUL", WithNul("[A]\r\nq=\"a\0\"\r\n"), "A", "q", "-", "\"a"},
    {"a NUL ends a section's name", WithNul("[B\0C]\r\nz=1\r\n"), "B", "z", "-", "1"},
    {"a value is cut to 511 characters", "[A]\r\nx=" + Letters(600, false) + "\r\n", "A", "x", "-", Letters(511, false)},
    {"a long quoted value keeps its first quote's place", "[A]\r\nx=" + Letters(600, true) + "\r\n", "A", "x", "-",
     Letters(511, false)},
    {"a quoted value that fits", "[A]\r\nx=" + Letters(510, true) + "\r\n", "A", "x", "-", Letters(510, false)},
    // The calls drop the closing quote's place even when the quote itself did not fit.
    {"a quoted value that only just does not fit", "[A]\r\nx=" + Letters(511, true) + "\r\n", "A", "x", "-",
     Letters(510, false)},
};

// Windows itself does not know the UTF-8 mark: the first line "\xEF\xBB\xBF[A]" is then no
// header, and the file's first section is lost. Wine skips the mark, and so do we, so that
// a file saved by Notepad as "UTF-8 with BOM" keeps its first section.
inline const ReadCase kUtf8MarkCase = {"a UTF-8 byte-order mark is skipped", "\xEF\xBB\xBF[A]\r\nx=1\r\n", "A", "x",
                                       "-", "1"};

// [SECTION] Sections and section names
struct SectionCase {
  const char* name;
  std::string file;
  const char* section;
  std::vector<std::pair<std::string, std::string>> pairs;  // as Ini::ReadSection gives them
  bool hasEntries;
};

inline const std::vector<SectionCase> kSectionCases = {
    {"key=value lines, trimmed, quotes kept; no comments, blanks or bare keys",
     kTricky,
     "PHONE",
     {{"Key", "p"},
      {"Height", "0.9"},
      {"height", "0.1"},
      {"Quoted", "\"  spaced  \""},
      {"Single", "'x'"},
      {"Lone", "\""},
      {"Mismatch", "\"x'"},
      {"Empty", ""},
      {"Tabbed", "v"},
      {"Eq", "a=b"},
      {"Inline", "1 ; not a comment"}},
     true},
    {"a section of notes and blank lines is empty", kTricky, "Comments", {}, false},
    {"a bare key makes a section not empty", kTricky, "Bare", {}, true},
    {"a missing section", kTricky, "Nowhere", {}, false},
    {"a missing file", kNoFile, "Phone", {}, false},
    // A nameless entry right after another is dropped, whatever blank lines stand between;
    // a note or a named key between them keeps it.
    {"nameless entries",
     "[A]\r\n=1\r\n=2\r\nk=3\r\n=4\r\n\r\n=5\r\n;c\r\n=6\r\nbare\r\n=7\r\n= 8\r\n =9\r\n",
     "A",
     {{"", "1"}, {"k", "3"}, {"", "4"}, {"", "6"}, {"", "7"}},
     true},
    {"a nameless entry first in its section", "[A]\r\n\r\n=1\r\n[B]\r\n=2\r\n", "B", {{"", "2"}}, true},
    {"NUL bytes end names and values", WithNul("[A]\r\nx=a\0b\r\nk\0ey=1\r\n"), "A", {{"x", "a"}, {"k", "1"}}, true},
    {"lone CRs among LF lines", "[A]\nx=1\ry=2\n", "A", {{"x", "1"}, {"y", "2"}}, true},
    // A NUL before any "=" leaves a line no name and no value: it is never listed, yet a
    // nameless entry right after it is dropped as after another.
    {"a line a NUL empties", WithNul("[A]\r\n\0x\r\n=1\r\n"), "A", {}, false},
    {"a line a NUL empties between two entries", WithNul("[A]\r\nk=1\r\n\0x\r\n=2\r\nj=3\r\n"), "A",
     {{"k", "1"}, {"j", "3"}}, true},
};

struct NamesCase {
  const char* name;
  std::string file;
  std::vector<std::string> names;
};

inline const std::vector<NamesCase> kNamesCases = {
    {"every header in order, repeats kept", kTricky, {"Phone", "Look", "PHONE", "Odd]x", "Comments", "Bare"}},
    {"an empty header is not listed", "[A]\r\n[]\r\nx=1\r\n[B]\r\n", {"A", "B"}},
    {"CR line ends", "[A]\r[B]\rx=1\r", {"A", "B"}},
    {"a NUL ends a header's name", WithNul("[A\0C]\r\n[B]\r\n"), {"A", "B"}},
    {"a big-endian UTF-16 file", Utf16Be(u"[A]\r\n[B]\r\n"), {"A", "B"}},
    {"a missing file", kNoFile, {}},
};

// A section too long for the 65,536-byte buffer of GetPrivateProfileSectionA: 800 lines of
// 100 characters. Only what fits the buffer is read.
inline std::string LongSection() {
  std::string file = "[Long]\r\n";
  for (int i = 0; i < 800; ++i) {
    char key[16];
    std::snprintf(key, sizeof key, "k%03d=", i);
    file += key + Letters(95, false) + "\r\n";
  }
  return file;
}

// Sections against the end of GetPrivateProfileSectionA's 65,536-byte buffer.
struct CutCase {
  const char* name;
  std::string file;
  const char* section;
  size_t pairs;  // the pairs the buffer holds, whole or cut
  bool cut;      // a line the call lists did not reach the buffer whole
};

// [Long] with count entries "k000=aaa..." of 301 characters (the last one lastLength), then
// the lines after. Each entry takes 302 bytes of the buffer with its terminator: 217 leave two
// bytes of it, 216 leave 304 - a name of 302 characters, its terminator and the list's own.
inline std::string FullSection(int count, size_t lastLength = 301, const std::string& after = "") {
  std::string file = "[Long]\r\n";
  for (int i = 0; i < count; ++i) {
    char key[16];
    std::snprintf(key, sizeof key, "k%03d=", i);
    file += key + Letters((i + 1 == count ? lastLength : 301) - 5, false) + "\r\n";
  }
  return file + after;
}

inline const std::vector<CutCase> kCutCases = {
    {"a short section", kTricky, "Phone", 11, false},
    {"two bytes to spare", FullSection(217), "Long", 217, false},
    {"two bytes to spare, then only a note", FullSection(217, 301, "; the end\r\n\r\n"), "Long", 217, false},
    // A NUL before any "=" leaves a line no name and no value: the call never lists it.
    {"two bytes to spare, then a line a NUL empties", FullSection(217, 301, WithNul("\0x\r\n")), "Long", 217,
     false},
    {"filled to the last byte", FullSection(217, 302), "Long", 217, false},
    {"one entry more than fits", FullSection(218), "Long", 217, true},
    {"the last value a character too long", FullSection(217, 303), "Long", 217, true},
    {"a value cut to nothing", FullSection(216, 301, Letters(301, false) + "=v\r\n"), "Long", 217, true},
    {"a name and an empty value to the last byte", FullSection(216, 301, Letters(301, false) + "=\r\n"), "Long", 217,
     false},
    // A name of 302 characters fills the buffer but for the list's terminator.
    {"a name filling the buffer, its value left out", FullSection(216, 301, Letters(302, false) + "=v\r\n"), "Long",
     216, true},
    {"a name filling the buffer, the section's last line", FullSection(216, 301, Letters(302, false) + "\r\n"),
     "Long", 216, false},
    {"a name filling the buffer, then only a note and a line a NUL empties",
     FullSection(216, 301, Letters(302, false) + WithNul("\r\n; the end\r\n\0x\r\n")), "Long", 216, false},
    {"a name filling the buffer, then an entry", FullSection(216, 301, Letters(302, false) + "\r\nk=v\r\n"), "Long",
     216, true},
    {"a name filling the buffer, then a nameless entry", FullSection(216, 301, Letters(302, false) + "\r\n=v\r\n"),
     "Long", 216, true},
    {"a name the buffer cuts, the section's last line", FullSection(216, 301, Letters(400, false) + "\r\n"), "Long",
     216, true},
    {"800 lines of 100 characters", LongSection(), "Long", 649, true},
};

// [SECTION] Writes
struct WriteCase {
  const char* name;
  std::string before;  // kNoFile for no file
  const char* section;
  const char* key;
  const char* value;
  std::string after;
  // Wine writes the whole file anew from what it parsed: it drops blank lines and
  // indentation and ends every line in CR LF, where Windows keeps every byte it does not
  // change. For these files only what the real calls read back is compared.
  bool wineRewrites;
};

inline const std::vector<WriteCase> kWriteCases = {
    {"a value is replaced, the key keeps its spelling", "[A]\r\nX=1\r\n[B]\r\ny=2\r\n", "a", "x", "v",
     "[A]\r\nX=v\r\n[B]\r\ny=2\r\n", false},
    {"a new key ends its section", "[A]\r\nx=1\r\n[B]\r\ny=2\r\n", "A", "new", "v",
     "[A]\r\nx=1\r\nnew=v\r\n[B]\r\ny=2\r\n", false},
    {"a missing section is added at the end", "[A]\r\nx=1\r\n", "C", "k", "v", "[A]\r\nx=1\r\n[C]\r\nk=v\r\n", false},
    {"a missing file is created", kNoFile, "S", "k", "v", "[S]\r\nk=v\r\n", false},
    {"a last line without a break gets one", "[A]\r\nx=1", "A", "y", "2", "[A]\r\nx=1\r\ny=2\r\n", false},
    {"a new section after a last line without a break", "[A]\r\nx=1", "B", "y", "2", "[A]\r\nx=1\r\n[B]\r\ny=2\r\n",
     false},
    {"only the first section of a name is written", "[A]\r\nx=1\r\n[a]\r\nx=2\r\n", "A", "x", "3",
     "[A]\r\nx=3\r\n[a]\r\nx=2\r\n", false},
    {"notes stay", "[A]\r\n; note\r\nx=1\r\n", "A", "x", "2", "[A]\r\n; note\r\nx=2\r\n", false},
    {"an empty value", "[A]\r\nx=1\r\n", "A", "x", "", "[A]\r\nx=\r\n", false},
    {"a UTF-16 file stays UTF-16", Utf16(u"[A]\r\nx=1\r\n"), "A", "x", "2", Utf16(u"[A]\r\nx=2\r\n"), false},
    // The smiling face is not in the ANSI code page, but it is in the file: it stays there.
    {"a UTF-16 file keeps what the code page lacks", Utf16(u"[A]\r\nx=\u263A\r\n"), "A", "y", "\x92",
     Utf16(u"[A]\r\nx=\u263A\r\ny=\u2019\r\n"), false},
    {"a big-endian UTF-16 file stays big-endian", Utf16Be(u"[A]\r\nx=1\r\n"), "A", "y", "2",
     Utf16Be(u"[A]\r\nx=1\r\ny=2\r\n"), false},
    {"a NUL in a key's name", WithNul("[A]\r\nk\0ey=1\r\n"), "A", "k", "2", "[A]\r\nk=2\r\n", false},
    {"a UTF-8 mark stays", "\xEF\xBB\xBF[A]\r\nx=1\r\n", "A", "x", "2", "\xEF\xBB\xBF[A]\r\nx=2\r\n", false},
    {"blank lines between sections stay, the new key before them", "[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n", "A", "new",
     "v", "[A]\r\nx=1\r\nnew=v\r\n\r\n[B]\r\ny=2\r\n", true},
    {"LF lines and blanks elsewhere stay", "[A]\n  x = 1\n[B]\ny=2\n", "B", "z", "3", "[A]\n  x = 1\n[B]\ny=2\nz=3\n",
     true},
    {"a CR file gets CR lines", "[A]\rx=1\r", "A", "y", "2", "[A]\rx=1\ry=2\r", true},
    {"a new section in a CR file", "[A]\rx=1", "B", "y", "2", "[A]\rx=1\r[B]\ry=2\r", true},
    {"a file's lines end as its first line does", "[A]\nx=1\r\n", "A", "y", "2", "[A]\nx=1\r\ny=2\n", true},
    {"a UTF-16 file with CR lines", Utf16(u"[A]\rx=1\r"), "A", "y", "2", Utf16(u"[A]\rx=1\ry=2\r"), true},
    {"a replaced line loses its blanks only", "[A]\r\n  x = 1  \r\n\r\n", "A", "X", "2", "[A]\r\nx=2\r\n\r\n", true},
};

// [SECTION] Numbers
// strtol and strtoul as Windows has them: long is 32 bits there, a "0x" with no digit after
// it is no number at all, and strtoul negates even its overflow value (glibc differs in all
// three).
struct IntegerCase {
  const char* text;
  int base;
  int32_t signedValue;     // strtol
  uint32_t unsignedValue;  // strtoul
  int used;                // characters taken
};

inline const std::vector<IntegerCase> kIntegerCases = {
    {"42", 10, 42, 42u, 2},
    {"  -17xyz", 10, -17, 4294967279u, 5},
    {"+8", 10, 8, 8u, 2},
    {"2147483647", 10, 2147483647, 2147483647u, 10},
    {"2147483648", 10, 2147483647, 2147483648u, 10},
    {"-2147483648", 10, -2147483647 - 1, 2147483648u, 11},
    {"-2147483649", 10, -2147483647 - 1, 2147483647u, 11},
    {"4294967295", 10, 2147483647, 4294967295u, 10},
    {"4294967296", 10, 2147483647, 4294967295u, 10},
    {"99999999999999999999", 10, 2147483647, 4294967295u, 20},
    {"-99999999999999999999", 10, -2147483647 - 1, 1u, 21},
    {"0x70", 0, 112, 112u, 4},
    {"0X1f", 0, 31, 31u, 4},
    {"070", 0, 56, 56u, 3},
    {"08", 0, 0, 0u, 1},
    {"0x", 0, 0, 0u, 0},
    {"0xg", 16, 0, 0u, 0},
    {"0xg", 0, 0, 0u, 0},
    {"F1", 0, 0, 0u, 0},
    {"", 10, 0, 0u, 0},
    {"-", 10, 0, 0u, 0},
    {"FFACCBF1", 16, 2147483647, 0xFFACCBF1u, 8},
    {"0xFFACCBF1", 16, 2147483647, 0xFFACCBF1u, 10},
    {"123456789A", 16, 2147483647, 0xFFFFFFFFu, 10},
    {"-1", 16, -1, 0xFFFFFFFFu, 2},
    {"zz", 16, 0, 0u, 0},
    {"7fffffff", 16, 2147483647, 0x7FFFFFFFu, 8},
};

struct DoubleCase {
  const char* text;
  double value;
  int used;
};

inline const std::vector<DoubleCase> kDoubleCases = {
    {"0.78", 0.78, 4},
    {"  -2.5e1x", -25.0, 8},
    {"+.5", 0.5, 3},
    {"5.", 5.0, 2},
    {"1e", 1.0, 1},
    {"abc", 0.0, 0},
    {"", 0.0, 0},
    {"+-1", 0.0, 0},
    {"0x10", 16.0, 4},
    {"0x1p3", 8.0, 5},
    {"0x", 0.0, 1},
    {"1e-400", 0.0, 6},
};

}  // namespace inicases
