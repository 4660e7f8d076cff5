#pragma once
// What the final boss's three energy shots share: a core and two halos drawn from the boss's
// package (items 20 to 23), one sphere of 60 (group 3, the boss's attack table), a green variant
// by chance that the player can hit for an item, a 30-frame collision pause after the shot's attack
// landed, and the end effects (none while the boss is dying).
#include <cstdint>

#include "game/enemy/em037/CEm037Shell.h"
#include "game/world/CDraw.h"
#include "high/work/CWorkRef.h"

class CEfcShadow;
class CEm037ShotCtrl;

constexpr float EM037_SHOT_FLOOR = 560.0f;
constexpr float EM037_SHOT_CIRCLE = 1200.0f;
constexpr float EM037_SHOT_PAUSE = 30.0f;
constexpr int EM037_ITEM_DROP_GREEN = 10;

class CEm037Shot : public CEm037Shell {
 public:
  CEm037Shot();

  void Move() override;
  void PreMove() override;
  void OnExit() override;
  void Draw() override;
  void OnKillRequest() override;
  void Setup() override;
  // The shot's attack landed: the collision pauses.
  void AttackHit(const SAttackStatus* status, IActor* target, const FVECTOR* hit) override;

  // Per class.
  virtual float GreenChance(int rank) const = 0;
  virtual int Status() const = 0;
  virtual float CollisionScale() const { return 1.0f; }
  virtual void Start() = 0;
  // False while waiting (nothing moves).
  virtual bool Wait() { return false; }
  virtual void Step(float step) = 0;
  virtual void Bounce() = 0;
  virtual bool Ended() = 0;
  // The lobbed and orbiting shots: the floor bounce that keeps the first bounce's speed.
  void FloorBounce();
  // The controller when it lives and has not finished.
  CEm037ShotCtrl* Controller();
  FVECTOR Position() const { return FVECTOR{mMatrix.m[3][0], mMatrix.m[3][1], mMatrix.m[3][2], 1.0f}; }

  FMATRIX mMatrix;
  FMATRIX mColMatrix;
  FVECTOR mVelocity{};
  float mAccum = 0.0f;
  float mLife = 0.0f;
  float mGravity = 0.0f;
  uint8_t mPaused = 0;
  float mPauseTimer = 0.0f;
  uint8_t mGreen = 0;
  uint8_t mFirstBounce = 1;
  float mBounceSpeed = 0.0f;
  CDraw mDraw[3];  // core, two halos
  float mAnim[5] = {};       // two halo counters, three core counters
  float mHaloScale[2] = {1.5f, 1.5f};
  float mCoreScale[3] = {7.5f, 7.5f, 7.5f};
  uint16_t mHaloSpin[2] = {};
  FMATRIX mCoreTurn;
  TWorkRef<CEm037ShotCtrl> mCtrl;
  TWorkRef<CEfcShadow> mShadow;  // checked: the shadow may end on its own

 private:
  void EndShot(bool green);
  // The halos' and the core's scales, spins and colours of this frame.
  void Animate(float step);
};
