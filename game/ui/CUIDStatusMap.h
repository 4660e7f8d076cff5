#pragma once
// The map page of the status menu (tab 3): the maps of the mission, the rooms visited and the
// player's room.
#include <cstdint>

#include "game/ui/CUIDMenuScreen.h"

struct SLoadOne;
class CCustomizeData;

class CUIDStatusMap : public CUIDMenuScreen {
 public:
  // The map layout file and the menu's working copy (its map record). Null when there is no
  // memory.
  static CUIDStatusMap* Create(SLoadOne* file, CCustomizeData* custom);
  // The page has built its first view and may be faded in.
  bool IsReady() const { return mReady != 0; }

  uint8_t mReady = 0;
};
