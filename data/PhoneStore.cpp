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
#include <functional>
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

// The names the data file is kept under, beside it, numbered, before its extension
// ("ostrelle-phone.unreadable-2.dat").
constexpr const char* kNotReadWholeWord = ".unreadable-";
constexpr const char* kOverBoundsWord = ".before-trim-";
constexpr const char* kChangedWord = ".changed-";
constexpr uint32_t kMostKeptCopies = 999;

enum class Keeping { Kept, Failed, NoNumberLeft };

// Moves from to the first kept name of file not in use, never onto a copy kept earlier.
// kept: that name (the one the move failed at, on failure, with LastError).
Keeping MoveToKeptName(const std::string& from, const std::string& file, KeptReason reason, std::string& kept) {
  for (uint32_t copy = 1; copy <= kMostKeptCopies; ++copy) {
    kept = PhoneStore::KeptPath(file, copy, reason);
    const Platform::MoveResult moved = Platform::MoveNoReplace(from, kept);
    if (moved == Platform::MoveResult::TargetExists) continue;
    return moved == Platform::MoveResult::Moved ? Keeping::Kept : Keeping::Failed;
  }
  return Keeping::NoNumberLeft;
}

// What a save finds at the name before it writes, and so what becomes of it.
enum class AtTheName {
  Nothing,     // no file: the new one is moved to the name, never over anything
  PhonesFile,  // the file the phone read or last wrote, as it left it: the new one replaces it
  ToKeep,      // anything else the player's: kept whole (KeepFirst) before the new one takes the name
};

// How a save keeps the file it found at the name, and what it says of it: once the new file
// has taken its place (kept: the copy's name), or when the file cannot be moved aside (error:
// the move's, at kept; none when every number is taken).
struct KeepFirst {
  KeptReason reason = KeptReason::Changed;
  std::function<void(const std::string& kept)> said;
  std::function<void(Keeping keeping, const std::string& kept, unsigned long error)> notKept;
};

enum class Saved {
  Yes,
  NotKept,  // the file at the name could not be moved aside (KeepFirst::notKept said so)
  No,       // another step failed, with its own line
};

// Replaces what lies at file with the store's text (below). keep: how, when at is ToKeep.
Saved SaveTo(PhoneStore& store, const Platform::NamedFile& file, AtTheName at, const KeepFirst* keep = nullptr);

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

// The save at the load that keeps a file not read whole, at file, and replaces it with what
// was read. Where that file cannot be moved aside, the session saves nothing (Unreadable);
// where another step fails, the file stays as it is, to be kept by the first save that can be
// written.
StoreLoad SetAside(PhoneStore& store, const Platform::NamedFile& file, const ReadInPart& part) {
  const char* path = store.path.c_str();
  KeepFirst keep;
  keep.reason = KeptReason::NotReadWhole;
  const auto goesOn = [&] {
    return "the phone goes on with " + std::to_string(store.contacts.size()) + " contacts, " +
           std::to_string(store.messages.size()) + " messages, " + std::to_string(store.recentCalls.size()) +
           " recent calls";
  };
  const std::string readInPart = "phone: " + store.path + " was read in part (" + std::to_string(part.lost.notRead) +
                                 " " + Lines(part.lost.notRead) + " not read, " +
                                 std::to_string(part.lost.writtenOtherwise) + " read but written otherwise)";
  keep.said = [&](const std::string& kept) {
    if (part.applied == 0) {
      Log::Print("phone: %s holds nothing the phone reads - kept as %s; the phone starts fresh", path, kept.c_str());
    } else {
      Log::Print("%s - kept as %s; %s", readInPart.c_str(), kept.c_str(), goesOn().c_str());
    }
  };
  keep.notKept = [&](Keeping keeping, const std::string& kept, unsigned long error) {
    if (keeping == Keeping::NoNumberLeft) {
      Log::Print("phone: cannot keep %s - %u copies are kept already; the phone saves nothing this session", path,
                 kMostKeptCopies);
    } else {
      Log::Print("phone: cannot keep %s as %s (%lu) - the phone saves nothing this session; the file is kept", path,
                 kept.c_str(), error);
    }
  };
  switch (SaveTo(store, file, AtTheName::ToKeep, &keep)) {
    case Saved::Yes:
      return StoreLoad::SetAside;
    case Saved::NotKept:
      store.savingHeld = true;
      return StoreLoad::Unreadable;
    case Saved::No:
      break;
  }
  if (part.applied == 0) {
    Log::Print("phone: %s holds nothing the phone reads - the phone starts fresh, and the first save that can be "
               "written keeps the file whole first",
               path);
  } else {
    Log::Print("%s - %s, and the first save that can be written keeps the file whole first", readInPart.c_str(),
               goesOn().c_str());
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
    const bool whole = ReadWhole(file, text);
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
      result = SetAside(store, named, part);
    } else if (!store.savingHeld) {
      SaveTo(store, named, result == StoreLoad::Read ? AtTheName::PhonesFile : AtTheName::Nothing);
    }
  }
  SortContacts();
  return result;
}

