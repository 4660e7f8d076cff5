#pragma once
// The guns: the twin pistols (id 5), the shotgun (6), the laser (7), the rifle (8) and the launcher
// (9, also created for 10). They follow the player's hands and holsters, play their model motions
// and show the small effects of shooting; the bullets belong to the characters' attack handlers.
// Unlike the melee weapons a gun asks no visibility: equipped and past its own checks, it is drawn.
#include "game/player/CPlayerWeapon.h"
#include "high/motion/CBone.h"

class CPlWpGun : public CPlayerWeapon {
 public:
  static CPlayerWeapon* Create(CPlayer* player, int id);

  void Move() override;
  void OnExit() override;
  void Draw() override;
  void PostMove() override;
  // hand nonzero: pistol A; its slide recoils for two frames.
  bool Launch(int hand, int16_t yaw, const FVECTOR* position) override;

  // The slide value of a pistol: the float at byte 256 of its model data.
  float GetSlide(int pistol) const;

  CDraw mDraw[2];
  CDrawShadow mShadow[2];
  FMATRIX mLocal[2]{};
  FMATRIX mWorld[2]{};
  float mRecoil[2] = {};     // A, B
  float mSlideRest[2] = {};  // A, B
  uint8_t* mpSlide[2] = {};  // the slide float in each model, null when the model is too short
};

// What the one-model guns share: their bones, the drawing object with its shadow, the hold and
// world matrices and the motion bank.
class CPlWpOneGun : public CPlayerWeapon {
 public:
  static constexpr int kMaxBones = 10;

  void OnExit() override;
  void Draw() override;
  void PostMove() override;
  const FMATRIX* GetTipMatrix() override { return &mWorld; }

  CBone* mpBones[kMaxBones] = {};
  CHeapFrame mBoneFrames[kMaxBones];
  int32_t mBoneNum = 0;
  CDraw mDraw;
  CDrawShadow mShadow;
  FMATRIX mLocal{};
  FMATRIX mWorld{};
  SMotionBank mMotion;

 protected:
  // Bones, the model, the motion (item -1: none) and the shadow; false (reported) on failure.
  bool SetupGun(int bones, int motionItem, int shadowItem, const char* source, int modelLine, int shadowLine);
  // The common first frame; true when this was it.
  bool FirstFrame(int weaponClass, int effectItem);
  // The grey flash on the frame the hold index leaves the carried pose.
  void DrawFlash();
  template <class T>
  static CPlayerWeapon* CreateGun(CPlayer* player, int id, int bones, int motionItem, int shadowItem,
                                  const char* source, int modelLine, int shadowLine);
};

class CPlWpShotGun : public CPlWpOneGun {
 public:
  static CPlayerWeapon* Create(CPlayer* player, int id);
  void Move() override;
  void MuzzleEffect(int kind, CLightSource* light) override;
  const FMATRIX* GetTipMatrix() override { return nullptr; }

  uint8_t mEjected = 0;
};

class CPlWpLaser : public CPlWpOneGun {
 public:
  static CPlayerWeapon* Create(CPlayer* player, int id);
  void Move() override;

  float mSpin = 0.0f;  // radians
  float mMotionTimer = 0.0f;
};

class CPlWpRifle : public CPlWpOneGun {
 public:
  static CPlayerWeapon* Create(CPlayer* player, int id);
  void Move() override;
};

class CPlWpVexaGun : public CPlWpOneGun {
 public:
  // Created for id 9 or 10; it always takes id 9.
  static CPlayerWeapon* Create(CPlayer* player, int id);
  void Move() override;
  // A rocket of the level's type from the muzzle toward the target, with this weapon's model
  // items; false when none was made.
  bool FireRocket(CPlayer* player, const FVECTOR* muzzle, const FVECTOR* target, int level);
  CBone* GetBone(int index) override;
};
