/*
 * Serves time and sleep from the system or, while hooks are installed, from the hooks alone, so
 * that both always switch together.
 */
#include "host/Clock.h"

#include <ctime>
#include <cerrno>

namespace host {
namespace {

ClockHooks gHooks{};
bool gHooked = false;

}  // namespace

uint32_t ClockMilliseconds() {
  if (gHooked) {
    return gHooks.now(gHooks.context);
  }
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  const uint64_t ms = static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
  return static_cast<uint32_t>(ms);
}

void SleepMilliseconds(uint32_t milliseconds) {
  if (gHooked) {
    gHooks.sleep(gHooks.context, milliseconds);
    return;
  }
  timespec remaining{static_cast<time_t>(milliseconds / 1000u), static_cast<long>(milliseconds % 1000u) * 1000000L};
  // nanosleep writes the time left back into remaining, so a signal only interrupts the wait and
  // the loop sleeps the rest.
  while (nanosleep(&remaining, &remaining) != 0 && errno == EINTR) {
  }
}

void BeginTimerPeriod(uint32_t) {}
void EndTimerPeriod(uint32_t) {}

void SetClockHooks(const ClockHooks* hooks) {
  gHooked = hooks != nullptr;
  gHooks = hooks ? *hooks : ClockHooks{};
}

}  // namespace host
