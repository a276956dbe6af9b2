// Index
//   [SECTION] Reading and looking
//   [SECTION] Kept copies
//   [SECTION] Saving
//   [SECTION] Trying again
#include "data/DataFile.h"

#include "data/FileReplace.h"
#include "data/PhoneStore.h"
#include "host/Log.h"

namespace DataFile {
namespace {

// The names the data file is kept under, beside it, numbered, before its extension
// ("ostrelle-phone.unreadable-2.dat").
constexpr const char* kNotReadWholeWord = ".unreadable-";
constexpr const char* kOverBoundsWord = ".before-trim-";
constexpr const char* kChangedWord = ".changed-";

// The end of every line of a save that failed: what comes next.
static_assert(kRetryMs == 5000, "the lines say how often the phone tries again");
constexpr const char* kTriesAgain = "the phone tries again every 5 s and as the game closes";

// Built piece by piece: GCC 12 sees an overlap that cannot happen in "(" + std::to_string(...)
// once optimised (-Werror=restrict).
std::string InBrackets(uint32_t error) {
  std::string text = "(";
  text += std::to_string(error);
  text += ')';
  return text;
}

// [SECTION] Reading and looking

// Everything in the file; false when it cannot be opened or read whole.
bool ReadBytes(const std::string& path, std::string& bytes) {
  FILE* file = nullptr;
  if (Platform::OpenForReading(path, file) != Platform::OpenResult::Opened) return false;
  const bool whole = ReadAll(file, bytes);
  std::fclose(file);
  return whole;
}

// One look at what the name leads to. A name that leads nowhere stands for itself: a save
// writes the file there afresh.
struct Look {
  Platform::NameResult result = Platform::NameResult::NotFound;
  Platform::NamedFile named;
  uint32_t error = 0;  // the look's own, when it failed
};

Look LookAtName(const std::string& path) {
  Look look;
  look.result = Platform::FileBehindName(path, look.named);
  if (look.result == Platform::NameResult::Failed) look.error = Platform::LastError();
  if (look.result != Platform::NameResult::Found) look.named = {path, 1, {}};
  return look;
}

bool SameIdentity(const Platform::FileIdentity& a, const Platform::FileIdentity& b) {
  return a.identified && b.identified && a.volume == b.volume && a.index == b.index && a.size == b.size &&
         a.writeTime == b.writeTime;
}

// Two looks that saw the very same file as it was: what the first found holds for the second,
// without reading it again. A file system that cannot say which file it is never passes.
bool SameLook(const Look& a, const Look& b) {
  if (a.result != b.result || a.named.path != b.named.path || a.named.names != b.named.names) return false;
  return a.result == Platform::NameResult::NotFound || SameIdentity(a.named.identity, b.named.identity);
}

// What a save found at the name, against the file the phone read or last wrote.
enum class Found {
  Nothing,       // no file: the new one is moved to the name, never over anything
  PhonesFile,    // that file, as the phone left it: the new one replaces it
  NotReadWhole,  // that file, as the load found it, still to be kept whole (StoredFile::notReadWhole)
  ChangedFile,   // that file, changed by another program since
  AnotherFile,   // another file (one moved over it, the file a link now names)
};

bool ToKeep(Found found) { return found != Found::Nothing && found != Found::PhonesFile; }

// The file the name leads to against the file the phone read or last wrote, as the phone left
// it. Anything else is the player's all the same (another program's change, a file moved over
// it, the other profile's file a link now names).
Found WhatLiesThere(const StoredFile& stored, const Look& look) {
  if (look.result == Platform::NameResult::NotFound) return Found::Nothing;
  const Platform::NamedFile& file = look.named;
  const Found same = stored.notReadWhole ? Found::NotReadWhole : Found::PhonesFile;
  if (stored.exists && SameIdentity(stored.identity, file.identity)) return same;
  // Where the look differs, or cannot tell (a network share), the bytes decide: a rewrite with
  // the same contents (a sync tool copying the file back) holds nothing the phone would lose.
  std::string now;
  if (file.identity.size == stored.bytes.size() && ReadBytes(file.path, now) && now == stored.bytes) return same;
  const bool other = !stored.exists || file.path != stored.path ||
                     (stored.identity.identified && file.identity.identified &&
                      (stored.identity.volume != file.identity.volume || stored.identity.index != file.identity.index));
  return other ? Found::AnotherFile : Found::ChangedFile;
}

// [SECTION] Kept copies

enum class Keeping { Kept, Failed, NoNumberLeft };

// Moves from to the first kept name of file not in use, never onto a copy kept earlier.
// kept: that name (the one the move failed at, on failure, with LastError).
Keeping MoveToKeptName(const std::string& from, const std::string& file, KeptReason reason, std::string& kept) {
  for (uint32_t copy = 1; copy <= kMostKeptCopies; ++copy) {
    kept = KeptPath(file, copy, reason);
    const Platform::MoveResult moved = Platform::MoveNoReplace(from, kept);
    if (moved == Platform::MoveResult::TargetExists) continue;
    return moved == Platform::MoveResult::Moved ? Keeping::Kept : Keeping::Failed;
  }
  return Keeping::NoNumberLeft;
}

// [SECTION] Saving

// What a failed save's line ends with: what the player finds at the name, and what comes next.
std::string NotSaved(Found found) {
  return std::string(found == Found::Nothing ? "not saved, and nothing is put at the name; "
                                             : "not saved, and the file at the name is untouched; ") +
         kTriesAgain;
}

// A save as it went, and the line of a failure: told unless the log told that failure last.
struct Tried {
  Outcome outcome;
  std::string line;
};

Tried FailedAt(Step step, uint32_t error, std::string line, std::string kept = {}) {
  return {{step, error, std::move(kept)}, std::move(line)};
}

std::string CannotTell(const std::string& path, const Look& look) {
  if (look.result == Platform::NameResult::BrokenLink) {
    return "phone: " + path + " is a link to a file that is not there - not saved; the link is kept; " + kTriesAgain;
  }
  return "phone: cannot tell which file " + path + " is " + InBrackets(look.error) +
         " - not saved, and nothing at the name is moved or written over; " + kTriesAgain;
}

// The new file, written beside the file the name leads to (so that the moves stay on its disk
// and replace it rather than a link to it), closed and looked at. A failed write's line begins
// "phone: cannot write " and its name, the words players and tools look for.
Tried WriteNew(const std::string& beside, const std::string& bytes, Found found, std::string& temporary,
               Platform::FileIdentity& written) {
  uint32_t error = 0;
  const FileReplace::Outcome outcome = FileReplace::WriteBeside(beside, ".new", bytes, error, temporary, written);
  const std::string cannot = "phone: cannot write ";
  switch (outcome) {
    case FileReplace::Outcome::Written:
      return {};
    case FileReplace::Outcome::Taken:
      return FailedAt(Step::NotWritten, 0,
                    cannot + beside + ".new - " + FileReplace::EveryNameTaken(beside, ".new") + "; " + NotSaved(found));
    case FileReplace::Outcome::NameUnknown:
      return FailedAt(Step::NotWritten, error,
                    cannot + beside + ".new - no temporary name is free, and what lies at " + temporary +
                        " cannot be told " + InBrackets(error) + "; " + NotSaved(found));
    case FileReplace::Outcome::CannotOpen:
      return FailedAt(Step::NotWritten, error, cannot + temporary + " " + InBrackets(error) + " - " + NotSaved(found));
    case FileReplace::Outcome::WriteFailed:
      return FailedAt(Step::NotWritten, error,
                    cannot + temporary + " " + InBrackets(error) + " - it could not be written whole; " +
                        NotSaved(found));
    case FileReplace::Outcome::CannotLook:
    case FileReplace::Outcome::CannotReplace:  // WriteBeside moves nothing
      break;
  }
  return FailedAt(Step::NotWritten, error,
                cannot + temporary + " " + InBrackets(error) + " - which file it is once written cannot be told; " +
                    NotSaved(found));
}

// The lines of a file found that the save keeps: once kept (as kept), or when it cannot be.
void SayKept(const std::string& path, Found found, const std::string& kept) {
  if (found == Found::AnotherFile) {
    Log::Print("phone: %s is not the file the phone read or last saved (another program put a file in its place, or "
               "its link names another) - that file is kept as %s, and the phone saves in its place",
               path.c_str(), kept.c_str());
  } else if (found == Found::ChangedFile) {
    Log::Print("phone: %s was changed by another program since the phone read or last saved it - kept as %s, and "
               "the phone saves in its place",
               path.c_str(), kept.c_str());
  } else {
    Log::Print("phone: %s, not read whole at the load, is kept as %s, and the phone saves in its place", path.c_str(),
               kept.c_str());
  }
}

std::string NotKeptLine(const std::string& path, Found found, Keeping keeping, const std::string& kept,
                        uint32_t error) {
  const std::string what =
      found == Found::NotReadWhole
          ? path + " holds lines the phone does not write back as they stand, as the load found it,"
          : path + " was changed by another program, or is another file, since the phone read or last saved it,";
  if (keeping == Keeping::NoNumberLeft) {
    return "phone: " + what + " and cannot be kept - " + std::to_string(kMostKeptCopies) +
           " copies are kept already; " + NotSaved(found);
  }
  return "phone: " + what + " and cannot be kept as " + kept + " " + InBrackets(error) + " - " + NotSaved(found);
}

Tried Try(const std::string& path, StoredFile& stored, const std::string& bytes, Saver saver) {
  // The first look: where the new file goes, and what a failure leaves at the name.
  const Look first = LookAtName(path);
  if (first.result == Platform::NameResult::BrokenLink || first.result == Platform::NameResult::Failed) {
    return FailedAt(Step::NotLooked, first.error, CannotTell(path, first));
  }
  Found found = WhatLiesThere(stored, first);

  // The new file is written, closed and looked at before anything at the name is touched: a
  // full disk, a name taken or a call refused leaves the folder as the save found it.
  std::string temporary;
  Platform::FileIdentity written;
  Tried wrote = WriteNew(first.named.path, bytes, found, temporary, written);
  if (!wrote.line.empty()) return wrote;

  // The second look, right before anything moves: whatever another program did at the name
  // while the new file was written (a line appended, its own file moved over the name, the
  // file taken away) is weighed as the first look's would have been.
  const Look second = LookAtName(path);
  if (second.result == Platform::NameResult::BrokenLink || second.result == Platform::NameResult::Failed) {
    Platform::RemoveFile(temporary);
    return FailedAt(Step::NotLooked, second.error, CannotTell(path, second));
  }
  if (!SameLook(first, second)) found = WhatLiesThere(stored, second);
  const Platform::NamedFile& target = second.named;

  // Only now, the new file ready, is the file found moved aside.
  std::string kept;
  if (ToKeep(found)) {
    const KeptReason reason = found == Found::NotReadWhole ? KeptReason::NotReadWhole : KeptReason::Changed;
    const Keeping keeping = MoveToKeptName(target.path, target.path, reason, kept);
    if (keeping != Keeping::Kept) {
      const uint32_t error = keeping == Keeping::Failed ? Platform::LastError() : 0;
      if (keeping == Keeping::Failed && Platform::EntryAt(target.path) == Platform::EntryKind::Nothing) {
        // Another program took its file away after the look: nothing of it is left to keep,
        // and the name is free.
        found = Found::Nothing;
        kept.clear();
      } else {
        Platform::RemoveFile(temporary);
        return FailedAt(keeping == Keeping::Failed ? Step::NotKept : Step::NoCopyNumber, error,
                      NotKeptLine(path, found, keeping, kept, error), kept);
      }
    }
  }

  // The phone's own file is replaced in one move. Anywhere else the name is free now (its file
  // kept, or none there), and a file another program puts there meanwhile is not moved over.
  const bool moved = found == Found::PhonesFile
                         ? Platform::MoveReplace(temporary, target.path)
                         : Platform::MoveNoReplace(temporary, target.path) == Platform::MoveResult::Moved;
  if (!moved) {
    const uint32_t moveError = Platform::LastError();
    Platform::RemoveFile(temporary);
    const std::string cannot = "phone: cannot replace " + target.path + " " + InBrackets(moveError) + " - " +
                               temporary + " cannot be moved to it";
    if (kept.empty()) return FailedAt(Step::NotReplaced, moveError, cannot + "; " + NotSaved(found));
    if (Platform::MoveNoReplace(kept, target.path) == Platform::MoveResult::Moved) {
      return FailedAt(Step::NotReplaced, moveError,
                    cannot + ", and the file found there is moved back from " + kept + "; " + NotSaved(found));
    }
    const uint32_t backError = Platform::LastError();
    return FailedAt(Step::NotPutBack, moveError,
                  cannot + ", nor the file found there back from " + kept + " " + InBrackets(backError) +
                      " - that file is kept there whole, and the phone puts nothing at the name; not saved; " +
                      kTriesAgain,
                  kept);
  }

  if (!kept.empty() && saver == Saver::Record) SayKept(path, found, kept);
  // The move gave the new file one name: other names of the old one (hard links) keep it.
  // The next save finds one name, so this is said once.
  if (target.names > 1) {
    const unsigned others = target.names - 1;
    Log::Print("phone: %s had %u more %s (%s) - %s what the file held before this save; the phone saves under "
               "this name only",
               path.c_str(), others, others == 1 ? "name" : "names", others == 1 ? "a hard link" : "hard links",
               others == 1 ? "that name keeps" : "those names keep");
  }
  stored = {true, target.path, written, bytes};
  return {{Step::Saved, 0, std::move(kept)}, {}};
}

}  // namespace

bool ReadAll(FILE* file, std::string& bytes) {
  char buffer[4096];
  size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, got);
  return !std::ferror(file);
}

