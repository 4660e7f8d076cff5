#pragma once
// The background shown behind the final clear's save (a work of list 44).
#include <cstdint>

#include "high/work/CWork.h"

struct SLoadOne;

class CUIDSaveBg : public CWork {
 public:
  // The save-background file; null when the screen cannot be made.
  static CUIDSaveBg* Create(SLoadOne* file);

  void Move() override {}
  void OnExit() override {}
  void Draw() override {}
  void OnKillRequest() override {}

  int32_t mResult = 0;  // 0 while shown, 1 go on to the save, 2 leave without saving
};
