// The stomach's valve puzzle: parser, creation, the valves, the door joints and the smoke.
#include "game/stage/organ/CStageSetStomach.h"

#include <cstring>

#include "game/core/CGameMediator.h"
#include "game/core/CEventMissionLight.h"
#include "high/effect/CEffectBase.h"
#include "high/work/CWorkPull.h"
#include "low/KernelAssert.h"
#include "mw/MSE/MseGrm.h"

namespace {

// Runs a five-hit puzzle by steering other stage sets that are found by number. Setup hangs a hit
// sphere on each valve, keeps the rest poses of the door's joints and then looks at the event
// flag; after that Move turns hits into Trigger calls, counts down the delays, poses the joints
// and ends the puzzle. Two different indices are in use: the valve number for mTriggered and
// mpVolume, and the order of the hits for the delay, angle and finished arrays.
constexpr char SOURCE[] = "game/CStageSetStomach";
constexpr int kSoundKind = 8;
constexpr int kValveSound = 10;
constexpr int kSmokeEffect = 351;
constexpr float kSmokeInterval = 10.0f;
constexpr float kValveRadius = 100.0f;
constexpr uint8_t kImmovable = 13;
constexpr float kDegToRad = VU0_PI / 180.0f;
constexpr uint32_t kHitByPlayer = 0x1;

// By order of hit: the joint of set 90 is k + 1.
struct SDoorJoint {
  char axis;      // 'Y' or 'Z'
  float step;     // degrees a frame
  float target;   // degrees
};
constexpr SDoorJoint kJoints[STOMACH_VALVES] = {
    {'Y', -1.0f, -51.0f}, {'Y', 1.0f, 77.0f}, {'Y', 1.0f, 77.0f}, {'Y', -1.0f, -77.0f}, {'Z', -1.0f, -77.0f}};

// Sets are looked up again at each use and may be absent, so callers test for null.
CStageSet* Find(int number) { return CStageSet::SearchStageSet(number, SSTYPE_ANY); }

}  // namespace

// The block carries no parameters: words are skipped up to "#", and only then is the set made. A
// script that ends without one fails the assert and gives null.
CStageSet* CStageSetStomach::Factory(const SStageSetPackages&, CStageSetScan* scan) {
  char word[SS_WORD_SIZE];
  while (scan->GetWord(word)) {
    if (std::strcmp(word, "#") == 0) {
      CStageSetStomach* set = Create();
      KernelAssert(set != nullptr, "false", SOURCE, __LINE__);
      return set;
    }
  }
  KernelAssert(false, "false", SOURCE, __LINE__);
  return nullptr;
}

CStageSetStomach::CStageSetStomach() {
  for (FMATRIX& m : mRest) Vu0UnitMatrix(&m);
  Vu0UnitMatrix(&mSmoke);
}

CStageSetStomach::~CStageSetStomach() = default;

CStageSetStomach* CStageSetStomach::Create() {
  CWorkPull pull;
  CStageSetStomach* set = pull.Start<CStageSetStomach>(STAGE_SET_WORK_LIST);
  if (set == nullptr || !pull.End()) return nullptr;
  set->Setup();
  set->Register();
  return set;
}

void CStageSetStomach::Setup() {
  mState = 0;
  mKind = ACTOR_KIND_STAGE;

  for (int i = 0; i < STOMACH_VALVES; ++i) {
    SSHitShape shape;
    shape.shape = SS_HIT_SPHERE;
    shape.value[3] = kValveRadius;
    CStageSetSetup::MakeHitShape(mShape[i], &shape);
    mEntry[i][0] = COLLISION_ENTRY_DEFENCE | COLLISION_ENTRY_PUSH;
    mEntry[i][2] = static_cast<uint8_t>(i);
  }
  mCollision.Init(&mEntry[0][0], sizeof mEntry, &mShape[0][0], sizeof mShape, 4, nullptr, 0, this, nullptr);
  mCollision.mPushWeight = kImmovable;
  mCollision.SetAttackStatus(0);
  mCollision.NewAttackNo();
  for (int i = 0; i < STOMACH_VALVES; ++i) {
    CStageSet* valve = Find(ValveSet(i));
    if (valve == nullptr) continue;
    mpValveMatrix[i][0] = valve->GetMatrix(0);
    mpVolume[i] = mCollision.SetCollision(i, -1, mpValveMatrix[i], 1);
  }

  CStageSet* door = Find(STOMACH_DOOR_SET);
  if (!KernelAssertMsg(door != nullptr, "false", "no set 90.", SOURCE, __LINE__)) return;
  mDoorFound = 1;
  // The rest poses are copied before anything can turn a joint, since Turn builds each pose from
  // mRest. SetFlagNo below may turn the joints at once, so it has to follow this loop.
  for (int k = 0; k < STOMACH_VALVES; ++k) {
    if (const FMATRIX* joint = door->GetMatrix(k + 1)) mRest[k] = *joint;
  }
  SetFlagNo(mFlagNo);
}

