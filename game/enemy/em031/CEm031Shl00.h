#pragma once
// The light-station boss's one shell class, a set of collision spheres with effects and no model:
// kind 0 the thrown object the player and the boss bat back and forth, kind 1 the spit aimed at a
// player above, kind 2 the eruption that rises under the player, kind 3 the shock column of the
// boss's landing at the centre. It reads and writes its boss only through a checked reference,
// so it forgets the boss when the boss's work ends.
#include <cstdint>

#include "game/enemy/CNonPlayer.h"
#include "game/world/CCollisionMgr.h"
#include "high/collision/CCollision.h"
#include "high/work/CWorkRef.h"

class CEm031;
class CEffectBase;

constexpr int EM031_SHELL_WORK_LIST = 9;
constexpr int EM031_SHELL_SPHERES = 4;

enum : uint8_t {
  EM031_SHELL_THROW = 0,
  EM031_SHELL_SPIT = 1,
  EM031_SHELL_ERUPTION = 2,
  EM031_SHELL_COLUMN = 3,
};

// Frames from the eruption's marker to its burst, by game difficulty 0 to 4.
extern const float kEm031EruptionWarning[5];
// The spheres' rise per frame (15 frames) of the eruption and of the shock column.
extern const float kEm031EruptionRise[4];
extern const float kEm031ColumnRise[3];

class CEm031Shl00 : public CNonPlayer {
 public:
  CEm031Shl00() = default;
  ~CEm031Shl00() override = default;

  // Pooled create in work list 9 at `at` (w 1.0) facing `yaw`; null when memory runs out.
  static CEm031Shl00* Create(CEm031* owner, int kind, int16_t yaw, const FVECTOR& at);
  // The same where the kind places itself (the eruption), facing 0.
  static CEm031Shl00* CreateAt(CEm031* owner, int kind);

  void Move() override;
  void OnExit() override {}
  void Draw() override {}
  void OnKillRequest() override;
  void PostMove() override;
  void PreMove() override {}
  void Setup() override;
  void Damage(const SAttackStatus* status, IActor* attacker, const FVECTOR* hit) override;

  // The boss while its work runs; null once it is gone.
  CEm031* Owner() const;
  void MoveFlight();
  bool IsContact() const;
  void UpdateMatrix();

  uint8_t& Step() { return CWork::mStep[1]; }

  uint8_t mShellKind = 0;
  CWorkRef mOwnerRef;
  int8_t mOwnerId = 0;
  int16_t mYaw = 0;
  int16_t mPitch = 0;
  float mSpeedSide = 0.0f, mSpeedFwd = 0.0f;
  float mAccelSide = 0.0f, mAccelFwd = 0.0f;
  float mLimitSide = 0.0f, mLimitFwd = 0.0f;
  FMATRIX mMatrix{};
  FMATRIX mSphereMatrix[EM031_SHELL_SPHERES]{};
  const FMATRIX* mpSphereMatrix[EM031_SHELL_SPHERES] = {};
  uint8_t mColList[EM031_SHELL_SPHERES * COLLISION_ENTRY_BYTES] = {};
  uint8_t mColShape[EM031_SHELL_SPHERES * COLLISION_SHAPE_BYTES] = {};
  int mSphereCount = 0;
  CCollisionMgr mCollision;
  // The running effects, as weak references: an effect that ended is never read, and another work
  // that later takes its memory is never taken for it.
  CWorkRef mEffect[2];
  float mTimer = 0.0f;
  float mRiseTimer = 0.0f;
  uint8_t mHitThisFrame = 0;
  uint8_t mShatter = 0;
  uint8_t mTurnRequest = 0;
  uint8_t mPhase = 0;

 private:
  // Collision set 1 (outgoing: group 3, entry 5) or 2 (coming back: group 4, entry 6) of kinds 0, 1.
  void SetFlightCollision(bool back);
  // The spheres of kinds 2 and 3 on their own matrices, `below` under the position.
  void SetSpheres(int entry, float below);
  void ReleaseSpheres();
  void Sound(uint32_t number) const;
  CWorkRef Effect(int no, bool onObject);
  void EndEffect(int i);
  void RunThrow();
  void RunEruption();
  void RunColumn();
  void Rise(const float* rise);
  bool EffectsGone() const;
};
