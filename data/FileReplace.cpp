#include "data/FileReplace.h"

#include <cstdio>

#include "host/Platform.h"

namespace FileReplace {

Outcome Write(const std::string& path, const char* suffix, std::string_view bytes, uint32_t& error) {
  error = 0;
  const std::string temporary = path + suffix;
  FILE* file = Platform::OpenFile(temporary, "wb");
  if (!file) {
    error = Platform::LastError();
    return Outcome::CannotOpen;
  }
  // A full disk may only show when the buffer is flushed at close: both are checked.
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size() && !std::ferror(file);
  if (!written) error = Platform::LastError();
  const bool closed = std::fclose(file) == 0;
  if (written && !closed) error = Platform::LastError();
  if (!written || !closed) {
    Platform::RemoveFile(temporary);
    return Outcome::WriteFailed;
  }
  if (!Platform::MoveReplace(temporary, path)) {
    error = Platform::LastError();
    Platform::RemoveFile(temporary);
    return Outcome::CannotReplace;
  }
  return Outcome::Written;
}

}  // namespace FileReplace