void CStageSetStomach::SetFlagNo(int value) {
  mFlagNo = static_cast<int16_t>(value);
  // The room's script names the flag once the room is entered: a puzzle solved before shows its
  // end state at once, whenever the number comes.
  CEventMissionLight* event = RoomEvent();
  if (mDoorFound == 0 || mFlagNo == -1 || event == nullptr || !event->IsFlag(mFlagNo)) return;
  // Only an untouched puzzle jumps to its end: a second call, or one after the first hit, changes
  // no more than the number.
  if (mState != 0 || mHitCount != 0) return;
  SolveAtOnce();
}

void CStageSetStomach::SolveAtOnce() {
  for (int i = 0; i < STOMACH_VALVES; ++i) Trigger(i, true);
  if (CStageSet* end = Find(STOMACH_END_SET)) end->PlayMotion(1, 1);
  // With mState at 1, Move neither tests the valves nor sets the flag again.
  mState = 1;
  // The snaps are served at once, so the door is open from the first frame.
  for (int k = 0; k < STOMACH_VALVES; ++k) {
    mMotionKind[k] = mPendingKind[k];
    mDelay[k] = -1.0f;
  }
  MoveJoints();
}

// Valve and joint are independent: if valve 3 is hit first, set 97 plays and set 98 stops, but k
// is 0, so joint 1 of the door turns about Y towards -51 degrees.
void CStageSetStomach::Trigger(int valve, bool snap) {
  mTriggered[valve] = 1;
  if (CStageSet* set = Find(ValveSet(valve))) {
    if (snap) {
      set->PlayMotion(1, 1);
    } else {
      set->PlayMotion(1, 0);
      const FMATRIX* at = set->GetMatrix(0);
      const FVECTOR point = at != nullptr ? FVECTOR{at->m[3][0], at->m[3][1], at->m[3][2], 1.0f}
                                          : FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
      gMseGrm.PlaySe3d(kSoundKind, kValveSound, point, 37, 0, 0);
      // One smoke matrix serves all valves, so a later hit moves the smoke to its own valve and
      // restarts the count.
      Vu0UnitMatrix(&mSmoke);
      Vu0RotMatrixX(&mSmoke, &mSmoke, -VU0_PI * 0.5f);
      mSmoke.m[3][0] = point.x;
      mSmoke.m[3][1] = point.y;
      mSmoke.m[3][2] = point.z;
      mSmokeOn = 1;
      mPuffCount = 0;
      mSmokeTimer = 0.0f;
    }
  }
  if (CStageSet* partner = Find(PartnerSet(valve))) partner->Stop(0);
  // Keeps k inside the per-joint arrays.
  if (mHitCount >= STOMACH_VALVES) return;
  const int k = mHitCount;
  mPendingKind[k] = snap ? STOMACH_SNAP : STOMACH_SWING;
  mDelay[k] = snap ? 0.0f : STOMACH_SWING_DELAY;
  mStarted[k] = 1;
  ++mHitCount;
}

