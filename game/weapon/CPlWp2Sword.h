#pragma once
// The twin swords (id 2): one model whose skeleton holds both swords (bone 0 the handle root, bone 1
// the second sword, bone 2 the first). Each sword follows a player bone, the other sword or the
// model's own animation, and some holds spin a sword half a turn over four motion frames.
#include "game/player/CPlayerWeapon.h"
#include "high/motion/CBone.h"

class CAfterImage;

// The spin modes of the two swords (A, B) by hold index; 0 keeps the latched mode.
extern const uint8_t PlWp2SwordSpinModes[PLWP_HOLDS][2];

class CPlWp2Sword : public CPlayerWeapon {
 public:
  static constexpr int kBones = 3;

  static CPlayerWeapon* Create(CPlayer* player, int id);

  void Move() override;
  void OnExit() override;
  void Draw() override;
  void PostMove() override;
  void PreMove() override;

  CBone* mpBones[kBones] = {};
  CHeapFrame mBoneFrames[kBones];
  CDraw mDraw;
  CDrawShadow mShadow;
  FMATRIX mWorld[2]{};  // sword A, sword B
  FMATRIX mLocal[2]{};
  SMotionBank mMotion;
  TWorkRef<CAfterImage> mTrail[2];
  uint8_t mSpinState[2] = {};  // 255: the sword rides the other sword
  FVECTOR mPoseTrans{};
  FVECTOR mPoseRot{};
  FVECTOR mPoseScale{1.0f, 1.0f, 1.0f, 1.0f};
  float mSpinStart = 0.0f;
  uint8_t mSpinMode[2] = {};
  uint8_t mLatchedHold[2] = {};
  uint8_t mLastFlag[2] = {};

 private:
  void Effects(uint8_t flags);
  void Spin(int sword);
};
