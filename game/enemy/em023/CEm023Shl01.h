#pragma once
// The segmented boss's falling column: it forms between the two joints of one arm of a segment,
// drops to the floor and slides toward where the player stood, until its time runs out or a wall
// holds it. Every end bursts.
#include "game/enemy/em023/CEm023Shell.h"

enum : uint8_t {
  EM023_COLUMN_ATTACH = 0,
  EM023_COLUMN_HOLD = 1,
  EM023_COLUMN_DROP = 2,
  EM023_COLUMN_SLIDE = 3,
};

class CEm023Shl01 : public CEm023Shell {
 public:
  // Linked into the shell list; null when there is no room.
  static CEm023Shl01* Create(int bodyIndex, int side, CEm023* owner, float slideSpeed, float lifetime, int phase,
                             int levelIndex);

  void Setup() override;
  void PostMove() override;
  void OnKillRequest() override;

  FVECTOR mVelocity{0.0f, 0.0f, 0.0f, 0.0f};
  float mSlideSpeed = 0.0f;
  FMATRIX mProbe;
  FVECTOR mPushOut{0.0f, 0.0f, 0.0f, 0.0f};
  float mWallTime = 0.0f;

 protected:
  void Run() override;

 private:
  void Hold();
  void Drop();
  void Slide();
  void PlaceProbe();
};
