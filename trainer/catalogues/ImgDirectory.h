// The directory of a version-2 IMG archive ("VER2"), the game's container of streamed
// files such as "anim\anim.img".
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct ImgDirectoryEntry {
  uint32_t offset;   // start of the member, in 2048-byte sectors
  uint16_t size;     // length of the member, in 2048-byte sectors
  std::string name;  // the member's file name, at most 24 characters
};

namespace ImgDirectory {

constexpr uint64_t SectorSize = 2048;
constexpr uint32_t MaxEntries = 100000;  // more is no archive of this game

// Reads the directory from a stream at the archive's start, in file order. A bad header
// gives no rows; a read that breaks off gives the rows before it.
std::vector<ImgDirectoryEntry> Read(FILE* file);

}  // namespace ImgDirectory
