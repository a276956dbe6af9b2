// Private-profile files with the Win32 calls' rules. The rules were checked line by line
// against the real calls (tests/win/IniWinTest.cpp runs the same files through both).
//
// The calls parse a file as UTF-16 and hand names and values over in the ANSI code page; we
// parse its text in the ANSI code page. For an ANSI file that is the file's own bytes; a
// UTF-16 file's characters are converted one by one (Platform::ToAnsi), remembering where
// each came from, so that a write changes the UTF-16 text in place and loses no character
// the code page lacks.
//
// Index
//   [SECTION] Characters and trimming
//   [SECTION] The file: reading, decoding and writing back
//   [SECTION] Lines and sections
//   [SECTION] Reading
//   [SECTION] Writing
//   [SECTION] Numbers
#include "data/Ini.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <limits>
#include <map>
#include <string_view>

#include "host/Platform.h"
#include "host/Text.h"

namespace Ini {
namespace {

// [SECTION] Characters and trimming
// The profile calls also treat Ctrl+Z, the old end-of-file mark, as white space.
constexpr std::string_view kLineSpace = " \t\n\v\f\r\x1a";

std::string_view TrimLine(std::string_view text) { return Text::Trim(text, kLineSpace); }

// The calls keep names and values as C strings: a NUL byte ends them.
std::string_view UpToNul(std::string_view text) { return text.substr(0, text.find('\0')); }

// A section or key name as a caller asks for it: as the calls read their arguments.
std::string_view Asked(const std::string& name) { return TrimLine(UpToNul(name)); }

}  // namespace

// [SECTION] The file: reading, decoding and writing back
// The file's text and its lines are Ini's, not the anonymous namespace's: Parsed, which Ini.h
// names, holds them.
enum class Encoding { Bytes, Utf8Mark, Utf16Le, Utf16Be };

struct FileText {
  Encoding encoding = Encoding::Bytes;
  std::string bytes;  // the text as the "A" calls see it: ANSI code page
  // UTF-16 files: the file's own text without its mark, and for each byte of bytes (and
  // one past the last) the unit it came from.
  std::u16string units;
  std::vector<size_t> unitOf;
};

namespace {

bool IsUtf16(const FileText& text) { return text.encoding == Encoding::Utf16Le || text.encoding == Encoding::Utf16Be; }

void DecodeUtf16(const std::string& raw, FileText& out) {
  const bool little = out.encoding == Encoding::Utf16Le;
  // A last odd byte is read as a unit of its own, its other half 0.
  for (size_t i = 2; i < raw.size(); i += 2) {
    const unsigned first = static_cast<unsigned char>(raw[i]);
    const unsigned second = i + 1 < raw.size() ? static_cast<unsigned char>(raw[i + 1]) : 0u;
    out.units += static_cast<char16_t>(little ? first | second << 8 : first << 8 | second);
  }
  const std::u16string& units = out.units;
  out.bytes.reserve(units.size());
  out.unitOf.reserve(units.size() + 1);
  for (size_t i = 0; i < units.size();) {
    // A surrogate pair is one character.
    const bool pair = units[i] >= 0xD800 && units[i] < 0xDC00 && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
                      units[i + 1] < 0xE000;
    const size_t count = pair ? 2 : 1;
    if (units[i] < 0x80) {
      out.bytes += static_cast<char>(units[i]);  // ASCII is itself in every ANSI code page
    } else {
      out.bytes += Platform::ToAnsi(std::u16string_view(units).substr(i, count));
    }
    out.unitOf.resize(out.bytes.size(), i);
    i += count;
  }
  out.unitOf.push_back(units.size());
}

// Room kept past a file's text and its list of lines when it is read, so that what a start
// adds to a big file (a few keys, whole default sections) is made where the file lies.
constexpr size_t kRoomForText = 64 << 10;
constexpr size_t kRoomForLines = 1024;

enum class Load { Read, Missing, Unreadable };

Load ReadFileText(const std::string& path, FileText& out) {
  FILE* file = Platform::OpenFile(path, "rb");
  if (!file) return Platform::FileExists(path) ? Load::Unreadable : Load::Missing;
  // The whole file in one read, as its size tells, then whatever lies past that (it grew):
  // a big file read in chunks into a growing string would be copied, and its memory touched
  // afresh, at each growth.
  std::string raw;
  uint64_t size = 0;
  if (Platform::FileSize(path, size) && size > 0 && size < raw.max_size() / 2) {
    raw.reserve(static_cast<size_t>(size) + kRoomForText);
    raw.resize(static_cast<size_t>(size));
    raw.resize(std::fread(raw.data(), 1, raw.size(), file));
  }
  char chunk[8192];
  size_t got = 0;
  while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) raw.append(chunk, got);
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed) return Load::Unreadable;

