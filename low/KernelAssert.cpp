/*
 * Passes a failed check to the platform hook, which does not get the message, then to the one
 * registered observer together with its context pointer.
 */
#include "low/KernelAssert.h"

#include "win32/WinDebugLog.h"

namespace {

KernelAssertObserver gObserver = nullptr;
void* gObserverContext = nullptr;

}  // namespace

void KernelAssertFailed(const char* expr, const char* message, const char* file, int line) {
  WinDebugReport(expr, file, line);
  if (gObserver) {
    gObserver(expr, message, file, line, gObserverContext);
  }
}

void KernelSetAssertObserver(KernelAssertObserver observer, void* context) {
  gObserver = observer;
  gObserverContext = context;
}
