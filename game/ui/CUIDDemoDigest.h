#pragma once
// The room-choice screen: the rooms and cutscenes a mission may be started from.
#include <cstdint>

#include "game/ui/CUIDMenuScreen.h"

struct SLoadOne;

class CUIDDemoDigest : public CUIDMenuScreen {
 public:
  // The screen's file, its first entry and flag; null when it cannot be made.
  static CUIDDemoDigest* Create(SLoadOne* file, int firstEntry, uint8_t flag);
  int32_t GetChoice() const { return mChoice; }

  int32_t mChoice = 0;  // the chosen room
  uint8_t mFlag = 0;
};
