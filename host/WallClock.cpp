/*
 * Gives whole seconds from std::time, or from an installed hook, which is handed its stored
 * context on each call.
 */
#include "host/WallClock.h"

#include <ctime>

namespace host {
namespace {
int64_t (*gNow)(void*) = nullptr;
void* gContext = nullptr;
}  // namespace

int64_t UtcSeconds() {
  if (gNow) return gNow(gContext);
  return static_cast<int64_t>(std::time(nullptr));
}

void SetUtcSecondsHook(int64_t (*now)(void*), void* context) {
  gNow = now;
  gContext = context;
}

}  // namespace host
