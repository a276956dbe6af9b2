// The phone store's data file: loaded, saved, replaced by another program's file (the same
// bytes), saved, given a text and a call, each saved, and loaded again. Whatever the bytes,
// none of them is lost: the file's bytes lie whole under a kept name, or every line of the
// file is a line of the new one but for the oldest text or call the phone's bounds drop from
// a file already at them. Only the file's line ends (LF, CR LF or a lone CR), a UTF-8
// byte-order mark, its empty lines and a number line naming no number (which gets a number)
// may be written otherwise: they hold no data. A file read whole is left as it was unless it
// named no number, and kept whole before the new records drop any of it when it held more
// than the phone keeps; that save, or the load of a file set aside, brings both lists within
// the bounds. Another program's file found at a save is kept whole unless it holds the
// phone's own bytes. What a load keeps, a save must write back: the last load reads the file
// whole and finds as many records of each kind.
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

// How many of the lines start with the keyword and a TAB.
size_t CountOf(const std::vector<std::string>& lines, const std::string& keyword) {
  return static_cast<size_t>(std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
    return line.rfind(keyword + '\t', 0) == 0;
  }));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = fuzz::WriteInput("ostrelle-phone.dat", data, size);
  // Each input starts without copies kept for an earlier one.
  const std::string kept = PhoneStore::KeptPath(path, 1);
  const std::string untrimmed = PhoneStore::KeptPath(path, 1, KeptReason::OverBounds);
  const std::string changed = PhoneStore::KeptPath(path, 1, KeptReason::Changed);
  std::filesystem::remove(kept);
  std::filesystem::remove(untrimmed);
  std::filesystem::remove(changed);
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

  fuzz::Require(PhoneStore::Save(), "a store that was read can be saved");
  bool savedEnded = false;
  if (load == StoreLoad::Read) {
    fuzz::Require(EveryLineIn(oldLines, LinesOf(Bytes(path), savedEnded)),
                  "every line of a file read whole is a line of the file saved");
  }

  // Another program moves a file of its own over the data file, holding the input's bytes.
  const std::string written = Bytes(path);
  std::filesystem::rename(fuzz::WriteInput("theirs.dat", data, size), path);
  fuzz::Require(PhoneStore::Save(), "a store saves over another program's file");
  if (old == written) {
    fuzz::Require(!std::filesystem::exists(changed), "a file holding the phone's own bytes is not kept");
  } else {
    fuzz::Require(Bytes(changed) == old, "another program's file is kept whole before the phone saves in its place");
  }
  fuzz::Require(Bytes(path) == written, "the phone saves its own records in its place");

  // A text received and a call made, as the apps add them, each saved: the oldest over the
  // bounds go, and the save that keeps a file over them brings both lists within them.
  PhoneStore& store = PhoneStore::Get();
  const size_t messages = store.messages.size();
  const size_t recentCalls = store.recentCalls.size();
  if (load == StoreLoad::SetAside) {
    fuzz::Require(messages <= PhoneStore::kMostMessages && recentCalls <= PhoneStore::kMostRecentCalls,
                  "a file set aside goes on within the bounds: its copy holds every record");
  }
  const auto withinOnceKept = [&] {
    bool lineEnded = false;
    const std::vector<std::string> saved = LinesOf(Bytes(path), lineEnded);
    fuzz::Require(!std::filesystem::exists(untrimmed) || (CountOf(saved, "message") <= PhoneStore::kMostMessages &&
                                                          CountOf(saved, "recent") <= PhoneStore::kMostRecentCalls),
                  "the save after a file over the bounds is kept is within both bounds");
  };
  store.messages.push_back({"5550102", "hi", false, true, false, {5, 10, 0}});
  PhoneStore::TrimMessages();
  fuzz::Require(PhoneStore::Save(), "a store given a text can be saved");
  withinOnceKept();
  store.recentCalls.insert(store.recentCalls.begin(), RecentCall{"911", true, {5, 10, 1}});
  PhoneStore::TrimRecentCalls();
  fuzz::Require(PhoneStore::Save(), "a store given records can be saved");
  withinOnceKept();
  const bool over = messages > PhoneStore::kMostMessages || recentCalls > PhoneStore::kMostRecentCalls;
  if (load == StoreLoad::Read && over) {
    fuzz::Require(Bytes(untrimmed) == old, "a file over the bounds is kept whole before the first record goes");
  } else {
    fuzz::Require(!std::filesystem::exists(untrimmed), "a file within the bounds, or set aside, is kept no more");
  }
  if (load == StoreLoad::Read && !over) {
    // The bounds drop the oldest text and call of a file already at them; nothing else goes.
    std::vector<std::string> stays = oldLines;
    std::erase_if(stays, [&](const std::string& line) {
      return (messages == PhoneStore::kMostMessages && line.rfind("message\t", 0) == 0) ||
             (recentCalls == PhoneStore::kMostRecentCalls && line.rfind("recent\t", 0) == 0);
    });
    const std::vector<std::string> saved = LinesOf(Bytes(path), savedEnded);
    fuzz::Require(EveryLineIn(stays, saved), "every line of a file within the bounds stays but the oldest they drop");
    fuzz::Require(CountOf(saved, "message") == std::min(messages + 1, PhoneStore::kMostMessages) &&
                      CountOf(saved, "recent") == std::min(recentCalls + 1, PhoneStore::kMostRecentCalls),
                  "the bounds drop only the records over them");
  }

  const PhoneStore first = PhoneStore::Get();
  fuzz::Require(PhoneStore::Load() == StoreLoad::Read, "a saved store reads whole");
  const PhoneStore& second = PhoneStore::Get();
  fuzz::Require(second.contacts.size() == first.contacts.size() && second.messages.size() == first.messages.size() &&
                    second.recentCalls.size() == first.recentCalls.size() && second.values == first.values &&
                    second.number == first.number,
                "a saved store reads back with every record");
  return 0;
}