// [SECTION] Kept copies

std::string KeptPath(const std::string& path, uint32_t copy, KeptReason reason) {
  const size_t name = path.find_last_of("\\/") + 1;  // 0 when the path has no folder
  size_t dot = path.rfind('.');
  if (dot == std::string::npos || dot < name) dot = path.size();
  const char* word = reason == KeptReason::OverBounds ? kOverBoundsWord
                     : reason == KeptReason::Changed  ? kChangedWord
                                                      : kNotReadWholeWord;
  return path.substr(0, dot) + word + std::to_string(copy) + path.substr(dot);
}

// It is written anew beside the file the name leads to (the file itself may have been saved
// since) and moved to its kept name as a file set aside at load is.
bool KeepOverBounds(const std::string& dataPath, const std::string& bytes, uint32_t messages, uint32_t recentCalls) {
  const char* path = dataPath.c_str();
  // Where the name leads nowhere now (a link's file moved away, a drive not attached), the copy
  // has no place beside its file: the file keeps every record, and nothing replaces it.
  Platform::NamedFile file;
  switch (Platform::FileBehindName(dataPath, file)) {
    case Platform::NameResult::Found:
      break;
    case Platform::NameResult::NotFound:
      file = {dataPath, 1, {}};  // gone: the save writes it afresh, and the copy lies beside it
      break;
    case Platform::NameResult::BrokenLink:
      Log::Print("phone: %s is a link to a file that is not there - it cannot be kept whole before the oldest of its "
                 "%u messages and %u recent calls go; the phone saves nothing more this session",
                 path, messages, recentCalls);
      return false;
    case Platform::NameResult::Failed: {
      const unsigned long error = Platform::LastError();
      Log::Print("phone: cannot tell which file %s is (%lu) - it cannot be kept whole before the oldest of its %u "
                 "messages and %u recent calls go; the phone saves nothing more this session",
                 path, error, messages, recentCalls);
      return false;
    }
  }
  std::string temporary;
  std::string kept;
  uint32_t error = 0;
  Platform::FileIdentity written;
  const FileReplace::Outcome outcome = FileReplace::WriteBeside(file.path, ".kept", bytes, error, temporary, written);
  Keeping keeping = Keeping::Failed;
  if (outcome == FileReplace::Outcome::Written) {
    keeping = MoveToKeptName(temporary, file.path, KeptReason::OverBounds, kept);
    if (keeping == Keeping::Failed) error = Platform::LastError();
    if (keeping == Keeping::Kept) {
      Log::Print("phone: %s held %u messages and %u recent calls, more than the phone keeps (%u messages, %u recent "
                 "calls) - kept whole as %s before the oldest go",
                 path, messages, recentCalls, static_cast<unsigned>(PhoneStore::kMostMessages),
                 static_cast<unsigned>(PhoneStore::kMostRecentCalls), kept.c_str());
      return true;
    }
    Platform::RemoveFile(temporary);
  }
  if (outcome == FileReplace::Outcome::Taken) {
    Log::Print("phone: cannot keep %s whole before the oldest of its %u messages and %u recent calls go - %s; the "
               "phone saves nothing more this session; the file is kept",
               path, messages, recentCalls, FileReplace::EveryNameTaken(file.path, ".kept").c_str());
  } else if (outcome == FileReplace::Outcome::NameUnknown) {
    Log::Print("phone: cannot keep %s whole before the oldest of its %u messages and %u recent calls go - no "
               "temporary name is free, and what lies at %s cannot be told (%lu); the phone saves nothing more this "
               "session; the file is kept",
               path, messages, recentCalls, temporary.c_str(), static_cast<unsigned long>(error));
  } else if (keeping == Keeping::NoNumberLeft) {
    Log::Print("phone: cannot keep %s whole before the oldest of its %u messages and %u recent calls go - %u copies "
               "are kept already; the phone saves nothing more this session",
               path, messages, recentCalls, kMostKeptCopies);
  } else {
    Log::Print("phone: cannot keep %s whole (%lu) before the oldest of its %u messages and %u recent calls go - the "
               "phone saves nothing more this session; the file is kept",
               path, static_cast<unsigned long>(error), messages, recentCalls);
  }
  return false;
}

