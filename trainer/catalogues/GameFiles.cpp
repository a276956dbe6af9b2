/*
 * Builds paths beside the running executable and reads text lines of any length through a fixed
 * buffer.
 */
#include "trainer/catalogues/GameFiles.h"

#include <cstring>

#include "host/Platform.h"

namespace GameFiles {

std::string Folder() { return Platform::FolderOf(Platform::ExecutablePath()); }

std::string Path(const std::string& relative) { return Folder() + relative; }

bool ReadLine(FILE* file, std::string& line) {
  line.clear();
  char chunk[512];
  bool any = false;
  while (std::fgets(chunk, sizeof chunk, file)) {
    any = true;
    const size_t length = std::strlen(chunk);
    if (length > 0 && chunk[length - 1] == '\n') {
      line.append(chunk, length - 1);
      return true;
    }
    line.append(chunk, length);
  }
  // A last line without a line end still counts; only a call that read nothing gives false.
  return any;
}

}  // namespace GameFiles
