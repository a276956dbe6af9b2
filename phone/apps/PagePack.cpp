// Index
//   [SECTION] State
//   [SECTION] Reading the pack
//   [SECTION] The tables
//   [SECTION] The exchange with the worker
//   [SECTION] Tiles
//   [SECTION] The worker
#include "phone/apps/PagePack.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <new>
#include <string_view>

#include "host/Log.h"
#include "host/Platform.h"
#include "phone/kit/PhoneDraw.h"

namespace PagePack {
namespace {

// [SECTION] State
constexpr uint32_t kHeaderSize = 24;
constexpr uint32_t kEntrySize = 28;
constexpr uint32_t kLinkSize = 12;
constexpr int32_t kTile = 512;

Tables g_tables;
std::string g_path;  // the loaded pack's, which the worker opens
bool g_loaded = false;
const WebPage kNoPage;
const std::vector<WebLink> kNoLinks;

// The exchange: the game thread asks, the worker answers. Everything under g_lock.
std::mutex g_lock;
int32_t g_requested = -1;
int32_t g_working = -1;
int32_t g_done = -1;
std::vector<uint8_t> g_donePixels;  // blue, green, red, alpha
int32_t g_doneWidth = 0;
int32_t g_doneHeight = 0;
Platform::WakeUp g_wakeUp = nullptr;
std::atomic<WorkerStarter> g_starter{nullptr};

// The shown picture: the game thread's alone.
int32_t g_shown = -1;
std::vector<HostAddr> g_tiles;
int32_t g_across = 0;
int32_t g_down = 0;
// One tile's pixels, reused for every tile (1 MiB): made once, on the first picture.
std::vector<uint32_t> g_tileBuffer;

uint32_t U32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// [SECTION] Reading the pack

struct RawPack {
  uint32_t version = 0;
  std::vector<uint8_t> entries;
  std::vector<uint8_t> links;
  std::vector<char> strings;
  uint64_t fileSize = 0;
};

// Every count and offset is weighed against the file's size in 64-bit arithmetic before
// anything is allocated for it, so a damaged header cannot ask for gigabytes.
bool ReadRaw(FILE* file, RawPack& raw) {
  uint8_t header[kHeaderSize];
  if (!ReadAt(file, 0, header, sizeof header) || std::memcmp(header, "OWEB", 4) != 0) return false;
  raw.version = U32(header + 4);
  const uint64_t pageCount = U32(header + 8), linkCount = U32(header + 12);
  const uint64_t linkOffset = U32(header + 16), stringOffset = U32(header + 20);
  if (raw.version != 1 && raw.version != 2) return false;
  if (std::fseek(file, 0, SEEK_END) != 0) return false;
  const long end = std::ftell(file);
  if (end < 0) return false;
  const uint64_t fileSize = static_cast<uint64_t>(end);
  raw.fileSize = fileSize;
  if (kHeaderSize + pageCount * kEntrySize > fileSize || linkOffset + linkCount * kLinkSize > fileSize) return false;
  // The link records end where the string table begins: a count that reaches into the
  // strings or the pictures is a damaged header, refused before its records are allocated.
  if (linkOffset + linkCount * kLinkSize > stringOffset) return false;
  raw.entries.resize(static_cast<size_t>(pageCount * kEntrySize));
  if (!ReadAt(file, kHeaderSize, raw.entries.data(), raw.entries.size())) return false;
  // Pages whose link ranges overlap would multiply a small table into a huge one: together
  // the pages may claim no more records than the table holds (once each, as packs are made).
  uint64_t claimed = 0;
  for (size_t e = 0; e < raw.entries.size(); e += kEntrySize) {
    const uint64_t first = U32(raw.entries.data() + e + 20), count = U32(raw.entries.data() + e + 24);
    claimed += first >= linkCount ? 0 : std::min(count, linkCount - first);
  }
  if (claimed > linkCount) return false;
  raw.links.resize(static_cast<size_t>(linkCount * kLinkSize));
  if (!ReadAt(file, linkOffset, raw.links.data(), raw.links.size())) return false;
  // The string table ends where the first picture begins; a picture before it is a damaged pack.
  const uint64_t stringEnd = pageCount == 0 ? stringOffset : U32(raw.entries.data() + 12);
  if (stringEnd < stringOffset || stringEnd > fileSize) return false;
  raw.strings.assign(static_cast<size_t>(stringEnd - stringOffset) + 1, '\0');
  return ReadAt(file, stringOffset, raw.strings.data(), raw.strings.size() - 1);
}

void SplitAddress(const std::string& address, WebPage& page) {
  const size_t slash = address.find('/');
  if (slash == std::string::npos) {
    page.site = address;
    page.path = "index";
  } else {
    page.site = address.substr(0, slash);
    page.path = address.substr(slash + 1);
  }
}

// The sort's order: a leading "www." does not count; then unsigned bytes, shorter first.
std::string_view SortName(const std::string& name) {
  std::string_view view(name);
  if (view.substr(0, 4) == "www.") view.remove_prefix(4);
  return view;
}

bool SiteBefore(const WebSite& a, const WebSite& b) {
  const std::string_view x = SortName(a.name), y = SortName(b.name);
  return std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end(), [](char l, char r) {
    return static_cast<unsigned char>(l) < static_cast<unsigned char>(r);
  });
}

void BuildSites(Tables& t) {
  t.sites.clear();
  for (size_t i = 0; i < t.pages.size(); ++i) {
    const WebPage& page = t.pages[i];
    if (page.site == kHiddenSite) continue;
    auto site = std::find_if(t.sites.begin(), t.sites.end(), [&](const WebSite& s) { return s.name == page.site; });
    if (site == t.sites.end()) {
      t.sites.push_back({page.site, page.title, static_cast<int32_t>(i)});
      site = t.sites.end() - 1;
    }
    if (page.path == "index") {
      site->indexPage = static_cast<int32_t>(i);
      if (!page.title.empty()) site->title = page.title;
    }
  }
  std::sort(t.sites.begin(), t.sites.end(), SiteBefore);
}

std::string StringIn(const std::vector<char>& strings, uint64_t offset) {
  // The table's own last byte is followed by the NUL added on reading.
  if (strings.empty() || offset >= strings.size() - 1) return {};
  return std::string(strings.data() + offset);
}

void BuildTables(const RawPack& raw, Tables& t) {
  const size_t linkCount = raw.links.size() / kLinkSize;
  for (size_t e = 0; e < raw.entries.size(); e += kEntrySize) {
    const uint8_t* entry = raw.entries.data() + e;
    WebPage page;
    SplitAddress(StringIn(raw.strings, U32(entry)), page);
    page.title = StringIn(raw.strings, U32(entry + 4));
    page.width = U16(entry + 8);
    page.height = U16(entry + 10);
    page.pictureOffset = U32(entry + 12);
    page.pictureSize = U32(entry + 16);
    t.pages.push_back(std::move(page));

    std::vector<WebLink> links;
    const uint64_t first = U32(entry + 20), count = U32(entry + 24);
    for (uint64_t l = first; l < first + count && l < linkCount; ++l) {
      const uint8_t* record = raw.links.data() + l * kLinkSize;
      WebLink link;
      link.target = static_cast<int32_t>(U32(record));
      link.x = U16(record + 4);
      link.y = U16(record + 6);
      link.width = U16(record + 8);
      link.height = U16(record + 10);
      if (raw.version == 2 && link.target <= kLinkExternal) {
        // -target - 3 in 64 bits: the most negative target has no 32-bit negation.
        link.address = StringIn(raw.strings, static_cast<uint64_t>(-static_cast<int64_t>(link.target) - 3));
        link.target = kLinkExternal;
      }
      links.push_back(std::move(link));
    }
    t.links.push_back(std::move(links));
  }
  BuildSites(t);
}

uint32_t WorkerMain(void*);

}  // namespace

