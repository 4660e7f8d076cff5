#pragma once
// The segmented boss's other shells (the homing orb is CEm023Shl00): the falling column that
// slides toward the player (01), the beam between a segment's arms (02), the ball spat from the
// head (03), the floor waves of its burst (04) and the lightning bolt (05). Each create links the
// shell into the shell work list, or answers null.
#include "game/enemy/CEm023Shl00.h"
#include "high/work/CWork.h"

class CEm023;
struct FMATRIX;

class CEm023Shl01 {
 public:
  static CWork* Create(int bodyIndex, int side, CEm023* owner, float slideSpeed, float lifetime, int phase,
                       int levelIndex);
};

class CEm023Shl02 {
 public:
  static CWork* Create(int bodyIndex, CEm023* owner, int phase, int levelIndex);
};

class CEm023Shl03 {
 public:
  static CWork* Create(CEm023* owner, float holdFrames, float forwardFactor, float gravity, int phase, int levelIndex);
};

class CEm023Shl04 {
 public:
  static CWork* Create(int waveIndex, CEm023* owner, const FMATRIX* matrix, int phase, int levelIndex);
};

class CEm023Shl05 {
 public:
  static CWork* Create(int bodyIndex, CEm023* owner, int phase, int levelIndex);
};
