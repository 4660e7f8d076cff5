#pragma once
// The credits roll of the staff-roll room. The event script sets its requests.
#include <cstdint>

class CStaffRoll {
 public:
  // The credits roll work (list 44) keeping the value; null when it cannot be made.
  static CStaffRoll* Create(int value);

  uint8_t mFadeReq = 0;       // fade the screen to black
  uint8_t mEndReq = 0;        // end the roll
  uint8_t mFinalPageReq = 0;  // show the final page after the fade
};
