/*
 * Puts a hand-driven clock behind the host clock's hooks while the object lives; the hooks carry
 * its address, and a sleep only records its length and advances the time.
 */
#include "rigs/FakeClock.h"

namespace rigs {

FakeClock::FakeClock(uint32_t start) : now_(start) {
  const host::ClockHooks hooks{&FakeClock::Now, &FakeClock::Sleep, this};
  host::SetClockHooks(&hooks);
}

FakeClock::~FakeClock() { host::SetClockHooks(nullptr); }

uint32_t FakeClock::Now(void* self) { return static_cast<FakeClock*>(self)->now_; }

void FakeClock::Sleep(void* self, uint32_t milliseconds) {
  auto* clock = static_cast<FakeClock*>(self);
  clock->sleeps_.push_back(milliseconds);
  clock->now_ += milliseconds;
}

}  // namespace rigs