  out = FileText{};
  if (raw.starts_with("\xFF\xFE")) {
    out.encoding = Encoding::Utf16Le;
    DecodeUtf16(raw, out);
  } else if (raw.starts_with("\xFE\xFF")) {
    out.encoding = Encoding::Utf16Be;
    DecodeUtf16(raw, out);
  } else if (raw.starts_with("\xEF\xBB\xBF")) {
    out.encoding = Encoding::Utf8Mark;
    raw.erase(0, 3);
    out.bytes = std::move(raw);
  } else {
    out.bytes = std::move(raw);
  }
  return Load::Read;
}

// Replaces bytes [begin, end) of the text, which lie between whole characters, with what (in
// the ANSI code page), and a UTF-16 file's units with the same characters.
void Replace(FileText& text, size_t begin, size_t end, const std::string& what) {
  if (IsUtf16(text)) {
    const size_t from = text.unitOf[begin];
    text.units.replace(from, text.unitOf[end] - from, Platform::FromAnsi(what));
  }
  text.bytes.replace(begin, end - begin, what);
}

std::string Encode(const FileText& text) {
  switch (text.encoding) {
    case Encoding::Utf8Mark:
      return "\xEF\xBB\xBF" + text.bytes;
    case Encoding::Utf16Le:
    case Encoding::Utf16Be: {
      const bool little = text.encoding == Encoding::Utf16Le;
      std::string raw = little ? "\xFF\xFE" : "\xFE\xFF";
      raw.reserve(2 + 2 * text.units.size());
      for (const char16_t unit : text.units) {
        const char low = static_cast<char>(unit & 0xFF), high = static_cast<char>(unit >> 8);
        raw += little ? low : high;
        raw += little ? high : low;
      }
      return raw;
    }
    case Encoding::Bytes:
      break;
  }
  return text.bytes;
}

// The new file is written beside the old one and then replaces it, so that a failed or
// interrupted write never leaves the player with half a settings file.
bool SaveFileText(const std::string& path, const FileText& text) {
  // A file in the code page's bytes is written from its text as it stands, without a copy.
  const std::string_view mark = text.encoding == Encoding::Utf8Mark ? "\xEF\xBB\xBF" : "";
  const std::string encoded = IsUtf16(text) ? Encode(text) : std::string();
  const std::string& raw = IsUtf16(text) ? encoded : text.bytes;
  const std::string temporary = path + ".new";
  FILE* file = Platform::OpenFile(temporary, "wb");
  if (!file) return false;
  bool ok = std::fwrite(mark.data(), 1, mark.size(), file) == mark.size();
  ok = std::fwrite(raw.data(), 1, raw.size(), file) == raw.size() && ok;
  ok = std::fclose(file) == 0 && ok;
  if (ok && Platform::MoveReplace(temporary, path)) return true;
  Platform::RemoveFile(temporary);
  return false;
}