// [SECTION] The tables

bool ReadAt(FILE* file, uint64_t offset, void* buffer, size_t count) {
  if (!file || offset > static_cast<uint64_t>(INT32_MAX)) return false;
  if (std::fseek(file, static_cast<long>(offset), SEEK_SET) != 0) return false;
  return count == 0 || std::fread(buffer, 1, count, file) == count;
}

bool ReadTables(FILE* file, Tables& tables) {
  tables = Tables{};
  try {
    RawPack raw;
    if (!ReadRaw(file, raw)) return false;
    tables.strings = raw.strings;
    tables.fileSize = raw.fileSize;
    BuildTables(raw, tables);
    return true;
  } catch (const std::bad_alloc&) {
    tables = Tables{};
    return false;
  }
}

bool Load(const std::string& path) {
  if (g_loaded) return false;
  FILE* file = nullptr;
  if (Platform::OpenForReading(path, file) != Platform::OpenResult::Opened) return false;
  Tables tables;
  const bool read = ReadTables(file, tables);
  std::fclose(file);
  if (!read) {
    Log::Print("web: %s is not a page pack", path.c_str());
    return false;
  }
  g_path = path;
  g_tables = std::move(tables);
  g_loaded = true;
  g_wakeUp = Platform::OpenWakeUp();
  const WorkerStarter starter = g_starter.load();
  if (!(starter ? starter(WorkerMain, nullptr) : Platform::RunThread(WorkerMain, nullptr))) {
    Log::Print("web: the picture worker could not start");
  }
  // Counts printed as plain unsigned ints: the Windows C runtime the DLL uses knows no %zu.
  Log::Print("web: %u pages on %u sites", static_cast<unsigned>(g_tables.pages.size()),
             static_cast<unsigned>(g_tables.sites.size()));
  return true;
}