void CStageSetStomach::Move() {
  if (mActive == 0) return;
  UpdateSpeed();
  const float s = mSpeed;
  if (mState == 0) {
    for (int i = 0; i < STOMACH_VALVES; ++i) {
      // The result read here was left by an earlier mCollision.Update, as this frame's runs at the
      // end of Move.
      if (mTriggered[i] == 0 && mpVolume[i] != nullptr && (mpVolume[i]->mResult & kHitByPlayer) != 0) {
        Trigger(i, false);
      }
    }
  }
  for (int k = 0; k < STOMACH_VALVES; ++k) {
    if (mStarted[k] == 0 || mMotionKind[k] != STOMACH_WAITING) continue;
    mDelay[k] -= s;
    // At a step of 1 the delay of 60 falls below zero on the 61st Move, counting the one with the
    // hit; the joint starts to turn in that same Move.
    if (mDelay[k] < 0.0f) mMotionKind[k] = mPendingKind[k];
  }
  MoveJoints();
  if (mState == 0) {
    int finished = 0;
    for (uint8_t f : mFinished) finished += f;
    if (finished == STOMACH_VALVES) {
      mState = 1;
      if (CStageSet* end = Find(STOMACH_END_SET)) end->PlayMotion(1, 0);
      CEventMissionLight* event = RoomEvent();
      if (mFlagNo != -1 && event != nullptr) event->SetFlag(mFlagNo);
    }
  }
  MoveSmoke(s);
  mCollision.Update(0, s);
}

FMATRIX* CStageSetStomach::DoorJoint(int k) const {
  CStageSet* door = Find(STOMACH_DOOR_SET);
  if (door == nullptr) return nullptr;
  // The door's joint matrices are its own world matrices, turned here in place.
  return const_cast<FMATRIX*>(door->GetMatrix(k + 1));
}

void CStageSetStomach::Turn(int k) {
  FMATRIX* joint = DoorJoint(k);
  if (joint == nullptr) return;
  FMATRIX rotation;
  Vu0UnitMatrix(&rotation);
  const float a = mAngle[k] * kDegToRad;
  if (kJoints[k].axis == 'Y') {
    Vu0RotMatrixY(&rotation, &rotation, a);
  } else {
    Vu0RotMatrixZ(&rotation, &rotation, a);
  }
  // mAngle is measured from the rest pose, so the joint is rebuilt from mRest; turning the current
  // matrix would add the angle again each frame.
  Vu0MulMatrix(joint, &mRest[k], &rotation);
}

// A joint that has turned is held at its angle every frame: a door with a motion of its own
// poses its joints anew each frame (before this controller, which the door's set precedes), and
// the open door must stay open.
void CStageSetStomach::MoveJoints() {
  if (Find(STOMACH_DOOR_SET) == nullptr) return;
  for (int k = 0; k < STOMACH_VALVES; ++k) {
    switch (mMotionKind[k]) {
      case STOMACH_WAITING:
        break;
      case STOMACH_SNAP:
        if (mFinished[k] == 0) {
          mAngle[k] = kJoints[k].target;
          mFinished[k] = 1;
        }
        Turn(k);
        break;
      case STOMACH_SWING: {
        if (mFinished[k] != 0) {
          Turn(k);
          break;
        }
        // One degree a frame whatever the frame step; the last degree is never taken.
        const float next = mAngle[k] + kJoints[k].step;
        const bool reached = kJoints[k].step < 0.0f ? next <= kJoints[k].target : next >= kJoints[k].target;
        if (reached) {
          mFinished[k] = 1;
        } else {
          mAngle[k] = next;
          Turn(k);
        }
        break;
      }
      default:
        KernelAssert(false, "false", SOURCE, __LINE__);
        break;
    }
  }
}

void CStageSetStomach::MoveSmoke(float s) {
  if (mSmokeOn == 0) return;
  mSmokeTimer -= s;
  if (mSmokeTimer >= 0.0f) return;
  // At a step of 1 the puffs come 11 frames apart, since the timer of 10 must fall below zero.
  mSmokeTimer = kSmokeInterval;
  CEffectBase::CreateStd(3, kSmokeEffect, &mSmoke);
  ++mPuffCount;
  if (mPuffCount >= STOMACH_SMOKE_PUFFS) mSmokeOn = 0;
}