// The break the file's lines end in, by its first one (CR LF when it has none yet): what we
// add reads the same to any editor the player opens the file with.
std::string LineBreakOf(const std::string& bytes) {
  const size_t at = bytes.find_first_of("\r\n");
  if (at == std::string::npos) return "\r\n";
  if (bytes[at] == '\n') return "\n";
  return bytes.compare(at, 2, "\r\n") == 0 ? "\r\n" : "\r";
}

}  // namespace

// [SECTION] Lines and sections
enum class LineKind : uint8_t { Blank, Comment, Header, Entry };

// The small fields last, packed: a big file has hundreds of thousands of lines.
struct Line {
  size_t begin = 0, end = 0;  // the text of the line without its break
  size_t next = 0;            // where the next line starts
  std::string_view name;      // the section's or the key's name
  std::string_view value;
  LineKind kind = LineKind::Blank;
  bool broken = false;  // the line ends in a break (the file's last line may not)
  bool hasValue = false;
};

struct Section {
  std::string_view name;
  bool headed = false;  // false for the lines before the first header
  size_t header = 0;    // its header's line
  size_t first = 0;     // its first line after the header
  size_t last = 0;      // one past its last line
};

struct Document {
  std::vector<Line> lines;
  std::vector<Section> sections;  // sections[0] holds the lines before the first header
};

namespace {

// CR LF, a lone LF and a lone CR each end a line, wherever they stand, as in the profile
// calls (which read files with old Mac line ends, and files edited on several systems).
// Parses into doc, whose lists are emptied first and keep the memory they hold.
void ParseInto(const std::string& bytes, Document& doc) {
  doc.lines.clear();
  doc.sections.clear();
  doc.sections.push_back(Section{});
  // As many lines as the file has LF (or, without any, CR) breaks, one more, and room for the
  // lines a start may add: reserved at once, as a big file's list would otherwise be copied
  // at each growth.
  const auto count = [&](char c) {
    size_t n = 0;
    for (size_t at = bytes.find(c); at != std::string::npos; at = bytes.find(c, at + 1)) ++n;
    return n;
  };
  size_t breaks = count('\n');
  if (breaks == 0) breaks = count('\r');
  doc.lines.reserve(breaks + 1 + kRoomForLines);
  // The next CR and the next LF, each looked for again only once passed: a search for
  // either at every line would test every byte against both, one call a byte.
  size_t nextCr = bytes.find('\r'), nextLf = bytes.find('\n');
  size_t pos = 0;
  while (pos < bytes.size()) {
    Line line;
    if (nextCr < pos) nextCr = bytes.find('\r', pos);
    if (nextLf < pos) nextLf = bytes.find('\n', pos);
    const size_t brk = std::min(nextCr, nextLf);
    line.begin = pos;
    line.end = brk == std::string::npos ? bytes.size() : brk;
    line.broken = brk != std::string::npos;
    line.next = !line.broken ? bytes.size() : bytes.compare(brk, 2, "\r\n") == 0 ? brk + 2 : brk + 1;
    const std::string_view text = TrimLine(std::string_view(bytes).substr(pos, line.end - pos));
    pos = line.next;

    if (text.empty()) {
      line.kind = LineKind::Blank;
    } else if (text[0] == '[' && text.rfind(']') != std::string_view::npos) {
      line.kind = LineKind::Header;
      line.name = UpToNul(TrimLine(text.substr(1, text.rfind(']') - 1)));
    } else if (text[0] == ';') {
      line.kind = LineKind::Comment;
    } else {
      line.kind = LineKind::Entry;
      const size_t equals = text.find('=');
      if (equals == std::string_view::npos) {
        line.name = UpToNul(text);
      } else {
        line.name = UpToNul(TrimLine(text.substr(0, equals)));
        line.value = UpToNul(TrimLine(text.substr(equals + 1)));
        line.hasValue = true;
      }
    }
    if (line.kind == LineKind::Header) {
      doc.sections.back().last = doc.lines.size();
      Section section;
      section.name = line.name;
      section.headed = true;
      section.header = doc.lines.size();
      section.first = section.header + 1;
      doc.sections.push_back(section);
    }
    doc.lines.push_back(line);
  }
  doc.sections.back().last = doc.lines.size();
}

Document Parse(const std::string& bytes) {
  Document doc;
  ParseInto(bytes, doc);
  return doc;
}

const Section* FindSection(const Document& doc, std::string_view name) {
  for (const Section& section : doc.sections) {
    if (Text::EqualsNoCase(section.name, name)) return &section;
  }
  return nullptr;
}

const Line* FindKey(const Document& doc, const Section& section, std::string_view key) {
  for (size_t i = section.first; i < section.last; ++i) {
    const Line& line = doc.lines[i];
    if (line.kind == LineKind::Entry && Text::EqualsNoCase(line.name, key)) return &line;
  }
  return nullptr;
}

// Whether GetPrivateProfileSectionA lists the line, afterNameless telling whether the nearest
// entry or note above it is a nameless entry ("=1"), and set for the next line. The call drops
// a nameless entry right after another, and never lists a line that a NUL empties before any
// "=": it has no name and no value, yet it counts as nameless for the entry after it.
bool Listed(const Line& line, bool& afterNameless) {
  if (line.kind == LineKind::Comment) afterNameless = false;
  if (line.kind != LineKind::Entry) return false;
  const bool nameless = line.name.empty();
  const bool dropped = nameless && (afterNameless || !line.hasValue);
  afterNameless = nameless;
  return !dropped;
}

bool ListsAnEntry(const Document& doc, size_t first, size_t last, bool afterNameless) {
  for (size_t i = first; i < last; ++i) {
    if (Listed(doc.lines[i], afterNameless)) return true;
  }
  return false;
}

// The value as the profile calls copy it into a buffer of size bytes: one pair of matching
// quotes is dropped, and (a quirk kept for fidelity) when the text only just fits, the
// closing quote's removal takes the last character that did fit instead.
std::string CopyEntry(std::string_view value, size_t size) {
  char quote = 0;
  if (value.size() > 1 && (value[0] == '"' || value[0] == '\'') && value.back() == value[0]) {
    quote = value[0];
    value.remove_prefix(1);
  }
  std::string out(value.substr(0, size - 1));
  if (quote && size >= value.size() && !out.empty()) out.pop_back();
  return out;
}

}  // namespace

