#pragma once
// The first second-half extra of the final boss: a controller that has the orb make, aim and throw
// one bomb (CEm037Shl04) per cycle of the interval + 161 frames; busy from the making to 60 frames
// after the throw (the boss's attack waits for it).
#include <cstdint>

#include "game/enemy/em037/CEm037ExtraCtrl.h"

class CEm037Shl04;

class CEm037Shl04Ctrl : public CEm037ExtraCtrl {
 public:
  static CEm037Shl04Ctrl* Create(CEm037* owner, float startDelay, float interval, float duration);

  void Move() override;
  void PreMove() override;
  void OnKillRequest() override { mBusy = 0; }
  TWorkRef<CEm037Shl04> mBomb;  // checked: the bomb may end on its own
  uint8_t mBusy = 0;
};
