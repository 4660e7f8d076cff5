#pragma once
// The base of the menu screens that the mission-select menu, the mission-start scene and the
// customize shop show (works of list 44): a screen opens (step 2 or more) and then reports its
// answer, which the owner reads once a frame.
#include <cstdint>

#include "high/work/CWork.h"

class CUIDMenuScreen : public CWork {
 public:
  void Move() override {}
  void OnExit() override {}
  void Draw() override {}
  void OnKillRequest() override {}
  // Step 2 or more: the screen has opened and takes input.
  bool IsOpened() const { return mStep[0] >= 2; }
  // 0 while running, else the answer (1 chosen, 2 cancelled; the mission-start screen: 1 start,
  // 2 shop; the shop's pages as CUIDCustom.h says).
  int32_t GetResult() const { return mResult; }

  int32_t mResult = 0;
};
