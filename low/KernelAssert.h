#pragma once
// The assertion reporter used by every subsystem: a failed check is reported to the
// platform hook (which does nothing) and the caller goes on with its own failure path.

bool KernelAssert(bool cond, const char* expr, const char* file, int line);
bool KernelAssertMsg(bool cond, const char* expr, const char* msg, const char* file, int line);

// Test seam: an observer that sees every failed check (with its message, null for KernelAssert)
// after the platform hook ran. Passing null removes it.
using KernelAssertObserver = void (*)(const char* expr, const char* message, const char* file, int line,
                                      void* context);
void KernelSetAssertObserver(KernelAssertObserver observer, void* context);
