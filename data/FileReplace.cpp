#include "data/FileReplace.h"

#include <cstdio>

namespace FileReplace {

std::string EveryNameTaken(const std::string& path, const char* suffix) {
  return "the temporary names " + path + suffix + " to " + path + suffix + '-' + std::to_string(kMostTemporaryNames) +
         " are all taken";
}

Naming FreeName(const std::string& path, const char* suffix, std::string& name, uint32_t& error) {
  error = 0;
  std::string unknown;
  for (uint32_t attempt = 1; attempt <= kMostTemporaryNames; ++attempt) {
    name = path + suffix;
    if (attempt > 1) name += '-' + std::to_string(attempt);
    switch (Platform::EntryAt(name)) {
      case Platform::EntryKind::Nothing:
        error = 0;
        return Naming::Free;
      case Platform::EntryKind::File:
        // Only a crash leaves one: it was never the player's data. One another program holds
        // is stepped around, as taken.
        if (Platform::RemoveFile(name)) {
          error = 0;
          return Naming::Free;
        }
        break;
      case Platform::EntryKind::Other:
        break;
      case Platform::EntryKind::Unknown:
        error = Platform::LastError();
        unknown = name;
        break;
    }
  }
  if (unknown.empty()) return Naming::Taken;
  name = unknown;
  return Naming::Unknown;
}

Outcome WriteBeside(const std::string& path, const char* suffix, std::string_view bytes, uint32_t& error,
                    std::string& temporary, Platform::FileIdentity& written) {
  written = {};
  switch (FreeName(path, suffix, temporary, error)) {
    case Naming::Free:
      break;
    case Naming::Taken:
      return Outcome::Taken;
    case Naming::Unknown:
      return Outcome::NameUnknown;
  }
  FILE* file = Platform::OpenFile(temporary, "wb");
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
  // The caller's next look at its file compares this identity; a file the system cannot
  // tell about is not ready to take another's place.
  Platform::NamedFile looked;
  if (Platform::FileBehindName(temporary, looked) != Platform::NameResult::Found) {
    error = Platform::LastError();
    Platform::RemoveFile(temporary);
    return Outcome::CannotLook;
  }
  written = looked.identity;
  return Outcome::Written;
}

Outcome Write(const std::string& path, const char* suffix, std::string_view bytes, uint32_t& error) {
  std::string temporary;
  Platform::FileIdentity written;
  const Outcome outcome = WriteBeside(path, suffix, bytes, error, temporary, written);
  if (outcome != Outcome::Written) return outcome;
  if (!Platform::MoveReplace(temporary, path)) {
    error = Platform::LastError();
    Platform::RemoveFile(temporary);
    return Outcome::CannotReplace;
  }
  return Outcome::Written;
}

}  // namespace FileReplace
