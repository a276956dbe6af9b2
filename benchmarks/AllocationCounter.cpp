#include "benchmarks/AllocationCounter.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <new>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define OSTRELLE_COUNTER_UNDER_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) && !defined(OSTRELLE_COUNTER_UNDER_ASAN)
#define OSTRELLE_COUNTER_UNDER_ASAN 1
#endif
#if defined(OSTRELLE_COUNTER_UNDER_ASAN)
#include <sanitizer/allocator_interface.h>
#endif

namespace {

std::atomic<uint64_t> g_count{0};
std::atomic<uint64_t> g_largest{0};

void Note(std::size_t size) {
  g_count.fetch_add(1, std::memory_order_relaxed);
  uint64_t largest = g_largest.load(std::memory_order_relaxed);
  while (size > largest && !g_largest.compare_exchange_weak(largest, size, std::memory_order_relaxed)) {
  }
}

}  // namespace

uint64_t AllocationCounter::Count() { return g_count.load(std::memory_order_relaxed); }

uint64_t AllocationCounter::TakeLargest() { return g_largest.exchange(0, std::memory_order_relaxed); }

// [SECTION] The C library's allocations
// Every request for memory reaches the C library's allocator, operator new's included: the
// count is taken there, so that code which allocates with malloc, calloc, realloc or an
// aligned form (the C library's own functions, the standard library's, a library's
// allocator such as ImGui's) shows as well as a new.
#if defined(OSTRELLE_COUNTER_UNDER_ASAN)
// AddressSanitizer serves every allocation itself and says each to a hook; an allocator of
// ours in front of it would hand it memory it did not make.
namespace {

void Allocated(const volatile void*, std::size_t size) { Note(size); }
void Freed(const volatile void*) {}

// The sanitizer takes a pair of hooks or none.
const bool kHooked = __sanitizer_install_malloc_and_free_hooks(Allocated, Freed) != 0;

}  // namespace
#else
// The C library's allocator behind its exported names (glibc): ours stand in front of each
// name that hands out memory, count, and pass the request on. free stays the library's, as
// the memory is the library's.
extern "C" {
void* __libc_malloc(std::size_t size) noexcept;
void* __libc_calloc(std::size_t count, std::size_t size) noexcept;
void* __libc_realloc(void* memory, std::size_t size) noexcept;
void* __libc_memalign(std::size_t alignment, std::size_t size) noexcept;
void* __libc_valloc(std::size_t size) noexcept;
void* __libc_pvalloc(std::size_t size) noexcept;

void* malloc(std::size_t size) noexcept {
  Note(size);
  return __libc_malloc(size);
}

void* calloc(std::size_t count, std::size_t size) noexcept {
  // What the product of a wild count and size would be, as largest; the library refuses it.
  Note(size != 0 && count > SIZE_MAX / size ? SIZE_MAX : count * size);
  return __libc_calloc(count, size);
}

void* realloc(void* memory, std::size_t size) noexcept {
  Note(size);
  return __libc_realloc(memory, size);
}

void* reallocarray(void* memory, std::size_t count, std::size_t size) noexcept {
  if (size != 0 && count > SIZE_MAX / size) {
    Note(SIZE_MAX);
    errno = ENOMEM;
    return nullptr;
  }
  Note(count * size);
  return __libc_realloc(memory, count * size);
}

void* memalign(std::size_t alignment, std::size_t size) noexcept {
  Note(size);
  return __libc_memalign(alignment, size);
}

void* aligned_alloc(std::size_t alignment, std::size_t size) noexcept {
  Note(size);
  if (alignment == 0 || (alignment & (alignment - 1)) != 0) {  // a power of two, as the function requires
    errno = EINVAL;
    return nullptr;
  }
  return __libc_memalign(alignment, size);
}

int posix_memalign(void** memory, std::size_t alignment, std::size_t size) noexcept {
  Note(size);
  // A power of two and a multiple of a pointer's size, as the function requires.
  if (alignment % sizeof(void*) != 0 || (alignment & (alignment - 1)) != 0) return EINVAL;
  void* got = __libc_memalign(alignment, size);
  if (!got && size != 0) return ENOMEM;
  *memory = got;
  return 0;
}

void* valloc(std::size_t size) noexcept {
  Note(size);
  return __libc_valloc(size);
}

void* pvalloc(std::size_t size) noexcept {
  Note(size);
  return __libc_pvalloc(size);
}
}
#endif

// [SECTION] operator new
// Every form that pairs with the deletes below is ours, the nothrow ones too (std::stable_sort
// takes its buffer that way), and takes its memory from malloc, where it is counted: a form
// left to the runtime would hand memory that is not malloc's to free, which AddressSanitizer
// stops as a mismatch. The aligned forms keep the runtime's pairs, which take theirs from
// aligned_alloc, counted there.
namespace {

void* Allocate(std::size_t size) {
  if (void* memory = std::malloc(size ? size : 1)) return memory;
  throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return std::malloc(size ? size : 1); }
void* operator new[](std::size_t size, const std::nothrow_t& nothrow) noexcept { return operator new(size, nothrow); }
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete(void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
