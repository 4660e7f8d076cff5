#pragma once
// The grab shot of enemy 28: thrown in a volley of four from the strand root, each falls on its
// point of a ring of radius 150 around the player. One that touches the player seizes him, drags
// him down and holds him until he mashes free; one that lands on the scenery bursts; a guard
// against it makes it vanish.
#include <cstdint>

#include "game/world/CCollisionMgr.h"
#include "game/world/CDamage.h"
#include "game/world/CDraw.h"
#include "game/world/CShell.h"
#include "high/collision/CCollision.h"
#include "high/effect/CEffectRef.h"
#include "high/work/CWorkRef.h"
#include "low/Vu0.h"

class CEm010;

constexpr int EM010_SHOT_WORK_LIST = 9;
// Mash points a seized player needs in one continuous struggle, by level index.
constexpr int16_t EM010_SHOT_MASH[5] = {35, 35, 35, 35, 35};

// The attack record both shells of enemy 28 use (rows 0 and 1 are the same).
const SAttackStatus* Em010ShellAttackTable();
// The sphere record of a shell's single volume.
void Em010ShellSphere(uint8_t* record, float radius);

class CEm010Shl00 : public CShell {
 public:
  // The shot `index` of a volley of `count` thrown by the parent; null without memory.
  static CEm010Shl00* Create(CEm010* parent, int index, int count);

  void Move() override;
  void OnExit() override {}
  void Draw() override {}
  void OnKillRequest() override;
  void PreMove() override;
  void PostMove() override {}
  void Setup() override;
  void OnAttackGuarded(uint8_t kind, const SAttackStatus* status, IActor* source) override;

  enum : uint8_t { STEP_SETUP = 0, STEP_FLIGHT, STEP_SEIZE, STEP_HOLD, STEP_RELEASE };

  void* mpPackage = nullptr;
  uint32_t mPackageSize = 0;
  FVECTOR mStart{};
  FVECTOR mTarget{};
  FVECTOR mVelocity{};
  FMATRIX mMatrix{};
  int32_t mIndex = 0;
  int32_t mCount = 4;
  float mLife = 1000.0f;
  TWorkRef<CEm010> mParent;  // checked: the parent may end before its shots
  float mTimer = 0.0f;
  float mStruggleTimer = 0.0f;
  uint8_t mTicket = 0;
  int8_t mLevel = 0;
  uint8_t mGuarded = 0;
  int16_t mMashCount = 0;
  int32_t mHoldState = 1;
  float mPlayerVertSpeed = 0.0f;
  CDamage mDamage;
  uint8_t mCollisionList[COLLISION_ENTRY_BYTES] = {5, 0, 0, 0};
  uint8_t mCollisionShape[COLLISION_SHAPE_BYTES] = {};
  CCollisionMgr mCollision;
  // Checked: the follow and trail effects may end on their own.
  CEffectRef mFollowEffect;
  CEffectRef mTrailEffect;
  SMotionBank mCatchMotions{};  // package item 15, the seized player's motions

 private:
  void Fly();
  void Seize();
  void Hold();
  void Release();
  void Break();
  uint32_t HitFlags() const;
};
