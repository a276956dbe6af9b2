/*
 * Decides which files become pages, where their links lead and whether the finished web holds
 * together. ListSources fixes the page order and Resolve answers with positions in that list, so
 * the pages must be packed and linted in the same order. ReportScript and ParseReport are the two
 * ends of one text format: tab-separated lines between two markers, written into the page and read
 * back from the dumped document. ToPicture turns a reported box into a link's pixel rectangle.
 */
#include "tools/web/WebSite.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace website {
namespace {

// Must match the text that ReportScript puts together from two halves, or ParseReport finds no
// report.
constexpr const char* kBegin = "OSTRELLE-REPORT-BEGIN";
constexpr const char* kEnd = "OSTRELLE-REPORT-END";

// One pass from left to right that doesn't look again at what it has replaced, so "&amp;lt;"
// becomes "&lt;" and not "<". Entities outside the table are copied as they stand.
std::string Unescape(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    static const std::pair<const char*, char> kEntities[] = {{"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'},
                                                             {"&quot;", '"'}, {"&#39;", '\''}, {"&nbsp;", ' '}};
    bool replaced = false;
    for (const auto& [entity, c] : kEntities) {
      const size_t n = std::char_traits<char>::length(entity);
      // compare stops at the end of the text, so a cut-off "&am" at the end matches nothing and is
      // copied letter by letter.
      if (text.compare(i, n, entity) == 0) {
        out.push_back(c);
        i += n - 1;
        replaced = true;
        break;
      }
    }
    if (!replaced) out.push_back(text[i]);
  }
  return out;
}

// An empty field between two separators is kept, but one at the end of the line is dropped: "T"
// with a tab and nothing after it gives one part, and an empty line gives none.
std::vector<std::string> Split(const std::string& line, char by) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(line);
  while (std::getline(in, part, by)) parts.push_back(part);
  return parts;
}

}  // namespace

std::vector<Source> ListSources(const std::string& root) {
  namespace fs = std::filesystem;
  std::vector<Source> sources;
  std::error_code error;
  // With the error code, a root that can't be opened gives an empty list instead of an exception.
  // Files lying directly in root belong to no site and are skipped.
  for (const fs::directory_entry& site : fs::directory_iterator(root, error)) {
    if (!site.is_directory()) continue;
    for (const fs::directory_entry& file : fs::recursive_directory_iterator(site.path(), error)) {
      if (!file.is_regular_file() || file.path().extension() != ".html") continue;
      Source source;
      source.site = site.path().filename().string();
      std::string relative = fs::relative(file.path(), site.path()).generic_string();
      // Cuts the five characters of ".html": "news/today.html" becomes "news/today".
      source.path = relative.substr(0, relative.size() - 5);
      source.file = source.site + "/" + relative;
      sources.push_back(source);
    }
  }
  // Directory order isn't specified, and a page's position is its number in links, so the sort
  // keeps the numbers the same from run to run. Only the path "index" goes first; "news/index"
  // takes its place in byte order.
  std::sort(sources.begin(), sources.end(), [](const Source& a, const Source& b) {
    if (a.site != b.site) return a.site < b.site;
    if ((a.path == "index") != (b.path == "index")) return a.path == "index";
    return a.path < b.path;
  });
  return sources;
}

std::string Address(const Source& source) {
  return source.path == "index" ? source.site : source.site + "/" + source.path;
}

