#pragma once
// The gunner boss's grenade: it falls, bounces off the scenery and spins until its fuse ends, then
// bursts (a blast of radius 200 for 3 frames). A bounce that leaves it slower than 10 stops it
// for good; a warning effect shows for the last 60 frames of the fuse.
#include <cstdint>

#include "game/enemy/em034/CEm034Shell.h"

class CEm034Shl04 : public CEm034Shell {
 public:
  // In the shell work list; null when the pool is full.
  static CEm034Shl04* Create(const FVECTOR& position, const FVECTOR& velocity, float fuse);

  void Setup() override;
  void PostMove() override;
  void OnKillRequest() override;

  CWorkRef mWarning;
  float mFuse = 0.0f;
  uint8_t mStopped = 0;

 protected:
  void Flight() override;
  void BeginEnd() override;
  void EndStep() override;
  void Remove() override;
};
