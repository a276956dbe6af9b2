// What a stretch of code touched of some memory, by the processor's own account, for the
// benchmarks and the native suite: the whole pages inside each region watched are made
// unreachable, and the first touch of each - a read or a write, by any code on any thread - is
// noted by the fault it raises, which then lets the page be reached again, and the access goes
// on as if nothing had happened.
//
// The frame's counts of its work (the draw kit's bytes read, the index's texts looked at) are
// held against it: code that reads a text where no count sees it (a search of its own, a loop
// over the store's texts) touches more of the text than the counts say. A page is the grain:
// a region smaller than two pages may hold none, and a read of a few bytes touches a page.
//
// Linux only; one watch at a time. What is watched must stay where it is, and nothing but the
// watched code may touch it, until the watch stops. Touches made by the kernel for a system
// call (a write from the region) fail the call instead of being noted: a frame makes none.
//
// Index
//   [SECTION] The watch
//   [SECTION] The phone's texts
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace ReadWatch {

// [SECTION] The watch

size_t PageSize();

class Watch {
 public:
  Watch() = default;
  ~Watch();
  Watch(const Watch&) = delete;
  Watch& operator=(const Watch&) = delete;

  // Watches the whole pages inside the region, from Start on; none when it holds none.
  void Add(const void* data, size_t size);
  // Makes the watched pages unreachable, the fault handler noting the touches: false, with
  // nothing changed, when another watch runs or the pages cannot be protected.
  bool Start();
  // Every watched page reachable again, the handler there was put back.
  void Stop();

  // The watched pages, and those touched since Start, in bytes.
  uint64_t WatchedBytes() const;
  uint64_t TouchedBytes() const;
  // How many of the regions added had a page touched.
  size_t TouchedRegions() const;

  struct Region {
    uintptr_t begin = 0, end = 0;  // page-aligned
    std::vector<uint8_t> touched;   // one flag a page
  };

 private:
  std::vector<Region> regions_;
  bool running_ = false;
};

// [SECTION] The phone's texts
// What a data file may make as long as it likes, where it lies while a frame runs: the
// store's values (notes, events), its texts and its contacts' names and numbers, the records
// of its texts side by side, and the note and the event open in their editors.
void AddPhoneTexts(Watch& watch);

// What part (a frame, or a part of one) touched of the phone's texts, and what the frame's
// counts saw of them: the draw kit's bytes read (from a count reset before part; a HUD draw
// resets it itself as it starts), and the index's texts looked at, each a record that may lie
// across two pages. A page is the grain of a touch: each text touched may show up to two pages
// more than the bytes read of it, its first and its last.
struct PhoneTextsRead {
  bool watched = false;  // false when the watch could not start: nothing was run
  uint64_t touched = 0;
  uint64_t counted = 0;
};
PhoneTextsRead WatchPhoneTexts(const std::function<void()>& part);

}  // namespace ReadWatch
