// A few bytes of the game's code replaced while a feature needs them and put back when it no
// longer does: the host's own bytes are saved when the patch is first applied. Writes open
// the page for execute-read-write, restore its protection and flush the instruction cache.
//
// Game's main thread only.
#pragma once

#include <cstdint>

#include "host/HostTable.h"

struct CodePatch {
  static constexpr uint32_t kMaxSize = 5;

  HostAddr address = 0;
  uint32_t size = 0;              // 1 to kMaxSize
  uint8_t saved[kMaxSize] = {};   // the host's own bytes, once applied
  bool applied = false;

  // Saves the host's bytes and writes bytes (size of them); true when in place (already or
  // now). A failed write leaves the patch unapplied.
  static bool Apply(CodePatch& patch, const uint8_t* bytes);
  // Puts the host's bytes back, but only while ours are still there: a sibling module that
  // patched the same place since keeps its patch (false, and the patch counts as undone).
  static bool Restore(CodePatch& patch, const uint8_t* bytes);
  // count bytes at address, through VirtualProtect; false when the page cannot be opened.
  static bool WriteBytes(HostAddr address, const uint8_t* bytes, uint32_t count);
};
