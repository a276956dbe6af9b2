// The host seam inside a real Windows process: a host address is a pointer, a call is a
// call. Everything here inlines to the loads, stores and calls the game would see from
// hand-written code. Included only through host/HostMemory.h.
#pragma once

#include <cassert>
#include <cstdint>
#include <cstring>
#include <type_traits>

#if defined(__i386__)
#define OSTRELLE_CDECL __attribute__((cdecl))
#define OSTRELLE_STDCALL __attribute__((stdcall))
#define OSTRELLE_THISCALL __attribute__((thiscall))
#else
// The 64-bit test build has one calling convention; the names stay for the reader.
#define OSTRELLE_CDECL
#define OSTRELLE_STDCALL
#define OSTRELLE_THISCALL
#endif

#if defined(__i386__)
// Inside the game a host address and a pointer are the same 32 bits.
static_assert(sizeof(void*) == sizeof(HostAddr), "the product is a 32-bit DLL");
static_assert(sizeof(float) == 4 && sizeof(int) == 4 && sizeof(long) == 4, "the game's ABI");
#endif

namespace HostMem {

inline void* ToPointer(HostWord address) { return reinterpret_cast<void*>(address); }

inline HostAddr ToHost(const void* pointer) {
  const uintptr_t value = reinterpret_cast<uintptr_t>(pointer);
  // Only the 64-bit test build can hold memory above 4 GiB; its tests keep host memory low.
  assert(value <= 0xFFFFFFFFu);
  return static_cast<HostAddr>(value);
}

template <class T>
inline T Load(HostWord address) {
  T value;
  std::memcpy(&value, ToPointer(address), sizeof(T));
  return value;
}

template <class T>
inline void Store(HostAddr address, T value) {
  std::memcpy(ToPointer(address), &value, sizeof(T));
}

inline uint8_t Read8(HostAddr address) { return Load<uint8_t>(address); }
inline uint16_t Read16(HostAddr address) { return Load<uint16_t>(address); }
inline uint32_t Read32(HostAddr address) { return Load<uint32_t>(address); }
inline float ReadFloat(HostAddr address) { return Load<float>(address); }
inline void Write8(HostAddr address, uint8_t value) { Store(address, value); }
inline void Write16(HostAddr address, uint16_t value) { Store(address, value); }
inline void Write32(HostAddr address, uint32_t value) { Store(address, value); }
inline void WriteFloat(HostAddr address, float value) { Store(address, value); }
inline void ReadBytes(HostAddr address, void* out, uint32_t count) { std::memcpy(out, ToPointer(address), count); }
inline void WriteBytes(HostWord address, const void* bytes, uint32_t count) {
  std::memcpy(ToPointer(address), bytes, count);
}
inline HostWord ReadWord(HostWord address) { return Load<HostWord>(address); }
inline void AtomicWriteWord(HostWord address, HostWord value) {
  __atomic_store_n(static_cast<HostWord*>(ToPointer(address)), value, __ATOMIC_SEQ_CST);
}
inline void AtomicWrite32(HostAddr address, uint32_t value) {
  __atomic_store_n(static_cast<uint32_t*>(ToPointer(address)), value, __ATOMIC_SEQ_CST);
}

template <uint32_t N>
class HostBlock {
 public:
  HostBlock() { std::memset(bytes_, 0, N); }
  HostBlock(const HostBlock&) = delete;
  HostBlock& operator=(const HostBlock&) = delete;
  HostAddr Addr() const { return ToHost(bytes_); }

 private:
  alignas(16) uint8_t bytes_[N];
};

class HostText {
 public:
  explicit HostText(const char* text) : text_(text) {}
  HostAddr Addr() const { return ToHost(text_); }

 private:
  const char* text_;
};

inline HostAddr LastingText(const char* literal) { return ToHost(literal); }
inline HostAddr LastingBytes(const void* bytes, uint32_t) { return ToHost(bytes); }

template <class F>
inline HostAddr CodeAddress(F* function) {
  static_assert(std::is_function_v<F>, "CodeAddress takes a function");
  return ToHost(reinterpret_cast<const void*>(function));
}

// A function of ours that the game calls with the stdcall convention (declared
// OSTRELLE_STDCALL; COM methods take their object as the first argument).
template <class F>
inline HostAddr CodeAddressStdcall(F* function) {
  return CodeAddress(function);
}

// A function of ours that the game calls as a method (declared OSTRELLE_THISCALL, the object
// first).
template <class F>
inline HostAddr CodeAddressThiscall(F* function) {
  return CodeAddress(function);
}

}  // namespace HostMem

namespace HostCall {

// In the game every argument is a 32-bit stack slot; the 64-bit test program passes
// machine words (HostWord) where the game's calls pass pointers.
template <class... A>
constexpr bool ArgsFitAStackSlot() {
  return ((std::is_arithmetic_v<A> && sizeof(A) <= sizeof(HostWord)) && ...);
}

template <class R = void, class... A>
inline R Cdecl(HostWord function, A... args) {
  static_assert(ArgsFitAStackSlot<A...>(), "host arguments are 32-bit values");
  using Fn = R(OSTRELLE_CDECL*)(A...);
  return reinterpret_cast<Fn>(HostMem::ToPointer(function))(args...);
}

template <class R = void, class... A>
inline R Stdcall(HostWord function, A... args) {
  static_assert(ArgsFitAStackSlot<A...>(), "host arguments are 32-bit values");
  using Fn = R(OSTRELLE_STDCALL*)(A...);
  return reinterpret_cast<Fn>(HostMem::ToPointer(function))(args...);
}

template <class R = void, class... A>
inline R Thiscall(HostWord function, HostAddr self, A... args) {
  static_assert(ArgsFitAStackSlot<A...>(), "host arguments are 32-bit values");
  using Fn = R(OSTRELLE_THISCALL*)(void*, A...);
  return reinterpret_cast<Fn>(HostMem::ToPointer(function))(HostMem::ToPointer(self), args...);
}

}  // namespace HostCall
