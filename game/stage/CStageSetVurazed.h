#pragma once
// A light station of the light-station boss's arena (type 32; its set number is the station
// index 0 to 6). The station's own logic lights it when struck and darkens it again; the boss
// reads the lit byte every frame, writes itself into the attached-boss link, puts a station out
// by clearing the byte and clears the link when it goes.
#include <cstdint>

#include "game/stage/CStageSet.h"

class CEm031;

class CStageSetVurazed : public CStageSet {
 public:
  CStageSetVurazed() { mType = SSTYPE_VURAZED; }
  uint8_t mLit = 0;
  CEm031* mpBoss = nullptr;
};
