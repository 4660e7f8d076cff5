// The spawning enemy's controller: set-up, think, actions, circling and the summoning sequence.
#include "game/enemy/com/CComEm005.h"

#include <algorithm>

#include "game/enemy/CFactoryEnemy.h"
#include "game/enemy/CNonPlayer.h"
#include "game/enemy/EnemyBody.h"
#include "high/work/CMtRandom.h"
#include "high/work/CWorkRate.h"

namespace {

// Drives an enemy that circles the player and summons, using two linked tables: think states 22 to
// 28 decide, actions 0 to 9 move the body. Think updates the current action first and runs the
// think routine after it, so a decision sees an action that ended in the same frame. SetAction
// picks the next think state, while ChangeAction switches the action and runs its start routine at
// once. An action that finishes changes itself to action 1, and the think routine takes the
// changed number as its cue to move on. The summon and the summoning appearance share RunSummon,
// with mStep and mTimer keeping their place.
constexpr int kHoldRate = 0;
// Circling: the player is kept 100 degrees to the side within 550, 60 degrees beyond 650.
constexpr float kCircleNear = 550.0f;
constexpr float kCircleFar = 650.0f;
// Angles count 65536 to a full turn, so 18204 is 100 degrees, 10923 is 60, 3641 is 20, and the
// turn limits -181 and 182 are about one degree.
constexpr int32_t kCircleNearOffset = 18204;
constexpr int32_t kCircleFarOffset = 10923;
constexpr int32_t kShortCircleOffset = 3641;
constexpr int32_t kTurnMin = -181;
constexpr int32_t kTurnMax = 182;
constexpr float kShortCircleTime = 180.0f;
constexpr float kSummonRiseFrame = 140.0f;
constexpr int kSoundSet = 0;

// Summoning timer thresholds (the summoning appearance runs shorter waits for the last two).
constexpr float kFirstSummon = 60.0f;
constexpr float kSecondSummon = 120.0f;
constexpr float kSecondSummonAppear = 80.0f;
constexpr float kThirdSummon = 180.0f;
constexpr float kThirdSummonAppear = 100.0f;
// Compared with the same running timer as the thresholds above, not a fresh one. The summon action
// is already past 180 by then and ends on its next frame; the appearance really waits, at rate 1
// from 101 to 121.
constexpr float kSummonEnd = 120.0f;

}  // namespace

void CComEm005::Init(const SEnemyCreateData* createData, const SComParam* param, INonPlayer* nonPlayer,
                     IActor* actor, void* jointWork, CCollisionMgr* collision, float* workSpeed) {
  // The base takes the pointers first, because ChangeAction below runs a start routine at once.
  CComEm000::Init(createData, param, nonPlayer, actor, jointWork, collision, workSpeed);
  mCircleDir = 0;
  mCircleTime = 0.0f;
  ChangeAction(1);
  SetAction(23);
  if (param != nullptr && param->pPowerUp != nullptr) InitPowerUp(param->pPowerUp);
}

void CComEm005::Think() {
  mRate = *mpWorkSpeed;
  UpdatePowerUp();
  UpdateAction();
  const int32_t slot = mThink - FIRST_THINK_005;
  if (slot < 0 || slot >= THINK_SLOTS_005) return;
  if (const Routine005 routine = kThinkTable005[slot]; routine != nullptr) (this->*routine)();
}

void CComEm005::UpdateAction() {
  if (mHoldTime > 0.0f) {
    // The hold runs down by the global work rate, not by mRate, and the frame that uses it up
    // still returns: a hold of 2 at rate 1 skips two updates. Ground following stops as well,
    // while the think routine keeps running.
    mHoldTime -= gWorkRate.mRate[kHoldRate];
    return;
  }
  mpNonPlayer->FollowGround();
  if (mAction < 0 || mAction >= ACTION_SLOTS_005) return;
  if (const Routine005 routine = kActionTable005[mAction].update; routine != nullptr) (this->*routine)();
}

