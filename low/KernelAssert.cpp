#include "low/KernelAssert.h"

#include "win32/WinDebugLog.h"

bool KernelAssert(bool cond, const char* expr, const char* file, int line) {
  if (!cond) {
    WinDebugReport(expr, file, line);
  }
  return cond;
}

bool KernelAssertMsg(bool cond, const char* expr, const char*, const char* file, int line) {
  if (!cond) {
    WinDebugReport(expr, file, line);
  }
  return cond;
}
