#pragma once
// Invisible attack carriers of the boss's charged shots. Types 0 to 3 are spawner patterns started
// at one of the boss's bones: two parallel spheres, a fan, a cross closing on where the player
// stood, and a strike on the player; each opens with a ground blast. Type 0x80 is the ground blast,
// whose cylinder changes shape while it hurts; 0x81 the travelling shock sphere; 0x82 nothing.
#include "game/enemy/em029/CEm029Shl.h"

enum : int {
  EM029_SHL03_BLAST = 0x80,
  EM029_SHL03_SPHERE = 0x81,
  EM029_SHL03_NONE = 0x82,
};

class CEm029Shl03 : public CEm029Shl {
 public:
  void Setup() override;
  void Move() override;

  FVECTOR mTargetPos{0.0f, 0.0f, 0.0f, 1.0f};
  float mBaseHeight = 0.0f;
  float mLife = 0.0f;
  float mSeCount = 0.0f;
  int16_t mTurnRate = 0;
  uint8_t mSecondEffect = 0;

 private:
  void MoveSpawner(CEm029* owner);
  void MoveBlast();
  void MoveSphere();
  // A child at (x, z) and the spawner's base height; null when it could not be made.
  CEm029Shl03* Child(int type, int index, float x, float z);
  // A sphere at the point with its yaw, forward speed and life.
  CEm029Shl03* Sphere(int index, const FVECTOR& at, int16_t yaw, float speed, float life);
  float Size(int n) const;
  void SetSize(int n, float value);
};
