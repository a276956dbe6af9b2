// Index
//   [SECTION] The record and its file's path
//   [SECTION] Loading
//   [SECTION] Saving
//   [SECTION] Contacts
//   [SECTION] The file's format
#include "data/PhoneStore.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <random>
#include <string_view>

#include "data/FileReplace.h"
#include "host/GameState.h"
#include "host/Log.h"
#include "host/Platform.h"
#include "host/Text.h"

namespace {

constexpr const char* kFileName = "ostrelle-phone.dat";

// A new phone's number: 160000 to 169998.
constexpr uint32_t kFirstNumber = 160000;
constexpr uint32_t kNumberSpread = 9998;

std::string NewNumber() {
  uint32_t draw = 0;
  // random_device may throw where the system has no source; the game must not see that.
  try {
    std::random_device device;
    draw = std::uniform_int_distribution<uint32_t>(0, kNumberSpread)(device);
  } catch (...) {
    draw = Platform::TickCount() % (kNumberSpread + 1);
  }
  return std::to_string(kFirstNumber + draw);
}

bool IsFlagSet(const std::string& field) { return field == "1"; }

// Everything in the file, or false when reading failed part-way.
bool ReadWhole(FILE* file, std::string& text) {
  char buffer[4096];
  size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, got);
  return !std::ferror(file);
}

// One line by the keyword table; false for a line that is skipped: an unknown keyword, or
// too few fields for its keyword. Extra fields are not read (nor written back, so such a
// line sets the file aside).
bool ApplyLine(PhoneStore& store, const std::vector<std::string>& fields) {
  const std::string& keyword = fields[0];
  const size_t count = fields.size();
  if (keyword == "number") {
    if (count < 2) return false;
    store.number = fields[1];
  } else if (keyword == "wallpaper") {
    if (count < 2) return false;
    store.wallpaper = std::clamp(PhoneStore::ParseInt(fields[1], 3), 0, 26);
  } else if (keyword == "unlock") {
    if (count < 2) return false;
    store.unlock = IsFlagSet(fields[1]);
  } else if (keyword == "power") {
    if (count < 2) return false;
    store.power = IsFlagSet(fields[1]);
  } else if (keyword == "volume") {
    if (count < 2) return false;
    store.volume = std::clamp(PhoneStore::ParseInt(fields[1], 7), 0, 10);
  } else if (keyword == "silent") {
    if (count < 2) return false;
    store.silent = IsFlagSet(fields[1]);
  } else if (keyword == "contact") {
    if (count < 3) return false;
    store.contacts.push_back({fields[1], fields[2], count >= 4 ? fields[3] : std::string()});
  } else if (keyword == "message") {
    if (count < 9) return false;
    TextMessage message;
    message.number = fields[1];
    message.outgoing = IsFlagSet(fields[2]);
    message.delivered = IsFlagSet(fields[3]);
    message.read = IsFlagSet(fields[4]);
    message.stamp = PhoneStore::ParseStamp(fields, 5);
    message.text = fields[8];
    store.messages.push_back(std::move(message));
  } else if (keyword == "store") {
    if (count < 3) return false;
    store.values[fields[1]] = fields[2];
  } else if (keyword == "recent") {
    if (count < 6) return false;
    store.recentCalls.push_back({fields[1], IsFlagSet(fields[2]), PhoneStore::ParseStamp(fields, 3)});
  } else {
    return false;
  }
  return true;
}

// The file's lines as the phone reads them. A UTF-8 byte-order mark (what Notepad writes as
// "UTF-8") is no part of the first line. The phone ends every line with LF and may keep a raw
// CR inside a field, so in a file with an LF anywhere only LF ends a line, a CR before it
// being the other half of a Windows line end; a file without any LF comes from an editor that
// ends its lines with a lone CR, as old Mac editors do.
struct FileLines {
  std::vector<std::string_view> lines;  // without their line ends; empty ones too
  // The last line has no line end. The phone ends its last line too, so the file was cut
  // there, perhaps inside a field: that line is read, but not as a whole one.
  bool cut = false;
};

FileLines SplitFile(std::string_view text) {
  constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
  if (text.starts_with(kUtf8Mark)) text.remove_prefix(kUtf8Mark.size());
  const char lineEnd = text.find('\n') != std::string_view::npos ? '\n' : '\r';
  FileLines file;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find(lineEnd, start);
    if (end == std::string_view::npos) {
      end = text.size();
      file.cut = true;
    }
    std::string_view line = text.substr(start, end - start);
    if (lineEnd == '\n' && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    file.lines.push_back(line);
    start = end + 1;
  }
  return file;
}