// The file's text and its lines, parsed once. The lines' names and values are views into
// the text, which never moves: a Parsed is made in place and only ever shared.
struct Parsed {
  FileText text;
  Document doc;
};

// [SECTION] Reading
File ReadFile(const std::string& path) {
  File file;
  file.path = path;
  auto parsed = std::make_shared<Parsed>();
  // A missing or unreadable file reads as empty, as the profile calls read it.
  const Load load = ReadFileText(path, parsed->text);
  if (load != Load::Read) {
    file.unreadable = load == Load::Unreadable;
    return file;
  }
  parsed->doc = Parse(parsed->text.bytes);
  file.parsed = std::move(parsed);
  return file;
}

namespace {

const Section* FindIn(const File& file, const std::string& section) {
  return file.parsed ? FindSection(file.parsed->doc, Asked(section)) : nullptr;
}

}  // namespace

std::string ReadRaw(const File& file, const std::string& section, const std::string& key, const std::string& def,
                    size_t bufferSize) {
  if (bufferSize == 0) return {};
  // Trailing blanks of the default are dropped, though never its first character.
  std::string fallback(UpToNul(def));
  while (fallback.size() > 1 && fallback.back() == ' ') fallback.pop_back();

  const Line* line = nullptr;
  if (const Section* found = FindIn(file, section)) line = FindKey(file.parsed->doc, *found, Asked(key));
  return CopyEntry(line && line->hasValue ? line->value : std::string_view(fallback), bufferSize);
}

std::string ReadString(const File& file, const std::string& section, const std::string& key, const std::string& def) {
  return std::string(Text::Trim(ReadRaw(file, section, key, def, 512), Text::kBlanks));
}

