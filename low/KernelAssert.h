#pragma once
// The assertion reporter used by every subsystem: a failed check is reported to the
// platform hook (which does nothing) and the caller goes on with its own failure path.

// Reports a failed check (message null for KernelAssert); the checks below call it only then.
[[gnu::cold]] void KernelAssertFailed(const char* expr, const char* message, const char* file, int line);

// The checks run on every frame's hot paths and nearly always hold: the test is made in the
// caller, and only a failure leaves it.
inline bool KernelAssert(bool cond, const char* expr, const char* file, int line) {
  if (!cond) [[unlikely]] KernelAssertFailed(expr, nullptr, file, line);
  return cond;
}

inline bool KernelAssertMsg(bool cond, const char* expr, const char* msg, const char* file, int line) {
  if (!cond) [[unlikely]] KernelAssertFailed(expr, msg, file, line);
  return cond;
}

// Test seam: an observer that sees every failed check (with its message, null for KernelAssert)
// after the platform hook ran. Passing null removes it.
using KernelAssertObserver = void (*)(const char* expr, const char* message, const char* file, int line,
                                      void* context);
void KernelSetAssertObserver(KernelAssertObserver observer, void* context);
