#pragma once
// A bomb of the final boss's orb: it rides on the orb without a volume until thrown, then flies
// straight at the player (at most 15 degrees off the orb's facing) and blasts on contact, on the
// scenery, beyond 2500 from the arena centre or when its life runs out: a sphere of 200 for 20
// frames. The boss counts its live bombs.
#include <cstdint>

#include "game/enemy/em037/CEm037Shell.h"
#include "game/world/CDraw.h"
#include "high/work/CWorkPull.h"

constexpr int EM037_BOMB_BONES = 16;
constexpr float EM037_BOMB_SPEED = 70.0f;
constexpr float EM037_BOMB_RANGE = 2500.0f;
// The aim limit: cos 15 degrees.
constexpr float EM037_BOMB_AIM_COS = 0.9659258f;

class CEm037Shl04 : public CEm037Shell {
 public:
  CEm037Shl04();
  ~CEm037Shl04() override;
  // One bone per joint of the bomb model (item 25 + 2 x the model index; at most 16, bone 1 named).
  static CEm037Shl04* Create(CEm037* owner, int modelIndex, const FMATRIX* m);

  void Move() override;
  void OnExit() override;
  void Draw() override;
  void OnKillRequest() override;
  void PostMove() override;
  void Setup() override;
  void Launch();

  CWorkPullBones<EM037_BOMB_BONES> mBoneFrames;
  int32_t mBoneNum = 0;
  CBone* mpBones[EM037_BOMB_BONES] = {};
  SMotionBank mBank{};
  CDraw mDraw;
  uint8_t mModelIndex = 0;
  FMATRIX mMatrix;
  const FMATRIX* mpBoneMatrix[EM037_BOMB_BONES] = {};
  FVECTOR mPoint{};
  FVECTOR mVelocity{};
  float mLife = 0.0f;
  uint8_t mLaunched = 0;
  uint8_t mPushed = 0;
  float mBlastTimer = 0.0f;
  uint8_t mCounted = 0;

 private:
  void Run();
  void Blast();
};
