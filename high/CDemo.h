#pragma once
// The cutscene player. Only the clock and the track search that the clips use are here.
#include "high/CTrack.h"

constexpr int DEMO_TRACK_MAXNUM = 200;

class CDemo {
 public:
  // The first used track, in slot order, of that type and number (-1: any number), or null.
  CTrack* FindTrack(int type, int number);

  // The current cutscene frame is mOffset + mTime.
  float mTime = 0.0f;    // the clock in frames, never negative
  float mOffset = 0.0f;  // start offset of a movie cutscene, else 0
  CTrack mTrack[DEMO_TRACK_MAXNUM];
};
