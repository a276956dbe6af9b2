/*
 * Trims, splits and compares text byte by byte, folding case for A to Z only, so other bytes pass
 * unchanged. The equality, prefix, suffix and substring tests all end in CompareNoCase, so a
 * change there reaches every one of them. Trim returns a view into the caller's characters, while
 * ToLower and Split return copies.
 */
#include "host/Text.h"

namespace Text {

bool IsSpace(char c) { return c != '\0' && kWhiteSpace.find(c) != std::string_view::npos; }

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

std::string ToLower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = Lower(c);
  return out;
}

std::string_view Trim(std::string_view text, std::string_view drop) {
  const size_t first = text.find_first_not_of(drop);
  if (first == std::string_view::npos) return {};
  // The second search cannot fail, since a kept character exists at first. With spaces dropped, "
  // ab " gives first 1, last 2, length 2.
  return text.substr(first, text.find_last_not_of(drop) - first + 1);
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && CompareNoCase(a, b) == 0;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

bool ContainsNoCase(std::string_view text, std::string_view part) {
  // An empty part matches at once, even in empty text; a part longer than the text never enters
  // the loop.
  for (size_t start = 0; start + part.size() <= text.size(); ++start) {
    if (EqualsNoCase(text.substr(start, part.size()), part)) return true;
  }
  return false;
}

bool EndsWithNoCase(std::string_view text, std::string_view suffix) {
  // The size test must come first, or the unsigned subtraction would wrap.
  return text.size() >= suffix.size() && EqualsNoCase(text.substr(text.size() - suffix.size()), suffix);
}

int CompareNoCase(std::string_view a, std::string_view b) {
  const size_t common = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < common; ++i) {
    // Compared as unsigned, so bytes above 127 sort after ASCII.
    const unsigned char x = static_cast<unsigned char>(Lower(a[i]));
    const unsigned char y = static_cast<unsigned char>(Lower(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

// Empty pieces are kept: "a,,b" gives three parts, and empty text gives one empty part.
std::vector<std::string> Split(std::string_view text, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (true) {
    const size_t cut = text.find(separator, start);
    parts.emplace_back(text.substr(start, cut == std::string_view::npos ? std::string_view::npos : cut - start));
    if (cut == std::string_view::npos) return parts;
    start = cut + 1;
  }
}

}  // namespace Text
