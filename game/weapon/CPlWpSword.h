#pragma once
// The sword (id 0) and the blade carried in a gun slot (id 13): one model on a two-bone skeleton
// that follows the player's hand, can be thrown (the thrown-sword shell then keeps its pose) and
// drags one trail.
#include "game/player/CPlayerWeapon.h"
#include "high/motion/CBone.h"
#include "high/motion/CTransform.h"

class CAfterImage;

class CPlWpSword : public CPlayerWeapon {
 public:
  static constexpr int kBones = 2;

  static CPlayerWeapon* Create(CPlayer* player, int id);

  void Move() override;
  void OnExit() override;
  void Draw() override;
  void PostMove() override;
  void PreMove() override;
  CBone* GetBone(int index) override;
  bool Launch(int flag, int16_t yaw, const FVECTOR* position) override;
  const FMATRIX* GetTipMatrix() override { return &mWorld; }

  uint8_t mSubState = 0;  // 0 held, 1 launched
  float mLaunchCounter = 0.0f;
  CBone* mpBones[kBones] = {};
  CHeapFrame mBoneFrames[kBones];
  CDraw mDraw;
  CTransform mThrownPose;  // written by the thrown-sword shell
  FMATRIX mLocal{};
  FMATRIX mWorld{};
  SMotionBank mMotion;
  CDrawShadow mShadow;
  TWorkRef<CAfterImage> mTrail;

 protected:
  // The blade: no motion, no effect package, its own trail and hold rule.
  bool mBlade = false;

  static bool Setup(CPlWpSword* weapon, const char* source);
  // The actor set-up stays reachable beside the models' set-up.
  using CPlayerWeapon::Setup;
  void MoveHeld();
};

class CPlWpSunderblade : public CPlWpSword {
 public:
  CPlWpSunderblade() { mBlade = true; }
  static CPlayerWeapon* Create(CPlayer* player, int id);
  bool Launch(int flag, int16_t yaw, const FVECTOR* position) override;
};
