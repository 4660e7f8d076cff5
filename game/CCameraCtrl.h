#pragma once
// The camera that the view shows during a mission: it runs the camera of the room's camera area
// that holds the player (the player camera, the boss camera or a rail camera) and mirrors it.
#include <cstdint>

#include "high/CView.h"

class CCameraBoss;
class CCameraPlayer;

constexpr int CAM_AREA_DATA_MAX = 32;

class CCameraCtrl : public CCamera {
 public:
  // The room's camera-area data (an item of the room's config package, size bytes).
  void SetAreaData(const void* data, uint32_t size);
  // Once per room after the player and boss cameras are reset: no area, the player camera
  // current, the room's default shadow mode given to the player.
  void Start(uint8_t defaultShadowMode);
  void Update() override;
  // The shadow mode of the area that holds the player (the room default outside areas).
  int GetAreaShadowMode() const;
  CCamera* GetCurrentCamera() const { return mpCurrent; }

  CCameraPlayer* mpPlayerCamera = nullptr;
  CCameraBoss* mpBossCamera = nullptr;
  CCamera* mpCurrent = nullptr;
  uint8_t mDefaultShadowMode = 0;
};
