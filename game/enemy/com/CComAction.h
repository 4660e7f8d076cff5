#pragma once
// The action set of an enemy's AI: the controller decides, the action set carries out. It knows
// the current action, starts one (its start routine) and steps it every frame (its update
// routine) until the action switches itself to the next one, and it publishes the body's state
// (air flag, posture, hit class, two counters) that the controller's hit handlers read.
// CComAction is the common set of 13 reactions (hits, knock-backs, launch, knock-downs); the
// simple enemies bring larger sets with the same faces.
#include <cstdint>

#include "game/world/CDamage.h"
#include "low/Vu0.h"

class IActor;
class INonPlayer;
struct SEnemyCreateData;

// The read-only view the controller holds. The dying enemy's damage record asks it how a hit is
// taken: a type-0 hit by the first counter, a type-1 hit by the second.
class IComActionState : public IHitState {
 public:
  ~IComActionState() override = default;
  int GetHitState(int hitType) override { return hitType == 0 ? GetActionCount1() : GetActionCount2(); }
  virtual int32_t GetAction() = 0;
  // 0 on the ground, 1 in the air.
  virtual int32_t GetAirFlag() = 0;
  // The posture: 0 free, 1 guarding, 3 hit or down, 4 attacking or landing.
  virtual int32_t GetActionParam1() = 0;
  // The hit class: how the next hit is taken.
  virtual int32_t GetActionParam2() = 0;
  virtual int32_t GetActionCount1() = 0;
  virtual int32_t GetActionCount2() = 0;
};

class IComAction : public IComActionState {
 public:
  virtual void UpdateAction() = 0;
  virtual void ChangeAction(int32_t action) = 0;
};

// The five fields through which a controller and its action set see the body; cleared as a unit.
struct SComActionWork {
  int32_t mAir = 0;
  int32_t mPosture = 0;
  int32_t mHitClass = 0;
  int32_t mActionCount1 = 0;
  int32_t mActionCount2 = 0;
};

// Common actions 0..12; 14 is "no common action", what every action switches to when it ends.
constexpr int32_t COM_ACTION_COUNT = 13;
constexpr int32_t COM_ACTION_NONE = 14;
// The ground pull added to the vertical speed every frame on the ground.
constexpr float COM_GROUND_GRAVITY = 0.54f;
// Frames (below 0 after) that actions 8 and 12 hang in the air before the fall.
constexpr float COM_HANG_TIMER = 10.0f;

class CComAction : public IComAction {
 public:
  CComAction() = default;
  ~CComAction() override = default;

  int32_t GetAction() override { return mAction; }
  int32_t GetAirFlag() override { return mWork.mAir; }
  int32_t GetActionParam1() override { return mWork.mPosture; }
  int32_t GetActionParam2() override { return mWork.mHitClass; }
  int32_t GetActionCount1() override { return mWork.mActionCount1; }
  int32_t GetActionCount2() override { return mWork.mActionCount2; }
  // Ground follow, the update of a common action, then ground gravity on the ground.
  void UpdateAction() override;
  // Stores the number; for a common action the counters clear and its start routine runs.
  void ChangeAction(int32_t action) override;

  void Init(const SEnemyCreateData* createData, INonPlayer* nonPlayer, IActor* actor);
  int32_t ClearActionWork();

  // Start and update of each common action, in action order.
  virtual void StartHitA();
  virtual void UpdateHitA();
  virtual void StartHitB();
  virtual void UpdateHitB();
  virtual void StartBlowBack();
  virtual void UpdateBlowBack();
  virtual void StartBlowForward();
  virtual void UpdateBlowForward();
  virtual void StartKnockDown();
  virtual void UpdateKnockDown();
  virtual void StartSlam();
  virtual void UpdateSlam();
  virtual void StartHitC();
  virtual void UpdateHitC();
  virtual void StartLaunch();
  virtual void UpdateLaunch();
  virtual void StartHang();
  virtual void UpdateHang();
  virtual void StartLieHit();
  virtual void UpdateLieHit();
  virtual void StartDownHit();
  virtual void UpdateDownHit();
  virtual void StartStandHit();
  virtual void UpdateStandHit();
  virtual void StartHang2();
  virtual void UpdateHang2();

  const SEnemyCreateData* mpCreateData = nullptr;
  INonPlayer* mpNonPlayer = nullptr;
  IActor* mpActor = nullptr;
  int32_t mAction = COM_ACTION_NONE;
  SComActionWork mWork;
  float mTimer = 0.0f;
  uint32_t mStep = 0;
  FVECTOR mLocalMove{};
  FVECTOR mLocalAccel{};

 private:
  // The opening every start routine shares: air flag, posture, hit class, the layer over
  // effects, motion `motion` of table B and step 0.
  void Begin(int32_t air, int32_t posture, int32_t hitClass, int motion);
  // On motion end: the normal layer and action 14.
  void EndOnMotionEnd();
  void StartHangCommon(int motion);
  void UpdateHangCommon();
  // Actions 4 and 9: a knock-down motion, then `next`, then the end.
  void UpdateDownThen(int next);
};
