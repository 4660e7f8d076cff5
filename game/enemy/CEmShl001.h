#pragma once
// Three arrows fanned out on the archer's bow while it draws, aims and holds; at release they
// become three real arrows. The phases follow trigger 1 of the bow's motion table (3 aim, 4 hold,
// 5 release, 2 fire); the arrows' length breathes while the bow is drawn and the fan closes
// before the shot. Losing the archer or its nock signal (trigger 0 no longer 1) removes the
// shell without a shot.
#include <cstdint>

#include "game/enemy/CEmShl000.h"
#include "game/world/CDraw.h"
#include "game/world/CShell.h"
#include "low/Vu0.h"

class CCharTblMgr;

constexpr int EM_TRIPLE_ARROWS = 3;
constexpr float EM_TRIPLE_LENGTH_MAX = 140.0f;
constexpr float EM_TRIPLE_LENGTH_STEP = EM_TRIPLE_LENGTH_MAX / 5.0f;
constexpr float EM_TRIPLE_SPRING_MIN = 70.0f;
constexpr float EM_TRIPLE_SPRING_SHRINK = 10.0f;
constexpr float EM_TRIPLE_SPRING_GROW = 30.0f;
constexpr float EM_TRIPLE_TARGET_STEP = 5.0f;
constexpr float EM_TRIPLE_HOLD_LENGTH = 115.0f;
constexpr float EM_TRIPLE_HOLD_SHRINK = 5.0f;
constexpr float EM_TRIPLE_FAN_ANGLE = 30.0f;
constexpr float EM_TRIPLE_FAN_CLOSE = EM_TRIPLE_FAN_ANGLE / 40.0f;

// Phases of a running shell.
enum : uint8_t {
  EM_TRIPLE_DRAW = 0,
  EM_TRIPLE_AIM = 1,
  EM_TRIPLE_HOLD = 2,
  EM_TRIPLE_RELEASE = 3,
};

class CEmShl01 : public CShell {
 public:
  CEmShl01() = default;
  ~CEmShl01() override = default;

  // Joint A is the tip joint handed to the arrows, joint B the hand the fan hangs from; flip 1 when
  // the arrows point along the hand's negative x axis. Null when there is no room.
  static CEmShl01* Create(CActor* owner, const SEmArrowModel& model, CCharTblMgr* bowTable, int jointA, int jointB,
                          uint8_t flip, uint8_t red);

  void Move() override;
  void OnExit() override;
  void Draw() override;
  void OnKillRequest() override {}
  void PostMove() override;
  void Setup() override;

  uint8_t GetPhase() const { return mStep[1]; }

  SEmArrowModel mModel;
  FVECTOR mScale{1.0f, 1.0f, 0.0f, 1.0f};  // z: the arrows' length
  float mLengthStep = 0.0f;
  FVECTOR mDir[EM_TRIPLE_ARROWS]{};
  FVECTOR mArrowPos[EM_TRIPLE_ARROWS]{};
  FMATRIX mArrowMatrix[EM_TRIPLE_ARROWS]{};
  float mLengthTarget = 0.0f;
  float mFanAngle = 0.0f;
  uint8_t mFanVisible = 0;
  uint8_t mRed = 0;
  CCharTblMgr* mpBowTable = nullptr;
  int32_t mJointA = 0;
  int32_t mJointB = 0;
  uint8_t mFlip = 0;
  uint8_t mSpringStep = 0;  // aiming: 0 shrinking, 1 springing back
  CDraw mDraw[EM_TRIPLE_ARROWS];

 private:
  void RunPhase();
  // Phases 2 and 3: down to the hold length.
  void ShrinkToHold();
  void UpdateMatrices();
  // The archer while it is still linked (CShell::mOwnerActor, checked: it may end and be freed
  // first); the move lets go of an archer that has gone.
  CActor* Owner() const { return mOwnerActor.GetLinked(); }
};
