/*
 * Finds files beside the running executable and reads text from them line by line, with a helper
 * that strips blanks from both ends.
 */
#include "trainer/GameFiles.h"

#include <cstring>

#include "host/Platform.h"

namespace GameFiles {

std::string Folder() { return Platform::FolderOf(Platform::ExecutablePath()); }

std::string Path(const std::string& relative) { return Folder() + relative; }

// Each fgets takes at most 511 characters, so a longer line is joined from several chunks. An
// empty line still returns true; false means nothing was left to read.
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
  return any;
}

std::string_view Trim(std::string_view text) {
  constexpr std::string_view kBlanks = " \t\r\n";
  const size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  const size_t last = text.find_last_not_of(kBlanks);
  return text.substr(first, last - first + 1);
}

}  // namespace GameFiles
