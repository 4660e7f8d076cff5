#pragma once
// The sound clip: names the cutscene's music stream (read by the player's start) and resumes both
// stream channels when it starts.
#include <cstdint>

#include "high/demo/CClip.h"

class CSoundClip : public CClip {
 public:
  bool Start() override;
  void Update() override {}
  void End() override {}
  float GetLength() override { return 60.0f; }

  int32_t mNo = -1;  // index into the stream table
};
