#pragma once
// The stage work of a room: its model, lights and scenery collision.
#include <cstdint>

#include "high/work/CWork.h"
#include "low/Vu0.h"

class CCollisionScr;

constexpr int STAGE_WORK_LIST = 2;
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

class CStage : public CWork {
 public:
  // The stage work in its list; the current light manager must exist. Null when it cannot be made.
  static CStage* Create();

  // Binds the room's stage package (its model, lights, draw flags and scenery collision data).
  void SetStageData(void* package, uint32_t size);
  // The CONFIG block of the bound package; null before or without one.
  const ConfigFactroy* GetConfig() const;
  // The scenery collision that uses the room's two grids.
  CCollisionScr* GetCollisionScr();
  // The scenery collision is switched on.
  bool IsCollisionEnabled() const;
  // Shows or hides a part of the stage model; a part past the count is ignored.
  void ShowPart(int part);
  void HidePart(int part);

  void Move() override;
  void OnExit() override;
  void Draw() override;
  void OnKillRequest() override;
};
