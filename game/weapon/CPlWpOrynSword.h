#pragma once
// The extra sword of character type 3 in costumes 3 and 4 (takes id 2, reads weapon file 2): shown
// in the player's form 1 with a scrolling texture, a trail and the glow effect the character asks
// for.
#include "game/world/CDrawUV.h"
#include "game/player/CPlayerWeapon.h"
#include "high/motion/CBone.h"

class CAfterImage;

class CPlWpOrynSword : public CPlayerWeapon {
 public:
  static constexpr int kBones = 2;
  // The player effect of the glow.
  static constexpr int kGlowEffect = 179;

  static CPlayerWeapon* Create(CPlayer* player, int id);

  void Move() override;
  void OnExit() override;
  void Draw() override;
  void PostMove() override;
  void PreMove() override;
  CBone* GetBone(int index) override;
  const FMATRIX* GetTipMatrix() override { return &mWorld; }

  CBone* mpBones[kBones] = {};
  CHeapFrame mBoneFrames[kBones];
  CDraw mDraw;
  CDrawUV mUV;
  CDrawShadow mShadow;
  FMATRIX mLocal{};
  FMATRIX mWorld{};
  TWorkRef<CAfterImage> mTrail;
  TWorkRef<CWork> mEffect;

 private:
  // Asks the glow to end and forgets it.
  void EndGlow();
};
