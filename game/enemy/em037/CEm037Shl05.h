#pragma once
// A falling pillar of the final boss: placed 500 high above the player pointing down, it fades in,
// strikes once 55 frames after it was made with a 10-frame sphere of 75 raised by 150, fades out
// and is removed after 180 frames (at once when the boss is dying or gone).
#include <cstdint>

#include "game/enemy/em037/CEm037Shell.h"
#include "game/world/CDraw.h"
#include "high/work/CWorkPull.h"

constexpr int EM037_PILLAR_BONES = 32;
constexpr float EM037_PILLAR_LIFE = 180.0f;
constexpr float EM037_PILLAR_STRIKE = 55.0f;

class CEm037Shl05 : public CEm037Shell {
 public:
  CEm037Shl05();
  ~CEm037Shl05() override;
  // One bone per joint of the pillar model (item 27; at most 32).
  static CEm037Shl05* Create(CEm037* owner);

  void Move() override;
  void OnExit() override;
  void Draw() override;
  void Setup() override;

  CWorkPullBones<EM037_PILLAR_BONES> mBoneFrames;
  int32_t mBoneNum = 0;
  CBone* mpBones[EM037_PILLAR_BONES] = {};
  SMotionBank mBank{};
  CDraw mDraw;
  FMATRIX mMatrix;
  FMATRIX mStrikeMatrix;
  float mLife = 0.0f;
  float mStrikeDelay = 0.0f;
  float mHoldTime = 0.0f;
  uint8_t mStruck = 0;
  uint8_t mFade = 0;
  int32_t mAlpha = 0;
};
