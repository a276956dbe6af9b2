// The phone's data file on the disk, beside the record it holds (PhoneStore): the looks that
// tell whether the file at the name is the one the phone read or last wrote, a save's steps
// (the new file written beside it, the second look, the file found moved aside and kept, the
// final move, the put-back), the copies kept beside it, and the saves tried again while the
// record holds changes the disk does not. The store hands it the file's bytes and gets back
// what happened; the log's lines of each step are made here, where that is known.
//
// A save never writes over what it did not write or read itself: the file found at the name
// is looked at before the new file is written and again once it is written and closed, right
// before the file found is moved aside or replaced, so that what another program wrote there
// meanwhile is kept whole beside it. What is left is the few system calls from that second
// look to the move that replaces the phone's own file (on Windows: the look's CloseHandle and
// MoveFileExA itself; a same-size rewrite found there adds the read that compares the bytes).
//
// Index
//   [SECTION] The file as the phone left it
//   [SECTION] Kept copies
//   [SECTION] Saving
//   [SECTION] Trying again
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "host/Platform.h"

// [SECTION] The file as the phone left it

// The data file as the phone last read or wrote it. A save compares the file the name leads
// to with it before replacing that file.
struct StoredFile {
  bool exists = false;  // false: there was none (a fresh phone)
  std::string path;     // where the name led (the file behind a link)
  Platform::FileIdentity identity;
  std::string bytes;  // what it held
  // It holds lines the phone does not write back as they stand (StoreLoad::SetAside): the save
  // that replaces it keeps it whole first, as KeptPath(..., NotReadWhole).
  bool notReadWhole = false;
};

// Changes the disk does not have yet: set by a save that fails, cleared by one that works.
// The phone tries again every kRetryMs of the game's running time, and once more as the game
// closes; the log tells the first failure, a failure unlike the one it told last, and the save
// that works again, never each try.
struct UnsavedChanges {
  bool pending = false;
  uint64_t nextTry = 0;         // Platform::TickCount64 from which a try is due
  Platform::LocalTime since{};  // when saving first failed: the line at the game's close names it
  // The failure the log told last (DataFile::Step and its error).
  uint32_t toldStep = 0;
  uint32_t toldError = 0;
  bool lossTold = false;  // the game's close said what is lost (its window may tell it twice)
};

// Why a copy of the data file is kept beside it, which its name tells.
enum class KeptReason {
  NotReadWhole,  // "ostrelle-phone.unreadable-N.dat": lines the phone does not write back as they stand
  OverBounds,    // "ostrelle-phone.before-trim-N.dat": more messages or recent calls than the phone keeps
  // "ostrelle-phone.changed-N.dat": another program changed or replaced the file, or the name
  // led to another file, since the phone read or last saved it
  Changed,
};

namespace DataFile {

// Everything in an open file; false when reading failed part-way.
bool ReadAll(FILE* file, std::string& bytes);

// [SECTION] Kept copies
// Numbers 1 to this; with every one taken nothing more is kept, and nothing written over.
constexpr uint32_t kMostKeptCopies = 999;
// The path with ".unreadable-" (".before-trim-", ".changed-") and the copy's number before
// its extension.
std::string KeptPath(const std::string& path, uint32_t copy, KeptReason reason);
// Keeps bytes (the loaded file over the bounds, as it was read) under the first free
// KeptPath(..., OverBounds) beside the file the name leads to, before the first of its
// messages or recent calls is dropped: one line says where, or why it cannot be, and then
// false: nothing more may be saved this session, so that the file keeps every record.
bool KeepOverBounds(const std::string& path, const std::string& bytes, uint32_t messages, uint32_t recentCalls);

// [SECTION] Saving
// Which save it is: a save of the record as it stands, or the load's own save of a file it
// did not read whole, whose line (the load's) says what became of the file, and which holds
// saving for the session when the file cannot be kept.
enum class Saver { Record, Load };

// Where a save stopped.
enum class Step : uint32_t {
  Saved,
  NotLooked,     // which file is at the name cannot be told, or its link leads nowhere
  NotWritten,    // the new file could not be written, closed or looked at
  NotKept,       // the file found could not be moved aside (error; kept: the name tried)
  NoCopyNumber,  // every kept name of the file found is taken
  NotReplaced,   // the new file could not take the name; the file found is back there
  NotPutBack,    // nor could the file found be moved back: it lies whole at kept
};

struct Outcome {
  Step step = Step::Saved;
  uint32_t error = 0;  // the failing call's, 0 where the phone decided
  // Where the file found lies kept (a save that kept one, NotPutBack), or the name its move
  // aside failed at (NotKept); empty when none.
  std::string kept;
};

// Replaces the file the data file's name (path) leads to with bytes: the data file itself, or
// the file it names when it is a symbolic link, which stays one. file: as the phone last read
// or wrote it, updated by a save that works. A file found that is not it, or that changed
// since, is kept under KeptPath(..., Changed) (NotReadWhole while file is so marked) once the
// new file is ready, and a file no longer there is written afresh. Nothing is saved where the
// system cannot tell what lies at the name. Any step that fails leaves the folder as the save
// found it (but NotPutBack, which says where the file found lies), with a line when the log
// has not told that failure yet, and marks the changes unsaved; a save that works clears them.
Outcome Save(const std::string& path, StoredFile& file, const std::string& bytes, UnsavedChanges& unsaved,
             Saver saver = Saver::Record);

// [SECTION] Trying again
// How often a failed save is tried again, in the game's running time.
constexpr uint64_t kRetryMs = 5000;
// A save is to be tried again now: the frame's one question, which allocates nothing and
// touches no file.
inline bool RetryDue(const UnsavedChanges& unsaved, uint64_t now) { return unsaved.pending && now >= unsaved.nextTry; }
// The game closes with changes the last try could not save: one line says which are lost,
// once.
void TellLostAtClose(const std::string& path, UnsavedChanges& unsaved);

}  // namespace DataFile
