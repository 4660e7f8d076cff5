// The simple-enemy controller: set-up, the per-frame think, the action switch, body movement, the
// reaction hooks and the building blocks of the routines. The think routines and their table live
// in CComEm000Think.cpp; the actions in CComEm000Hit.cpp (0 to 12), CComEm000Appear.cpp (13),
// CComEm000Action.cpp (14 to 39) and CComEm000Action2.cpp (40 to 65, with the action table).
#include "game/enemy/com/CComEm000.h"

#include <algorithm>

#include "game/core/CGameMediator.h"
#include "game/core/GameServices.h"
#include "game/enemy/CEnemySetCtrl.h"
#include "game/enemy/CFactoryEnemy.h"
#include "game/enemy/CNonPlayer.h"
#include "game/enemy/EmSub.h"
#include "game/enemy/EnemyBody.h"
#include "game/player/CPlayer.h"
#include "game/player/CStylishCount.h"
#include "game/world/CCollisionMgr.h"
#include "high/work/CMtRandom.h"
#include "high/work/CWorkRate.h"
#include "mw/MSE/MseGrm.h"

namespace {

// Above the enemy by more than this, the player has left the enemy's floor for good.
constexpr float kLeftBehindHeight = 1000.0f;
constexpr float kGroundGravity = 0.54f;
constexpr int32_t kEnemyIdFirstStatue = 16;
constexpr int32_t kEnemyIdLastStatue = 19;
constexpr int32_t kEnemyIdWitch = 25;

// Windows (16-bit angle units) in which the player faces the enemy while attacking.
constexpr int32_t kCloseFacingBase = 0x671C;
constexpr int32_t kCloseFacingWidth = 0x31C7;
constexpr int32_t kRangedFacingBase = 0x78E4;
constexpr int32_t kRangedFacingWidth = 0xE39;
constexpr float kCloseNoticeDistance = 400.0f;
constexpr float kRangedNoticeDistance = 10000.0f;

bool IsStatue(int32_t id) { return id >= kEnemyIdFirstStatue && id <= kEnemyIdLastStatue; }

bool InSet(int32_t n, std::initializer_list<int32_t> set) { return std::find(set.begin(), set.end(), n) != set.end(); }

// The actions after which a body may be hit into another reaction (1) or not (0).
bool IsInterruptible(int32_t n) {
  // Left out, and so answering false, are 2 to 5, 7 to 10, 12, 13, 20, 21, 27 to 29, 34, 37 and 44
  // to 49. ChangeAction stores the answer in mInterruptible, which OnDeath and OnDamageMode2
  // branch on.
  if (n == 0 || n == 1 || n == 6 || n == 11) return true;
  if ((n >= 14 && n <= 19) || (n >= 22 && n <= 26) || (n >= 30 && n <= 33)) return true;
  if (n == 35 || n == 36 || (n >= 38 && n <= 43) || (n >= 50 && n <= 65)) return true;
  return false;
}

}  // namespace

CPlayer* ComFirstPlayer() {
  CGameMediator* mediator = GetGameMediator();
  return mediator != nullptr ? mediator->mpPlayer[PL_MAIN] : nullptr;
}

// ---- Set-up and the frame ----

void CComEm000::Init(const SEnemyCreateData* createData, const SComParam* param, INonPlayer* nonPlayer,
                     IActor* actor, void* jointWork, CCollisionMgr* collision, float* workSpeed) {
  mpNonPlayer = nonPlayer;
  mpJointWork = jointWork;
  mpCollision = collision;
  mpWorkSpeed = workSpeed;
  // Set before the ChangeAction(14) below, which reads mAction as the action being left: a
  // leftover 31 or teleport number would fire its leaving reactions.
  mAction = COM_ACTION_NONE;
  // The base stores the record, the block, this action set and the actor, takes the level and
  // clears the target, the desire, the appear mode and the state.
  CCom::Init(createData, param, this, actor);
  mHoldTime = 0.0f;
  mInterruptible = 0;
  mAir = mPosture = mHitClass = mActionCount1 = mActionCount2 = 0;
  // Actions and think states are numbered separately. Action 14 stands, while think state 14 on
  // the next line is the one that starts the appearance, action 13.
  ChangeAction(14);
  SetAction(14);
  if (param != nullptr && param->pPowerUp != nullptr) InitPowerUp(param->pPowerUp);
}

