#pragma once
// The secret-mission and record pages of the status menu's file tab: cards of entries, each
// locked or open, with a detail view; an entry may ask for its tutorial (result 5) or its picture
// page (result 6), after which the pages reopen where they were left.
#include <cstdint>

#include "game/ui/CUIDMenuScreen.h"

struct SLoadOne;
class CCustomizeData;

class CUIDStatusFileSec : public CUIDMenuScreen {
 public:
  // The pages' layout file, the page file of the file-index entry, the working copy, and the
  // position the pages were left at (a word and two bytes). Null when there is no memory.
  static CUIDStatusFileSec* Create(SLoadOne* layout, SLoadOne* page, CCustomizeData* custom, int32_t positionWord,
                                   int pageNo, uint8_t position0, uint8_t position1);
  uint8_t GetPosition(int i) const { return mPosition[i & 1]; }
  int32_t GetPositionWord() const { return mPositionWord; }
  // The four words of the entry that was decided.
  void GetPageRecord(int32_t out[4]) const {
    for (int i = 0; i < 4; ++i) out[i] = mPageRecord[i];
  }

  uint8_t mPosition[2] = {};
  int32_t mPositionWord = 0;
  int32_t mPageRecord[4] = {};
};
