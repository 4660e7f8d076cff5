#pragma once
// The segmented boss's lightning bolt: it hangs straight down from a segment's bolt joint, jumps
// to a random live segment every frame with a slight random tilt and strikes anew each time its
// strike timer of 10 frames runs out.
#include "game/enemy/em023/CEm023Shell.h"

class CEm023Shl05 : public CEm023Shell {
 public:
  // Linked into the shell list; null when there is no room.
  static CEm023Shl05* Create(int bodyIndex, CEm023* owner, int phase, int levelIndex);

  void Setup() override;

  float mStrikeTime = 0.0f;
  float mStrikeInterval = 10.0f;
  int32_t mOnSegment = -1;  // the segment it hangs from this frame

 protected:
  void Run() override;

 private:
  void Strike();
  // A random segment among the live ones; -1 when none is left.
  int PickSegment();
  void HangFrom(int segment);
};
