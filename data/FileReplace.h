// Writing a whole file so that a failure never costs what was saved before: the bytes go
// to a temporary file beside it, which then replaces the file in one move. A full disk,
// a crash or a held file mid-write leaves the old file as it was.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "host/Platform.h"

namespace FileReplace {

enum class Outcome {
  Written,
  CannotOpen,     // the temporary file could not be made
  WriteFailed,    // writing or closing it failed (a full disk shows at the close)
  CannotReplace,  // it could not be moved over the file
};

// A name beside path for a temporary file of the caller's: path + suffix. Something already
// there never stands in the way: a leftover file (a crash's) is deleted, and where something
// else lies (a folder, a link, a file another program holds), the name steps around it to
// path + suffix + "-2", "-3"... up to kMostTemporaryNames. False when every one is taken.
constexpr uint32_t kMostTemporaryNames = 9;
bool FreeName(const std::string& path, const char* suffix, std::string& name);

// Writes bytes to a temporary file (FreeName with suffix) and moves that over path. On
// failure nothing is left of the temporary file and error holds the system's reason
// (LastError). temporary: the name used (path + suffix when none was free). written, when
// given: the new file's identity, looked at before the move, which keeps it.
Outcome Write(const std::string& path, const char* suffix, std::string_view bytes, uint32_t& error,
              std::string* temporary = nullptr, Platform::FileIdentity* written = nullptr);

}  // namespace FileReplace
