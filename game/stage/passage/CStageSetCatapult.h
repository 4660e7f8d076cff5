#pragma once
// The launch pad: a model with a box body whose top face is a trigger area; a player standing
// there is asked to take the catapult action.
#include <cstdint>

#include "game/stage/CStageSet.h"
#include "game/world/CActor.h"
#include "game/world/CCollisionMgr.h"
#include "game/world/CDraw.h"
#include "high/collision/CCollisionCalc.h"

class CStageSetCatapult : public CActor, public CStageSet {
 public:
  CStageSetCatapult();
  ~CStageSetCatapult() override;

  static CStageSet* Factory(const SStageSetPackages& packages, CStageSetScan* scan);
  static CStageSetCatapult* Create(const SStageSetPackages& packages, const SSModelParam& model,
                                   const SSHitShape& hit, const SSHitAttr& attr);

  void Move() override;
  void OnExit() override;
  void Draw() override;
  void OnKillRequest() override {}

  void Start(int value) override { mActive = 1; }
  void Stop(int value) override { mActive = 0; }

  const SQuadPrism& GetTrigger() const { return mTrigger; }
  const FMATRIX& GetWorldMatrix() const { return mWorldMatrix; }

 private:
  int32_t mState = 0;
  CHeapFrame mDrawFrame;
  CDrawBase* mpDraw = nullptr;
  FMATRIX mWorldMatrix{};
  uint8_t mActive = 1;
  CCollisionMgr mCollision;
  uint8_t mEntry[COLLISION_ENTRY_BYTES] = {};
  uint8_t mShape[COLLISION_SHAPE_BYTES] = {};
  const FMATRIX* mMatrices[1] = {};
  int32_t mMaterial = 0;
  SQuadPrism mTrigger{};
};
