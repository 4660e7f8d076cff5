#pragma once
// A cutscene track: the clips of one type on a common timeline. Only what the clips ask of
// their track is here.
#include <cstdint>

class CDemo;

constexpr int TRACK_TYPE_CAMERA = 1;
constexpr uint8_t STAT_NOTUSE = 0;

class CTrack {
 public:
  // The owning player (reported when the track has none).
  CDemo* GetDemo() const;

  CDemo* mpDemo = nullptr;
  uint8_t mStat = STAT_NOTUSE;  // 0 free, 1 used
  int32_t mType = 0;
  int16_t mNumber = -1;         // -1 for types without a number
  // The greatest start frame among the clips that started or ran so far in this frame's
  // walk over the track (0 when the walk begins).
  float mLatestStart = 0.0f;
};