// Fixed words and web addresses are dealt with first, and what is left must be a relative path to
// a listed file. The address is cleared at the start so that none stays from an earlier call;
// error is written only when the result is kBroken.
int32_t Resolve(const std::string& file, const std::string& href, const std::vector<Source>& sources,
                const std::set<std::string>& externals, std::string& address, std::string& error) {
  address.clear();
  if (href == "#back") return webpack::kBack;
  if (href == "#dead") return webpack::kDead;
  if (href.rfind("http://", 0) == 0 || href.rfind("https://", 0) == 0) {
    // The whole text must match a listed address, so a different case or an extra slash at the end
    // makes it unlisted.
    if (!externals.count(href)) {
      error = "an external address not listed in external.txt: " + href;
      return kBroken;
    }
    address = href;
    return webpack::kExternal;
  }
  // Comes after the http check, since those addresses hold a colon too. It refuses other schemes,
  // paths from the root and fragments other than the two fixed words.
  if (href.empty() || href.find(':') != std::string::npos || href.front() == '/' || href.front() == '#') {
    error = "a link that is no page of the web: " + href;
    return kBroken;
  }
  // The part after "#" is dropped, so a link to a place within a page opens the page itself. For
  // "site/news/today.html" the href "../index.html#top" becomes "site/index.html", which is
  // compared with Source::file.
  std::string target = href.substr(0, href.find('#'));
  const std::filesystem::path joined = (std::filesystem::path(file).parent_path() / target).lexically_normal();
  const std::string wanted = joined.generic_string();
  for (size_t i = 0; i < sources.size(); ++i) {
    if (sources[i].file == wanted) return static_cast<int32_t>(i);
  }
  error = "a link to a page that does not exist: " + href;
  return kBroken;
}

// Box positions are relative to the window, so the scroll offset is added to make them relative to
// the page. The report goes in as text, which the dump escapes; that is why ParseReport runs
// Unescape on each line.
std::string ReportScript() {
  // Written into the page's own document, so that the dumped document carries it out; the
  // height is taken before the report adds to the page.
  return R"(<script>
(function () {
  // The content's own height: the document's would be at least the window's.
  var bottom = document.body.getBoundingClientRect().bottom + window.scrollY;
  var lines = ['H\t' + Math.ceil(bottom), 'T\t' + document.title];
  var links = document.querySelectorAll('a[href]');
  for (var i = 0; i < links.length; ++i) {
    var boxes = links[i].getClientRects();
    for (var j = 0; j < boxes.length; ++j) {
      var b = boxes[j];
      lines.push(['L', links[i].getAttribute('href'), b.left + window.scrollX, b.top + window.scrollY, b.width,
                  b.height].join('\t'));
    }
  }
  var out = document.createElement('pre');
  // The markers are put together here so that the script's own text never holds them.
  out.textContent = 'OSTRELLE-REPORT-' + 'BEGIN\n' + lines.join('\n') + '\nOSTRELLE-REPORT-' + 'END';
  document.body.appendChild(out);
})();
</script>
)";
}

bool ParseReport(const std::string& dom, Report& out) {
  out = {};
  // The script appends its report at the end of the body, so the last begin marker is the one
  // wanted, even if the page's text holds the same words.
  const size_t begin = dom.rfind(kBegin);
  const size_t end = dom.find(kEnd, begin == std::string::npos ? 0 : begin);
  if (begin == std::string::npos || end == std::string::npos) return false;
  std::istringstream lines(dom.substr(begin + std::char_traits<char>::length(kBegin), end - begin));
  std::string line;
  bool sized = false;
  // Each line is known by its first field and its number of fields, and other lines are passed
  // over, such as the empty one right after the begin marker. Without an H line the result is
  // false, though out may already hold a title and links.
  while (std::getline(lines, line)) {
    const std::vector<std::string> parts = Split(Unescape(line), '\t');
    if (parts.size() == 2 && parts[0] == "H") {
      out.height = std::stod(parts[1]);
      sized = true;
    } else if (!parts.empty() && parts[0] == "T") {
      out.title = parts.size() > 1 ? parts[1] : "";
    } else if (parts.size() == 6 && parts[0] == "L") {
      out.links.push_back({parts[1], std::stod(parts[2]), std::stod(parts[3]), std::stod(parts[4]), std::stod(parts[5])});
    }
  }
  return sized;
}

