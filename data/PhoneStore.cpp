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

#include "data/DataFile.h"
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

// The file's lines the phone would not write back byte for byte, in two kinds: the player's
// data of the first is in the kept copy only, that of the second in the new file too, as the
// phone reads it.
struct LinesLost {
  uint32_t notRead = 0;           // skipped: a keyword the phone does not know, too few fields
  uint32_t writtenOtherwise = 0;  // read, but written another way: extra fields, a value that
                                  // does not parse or is out of its range, a second line for one
                                  // key or switch, an escape written another way, a last line
                                  // cut short
};

// read: which of the file's lines the phone read. written: the file the phone would write.
LinesLost LinesNotWrittenBack(const FileLines& file, const std::vector<bool>& read, std::string_view written) {
  LinesLost lost;
  const auto count = [&](bool wasRead) { ++(wasRead ? lost.writtenOtherwise : lost.notRead); };
  std::vector<std::pair<std::string_view, bool>> theirs;
  for (size_t i = 0; i < file.lines.size(); ++i) {
    if (file.cut && i + 1 == file.lines.size()) {
      count(read[i]);
    } else if (!file.lines[i].empty()) {
      theirs.emplace_back(file.lines[i], read[i]);
    }
  }
  std::vector<std::string_view> ours;
  for (size_t start = 0; start < written.size();) {
    const size_t end = written.find('\n', start);
    ours.push_back(written.substr(start, end - start));
    start = end + 1;
  }
  // Each of our lines answers for one of theirs: two lines alike need two alike. Lines alike
  // are read alike, so which of them goes unanswered does not matter.
  std::sort(theirs.begin(), theirs.end());
  std::sort(ours.begin(), ours.end());
  auto our = ours.begin();
  for (const auto& [line, wasRead] : theirs) {
    while (our != ours.end() && *our < line) ++our;
    if (our != ours.end() && *our == line) {
      ++our;
    } else {
      count(wasRead);
    }
  }
  return lost;
}

// The file as the phone writes it (below).
std::string FileText(const PhoneStore& store);

// Drops the oldest texts (the first) and recent calls (the last) over the bounds.
void DropOverBounds(PhoneStore& store) {
  if (store.messages.size() > PhoneStore::kMostMessages) {
    store.messages.erase(store.messages.begin(), store.messages.end() - PhoneStore::kMostMessages);
  }
  if (store.recentCalls.size() > PhoneStore::kMostRecentCalls) store.recentCalls.resize(PhoneStore::kMostRecentCalls);
}

const char* Lines(uint32_t count) { return count == 1 ? "line" : "lines"; }

// What the phone would not write back of a file it read: the save that replaces it keeps it
// whole first (as ostrelle-phone.unreadable-N.dat).
struct ReadInPart {
  LinesLost lost;
  uint32_t applied = 0;  // lines read
};

