// The phone's persistent memory: CJ's own number, the wallpaper, lock, power, volume and
// silent switches, the contacts the player added, the texts, the recent calls and the
// StoreValues in which apps and games keep their choices and high scores. One record for
// the whole run, touched only on the game's main thread, and one text file in the game's
// user files folder, "ostrelle-phone.dat", rewritten whole after each change.
//
// It is the player's data and is never lost: the file is only ever replaced by a complete
// new copy, a file that exists but cannot be opened or read is never overwritten in that
// session, and a file that opens but holds a line the phone would not write back as it
// stands (one it does not read, one with extra fields, a value that does not parse, a second
// line for one key, a last line cut short) is moved aside under a numbered name before a new
// one is written. A file holding more messages or recent calls than the phone keeps is read
// whole, and kept whole under a numbered name of its own before the first of them is dropped,
// once: both lists are then brought within the bounds. A save replaces only the file the phone
// read or last wrote, as it left it: a file another program changed, replaced or put behind
// the name (a link pointed elsewhere) meanwhile is kept under a numbered name of its own, once
// the new file is written and ready to take its place (DataFile: the file's side): a save
// that fails at any step leaves the folder as it found it, and is tried again every few
// seconds and as the game closes, until one works.
// A data file that is a symbolic link stays one: the file it names is replaced. Lines may end
// in LF, CR LF or a lone CR, and a UTF-8 byte-order mark may lead, as Windows editors save
// the file; the phone writes LF and no mark.
//
// Index
//   [SECTION] Records
//   [SECTION] The store
//   [SECTION] The file's format
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "data/DataFile.h"
#include "data/GameClock.h"
#include "host/Platform.h"

// [SECTION] Records
struct Contact {
  std::string name;
  std::string number;
  std::string picture;  // an [Icons] picture name, or empty
};

// A fresh message is outgoing, not delivered and read, stamped Sunday 0:00, until its
// maker fills it in.
struct TextMessage {
  std::string number;  // the other party
  std::string text;
  bool outgoing = true;
  bool delivered = false;
  bool read = true;
  ClockStamp stamp;
};

struct RecentCall {
  std::string number;
  bool outgoing = true;  // a call CJ made
  ClockStamp stamp;
};

// Keys in ascending byte order, which is the order they are written in.
using StoreValues = std::map<std::string, std::string>;

enum class StoreLoad {
  // The file was read whole: every line of it is written back as it stands (an empty file
  // included: it holds nothing to lose), until the bounds drop a record of it, before which
  // a file over them is kept whole (TrimMessages).
  Read,
  Fresh,  // no file (or no folder): a fresh phone
  // The file opened but held lines the phone does not write back as they stand: the phone
  // goes on with what it read (fresh when nothing; within the bounds, the copy holding every
  // record), saved at once as the new file, the old one moved to KeptPath just before; when
  // that save cannot be written, the file stays as it is until a save can (tried again as
  // any failed save is).
  SetAside,
  // The file exists but could not be read, or could not be set aside: it is left as it is,
  // and saving is held off for the session.
  Unreadable,
};

// A loaded file that held more messages or recent calls than the phone keeps, as it was read,
// until it is kept whole.
struct UntrimmedFile {
  std::string bytes;  // empty when there is none, or once it is kept
  uint32_t messages = 0;
  uint32_t recentCalls = 0;
};

// What a save's caller changed, as far as the texts go: a save that says it left them (a
// setting's, a call's, a contact's, a note's) leaves the lists drawn from them as they were.
enum class TextsChanged {
  Maybe,  // the texts, or anything: code that changes a text where it stands saves so
  No,
};

// [SECTION] The store
struct PhoneStore {
  std::vector<Contact> contacts;        // the ones the player added; saved
  std::vector<Contact> configContacts;  // the settings' visible [Contacts], copied in after each load; never saved
  std::vector<TextMessage> messages;    // oldest first
  std::vector<RecentCall> recentCalls;  // newest first
  int32_t wallpaper = 3;                // 0 to 26
  bool unlock = true;
  bool power = true;
  int32_t volume = 7;  // 0 to 10
  bool silent = false;
  std::string number;  // CJ's own
  StoreValues values;
  std::string path;  // the data file; a reset keeps it
  // Set by Load when the file exists but cannot be read, or could not be set aside: this
  // session's store does not hold all of the player's data, so it must not replace the file.
  bool savingHeld = false;
  // Set by Load when the file held more messages or recent calls than the phone keeps: the
  // trims keep it before they drop the first record of it.
  UntrimmedFile untrimmed;
  // Set by Load and each save.
  StoredFile file;
  // Set by a save that fails, cleared by one that works: SaveWhenDue tries again.
  UnsavedChanges unsaved;

  // How many messages and recent calls the phone keeps: the apps that add one drop the oldest
  // over these, through TrimMessages and TrimRecentCalls.
  static constexpr size_t kMostMessages = 128;
  static constexpr size_t kMostRecentCalls = 40;