Pairs ReadSection(const File& file, const std::string& section, bool* cut) {
  Pairs pairs;
  if (cut) *cut = false;
  const Section* found = FindIn(file, section);
  if (!found) return pairs;
  const Document& doc = file.parsed->doc;

  // The strings GetPrivateProfileSectionA would put into its 65,536-byte buffer: a long
  // section is cut where the buffer ends, just as the call cuts it.
  std::vector<std::string> strings;
  size_t room = kSectionBuffer;
  bool afterNameless = false;
  bool shortened = false;  // something the section lists did not reach the buffer whole
  for (size_t i = found->first; i < found->last; ++i) {
    const Line& line = doc.lines[i];
    if (!Listed(line, afterNameless)) continue;
    // Two bytes hold no more than an empty string and the list's end: nothing of the line fits.
    if (room <= 2) {
      shortened = true;
      break;
    }
    if (line.name.size() > room - 2) shortened = true;
    std::string item(line.name.substr(0, room - 2));
    room -= item.size() + 1;
    if (room < 2) {
      strings.push_back(std::move(item));
      shortened = shortened || line.hasValue || ListsAnEntry(doc, i + 1, found->last, afterNameless);
      break;
    }
    if (line.hasValue) {
      if (line.value.size() > room - 2) shortened = true;
      const std::string_view value = line.value.substr(0, room - 2);
      room -= value.size() + 1;
      item += '=';
      item += value;
    }
    strings.push_back(std::move(item));
  }
  if (cut) *cut = shortened;
  for (const std::string& item : strings) {
    if (item.empty() || item[0] == ';') continue;
    const size_t equals = item.find('=');
    if (equals == std::string::npos) continue;
    const std::string_view view(item);
    pairs.emplace_back(Text::Trim(view.substr(0, equals)), Text::Trim(view.substr(equals + 1)));
  }
  return pairs;
}

std::vector<std::string> SectionNames(const File& file) {
  std::vector<std::string> names;
  if (!file.parsed) return names;
  for (const Section& section : file.parsed->doc.sections) {
    if (section.headed && !section.name.empty()) names.emplace_back(section.name);
  }
  return names;
}

bool HasSection(const File& file, const std::string& section) {
  const Section* found = FindIn(file, section);
  return found && found->headed;
}

bool SectionHasEntries(const File& file, const std::string& section) {
  const Section* found = FindIn(file, section);
  return found && ListsAnEntry(file.parsed->doc, found->first, found->last, false);
}

bool HasKey(const File& file, const std::string& section, const std::string& key) {
  const Section* found = FindIn(file, section);
  return found && FindKey(file.parsed->doc, *found, Asked(key));
}

// Each of these reads the file afresh.
std::string ReadRaw(const std::string& path, const std::string& section, const std::string& key,
                    const std::string& def, size_t bufferSize) {
  return ReadRaw(ReadFile(path), section, key, def, bufferSize);
}

std::string ReadString(const std::string& path, const std::string& section, const std::string& key,
                       const std::string& def) {
  return ReadString(ReadFile(path), section, key, def);
}

Pairs ReadSection(const std::string& path, const std::string& section) { return ReadSection(ReadFile(path), section); }

std::vector<std::string> SectionNames(const std::string& path) { return SectionNames(ReadFile(path)); }

bool HasSection(const std::string& path, const std::string& section) { return HasSection(ReadFile(path), section); }

bool SectionHasEntries(const std::string& path, const std::string& section) {
  return SectionHasEntries(ReadFile(path), section);
}

bool HasKey(const std::string& path, const std::string& section, const std::string& key) {
  return HasKey(ReadFile(path), section, key);
}

