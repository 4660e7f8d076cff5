#pragma once
// One page of the credits roll (a work of list 44): made from a page file of credit lines, shown
// at a position (0, 1 or 2) for a display time in frames (-1: until it is told to close). It
// reports when it has finished; the roll then removes it.
#include <cstdint>

#include "high/work/CWork.h"

struct SLoadOne;

class CUIDStaffRoll : public CWork {
 public:
  // Null when the page cannot be made.
  static CUIDStaffRoll* Create(SLoadOne* file, float displayTime, int position);

  void Move() override {}
  void OnExit() override {}
  void Draw() override {}
  void OnKillRequest() override {}

  bool IsFinished() const { return mFinished != 0; }
  void RequestClose() { mCloseReq = 1; }

  uint8_t mFinished = 0;
  uint8_t mCloseReq = 0;
};
