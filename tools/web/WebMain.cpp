// ostrelle-web: renders the in-world web under a folder of HTML pages with headless Chromium
// and writes the browser's page pack.
//
//   ostrelle-web WEB_DIR OUT.dat CACHE_DIR [--home SITE]... [--chromium PROGRAM] [--jobs N]
//   ostrelle-web --render PAGE.html OUT.png OUT.report CACHE_DIR [--chromium PROGRAM]
//
// Each page is rendered twice, from local files with every host name unresolvable: once with
// a script at its end that reports its height, title and link boxes into the dumped document,
// once as a screenshot 320 CSS pixels wide at scale 1.5 (480 pixels) and as tall as the page.
// A page whose sources (its HTML and every stylesheet of the web) have not changed since the
// last run is taken from the cache, so a build whose pages are all cached needs no Chromium;
// one that must render without it stops, saying so. Any broken link or lint finding fails the
// run.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "tools/web/WebPackWriter.h"
#include "tools/web/WebSite.h"

namespace fs = std::filesystem;

namespace {

constexpr double kScale = 1.5;
constexpr int kCssWidth = 320;
// Bumped when the rendering changes in a way the sources do not show.
constexpr const char* kRenderVersion = "ostrelle-web 2";

std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

bool Write(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out << text;
  return static_cast<bool>(out);
}

std::string Hash(const std::string& text) {
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : text) h = (h ^ c) * 1099511628211ull;
  char out[17];
  std::snprintf(out, sizeof out, "%016llx", static_cast<unsigned long long>(h));
  return out;
}

