#pragma once
// Under the address sanitizer, the game's own allocators (the block heaps, their frames and the
// linear memory frames) mark what they have not handed out as unaddressable, so that a read
// through a pointer kept past a release is reported as it would be after `delete`. Elsewhere
// these calls are empty.
#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
#define GRM_POISON_MEMORY 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define GRM_POISON_MEMORY 1
#endif
#endif
#ifndef GRM_POISON_MEMORY
#define GRM_POISON_MEMORY 0
#endif

#if GRM_POISON_MEMORY
#include <sanitizer/asan_interface.h>
#endif

// True in the builds that poison.
constexpr bool KERNEL_POISONS = GRM_POISON_MEMORY != 0;

// [begin, begin + bytes) is not handed out: any access is reported.
inline void KernelPoison(const void* begin, size_t bytes) {
#if GRM_POISON_MEMORY
  if (begin != nullptr && bytes != 0) __asan_poison_memory_region(begin, bytes);
#else
  (void)begin;
  (void)bytes;
#endif
}

// [begin, begin + bytes) is handed out.
inline void KernelUnpoison(const void* begin, size_t bytes) {
#if GRM_POISON_MEMORY
  if (begin != nullptr && bytes != 0) __asan_unpoison_memory_region(begin, bytes);
#else
  (void)begin;
  (void)bytes;
#endif
}

// True when some byte of [begin, begin + bytes) is poisoned (always false where nothing is).
inline bool KernelIsPoisoned(const void* begin, size_t bytes) {
#if GRM_POISON_MEMORY
  return begin != nullptr && bytes != 0 && __asan_region_is_poisoned(const_cast<void*>(begin), bytes) != nullptr;
#else
  (void)begin;
  (void)bytes;
  return false;
#endif
}
