#pragma once
// The seizing boss's satellite: a glowing ball that floats in a formation in front of its boss,
// is launched at the player, guards the boss (hits on the boss land on a satellite) and can be
// destroyed. It is an enemy of its own (enemy id 42, class code 24) in the live enemy list.
#include <cstdint>

#include "game/enemy/CShell2.h"
#include "game/world/CCollisionMgr.h"
#include "game/world/CShell.h"
#include "game/world/SAttackStatus.h"
#include "high/effect/CEffectRef.h"
#include "high/work/CWorkRef.h"

class CEm028;

constexpr int EM028_SATELLITE_ID = 42;
constexpr int EM028_SATELLITE_CLASS = 24;
constexpr int EM028_SHELL_WORK_LIST = 9;
constexpr float EM028_SATELLITE_VITALITY = 350.0f;

// The attack-status table that every shell of the boss selects from, the satellites included.
extern const SAttackStatus kEm028ShellAttack[8];

// Satellite modes.
enum : uint8_t {
  EM028_SAT_FORMATION = 0,
  EM028_SAT_LAUNCHED = 1,
  EM028_SAT_STILL = 2,
  EM028_SAT_RETURNING = 3,
  EM028_SAT_SNAP = 5,
};

// Steering results.
enum : int {
  EM028_STEER_MOVING = 0,
  EM028_STEER_ARRIVED = 1,
  EM028_STEER_TIMED_OUT = 2,
};

// The hit-type factor (percent) of a hit on a satellite; 0 for hit types the table does not hold.
float Em028SatelliteHitFactor(uint8_t hitType);

class CEm028Shl00 : public CShell2 {
 public:
  CEm028Shl00();
  ~CEm028Shl00() override = default;

  // In work list 9, joined to the live enemy list; `position` null: the origin; relative: turned
  // by the owner's yaw. Null when memory runs out.
  static CEm028Shl00* Create(CEm028* owner, const FVECTOR* position, bool relative);

  // ---- CWork ----
  void Move() override;
  void OnExit() override {}
  void Draw() override {}
  void OnKillRequest() override;

  // ---- IActor ----
  void Setup() override;
  void Damage(const SAttackStatus* status, IActor* attacker, const FVECTOR* hit) override;
  void AttackHit(const SAttackStatus* status, IActor* target, const FVECTOR* hit) override;
  void ApplyDamage(const SAttackStatus* status, IActor* other) override;
  void GetHp(float* out) override { *out = mHp; }
  void GetHpMax(float* out) override { *out = EM028_SATELLITE_VITALITY; }

  // The boss's side.
  void TakeGuardedHit(const SAttackStatus* status, IActor* attacker, float damage);
  void Launch(int row, float delay);
  void Stop() { mStopped = 1; }
  void Arm() { mArmed = 1; }

  // The point it keeps in the formation (its home without an owner).
  FVECTOR SlotPoint() const;
  int Steer(uint8_t mode, const FVECTOR& target);
  void Frame();
  void RunMode();
  void Die(bool reward);
  void StartGlow(bool renew);
  void BuildMatrix();
  void SetDefence();
  void SetAttack();
  bool OwnerInReaction() const;

  // The boss while its work is linked; null once it went (the frame lets an ended boss go).
  CEm028* Boss() const;

  TWorkRef<CEm028> mBoss;  // checked: the boss may end and its memory go to another work
  uint8_t mHasOwner = 0;
  uint16_t mFormation = 0;
  uint8_t mMode = EM028_SAT_FORMATION;
  uint8_t mSubMode = 0;
  uint8_t mLevel = 0;
  float mFlightTimer = 0.0f;
  float mHp = EM028_SATELLITE_VITALITY;
  uint8_t mDead = 0;
  uint8_t mStopped = 0;
  uint8_t mArmed = 0;
  uint8_t mReglow = 0;
  uint8_t mOwnerHit = 0;
  uint8_t mGone = 0;  // told its owner and left
  FVECTOR mHome{0.0f, 0.0f, 0.0f, 1.0f};
  FVECTOR mTarget{0.0f, 0.0f, 0.0f, 1.0f};
  FVECTOR mLaunchVector{};
  FVECTOR mDir{0.0f, 0.0f, 1.0f, 0.0f};
  float mSteerSpeed = 0.0f;
  float mLaunchDelay = 0.0f;
  FMATRIX mMatrix;
  CEffectRef mLink[4];  // glow, launch trail, two spares
  CCollisionMgr mCollision;
  uint8_t mRearm = 0;
  float mRearmTimer = 0.0f;
  uint8_t mAttackReleased = 0;
};