// Changes the think state, not the action. Clearing the steps lets StartActionOnce fire again,
// even when the state that is already running is set once more.
void CComEm000::SetAction(int32_t think) {
  mThink = think;
  mThinkStep[0] = mThinkStep[1] = mThinkStep[2] = mThinkStep[3] = 0;
}

void CComEm000::Think() {
  if (mpCreateData != nullptr && mpCreateData->Param[1] == 1) {
    // With the player at height 1250 and the enemy at 200 the difference is 1050, so reaction 904
    // is sent; a player far below does not trigger it.
    if (CPlayer* player = ComFirstPlayer(); player != nullptr && player->mPos.y - mpActor->mPos.y > kLeftBehindHeight) {
      React(904);
    }
  }
  // Read before anything else in the frame, because turning, friction and integration all scale by
  // mRate. Without a source the last rate stays in force.
  if (mpWorkSpeed != nullptr) mRate = *mpWorkSpeed;
  UpdatePowerUp();
  // The action steps before the think routine, so a state that waits for its action to end sees
  // the switch in the same frame.
  UpdateAction();
  if (mThink < 0 || mThink >= THINK_SLOTS) return;
  if (const Routine routine = kThinkTable[mThink]; routine != nullptr) (this->*routine)();
}

void CComEm000::UpdateAction() {
  if (!StepHoldAndGround()) return;
  if (mAction < 0 || mAction >= ACTION_SLOTS) return;
  if (const Routine routine = kActionTable[mAction].update; routine != nullptr) (this->*routine)();
}

bool CComEm000::StepHoldAndGround() {
  // A hold of 3 at a work rate of 1 answers false for three calls and true on the fourth. It
  // counts down by the global work rate, not by mRate.
  if (mHoldTime > 0.0f) {
    mHoldTime -= gWorkRate.mRate[0];
    return false;
  }
  mpNonPlayer->FollowGround();
  return true;
}

void CComEm000::LeaveActionGroups(int32_t action) {
  const int32_t leaving = mAction;
  // Both tests compare the action left with the one entered, so moves inside a group stay silent:
  // 41 to 43 sends nothing, 41 to 14 sends 903.
  if (InSet(leaving, {13, 38, 41, 42, 43, 57}) && !InSet(action, {13, 38, 41, 42, 43, 57})) React(903);
  if (InSet(leaving, {2, 3, 19, 25, 50}) && !InSet(action, {2, 3, 19, 25, 50})) React(18);
}

void CComEm000::ChangeAction(int32_t action) {
  // Has to run while mAction still holds the action being left. Restarting 31 from itself sends
  // the first reaction but not the second, which takes a unit vector where others pass a position.
  if (mAction == 31) {
    mpNonPlayer->SetReaction(-1, &mpActor->mPos);
    if (action != 31) {
      const FVECTOR unit{1.0f, 1.0f, 1.0f, 1.0f};
      mpNonPlayer->SetReaction(2, &unit);
    }
  }
  LeaveActionGroups(action);
  mAction = action;
  // A number outside the table is still stored, but nothing starts, and the counters and
  // mInterruptible keep the values of the action before.
  if (action < 0 || action >= ACTION_SLOTS) return;
  mActionCount1 = (action == 32 || action == 33 || action == 61) ? 4 : 0;
  mActionCount2 = 0;
  mInterruptible = IsInterruptible(action) ? 1 : 0;
  // Runs last because a start routine may itself switch to another action; whatever the nested
  // call sets then stands. The counters come before it, so the routine can also overwrite them.
  if (const Routine routine = kActionTable[action].start; routine != nullptr) (this->*routine)();
}