std::string PhoneStore::KeptPath(const std::string& path, uint32_t copy, KeptReason reason) {
  const size_t name = path.find_last_of("\\/") + 1;  // 0 when the path has no folder
  size_t dot = path.rfind('.');
  if (dot == std::string::npos || dot < name) dot = path.size();
  const char* word = reason == KeptReason::OverBounds ? kOverBoundsWord
                     : reason == KeptReason::Changed  ? kChangedWord
                                                      : kNotReadWholeWord;
  return path.substr(0, dot) + word + std::to_string(copy) + path.substr(dot);
}

// [SECTION] Saving

namespace {

// The end of a failed save's log line: what the player finds at the name.
const char* NotSaved(AtTheName at) {
  return at == AtTheName::Nothing ? "not saved, and nothing is put at the name; the next save tries again"
                                  : "not saved, and the file at the name is untouched; the next save tries again";
}

// The file a save replaces: the data file, or the file it names when it is a link. found:
// whether one is there now (a file that is not is written afresh). False, with one log line,
// when there is none to replace safely: where the system cannot tell what is at the name,
// nothing there is moved or written over.
bool FileToReplace(const std::string& path, Platform::NamedFile& file, bool& found) {
  found = false;
  switch (Platform::FileBehindName(path, file)) {
    case Platform::NameResult::Found:
      found = true;
      return true;
    case Platform::NameResult::NotFound:
      file = {path, 1, {}};  // the save makes it
      return true;
    case Platform::NameResult::BrokenLink:
      Log::Print("phone: %s is a link to a file that is not there - not saved; the link is kept", path.c_str());
      return false;
    case Platform::NameResult::Failed:
      break;
  }
  const unsigned long error = Platform::LastError();
  Log::Print("phone: cannot tell which file %s is (%lu) - not saved, and nothing at the name is moved or written "
             "over; the next save tries again",
             path.c_str(), error);
  return false;
}

// Everything in the file; false when it cannot be opened or read whole.
bool ReadBytes(const std::string& path, std::string& bytes) {
  FILE* file = nullptr;
  if (Platform::OpenForReading(path, file) != Platform::OpenResult::Opened) return false;
  const bool whole = ReadWhole(file, bytes);
  std::fclose(file);
  return whole;
}

// The one look that lets a save go on without reading the file: the same file, as the phone
// left it. A file system that cannot say which file it is never passes it.
bool LooksUnchanged(const Platform::FileIdentity& then, const Platform::FileIdentity& now) {
  return then.identified && now.identified && then.volume == now.volume && then.index == now.index &&
         then.size == now.size && then.writeTime == now.writeTime;
}

// What a save found at the name, against the file the phone read or last wrote.
enum class FileFound {
  PhonesFile,    // that file, as the phone left it
  NotReadWhole,  // that file, as the load found it, still to be kept whole (StoredFile::notReadWhole)
  ChangedFile,   // that file, changed by another program since
  AnotherFile,   // another file (one moved over it, the file a link now names)
};

// The file the name leads to (found there just now) against the file the phone read or last
// wrote, as the phone left it. Anything else is the player's all the same (another program's
// change, a file moved over it, the other profile's file a link now names).
FileFound WhatLiesThere(const PhoneStore& store, const Platform::NamedFile& file) {
  const StoredFile& stored = store.file;
  const FileFound same = stored.notReadWhole ? FileFound::NotReadWhole : FileFound::PhonesFile;
  if (stored.exists && LooksUnchanged(stored.identity, file.identity)) return same;
  // Where the look differs, or cannot tell (a network share), the bytes decide: a rewrite with
  // the same contents (a sync tool copying the file back) holds nothing the phone would lose.
  std::string now;
  if (file.identity.size == stored.bytes.size() && ReadBytes(file.path, now) && now == stored.bytes) return same;
  const bool other = !stored.exists || file.path != stored.path ||
                     (stored.identity.identified && file.identity.identified &&
                      (stored.identity.volume != file.identity.volume || stored.identity.index != file.identity.index));
  return other ? FileFound::AnotherFile : FileFound::ChangedFile;
}

Saved SaveTo(PhoneStore& store, const Platform::NamedFile& file, AtTheName at, const KeepFirst* keep) {
  const char* target = file.path.c_str();
  // The new file is written, closed and looked at before anything at the name is touched: a
  // full disk, a name taken or a call refused leaves the folder as the save found it. It lies
  // beside the file itself, so that the moves stay on its disk and replace it rather than a
  // link to it.
  std::string text = FileText(store);
  std::string temporary;
  uint32_t error = 0;
  Platform::FileIdentity written;
  switch (FileReplace::WriteBeside(file.path, ".new", text, error, temporary, written)) {
    case FileReplace::Outcome::Written:
      break;
    case FileReplace::Outcome::Taken:
      Log::Print("phone: cannot write a new copy of %s - %s; %s", store.path.c_str(),
                 FileReplace::EveryNameTaken(file.path, ".new").c_str(), NotSaved(at));
      return Saved::No;
    case FileReplace::Outcome::NameUnknown:
      Log::Print("phone: cannot write a new copy of %s - no temporary name is free, and what lies at %s cannot be "
                 "told (%lu); %s",
                 store.path.c_str(), temporary.c_str(), static_cast<unsigned long>(error), NotSaved(at));
      return Saved::No;
    case FileReplace::Outcome::CannotOpen:
      Log::Print("phone: cannot write %s (%lu) - %s", temporary.c_str(), static_cast<unsigned long>(error),
                 NotSaved(at));
      return Saved::No;
    case FileReplace::Outcome::WriteFailed:
      Log::Print("phone: writing %s failed (%lu) - %s", temporary.c_str(), static_cast<unsigned long>(error),
                 NotSaved(at));
      return Saved::No;
    case FileReplace::Outcome::CannotLook:
      Log::Print("phone: cannot tell which file %s is once written (%lu) - %s", temporary.c_str(),
                 static_cast<unsigned long>(error), NotSaved(at));
      return Saved::No;
    case FileReplace::Outcome::CannotReplace:  // WriteBeside moves nothing
      return Saved::No;
  }

  // Only now, the new file ready, is the file found moved aside.
  std::string kept;
  if (at == AtTheName::ToKeep) {
    const Keeping keeping = MoveToKeptName(file.path, file.path, keep->reason, kept);
    if (keeping != Keeping::Kept) {
      const unsigned long moveError = keeping == Keeping::Failed ? Platform::LastError() : 0;
      Platform::RemoveFile(temporary);
      keep->notKept(keeping, kept, moveError);
      return Saved::NotKept;
    }
  }
  // The phone's own file is replaced in one move. Anywhere else the name is free now (its file
  // kept, or none there), and a file another program puts there meanwhile is not moved over.
  const bool moved = at == AtTheName::PhonesFile
                         ? Platform::MoveReplace(temporary, file.path)
                         : Platform::MoveNoReplace(temporary, file.path) == Platform::MoveResult::Moved;
  if (!moved) {
    const unsigned long moveError = Platform::LastError();
    Platform::RemoveFile(temporary);
    if (kept.empty()) {
      Log::Print("phone: cannot move %s to %s (%lu) - %s", temporary.c_str(), target, moveError, NotSaved(at));
      return Saved::No;
    }
    if (Platform::MoveNoReplace(kept, file.path) == Platform::MoveResult::Moved) {
      Log::Print("phone: cannot move %s to %s (%lu) - the file found there is moved back from %s; %s",
                 temporary.c_str(), target, moveError, kept.c_str(), NotSaved(at));
      return Saved::No;
    }
    const unsigned long backError = Platform::LastError();
    Log::Print("phone: cannot move %s to %s (%lu), nor the file found there back from %s (%lu) - that file is kept "
               "there whole; not saved, and nothing is put at the name; the next save tries again",
               temporary.c_str(), target, moveError, kept.c_str(), backError);
    return Saved::No;
  }

  if (!kept.empty()) keep->said(kept);
  // The move gave the new file one name: other names of the old one (hard links) keep it.
  // The next save finds one name, so this is said once.
  if (file.names > 1) {
    const unsigned others = file.names - 1;
    Log::Print("phone: %s had %u more %s (%s) - %s what the file held before this save; the phone saves under "
               "this name only",
               store.path.c_str(), others, others == 1 ? "name" : "names", others == 1 ? "a hard link" : "hard links",
               others == 1 ? "that name keeps" : "those names keep");
  }
  store.file = {true, file.path, written, std::move(text)};
  return Saved::Yes;
}

// How a save keeps what it found at the name, and says so.
KeepFirst KeepFound(const PhoneStore& store, FileFound found) {
  const std::string path = store.path;
  KeepFirst keep;
  keep.reason = found == FileFound::NotReadWhole ? KeptReason::NotReadWhole : KeptReason::Changed;
  const std::string what =
      found == FileFound::NotReadWhole
          ? path + " holds lines the phone does not write back as they stand, as the load found it,"
          : path + " was changed by another program, or is another file, since the phone read or last saved it,";
  keep.said = [path, found](const std::string& kept) {
    if (found == FileFound::AnotherFile) {
      Log::Print("phone: %s is not the file the phone read or last saved (another program put a file in its place, "
                 "or its link names another) - that file is kept as %s, and the phone saves in its place",
                 path.c_str(), kept.c_str());
    } else if (found == FileFound::ChangedFile) {
      Log::Print("phone: %s was changed by another program since the phone read or last saved it - kept as %s, and "
                 "the phone saves in its place",
                 path.c_str(), kept.c_str());
    } else {
      Log::Print("phone: %s, not read whole at the load, is kept as %s, and the phone saves in its place", path.c_str(),
                 kept.c_str());
    }
  };
  keep.notKept = [what](Keeping keeping, const std::string& kept, unsigned long error) {
    if (keeping == Keeping::NoNumberLeft) {
      Log::Print("phone: %s and cannot be kept - %u copies are kept already; %s", what.c_str(), kMostKeptCopies,
                 NotSaved(AtTheName::ToKeep));
    } else {
      Log::Print("phone: %s and cannot be kept as %s (%lu) - %s", what.c_str(), kept.c_str(), error,
                 NotSaved(AtTheName::ToKeep));
    }
  };
  return keep;
}

// Keeps the loaded file that held more than the phone keeps, as it was read, before the
// first record is dropped. It is written anew beside the file the name leads to (the file
// itself may have been saved since) and moved to its kept name as a file set aside at load is.
void KeepUntrimmed(PhoneStore& store) {
  if (store.untrimmed.bytes.empty()) return;
  const UntrimmedFile untrimmed = std::move(store.untrimmed);
  store.untrimmed = UntrimmedFile{};
  if (store.savingHeld) return;  // the file is never replaced this session

  const char* path = store.path.c_str();
  // Where the name leads nowhere now (a link's file moved away, a drive not attached), the copy
  // has no place beside its file: the file keeps every record, and nothing replaces it.
  Platform::NamedFile file;
  switch (Platform::FileBehindName(store.path, file)) {
    case Platform::NameResult::Found:
      break;
    case Platform::NameResult::NotFound:
      file = {store.path, 1, {}};  // gone: the save writes it afresh, and the copy lies beside it
      break;
    case Platform::NameResult::BrokenLink:
      store.savingHeld = true;
      Log::Print("phone: %s is a link to a file that is not there - it cannot be kept whole before the oldest of its "
                 "%u messages and %u recent calls go; the phone saves nothing more this session",
                 path, untrimmed.messages, untrimmed.recentCalls);
      return;
    case Platform::NameResult::Failed: {
      const unsigned long error = Platform::LastError();
      store.savingHeld = true;
      Log::Print("phone: cannot tell which file %s is (%lu) - it cannot be kept whole before the oldest of its %u "
                 "messages and %u recent calls go; the phone saves nothing more this session",
                 path, error, untrimmed.messages, untrimmed.recentCalls);
      return;
    }
  }
  std::string temporary;
  std::string kept;
  uint32_t error = 0;
  Platform::FileIdentity written;
  const FileReplace::Outcome outcome =
      FileReplace::WriteBeside(file.path, ".kept", untrimmed.bytes, error, temporary, written);
  Keeping keeping = Keeping::Failed;
  if (outcome == FileReplace::Outcome::Written) {
    keeping = MoveToKeptName(temporary, file.path, KeptReason::OverBounds, kept);
    if (keeping == Keeping::Failed) error = Platform::LastError();
    if (keeping == Keeping::Kept) {
      Log::Print("phone: %s held %u messages and %u recent calls, more than the phone keeps (%u messages, %u recent "
                 "calls) - kept whole as %s before the oldest go",
                 path, untrimmed.messages, untrimmed.recentCalls, static_cast<unsigned>(PhoneStore::kMostMessages),
                 static_cast<unsigned>(PhoneStore::kMostRecentCalls), kept.c_str());
      return;
    }
    Platform::RemoveFile(temporary);
  }
  store.savingHeld = true;
  if (outcome == FileReplace::Outcome::Taken) {
    Log::Print("phone: cannot keep %s whole before the oldest of its %u messages and %u recent calls go - %s; the "
               "phone saves nothing more this session; the file is kept",
               path, untrimmed.messages, untrimmed.recentCalls, FileReplace::EveryNameTaken(file.path, ".kept").c_str());
  } else if (outcome == FileReplace::Outcome::NameUnknown) {
    Log::Print("phone: cannot keep %s whole before the oldest of its %u messages and %u recent calls go - no "
               "temporary name is free, and what lies at %s cannot be told (%lu); the phone saves nothing more this "
               "session; the file is kept",
               path, untrimmed.messages, untrimmed.recentCalls, temporary.c_str(), static_cast<unsigned long>(error));
  } else if (keeping == Keeping::NoNumberLeft) {
    Log::Print("phone: cannot keep %s whole before the oldest of its %u messages and %u recent calls go - %u copies "
               "are kept already; the phone saves nothing more this session",
               path, untrimmed.messages, untrimmed.recentCalls, kMostKeptCopies);
  } else {
    Log::Print("phone: cannot keep %s whole (%lu) before the oldest of its %u messages and %u recent calls go - the "
               "phone saves nothing more this session; the file is kept",
               path, static_cast<unsigned long>(error), untrimmed.messages, untrimmed.recentCalls);
  }
}

}  // namespace

bool PhoneStore::Save(TextsChanged texts) {
  ++g_contactChanges;  // callers change the record in place, then save it
  if (texts == TextsChanged::Maybe) ++g_messageChanges;
  PhoneStore& store = Get();
  if (store.path.empty() || store.savingHeld) return false;
  Platform::NamedFile file;
  bool found = false;
  if (!FileToReplace(store.path, file, found)) return false;
  if (!found) return SaveTo(store, file, AtTheName::Nothing) == Saved::Yes;
  const FileFound there = WhatLiesThere(store, file);
  if (there == FileFound::PhonesFile) return SaveTo(store, file, AtTheName::PhonesFile) == Saved::Yes;
  const KeepFirst keep = KeepFound(store, there);
  return SaveTo(store, file, AtTheName::ToKeep, &keep) == Saved::Yes;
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
