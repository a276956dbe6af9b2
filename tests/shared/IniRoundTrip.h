// The round trip of a private-profile write, as a property any test can check on any file:
// after Ini::WriteString, the written value reads back as written, every other key of the
// file reads as it did, every other section lists the same pairs, the section names are
// the same (with the written section added at the end when it was new), and writing the
// same again changes no byte. The native suite checks it over random files; the reader's
// fuzz target checks it over whatever the fuzzer makes. The random files are here too, for
// the Windows test to read through the real calls.
//
// Index
//   [SECTION] What can be written back as it is
//   [SECTION] The check
//   [SECTION] Random files
#pragma once

#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "data/Ini.h"
#include "host/Platform.h"
#include "host/Text.h"
#include "tests/shared/IniCases.h"

namespace inicases {

// [SECTION] What can be written back as it is
// A value longer than this does not come back whole through the 512-byte lookup.
inline constexpr size_t kLongestWritable = 511;

// Names and values the property is about: what the profile calls themselves would not read
// back as written is left out. That is a line break, a NUL or another control character
// anywhere; blanks at either end (lines are trimmed); an empty name; a key that would read
// as a note (";"), a header ("[") or a name cut at its "="; and a value wrapped in one pair
// of matching quotes (which a lookup takes off) or too long for the lookup.
inline bool Writable(const std::string& section, const std::string& key, const std::string& value) {
  const auto clean = [](std::string_view text) {
    for (const char c : text) {
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
    }
    return Text::Trim(text, " ").size() == text.size();
  };
  if (!clean(section) || !clean(key) || !clean(value)) return false;
  if (section.empty() || key.empty() || key[0] == ';' || key[0] == '[' || key.find('=') != std::string::npos) {
    return false;
  }
  const bool quoted = value.size() > 1 && (value[0] == '"' || value[0] == '\'') && value.back() == value[0];
  return !quoted && value.size() <= kLongestWritable;
}

// [SECTION] The check
namespace roundtrip {

inline std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// What the program can see of a file: each section's pairs, and each key's lookup.
struct Seen {
  std::vector<std::string> names;  // the section names, "" (the lines before any header) first
  std::vector<Ini::Pairs> pairs;   // by section, as Ini::ReadSection gives them
  std::vector<std::vector<std::string>> values;  // by section and pair: the key's lookup
};

// A lookup's answer, with a default no file holds, so that "missing" shows.
inline std::string Lookup(const std::string& path, const std::string& section, const std::string& key) {
  return Ini::ReadRaw(path, section, key, "\x01missing", kLongestWritable + 1);
}

inline Seen See(const std::string& path) {
  Seen seen;
  seen.names = Ini::SectionNames(path);
  seen.names.insert(seen.names.begin(), "");
  for (const std::string& name : seen.names) {
    seen.pairs.push_back(Ini::ReadSection(path, name));
    std::vector<std::string> values;
    for (const auto& pair : seen.pairs.back()) values.push_back(Lookup(path, name, pair.first));
    seen.values.push_back(std::move(values));
  }
  return seen;
}

}  // namespace roundtrip

// Writes value under section and key of the file at path (which may be missing) and checks
// the round trip. Section, key and value must be Writable. Returns what broke, or an empty
// text when the property holds.
inline std::string CheckWrite(const std::string& path, const std::string& section, const std::string& key,
                              const std::string& value) {
  using roundtrip::Lookup;
  const roundtrip::Seen before = roundtrip::See(path);
  const bool sectionWasThere = Ini::HasSection(path, section);
  if (!Ini::WriteString(path, section, key, value)) return "the write failed";
  const std::string written = roundtrip::Bytes(path);
  const roundtrip::Seen after = roundtrip::See(path);

  if (Lookup(path, section, key) != value) return "the value reads back as \"" + Lookup(path, section, key) + "\"";
  std::vector<std::string> names = before.names;
  if (!sectionWasThere) names.push_back(section);
  if (after.names != names) return "the section names changed";
  for (size_t s = 0; s < before.names.size(); ++s) {
    const std::string& name = before.names[s];
    // A name is asked for trimmed: "[B \0]" lists as "B " and reaches the first [B].
    const bool target = Text::EqualsNoCase(Text::Trim(name, " \t\n\v\f\r\x1a"), section);
    // A later section of the same name is never read: it is the first one that counts.
    if (!target && before.pairs[s] != after.pairs[s]) return "section [" + name + "] lists other pairs";
    for (size_t p = 0; p < before.pairs[s].size(); ++p) {
      const std::string& other = before.pairs[s][p].first;
      if (target && Text::EqualsNoCase(other, key)) continue;
      if (Lookup(path, name, other) != before.values[s][p]) return "[" + name + "] " + other + " reads otherwise";
    }
  }
  if (!Ini::WriteString(path, section, key, value)) return "the second write failed";
  if (roundtrip::Bytes(path) != written) return "writing the same again changed the file";
  return {};
}

// [SECTION] Random files
// A random file of the kinds players and editors leave: headers, entries, notes, bare and
// nameless keys, quotes, NUL bytes and Ctrl+Z, in any mix of CR LF, LF and lone CR lines,
// saved as ANSI, with a UTF-8 mark, or as UTF-16 either way (with a character beyond the
// ANSI code page).
inline std::string RandomFile(std::mt19937& random) {
  const auto pick = [&](const auto& list) { return list[random() % std::size(list)]; };
  const std::string headers[] = {"[A]", "[a]", "[ B ]", "[Phone]", "[Odd]x]", "[]", std::string("[A\0z]", 5),
                                 "[NoClose"};
  const std::string keys[] = {"x", "X", " y ", "key", std::string("k\0ey", 4), "", "n1", "\x1a" "z"};
  const std::string values[] = {"1", "", "\"q\"", "'", "a=b", "v ; c", "caf\xE9", "\x92", std::string("a\0b", 3),
                                " spaced "};
  const std::string breaks[] = {"\r\n", "\n", "\r", "\n\r"};
  std::string text;
  const int lines = static_cast<int>(random() % 24);
  for (int i = 0; i < lines; ++i) {
    switch (random() % 8) {
      case 0:
      case 1: text += pick(headers); break;
      case 2: text += "; " + pick(values); break;
      case 3: text += pick(keys); break;
      case 4: text += random() % 2 ? "" : " \t"; break;
      default: text += pick(keys) + "=" + pick(values); break;
    }
    if (i + 1 < lines || random() % 2) text += pick(breaks);
  }
  switch (random() % 5) {
    case 0: return "\xEF\xBB\xBF" + text;
    case 1:
    case 2: {
      std::u16string units = Platform::FromAnsi(text);
      if (!units.empty()) units.insert(random() % units.size(), 1, u'\u263A');
      return Utf16(units, random() % 2);
    }
    default: return text;
  }
}

}  // namespace inicases