// [SECTION] Saving

Outcome Save(const std::string& path, StoredFile& file, const std::string& bytes, UnsavedChanges& unsaved,
             Saver saver) {
  Tried tried = Try(path, file, bytes, saver);
  const Step step = tried.outcome.step;
  if (step == Step::Saved) {
    if (unsaved.pending) {
      Log::Print("phone: %s is saved again - the changes the saves before could not write are on the disk",
                 path.c_str());
    }
    unsaved = {};
    return tried.outcome;
  }
  // The load that cannot keep a file it did not read whole holds saving for the session, and
  // says so itself: there is nothing to try again.
  if (saver == Saver::Load && (step == Step::NotKept || step == Step::NoCopyNumber)) return tried.outcome;
  // A file moved to a kept name and left there is news every time; a failure the log told last
  // is not.
  const bool told = unsaved.pending && unsaved.toldStep == static_cast<uint32_t>(step) &&
                    unsaved.toldError == tried.outcome.error && step != Step::NotPutBack;
  if (!told) {
    Log::Print("%s", tried.line.c_str());
    unsaved.toldStep = static_cast<uint32_t>(step);
    unsaved.toldError = tried.outcome.error;
  }
  if (!unsaved.pending) {
    unsaved.pending = true;
    unsaved.since = Platform::Now();
  }
  unsaved.nextTry = Platform::TickCount64() + kRetryMs;
  return tried.outcome;
}

// [SECTION] Trying again

void TellLostAtClose(const std::string& path, UnsavedChanges& unsaved) {
  if (!unsaved.pending || unsaved.lossTold) return;
  unsaved.lossTold = true;
  const Platform::LocalTime& t = unsaved.since;
  Log::Print("phone: cannot save %s as the game closes - the changes since saving first failed, at %02d:%02d:%02d, "
             "are lost; the file at the name is as it was before that save",
             path.c_str(), t.hour, t.minute, t.second);
}

}  // namespace DataFile
