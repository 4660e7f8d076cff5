#pragma once
// The calendar clock: seconds since 1970-01-01 UTC, with a seam for tests.
#include <cstdint>

namespace host {

int64_t UtcSeconds();

// Test seam: a fixed or scripted time that replaces the system's until reset (null).
void SetUtcSecondsHook(int64_t (*now)(void* context), void* context);

}  // namespace host