// How many of the file's lines the phone would not write back byte for byte: the lines it
// skips, and the lines it reads but would write otherwise (extra fields, a value that does
// not parse or is out of its range, a second line for one key or switch, an escape it writes
// another way), and a last line cut short. written is the file the phone would write.
uint32_t LinesNotWrittenBack(const FileLines& file, std::string_view written) {
  uint32_t count = 0;
  std::vector<std::string_view> theirs;
  for (size_t i = 0; i < file.lines.size(); ++i) {
    if (file.cut && i + 1 == file.lines.size()) {
      ++count;
    } else if (!file.lines[i].empty()) {
      theirs.push_back(file.lines[i]);
    }
  }
  std::vector<std::string_view> ours;
  for (size_t start = 0; start < written.size();) {
    const size_t end = written.find('\n', start);
    ours.push_back(written.substr(start, end - start));
    start = end + 1;
  }
  // Each of our lines answers for one of theirs: two lines alike need two alike.
  std::sort(theirs.begin(), theirs.end());
  std::sort(ours.begin(), ours.end());
  auto our = ours.begin();
  for (std::string_view line : theirs) {
    while (our != ours.end() && *our < line) ++our;
    if (our != ours.end() && *our == line) {
      ++our;
    } else {
      ++count;
    }
  }
  return count;
}

// The file as the phone writes it (below).
std::string FileText(const PhoneStore& store);

// The name the data file is kept under when it was not read whole: beside it, numbered,
// before its extension ("ostrelle-phone.unreadable-2.dat").
constexpr const char* kKeptWord = ".unreadable-";
constexpr uint32_t kMostKeptCopies = 999;

// Applies the text of a file that opened and was read whole; sets the file aside when the
// phone would not write all of it back.
StoreLoad ApplyFile(PhoneStore& store, const std::string& text) {
  const std::string& path = store.path;
  if (text.empty()) {
    // Nothing in it to lose, and nothing to keep.
    Log::Print("phone: %s is empty - the phone starts fresh", path.c_str());
    return StoreLoad::Read;
  }
  const FileLines file = SplitFile(text);
  uint32_t applied = 0;
  for (std::string_view line : file.lines) {
    if (!line.empty() && ApplyLine(store, PhoneStore::SplitLine(std::string(line)))) ++applied;
  }
  // An empty number is no number: it is written back as read, until the new one is given.
  const uint32_t notWritten = LinesNotWrittenBack(file, FileText(store));
  if (notWritten == 0) {
    // Every line will be written back as it stands: whatever replaces the file (a number
    // given to a file without one, the next change) holds all of it.
    Log::Print("phone: loaded %u contacts, %u messages, %u recent calls", static_cast<unsigned>(store.contacts.size()),
               static_cast<unsigned>(store.messages.size()), static_cast<unsigned>(store.recentCalls.size()));
    return StoreLoad::Read;
  }

  // A file with lines the phone does not write back as they stand (an editor saved it as
  // UTF-16, it was cut short, another program or a later version wrote into it) is the
  // player's all the same: it is moved aside whole before anything is written over it,
  // never onto a copy kept earlier.
  for (uint32_t copy = 1; copy <= kMostKeptCopies; ++copy) {
    const std::string kept = PhoneStore::KeptPath(path, copy);
    const Platform::MoveResult moved = Platform::MoveNoReplace(path, kept);
    if (moved == Platform::MoveResult::TargetExists) continue;
    if (moved == Platform::MoveResult::Failed) {
      const unsigned long error = Platform::LastError();
      Log::Print("phone: cannot keep %s as %s (%lu) - the phone saves nothing this session; the file is kept",
                 path.c_str(), kept.c_str(), error);
      return StoreLoad::Unreadable;
    }
    if (applied == 0) {
      Log::Print("phone: %s holds nothing the phone reads - kept as %s; the phone starts fresh", path.c_str(),
                 kept.c_str());
      return StoreLoad::SetAside;
    }
    Log::Print("phone: %s was read in part (%u %s not read) - kept as %s; the phone goes on with %u contacts, %u "
               "messages, %u recent calls",
               path.c_str(), notWritten, notWritten == 1 ? "line" : "lines", kept.c_str(),
               static_cast<unsigned>(store.contacts.size()), static_cast<unsigned>(store.messages.size()),
               static_cast<unsigned>(store.recentCalls.size()));
    return StoreLoad::SetAside;
  }
  Log::Print("phone: cannot keep %s - %u copies are kept already; the phone saves nothing this session",
             path.c_str(), kMostKeptCopies);
  return StoreLoad::Unreadable;
}

// Appends each field escaped, after a TAB; the line's keyword, which has nothing to
// escape, is written before them.
void AddFields(std::string& out, std::initializer_list<std::string_view> fields) {
  for (std::string_view field : fields) {
    out += '\t';
    out += PhoneStore::EscapeField(std::string(field));
  }
}

