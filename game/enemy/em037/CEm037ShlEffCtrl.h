#pragma once
// The glowing muzzle of the final boss's shot controllers: after a delay a camera-facing glow at a
// fixed point, a flash per shot, and a last flash when its life runs out or its boss goes; the
// boss's death lock removes it at once, without the flash.
#include <cstdint>

#include "game/enemy/em037/CEm037Shell.h"
#include "high/effect/CEffectRef.h"

class CEffectBase;

class CEm037ShlEffCtrl : public CEm037Shell {
 public:
  CEm037ShlEffCtrl();
  static CEm037ShlEffCtrl* Create(CEm037* owner, const FMATRIX* m, float life, float delay, uint8_t side);

  void Move() override;
  void PreMove() override;
  void OnKillRequest() override;
  void Setup() override;
  // Value effect 1050 at the glow.
  void Flash();
  // Moves the glow (the controllers that follow their muzzles).
  void SetBase(const FMATRIX& m) { mBase = m; }
  // The glow's matrix at its base, facing the camera with orthonormal rows.
  void FaceCamera();

  float mTimer = 0.0f;
  float mLife = 0.0f;
  CEffectRef mLoop;  // checked: the loop may end on its own
  FMATRIX mBase;
  FMATRIX mBillboard;
  uint8_t mSide = 0;

 private:
  void End();
};
