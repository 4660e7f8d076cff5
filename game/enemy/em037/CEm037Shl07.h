#pragma once
// The third second-half extra of the final boss: a cross of four blade boxes centred on the boss,
// aimed at the player when it starts (arms at 45 + 90k degrees) and spinning at the higher ranks;
// each arm is tilted by 5 degrees about its X axis (-5 while the spin rate is above 0, else +5).
#include <cstdint>

#include "game/enemy/em037/CEm037Shell.h"
#include "high/effect/CEffectRef.h"

class CEffectBase;

class CEm037Shl07 : public CEm037Shell {
 public:
  CEm037Shl07();
  static CEm037Shl07* Create(CEm037* owner, float life, float spinRate, float startDelay);

  void Move() override;
  void PreMove() override;
  void Setup() override;
  void End();
  void BuildArms();

  FMATRIX mMatrix;
  FMATRIX mArm[4];
  float mSpinRate = 0.0f;
  float mTimer = 0.0f;
  float mLife = 0.0f;
  float mStartDelay = 0.0f;
  CEffectRef mGlow;  // checked: the glow may end on its own
};
