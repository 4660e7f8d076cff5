#pragma once
// The working copy of the player's state that a menu controller (the customize shop, the status
// menu) holds while its menu is open; its screens read and change only the copy.
#include <cstdint>

class CCustomizeData {
 public:
  int32_t mOrbs = 0;
  // From the equipment record.
  int32_t mStyle = 0;        // 0..5
  int32_t mStyleLevel = 0;
  float mStyleExp = 0.0f;
  float mVital = 0.0f;
  float mVitalMax = 0.0f;
  float mDreadfire = 0.0f;   // transformation gauge
  float mDreadfireMax = 0.0f;
};
