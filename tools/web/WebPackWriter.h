// The browser's page pack written from pages in memory ("ostrelle-web.dat", the layout the
// plug-in's PagePack reads): header, page entries, link table, string table, pictures in
// page order. The build's web tool writes the shipped pack with it, and the tests write
// their small packs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace webpack {

struct Link {
  // A page index, -1 (a page that can't be opened), -2 (back), or kExternal with address.
  int32_t target = -1;
  uint16_t x = 0, y = 0, width = 0, height = 0;
  std::string address;
};
constexpr int32_t kDead = -1;
constexpr int32_t kBack = -2;
constexpr int32_t kExternal = -3;

struct Page {
  std::string address;  // site, or site "/" path
  std::string title;
  uint16_t width = 0, height = 0;
  std::vector<uint8_t> picture;  // a whole image file
  std::vector<Link> links;
};

// Offsets of the blocks in a written pack.
struct Layout {
  uint32_t linkTable = 0;
  uint32_t stringTable = 0;
  uint32_t firstPicture = 0;
};

// Version 2 writes external links as -(offset of the address) - 3; version 1 writes them
// as -3 and keeps no address. Empty when the pack would not fit 32-bit offsets.
std::vector<uint8_t> Write(const std::vector<Page>& pages, uint32_t version, Layout* layout = nullptr);
bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace webpack
