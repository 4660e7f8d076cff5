#pragma once
// The program clip: runs cutscene program "No" with its four arguments when it starts.
#include <cstdint>

#include "high/demo/CClip.h"

class CProgramClip : public CClip {
 public:
  // The program's own answer; a number outside the table is refused.
  bool Start() override;
  void Update() override {}
  void End() override {}
  float GetLength() override { return 60.0f; }

  int32_t mNo = 0;
  int32_t mArg[4] = {0, 0, 0, 0};
};
