#pragma once
// The message clip: shows subtitle message "No" when it starts, while subtitles are on and a text
// language is set.
#include <cstdint>

#include "high/demo/CClip.h"

class CMessageClip : public CClip {
 public:
  // False when the message is not registered; true without showing anything while subtitles
  // are off.
  bool Start() override;
  void Update() override {}
  void End() override {}
  float GetLength() override { return 60.0f; }

  int32_t mNo = -1;
};