void CComEm005::ChangeAction(int32_t action) {
  mAction = action;
  // An out-of-range number is stored all the same, but it starts nothing and leaves the counters
  // alone; UpdateAction then ignores it too.
  if (action < 0 || action >= ACTION_SLOTS_005) return;
  mActionCount1 = mActionCount2 = 0;
  if (const Routine005 routine = kActionTable005[action].start; routine != nullptr) (this->*routine)();
}

void CComEm005::OnDeath(const SAttackStatus* status, IActor*) {
  // The final state set at the end makes a second call return here, so the gauge is given once.
  if (mState == COM_STATE_FINAL) return;
  GivePowerUpGauge();
  CComEm000::PowerUpEffect();
  if (status != nullptr) mDamageRecord = *status;
  if (mAir == 0 || mAir == 1) SetAction(28);
  mState = COM_STATE_FINAL;
}

void CComEm005::OnDamageMode2(const SAttackStatus* status, IActor*) {
  if (mState == COM_STATE_FINAL) return;
  if (status != nullptr) mDamageRecord = *status;
  if (mPosture == 1) SetAction(COM_ACT_GUARD_HIT);
  mpNonPlayer->StartHitSwing(1);
}

// ---- Think routines ----

void CComEm005::ThinkEngage() {
  const int32_t id = GetEnemyId();
  if (id >= 20 && id <= 23) SetAction(25);
}

void CComEm005::ThinkAppear005() {
  StartActionOnce(0);
  // Both forms of the appearance end by changing to action 1, which is what this test waits for.
  if (GetAction() != 0) SetAction(24);
}

void CComEm005::ThinkWait005() {
  StartActionOnce(1);
  if (mAppearMode == 1) SetAction(22);
}

void CComEm005::ThinkCircle() {
  StartActionOnce(2);
  UpdateAttackDesire();
  if (mpNonPlayer->IsWallHit() && GetAction() != 3) SetAction(26);
  CheckPowerUpTrigger();  // a trigger only raises the level here
  // Tried last, so a state requested here replaces the 26 that a wall hit recorded above.
  if (IsAttackReady()) TryAttack(3.0f);
}

void CComEm005::ThinkShortCircle() {
  StartActionOnce(3);
  UpdateAttackDesire();
  // UpdateShortCircle changes to action 1 when its time is up; state 22 then leads back to the
  // circling of state 25.
  if (GetAction() != 3) SetAction(22);
  CheckPowerUpTrigger();
  if (IsAttackReady()) TryAttack(3.0f);
}

// Plays action 6 and then action 5 while the think state stays 27. Each step waits until the
// action started before it has changed itself to action 1, then state 22 takes over.
void CComEm005::ThinkSummon() {
  switch (mThinkStep[0]) {
    case 0:
      ChangeAction(6);
      mThinkStep[0] = 1;
      break;
    case 1:
      if (GetAction() != 6) {
        ChangeAction(5);
        mThinkStep[0] = 2;
      }
      break;
    case 2:
      if (GetAction() != 5) SetAction(22);
      break;
    default: break;
  }
}

void CComEm005::ThinkDeath005() {
  StartActionOnce(8);
}

// ---- Actions ----

void CComEm005::StartAppear005() {
  SetFlags(0, 0, 0);
  React(900);
  const uint16_t type = mpCreateData != nullptr ? mpCreateData->AppearType : 0;
  // The action number stays 0 on this path, so UpdateAppear005 has to make the same test to reach
  // the matching update.
  if (type == APPEAR_SUMMON) {
    StartSummonAppear();
    return;
  }
  mpNonPlayer->SetMotionA(5);
  if (type != APPEAR_NONE) React(6);
}

void CComEm005::UpdateAppear005() {
  if (mpCreateData != nullptr && mpCreateData->AppearType == APPEAR_SUMMON) {
    UpdateSummonAppear();
    return;
  }
  if (mpNonPlayer->IsMotionEnd()) ChangeAction(1);
  mpNonPlayer->ApplyRootMotion();
}

