/*
 * Reads and writes the trainer's text files and converts between their words and values.
 * WordReader works through a view of the text, dropping from rest what each call has used, so
 * calls must follow the order in which the words were written, and the text must outlive the
 * reader. Words::Quote escapes a label so that Label can read it back.
 */
#include "trainer/catalogues/TrainerFiles.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "data/FileReplace.h"
#include "host/Log.h"
#include "host/Platform.h"
#include "host/Text.h"

namespace {

// from_chars takes no plus sign; the C library's readers of these files did (one sign).
std::string_view WithoutPlus(std::string_view word) {
  // A plus before another sign stays, so "+-5" is refused, not read as -5.
  return word.size() > 1 && word[0] == '+' && word[1] != '-' && word[1] != '+' ? word.substr(1) : word;
}

template <class T>
bool WholeNumber(std::string_view word, T& out) {
  if (word.empty()) return false;
  const char* end = word.data() + word.size();
  const std::from_chars_result result = std::from_chars(word.data(), end, out);
  // The number must use up the word: "12x" stops at x and fails. out may already hold 12 then, so
  // it counts only on success.
  return result.ec == std::errc() && result.ptr == end;
}

}  // namespace

std::string_view WordReader::Word() {
  size_t start = 0;
  while (start < rest.size() && Text::IsSpace(rest[start])) ++start;
  size_t end = start;
  while (end < rest.size() && !Text::IsSpace(rest[end])) ++end;
  const std::string_view word = rest.substr(start, end - start);
  rest.remove_prefix(end);
  return word;
}

bool WordReader::Label(std::string& out) {
  size_t at = 0;
  while (at < rest.size() && Text::IsSpace(rest[at])) ++at;
  if (at == rest.size()) return false;
  if (rest[at] != '"') {
    out = Word();
    return true;
  }
  out.clear();
  for (++at; at < rest.size(); ++at) {
    char c = rest[at];
    if (c == '"') {
      // Consumes up to and including the closing quote, so text directly after it becomes the next
      // word.
      rest.remove_prefix(at + 1);
      return true;
    }
    // Stepping past the backslash here keeps an escaped quote from being seen as the closing one.
    if (c == '\\' && at + 1 < rest.size()) c = rest[++at];
    out += c;
  }
  // An unclosed quote has used up all the text, so later reads find nothing.
  rest = {};
  return false;
}

bool WordReader::Int(int32_t& out) { return WholeNumber(WithoutPlus(Word()), out); }

// from_chars reads no minus sign into an unsigned type.
bool WordReader::Unsigned(uint32_t& out) { return WholeNumber(WithoutPlus(Word()), out); }

bool WordReader::Float(float& out) {
  const std::string_view word = WithoutPlus(Word());
  // from_chars would take "inf" and "nan" too: not numbers the trainer ever writes.
  float value = 0.0f;
  if (!WholeNumber(word, value) || !std::isfinite(value)) return false;
  // Assigned only after both checks, so a refused word leaves the caller's value alone.
  out = value;
  return true;
}

namespace TrainerFiles {

std::string PathOf(const char* name) { return Platform::FolderOf(Platform::ExecutablePath()) + name; }

bool Read(const std::string& path, std::string& text) {
  FILE* file = nullptr;
  if (Platform::OpenForReading(path, file) != Platform::OpenResult::Opened) return false;
  text.clear();
  char buffer[4096];
  size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, got);
  // fread gives 0 both at the end and on an error; ferror tells them apart, and it needs the file
  // still open.
  const bool read = !std::ferror(file);
  std::fclose(file);
  return read;
}

bool Write(const std::string& path, std::string_view text, const char* what) {
  uint32_t error = 0;
  const FileReplace::Outcome outcome = FileReplace::Write(path, ".new", text, error);
  if (outcome == FileReplace::Outcome::Written) return true;
  if (outcome == FileReplace::Outcome::Taken) {
    // No call failed: there is no error of the system's to give.
    Log::Print("%s could not be saved to %s: %s", what, path.c_str(), FileReplace::EveryNameTaken(path, ".new").c_str());
  } else {
    Log::Print("%s could not be saved to %s (%lu)", what, path.c_str(), static_cast<unsigned long>(error));
  }
  return false;
}

}  // namespace TrainerFiles

namespace Words {

std::string Quote(std::string_view label) {
  std::string quoted = "\"";
  for (const char c : label) {
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  quoted += '"';
  return quoted;
}

std::string Float(float value) {
  char text[32];
  const std::to_chars_result result = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 9);
  // to_chars writes no terminating zero, so the length comes from result.ptr.
  return std::string(text, result.ptr);
}

}  // namespace Words