void CComEm000::IntegrateVelocity(FVECTOR* velocity, const FVECTOR* accel, FVECTOR* displacement,
                                  FVECTOR* velocityChange) {
  // The displacement uses the velocity after this step's change. With velocity 10, acceleration
  // -0.54 and rate 0.5, the change is -0.27, the velocity becomes 9.73 and the displacement 4.865.
  // The w components are left alone.
  velocityChange->x = accel->x * mRate;
  velocityChange->y = accel->y * mRate;
  velocityChange->z = accel->z * mRate;
  velocity->x += velocityChange->x;
  velocity->y += velocityChange->y;
  velocity->z += velocityChange->z;
  displacement->x = velocity->x * mRate;
  displacement->y = velocity->y * mRate;
  displacement->z = velocity->z * mRate;
}

void CComEm000::MoveBody() {
  if (mHoldTime > 0.0f) return;
  FVECTOR& move = EnemyMove(mpActor);
  // Only a grounded body gets its pull here; in the air the fall comes from mAccel through
  // Integrate. The push-back offset can cancel the pull but not lift the body: from 0 at rate 1,
  // an offset of 0.3 leaves -0.24, while 0.8 would give 0.26 and is cut to 0.
  if (mAir == 0) {
    FVECTOR& speed = EnemyAccel(mpActor);
    speed.y += -kGroundGravity * mRate;
    speed.y += mpNonPlayer->mPushBackOffset.y;
    if (speed.y > 0.0f) speed.y = 0.0f;
    move.y += speed.y;
  }
  FVECTOR local{move.x, move.y, move.z, 1.0f};
  FVECTOR world{};
  // The displacement is in the body's own frame and is turned by the yaw into world space. 65536
  // units make a full circle, so 0x4000 becomes about 1.571 radians.
  EmSubRotateVecY(&world, static_cast<float>(GetYaw()) * 6.2831855f / 65536.0f, &local);
  mpActor->mPos.x += world.x;
  mpActor->mPos.y += world.y;
  mpActor->mPos.z += world.z;
}

void CComEm000::UpdateCollision() {
  if (mpCollision != nullptr) mpCollision->Update(mHoldTime > 0.0f ? 1u : 0u, mRate);
}

void CComEm000::TryAttack(float permitTime) {
  CGameMediator* mediator = GetGameMediator();
  CPermitAttack* permit = mediator != nullptr && mediator->mpEnemySetCtrl != nullptr
                              ? &mediator->mpEnemySetCtrl->mPermitAttack
                              : nullptr;
  // An enemy off the screen does not occupy a permit. The desire is cleared on both paths, so a
  // refused enemy does not keep the desire that brought it here.
  if (mpNonPlayer->IsOnScreen() && permit != nullptr && permit->IsFree()) {
    permit->Take(permitTime);
    ClearAttackDesire();
    SetAction(SelectAction(0));
    return;
  }
  ClearAttackDesire();
  SetAction(SelectAction(1));
}

int32_t CComEm000::GetSoundKind() const { return GetEnemyId() == kEnemyIdWitch ? 7 : 0; }

// ---- Reactions ----

void CComEm000::OnReaction(const SAttackStatus* status, IActor*) {
  // The new hit-stop replaces what is left of the old one: 6 remaining and a hit of 3 gives 3. A
  // null status leaves the hold as it was.
  if (status != nullptr) mHoldTime = status->hitStop;
}