void CComEm005::StartCircle() {
  StartPose(0);
  // The lowest random bit picks the side. A short circle that follows keeps it, because
  // StartShortCircle leaves mCircleDir alone.
  mCircleDir = (gMtRandom.GetU32() & 1u) != 0 ? 1 : 0;
}

void CComEm005::TurnAround(int32_t offset) {
  // The cast gives the short way round, but the sum stays in 32 bits: 30000 plus 18204 is 48204
  // and turns by 182, where a 16-bit sum would wrap to -17332 and turn by -181. The turn dies out
  // when d equals minus the offset.
  const int16_t d = static_cast<int16_t>(SubAngle(mTargetAngle, GetYaw()));
  // The sum is limited as it stands: a player far round keeps the turn on the offset's side.
  const int32_t turn = std::clamp<int32_t>(d + offset, kTurnMin, kTurnMax);
  SetYaw(ComYawAdd(GetYaw(), static_cast<float>(turn) * mRate));
}

void CComEm005::UpdateCircle() {
  SetTargetPlayer();
  CalcTargetAngle();
  CalcTargetDist();
  const int32_t sign = mCircleDir == 0 ? 1 : -1;
  // From 550 to 650, ends included, neither test holds and the yaw is left alone, which keeps the
  // enemy from flipping between the two angles.
  if (mTargetDist < kCircleNear) TurnAround(sign * kCircleNearOffset);
  if (mTargetDist > kCircleFar) TurnAround(sign * kCircleFarOffset);
  mpNonPlayer->ApplyRootMotion();
}

void CComEm005::StartShortCircle() {
  StartPose(0);
  mCircleTime = 0.0f;
}

void CComEm005::UpdateShortCircle() {
  mCircleTime += mRate;
  // At rate 1 this is passed on frame 181; the turn and root motion below still run in that frame.
  if (mCircleTime > kShortCircleTime) ChangeAction(1);
  SetTargetPlayer();
  CalcTargetAngle();
  CalcTargetDist();
  if (mCircleDir == 0) TurnAround(kShortCircleOffset);
  else if (mCircleDir == 1) TurnAround(-kShortCircleOffset);
  mpNonPlayer->ApplyRootMotion();
}

void CComEm005::StartMotionA1() {
  StartPose(1);
}

void CComEm005::UpdateBackToStand() {
  if (mpNonPlayer->IsMotionEnd()) ChangeAction(1);
  mpNonPlayer->ApplyRootMotion();
}

void CComEm005::StartMotionA4() {
  StartPose(4);
  PlaySe(77, kSoundSet);
}

void CComEm005::StartSummon() {
  StartPose(3);
  mStep = 0;
}

void CComEm005::StartMotionA2() {
  SetFlags(0, 0, 0);
  React(2000);
  mpNonPlayer->SetMotionA(2);
}

void CComEm005::StartDeath005() {
  SetFlags(0, 0, 0);
  React(2001);
  mpNonPlayer->SetMotionA(1003);  // takes the summoned objects away
  mpNonPlayer->SetMotionA(10);
  React(901);
  React(995);
  PlaySe(28, kSoundSet);
}

void CComEm005::StartSummonAppear() {
  SetFlags(0, 0, 0);
  React(900);
  mpNonPlayer->SetMotionA(5);
  mStep = 0;
}

void CComEm005::UpdateSummon() { RunSummon(false); }
void CComEm005::UpdateSummonAppear() { RunSummon(true); }

