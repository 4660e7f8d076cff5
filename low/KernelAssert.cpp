#include "low/KernelAssert.h"

#include "win32/WinDebugLog.h"

namespace {

KernelAssertObserver gObserver = nullptr;
void* gObserverContext = nullptr;

void Report(const char* expr, const char* message, const char* file, int line) {
  WinDebugReport(expr, file, line);
  if (gObserver) {
    gObserver(expr, message, file, line, gObserverContext);
  }
}

}  // namespace

bool KernelAssert(bool cond, const char* expr, const char* file, int line) {
  if (!cond) {
    Report(expr, nullptr, file, line);
  }
  return cond;
}

bool KernelAssertMsg(bool cond, const char* expr, const char* message, const char* file, int line) {
  if (!cond) {
    Report(expr, message, file, line);
  }
  return cond;
}

void KernelSetAssertObserver(KernelAssertObserver observer, void* context) {
  gObserver = observer;
  gObserverContext = context;
}
