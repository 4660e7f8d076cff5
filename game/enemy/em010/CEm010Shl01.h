#pragma once
// The strand tip of enemy 28: an invisible attack sphere of radius 150 that rides on the parent's
// strand tip while the strand flies at the player. It tells the parent when it meets the player;
// when the strand has run its course without a hit it ends the grab for the parent.
#include <cstdint>

#include "game/world/CCollisionMgr.h"
#include "game/world/CDamage.h"
#include "game/world/CShell.h"
#include "high/collision/CCollision.h"
#include "high/work/CWorkRef.h"
#include "low/Vu0.h"

class CEm010;

class CEm010Shl01 : public CShell {
 public:
  static CEm010Shl01* Create(CEm010* parent);

  void Move() override;
  void OnExit() override {}
  void Draw() override {}
  void OnKillRequest() override;
  void PostMove() override {}
  void PreMove() override {}
  void Setup() override;
  void OnAttackGuarded(uint8_t kind, const SAttackStatus* status, IActor* source) override;

  void* mpPackage = nullptr;
  FVECTOR mPrevPos{};
  FMATRIX mMatrix{};
  TWorkRef<CEm010> mParent;  // checked: the parent may end before its strand tip
  uint8_t mGuarded = 0;
  CDamage mDamage;
  uint8_t mCollisionList[COLLISION_ENTRY_BYTES] = {5, 0, 0, 0};
  uint8_t mCollisionShape[COLLISION_SHAPE_BYTES] = {};
  CCollisionMgr mCollision;

 private:
  void Follow();
};
