#pragma once
// The memory-card screen: shows what the memory-card application's save or load task asks.
#include "game/ui/CUIDMenuScreen.h"

struct SLoadOne;

class CUIDMemoryCard : public CUIDMenuScreen {
 public:
  // The screen's file and the page (5 save, 6 load); null when it cannot be made.
  static CUIDMemoryCard* Create(SLoadOne* file, int page);
};