  // The one record. Callers change it in place, then call Save.
  static PhoneStore& Get();
  static void SetPath(const std::string& path);
  // Empty and without a path, as at load.
  static void Reset();
  // The data file's path: the game's user files folder (the game folder when the game
  // names none, or before the executable check has passed), a backslash when it ends
  // without one, and "ostrelle-phone.dat".
  static std::string DataFilePath(const std::string& gameFolder);
  // Reset, read the file, give a new phone its number (saved at once), sort the contacts.
  static StoreLoad Load();
  // Where a copy of the file is kept: the path with ".unreadable-" (".before-trim-" for a file
  // over the bounds, ".changed-" for one changed behind the phone's back) and the copy's number
  // (1 on) before its extension. The first number not in use is taken. A data file that is a
  // symbolic link has its copies beside the file it names.
  static std::string KeptPath(const std::string& path, uint32_t copy, KeptReason reason = KeptReason::NotReadWhole);
  // Replaces the data file with the record (DataFile::Save): the data file itself, or the
  // file it names when it is a symbolic link, which stays one. The new file is written beside
  // it as file + ".new", and the file at the name looked at before and after; a file found
  // that is not the file the phone read or last wrote, or that changed since (its volume,
  // index, size or time differ, and its bytes too), is moved aside under
  // KeptPath(..., Changed) with one log line once the new file is ready, and the new file
  // moved to the name; a file no longer there is written afresh. Where the file has other
  // names (hard links), they keep what it held, and one log line says so at the save that
  // parts them. False when nothing was saved: the folder is then as the save found it (the
  // file at the name untouched, no ".new" left behind), the record is as it was, its changes
  // are unsaved (SaveWhenDue tries again), and the log names the failed step unless it told
  // that failure last. A save that changed no text says so (TextsChanged::No): it is then no
  // change of the texts.
  static bool Save(TextsChanged texts = TextsChanged::Maybe);
  // The frame's part in saving: while a save has failed and the changes are not on the disk,
  // the record is saved again every DataFile::kRetryMs of now (Platform::TickCount64), never
  // more often; otherwise nothing, which allocates nothing and touches no file.
  static void SaveWhenDue(uint64_t now);
  // As the game closes: one last save of changes not on the disk, and when it fails too, one
  // line saying what is lost.
  static void SaveBeforeClose();
  // Drop the oldest messages (the first) over kMostMessages, and the oldest recent calls (the
  // last) over kMostRecentCalls. When the loaded file held more than the phone keeps, the
  // first drop keeps it first, as it was read, under KeptPath(..., OverBounds), with one log
  // line naming its counts and the bounds, and brings both lists within the bounds, so that
  // the next start finds a file within them; when it cannot be kept, nothing more is saved
  // this session (savingHeld), and the file keeps every record.
  static void TrimMessages();
  static void TrimRecentCalls();

  // The first added contact's name for the number, else the first config contact's, else
  // the number itself. The result lives as long as the store's contacts and the argument.
  static const std::string& DisplayName(const std::string& number);
  // The index of the first added contact with exactly this number; -1 when none.
  static int FindContact(const std::string& number);
  // Stable, by name, ignoring case.
  static void SortContacts();
  // Counts what may have changed the contacts through the store: every reset, sort and
  // save adds one (a load too: it sorts what it read). A list drawn from the contacts every frame compares it, with where
  // the two lists lie and their lengths, instead of reading every name: code that changes
  // a contact where it stands sorts the contacts or saves the store afterwards, as their
  // order and the file need anyway.
  static uint64_t ContactChanges();
  // The same for the texts: every reset, load and trim adds one, and every save but one that
  // says it changed no text (a setting's, a call's, a contact's, a note's). A list drawn from
  // the texts every frame compares it, with where the texts lie and how many there are,
  // instead of reading them all: code that changes a text where it stands saves the store
  // afterwards, as the file needs anyway.
  static uint64_t MessageChanges();

  // [SECTION] The file's format
  // Lines of TAB-separated fields, the first the keyword. A backslash, a TAB and a newline
  // are written as "\\", "\t" and "\n"; when read, a backslash and any other character
  // give that character, and a backslash that ends a field stays.
  static std::string EscapeField(const std::string& field);
  static std::string UnescapeField(const std::string& field);
  static std::vector<std::string> SplitLine(const std::string& line);  // fields unescaped
  static std::string FormatStamp(const ClockStamp& stamp);             // day, hour, minute joined by TAB
  // Three fields from first on: day (1 when not a number) clamped 1 to 7, hour and minute
  // (0 when not a number) clamped 0 to 23 and 0 to 59; Sunday 0:00 when fewer remain.
  static ClockStamp ParseStamp(const std::vector<std::string>& fields, size_t first);
  // A decimal integer after optional white space, trailing text ignored; fallback when the
  // text starts with no number or the number is outside the 32-bit range.
  static int32_t ParseInt(const std::string& text, int32_t fallback);
};

// The text shown for a phone number: the number itself.
std::string FormatPhoneNumber(const std::string& number);
