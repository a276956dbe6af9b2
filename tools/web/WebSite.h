// The in-world web the browser ships: pages written in HTML under resources/web/<site>/,
// rendered to pictures by headless Chromium and packed with their links. This holds the
// parts that decide: which files are pages, what a page's address is, where each of its
// links goes, what the renderer's link report says, and the lint of a finished web.
//
// Links in the pages are written as a page's own relative file paths ("../www.kestle.sa/
// index.html"), "#back" for one step back, "#dead" for a page that can't be opened, or an
// http(s) address listed in resources/web/external.txt.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "tools/web/WebPackWriter.h"

namespace website {

// One page's source: its file under the web folder ("www.kestle.sa/news/today.html"), its
// site and its path ("index" for the site's index.html).
struct Source {
  std::string file;
  std::string site;
  std::string path;
};

// Every .html file under root, index pages first in each site, sites and paths in byte order.
std::vector<Source> ListSources(const std::string& root);
// The pack address of a page: the site alone for its index, else site "/" path.
std::string Address(const Source& source);

// What a link's href means for the page in file: a page index, kBack, kDead, kExternal
// (address set), or kBroken with the reason in error.
constexpr int32_t kBroken = -100;
int32_t Resolve(const std::string& file, const std::string& href, const std::vector<Source>& sources,
                const std::set<std::string>& externals, std::string& address, std::string& error);

// The renderer's report of one page, in CSS pixels: the document's height and title and each
// link box (one per line box of a link).
struct LinkBox {
  std::string href;
  double x = 0, y = 0, width = 0, height = 0;
};
struct Report {
  double height = 0;
  std::string title;
  std::vector<LinkBox> links;
};
// The report as the injected script writes it into the dumped document; false without one.
bool ParseReport(const std::string& dumpedDom, Report& out);
// The script the renderer's first pass runs at the end of a page.
std::string ReportScript();
// A CSS box at the given scale as picture pixels: the smallest whole-pixel box around it,
// cut to the picture.
webpack::Link ToPicture(const LinkBox& box, double scale, uint32_t pictureWidth, uint32_t pictureHeight);

// The lint of a finished web: every link resolves, every site has an index page, every page
// is reachable from a home site's index, sizes fit 16 bits, external links are http(s).
std::vector<std::string> Lint(const std::vector<webpack::Page>& pages, const std::vector<std::string>& homeSites);

// The addresses of external.txt: one a line, "#" comments.
std::set<std::string> ReadExternals(const std::string& path);

}  // namespace website
