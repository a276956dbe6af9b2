// "ostrelle-web.dat" as the browser reads its tables, without the load that happens once a
// run: a pack is refused whole, or read with every link record taken once at most, strings
// that stay inside their table and a site list the browser can show.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz/FuzzSupport.h"
#include "phone/apps/PagePack.h"

namespace {

std::string_view Listed(const std::string& name) {
  std::string_view view(name);
  if (view.substr(0, 4) == "www.") view.remove_prefix(4);
  return view;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = fuzz::WriteInput("ostrelle-web.dat", data, size);
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) std::abort();
  PagePack::Tables tables;
  const bool read = PagePack::ReadTables(file, tables);
  std::fclose(file);
  if (!read) {
    fuzz::Require(tables.pages.empty() && tables.links.empty() && tables.sites.empty(),
                  "a refused pack hands back no table");
    return 0;
  }
  fuzz::Require(size >= 24 && tables.fileSize == size, "a pack read has its header and knows its size");
  fuzz::Require(tables.links.size() == tables.pages.size(), "every page has its link list");
  const uint32_t linkCount = data[12] | data[13] << 8 | data[14] << 16 | static_cast<uint32_t>(data[15]) << 24;
  uint64_t links = 0;
  for (const auto& list : tables.links) links += list.size();
  fuzz::Require(links <= linkCount, "no link record is taken twice");
  // The table holds one NUL past its end, so a string read from it is shorter than it.
  const size_t table = tables.strings.size();
  for (size_t i = 0; i < tables.pages.size(); ++i) {
    const WebPage& page = tables.pages[i];
    fuzz::Require(page.site.size() < table && page.title.size() < table, "a page's strings lie in the string table");
    for (const WebLink& link : tables.links[i]) {
      fuzz::Require(link.address.size() < table, "a link's address lies in the string table");
    }
  }
  for (const WebSite& site : tables.sites) {
    fuzz::Require(site.name != PagePack::kHiddenSite, "the hidden site is never listed");
    fuzz::Require(site.indexPage >= 0 && static_cast<size_t>(site.indexPage) < tables.pages.size() &&
                      tables.pages[static_cast<size_t>(site.indexPage)].site == site.name,
                  "a listed site opens one of its own pages");
  }
  fuzz::Require(std::is_sorted(tables.sites.begin(), tables.sites.end(),
                               [](const WebSite& a, const WebSite& b) {
                                 const std::string_view x = Listed(a.name), y = Listed(b.name);
                                 return std::lexicographical_compare(
                                     x.begin(), x.end(), y.begin(), y.end(), [](char l, char r) {
                                       return static_cast<unsigned char>(l) < static_cast<unsigned char>(r);
                                     });
                               }),
                "the sites are sorted without their www.");
  return 0;
}
