// The phone store's data file: loaded, saved and loaded again. Whatever the bytes, a load
// loses none of them: the file is as it was, or its bytes lie whole under the kept name, or
// it was read whole and only lacked a number (the new file then holds every record it gave,
// as the second load shows). What a load keeps, a save must write back: the second load
// reads the file whole and finds as many records of each kind.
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

// The number the file's last number line gives, by the file's own line rules.
std::string NumberIn(const std::string& text) {
  std::string number;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::vector<std::string> fields = PhoneStore::SplitLine(line);
    if (fields.size() >= 2 && fields[0] == "number") number = fields[1];
    start = end + 1;
  }
  return number;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = fuzz::WriteInput("ostrelle-phone.dat", data, size);
  // Each input starts without copies kept for an earlier one.
  const std::string kept = PhoneStore::KeptPath(path, 1);
  std::filesystem::remove(kept);
  const std::string old(reinterpret_cast<const char*>(data), size);

  PhoneStore::SetPath(path);
  const StoreLoad load = PhoneStore::Load();
  fuzz::Require(load != StoreLoad::Unreadable && load != StoreLoad::Fresh, "a file that opens is read");
  if (load == StoreLoad::SetAside) {
    fuzz::Require(Bytes(kept) == old, "a file set aside keeps its bytes under the kept name");
  } else {
    fuzz::Require(Bytes(path) == old || NumberIn(old).empty(), "a file read whole is left as it was unless it had no number");
    fuzz::Require(!std::filesystem::exists(kept), "a file read whole is not set aside");
  }

  const PhoneStore first = PhoneStore::Get();
  fuzz::Require(PhoneStore::Save(), "a store that was read can be saved");
  fuzz::Require(PhoneStore::Load() == StoreLoad::Read, "a saved store reads whole");
  const PhoneStore& second = PhoneStore::Get();
  fuzz::Require(second.contacts.size() == first.contacts.size() && second.messages.size() == first.messages.size() &&
                    second.recentCalls.size() == first.recentCalls.size() && second.values == first.values &&
                    second.number == first.number,
                "a saved store reads back with every record");
  return 0;
}