void CComEm005::RunSummon(bool appearance) {
  // Steps of the sequence; the summon action starts at the rise, the appearance one step earlier.
  enum : uint32_t { OPENING, RISE, SETTLE, CALL, FIRST, SECOND, THIRD, FINISH, CLOSE };
  // Both callers start with mStep at 0, which is OPENING for the appearance and RISE for the
  // summon. The value is fixed for the frame, so next() counts from the following frame and one
  // step at most runs per frame.
  const uint32_t step = mStep + (appearance ? 0u : 1u);
  auto next = [&] { ++mStep; };
  if (step >= CALL) mTimer += mRate;
  switch (step) {
    case OPENING:
      if (mpNonPlayer->IsMotionEnd()) {
        mpNonPlayer->SetMotionA(3);
        next();
      }
      mpNonPlayer->ApplyRootMotion();
      break;
    case RISE:
      if (mpNonPlayer->GetMotionFrame() < kSummonRiseFrame) {
        mpNonPlayer->ApplyRootMotion();
        break;
      }
      React(35);
      EnemyMove(mpActor) = FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
      next();
      break;
    case SETTLE:
      if (!mpNonPlayer->IsMotionEnd()) {
        mpNonPlayer->ApplyRootMotion();
        break;
      }
      React(32);
      // No step from CALL to FINISH applies root motion, so the last move is cleared here instead
      // of being left in place.
      EnemyMove(mpActor) = FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
      mTimer = 0.0f;
      next();
      break;
    case CALL:
      if (mTimer > 0.0f) {
        PlaySe(77, kSoundSet);
        next();
      }
      break;
    case FIRST:
      if (mTimer > kFirstSummon) {
        mpNonPlayer->SetMotionA(1000);
        next();
      }
      break;
    case SECOND:
      if (mTimer > (appearance ? kSecondSummonAppear : kSecondSummon)) {
        // Only columns 3 to 5 make request 1001; the others wait just as long and go on to 1002.
        const int32_t column = GetLevelIndex(GetLevel());
        if (column >= 3 && column <= 5) mpNonPlayer->SetMotionA(1001);
        next();
      }
      break;
    case THIRD:
      if (mTimer > (appearance ? kThirdSummonAppear : kThirdSummon)) {
        mpNonPlayer->SetMotionA(1002);
        next();
      }
      break;
    case FINISH:
      if (mTimer > kSummonEnd) {
        if (!appearance) {
          ChangeAction(1);
          break;
        }
        mpNonPlayer->SetMotionA(4);
        PlaySe(77, kSoundSet);
        next();
      }
      break;
    case CLOSE:
      if (mpNonPlayer->IsMotionEnd()) ChangeAction(1);
      mpNonPlayer->ApplyRootMotion();
      break;
    default: break;
  }
}

// ---- Routine tables ----

constexpr CComEm005::Routine005 CComEm005::kThinkTable005[THINK_SLOTS_005] = {
    &CComEm005::ThinkEngage,       // 22
    &CComEm005::ThinkAppear005,    // 23
    &CComEm005::ThinkWait005,      // 24
    &CComEm005::ThinkCircle,       // 25
    &CComEm005::ThinkShortCircle,  // 26
    &CComEm005::ThinkSummon,       // 27
    &CComEm005::ThinkDeath005,     // 28
};

// The index is the action number, so the order must match the numbers given to ChangeAction.
// Action 1 has no update and lasts until something else replaces it.
constexpr CComEm005::SActionRoutines005 CComEm005::kActionTable005[ACTION_SLOTS_005] = {
    {&CComEm005::StartAppear005, &CComEm005::UpdateAppear005},        // 0
    {&CComEm005::StartStand, nullptr},                                // 1
    {&CComEm005::StartCircle, &CComEm005::UpdateCircle},              // 2
    {&CComEm005::StartShortCircle, &CComEm005::UpdateShortCircle},    // 3
    {&CComEm005::StartMotionA1, &CComEm005::UpdateBackToStand},       // 4
    {&CComEm005::StartMotionA4, &CComEm005::UpdateBackToStand},       // 5
    {&CComEm005::StartSummon, &CComEm005::UpdateSummon},              // 6
    {&CComEm005::StartMotionA2, &CComEm005::UpdateBackToStand},       // 7
    {&CComEm005::StartDeath005, &CComEm005::UpdateHoldPose},          // 8
    {&CComEm005::StartSummonAppear, &CComEm005::UpdateSummonAppear},  // 9
};
