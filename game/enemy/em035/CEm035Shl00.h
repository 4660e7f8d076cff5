#pragma once
// The swordsman boss's thrown second sword: it spins toward the player, grinds on a hit, can be
// struck back, and flies back to the boss's hand (body bone 3) when its flight ends.
#include <cstdint>

#include "game/enemy/CEmVolumeShell.h"
#include "high/effect/CEffectRef.h"
#include "high/work/CWorkRef.h"
#include "game/world/CDraw.h"
#include "game/world/CDrawShadow.h"

class CAfterImage;
class CEm035;

constexpr float EM035_THROWN_FLIGHT = 360.0f;
constexpr float EM035_THROWN_GRIND = 100.0f;
constexpr float EM035_THROWN_REARM = 10.0f;
constexpr float EM035_THROWN_CATCH = 100.0f;

enum : uint8_t {
  EM035_THROWN_SETUP = 0,
  EM035_THROWN_HOMING,
  EM035_THROWN_GRINDING,
  EM035_THROWN_RETURNING,
  EM035_THROWN_END,
};

class CEm035Shl00 : public CEmVolumeShell {
 public:
  CEm035Shl00();
  // Pooled in work list 9 at `position` flying at `velocity`; null when memory runs out.
  static CEm035Shl00* Create(const FVECTOR& position, const FVECTOR& velocity, CEm035* owner);

  void Move() override;
  void PreMove() override;
  void PostMove() override;
  void OnExit() override;
  void Draw() override;
  void OnKillRequest() override;
  void Setup() override;

  void Home();
  void Grind();
  void Return();
  // The spin, the matrix, the collision step and the draw request every live state ends with.
  void Finish();
  void StartGrinding();
  FVECTOR TargetPoint() const;

  // Checked: the boss may end and be freed while the sword flies. Its pre-move lets go of a boss
  // that has gone, so the rest of the frame reads the boss as the frame's start saw it.
  TWorkRef<CEm035> mBoss;
  FVECTOR mTarget{};
  FMATRIX mMatrix;
  CEffectRef mTrail;
  CWorkRef mAfterImage;  // a CAfterImage
  CDraw mDraw;
  CDrawShadow mShadow;
  uint16_t mSpin = 0;
  float mGrindTime = 0.0f;
  float mRearmTime = 0.0f;
  float mHeightBonus = 0.0f;
  uint8_t mReturnFrames = 0;
};
