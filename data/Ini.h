// Windows private-profile ("ini") files, read and written by our own portable code with
// the Win32 calls' rules, so that the DLL and the native tests read a file the same way:
//   - sections and keys match without regard to case; the first section of a name and the
//     first key in it win (a later copy of either is never read);
//   - lines are trimmed of white space; a key's name ends at its first "=", and a line
//     without "=" is a key with no value (it reads as the default);
//   - a value wrapped in one pair of matching quotes (" or ') loses them;
//   - lines beginning with ";" are comments; CR LF, LF and a lone CR each end a line,
//     anywhere in the file; a NUL byte ends a name or a value;
//   - a UTF-16 file (little- or big-endian, with its byte-order mark) is read as its text in
//     the system's ANSI code page, as the "A" calls give it; a UTF-8 byte-order mark is
//     skipped;
//   - a missing file reads as empty: every lookup gives its default.
// Writes keep the file's encoding and the line break its lines end in.
// A reader that asks many things of one file reads it once (ReadFile) and asks the File; the
// calls that take a path read the file afresh each time. Reads are safe from any thread, while
// writes to one file must not run at once; a File does not see writes made after it was read.
//
// The number readers follow the C library's strtol, strtoul and strtod with a 32-bit long,
// as on Windows, so that the same text gives the same value in every build.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Ini {

using Pairs = std::vector<std::pair<std::string, std::string>>;

// The bytes of GetPrivateProfileSectionA's buffer, which cut a longer section.
constexpr size_t kSectionBuffer = 65536;

struct Parsed;

// A file as it was when read, parsed once: every lookup below gives what it gives for the
// path at that moment.
struct File {
  std::string path;
  std::shared_ptr<const Parsed> parsed;  // null: the file is missing or unreadable, and reads as empty
  bool unreadable = false;               // it is there but could not be read
};
File ReadFile(const std::string& path);

// The lookups, each on a File read once or on a path read afresh.

// GetPrivateProfileStringA into a buffer of bufferSize bytes: the value, at most
// bufferSize - 1 characters; def (trailing blanks removed) when the key or file is missing.
std::string ReadRaw(const File& file, const std::string& section, const std::string& key, const std::string& def,
                    size_t bufferSize);
std::string ReadRaw(const std::string& path, const std::string& section, const std::string& key,
                    const std::string& def, size_t bufferSize);
// ReadRaw with a 512-byte buffer, then spaces and tabs trimmed at both ends.
std::string ReadString(const File& file, const std::string& section, const std::string& key, const std::string& def);
std::string ReadString(const std::string& path, const std::string& section, const std::string& key,
                       const std::string& def);
// The section's "key=value" lines as GetPrivateProfileSectionA gives them into a 65,536-byte
// buffer (which leaves out a nameless "=value" line right after another); lines that are
// empty, begin with ";" or hold no "=" are left out; each pair is split at its first "=" and
// both sides trimmed. cut (when given) tells whether the buffer cut the section short: a
// line it lists did not fit whole.
Pairs ReadSection(const File& file, const std::string& section, bool* cut = nullptr);
Pairs ReadSection(const std::string& path, const std::string& section);
// GetPrivateProfileSectionNamesA: every section's name in file order, repeats included.
std::vector<std::string> SectionNames(const File& file);
std::vector<std::string> SectionNames(const std::string& path);
// The first section of that name exists / holds an entry GetPrivateProfileSectionA lists
// (a line that a NUL empties before any "=" is none).
bool HasSection(const File& file, const std::string& section);
bool HasSection(const std::string& path, const std::string& section);
bool SectionHasEntries(const File& file, const std::string& section);
bool SectionHasEntries(const std::string& path, const std::string& section);
// The first section of that name holds a line for the key (with or without a value).
bool HasKey(const File& file, const std::string& section, const std::string& key);
bool HasKey(const std::string& path, const std::string& section, const std::string& key);

// WritePrivateProfileStringA: replaces the key's line in the first section of that name,
// or adds "key=value" after the section's last line that is not blank, or adds the section
// at the end of the file (which is created when missing). Every other byte of the file is
// kept, and what is added ends its lines as the file's lines end. The new file replaces the
// old one whole, so a failed write leaves the old file as it was. False when the file cannot
// be read or written.
bool WriteString(const std::string& path, const std::string& section, const std::string& key,
                 const std::string& value);
// Adds text (lines ending in "\n") at the end of the file, which is created when missing, in
// the file's own encoding and line breaks; replaces the file whole as WriteString does.
bool AppendText(const std::string& path, const std::string& text);

// Many changes to a file read once, written in one replace: a big file is then read and
// written once, not once per key.
struct Setting {
  std::string section, key, value;
};
// The file with the changes made to its text, nothing written: each setting as WriteString
// would write it, in order, then appended as AppendText would add it; the same bytes as
// those calls made one after another on the path (for names they read back as written).
// Lookups on the result give what they would give once Save has written it. A missing file
// is changed as an empty one; one that could not be read is not changed. A File handed over
// (moved in) is changed where its text lies; a copy kept elsewhere still reads as it was.
File Changed(File file, const std::vector<Setting>& settings, const std::string& appended = {});
// Writes the file's text, in its encoding, and replaces the file with it as WriteString does.
// False when it cannot be written (the file on disk is then as it was), or was not read.
bool Save(const File& file);

// strtol with a 32-bit long: leading white space, a sign, base 0 detects "0x" (hex) and a
// leading 0 (octal); out of range gives INT32_MAX or INT32_MIN. end (when given) is set to
// the first character not used; no digits at all give 0 with end at the text's start.
int32_t ToInt32(const char* text, int base, const char** end = nullptr);
// strtoul with a 32-bit unsigned long: a "-" negates modulo 2^32; out of range gives
// UINT32_MAX, and (as the Windows C library has it) 1 when a "-" stood before it. A "0x"
// with no hex digit after it is no number, for both.
uint32_t ToUnsigned32(const char* text, int base, const char** end = nullptr);
// strtod: decimal and "0x" hex forms, "inf", "infinity" and "nan"; too large gives an
// infinity, too small 0; no number at all gives 0 with end at the text's start.
double ToDouble(const char* text, const char** end = nullptr);

}  // namespace Ini
