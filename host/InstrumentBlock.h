// The instrument block: named shared memory ("Local\HOLTMERE.Instrument") in which every
// plug-in of the family registers the call sites it hooked, counts the passes through
// them and publishes short key/value texts, so any of them or a diagnostic tool can see
// who hooked what. Nothing here reads it back. Writers never lock: a record is claimed by
// compare-exchange and counters are bumped atomically, so modules need no shared lock.
//
// Index
//   [SECTION] The layout other modules rely on
//   [SECTION] Record logic on any block
//   [SECTION] This module's block
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/HostTable.h"

namespace InstrumentBlock {

// [SECTION] The layout other modules rely on
// 23,184 bytes, little-endian; every module of the family agrees on each offset.
constexpr const char* kMappingName = "Local\\HOLTMERE.Instrument";
constexpr uint32_t kMagic = 0x4F534931;  // "OSI1", read from the most significant byte
constexpr uint32_t kVersion = 1;
constexpr int kHookSlots = 64;
constexpr int kValueSlots = 96;
constexpr uint32_t kModuleChars = 32;  // each text field holds a NUL: 31 characters
constexpr uint32_t kTextChars = 64;    // 63 characters

struct HookRecord {
  char module[kModuleChars];
  char description[kTextChars];
  uint32_t site;    // the patched call site in the game
  uint32_t hook;    // the function the site now reaches
  uint32_t calls;   // atomic add
  uint32_t active;  // 1
  uint32_t claim;   // 0 free, 1 taken: compare-exchange
};

struct ValueRecord {
  char module[kModuleChars];
  char key[kTextChars];
  char value[kTextChars];
  uint32_t claim;
};

struct Block {
  uint32_t magic;
  uint32_t version;
  uint32_t hookCount;   // records claimed, atomic add
  uint32_t valueCount;  // records claimed, atomic add
  HookRecord hooks[kHookSlots];
  ValueRecord values[kValueSlots];
};

static_assert(sizeof(HookRecord) == 116 && offsetof(HookRecord, site) == 96 && offsetof(HookRecord, claim) == 112);
static_assert(sizeof(ValueRecord) == 164 && offsetof(ValueRecord, value) == 96 && offsetof(ValueRecord, claim) == 160);
static_assert(offsetof(Block, hooks) == 16 && offsetof(Block, values) == 7440 && sizeof(Block) == 23184);

// [SECTION] Record logic on any block
// These work on a block wherever it lives (the shared mapping, or plain memory in a test).

// How long a module that opened an existing block waits for its creator to stamp the
// magic before it takes the block as it is.
constexpr uint32_t kStampWaitMs = 100;

// Makes block usable by this module. A block we created gets the magic and the version.
// An existing block is ours when it carries the magic; a magic of 0 means its creator has
// mapped it but not stamped it yet: wait up to kStampWaitMs for the stamp, then stamp it
// ourselves (a fresh mapping is all zeros, which is an empty block of this layout). Any
// other magic is another layout: false, and the block is left untouched.
bool Adopt(Block& block, bool created, uint32_t stampWaitMs = kStampWaitMs);
// Claims the first free hook record in slot order and fills it: the slot, or -1 when all
// are taken. A null description is written as "?".
int Register(Block& block, const char* module, const char* description, uint32_t site, uint32_t hook);
// Adds one to the slot's call count; a slot outside 0..63 is ignored.
void Count(Block& block, int slot);
// Rewrites the value of (module, key) (both matched without regard to case) or claims a
// new record for it. False when the key is null or every record is taken by others.
bool Publish(Block& block, const char* module, const char* key, const char* value);

// [SECTION] This module's block
// Attached once per process (the mapping is created by the first module that asks); the
// result, a block or null, is kept. A block we accepted is never unmapped.
Block* Attach();
// Forgets the block and the module's name, so that the next Attach looks again: for a game
// process whose mapping is gone (a simulated game ended). Nothing may be installed meanwhile.
void Detach();
// Whether Attach has looked for the block since load or the last Detach (found or not).
bool IsAttached();
// Registers one of our hooks: the slot, or -1 (no block or no free record).
int RegisterHook(const char* description, HostAddr site, HostAddr hook);
// Once per pass through a hook: no allocation, no lock. Ignores -1 ("not registered").
void CountCall(int slot);
void SetText(const char* key, const char* value);
void SetNumber(const char* key, double number);  // "%.2f"
// This module's file name without folder and extension, at most 31 characters; "unknown"
// when it cannot be read. Worked out once.
const char* ModuleName();

}  // namespace InstrumentBlock
