// The parts of the platform layer that are the same everywhere.
#include "host/Platform.h"

namespace Platform {

std::string FolderOf(const std::string& path) {
  const size_t cut = path.find_last_of("\\/");
  return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

}  // namespace Platform
