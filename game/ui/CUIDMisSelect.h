#pragma once
// The mission-select screen: missions, difficulty and the rows that open the menu's other pages.
#include <cstdint>

#include "game/scene/CMisSelect.h"
#include "game/ui/CUIDMenuScreen.h"

struct SLoadOne;

class CUIDMisSelect : public CUIDMenuScreen {
 public:
  // The screen's file, the row the cursor starts on and the menu's two flags; null when it cannot
  // be made.
  static CUIDMisSelect* Create(SLoadOne* file, int cursorRow, uint8_t startedBelowZero, uint8_t secondFlag);
  // The page the chosen row opens (0 for the screen's own rows, -1 none).
  int32_t GetPage() const { return MisSelectRowPage(mRow); }

  int32_t mRow = 0;  // the chosen row
};
