#include "host/InstrumentBlock.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include "host/Platform.h"
#include "host/Text.h"

namespace InstrumentBlock {
namespace {

using Word = std::atomic_ref<uint32_t>;

// Other modules write these fields too: a field is read no further than its own size,
// never trusting it to hold a NUL.
void CopyText(char* field, uint32_t size, const char* text) {
  const size_t length = strnlen(text, size - 1);
  std::memcpy(field, text, length);
  std::memset(field + length, 0, size - length);
}

// Compares the text as the field would hold it (cut to size - 1 characters), so a key too
// long for its field still finds the record it made before.
bool SameText(const char* field, uint32_t size, const char* text) {
  for (uint32_t i = 0; i + 1 < size; ++i) {
    if (Text::Lower(field[i]) != Text::Lower(text[i])) return false;
    if (!text[i]) return true;
  }
  return true;
}

bool IsTaken(uint32_t& claim) { return Word(claim).load(std::memory_order_acquire) != 0; }

bool Claim(uint32_t& claim) {
  uint32_t expected = 0;
  return Word(claim).compare_exchange_strong(expected, 1, std::memory_order_acq_rel);
}

Block* AttachOnce() {
  Platform::NamedMapping mapping;
  if (!Platform::OpenNamedMapping(kMappingName, sizeof(Block), mapping)) return nullptr;
  Block* block = static_cast<Block*>(mapping.view);
  if (!Adopt(*block, !mapping.existed)) {
    Platform::CloseNamedMapping(mapping);
    return nullptr;
  }
  // Kept mapped for the rest of the run: our records live in it.
  return block;
}

struct NameText {
  char text[kModuleChars];
};

NameText WorkOutModuleName() {
  NameText name{};
  const std::string path = Platform::OwnModulePath();
  const size_t folder = path.find_last_of("\\/");
  std::string stem = folder == std::string::npos ? path : path.substr(folder + 1);
  const size_t dot = stem.find_last_of('.');
  if (dot != std::string::npos) stem.resize(dot);
  CopyText(name.text, sizeof name.text, stem.empty() ? "unknown" : stem.c_str());
  return name;
}

// The name is worked out once; a reset for a game that ended forgets it with the block.
std::mutex g_nameLock;
NameText g_name{};
bool g_named = false;

}  // namespace

// [SECTION] Record logic on any block

bool Adopt(Block& block, bool created, uint32_t stampWaitMs) {
  Word magic(block.magic);
  Word version(block.version);
  if (created) {
    magic.exchange(kMagic);
    version.exchange(kVersion);
    return true;
  }
  uint32_t seen = magic.load();
  if (seen == 0) {
    // Its creator maps the block a moment before it stamps it.
    const uint64_t start = Platform::TickCount64();
    while ((seen = magic.load()) == 0 && Platform::TickCount64() - start < stampWaitMs) Platform::SleepMs(1);
  }
  if (seen == 0) {
    uint32_t expected = 0;
    if (magic.compare_exchange_strong(expected, kMagic)) {
      uint32_t noVersion = 0;
      version.compare_exchange_strong(noVersion, kVersion);
      return true;
    }
    seen = expected;  // stamped after all, just now
  }
  return seen == kMagic;
}

int Register(Block& block, const char* module, const char* description, uint32_t site, uint32_t hook) {
  for (int slot = 0; slot < kHookSlots; ++slot) {
    HookRecord& record = block.hooks[slot];
    if (!Claim(record.claim)) continue;
    CopyText(record.module, sizeof record.module, module ? module : "");
    CopyText(record.description, sizeof record.description, description ? description : "?");
    Word(record.site).exchange(site);
    Word(record.hook).exchange(hook);
    Word(record.calls).exchange(0);
    Word(record.active).exchange(1);
    Word(block.hookCount).fetch_add(1);
    return slot;
  }
  return -1;
}

void Count(Block& block, int slot) {
  // -1 is what an unregistered hook holds; anything outside the records would land in
  // memory other modules own.
  if (slot < 0 || slot >= kHookSlots) return;
  Word(block.hooks[slot].calls).fetch_add(1, std::memory_order_relaxed);
}

bool Publish(Block& block, const char* module, const char* key, const char* value) {
  if (!key) return false;
  if (!module) module = "";
  if (!value) value = "";
  for (ValueRecord& record : block.values) {
    if (!IsTaken(record.claim)) continue;
    if (SameText(record.module, sizeof record.module, module) && SameText(record.key, sizeof record.key, key)) {
      CopyText(record.value, sizeof record.value, value);
      return true;
    }
  }
  for (ValueRecord& record : block.values) {
    if (!Claim(record.claim)) continue;
    CopyText(record.module, sizeof record.module, module);
    CopyText(record.key, sizeof record.key, key);
    CopyText(record.value, sizeof record.value, value);
    Word(block.valueCount).fetch_add(1);
    return true;
  }
  return false;
}

// [SECTION] This module's block

namespace {

std::mutex g_attachLock;
std::atomic<bool> g_attached{false};
Block* g_block = nullptr;

}  // namespace

Block* Attach() {
  // A hook counts its calls through here on every pass: once attached, no lock.
  if (g_attached.load(std::memory_order_acquire)) return g_block;
  std::lock_guard<std::mutex> lock(g_attachLock);
  if (!g_attached.load(std::memory_order_relaxed)) {
    g_block = AttachOnce();
    g_attached.store(true, std::memory_order_release);
  }
  return g_block;
}

void Detach() {
  std::lock_guard<std::mutex> lock(g_attachLock);
  g_block = nullptr;
  g_attached.store(false, std::memory_order_release);
  std::lock_guard<std::mutex> named(g_nameLock);
  g_named = false;
}

bool IsAttached() { return g_attached.load(std::memory_order_acquire); }

int RegisterHook(const char* description, HostAddr site, HostAddr hook) {
  Block* block = Attach();
  return block ? Register(*block, ModuleName(), description, site, hook) : -1;
}

void CountCall(int slot) {
  if (slot < 0 || slot >= kHookSlots) return;
  if (Block* block = Attach()) Count(*block, slot);
}

void SetText(const char* key, const char* value) {
  if (!key) return;
  if (Block* block = Attach()) Publish(*block, ModuleName(), key, value);
}

void SetNumber(const char* key, double number) {
  char text[kTextChars];
  std::snprintf(text, sizeof text, "%.2f", number);
  text[sizeof text - 1] = '\0';
  SetText(key, text);
}

const char* ModuleName() {
  std::lock_guard<std::mutex> lock(g_nameLock);
  if (!g_named) {
    g_name = WorkOutModuleName();
    g_named = true;
  }
  return g_name.text;
}

}  // namespace InstrumentBlock
