// The host seam's native backend: every call goes to the one simulated game.
#include <cstring>

#include "host/HostMemory.h"
#include "sim/SimGame.h"

namespace {

// Asked for at each access and not kept, so a call reaches whichever game Seam gives at that
// moment.
sim::SimGame& Game() { return sim::SimGame::Seam(); }

template <class T>
T SeamLoad(HostAddr address) {
  // Starts at zero, so a read that leaves it untouched still returns a defined value.
  T value{};
  Game().SeamRead(address, &value, sizeof value);
  return value;
}

template <class T>
void SeamStore(HostAddr address, T value) {
  // The type of the value sets how many bytes are written: Write16 stores two, WriteFloat four.
  Game().SeamWrite(address, &value, sizeof value);
}

}  // namespace

namespace HostMem {

uint8_t Read8(HostAddr address) { return SeamLoad<uint8_t>(address); }
uint16_t Read16(HostAddr address) { return SeamLoad<uint16_t>(address); }
uint32_t Read32(HostAddr address) { return SeamLoad<uint32_t>(address); }
float ReadFloat(HostAddr address) { return SeamLoad<float>(address); }
void Write8(HostAddr address, uint8_t value) { SeamStore(address, value); }
void Write16(HostAddr address, uint16_t value) { SeamStore(address, value); }
void Write32(HostAddr address, uint32_t value) { SeamStore(address, value); }
void WriteFloat(HostAddr address, float value) { SeamStore(address, value); }
void ReadBytes(HostAddr address, void* out, uint32_t count) { Game().SeamRead(address, out, count); }
void WriteBytes(HostAddr address, const void* bytes, uint32_t count) { Game().SeamWrite(address, bytes, count); }
uint32_t SafeRead(HostAddr address, void* out, uint32_t count) { return Game().SeamSafeRead(address, out, count); }
bool Query(HostAddr address, Region& out) { return Game().SeamQuery(address, out); }
bool Protect(HostAddr address, uint32_t size, uint32_t newProtect, uint32_t& oldProtect) {
  return Game().SeamProtect(address, size, newProtect, oldProtect);
}
void FlushCode(HostAddr address, uint32_t size) { Game().SeamFlushCode(address, size); }
void AtomicWrite32(HostAddr address, uint32_t value) { Game().SeamAtomicWrite32(address, value); }
// A word is 32 bits in the simulated game, so the word calls pass straight to their 32-bit
// counterparts.
HostWord ReadWord(HostWord address) { return Read32(address); }
void AtomicWriteWord(HostWord address, HostWord value) { AtomicWrite32(address, value); }
HostAddr ProcessModuleBase() { return Game().SeamModuleBase(); }
// The first argument is ignored: the simulated game alone decides where the block lies.
HostWord AllocateCode(HostWord, uint32_t size) { return Game().SeamAllocateCode(size); }
void FreeCode(HostWord address) { Game().SeamFreeCode(address); }
// No thread of the simulated game runs the code while the plug-in patches it; the write
// still has to find the page open.
void PatchCode(HostWord address, const void* bytes, uint32_t count, const CodeMove*, uint32_t) {
  Game().SeamWrite(address, bytes, count);
}
HostAddr LastingText(const char* text) { return Game().SeamLastingText(text); }
HostAddr LastingBytes(const void* bytes, uint32_t size) { return Game().SeamLastingBytes(bytes, size); }

HostText::HostText(const char* text) {
  if (!text) return;
  // The terminator is counted in, so "Hi" takes three bytes. A null text has returned by now and
  // allocates nothing.
  const uint32_t size = static_cast<uint32_t>(std::strlen(text) + 1);
  address_ = Game().SeamAllocScratch(size, text);
}

HostText::~HostText() {
  // The text lives no longer than this object. Game code that keeps the pointer, as the on-screen
  // message routine does, needs the HostText to outlast its use; SimHud::Show reports a fault when
  // it does not.
  if (address_) Game().SeamFreeScratch(address_);
}

}  // namespace HostMem

namespace sim {

HostAddr AllocScratch(uint32_t size) { return Game().SeamAllocScratch(size); }

void FreeScratch(HostAddr address) { Game().SeamFreeScratch(address); }

HostAddr RegisterCode(const void* key, CallConv conv, HostFunction thunk) {
  // The thunk came by value and is moved on, which saves copying whatever its closure holds.
  return Game().SeamRegisterCode(key, conv, std::move(thunk));
}

}  // namespace sim
