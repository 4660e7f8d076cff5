#pragma once
// The camera that follows the player through a room.
#include <cstdint>

#include "high/CView.h"

class CCameraPlayer : public CCamera {
 public:
  // The camera's defaults; the player is the game mediator's main player.
  void Init();
  // Elevation (radians), distance and lock-on distance; a negative value keeps the current one.
  void SetConfig(float elevation, float distance, float lockOnDistance);
  // Points known to lie in the open part of the room (at most 8).
  void SetInitPositions(const FVECTOR* positions, int8_t count);
  // Behind the player at the yaw (radians).
  void Reset(float yaw);
  void ResetToward(const FVECTOR* point);
  void ResetTowardOwnEye();
  void Update() override;

  float mYaw = 0.0f;  // the yaw of the last reset or turn (radians)
};
