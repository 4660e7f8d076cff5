#pragma once
// A dynamic difficulty that answers the value the test sets.
#include "game/core/CDifficult.h"

namespace test {

struct FixedDifficult : CDifficult {
  float Get() override { return value; }
  float value = 0.0f;
};

}  // namespace test