// [SECTION] Writing
namespace {

struct AddedKey {
  std::string key, value;
};

struct AddedSection {
  std::string name;
  std::vector<AddedKey> keys;
};

// A key set twice is written once, with the later value, where it was first written.
void SetAddedKey(std::vector<AddedKey>& keys, const std::string& key, const std::string& value) {
  for (AddedKey& added : keys) {
    if (Text::EqualsNoCase(added.key, key)) {
      added.value = value;
      return;
    }
  }
  keys.push_back({key, value});
}

struct Edit {
  size_t begin = 0, end = 0;  // the bytes replaced; begin == end for an insertion
  std::string text;
};

// The edits that write the settings and add appended, as WriteString and AppendText write
// them one after another, in the text's order; doc is the text's own. Each change is placed
// by the lines of the text as read: a key the file has is replaced on its line; a key its
// section lacks goes after the section's last line that is not blank, after the keys added
// there before it; a section the file lacks goes at its end, in the order first asked for,
// and what is appended after everything.
std::vector<Edit> EditsFor(const std::string& bytes, const Document& doc, const std::vector<Setting>& settings,
                           const std::string& appended) {
  const std::string brk = LineBreakOf(bytes);
  std::map<size_t, std::string> values;           // by line: a key the file has, its new value
  std::map<size_t, std::vector<AddedKey>> added;  // by section: keys it lacks
  std::vector<AddedSection> sections;             // sections the file lacks
  for (const Setting& setting : settings) {
    const std::string sectionName(Asked(setting.section));
    const std::string keyName(Asked(setting.key));
    const std::string value(UpToNul(setting.value));
    if (const Section* found = FindSection(doc, sectionName)) {
      if (const Line* line = FindKey(doc, *found, keyName)) {
        values[static_cast<size_t>(line - doc.lines.data())] = value;
      } else {
        SetAddedKey(added[static_cast<size_t>(found - doc.sections.data())], keyName, value);
      }
      continue;
    }
    auto section = std::find_if(sections.begin(), sections.end(),
                                [&](const AddedSection& s) { return Text::EqualsNoCase(s.name, sectionName); });
    if (section == sections.end()) section = sections.insert(sections.end(), AddedSection{sectionName, {}});
    SetAddedKey(section->keys, keyName, value);
  }

  std::vector<Edit> edits;
  for (const auto& [index, value] : values) {
    const Line& line = doc.lines[index];
    // The key keeps the spelling the file gave it.
    edits.push_back({line.begin, line.end, std::string(line.name) + "=" + value});
  }
  std::string atEnd;  // what goes after the file's last byte
  for (const auto& [index, keys] : added) {
    const Section& section = doc.sections[index];
    // After the section's last line that is not blank, so that the blank lines that part it
    // from the next section stay where they are.
    size_t after = section.headed ? section.header : std::string::npos;
    for (size_t i = section.first; i < section.last; ++i) {
      if (doc.lines[i].kind != LineKind::Blank) after = i;
    }
    std::string text;
    for (const AddedKey& key : keys) text += key.key + "=" + key.value + brk;
    size_t at = 0;
    if (after != std::string::npos) {
      const Line& line = doc.lines[after];
      at = line.next;
      if (!line.broken) text = brk + text;
    }
    if (at == bytes.size()) {
      atEnd += text;
    } else {
      edits.push_back({at, at, text});
    }
  }
  if (!sections.empty()) {
    const bool ended = bytes.empty() || bytes.back() == '\n' || bytes.back() == '\r' || !atEnd.empty();
    if (!ended) atEnd += brk;
    for (const AddedSection& section : sections) {
      atEnd += "[" + section.name + "]" + brk;
      for (const AddedKey& key : section.keys) atEnd += key.key + "=" + key.value + brk;
    }
  }
  for (const char c : appended) {
    if (c == '\n') {
      atEnd += brk;
    } else {
      atEnd += c;
    }
  }
  if (!atEnd.empty()) edits.push_back({bytes.size(), bytes.size(), atEnd});
  // At one place an insertion comes before the line replaced there.
  std::sort(edits.begin(), edits.end(),
            [](const Edit& a, const Edit& b) { return a.begin != b.begin ? a.begin < b.begin : a.end < b.end; });
  return edits;
}

// The text with the edits made, in a copy: the old text's bytes are copied once around the
// edits. A UTF-16 file's units change with its text, from the last edit to the first so that
// each one's place still holds when it is made; its map from text to units is then made anew.
FileText EditedCopy(const FileText& original, const std::vector<Edit>& edits) {
  FileText text;
  text.encoding = original.encoding;
  if (IsUtf16(original)) {
    FileText changed = original;
    for (auto edit = edits.rbegin(); edit != edits.rend(); ++edit) Replace(changed, edit->begin, edit->end, edit->text);
    DecodeUtf16(Encode(changed), text);
    return text;
  }
  const std::string& bytes = original.bytes;
  size_t size = bytes.size();
  for (const Edit& edit : edits) size += edit.text.size() - (edit.end - edit.begin);
  text.bytes.reserve(size);
  size_t at = 0;
  for (const Edit& edit : edits) {
    text.bytes.append(bytes, at, edit.begin - at);
    text.bytes += edit.text;
    at = edit.end;
  }
  text.bytes.append(bytes, at, std::string::npos);
  return text;
}

// At most this many edits are made where the text lies: each moves the text after it.
constexpr size_t kMostEditsInPlace = 8;

}  // namespace

