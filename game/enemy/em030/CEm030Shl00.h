#pragma once
// The homing shell of the pendulum-weight boss's burst: it starts at a bone of the boss's third
// model, drifts toward the player while the boss charges, is released with a delay by its index
// when the charge ends (or at once when the boss is gone), flies at the player's body and bursts
// on contact. It has no model: an effect follows it.
#include <cstdint>

#include "game/world/CCollisionMgr.h"
#include "game/world/CShell.h"
#include "high/collision/CCollision.h"
#include "high/effect/CEffectRef.h"
#include "high/work/CWorkRef.h"

class CBone;
class CAfterImage;
class CEm030;

constexpr int EM030_SHELL_WORK_LIST = 9;

// The shell's steps (mStep[0]).
enum : uint8_t {
  EM030_SHELL_WAIT = 0,
  EM030_SHELL_SETUP = 1,
  EM030_SHELL_FLIGHT = 2,
  EM030_SHELL_BURST = 3,
  EM030_SHELL_END = 4,
};

class CEm030Shl00 : public CShell {
 public:
  CEm030Shl00();
  ~CEm030Shl00() override = default;

  // Pooled, in the shell list; null when memory runs out.
  static CEm030Shl00* Create(CBone* spawnBone, int index, CEm030* boss);

  void Move() override;
  void OnExit() override {}
  void Draw() override {}
  void PostMove() override {}
  void PreMove() override {}
  void OnKillRequest() override;
  void Setup() override;
  void Damage(const SAttackStatus*, IActor*, const FVECTOR*) override {}

  uint8_t Step() const { return mStep[0]; }
  uint8_t SubStep() const { return mStep[1]; }

  CBone* mpSpawnBone = nullptr;
  TWorkRef<CEm030> mBoss;  // checked: however many shells a boss has out, each knows when it goes
  int32_t mIndex = 0;
  float mTimer = 0.0f;
  float mLife = 1000.0f;
  int16_t mSpin = 0;
  uint8_t mSoundPlayed = 0;
  CEffectRef mEffect;
  CWorkRef mAfterImage;  // the flight's trail (a CAfterImage)
  FVECTOR mDirection{0.0f, 0.0f, 1.0f, 0.0f};
  FMATRIX mMatrix{};
  CCollisionMgr mCollision;
  uint8_t mList[2 * COLLISION_ENTRY_BYTES] = {};
  uint8_t mShapes[2 * COLLISION_SHAPE_BYTES] = {};

 private:
  void Flight();
  void Burst();
  void PlaceMatrix();
  void DropGoneLinks();
  void RestartAfterImage();
  FVECTOR Target() const;
};
