/*
 * Turns pages in memory into the bytes of one pack, and saves bytes to disk. Write first gathers
 * the strings and the link records, because their sizes fix where the later blocks start, and then
 * puts out the header, the page entries and the gathered blocks in one pass. Page addresses,
 * titles and, from version 2, external link addresses share one string block.
 */
#include "tools/web/WebPackWriter.h"

#include <fstream>
#include <map>

namespace webpack {
namespace {

// Lowest byte first, whatever the machine's own order: 0x01020304 goes out as 04 03 02 01.
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void Put16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}

// Each distinct string once.
struct Strings {
  std::vector<uint8_t> bytes;
  std::map<std::string, uint32_t> offsets;
  // Offsets count from the start of the string block. A zero byte ends each text, so with "ab" at
  // 0 the next new text starts at 3, and a second "ab" gets 0 again.
  uint32_t Add(const std::string& text) {
    auto found = offsets.find(text);
    if (found != offsets.end()) return found->second;
    const auto offset = static_cast<uint32_t>(bytes.size());
    bytes.insert(bytes.end(), text.begin(), text.end());
    bytes.push_back(0);
    offsets.emplace(text, offset);
    return offset;
  }
};

}  // namespace

std::vector<uint8_t> Write(const std::vector<Page>& pages, uint32_t version, Layout* layout) {
  Strings strings;
  std::vector<uint32_t> addressAt, titleAt;
  size_t linkCount = 0;
  for (const Page& page : pages) {
    addressAt.push_back(strings.Add(page.address));
    titleAt.push_back(strings.Add(page.title));
    linkCount += page.links.size();
  }
  std::vector<uint8_t> links;
  // Has to run before the block offsets are worked out, since external addresses still add to the
  // strings here. From version 2 an address at offset 40 is stored as -43.
  for (const Page& page : pages) {
    for (const Link& link : page.links) {
      int32_t target = link.target;
      if (target == kExternal && version >= 2) target = -static_cast<int32_t>(strings.Add(link.address)) - 3;
      Put32(links, static_cast<uint32_t>(target));
      Put16(links, link.x);
      Put16(links, link.y);
      Put16(links, link.width);
      Put16(links, link.height);
    }
  }
  // The header takes 24 bytes, a page entry 28 and a link 12. Two pages with three links in all
  // put the link table at 80 and the strings at 116.
  const uint64_t linkTable = 24 + uint64_t{28} * pages.size();
  const uint64_t stringTable = linkTable + links.size();
  uint64_t picture = stringTable + strings.bytes.size();
  uint64_t total = picture;
  for (const Page& page : pages) total += page.picture.size();
  // Checked in 64 bits before the offsets are narrowed; layout is left untouched in this case.
  if (total > UINT32_MAX) return {};

  std::vector<uint8_t> out;
  out.reserve(static_cast<size_t>(total));
  out.insert(out.end(), {'O', 'W', 'E', 'B'});
  Put32(out, version);
  Put32(out, static_cast<uint32_t>(pages.size()));
  Put32(out, static_cast<uint32_t>(linkCount));
  Put32(out, static_cast<uint32_t>(linkTable));
  Put32(out, static_cast<uint32_t>(stringTable));
  uint32_t firstLink = 0;
  for (size_t i = 0; i < pages.size(); ++i) {
    const Page& page = pages[i];
    Put32(out, addressAt[i]);
    Put32(out, titleAt[i]);
    Put16(out, page.width);
    Put16(out, page.height);
    Put32(out, static_cast<uint32_t>(picture));
    Put32(out, static_cast<uint32_t>(page.picture.size()));
    // Links are numbered across the whole table: pages with 2 and 3 links start at 0 and 2.
    Put32(out, firstLink);
    Put32(out, static_cast<uint32_t>(page.links.size()));
    firstLink += static_cast<uint32_t>(page.links.size());
    picture += page.picture.size();
  }
  out.insert(out.end(), links.begin(), links.end());
  out.insert(out.end(), strings.bytes.begin(), strings.bytes.end());
  for (const Page& page : pages) out.insert(out.end(), page.picture.begin(), page.picture.end());
  if (layout) {
    layout->linkTable = static_cast<uint32_t>(linkTable);
    layout->stringTable = static_cast<uint32_t>(stringTable);
    // Worked out again because picture has by now moved past the last page's image.
    layout->firstPicture = static_cast<uint32_t>(stringTable + strings.bytes.size());
  }
  return out;
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  // Binary mode keeps newline bytes as they are. If the file can't be opened, the stream is
  // already failed, the write does nothing and the result is false.
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

}  // namespace webpack