bool HasPages() { return !g_tables.pages.empty(); }

int32_t PageCount() { return static_cast<int32_t>(g_tables.pages.size()); }

const WebPage& Page(int32_t index) {
  return index >= 0 && index < PageCount() ? g_tables.pages[static_cast<size_t>(index)] : kNoPage;
}

const std::vector<WebLink>& Links(int32_t index) {
  return index >= 0 && index < PageCount() ? g_tables.links[static_cast<size_t>(index)] : kNoLinks;
}

const std::vector<WebSite>& Sites() { return g_tables.sites; }

int32_t FindPage(const std::string& site, const std::string& path) {
  for (size_t i = 0; i < g_tables.pages.size(); ++i) {
    if (g_tables.pages[i].site == site && g_tables.pages[i].path == path) return static_cast<int32_t>(i);
  }
  return -1;
}

std::string StringAt(uint32_t offset) { return StringIn(g_tables.strings, offset); }

// [SECTION] The exchange with the worker

bool RequestImage(int32_t index) {
  if (index < 0 || index >= PageCount()) return false;
  if (index == g_shown) return true;
  std::unique_lock<std::mutex> lock(g_lock);
  if (g_done == index) {
    std::vector<uint8_t> pixels;
    pixels.swap(g_donePixels);
    const int32_t width = g_doneWidth, height = g_doneHeight;
    g_done = -1;
    lock.unlock();
    ReleaseImage();
    // Blue, green, red, alpha bytes are the tiles' 8888 words on a little-endian machine.
    if (width > 0 && height > 0) MakeTiles(reinterpret_cast<const uint32_t*>(pixels.data()), width, height);
    g_shown = index;
    return true;
  }
  if (g_working != index && g_requested != index) {
    g_requested = index;
    lock.unlock();
    Platform::Signal(g_wakeUp);
  }
  return false;
}

int32_t ShownPage() { return g_shown; }

// [SECTION] Tiles

void MakeTiles(const uint32_t* pixels, int32_t width, int32_t height) {
  if (!pixels || width < 1 || height < 1) return;
  g_across = (width + kTile - 1) / kTile;
  g_down = (height + kTile - 1) / kTile;
  try {
    g_tileBuffer.resize(size_t{kTile} * kTile);
    g_tiles.reserve(static_cast<size_t>(g_across) * g_down);
  } catch (const std::bad_alloc&) {
    g_across = g_down = 0;
    return;
  }
  for (int32_t ty = 0; ty < g_down; ++ty) {
    for (int32_t tx = 0; tx < g_across; ++tx) {
      const int32_t left = tx * kTile;
      const int32_t inside = std::min(kTile, width - left);  // columns of the picture in this tile
      for (int32_t y = 0; y < kTile; ++y) {
        const uint32_t* source = pixels + static_cast<size_t>(std::min(height - 1, ty * kTile + y)) * width;
        uint32_t* row = g_tileBuffer.data() + static_cast<size_t>(y) * kTile;
        if (inside > 0) {
          for (int32_t x = 0; x < inside; ++x) row[x] = source[left + x] | 0xFF000000u;
        }
        const uint32_t edge = source[width - 1] | 0xFF000000u;
        for (int32_t x = std::max(inside, 0); x < kTile; ++x) row[x] = edge;
      }
      const HostAddr texture = PhoneDraw::TextureFromPixels(kTile, kTile, g_tileBuffer.data(), kTile);
      // A tile that could not be made leaves a hole: the page's white shows through.
      g_tiles.push_back(texture);
    }
  }
}

void DrawImage(float x, float y, float scale, float clipTop, float clipBottom) {
  const float size = kTile * scale;
  for (int32_t r = 0; r < g_down; ++r) {
    const float top = static_cast<float>(r) * size + y;
    if (clipTop > top + size || top > clipBottom) continue;
    for (int32_t c = 0; c < g_across; ++c) {
      const HostAddr tile = g_tiles[static_cast<size_t>(r * g_across + c)];
      if (!tile) continue;
      const float left = static_cast<float>(c) * size + x;
      PhoneDraw::TexturedRect(tile, left, top, left + size, top + size, 0xFFFFFFFF);
    }
  }
}