void CComEm000::OnDeath(const SAttackStatus* status, IActor* attacker) {
  // The final state makes death a one-time event, so a second call neither gives the gauge again
  // nor picks another death.
  if (mState == COM_STATE_FINAL) return;
  GivePowerUpGauge();
  PowerUpEffect();
  // Copied before the reaction kind and hit type are read below. With a null status the record of
  // the previous hit decides the death.
  if (status != nullptr) mDamageRecord = *status;
  const int32_t id = GetEnemyId();
  const uint8_t kind = mDamageRecord.enemyReaction;
  const uint8_t variant = mDamageRecord.hitType;
  if (IsStatue(id)) {
    SetAction(20);
    mState = COM_STATE_FINAL;
    React(992);
    React(993);
    return;
  }
  bool blowAway = false;
  if (id == kEnemyIdWitch) {
    if (mDamageRecord.element == 8) {
      SetAction(66);
    } else if (mAir != 0) {
      SetAction(64);
    } else if (variant == 0) {
      if (kind == 3) {
        SetAction(63);
      } else if (mInterruptible == 0 || mInterruptible == 1) {
        SetAction(65);
      }
    } else if (variant == 1) {
      if (mInterruptible == 0) SetAction(65);
      if (mInterruptible == 1) SetAction(63);
    }
  } else if (mAir != 0) {
    SetAction(21);
  } else if (variant == 0) {
    if (kind == 3 || kind == 4 || kind == 5 || kind == 7) {
      SetAction(20);
    } else {
      CPlayer* player = ComFirstPlayer();
      // Without a player there is no style meter: rank 0.
      const int32_t rank = player != nullptr ? player->GetStylishCount()->mRank : 0;
      // A body in an interruptible action is blown away at ranks 0 to 4 but plays think state 20
      // at ranks 5 to 7. In a non-interruptible action the rank does not matter.
      if (mInterruptible == 0 || (mInterruptible == 1 && rank >= 0 && rank <= 4)) {
        blowAway = true;
      } else if (mInterruptible == 1 && rank >= 5 && rank <= 7) {
        SetAction(20);
      }
    }
  } else if (variant == 1) {
    if (mInterruptible == 0) blowAway = true;
    if (mInterruptible == 1) SetAction(20);
  }
  if (blowAway) {
    // Named with its class so that the base version runs, not an override.
    CCom::OnDamageMode0(status, attacker);
    React(901);
    React(999);
    PlaySe(28);
  }
  // From here on the damage, stagger and notice handlers return at once and both queries answer
  // false, so the chosen death state is not replaced by them.
  mState = COM_STATE_FINAL;
}

void CComEm000::OnDamageMode2(const SAttackStatus* status, IActor* source) {
  if (mState == COM_STATE_FINAL) return;
  if (status != nullptr) mDamageRecord = *status;
  // If this line and the next both apply, the airborne state wins because it is set later. Neither
  // touches the action, so mInterruptible below still describes the action that was hit.
  if (mPosture == 1) SetAction(16);
  if (mAir != 0 && (mHitClass < 0 || mHitClass > 1)) SetAction(8);
  if (mInterruptible == 0) mpNonPlayer->StartHitSwing(0);
  if (mInterruptible == 1) mpNonPlayer->StartHitSwing(1);
  OnReaction(status, source);
}

void CComEm000::OnStagger(const SAttackStatus* status, IActor* source) {
  if (mState == COM_STATE_FINAL) return;
  if (status != nullptr) mDamageRecord = *status;
  if (IsStatue(GetEnemyId())) {
    // Those bodies have no entry 1000 in their motion table: no stagger follows.
    mpNonPlayer->SetMotionA(1000);
  } else {
    SetAction(17);
  }
  OnReaction(status, source);
}

bool CComEm000::QueryDown(uint8_t kind) {
  if (mState == COM_STATE_FINAL) return false;
  // Kinds 0 and 2 get the same answer here, but NotifyDown acts on kind 2 alone, choosing the
  // think state by the same two hit classes.
  if (kind == 0 || kind == 2) return mHitClass == 4 || mHitClass == 5;
  return false;
}

bool CComEm000::QueryAction(uint8_t kind) {
  if (mState == COM_STATE_FINAL) return false;
  if (kind == 0) return mAction >= 44 && mAction <= 47;
  if (kind == 2) return mAction == 48 || mAction == 49;
  return false;
}

void CComEm000::NotifyDown(uint8_t kind) {
  if (kind != 2) return;
  if (mHitClass == 4) SetAction(18);
  if (mHitClass == 5) SetAction(19);
}