std::string Quote(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

struct Renderer {
  std::string chromium = "chromium";
  fs::path cache;

  // Whether the program can be started at all (a path, or a name on PATH).
  bool Runs() const { return std::system(("command -v " + Quote(chromium) + " > /dev/null 2>&1").c_str()) == 0; }

  std::string Command(const fs::path& profile) const {
    return "timeout 300 " + Quote(chromium) +
           " --headless --no-sandbox --disable-gpu --hide-scrollbars --mute-audio --no-first-run"
           " --no-default-browser-check --disable-extensions --disable-sync --disable-background-networking"
           " --disable-component-update --disable-default-apps --no-proxy-server"
           " '--host-resolver-rules=MAP * ~NOTFOUND' --force-device-scale-factor=1.5 --user-data-dir=" +
           Quote(profile.string());
  }

  // The report and the picture of the page at html (its folder holds what it links to).
  // Its scratch folder (the reporting copy, the dump, Chromium's profile) is this process's
  // own and goes once the page is done: builds of several worlds may render side by side.
  bool Render(const fs::path& html, const fs::path& png, const fs::path& reportOut, std::string& error) const {
    const fs::path work = cache / "work" / (Hash(html.string()) + "-" + std::to_string(getpid()));
    fs::create_directories(work);
    const bool done = RenderIn(work, html, png, reportOut, error);
    std::error_code ignored;
    fs::remove_all(work, ignored);
    return done;
  }

  bool RenderIn(const fs::path& work, const fs::path& html, const fs::path& png, const fs::path& reportOut,
                std::string& error) const {
    // The reporting copy lives in the cache; a base element points its stylesheets and
    // pictures back at the page's own folder.
    std::string text = Read(html);
    const size_t head = text.find("<head>");
    if (head == std::string::npos) {
      error = html.string() + " has no <head>";
      return false;
    }
    text.insert(head + 6, "<base href=\"file://" + fs::absolute(html).parent_path().string() + "/\">");
    const fs::path copy = work / "report.html";
    if (!Write(copy, text + website::ReportScript())) {
      error = "cannot write " + copy.string();
      return false;
    }
    const fs::path dom = work / "dom.html";
    const std::string dump = Command(work / "profile") + " --window-size=" + std::to_string(kCssWidth) +
                             ",800 --dump-dom " + Quote("file://" + fs::absolute(copy).string()) + " > " +
                             Quote(dom.string()) + " 2>/dev/null";
    const int dumped = std::system(dump.c_str());
    website::Report report;
    if (dumped != 0 || !website::ParseReport(Read(dom), report)) {
      error = "chromium gave no report for " + html.string();
      return false;
    }
    const int height = static_cast<int>(std::ceil(report.height));
    const std::string shot = Command(work / "profile") + " --window-size=" + std::to_string(kCssWidth) + "," +
                             std::to_string(height) + " --screenshot=" + Quote(fs::absolute(png).string()) + " " +
                             Quote("file://" + fs::absolute(html).string()) + " > /dev/null 2>&1";
    if (std::system(shot.c_str()) != 0 || !fs::exists(png)) {
      error = "chromium gave no picture of " + html.string();
      return false;
    }
    std::ostringstream out;
    out << "H\t" << report.height << "\nT\t" << report.title << "\n";
    for (const website::LinkBox& box : report.links) {
      out << "L\t" << box.href << "\t" << box.x << "\t" << box.y << "\t" << box.width << "\t" << box.height << "\n";
    }
    return Write(reportOut, std::string("OSTRELLE-REPORT-BEGIN\n") + out.str() + "OSTRELLE-REPORT-END\n");
  }
};

// A PNG's size from its header.
bool PngSize(const std::string& bytes, uint32_t& width, uint32_t& height) {
  if (bytes.size() < 24 || bytes.compare(1, 3, "PNG") != 0) return false;
  const auto be = [&](size_t at) {
    return uint32_t(uint8_t(bytes[at])) << 24 | uint32_t(uint8_t(bytes[at + 1])) << 16 |
           uint32_t(uint8_t(bytes[at + 2])) << 8 | uint32_t(uint8_t(bytes[at + 3]));
  };
  width = be(16);
  height = be(20);
  return true;
}

int Usage() {
  std::cerr << "usage: ostrelle-web WEB_DIR OUT.dat CACHE_DIR [--home SITE]... [--chromium PROGRAM] [--jobs N]\n"
               "       ostrelle-web --render PAGE.html OUT.png OUT.report CACHE_DIR [--chromium PROGRAM]\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  Renderer renderer;
  std::vector<std::string> homes;
  int jobs = 2;
  std::vector<std::string> positional;
  bool renderOne = false;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--chromium" && i + 1 < args.size()) {
      renderer.chromium = args[++i];
    } else if (args[i] == "--home" && i + 1 < args.size()) {
      homes.push_back(args[++i]);
    } else if (args[i] == "--jobs" && i + 1 < args.size()) {
      jobs = std::max(1, std::atoi(args[++i].c_str()));
    } else if (args[i] == "--render") {
      renderOne = true;
    } else {
      positional.push_back(args[i]);
    }
  }
  if (renderOne) {
    if (positional.size() != 4) return Usage();
    renderer.cache = positional[3];
    std::string error;
    if (!renderer.Runs()) {
      std::cerr << "ostrelle-web: '" << renderer.chromium << "' cannot be run: tools/setup.sh installs Debian's chromium\n";
      return 1;
    }
    if (!renderer.Render(positional[0], positional[1], positional[2], error)) {
      std::cerr << "ostrelle-web: " << error << "\n";
      return 1;
    }
    return 0;
  }
  if (positional.size() != 3) return Usage();
  const fs::path web = positional[0], out = positional[1];
  renderer.cache = positional[2];
  const std::vector<website::Source> sources = website::ListSources(web.string());
  if (sources.empty()) {
    std::cerr << "ostrelle-web: no pages under " << web << "\n";
    return 1;
  }
  std::string styles;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(web)) {
    if (entry.path().extension() == ".css") styles += fs::relative(entry.path(), web).generic_string() + Read(entry.path());
  }
  const std::set<std::string> externals = website::ReadExternals((web / "external.txt").string());

  // Render what changed, a few pages at a time. The cache alone builds the pack where
  // Chromium is missing; a page to render then stops the build with the one remedy.
  std::vector<size_t> stale;
  std::vector<std::string> hashes(sources.size());
  for (size_t i = 0; i < sources.size(); ++i) {
    const std::string base = (renderer.cache / "pages" / sources[i].file).string();
    hashes[i] = Hash(kRenderVersion + Read(web / sources[i].file) + styles);
    if (Read(base + ".hash") != hashes[i] || !fs::exists(base + ".png") || !fs::exists(base + ".report")) {
      stale.push_back(i);
    }
  }
  if (!stale.empty() && !renderer.Runs()) {
    std::cerr << "ostrelle-web: " << stale.size() << " of " << sources.size() << " pages need rendering and '"
              << renderer.chromium << "' cannot be run: tools/setup.sh installs Debian's chromium\n";
    return 1;
  }
  std::vector<std::string> errors(sources.size());
  std::atomic<size_t> next{0};
  std::atomic<int> rendered{0};
  char aside[24];
  std::snprintf(aside, sizeof aside, ".%ld", static_cast<long>(getpid()));
  auto work = [&] {
    for (size_t k = next++; k < stale.size(); k = next++) {
      const size_t i = stale[k];
      // Written aside and moved into place whole, so another build never reads half a page
      // (Chromium wants its picture's name to end in .png).
      const std::string base = (renderer.cache / "pages" / sources[i].file).string();
      fs::create_directories(fs::path(base).parent_path());
      bool done = renderer.Render(web / sources[i].file, base + aside + ".png", base + aside + ".report", errors[i]) &&
                  Write(base + aside + ".hash", hashes[i]);
      std::error_code failed;
      for (const char* kind : {".png", ".report", ".hash"}) {
        if (done) fs::rename(base + aside + kind, base + kind, failed);
        done = done && !failed;
        fs::remove(base + aside + kind, failed);
      }
      if (!done) {
        if (errors[i].empty()) errors[i] = "cannot keep " + sources[i].file + " in " + renderer.cache.string();
        continue;
      }
      ++rendered;
    }
  };
  std::vector<std::thread> threads;
  for (int j = 0; j < jobs; ++j) threads.emplace_back(work);
  for (std::thread& thread : threads) thread.join();

  std::vector<webpack::Page> pages;
  std::vector<std::string> problems;
  for (size_t i = 0; i < sources.size(); ++i) {
    if (!errors[i].empty()) {
      problems.push_back(errors[i]);
      continue;
    }
    const fs::path base = renderer.cache / "pages" / sources[i].file;
    const std::string png = Read(base.string() + ".png");
    website::Report report;
    uint32_t width = 0, height = 0;
    if (!website::ParseReport(Read(base.string() + ".report"), report) || !PngSize(png, width, height) ||
        width > 65535 || height > 65535) {
      problems.push_back(sources[i].file + ": no usable picture or report");
      continue;
    }
    webpack::Page page;
    page.address = website::Address(sources[i]);
    page.title = report.title;
    page.width = static_cast<uint16_t>(width);
    page.height = static_cast<uint16_t>(height);
    page.picture.assign(png.begin(), png.end());
    for (const website::LinkBox& box : report.links) {
      std::string address, error;
      const int32_t target = website::Resolve(sources[i].file, box.href, sources, externals, address, error);
      if (target == website::kBroken) {
        problems.push_back(sources[i].file + ": " + error);
        continue;
      }
      webpack::Link link = website::ToPicture(box, kScale, width, height);
      if (link.width == 0 || link.height == 0) continue;
      link.target = target;
      link.address = address;
      page.links.push_back(link);
    }
    pages.push_back(std::move(page));
  }
  if (problems.empty()) problems = website::Lint(pages, homes);
  for (const std::string& problem : problems) std::cerr << "ostrelle-web: " << problem << "\n";
  if (!problems.empty()) return 1;
  const std::vector<uint8_t> bytes = webpack::Write(pages, 2);
  if (bytes.empty() || !webpack::WriteFile(out.string(), bytes)) {
    std::cerr << "ostrelle-web: cannot write " << out << "\n";
    return 1;
  }
  size_t links = 0;
  for (const webpack::Page& page : pages) links += page.links.size();
  std::cout << "ostrelle-web: " << pages.size() << " pages, " << links << " links, " << bytes.size() << " bytes ("
            << rendered.load() << " rendered anew)\n";
  return 0;
}
