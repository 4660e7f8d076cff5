#pragma once
// The gauntlets and greaves (id 4; id 12 for character type 3): an eleven-bone model whose bones
// copy the player's arm and leg bones, with a trail on each limb and a hit effect.
#include "game/world/CDrawUV.h"
#include "game/player/CPlayerWeapon.h"
#include "high/motion/CBone.h"

class CAfterImage;

class CPlWpFight : public CPlayerWeapon {
 public:
  static constexpr int kBones = 11;
  static constexpr int kLimbs = 4;

  static CPlayerWeapon* Create(CPlayer* player, int id);

  void Move() override;
  void OnExit() override;
  void Draw() override;
  void PostMove() override;
  void PreMove() override;

  CBone* mpBones[kBones] = {};
  CHeapFrame mBoneFrames[kBones];
  CDraw mDraw;
  CDrawUV mUV;
  TWorkRef<CAfterImage> mTrail[kLimbs];
  CEffectRef mEffect;
  uint8_t mLastFlags = 0;
  FMATRIX mDrawMatrix{};
};