// Rounds the edges outwards and takes the size from the rounded edges. At scale 1.5, x 10.4 and
// width 20.3 give a left edge of 15 (from 15.6) and a right edge of 47 (from 46.05), so a width of
// 32; in a picture 40 wide the right edge is cut to 40 and the width to 25. A box wholly outside
// ends with no width or height. Target and address keep their defaults for the caller to fill.
webpack::Link ToPicture(const LinkBox& box, double scale, uint32_t pictureWidth, uint32_t pictureHeight) {
  const auto cut = [](double v, uint32_t limit) { return std::clamp(v, 0.0, static_cast<double>(limit)); };
  const double left = cut(std::floor(box.x * scale), pictureWidth), top = cut(std::floor(box.y * scale), pictureHeight);
  const double right = cut(std::ceil((box.x + box.width) * scale), pictureWidth);
  const double bottom = cut(std::ceil((box.y + box.height) * scale), pictureHeight);
  webpack::Link link;
  link.x = static_cast<uint16_t>(std::min(left, 65535.0));
  link.y = static_cast<uint16_t>(std::min(top, 65535.0));
  link.width = static_cast<uint16_t>(std::min(std::max(0.0, right - left), 65535.0));
  link.height = static_cast<uint16_t>(std::min(std::max(0.0, bottom - top), 65535.0));
  return link;
}

// Collects every problem instead of stopping at the first; an empty result means none was found.
// Links must still hold kExternal with its address, not the offset form that Write stores.
std::vector<std::string> Lint(const std::vector<webpack::Page>& pages, const std::vector<std::string>& homeSites) {
  std::vector<std::string> errors;
  std::set<std::string> sites, indexed;
  std::vector<std::string> siteOf(pages.size());
  for (size_t i = 0; i < pages.size(); ++i) {
    const std::string& address = pages[i].address;
    siteOf[i] = address.substr(0, address.find('/'));
    sites.insert(siteOf[i]);
    if (address.find('/') == std::string::npos || address.substr(address.find('/') + 1) == "index") {
      indexed.insert(siteOf[i]);
    }
    if (address != [&] {
          std::string lower = address;
          for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
          return lower;
        }()) {
      errors.push_back(address + ": an address with capitals");
    }
    if (pages[i].width == 0 || pages[i].height == 0) errors.push_back(address + ": no picture size");
    for (const webpack::Link& link : pages[i].links) {
      // Also catches kBroken, which lies below kExternal.
      if (link.target >= static_cast<int32_t>(pages.size()) || link.target < webpack::kExternal) {
        errors.push_back(address + ": a link that goes nowhere");
      }
      if (link.target == webpack::kExternal && link.address.rfind("http://", 0) != 0 &&
          link.address.rfind("https://", 0) != 0) {
        errors.push_back(address + ": an external link that is no web address");
      }
      // An edge may touch the picture's: x 90 with width 10 passes in a picture 100 wide.
      if (uint32_t{link.x} + link.width > pages[i].width || uint32_t{link.y} + link.height > pages[i].height) {
        errors.push_back(address + ": a link past the picture");
      }
    }
  }
  for (const std::string& site : sites) {
    if (!indexed.count(site)) errors.push_back(site + ": no index page");
  }
  std::vector<bool> reached(pages.size(), false);
  std::deque<size_t> queue;
  for (size_t i = 0; i < pages.size(); ++i) {
    // A home site is compared with the whole address, so it matches the page whose address is the
    // site alone.
    if (std::find(homeSites.begin(), homeSites.end(), pages[i].address) != homeSites.end()) {
      reached[i] = true;
      queue.push_back(i);
    }
  }
  if (queue.empty()) errors.push_back("no home site");
  // Follows the links breadth first. A page is marked when it is queued, so it is queued once and
  // links in a circle come to an end. The range is checked again because a bad target was only
  // reported above.
  while (!queue.empty()) {
    const size_t page = queue.front();
    queue.pop_front();
    for (const webpack::Link& link : pages[page].links) {
      if (link.target >= 0 && static_cast<size_t>(link.target) < pages.size() && !reached[link.target]) {
        reached[link.target] = true;
        queue.push_back(static_cast<size_t>(link.target));
      }
    }
  }
  for (size_t i = 0; i < pages.size(); ++i) {
    if (!reached[i]) errors.push_back(pages[i].address + ": not reachable from a home site");
  }
  return errors;
}

// A file that can't be read gives an empty set, and Resolve then refuses each http link.
std::set<std::string> ReadExternals(const std::string& path) {
  std::set<std::string> out;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    // Only the text before the first space or tab counts, so a note may follow the address, and
    // the address has to start at the beginning of its line.
    out.insert(line.substr(0, line.find_first_of(" \t")));
  }
  return out;
}

}  // namespace website
