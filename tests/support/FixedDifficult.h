#pragma once
// Difficulties for tests: one that answers the value the test sets, and a real one started at a
// value it keeps.
#include "game/core/CDifficult.h"

namespace test {

struct FixedDifficult : CDifficult {
  float Get() override { return value; }
  float value = 0.0f;
};

// The real difficulty started and held at `value` (its rank record's start and maximum); the AI's
// level then follows it.
inline void SetDifficulty(CDifficult* difficult, float value) {
  MissionRankRecord record{};
  record.start = value;
  record.maximum = value;
  difficult->Set(&record);
}

}  // namespace test
