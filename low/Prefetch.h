#pragma once
// Asking memory into the cache ahead of its use. It changes nothing but the timing.
#include <cstddef>

// The lines of the bytes [at, at + bytes) asked for, `kWrite` 1 when they are about to be written.
// Always inlined: the compiler drops a call whose only work is asking for lines.
template <int kWrite = 0>
[[gnu::always_inline]] inline void PrefetchBytes(const void* at, size_t bytes) {
  const auto* first = static_cast<const char*>(at);
  for (size_t offset = 0; offset < bytes; offset += 64) __builtin_prefetch(first + offset, kWrite);
  __builtin_prefetch(first + bytes - 1, kWrite);
}
