#pragma once
// A floor wave of the segmented boss's spat ball: a large sphere that sinks to the floor and runs
// straight along it, harmless for its first 10 frames.
#include "game/enemy/em023/CEm023Shell.h"

class CEm023Shl04 : public CEm023Shell {
 public:
  // Linked into the shell list with a copy of the matrix; null when there is no room.
  static CEm023Shl04* Create(int waveIndex, CEm023* owner, const FMATRIX* matrix, int phase, int levelIndex);

  void Setup() override;
  void PostMove() override;

  int WaveIndex() const { return mBodyIndex; }

  uint8_t mArmed = 0;
  float mArmTime = 0.0f;
  float mRunSpeed = 0.0f;
  FVECTOR mPushOut{0.0f, 0.0f, 0.0f, 0.0f};

 protected:
  void Run() override;

 private:
  void RunOn();
};
