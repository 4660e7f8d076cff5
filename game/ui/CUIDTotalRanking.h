#pragma once
// The total-ranking screen.
#include <cstdint>

#include "game/ui/CUIDMenuScreen.h"

struct SLoadOne;

class CUIDTotalRanking : public CUIDMenuScreen {
 public:
  // The screen's file and the menu's page parameter (8 from the result scene); null when it cannot
  // be made.
  static CUIDTotalRanking* Create(SLoadOne* file, int parameter);
};
