#pragma once
// The guitar (id 3) on a six-bone skeleton, with its string: a small work of its own that keeps an
// effect on the guitar's second bone and hides it on the frames the guitar is not drawn.
#include "game/player/CPlayerWeapon.h"
#include "high/motion/CBone.h"

class CAfterImage;
class CPlWpGuitar;

class CString : public CWork {
 public:
  // A work in list 14 on the matrix, owned by the guitar; null without memory.
  static CString* Create(const FMATRIX* matrix, CPlWpGuitar* guitar);

  void Move() override;
  void OnExit() override {}
  void Draw() override {}
  void OnKillRequest() override;

  TWorkRef<CPlWpGuitar> mGuitar;  // checked: the string ends itself once its guitar has gone
  const FMATRIX* mpMatrix = nullptr;
  uint8_t mShown = 0;  // the guitar was drawn this frame
  CEffectRef mEffect;
};

class CPlWpGuitar : public CPlayerWeapon {
 public:
  static constexpr int kBones = 6;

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
  FMATRIX mWorld{};
  FMATRIX mLocal{};
  SMotionBank mMotion;
  TWorkRef<CAfterImage> mTrail;
  CEffectRef mEffect;
  TWorkRef<CString> mString;  // checked: the string may end and be freed while the guitar is held

 private:
  void StartHoldMotion();
};
