// The browser's page pack ("ostrelle-web.dat"): a fixed web of pages, each a picture with
// rectangles that link somewhere. The tables are read once, when the phone is made ready, and
// never change afterwards; page pictures are decoded on a worker thread of their own and cut
// into 512-pixel tiles (textures) on the game thread, one page at a time.
//
// The file, little-endian: a 24-byte header ("OWEB", version 1 or 2, page count, link count,
// link table offset, string table offset), the page entries of 28 bytes straight after it,
// the link records of 12 bytes, the string table (NUL-terminated strings, addressed by their
// offset in the table, ending where the first picture begins) and the pictures.
//
// Everything but the worker's steps runs on the game thread.
//
// Index
//   [SECTION] Records
//   [SECTION] The tables
//   [SECTION] The shown picture
//   [SECTION] The worker's steps
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "data/PictureDecoder.h"

// [SECTION] Records
struct WebPage {
  std::string site;   // the address before its first "/"
  std::string path;   // after it; "index" for an address without "/"
  std::string title;
  int32_t width = 0;  // the picture's, in pixels
  int32_t height = 0;
  uint32_t pictureOffset = 0;
  uint32_t pictureSize = 0;
};

// Where a link goes: a page index (0 or more), or one of these.
constexpr int32_t kLinkDead = -1;      // a page that can't be opened
constexpr int32_t kLinkBack = -2;      // one step back
constexpr int32_t kLinkExternal = -3;  // out of the pack, to address

struct WebLink {
  int32_t target = kLinkDead;
  float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;  // picture pixels
  std::string address;  // only for kLinkExternal
};

struct WebSite {
  std::string name;
  std::string title;
  int32_t indexPage = -1;
};

namespace PagePack {

// The site whose pages are reached only by links: never in the site list.
constexpr const char* kHiddenSite = "hidden";

// [SECTION] The tables
struct Tables {
  std::vector<WebPage> pages;
  std::vector<std::vector<WebLink>> links;  // parallel to pages
  std::vector<WebSite> sites;
  std::vector<char> strings;  // the string table and one NUL past it
  uint64_t fileSize = 0;
};
// The tables of the pack open in file, from its start; false, with tables empty, for anything
// that is no page pack. Sizes are weighed against the file's before anything is allocated.
bool ReadTables(FILE* file, Tables& tables);
// Reads the pack and starts the picture worker. True once the pack was read; a pack already
// read stays, and any later call is false (the worker reads the tables without a lock, so
// they never change once it runs). A missing file is false without a log line.
bool Load(const std::string& path);
bool HasPages();
int32_t PageCount();
// The empty record for an index out of range.
const WebPage& Page(int32_t index);
const std::vector<WebLink>& Links(int32_t index);
// Sorted by name, a leading "www." not counted.
const std::vector<WebSite>& Sites();
// The first page in pack order with exactly this site and path; -1 when none.
int32_t FindPage(const std::string& site, const std::string& path);
// The string at offset of the string table; empty at or past its end.
std::string StringAt(uint32_t offset);
// Seeks to offset from the start and reads count bytes; true only when all were read.
bool ReadAt(FILE* file, uint64_t offset, void* buffer, size_t count);

// [SECTION] The shown picture
// True once the page's picture is the shown one (a picture that would not decode is shown as
// no tiles); otherwise asks the worker for it and is false. Out-of-range indices are false.
bool RequestImage(int32_t index);
// The shown picture's tiles, from (x, y) at scale (screen pixels); tile rows wholly outside
// clipTop..clipBottom are skipped, columns are left to the caller's scissor.
void DrawImage(float x, float y, float scale, float clipTop, float clipBottom);
// Destroys the shown picture's tiles and forgets it; a later request decodes it again.
void ReleaseImage();
// Cuts width x height pixels (blue, green, red, alpha; rows packed) into the shown picture's
// 512 x 512 tiles, row by row, the picture's edge pixels repeated past its right and bottom
// edges and every alpha made opaque. A tile whose texture cannot be made is left out.
void MakeTiles(const uint32_t* pixels, int32_t width, int32_t height);
// How many tiles the shown picture has, and across.
int32_t TileCount();
int32_t TilesAcross();
int32_t ShownPage();

// [SECTION] The worker's steps
// The worker's thread runs them in a loop; tests may run them by hand, after
// SetWorkerStarter has kept the thread from starting.
struct Worker {
  PictureDecoder::ThreadImaging* imaging = nullptr;
  FILE* pack = nullptr;
};
// On the worker's thread: the pack opened for reading and its imaging; false, with "web: no
// image decoder", without imaging. Either missing, every picture served fails.
bool OpenWorker(Worker& worker);
void CloseWorker(Worker& worker);
// The requested page, now being worked on; -1 when nothing is asked.
int32_t TakeRequest();
// Decodes the page's picture and publishes it as the done one (no pixels when it failed:
// "web: could not read %s/%s").
void Serve(Worker& worker, int32_t index);
// The done slot as the worker left it: the page served last and not yet shown (-1 when
// none), and a copy of its picture (no pixels when it failed). For tests that watch the
// worker where no game makes the tiles.
int32_t PeekDone(std::vector<uint8_t>& pixels, int32_t& width, int32_t& height);

using WorkerStarter = bool (*)(uint32_t (*procedure)(void*), void* argument);
// Null for Platform::RunThread.
void SetWorkerStarter(WorkerStarter starter);

// No pack read, no picture asked, done or shown, the platform's starter: as at load. For a
// game that ended, whose worker ended with it (its wake-up failed); the shown picture's tiles
// went with the game's textures.
void Reset();

}  // namespace PagePack
