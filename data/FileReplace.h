// Writing a whole file so that a failure never costs what was saved before: the bytes go
// to a temporary file beside it, which then replaces the file in one move. A full disk,
// a crash or a held file mid-write leaves the old file as it was.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace FileReplace {

enum class Outcome {
  Written,
  CannotOpen,     // the temporary file could not be made
  WriteFailed,    // writing or closing it failed (a full disk shows at the close)
  CannotReplace,  // it could not be moved over the file
};

// Writes bytes to path + suffix and moves that over path. On failure nothing is left of the
// temporary file and error holds the system's reason (LastError).
Outcome Write(const std::string& path, const char* suffix, std::string_view bytes, uint32_t& error);

}  // namespace FileReplace
