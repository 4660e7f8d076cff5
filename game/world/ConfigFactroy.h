#pragma once
// The room configuration that a stage package's set text gives (its CONFIG block): read by the
// set reader, kept by the room's stage work, used by the cameras and the shadows.
#include <cstdint>

#include "low/Vu0.h"

constexpr int STAGE_CAM_INIT_MAX = 8;

// The stage's CONFIG block as the game-main scene hands it to the cameras: shadow mode (0 none,
// 1 volume, 2 round), the player camera's elevation (radians), distances and field of view
// (radians) and the points known to lie in the open. Absent values are negative.
struct ConfigFactroy {
  int32_t shadow = -1;
  float camRotX = -1.0f;
  float camLen[2] = {-1.0f, -1.0f};
  float camAov = -1.0f;
  FVECTOR camInit[STAGE_CAM_INIT_MAX] = {};
  int8_t camInitNum = 0;
};
