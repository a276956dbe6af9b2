#include "data/FileReplace.h"

#include <cstdio>

namespace FileReplace {

bool FreeName(const std::string& path, const char* suffix, std::string& name) {
  for (uint32_t attempt = 1; attempt <= kMostTemporaryNames; ++attempt) {
    name = path + suffix;
    if (attempt > 1) name += '-' + std::to_string(attempt);
    switch (Platform::EntryAt(name)) {
      case Platform::EntryKind::Nothing:
        return true;
      case Platform::EntryKind::File:
        // Only a crash leaves one: it was never the player's data.
        if (Platform::RemoveFile(name)) return true;
        break;
      case Platform::EntryKind::Other:
        break;
    }
  }
  name = path + suffix;
  return false;
}

Outcome Write(const std::string& path, const char* suffix, std::string_view bytes, uint32_t& error,
              std::string* temporaryName, Platform::FileIdentity* written) {
  error = 0;
  std::string temporary;
  FILE* file = FreeName(path, suffix, temporary) ? Platform::OpenFile(temporary, "wb") : nullptr;
  if (temporaryName) *temporaryName = temporary;
  if (!file) {
    error = Platform::LastError();
    return Outcome::CannotOpen;
  }
  // A full disk may only show when the buffer is flushed at close: both are checked.
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size() && !std::ferror(file);
  if (!ok) error = Platform::LastError();
  const bool closed = std::fclose(file) == 0;
  if (ok && !closed) error = Platform::LastError();
  if (!ok || !closed) {
    Platform::RemoveFile(temporary);
    return Outcome::WriteFailed;
  }
  if (written) {
    Platform::NamedFile looked;
    *written = Platform::FileBehindName(temporary, looked) == Platform::NameResult::Found ? looked.identity
                                                                                          : Platform::FileIdentity{};
  }
  if (!Platform::MoveReplace(temporary, path)) {
    error = Platform::LastError();
    Platform::RemoveFile(temporary);
    return Outcome::CannotReplace;
  }
  return Outcome::Written;
}

}  // namespace FileReplace
