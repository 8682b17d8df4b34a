// A heap counter for the memory benchmarks: this program's own malloc family forwards
// to the C library's and keeps the bytes in use and their high-water mark, so every
// allocation of the process is seen (the DOM's, the node model's, Qt's). Include it in
// exactly one file of a benchmark program. A sanitizer brings its own malloc: there
// kHeapCounted is false and the counts stay zero. Memory the program maps for itself in
// place of heap (the node pool's slabs) is counted as heap through CountMappedBytes, which
// the benchmark hands to whoever maps it.
#pragma once

#include <malloc.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdint>

#if defined(__SANITIZE_ADDRESS__)
#define SAYVANE_HEAP_COUNTED 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SAYVANE_HEAP_COUNTED 0
#endif
#endif
#ifndef SAYVANE_HEAP_COUNTED
#define SAYVANE_HEAP_COUNTED 1
#endif

namespace benchsupport {

inline constexpr bool kHeapCounted = SAYVANE_HEAP_COUNTED != 0;
inline std::atomic<std::int64_t> g_heapInUse{0};
inline std::atomic<std::int64_t> g_heapPeak{0};

// The high-water mark starts again from the bytes in use now; answers them.
inline std::int64_t ResetHeapPeak() {
  const std::int64_t now = g_heapInUse.load();
  g_heapPeak.store(now);
  return now;
}

inline std::int64_t HeapInUse() { return g_heapInUse.load(); }
inline std::int64_t HeapPeak() { return g_heapPeak.load(); }

// Bytes in use grow by bytes (less when negative); the high-water mark follows.
inline void AddInUse(std::int64_t bytes) {
  const std::int64_t now = g_heapInUse.fetch_add(bytes, std::memory_order_relaxed) + bytes;
  std::int64_t peak = g_heapPeak.load(std::memory_order_relaxed);
  while (now > peak && !g_heapPeak.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
  }
}

#if SAYVANE_HEAP_COUNTED
inline void CountHeapBlock(void* p) {
  if (p != nullptr) AddInUse(static_cast<std::int64_t>(malloc_usable_size(p)));
}

inline void UncountHeapBlock(void* p) {
  if (p != nullptr) g_heapInUse.fetch_sub(static_cast<std::int64_t>(malloc_usable_size(p)), std::memory_order_relaxed);
}
#endif

// Bytes mapped (change > 0) or unmapped (change < 0) by the program in place of heap:
// they count as heap in use and raise the high-water mark like a block.
inline void CountMappedBytes(std::ptrdiff_t change) {
  if (kHeapCounted) AddInUse(static_cast<std::int64_t>(change));
}

}  // namespace benchsupport

#if SAYVANE_HEAP_COUNTED
extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);
void* __libc_valloc(std::size_t);
void* __libc_pvalloc(std::size_t);
void __libc_free(void*);

void* malloc(std::size_t size) {
  void* p = __libc_malloc(size);
  benchsupport::CountHeapBlock(p);
  return p;
}
void* calloc(std::size_t n, std::size_t size) {
  void* p = __libc_calloc(n, size);
  benchsupport::CountHeapBlock(p);
  return p;
}
void* realloc(void* old, std::size_t size) {
  benchsupport::UncountHeapBlock(old);
  void* p = __libc_realloc(old, size);
  // A failed realloc keeps the old block.
  benchsupport::CountHeapBlock(p != nullptr || size == 0 ? p : old);
  return p;
}
void free(void* p) {
  benchsupport::UncountHeapBlock(p);
  __libc_free(p);
}
void* memalign(std::size_t alignment, std::size_t size) {
  void* p = __libc_memalign(alignment, size);
  benchsupport::CountHeapBlock(p);
  return p;
}
void* aligned_alloc(std::size_t alignment, std::size_t size) { return memalign(alignment, size); }
int posix_memalign(void** out, std::size_t alignment, std::size_t size) {
  void* p = memalign(alignment, size);
  if (p == nullptr) return ENOMEM;
  *out = p;
  return 0;
}
void* valloc(std::size_t size) {
  void* p = __libc_valloc(size);
  benchsupport::CountHeapBlock(p);
  return p;
}
void* pvalloc(std::size_t size) {
  void* p = __libc_pvalloc(size);
  benchsupport::CountHeapBlock(p);
  return p;
}
}
#endif
