#pragma once
// The picture page of the status menu's file tab: the still or movie of a record entry with its
// title and text.
#include <cstdint>

#include "game/ui/CUIDMenuScreen.h"

struct SLoadOne;

class CUIDStatusFileIpu : public CUIDMenuScreen {
 public:
  // The picture page's layout file, the record page file, the four words of the entry, the
  // page number and the position the record pages were left at. Null when there is no memory.
  static CUIDStatusFileIpu* Create(SLoadOne* layout, SLoadOne* page, const int32_t record[4], int pageNo,
                                   uint8_t position0, uint8_t position1);

};
