#pragma once
// A summoned sword of the swordsman boss: it appears with a glow at a point, pointing along a
// direction, waits 35 frames, strikes for 10 with a sphere of 160 and goes. Kind 0 is the ordinary
// summoned sword, kind 1 the sword of the transformed barrages.
#include <cstdint>

#include "game/enemy/CEmVolumeShell.h"


constexpr float EM035_PHANTOM_WAIT = 35.0f;
constexpr float EM035_PHANTOM_STRIKE = 10.0f;

class CEm035Shl01 : public CEmVolumeShell {
 public:
  CEm035Shl01();
  // Pooled in work list 9; null when memory runs out.
  static CEm035Shl01* Create(const FVECTOR& point, const FVECTOR& direction, uint8_t kind);

  void Move() override;
  void Setup() override;
  void OnKillRequest() override {}
  void Draw() override {}  // its look is the glow

  // The attack status its kind selects (17 or 21).
  int AttackStatusOf() const { return mShotKind == 1 ? 21 : 17; }

  FVECTOR mDirection{};
  FMATRIX mMatrix;
  float mTimer = 0.0f;
  uint8_t mShotKind = 0;
};

// The world matrix with its Z axis along `direction` and Y up, at `position`.
void Em035AimMatrix(FMATRIX* out, const FVECTOR& direction, const FVECTOR& position);
