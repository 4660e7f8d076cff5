#pragma once
// A rock of the chained boss's rock rain: placed 1000 up at a random spot around the player after
// its row's delay, it falls, hurts the player on contact and otherwise lies on the floor as a
// solid, targetable obstacle until its floor time runs out or the player hits it.
#include <cstdint>

#include "game/enemy/em025/CEm025.h"
#include "game/player/CLockOnTarget.h"
#include "game/enemy/em025/CEm025Shell.h"
#include "high/effect/CEffectRef.h"
#include "low/Vu0.h"


// The rock's sub-steps.
enum : uint8_t {
  EM025_ROCK_WAIT = 0,
  EM025_ROCK_APPEAR = 1,
  EM025_ROCK_FALL = 2,
  EM025_ROCK_FLOOR = 3,
  EM025_ROCK_FADE = 4,
};

class CEm025Shl01 : public CEm025Shell {
 public:
  CEm025Shl01();
  ~CEm025Shl01() override = default;

  // Null when there is no room.
  static CEm025Shl01* Create(CEm025* owner, const SEm025RainRow* row, int index);

  void OnKillRequest() override;
  void Setup() override;
  void DamagePart(const SAttackStatus* status, IActor* attacker, const FVECTOR* hit, uint8_t part) override;

  const SEm025RainRow* mpRow = nullptr;
  int32_t mIndex = 0;
  uint8_t mSub = EM025_ROCK_WAIT;
  FMATRIX mMatrix{};
  FMATRIX mMatrixA{};
  FMATRIX mMatrixB{};
  FVECTOR mVelocity{0.0f, 0.0f, 0.0f, 0.0f};
  float mDelay = 0.0f;
  float mTimer = 0.0f;
  CEffectRef mTrail;
  CLockOnTarget mLockOn;
  // The collision list: attack and defence while falling, defence and contact on the floor.
  uint8_t mList[4] = {0x01 | 0x02, 0, 0, 0};

 private:
  void RunStep() override;
  void FollowM(float liftB);
  void EndTrailBurst();
};
