#pragma once
// The millisecond clock, sleeping and the timer period.
#include <cstdint>

namespace host {

// Milliseconds since an arbitrary start; wraps around like a 32-bit counter.
uint32_t ClockMilliseconds();

// Gives the processor away for at least the given milliseconds.
void SleepMilliseconds(uint32_t milliseconds);

// The system timer resolution requests of the frame pacing; the Linux timers are
// already fine-grained, so these only keep the calls in their places.
void BeginTimerPeriod(uint32_t milliseconds);
void EndTimerPeriod(uint32_t milliseconds);

// Test seam: a clock and a sleep that replace the system ones until reset.
struct ClockHooks {
  uint32_t (*now)(void* context);
  void (*sleep)(void* context, uint32_t milliseconds);
  void* context;
};

// Passing null restores the system clock and sleep.
void SetClockHooks(const ClockHooks* hooks);

}  // namespace host