File Changed(File file, const std::vector<Setting>& settings, const std::string& appended) {
  if (file.unreadable || (settings.empty() && appended.empty())) return file;
  if (!file.parsed) {
    auto parsed = std::make_shared<Parsed>();
    ParseInto(parsed->text.bytes, parsed->doc);
    parsed->text = EditedCopy(parsed->text, EditsFor(parsed->text.bytes, parsed->doc, settings, appended));
    ParseInto(parsed->text.bytes, parsed->doc);
    file.parsed = std::move(parsed);
    return file;
  }
  std::vector<Edit> edits = EditsFor(file.parsed->text.bytes, file.parsed->doc, settings, appended);
  if (file.parsed.use_count() == 1 && !IsUtf16(file.parsed->text) && edits.size() <= kMostEditsInPlace) {
    // Nothing else holds this parse (the file was handed over): its text is changed where it
    // lies, from the last edit to the first, and parsed again into the same list of lines, so
    // that a big file's memory is used again rather than taken anew. Every Parsed is made
    // without const (make_shared below and in ReadFile); a File only shows it as const.
    Parsed& own = *std::const_pointer_cast<Parsed>(file.parsed);
    for (auto edit = edits.rbegin(); edit != edits.rend(); ++edit) {
      own.text.bytes.replace(edit->begin, edit->end - edit->begin, edit->text);
    }
    ParseInto(own.text.bytes, own.doc);
    return file;
  }
  auto parsed = std::make_shared<Parsed>();
  parsed->text = EditedCopy(file.parsed->text, edits);
  ParseInto(parsed->text.bytes, parsed->doc);
  file.parsed = std::move(parsed);
  return file;
}

bool Save(const File& file) {
  if (file.unreadable) return false;
  if (!file.parsed) return SaveFileText(file.path, FileText{});
  return SaveFileText(file.path, file.parsed->text);
}

bool WriteString(const std::string& path, const std::string& section, const std::string& key,
                 const std::string& value) {
  return Save(Changed(ReadFile(path), {{section, key, value}}));
}

bool AppendText(const std::string& path, const std::string& text) { return Save(Changed(ReadFile(path), {}, text)); }

// [SECTION] Numbers
namespace {

int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  return 99;
}

// The common part of strtol and strtoul: the magnitude, capped just above limit.
struct Scanned {
  uint64_t magnitude = 0;
  bool negative = false;
  bool overflow = false;
  bool any = false;
  const char* end = nullptr;
};