void CComEm000::OnPlayerAttack(uint8_t kind, void*) {
  // This pair is what Init leaves behind: the appearance is due but not started, and a new think
  // state would replace it.
  if (mThink == 14 && mAction == 14) return;
  if (mState == COM_STATE_FINAL || mPosture != 0 || mAir != 0) return;
  CPlayer* player = ComFirstPlayer();
  if (player == nullptr) return;
  // Target, angle and distance are refreshed in this order because the tests below must not use
  // values from an earlier frame.
  SetTargetPlayer();
  CalcTargetAngle();
  CalcTargetDist();
  int32_t base = 0;
  int32_t width = 0;
  if (kind == 0) {
    if (!(mTargetDist < kCloseNoticeDistance)) return;
    base = kCloseFacingBase;
    width = kCloseFacingWidth;
  } else if (kind == 1) {
    if (!(mTargetDist < kRangedNoticeDistance)) return;
    base = kRangedFacingBase;
    width = kRangedFacingWidth;
  } else {
    return;
  }
  // In front: the target off the facing by [-90, +90) degrees.
  if (static_cast<int16_t>(static_cast<uint16_t>(SubAngle(mTargetAngle, GetYaw()) + 0x4000)) < 0) return;
  // A player looking straight at the enemy gives a difference of 0x8000. The close window runs
  // from 0x671C to 0x98E3, about 35 degrees to either side, and the ranged one from 0x78E4 to
  // 0x871D, about 10 degrees. Subtracting the base in unsigned 16 bits lets one comparison check
  // both ends.
  const uint16_t facing = static_cast<uint16_t>(SubAngle(mTargetAngle, static_cast<uint16_t>(player->mYaw)) - base);
  if (facing > width) return;
  const int32_t think = SelectActionRow(0);
  // A choice of 13 keeps the current think state and its steps.
  if (think != 13) SetAction(think);
}

void CComEm000::OnPlayerNotice(uint8_t kind, const SAttackStatus* status, IActor* source) {
  if (mState == COM_STATE_FINAL) return;
  if (mAir == 0 && (kind == 2 || kind == 3)) OnStagger(status, source);
}

void CComEm000::BeginPowerUp() {
  React(5000);
  gMseGrm.PlaySe3d(0, 90, mpActor->mPos, 0, 0, 0);
}

void CComEm000::EndPowerUp() {
  React(5001);
  gMseGrm.PlaySe3d(0, 92, mpActor->mPos, 0, 0, 0);
}

void CComEm000::PowerUpEffect() { React(5002); }

// ---- Building blocks ----

void CComEm000::SetFlags(int32_t air, int32_t posture, int32_t hitClass) {
  mAir = air;
  mPosture = posture;
  mHitClass = hitClass;
}

void CComEm000::React(int32_t type) { mpNonPlayer->SetReaction(type, &mpActor->mPos); }

void CComEm000::PlaySe(int32_t number) { PlaySe(number, GetSoundKind()); }

void CComEm000::PlaySe(int32_t number, int32_t kind) { gMseGrm.PlayEnemySe3d(number, mpActor->mPos, kind, 0); }

// The results go into the actor's own displacement and velocity change, which MoveBody reads, so a
// flying action has to call this for its trajectory to advance.
void CComEm000::Integrate() { IntegrateVelocity(&mVel, &mAccel, &EnemyMove(mpActor), &EnemyAccel(mpActor)); }

void CComEm000::ZeroVectors() {
  EnemyMove(mpActor) = FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
  EnemyAccel(mpActor) = FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
}

// Ground contact alone is not enough: a body that has just taken off may still touch the floor
// while its displacement points up.
bool CComEm000::IsLanding() { return EnemyMove(mpActor).y < 0.0f && mpNonPlayer->IsOnGround(); }

bool CComEm000::LandOn(int motion) {
  Integrate();
  // Tested after Integrate so that it judges this step's displacement. Clearing the air flag then
  // hands the vertical movement to MoveBody's ground pull.
  if (!IsLanding()) return false;
  mAir = 0;
  mpNonPlayer->SetMotionA(motion);
  return true;
}

// A draw of 0 gives 45 frames and a draw of 0.5 gives 67.5.
void CComEm000::DrawWaitFrame() { mWaitFrame = (gMtRandom.GetFloat() + 1.0f) * 45.0f; }

void CComEm000::EndOnMotionEnd() {
  if (mpNonPlayer->IsMotionEnd()) ChangeAction(14);
}

