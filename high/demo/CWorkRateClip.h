#pragma once
// The work-rate clip: changes the cutscene speed (work rate 1) at once or linearly over its life,
// and puts it back to 1.0 at its end.
#include <cstdint>

#include "high/demo/CClip.h"

enum : uint8_t {
  WORKRATE_CHANGE_DIRECT = 0,  // rate 1 times the target, at the start
  WORKRATE_CHANGE_LINEAR = 1,  // rate 1 from the start value to the target over the life
};

class CWorkRateClip : public CClip {
 public:
  bool Start() override;
  void Update() override;
  // Work rate 1 := 1.0.
  void End() override;
  float GetLength() override { return mLife; }

  uint8_t mChangeType = WORKRATE_CHANGE_DIRECT;
  float mLife = 0.0f;
  float mRemain = 0.0f;       // timeline frames left
  float mSrcValue = 1.0f;     // linear: the rate at the start
  float mDistValue = 1.0f;    // the target rate
};
