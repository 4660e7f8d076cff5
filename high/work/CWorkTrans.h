#pragma once
#include "high/work/CWork.h"

// The draw pass of the work lists.
class CWorkTrans {
 public:
  // Sets the work's draw request for this frame; a second request is refused.
  static bool RequestDraw(CWork* work);
  // Draw on every requesting work of lists 0 to 43, then the 2D view becomes current and
  // lists 44 to 63 follow.
  static void DrawPass();
};
