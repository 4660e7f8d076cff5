#pragma once
// The stomach's valve puzzle: an invisible controller over other sets of its room. Five valve
// sets (91, 93, ..., 99) each carry one of its spheres; a hit valve plays its motion, stops its
// partner set (92, 94, ..., 100), lets smoke rise and opens the next of the five joints of the
// door model (set 90), in the order of the hits. When all five have swung open, set 101 plays its
// motion and the controller's event flag is set. A room entered with that flag set shows the
// solved state at once.
#include <cstdint>

#include "game/stage/CStageSet.h"
#include "game/world/CActor.h"
#include "game/world/CCollisionMgr.h"

constexpr int STOMACH_VALVES = 5;
constexpr int STOMACH_DOOR_SET = 90;
constexpr int STOMACH_END_SET = 101;
constexpr float STOMACH_SWING_DELAY = 60.0f;
constexpr int STOMACH_SMOKE_PUFFS = 10;

enum : uint8_t {
  STOMACH_WAITING = 0,
  STOMACH_SWING = 1,
  STOMACH_SNAP = 2,
};

class CStageSetStomach : public CActor, public CStageSet {
 public:
  CStageSetStomach();
  ~CStageSetStomach() override;

  static CStageSet* Factory(const SStageSetPackages& packages, CStageSetScan* scan);
  static CStageSetStomach* Create();

  void Start(int value) override { mActive = 1; }
  void Stop(int value) override { mActive = 0; }
  void SetFlagNo(int value) override;

  void Move() override;
  void OnExit() override {}
  void Draw() override {}
  void OnKillRequest() override {}
  void Setup() override;

  // The valve set and its partner of valve i.
  static int ValveSet(int i) { return 91 + 2 * i; }
  static int PartnerSet(int i) { return 92 + 2 * i; }

  bool IsSolved() const { return mState != 0; }
  bool IsTriggered(int valve) const { return mTriggered[valve] != 0; }
  int GetHitCount() const { return mHitCount; }
  // By order of hit.
  float GetAngle(int k) const { return mAngle[k]; }
  bool IsFinished(int k) const { return mFinished[k] != 0; }
  uint8_t GetMotionKind(int k) const { return mMotionKind[k]; }
  bool IsSmokeOn() const { return mSmokeOn != 0; }
  int GetPuffCount() const { return mPuffCount; }
  // The sphere of valve i (null when its set was missing at set-up).
  CCollision* GetValveVolume(int i) const { return mpVolume[i]; }

 private:
  void Trigger(int valve, bool snap);
  void SolveAtOnce();
  void MoveJoints();
  void MoveSmoke(float s);
  // Joint k + 1 of set 90, or null.
  FMATRIX* DoorJoint(int k) const;
  void Turn(int k);

  int16_t mFlagNo = -1;
  uint8_t mActive = 1;
  uint8_t mState = 0;
  uint8_t mTriggered[STOMACH_VALVES] = {};
  uint8_t mStarted[STOMACH_VALVES] = {};
  uint8_t mMotionKind[STOMACH_VALVES] = {};
  uint8_t mFinished[STOMACH_VALVES] = {};
  uint8_t mPendingKind[STOMACH_VALVES] = {};
  float mDelay[STOMACH_VALVES] = {};
  FMATRIX mRest[STOMACH_VALVES] = {};
  float mAngle[STOMACH_VALVES] = {};
  uint8_t mHitCount = 0;
  uint8_t mSmokeOn = 0;
  uint8_t mPuffCount = 0;
  uint8_t mDoorFound = 0;
  FMATRIX mSmoke{};
  float mSmokeTimer = 0.0f;
  CCollisionMgr mCollision;
  uint8_t mEntry[STOMACH_VALVES][COLLISION_ENTRY_BYTES] = {};
  uint8_t mShape[STOMACH_VALVES][COLLISION_SHAPE_BYTES] = {};
  const FMATRIX* mpValveMatrix[STOMACH_VALVES][1] = {};
  CCollision* mpVolume[STOMACH_VALVES] = {};
};