void ReleaseImage() {
  for (HostAddr tile : g_tiles) {
    if (tile) PhoneDraw::DestroyTexture(tile);
  }
  g_tiles.clear();
  g_across = g_down = 0;
  g_shown = -1;
}

int32_t TileCount() {
  int32_t made = 0;
  for (HostAddr tile : g_tiles) made += tile ? 1 : 0;
  return made;
}

int32_t TilesAcross() { return g_across; }

// [SECTION] The worker

bool OpenWorker(Worker& worker) {
  if (Platform::OpenForReading(g_path, worker.pack) != Platform::OpenResult::Opened) worker.pack = nullptr;
  worker.imaging = PictureDecoder::OpenThreadImaging();
  if (worker.imaging) return true;
  Log::Print("web: no image decoder");
  return false;
}

void CloseWorker(Worker& worker) {
  if (worker.pack) std::fclose(worker.pack);
  PictureDecoder::CloseThreadImaging(worker.imaging);
  worker = Worker{};
}

int32_t TakeRequest() {
  std::lock_guard<std::mutex> lock(g_lock);
  const int32_t index = g_requested;
  if (index != -1) {
    g_requested = -1;
    g_working = index;
  }
  return index;
}

void Serve(Worker& worker, int32_t index) {
  // The tables never change once the worker runs: read here without the lock.
  const WebPage& page = Page(index);
  PictureDecoder::Picture picture;
  bool decoded = false;
  // The picture must lie inside the file before its bytes are allocated.
  const bool inside = uint64_t{page.pictureOffset} + page.pictureSize <= g_tables.fileSize;
  try {
    std::vector<uint8_t> bytes(inside ? page.pictureSize : 0);
    // A decode larger than the entry says is refused before its pixels are made.
    decoded = worker.pack && inside && page.pictureSize > 0 && ReadAt(worker.pack, page.pictureOffset, bytes.data(), bytes.size()) &&
              PictureDecoder::DecodeBytes(worker.imaging, bytes.data(), page.pictureSize,
                                          static_cast<uint32_t>(page.width), static_cast<uint32_t>(page.height),
                                          picture);
  } catch (const std::bad_alloc&) {
    decoded = false;
  }
  if (!decoded) {
    Log::Print("web: could not read %s/%s", page.site.c_str(), page.path.c_str());
    picture = {};
  }
  const bool whole = picture.pixels.size() == size_t{picture.width} * picture.height * 4 && !picture.pixels.empty();
  std::vector<uint8_t> old;
  std::lock_guard<std::mutex> lock(g_lock);
  g_working = -1;
  g_done = index;
  old.swap(g_donePixels);  // freed after the lock is let go
  if (whole) g_donePixels.swap(picture.pixels);
  g_doneWidth = whole ? static_cast<int32_t>(picture.width) : 0;
  g_doneHeight = whole ? static_cast<int32_t>(picture.height) : 0;
}

int32_t PeekDone(std::vector<uint8_t>& pixels, int32_t& width, int32_t& height) {
  std::lock_guard<std::mutex> lock(g_lock);
  pixels = g_donePixels;
  width = g_doneWidth;
  height = g_doneHeight;
  return g_done;
}

void SetWorkerStarter(WorkerStarter starter) { g_starter.store(starter); }

void Reset() {
  g_tables = {};
  g_path = {};
  g_loaded = false;
  {
    std::lock_guard<std::mutex> lock(g_lock);
    g_requested = -1;
    g_working = -1;
    g_done = -1;
    g_donePixels = {};
    g_doneWidth = 0;
    g_doneHeight = 0;
  }
  g_wakeUp = nullptr;
  g_starter.store(nullptr);
  g_shown = -1;
  g_tiles = {};
  g_across = 0;
  g_down = 0;
  g_tileBuffer = {};
}

namespace {

// One thread for the run, asleep while nothing is asked; it ends only when its wake-up
// fails (the simulated process ending). Without a decoder it stays, answering every request
// with a failed picture: the page is then white and its links still work.
uint32_t WorkerMain(void*) {
  Worker worker;
  OpenWorker(worker);
  const Platform::WakeUp wakeUp = g_wakeUp;
  for (;;) {
    const int32_t index = TakeRequest();
    if (index != -1) {
      Serve(worker, index);
      continue;
    }
    if (!Platform::WaitForSignal(wakeUp)) break;
  }
  CloseWorker(worker);
  return 0;
}

}  // namespace

}  // namespace PagePack
