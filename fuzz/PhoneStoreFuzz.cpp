// The phone store's data file: loaded, saved and loaded again. Whatever the bytes, a load and
// a save lose none of them: the file's bytes lie whole under the kept name, or every line of
// the file is a line of the new one. Only the file's line ends (LF, CR LF or a lone CR), a
// UTF-8 byte-order mark, its empty lines and a number line naming no number (which gets a
// number) may be written otherwise: they hold no data. A file read whole is left as it was
// unless it named no number. What a load keeps, a save must write back: the second load
// reads the file whole and finds as many records of each kind.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "data/PhoneStore.h"
#include "fuzz/FuzzSupport.h"

namespace {

std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The lines of a data file as a Windows editor may save it: a UTF-8 mark first or not;
// lines ending in LF (a CR before it belonging to the line end) wherever the file holds an
// LF, else in a lone CR. ended tells whether the last line has its line end.
std::vector<std::string> LinesOf(std::string text, bool& ended) {
  if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
  const char lineEnd = text.find('\n') == std::string::npos ? '\r' : '\n';
  ended = text.empty() || text.back() == lineEnd;
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find(lineEnd, start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (lineEnd == '\n' && !line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

// Whether every line of old that is not empty is a line of written, two alike needing two.
// A number line naming no number names none: the phone gives the file one.
bool EveryLineIn(std::vector<std::string> old, std::vector<std::string> written) {
  old.erase(std::remove(old.begin(), old.end(), std::string()), old.end());
  old.erase(std::remove(old.begin(), old.end(), std::string("number\t")), old.end());
  std::sort(old.begin(), old.end());
  std::sort(written.begin(), written.end());
  return std::includes(written.begin(), written.end(), old.begin(), old.end());
}

// Whether the file names a number: a number line whose number is not empty.
bool NamesANumber(const std::vector<std::string>& lines) {
  for (const std::string& line : lines) {
    if (line.rfind("number\t", 0) == 0 && line.size() > 7) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = fuzz::WriteInput("ostrelle-phone.dat", data, size);
  // Each input starts without copies kept for an earlier one.
  const std::string kept = PhoneStore::KeptPath(path, 1);
  std::filesystem::remove(kept);
  const std::string old(reinterpret_cast<const char*>(data), size);
  bool ended = false;
  const std::vector<std::string> oldLines = LinesOf(old, ended);

  PhoneStore::SetPath(path);
  const StoreLoad load = PhoneStore::Load();
  fuzz::Require(load != StoreLoad::Unreadable && load != StoreLoad::Fresh, "a file that opens is read");
  if (load == StoreLoad::SetAside) {
    fuzz::Require(Bytes(kept) == old, "a file set aside keeps its bytes under the kept name");
  } else {
    fuzz::Require(!std::filesystem::exists(kept), "a file read whole is not set aside");
    fuzz::Require(ended, "a file whose last line was cut is not read whole");
    fuzz::Require(Bytes(path) == old || !NamesANumber(oldLines), "a file read whole is left as it was unless it had no number");
  }

  const PhoneStore first = PhoneStore::Get();
  fuzz::Require(PhoneStore::Save(), "a store that was read can be saved");
  if (load == StoreLoad::Read) {
    bool savedEnded = false;
    fuzz::Require(EveryLineIn(oldLines, LinesOf(Bytes(path), savedEnded)),
                  "every line of a file read whole is a line of the file saved");
  }
  fuzz::Require(PhoneStore::Load() == StoreLoad::Read, "a saved store reads whole");
  const PhoneStore& second = PhoneStore::Get();
  fuzz::Require(second.contacts.size() == first.contacts.size() && second.messages.size() == first.messages.size() &&
                    second.recentCalls.size() == first.recentCalls.size() && second.values == first.values &&
                    second.number == first.number,
                "a saved store reads back with every record");
  return 0;
}
