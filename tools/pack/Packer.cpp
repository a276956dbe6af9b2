/*
 * Turns a manifest into a pack in two passes: one measures the files, the next copies them.
 * ReadManifest vets the names through Unfit, and WritePack relies on that, since it checks no name
 * again. PutLe writes the integers of the header and entries; the limits on name length and total
 * size keep them within their fields.
 */
#include "tools/pack/Packer.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>

#include "host/Text.h"

namespace fs = std::filesystem;

namespace Packer {
namespace {

constexpr uint64_t kMaxNameLength = 0xFFFF;
// The resource, and every size and offset the extractor reads, is 32-bit.
constexpr uint64_t kMaxPackSize = 0xFFFFFFFFull;

// Returns the reason a name is refused, or null when it fits. The name must not be empty, because
// front() is read; ReadManifest skips blank lines first.
const char* Unfit(const std::string& name) {
  if (name.size() > kMaxNameLength) return "is longer than 65535 bytes";
  if (name.find('/') != std::string::npos) return "uses '/'; pack names separate folders with '\\'";
  if (name.front() == '\\' || name.find(':') != std::string::npos) return "is not a relative path";
  // Matches anywhere, so "a..b.wav" is refused too.
  if (name.find("..") != std::string::npos) return "contains \"..\", which the extractor refuses";
  return nullptr;
}

// Lowest byte first: 0x0102 in 2 bytes becomes 02 01. Higher bytes are dropped silently.
void PutLe(std::ofstream& out, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.put(static_cast<char>((value >> (8 * i)) & 0xFF));
}

}  // namespace

bool ReadManifest(const std::string& path, std::vector<std::string>& names, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read " + path;
    return false;
  }
  std::set<std::string> seen;
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    const std::string name(Text::Trim(line));
    if (name.empty() || name[0] == '#') continue;
    const std::string where = path + ":" + std::to_string(number) + ": ";
    if (const char* why = Unfit(name)) {
      error = where + name + " " + why;
      return false;
    }
    // Only the key is lowercased; the pack keeps the manifest's spelling.
    if (!seen.insert(Text::ToLower(name)).second) {
      error = where + name + " is listed twice";
      return false;
    }
    names.push_back(name);
  }
  return true;
}

bool WritePack(const std::vector<std::string>& names, const std::string& from, const std::string& out, Outcome& outcome,
               std::string& error) {
  struct Found {
    std::string name;
    fs::path file;
    uint64_t size;
  };
  std::vector<Found> found;
  // The header's 12 bytes: the mark, a number and the entry count, 4 each.
  uint64_t total = 12;
  for (const std::string& name : names) {
    std::string relative = name;
    std::replace(relative.begin(), relative.end(), '\\', '/');
    const fs::path file = fs::path(from) / relative;
    std::error_code status;
    // A folder, or a path whose status cannot be read, also counts as missing.
    if (!fs::is_regular_file(file, status)) {
      outcome.missing.push_back(name);
      continue;
    }
    const uint64_t size = fs::file_size(file, status);
    if (status) {
      error = "cannot read the size of " + file.string();
      return false;
    }
    // Must match what the copy loop writes: a 7-byte name with 100 bytes of data adds 2 + 7 + 4 +
    // 100 = 113.
    total += 2 + name.size() + 4 + size;
    found.push_back({name, file, size});
  }
  if (total > kMaxPackSize) {
    error = "the pack would be " + std::to_string(total) + " bytes; it must stay below 4 GiB";
    return false;
  }

  const std::string part = out + ".part";
  {
    std::ofstream pack(part, std::ios::binary | std::ios::trunc);
    if (!pack) {
      error = "cannot write " + part;
      return false;
    }
    pack.write("OPAK", 4);
    PutLe(pack, 1, 4);
    PutLe(pack, found.size(), 4);
    for (const Found& entry : found) {
      PutLe(pack, entry.name.size(), 2);
      pack.write(entry.name.data(), static_cast<std::streamsize>(entry.name.size()));
      PutLe(pack, entry.size, 4);
      std::ifstream in(entry.file, std::ios::binary);
      // Inserting an empty buffer would set the stream's failbit, so an empty file skips the copy.
      if (entry.size && !(pack << in.rdbuf())) {
        error = "cannot copy " + entry.file.string();
        return false;
      }
      outcome.packed.push_back(entry.name);
    }
    pack.flush();
    // A file that grew or shrank since it was measured shows up here as a different end position.
    if (!pack || static_cast<uint64_t>(pack.tellp()) != total) {
      error = "cannot write " + part + " (or a file changed while it was packed)";
      return false;
    }
  }
  std::error_code status;
  // The stream's block has ended, so the file is closed before it is renamed.
  fs::rename(part, out, status);
  if (status) {
    error = "cannot replace " + out;
    return false;
  }
  outcome.bytes = total;
  return true;
}

}  // namespace Packer
