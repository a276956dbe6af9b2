/*
 * Measures how much of chosen memory a piece of code touches, by closing whole pages and letting a
 * SIGSEGV handler mark and reopen each one at its first access. Regions are added first, closed by
 * Start and opened again by Stop; the marks stay for the counts to read afterwards. The handler
 * finds the regions through one global pointer, so one watch runs at a time. WatchPhoneTexts puts
 * the phone's stored texts under such a watch while a given function runs.
 */
#include "benchmarks/ReadWatch.h"

#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <string>

#include "data/MessageIndex.h"
#include "data/PhoneStore.h"
#include "phone/apps/CalendarApp.h"
#include "phone/apps/NotesApp.h"
#include "phone/kit/PhoneDraw.h"

namespace ReadWatch {
namespace {

// The running watch's regions, read by the fault handler; null while none runs.
std::atomic<std::vector<Watch::Region>*> g_watchedRegions{nullptr};
struct sigaction g_handlerBefore;

void OnWatchedFault(int, siginfo_t* info, void*) {
  const uintptr_t at = reinterpret_cast<uintptr_t>(info->si_addr);
  if (std::vector<Watch::Region>* regions = g_watchedRegions.load()) {
    const size_t page = PageSize();
    for (Watch::Region& region : *regions) {
      if (at < region.begin || at >= region.end) continue;
      const size_t index = (at - region.begin) / page;
      region.touched[index] = 1;
      // On return the access is made again and now succeeds, so a page costs one fault however
      // often it is used. A write marks it as a read does.
      mprotect(reinterpret_cast<void*>(region.begin + index * page), page, PROT_READ | PROT_WRITE);
      return;
    }
  }
  // Not a page of the watch's: a fault of another kind. The handler there was before is put
  // back, and the access, made again on return, faults into it as it would have unwatched.
  sigaction(SIGSEGV, &g_handlerBefore, nullptr);
}

}  // namespace

// [SECTION] The watch

size_t PageSize() {
  static const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  return page;
}

Watch::~Watch() { Stop(); }

void Watch::Add(const void* data, size_t size) {
  const size_t page = PageSize();
  const uintptr_t from = reinterpret_cast<uintptr_t>(data);
  // Rounded inward, so that no neighbour's memory is closed: with 4096-byte pages, 10000 bytes at
  // 5000 give 8192 to 12288, one page. Data that covers no whole page is not watched.
  const uintptr_t begin = (from + page - 1) / page * page;
  const uintptr_t end = (from + size) / page * page;
  if (running_ || end <= begin) return;
  regions_.push_back({begin, end, std::vector<uint8_t>((end - begin) / page, 0)});
}

bool Watch::Start() {
  PageSize();  // its first call is no place for the fault handler
  if (running_ || g_watchedRegions.load()) return false;
  for (Region& region : regions_) std::fill(region.touched.begin(), region.touched.end(), 0);
  struct sigaction handler = {};
  handler.sa_sigaction = OnWatchedFault;
  handler.sa_flags = SA_SIGINFO | SA_NODEFER;
  sigemptyset(&handler.sa_mask);
  if (sigaction(SIGSEGV, &handler, &g_handlerBefore) != 0) return false;
  // Published before any page is closed, since a fault may come at once; running_ is set here too,
  // or Stop would return early when an mprotect fails halfway.
  g_watchedRegions = &regions_;
  running_ = true;
  for (const Region& region : regions_) {
    if (mprotect(reinterpret_cast<void*>(region.begin), region.end - region.begin, PROT_NONE) != 0) {
      Stop();
      return false;
    }
  }
  return true;
}

void Watch::Stop() {
  if (!running_) return;
  // Pages open before the handler goes, or an access in between would fault into the old one.
  for (const Region& region : regions_) {
    mprotect(reinterpret_cast<void*>(region.begin), region.end - region.begin, PROT_READ | PROT_WRITE);
  }
  g_watchedRegions = nullptr;
  sigaction(SIGSEGV, &g_handlerBefore, nullptr);
  running_ = false;
}

uint64_t Watch::WatchedBytes() const {
  uint64_t bytes = 0;
  for (const Region& region : regions_) bytes += region.end - region.begin;
  return bytes;
}

uint64_t Watch::TouchedBytes() const {
  uint64_t pages = 0;
  for (const Region& region : regions_) {
    for (const uint8_t touched : region.touched) pages += touched;
  }
  return pages * PageSize();
}

size_t Watch::TouchedRegions() const {
  size_t count = 0;
  for (const Region& region : regions_) {
    count += std::find(region.touched.begin(), region.touched.end(), 1) != region.touched.end();
  }
  return count;
}

// [SECTION] The phone's texts

void AddPhoneTexts(Watch& watch) {
  const auto add = [&watch](const std::string& text) { watch.Add(text.data(), text.size()); };
  const PhoneStore& store = PhoneStore::Get();
  for (const auto& [key, value] : store.values) add(value);
  for (const TextMessage& message : store.messages) {
    add(message.number);
    add(message.text);
  }
  for (const std::vector<Contact>* contacts : {&store.contacts, &store.configContacts}) {
    for (const Contact& contact : *contacts) {
      add(contact.name);
      add(contact.number);
    }
  }
  // The message records themselves, beside the texts they point to.
  watch.Add(store.messages.data(), store.messages.size() * sizeof(TextMessage));
  add(g_notes.noteText);
  add(g_calendar.calendarText);
}

PhoneTextsRead WatchPhoneTexts(const std::function<void()>& part) {
  Watch watch;
  AddPhoneTexts(watch);
  const uint64_t looked = MessageIndex::TextsLooked();
  PhoneDraw::ResetWork();
  // When the watch can't start, part is not run and an empty result is returned.
  if (!watch.Start()) return {};
  part();
  watch.Stop();
  const uint64_t page = PageSize();
  // Touched bytes count in whole pages, so the figure beside them adds two pages per text looked
  // at and per region touched: with 4096-byte pages, three texts and one region add 32768.
  return {true, watch.TouchedBytes(),
          PhoneDraw::FrameWork().bytesRead + 2 * page * (MessageIndex::TextsLooked() - looked) +
              2 * page * watch.TouchedRegions()};
}

}  // namespace ReadWatch