void CComEm000::EndNormalOnMotionEnd() {
  if (mpNonPlayer->IsMotionEnd()) {
    mpNonPlayer->DrawNormal();
    ChangeAction(14);
  }
}

bool CComEm000::RiseAtWaitFrame(int motion, uint32_t next) {
  if (mpNonPlayer->GetMotionFrame() < mWaitFrame) return false;
  mHitClass = 2;
  mpNonPlayer->SetMotionB(motion);
  mStep = next;
  return true;
}

void CComEm000::VanishEffect() {
  mpNonPlayer->DrawOverEffects();
  React(3);
  PlaySe(25);
}

// Unlike VanishEffect, this leaves the draw layer alone; going back to the normal layer is up to
// the caller.
void CComEm000::ReturnEffect() {
  React(3);
  PlaySe(26);
}

void CComEm000::SlideFriction() {
  // At rate 1 a speed of 14 drops to 13, then to about 12.07, so the slide fades out gradually.
  // The vertical speed is not touched.
  mVel.x -= mVel.x * mRate / 14.0f;
  mVel.z -= mVel.z * mRate / 14.0f;
}

void CComEm000::ClampedTurn(int32_t limit) {
  SetTargetPlayer();
  CalcTargetAngle();
  // Narrowing to signed 16 bits picks the shorter way round. From yaw 0x1000 to target 0xF000 the
  // difference is -0x2000; a limit of 0x400 cuts it to -0x400, and at rate 0.5 the yaw becomes
  // 0x0E00.
  const int32_t d = std::clamp<int32_t>(static_cast<int16_t>(SubAngle(mTargetAngle, GetYaw())), -limit, limit);
  SetYaw(ComYawAdd(GetYaw(), static_cast<float>(d) * mRate));
}

void CComEm000::TurnWindow(float first, float last, float degrees) {
  // Rounds to whole angle units first: 4 degrees is 728.18 units and becomes 728.
  TurnWindowUnits(first, last, static_cast<float>(static_cast<uint16_t>(ComTruncate(degrees * 65536.0f / 360.0f + 0.5f))));
}

void CComEm000::TurnWindowUnits(float first, float last, float units) {
  const float frame = mpNonPlayer->GetMotionFrame();
  if (frame < first || frame > last) return;
  SetTargetPlayer();
  CalcTargetAngle();
  const int32_t d = static_cast<int16_t>(SubAngle(mTargetAngle, GetYaw()));
  const float step = units * mRate;
  const float diff = static_cast<float>(d);
  // Turns by a full step or not at all, so the body stops within one step of the target instead of
  // swinging past it. With a step of 728, a difference of 2000 shrinks to 1272, then 544, and
  // stays there.
  if (diff > step) SetYaw(ComYawAdd(GetYaw(), step));
  if (diff < -step) SetYaw(ComYawAdd(GetYaw(), -step));
}

void CComEm000::SetLaunch(float sign) {
  // Reads the stored damage record, so the hit must have been copied there first. An angle of 30
  // degrees becomes 5461 units; at speed 20 that gives about 10 upward and 17.3 along the body's z
  // axis, with the sign choosing the direction.
  const int32_t angle = ComTruncate(mDamageRecord.launchAngle * 65536.0f / 360.0f + 0.5f);
  const float speed = mDamageRecord.launchSpeed;
  mVel = FVECTOR{0.0f, Vu0SinAngle16(angle) * speed, sign * Vu0CosAngle16(angle) * speed, 1.0f};
  mAccel = FVECTOR{0.0f, -kGroundGravity, 0.0f, 1.0f};
}

uint16_t CComEm000::GetYaw() const { return GetEnemyYaw(mpActor); }

void CComEm000::SetYaw(uint16_t yaw) { SetEnemyYaw(mpActor, yaw); }

// Without a creation record the id is -1, which matches neither the 16 to 19 range nor 25, so the
// general branches apply.
int32_t CComEm000::GetEnemyId() const { return mpCreateData != nullptr ? mpCreateData->EnemyID : -1; }