std::string Flag(bool on) { return on ? "1" : "0"; }

// The reader takes a carriage return before a line's end for half of a Windows line end: a
// line whose last field ends in one gets an empty field after it (extra fields are ignored),
// so that the field reads back whole.
void EndLine(std::string& out) {
  if (!out.empty() && out.back() == '\r') out += '\t';
  out += '\n';
}

std::string FileText(const PhoneStore& store) {
  std::string out;
  out += "number";
  AddFields(out, {store.number});
  EndLine(out);
  out += "wallpaper\t" + std::to_string(store.wallpaper);
  out += "\nunlock\t" + Flag(store.unlock);
  out += "\npower\t" + Flag(store.power);
  out += "\nvolume\t" + std::to_string(store.volume);
  out += "\nsilent\t" + Flag(store.silent);
  out += '\n';
  for (const Contact& contact : store.contacts) {
    out += "contact";
    AddFields(out, {contact.name, contact.number, contact.picture});
    EndLine(out);
  }
  for (const TextMessage& message : store.messages) {
    out += "message";
    AddFields(out, {message.number, Flag(message.outgoing), Flag(message.delivered), Flag(message.read)});
    out += '\t' + PhoneStore::FormatStamp(message.stamp);
    AddFields(out, {message.text});
    EndLine(out);
  }
  for (const auto& [key, value] : store.values) {
    out += "store";
    AddFields(out, {key, value});
    EndLine(out);
  }
  for (const RecentCall& call : store.recentCalls) {
    out += "recent";
    AddFields(out, {call.number, Flag(call.outgoing)});
    out += '\t' + PhoneStore::FormatStamp(call.stamp) + '\n';
  }
  return out;
}

// Names compare by their bytes with ASCII letters folded, whatever the C locale says.
bool NameBefore(const Contact& a, const Contact& b) { return Text::CompareNoCase(a.name, b.name) < 0; }

// Outside the record, which a reset and a load replace whole: the count only ever grows.
uint64_t g_contactChanges = 0;
uint64_t g_messageChanges = 0;

}  // namespace

// [SECTION] The record and its file's path

PhoneStore& PhoneStore::Get() {
  static PhoneStore store;
  return store;
}

void PhoneStore::SetPath(const std::string& path) { Get().path = path; }

void PhoneStore::Reset() {
  Get() = PhoneStore();
  ++g_contactChanges;
  ++g_messageChanges;
}

std::string PhoneStore::DataFilePath(const std::string& gameFolder) {
  std::string folder = Host::UserFilesFolder();
  if (folder.empty()) folder = gameFolder;
  if (!folder.empty() && folder.back() != '\\' && folder.back() != '/') folder += '\\';
  return folder + kFileName;
}

// [SECTION] Loading

StoreLoad PhoneStore::Load() {
  PhoneStore& store = Get();
  const std::string path = store.path;
  store = PhoneStore{};
  store.path = path;
  ++g_messageChanges;

  // Only a file that is not there makes a fresh phone. Any other failure (a backup tool
  // holding the file, no access) leaves the player's data where it is: this session runs
  // on an empty store that never replaces the file.
  StoreLoad result = StoreLoad::Fresh;
  FILE* file = nullptr;
  const Platform::OpenResult opened = Platform::OpenForReading(path, file);
  if (opened == Platform::OpenResult::Opened) {
    std::string text;
    const bool whole = ReadWhole(file, text);
    const unsigned long error = whole ? 0 : Platform::LastError();
    std::fclose(file);
    if (whole) {
      result = ApplyFile(store, text);
    } else {
      Log::Print("phone: cannot read %s (%lu) - the phone starts empty and saves nothing this session; the file is kept",
                 path.c_str(), error);
      result = StoreLoad::Unreadable;
    }
  } else if (opened == Platform::OpenResult::Failed) {
    const unsigned long error = Platform::LastError();
    Log::Print("phone: cannot open %s (%lu) - the phone starts empty and saves nothing this session; the file is kept",
               path.c_str(), error);
    result = StoreLoad::Unreadable;
  }
  store.savingHeld = result == StoreLoad::Unreadable;

  // A file that was set aside is written again at once from what was read, so that the
  // next start finds a whole file and sets nothing aside again.
  if (store.number.empty() || result == StoreLoad::SetAside) {
    if (store.number.empty()) store.number = NewNumber();
    Save();
  }
  SortContacts();
  return result;
}