// Applies the text of a file that opened and was read whole. Read: every line of it will be
// written back as it stands; SetAside: it holds lines the phone would not write back, told by
// part, and goes on within the bounds (its copy will hold every record).
StoreLoad ApplyFile(PhoneStore& store, const std::string& text, ReadInPart& part) {
  const std::string& path = store.path;
  if (text.empty()) {
    // Nothing in it to lose, and nothing to keep.
    Log::Print("phone: %s is empty - the phone starts fresh", path.c_str());
    return StoreLoad::Read;
  }
  const FileLines lines = SplitFile(text);
  std::vector<bool> read(lines.lines.size());
  part.applied = 0;
  for (size_t i = 0; i < lines.lines.size(); ++i) {
    const std::string_view line = lines.lines[i];
    read[i] = !line.empty() && ApplyLine(store, PhoneStore::SplitLine(std::string(line)));
    part.applied += read[i];
  }
  // An empty number is no number: it is written back as read, until the new one is given.
  part.lost = LinesNotWrittenBack(lines, read, FileText(store));
  const unsigned messages = static_cast<unsigned>(store.messages.size());
  const unsigned recentCalls = static_cast<unsigned>(store.recentCalls.size());
  if (part.lost.notRead == 0 && part.lost.writtenOtherwise == 0) {
    // Every line will be written back as it stands: whatever replaces the file (a number
    // given to a file without one, the next change) holds all of it, up to the first record
    // the phone's bounds drop, before which it is kept whole.
    Log::Print("phone: loaded %u contacts, %u messages, %u recent calls", static_cast<unsigned>(store.contacts.size()),
               messages, recentCalls);
    if (messages > PhoneStore::kMostMessages || recentCalls > PhoneStore::kMostRecentCalls) {
      store.untrimmed = {text, messages, recentCalls};
    }
    return StoreLoad::Read;
  }
  // A file with lines the phone does not write back as they stand (an editor saved it as
  // UTF-16, it was cut short, another program or a later version wrote into it) is the
  // player's all the same: the save that replaces it moves it aside whole first. That copy
  // holds every record: the new file is brought within the bounds at once, or the next start
  // would find it over them and keep it again.
  if (part.applied > 0) DropOverBounds(store);
  return StoreLoad::SetAside;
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

namespace {

// The load's own save of a file it did not read whole, which keeps that file and replaces it
// with what was read, and the load's line of what became of the file. Where the file cannot be
// moved aside, the session saves nothing (Unreadable); where another step fails, it stays at
// its name, to be kept by the first save that works (tried again as any failed save is), or
// it lies whole under its kept name already, when it could not be put back.
StoreLoad SetAside(PhoneStore& store, const ReadInPart& part) {
  const char* path = store.path.c_str();
  const std::string goesOn = "the phone goes on with " + std::to_string(store.contacts.size()) + " contacts, " +
                             std::to_string(store.messages.size()) + " messages, " +
                             std::to_string(store.recentCalls.size()) + " recent calls";
  const std::string readInPart = "phone: " + store.path + " was read in part (" + std::to_string(part.lost.notRead) +
                                 " " + Lines(part.lost.notRead) + " not read, " +
                                 std::to_string(part.lost.writtenOtherwise) + " read but written otherwise)";
  const DataFile::Outcome saved =
      DataFile::Save(store.path, store.file, FileText(store), store.unsaved, DataFile::Saver::Load);
  const char* kept = saved.kept.c_str();
  std::string after;
  switch (saved.step) {
    case DataFile::Step::Saved:
      // Gone from its name since it was read (another program took it away): nothing to keep.
      after = saved.kept.empty() ? std::string("it is gone from its name since") : "kept as " + saved.kept;
      if (part.applied == 0) {
        Log::Print("phone: %s holds nothing the phone reads - %s; the phone starts fresh", path, after.c_str());
      } else {
        Log::Print("%s - %s; %s", readInPart.c_str(), after.c_str(), goesOn.c_str());
      }
      return StoreLoad::SetAside;
    case DataFile::Step::NotKept:
      store.savingHeld = true;
      Log::Print("phone: cannot keep %s as %s (%lu) - the phone saves nothing this session; the file is kept", path,
                 kept, static_cast<unsigned long>(saved.error));
      return StoreLoad::Unreadable;
    case DataFile::Step::NoCopyNumber:
      store.savingHeld = true;
      Log::Print("phone: cannot keep %s - %u copies are kept already; the phone saves nothing this session", path,
                 DataFile::kMostKeptCopies);
      return StoreLoad::Unreadable;
    case DataFile::Step::NotPutBack:
      after = "the file lies whole as " + saved.kept + ", and the first save that works puts the phone's at the name";
      break;
    case DataFile::Step::NotLooked:
    case DataFile::Step::NotWritten:
    case DataFile::Step::NotReplaced:
      after = "the file stays at its name, and the first save that works keeps it whole first";
      break;
  }
  if (part.applied == 0) {
    Log::Print("phone: %s holds nothing the phone reads - the phone starts fresh; %s", path, after.c_str());
  } else {
    Log::Print("%s - %s; %s", readInPart.c_str(), goesOn.c_str(), after.c_str());
  }
  return StoreLoad::SetAside;
}

}  // namespace

StoreLoad PhoneStore::Load() {
  PhoneStore& store = Get();
  const std::string path = store.path;
  store = PhoneStore{};
  store.path = path;
  ++g_messageChanges;

  // Only a file that is not there makes a fresh phone. Any other failure (a backup tool
  // holding the file, no access) leaves the player's data where it is: this session runs
  // on an empty store that never replaces the file. A link to a file that is not there may
  // name one on a drive not attached now: neither is written over.
  StoreLoad result = StoreLoad::Fresh;
  ReadInPart part;
  Platform::NamedFile named;
  const Platform::NameResult name = Platform::FileBehindName(path, named);
  const unsigned long lookError = name == Platform::NameResult::Failed ? Platform::LastError() : 0;
  if (name != Platform::NameResult::Found) named = {path, 1, {}};
  FILE* file = nullptr;
  const Platform::OpenResult opened = name == Platform::NameResult::NotFound ? Platform::OpenResult::NotFound
                                      : name == Platform::NameResult::Found  ? Platform::OpenForReading(path, file)
                                                                             : Platform::OpenResult::Failed;
  if (name == Platform::NameResult::BrokenLink) {
    Log::Print("phone: %s is a link to a file that is not there - the phone starts empty and saves nothing this "
               "session; the link is kept",
               path.c_str());
    result = StoreLoad::Unreadable;
  } else if (name == Platform::NameResult::Failed) {
    Log::Print("phone: cannot tell which file %s is (%lu) - the phone starts empty and saves nothing this session; "
               "the file is kept",
               path.c_str(), lookError);
    result = StoreLoad::Unreadable;
  } else if (opened == Platform::OpenResult::Opened) {
    std::string text;
    const bool whole = DataFile::ReadAll(file, text);
    const unsigned long error = whole ? 0 : Platform::LastError();
    std::fclose(file);
    if (whole) {
      result = ApplyFile(store, text, part);
      store.file = {true, named.path, named.identity, std::move(text), result == StoreLoad::SetAside};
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

  // A file not read whole is replaced at once by what was read, once it is kept whole, so
  // that the next start finds a whole file and sets nothing aside again.
  if (store.number.empty() || result == StoreLoad::SetAside) {
    if (store.number.empty()) store.number = NewNumber();
    ++g_contactChanges;
    if (result == StoreLoad::SetAside) {
      result = SetAside(store, part);
    } else if (!store.savingHeld) {
      DataFile::Save(store.path, store.file, FileText(store), store.unsaved);
    }
  }
  SortContacts();
  return result;
}

std::string PhoneStore::KeptPath(const std::string& path, uint32_t copy, KeptReason reason) {
  return DataFile::KeptPath(path, copy, reason);
}

// [SECTION] Saving

namespace {

bool SaveRecord(PhoneStore& store) {
  if (store.path.empty() || store.savingHeld) return false;
  return DataFile::Save(store.path, store.file, FileText(store), store.unsaved).step == DataFile::Step::Saved;
}

// Keeps the loaded file that held more than the phone keeps, as it was read, before the
// first record is dropped; where it cannot be, nothing more is saved, or tried again.
void KeepUntrimmed(PhoneStore& store) {
  if (store.untrimmed.bytes.empty()) return;
  const UntrimmedFile untrimmed = std::move(store.untrimmed);
  store.untrimmed = UntrimmedFile{};
  if (store.savingHeld) return;  // the file is never replaced this session
  if (DataFile::KeepOverBounds(store.path, untrimmed.bytes, untrimmed.messages, untrimmed.recentCalls)) return;
  store.savingHeld = true;
  store.unsaved = {};
}

}  // namespace

bool PhoneStore::Save(TextsChanged texts) {
  ++g_contactChanges;  // callers change the record in place, then save it
  if (texts == TextsChanged::Maybe) ++g_messageChanges;
  return SaveRecord(Get());
}

// A try writes what the record holds now: it changes nothing in it, and no list drawn from it
// needs to look again.
void PhoneStore::SaveWhenDue(uint64_t now) {
  PhoneStore& store = Get();
  if (DataFile::RetryDue(store.unsaved, now)) SaveRecord(store);
}

void PhoneStore::SaveBeforeClose() {
  PhoneStore& store = Get();
  if (!store.unsaved.pending || store.savingHeld) return;
  if (!SaveRecord(store)) DataFile::TellLostAtClose(store.path, store.unsaved);
}

// Either trim keeps a file over the bounds first, and then brings both lists within them:
// the file saved next is within the bounds, and the next start keeps no further copy of it.
void PhoneStore::TrimMessages() {
  PhoneStore& store = Get();
  if (store.messages.size() <= kMostMessages) return;
  KeepUntrimmed(store);
  DropOverBounds(store);
  ++g_messageChanges;
}

void PhoneStore::TrimRecentCalls() {
  PhoneStore& store = Get();
  if (store.recentCalls.size() <= kMostRecentCalls) return;
  KeepUntrimmed(store);
  const size_t messages = store.messages.size();
  DropOverBounds(store);
  if (store.messages.size() != messages) ++g_messageChanges;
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
