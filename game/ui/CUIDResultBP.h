#pragma once
// The palace-mode result screen (a work of list 44), read and steered as the story result.
#include "game/ui/CUIDResult.h"

class CUIDResultBP : public CUIDResultScreen {
 public:
  // The palace result file; null when the screen cannot be made.
  static CUIDResultBP* Create(SLoadOne* file);
};
