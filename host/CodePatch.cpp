/*
 * Swaps a few bytes of code and puts them back, with the CodePatch record carrying the saved bytes
 * from Apply to Restore. Both must be given the same bytes, since Restore compares them with what
 * stands there.
 */
#include "host/CodePatch.h"

#include <cstring>

#include "host/HostMemory.h"

bool CodePatch::Apply(CodePatch& patch, const uint8_t* bytes) {
  if (patch.applied) return true;
  if (patch.size == 0 || patch.size > kMaxSize) return false;
  HostMem::ReadBytes(patch.address, patch.saved, patch.size);
  if (!WriteBytes(patch.address, bytes, patch.size)) return false;
  patch.applied = true;
  return true;
}

bool CodePatch::Restore(CodePatch& patch, const uint8_t* bytes) {
  if (!patch.applied) return true;
  // Cleared before the comparison, so after a false return a later Apply saves afresh whatever it
  // finds.
  patch.applied = false;
  uint8_t now[kMaxSize] = {};
  HostMem::ReadBytes(patch.address, now, patch.size);
  if (std::memcmp(now, bytes, patch.size) != 0) return false;
  return WriteBytes(patch.address, patch.saved, patch.size);
}

bool CodePatch::WriteBytes(HostAddr address, const uint8_t* bytes, uint32_t count) {
  uint32_t oldProtect = 0;
  if (!HostMem::Protect(address, count, HostMem::PageExecuteReadWrite, oldProtect)) return false;
  HostMem::WriteBytes(address, bytes, count);
  uint32_t ignored = 0;
  HostMem::Protect(address, count, oldProtect, ignored);
  HostMem::FlushCode(address, count);
  return true;
}
