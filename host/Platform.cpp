// The parts of the platform layer that are the same everywhere.
#include "host/Platform.h"

#include <cstdint>

namespace Platform {

std::string FolderOf(const std::string& path) {
  const size_t cut = path.find_last_of("\\/");
  return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

// The C runtime's streams on either system. The 64-bit seek and tell: the plain ones take a
// 32-bit offset in the 32-bit DLL, and archives may pass 2 GiB.
bool FileSize(FILE* file, uint64_t& size) {
  if (!file || fseeko64(file, 0, SEEK_END) != 0) return false;
  const int64_t end = ftello64(file);
  if (end < 0) return false;
  size = static_cast<uint64_t>(end);
  return true;
}

bool ReadAt(FILE* file, uint64_t offset, void* out, size_t count) {
  if (!file || offset > static_cast<uint64_t>(INT64_MAX)) return false;
  clearerr(file);
  if (fseeko64(file, static_cast<int64_t>(offset), SEEK_SET) != 0) return false;
  return std::fread(out, 1, count, file) == count;
}

}  // namespace Platform