Scanned ScanInteger(const char* text, int base, uint64_t limit) {
  Scanned out;
  out.end = text;
  if (!text || base < 0 || base == 1 || base > 36) return out;
  const char* p = text;
  while (Text::IsSpace(*p)) ++p;
  if (*p == '+' || *p == '-') out.negative = *p++ == '-';
  // As in the Windows C library, "0x" is taken as the prefix even when no hex digit
  // follows it; the text then holds no number at all.
  const bool hexPrefix = p[0] == '0' && (p[1] == 'x' || p[1] == 'X');
  if (base == 0) base = hexPrefix ? 16 : p[0] == '0' ? 8 : 10;
  if (base == 16 && hexPrefix) p += 2;
  for (; DigitValue(*p) < base; ++p) {
    out.any = true;
    if (!out.overflow) {
      out.magnitude = out.magnitude * static_cast<uint64_t>(base) + static_cast<uint64_t>(DigitValue(*p));
      if (out.magnitude > limit) out.overflow = true;
    }
  }
  if (out.any) out.end = p;
  return out;
}

// Whether a number that does not fit a double was too large (rather than too small): its
// first significant digit's place, counted from the decimal (or binary, for hex) point.
bool TooLarge(const char* begin, const char* end, bool hex) {
  long long place = 0;
  bool significant = false, point = false;
  const char* p = begin;
  for (; p < end; ++p) {
    if (*p == '.') {
      point = true;
    } else if (DigitValue(*p) < (hex ? 16 : 10)) {
      if (*p != '0') significant = true;
      if (!point && significant) place += hex ? 4 : 1;
      if (point && !significant) place -= hex ? 4 : 1;
    } else {
      break;
    }
  }
  if (p < end && (*p == (hex ? 'p' : 'e') || *p == (hex ? 'P' : 'E'))) {
    const long long exponent = ToInt32(p + 1, 10);
    place += exponent;
  }
  return place > 0;
}

}  // namespace

int32_t ToInt32(const char* text, int base, const char** end) {
  const Scanned s = ScanInteger(text, base, uint64_t{1} << 31);
  if (end) *end = s.end;
  if (s.negative) return s.overflow || s.magnitude > (uint64_t{1} << 31) ? std::numeric_limits<int32_t>::min()
                                                                          : static_cast<int32_t>(0 - s.magnitude);
  return s.overflow || s.magnitude > 0x7FFFFFFFu ? std::numeric_limits<int32_t>::max()
                                                 : static_cast<int32_t>(s.magnitude);
}

uint32_t ToUnsigned32(const char* text, int base, const char** end) {
  const Scanned s = ScanInteger(text, base, 0xFFFFFFFFu);
  if (end) *end = s.end;
  // The Windows C library negates even the overflow value: "-99999999999" gives 1.
  const uint32_t magnitude = s.overflow ? 0xFFFFFFFFu : static_cast<uint32_t>(s.magnitude);
  return s.negative ? 0u - magnitude : magnitude;
}

double ToDouble(const char* text, const char** end) {
  if (end) *end = text;
  if (!text) return 0.0;
  const char* p = text;
  while (Text::IsSpace(*p)) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  if (*p == '+' || *p == '-') return 0.0;

  const char* stop = p;
  while (*stop) ++stop;
  double value = 0.0;
  std::from_chars_result result{};
  bool hex = false;
  if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && p[2] != '-' && p[2] != '+') {
    result = std::from_chars(p + 2, stop, value, std::chars_format::hex);
    if (result.ec == std::errc::invalid_argument) {
      result = {p + 1, std::errc{}};  // only the "0" is a number
      value = 0.0;
    } else {
      hex = true;
    }
  } else {
    result = std::from_chars(p, stop, value, std::chars_format::general);
    if (result.ec == std::errc::invalid_argument) return 0.0;
  }
  if (result.ec == std::errc::result_out_of_range) {
    value = TooLarge(hex ? p + 2 : p, result.ptr, hex) ? std::numeric_limits<double>::infinity() : 0.0;
  }
  if (end) *end = result.ptr;
  return negative ? -value : value;
}

}  // namespace Ini