std::string PhoneStore::KeptPath(const std::string& path, uint32_t copy) {
  const size_t name = path.find_last_of("\\/") + 1;  // 0 when the path has no folder
  size_t dot = path.rfind('.');
  if (dot == std::string::npos || dot < name) dot = path.size();
  return path.substr(0, dot) + kKeptWord + std::to_string(copy) + path.substr(dot);
}

// [SECTION] Saving

bool PhoneStore::Save() {
  ++g_contactChanges;  // callers change the record in place, then save it
  ++g_messageChanges;
  const PhoneStore& store = Get();
  if (store.path.empty() || store.savingHeld) return false;

  // The real file is only ever replaced by a complete copy: a failed write costs this
  // change, never what was saved before.
  const std::string text = FileText(store);
  const std::string temporary = store.path + ".new";
  uint32_t error = 0;
  switch (FileReplace::Write(store.path, ".new", text, error)) {
    case FileReplace::Outcome::Written:
      return true;
    case FileReplace::Outcome::CannotOpen:
      Log::Print("phone: cannot write %s", temporary.c_str());
      return false;
    case FileReplace::Outcome::WriteFailed:
      Log::Print("phone: writing %s failed (%lu) - the old file is kept", temporary.c_str(),
                 static_cast<unsigned long>(error));
      return false;
    case FileReplace::Outcome::CannotReplace:
      Log::Print("phone: cannot replace %s (%lu)", store.path.c_str(), static_cast<unsigned long>(error));
      return false;
  }
  return false;
}

// [SECTION] Contacts

const std::string& PhoneStore::DisplayName(const std::string& number) {
  const PhoneStore& store = Get();
  for (const Contact& contact : store.contacts) {
    if (contact.number == number) return contact.name;
  }
  for (const Contact& contact : store.configContacts) {
    if (contact.number == number) return contact.name;
  }
  return number;
}

int PhoneStore::FindContact(const std::string& number) {
  const std::vector<Contact>& contacts = Get().contacts;
  for (size_t i = 0; i < contacts.size(); ++i) {
    if (contacts[i].number == number) return static_cast<int>(i);
  }
  return -1;
}

void PhoneStore::SortContacts() {
  std::vector<Contact>& contacts = Get().contacts;
  std::stable_sort(contacts.begin(), contacts.end(), NameBefore);
  ++g_contactChanges;
}

uint64_t PhoneStore::ContactChanges() { return g_contactChanges; }

uint64_t PhoneStore::MessageChanges() { return g_messageChanges; }

std::string FormatPhoneNumber(const std::string& number) { return number; }

// [SECTION] The file's format

std::string PhoneStore::EscapeField(const std::string& field) {
  std::string out;
  out.reserve(field.size());
  for (const char c : field) {
    if (c == '\\') {
      out += "\\\\";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\n') {
      out += "\\n";
    } else {
      out += c;
    }
  }
  return out;
}

std::string PhoneStore::UnescapeField(const std::string& field) {
  std::string out;
  out.reserve(field.size());
  for (size_t i = 0; i < field.size(); ++i) {
    if (field[i] != '\\' || i + 1 == field.size()) {
      out += field[i];
      continue;
    }
    const char next = field[++i];
    out += next == 't' ? '\t' : next == 'n' ? '\n' : next;
  }
  return out;
}

std::vector<std::string> PhoneStore::SplitLine(const std::string& line) {
  std::vector<std::string> fields;
  size_t start = 0;
  for (;;) {
    const size_t tab = line.find('\t', start);
    fields.push_back(UnescapeField(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start)));
    if (tab == std::string::npos) return fields;
    start = tab + 1;
  }
}

std::string PhoneStore::FormatStamp(const ClockStamp& stamp) {
  return std::to_string(stamp.day) + '\t' + std::to_string(stamp.hour) + '\t' + std::to_string(stamp.minute);
}

ClockStamp PhoneStore::ParseStamp(const std::vector<std::string>& fields, size_t first) {
  ClockStamp stamp;
  if (first > fields.size() || fields.size() - first < 3) return stamp;
  stamp.day = std::clamp(ParseInt(fields[first], 1), 1, 7);
  stamp.hour = std::clamp(ParseInt(fields[first + 1], 0), 0, 23);
  stamp.minute = std::clamp(ParseInt(fields[first + 2], 0), 0, 59);
  return stamp;
}

int32_t PhoneStore::ParseInt(const std::string& text, int32_t fallback) {
  // strtoll and an explicit range: a long is 32 bits in the game and 64 here, and the
  // file must read the same in both.
  const char* begin = text.c_str();
  char* end = nullptr;
  errno = 0;
  const long long value = std::strtoll(begin, &end, 10);
  if (end == begin || errno == ERANGE || value < INT32_MIN || value > INT32_MAX) return fallback;
  return static_cast<int32_t>(value);
}
