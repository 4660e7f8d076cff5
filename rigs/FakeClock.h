#pragma once
// A millisecond clock under the test's control: sleeping advances it at once.
#include "host/Clock.h"

#include <cstdint>
#include <vector>

namespace rigs {

class FakeClock {
 public:
  explicit FakeClock(uint32_t start = 1000);
  ~FakeClock();
  FakeClock(const FakeClock&) = delete;
  FakeClock& operator=(const FakeClock&) = delete;

  void Advance(uint32_t milliseconds) { now_ += milliseconds; }
  uint32_t now() const { return now_; }
  const std::vector<uint32_t>& sleeps() const { return sleeps_; }
  void ClearSleeps() { sleeps_.clear(); }

 private:
  static uint32_t Now(void* self);
  static void Sleep(void* self, uint32_t milliseconds);
  uint32_t now_;
  std::vector<uint32_t> sleeps_;
};

}  // namespace rigs
