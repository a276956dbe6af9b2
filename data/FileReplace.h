// Writing a whole file so that a failure never costs what was saved before: the bytes go
// to a temporary file beside it, which then replaces the file in one move. A full disk,
// a crash or a held file mid-write leaves the old file as it was.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "host/Platform.h"

namespace FileReplace {

// A name beside path for a temporary file of the caller's: path + suffix. Something already
// there never stands in the way: a leftover file (a crash's) is deleted, and where something
// else lies (a folder, a link, a file another program holds, or something the system cannot
// tell about), the name steps around it to path + suffix + "-2", "-3"... up to
// kMostTemporaryNames. Nothing is ever made at a name whose look failed: it may be anything.
constexpr uint32_t kMostTemporaryNames = 9;
enum class Naming {
  Free,     // name is free
  Taken,    // something lies at every name: the caller's own words say so
  Unknown,  // no name is free, and the look at name (the last that failed) failed with error
};
Naming FreeName(const std::string& path, const char* suffix, std::string& name, uint32_t& error);
// A caller's words for FreeName's Taken, where no call failed to give an error: "the temporary
// names ….new to ….new-9 are all taken".
std::string EveryNameTaken(const std::string& path, const char* suffix);

enum class Outcome {
  Written,
  Taken,          // every temporary name is taken (FreeName)
  NameUnknown,    // no temporary name is free, one could not be looked at (FreeName)
  CannotOpen,     // the temporary file could not be made
  WriteFailed,    // writing or closing it failed (a full disk shows at the close)
  CannotLook,     // once written and closed, the system cannot tell which file it is
  CannotReplace,  // it could not be moved over the file
};

// Writes bytes to a temporary file beside path (FreeName with suffix), closes it and looks
// at it (which file the system says it is): ready to be moved over path, the caller's next
// step, and nothing else is touched. Written when it is; on failure nothing is left of it and
// error holds the system's reason (LastError; 0 for Taken). temporary: the name used (the
// last one tried when none was free). written: the new file's identity, which a move keeps.
Outcome WriteBeside(const std::string& path, const char* suffix, std::string_view bytes, uint32_t& error,
                    std::string& temporary, Platform::FileIdentity& written);

// WriteBeside, then the move over path (MoveReplace). On failure nothing is left of the
// temporary file, and error is as WriteBeside tells it, or the move's.
Outcome Write(const std::string& path, const char* suffix, std::string_view bytes, uint32_t& error);

}  // namespace FileReplace
