// The host seam against the simulated game: every read, write and call goes to
// sim::SimGame::Current(), which checks it as the real process would and records it.
// Only declarations of what the simulated game defines (sim/SimHostMemory.cpp), so the seam
// includes nothing above itself. Included only through host/HostMemory.h in native builds.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <functional>
#include <type_traits>
#include <utility>

#define OSTRELLE_CDECL
#define OSTRELLE_STDCALL
#define OSTRELLE_THISCALL

namespace sim {

enum class CallConv { Cdecl, Stdcall, Thiscall };

// A call as the simulated game sees it: the object in ECX for thiscall and the stack words.
struct CallArgs {
  HostAddr self = 0;
  const uint32_t* words = nullptr;
  uint32_t count = 0;

  uint32_t Word(uint32_t i) const { return i < count ? words[i] : 0; }
  int32_t Int(uint32_t i) const { return static_cast<int32_t>(Word(i)); }
  HostAddr Addr(uint32_t i) const { return Word(i); }
  float Float(uint32_t i) const { return std::bit_cast<float>(Word(i)); }
  bool Bool(uint32_t i) const { return (Word(i) & 0xFF) != 0; }
};

// What the callee leaves behind: EAX, or ST0 for a float.
struct CallResult {
  uint32_t eax = 0;
  float st0 = 0.0f;
  static CallResult Word(uint32_t value) { return {value, 0.0f}; }
  static CallResult Float(float value) { return {0, value}; }
};

using HostFunction = std::function<CallResult(const CallArgs&)>;

CallResult CallHost(HostAddr function, CallConv conv, HostAddr self, const uint32_t* words, uint32_t count);
HostAddr AllocScratch(uint32_t size);
void FreeScratch(HostAddr address);
// Gives one of our functions an address in the simulated module image; the same function
// always gets the same address.
HostAddr RegisterCode(const void* key, CallConv conv, HostFunction thunk);

template <class T>
inline uint32_t ToWord(T value) {
  static_assert(std::is_arithmetic_v<T> && sizeof(T) <= 4, "host arguments are 32-bit values");
  if constexpr (std::is_floating_point_v<T>) {
    return std::bit_cast<uint32_t>(value);
  } else {
    return static_cast<uint32_t>(value);
  }
}

template <class T>
inline T FromWord(uint32_t word) {
  if constexpr (std::is_same_v<T, float>) {
    return std::bit_cast<float>(word);
  } else if constexpr (std::is_same_v<T, bool>) {
    return (word & 0xFF) != 0;
  } else {
    static_assert(std::is_integral_v<T> && sizeof(T) <= 4, "host arguments are 32-bit values");
    return static_cast<T>(word);
  }
}

template <class R>
inline R FromResult(const CallResult& result) {
  if constexpr (std::is_void_v<R>) {
    return;
  } else if constexpr (std::is_same_v<R, float>) {
    return result.st0;
  } else {
    return FromWord<R>(result.eax);
  }
}

template <class R>
inline CallResult ToResult(R value) {
  if constexpr (std::is_same_v<R, float>) {
    return CallResult::Float(value);
  } else {
    return CallResult::Word(ToWord(value));
  }
}

template <class R, class... A, size_t... I>
CallResult InvokeWithWords(R (*fn)(A...), const CallArgs& args, uint32_t first, std::index_sequence<I...>) {
  if constexpr (std::is_void_v<R>) {
    fn(FromWord<A>(args.Word(first + I))...);
    return {};
  } else {
    return ToResult(fn(FromWord<A>(args.Word(first + I))...));
  }
}

template <class R, class... A, size_t... I>
CallResult InvokeMethod(R (*fn)(HostAddr, A...), const CallArgs& args, std::index_sequence<I...>) {
  if constexpr (std::is_void_v<R>) {
    fn(args.self, FromWord<A>(args.Word(I))...);
    return {};
  } else {
    return ToResult(fn(args.self, FromWord<A>(args.Word(I))...));
  }
}

}  // namespace sim

namespace HostMem {

template <uint32_t N>
class HostBlock {
 public:
  HostBlock() : address_(sim::AllocScratch(N)) {}
  ~HostBlock() { sim::FreeScratch(address_); }
  HostBlock(const HostBlock&) = delete;
  HostBlock& operator=(const HostBlock&) = delete;
  HostAddr Addr() const { return address_; }

 private:
  HostAddr address_;
};

class HostText {
 public:
  explicit HostText(const char* text);
  ~HostText();
  HostText(const HostText&) = delete;
  HostText& operator=(const HostText&) = delete;
  HostAddr Addr() const { return address_; }

 private:
  HostAddr address_ = 0;
};

// A place of its own in the plug-in's read-only data of the simulated image, the same for
// the same text, which holds what the text holds at each call.
HostAddr LastingText(const char* text);
// The same for bytes of ours that live for the run: copied there once, on the first call.
HostAddr LastingBytes(const void* bytes, uint32_t size);

template <class R, class... A>
inline HostAddr CodeAddress(R (*fn)(A...)) {
  return sim::RegisterCode(reinterpret_cast<const void*>(fn), sim::CallConv::Cdecl, [fn](const sim::CallArgs& args) {
    return sim::InvokeWithWords(fn, args, 0, std::index_sequence_for<A...>{});
  });
}

// A function of ours that the game calls with the stdcall convention (COM methods: the
// object is the first stack argument).
template <class R, class... A>
inline HostAddr CodeAddressStdcall(R (*fn)(A...)) {
  return sim::RegisterCode(reinterpret_cast<const void*>(fn), sim::CallConv::Stdcall, [fn](const sim::CallArgs& args) {
    return sim::InvokeWithWords(fn, args, 0, std::index_sequence_for<A...>{});
  });
}

// A function of ours that the game calls as a method: the object arrives first.
template <class R, class... A>
inline HostAddr CodeAddressThiscall(R (*fn)(HostAddr, A...)) {
  return sim::RegisterCode(reinterpret_cast<const void*>(fn), sim::CallConv::Thiscall,
                           [fn](const sim::CallArgs& args) {
                             return sim::InvokeMethod(fn, args, std::index_sequence_for<A...>{});
                           });
}

}  // namespace HostMem

namespace HostCall {

template <class R = void, class... A>
inline R Cdecl(HostAddr function, A... args) {
  const uint32_t words[] = {sim::ToWord(args)..., 0u};
  return sim::FromResult<R>(sim::CallHost(function, sim::CallConv::Cdecl, 0, words, sizeof...(A)));
}

template <class R = void, class... A>
inline R Stdcall(HostAddr function, A... args) {
  const uint32_t words[] = {sim::ToWord(args)..., 0u};
  return sim::FromResult<R>(sim::CallHost(function, sim::CallConv::Stdcall, 0, words, sizeof...(A)));
}

template <class R = void, class... A>
inline R Thiscall(HostAddr function, HostAddr self, A... args) {
  const uint32_t words[] = {sim::ToWord(args)..., 0u};
  return sim::FromResult<R>(sim::CallHost(function, sim::CallConv::Thiscall, self, words, sizeof...(A)));
}

}  // namespace HostCall
