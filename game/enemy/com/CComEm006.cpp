// The swelling enemy's controller: set-up, the per-frame think, the body move, the action switch,
// the reactions it overrides and its think routines.
#include "game/enemy/com/CComEm006.h"

#include "game/enemy/CFactoryEnemy.h"
#include "game/enemy/CNonPlayer.h"
#include "game/enemy/EmSub.h"
#include "game/enemy/EnemyBody.h"
#include "mw/MSE/MseGrm.h"

namespace {

// Steers an enemy with two tables: Think advances the current action and then runs the routine of
// the current think state, while MoveBody separately turns the stored move into a change of
// position. Many think states just play one action through ThinkPlay, and the two numberings
// differ: state 32 plays action 21. The damage, stagger and death reactions start no action
// themselves but record a think state with SetAction. ChangeAction cleans up after the old action,
// stores the new number and sets mInterruptible, which the reactions later read to choose their
// response.
constexpr float kGravity = 0.54f;

}  // namespace

void CComEm006::Init(const SEnemyCreateData* createData, const SComParam* param, INonPlayer* nonPlayer,
                     IActor* actor, void* jointWork, CCollisionMgr* collision, float* workSpeed) {
  CComEm000::Init(createData, param, nonPlayer, actor, jointWork, collision, workSpeed);
  // Sent after the base set-up, once the controller has its pointers. Without creation data, or
  // with another value in Param[1], reaction 2005 is left out.
  if (createData != nullptr && createData->Param[1] == 1) React(2005);
}

void CComEm006::Think() {
  // MoveBody scales gravity by this stored value too, so it works with the rate of the latest
  // Think.
  mRate = *mpWorkSpeed;
  UpdatePowerUp();
  UpdateAction();
  // The table starts at state 0, so mThink is the index without an offset. A state with an empty
  // slot, such as 13 or 20, decides nothing: the current action goes on updating until another
  // state is set.
  if (mThink < 0 || mThink >= THINK_SLOTS_006) return;
  if (const Routine006 routine = kThinkTable006[mThink]; routine != nullptr) (this->*routine)();
}

void CComEm006::MoveBody() {
  // A hold freezes the body altogether. Gravity does not build up either, so the fall later
  // resumes with the value it had.
  if (mHoldTime > 0.0f) return;
  FVECTOR& move = EnemyMove(mpActor);
  if (mAir == 0) {
    // A reference into the actor's acceleration, so the fall carries over between frames. With no
    // push and rate 1 it goes from 0 to -0.54 and then -1.08. At rate 0.5 the first frame gives
    // -0.27 and adds only -0.135 to move.y, because the rate scales both the growth and the step.
    float& fall = EnemyAccel(mpActor).y;
    fall += -kGravity * mRate;
    fall += mpNonPlayer->mPushBackOffset.y;
    // An upward push can cancel the fall but not turn it into a rise: -0.54 plus a push of 2 gives
    // 1.46, which is cut to 0.
    if (fall > 0.0f) fall = 0.0f;
    move.y += fall * mRate;
  }
  // The move is kept relative to the way the body faces, so a copy is rotated. Rotating the stored
  // vector itself would add the yaw again on later frames.
  FVECTOR local{move.x, move.y, move.z, 1.0f};
  FVECTOR world{};
  // The yaw counts 65536 to a full turn and is converted to radians here: 16384 becomes about
  // 1.5708, a quarter turn.
  EmSubRotateVecY(&world, static_cast<float>(GetYaw()) * 6.2831855f / 65536.0f, &local);
  // Added without the rate, so x and z must already be sized for one frame when they are written
  // into the move.
  mpActor->mPos.x += world.x;
  mpActor->mPos.y += world.y;
  mpActor->mPos.z += world.z;
}

void CComEm006::UpdateAction() {
  // A false result skips the action's update for this frame; the think routine still runs
  // afterwards.
  if (!StepHoldAndGround()) return;
  if (mAction < 0 || mAction >= ACTION_SLOTS_006) return;
  if (const Routine006 routine = kActionTable006[mAction].update; routine != nullptr) (this->*routine)();
}

void CComEm006::LeaveAction006(int32_t action) {
  // mAction is still the action being left, while the parameter is the one to come, so this has to
  // run before ChangeAction stores the new number. Action 31, the swelling, is ended with
  // React(-1); other actions set reaction 2 with a vector of ones.
  if (mAction == 31) {
    React(-1);
  } else {
    const FVECTOR unit{1.0f, 1.0f, 1.0f, 1.0f};
    mpNonPlayer->SetReaction(2, &unit);
  }
  LeaveActionGroups(action);
}

void CComEm006::SetActionFlags006(int32_t action, int32_t guardCount) {
  // The defaults fit most ground actions, and the branches change one value each. With a
  // guardCount of 1, action 28 gets counters of 1 and stays interruptible, action 20 gets counters
  // of 0 and is not interruptible, and action 15 keeps both defaults.
  int32_t count = 0;
  int32_t interruptible = 1;
  if (action >= 27 && action <= 29) {
    count = guardCount;
  } else if ((action >= 2 && action <= 5) || (action >= 7 && action <= 10) || action == 12 || action == 13 ||
             action == 20 || action == 21 || action == 34 || action == 37 || (action >= 44 && action <= 49)) {
    // OnDamageMode2 and OnDeath read this flag, so adding an action to the list above also changes
    // which hit swing and which death state follow a hit during it.
    interruptible = 0;
  }
  mActionCount1 = mActionCount2 = count;
  mInterruptible = interruptible;
}

void CComEm006::ChangeAction(int32_t action) {
  LeaveAction006(action);
  mAction = action;
  if (action < 0 || action >= ACTION_SLOTS_006) return;
  const SActionRoutines006& routines = kActionTable006[action];
  // An empty slot such as 36 becomes the current action but keeps the counters and mInterruptible
  // of the action before it. Slot 14 has a start routine alone and gets past this test.
  if (routines.start == nullptr && routines.update == nullptr) return;
  // Set before the start routine runs, so that the routine can still overrule the values.
  SetActionFlags006(action, 1);
  if (const Routine006 routine = routines.start; routine != nullptr) (this->*routine)();
}

// ---- Reactions ----

void CComEm006::OnDeath(const SAttackStatus* status, IActor*) {
  if (mState == COM_STATE_FINAL) return;
  GivePowerUpGauge();
  // Called unqualified, so the effect and sound are the ones this class defines below.
  PowerUpEffect();
  if (status != nullptr) mDamageRecord = *status;
  if (mAir == 1) {
    SetAction(71);
  } else if (mAir == 0) {
    // With a null status the choice rests on the record of an earlier hit. A type 0 hit with
    // reaction 3 leads to state 70 and with another reaction to 72; a type 1 hit leads to 70 if
    // the action was interruptible and to 72 if not. States 70 and 72 play actions 76 and 78.
    if (mDamageRecord.hitType == 0) {
      if (static_cast<int8_t>(mDamageRecord.enemyReaction) == 3) SetAction(70);
      else if (mInterruptible == 0 || mInterruptible == 1) SetAction(72);
    } else if (mDamageRecord.hitType == 1) {
      if (mInterruptible == 0) SetAction(72);
      else if (mInterruptible == 1) SetAction(70);
    }
  }
  // From here on, further death, damage and stagger calls return at their first test, so the
  // chosen death state is not replaced by them.
  mState = COM_STATE_FINAL;
}

void CComEm006::OnDamageMode2(const SAttackStatus* status, IActor*) {
  if (mState == COM_STATE_FINAL) return;
  if (status != nullptr) mDamageRecord = *status;
  if (mPosture == 1) SetAction(COM_ACT_GUARD_HIT);
  // Comes after the guard test on purpose of order: SetAction only records the next state, so when
  // both tests hold the air state wins over the guard hit.
  if (mAir == 1 && (mHitClass < 0 || mHitClass > 1)) SetAction(COM_ACT_AIR_HANG);
  // The swing number follows mInterruptible, which ChangeAction set for the action now playing;
  // with a value other than 0 or 1 no swing starts.
  if (mInterruptible == 0) mpNonPlayer->StartHitSwing(0);
  else if (mInterruptible == 1) mpNonPlayer->StartHitSwing(1);
}

void CComEm006::OnStagger(const SAttackStatus* status, IActor* source) {
  if (mState == COM_STATE_FINAL) return;
  if (status != nullptr) mDamageRecord = *status;
  // State 50 plays the action of the same number. The damage record and the state are both in
  // place before OnReaction runs, which receives the status as it came, null included.
  SetAction(50);
  OnReaction(status, source);
}

void CComEm006::BeginPowerUp() { React(5000); }

void CComEm006::EndPowerUp() {
  // The counterpart of reaction 5000 in BeginPowerUp. The end also plays a sound at the actor's
  // position, while the beginning plays none from here.
  React(5001);
  gMseGrm.PlaySe3d(0, 90, mpActor->mPos, 0, 0, 0);
}

void CComEm006::PowerUpEffect() {
  React(5002);
  gMseGrm.PlaySe3d(0, 92, mpActor->mPos, 0, 0, 0);
}

// ---- Think routines ----

void CComEm006::ThinkDecide() { SetAction(24); }

void CComEm006::ThinkApproach006() {
  // The first pass only starts action 15 and returns, so the tests below first run on a later
  // frame, after that action has had a chance to update.
  if (mThinkStep[0] == 0) {
    ChangeAction(15);
    mThinkStep[0] = 1;
    return;
  }
  // Each SetAction only records the next state: a later step of this frame overrides it.
  UpdateAttackDesire();
  // State 32 plays action 21. Testing for 21 keeps continued wall contact from asking for it again
  // while it runs.
  if (mpNonPlayer->IsWallHit() && GetAction() != 21) SetAction(32);
  // Some other action has taken over, so the approach is given up; state 23 does nothing but pass
  // on to 24.
  if (GetAction() != 15 && GetAction() != 21) SetAction(23);
  if (CheckPowerUpTrigger()) {
    // The power-up outranks the rest: state 40 replaces a 32 or 23 recorded above, and the return
    // keeps an attack from replacing it in turn.
    SetAction(40);
    return;
  }
  // Reached only without a power-up. A state requested by the attack replaces the wall or exit
  // state recorded earlier in the frame.
  if (IsAttackReady()) TryAttack(3.0f);
}

// ---- Routine tables ----

constexpr CComEm006::Routine006 CComEm006::kThinkTable006[THINK_SLOTS_006] = {
    &CComEm006::ThinkPlay<0>,       // 0
    &CComEm006::ThinkPlay<1>,       // 1
    &CComEm006::ThinkPlay<2>,       // 2
    &CComEm006::ThinkPlay<3>,       // 3
    &CComEm006::ThinkPlay<4>,       // 4
    &CComEm006::ThinkPlay<5>,       // 5
    nullptr,                       // 6
    &CComEm006::ThinkPlay<7>,       // 7
    &CComEm006::ThinkPlay<8>,       // 8
    &CComEm006::ThinkPlay<12>,      // 9
    &CComEm006::ThinkPlay<9>,       // 10
    &CComEm006::ThinkPlay<10>,      // 11
    &CComEm006::ThinkPlay<11>,      // 12
    nullptr,                       // 13
    &CComEm006::ThinkAppear,       // 14
    &CComEm006::ThinkGuard,        // 15
    &CComEm006::ThinkGuardHit,     // 16
    nullptr,                       // 17
    &CComEm006::ThinkPlay<48>,      // 18
    &CComEm006::ThinkPlay<49>,      // 19
    nullptr, nullptr,              // 20, 21
    &CComEm006::ThinkStand,        // 22
    &CComEm006::ThinkDecide,       // 23
    &CComEm006::ThinkApproach006,  // 24
    nullptr, nullptr,              // 25, 26
    &CComEm006::ThinkPlay<16>,      // 27
    &CComEm006::ThinkPlay<17>,      // 28
    nullptr, nullptr, nullptr,     // 29-31
    &CComEm006::ThinkPlay<21>,      // 32
    &CComEm006::ThinkPlay<22>,      // 33
    &CComEm006::ThinkPlay<23>,      // 34
    nullptr, nullptr, nullptr, nullptr, nullptr,  // 35-39
    &CComEm006::ThinkPlay<35>,      // 40
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,  // 41-49
    &CComEm006::ThinkPlay<50>,      // 50
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,  // 51-57
    &CComEm006::ThinkPlay<74>,      // 58
    &CComEm006::ThinkPlay<75>,      // 59
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,  // 60-69
    &CComEm006::ThinkPlayStay<76>,  // 70
    &CComEm006::ThinkPlayStay<77>,  // 71
    &CComEm006::ThinkPlayStay<78>,  // 72
};

// Actions no think state of this enemy requests keep the sibling routines at the same numbers.
constexpr CComEm006::SActionRoutines006 CComEm006::kActionTable006[ACTION_SLOTS_006] = {
    {&CComEm006::StartHitFront, &CComEm006::UpdateHitFront},              // 0
    {&CComEm006::StartHitBack, &CComEm006::UpdateTurnRecover},            // 1
    {&CComEm006::StartBlowBack, &CComEm006::UpdateBlowBack006},           // 2
    {&CComEm006::StartBlowForward, &CComEm006::UpdateBlowForward006},     // 3
    {&CComEm006::StartKnockDown, &CComEm006::UpdateKnockDown},            // 4
    {&CComEm006::StartSlam, &CComEm006::UpdateSlam},                      // 5
    {&CComEm006::StartHitVariant, &CComEm006::UpdateEndNormal},           // 6
    {&CComEm006::StartThrowUp, &CComEm006::UpdateThrowUp006},             // 7
    {&CComEm006::StartAirHang006, &CComEm006::UpdateAirHang006},          // 8
    {&CComEm006::StartKnockDownFront, &CComEm006::UpdateGetUp},           // 9
    {&CComEm006::StartKnockDownBack, &CComEm006::UpdateDownBack},         // 10
    {&CComEm006::StartDownVariant, &CComEm006::UpdateDownVariant},        // 11
    {&CComEm006::StartAirStun, &CComEm006::UpdateAirStun},                // 12
    {&CComEm006::StartAppear006, &CComEm006::UpdateAppear006},            // 13
    {&CComEm006::StartStand, nullptr},                                    // 14
    {&CComEm006::StartApproach006, &CComEm006::UpdateApproach},           // 15
    {&CComEm006::StartMotionA47, &CComEm006::UpdateAttackTurn4},          // 16
    {&CComEm006::StartMotionA48, &CComEm006::UpdateAttackTurn2},          // 17
    {&CComEm006::StartMotionA49, &CComEm006::UpdateAttackTurn9},          // 18
    {&CComEm006::StartMotionA75, &CComEm006::UpdateAttack19},             // 19
    {&CComEm006::StartMotionA70Attack, &CComEm006::UpdateLeapAttack},     // 20
    {&CComEm006::StartTurnMotionA55, &CComEm006::UpdateLeap},             // 21
    {&CComEm006::StartMotionA8, &CComEm006::UpdateAttackTurn15},          // 22
    {&CComEm006::StartMotionA9, &CComEm006::UpdateAttackTurn15},          // 23
    {&CComEm006::StartMotionA10, &CComEm006::UpdateAttack24},             // 24
    {&CComEm006::StartMotionA75Hit, &CComEm006::UpdateAttack25},          // 25
    {&CComEm006::StartGroundDeath, &CComEm006::UpdateHoldPose},           // 26
    {&CComEm006::StartGuard, &CComEm006::UpdateGuard},                    // 27
    {&CComEm006::StartGuardHit006, &CComEm006::UpdateGuardHit},           // 28
    {&CComEm006::StartGuardEnd, &CComEm006::UpdateGuardEnd},              // 29
    {&CComEm006::StartMotionA14, &CComEm006::UpdateGuardEnd},             // 30
    {&CComEm006::StartSwell, &CComEm006::UpdateSwell},                    // 31
    {&CComEm006::StartMotionA53, &CComEm006::UpdateApproach},             // 32
    {&CComEm006::StartBurst, &CComEm006::UpdateBurst},                    // 33
    {&CComEm006::StartAirDeath, &CComEm006::UpdateAirDeath},              // 34
    {&CComEm006::StartMotionA38A39, &CComEm006::UpdateSlowTurn},          // 35
    {nullptr, nullptr},                                                   // 36
    {&CComEm006::StartHop, &CComEm006::UpdateHop},                        // 37
    {&CComEm006::StartMotionA46Step, &CComEm006::UpdateTeleport300},      // 38
    {&CComEm006::StartTurnToPlayer, &CComEm006::UpdateTurnToPlayer},      // 39
    {&CComEm006::StartMotionA46, &CComEm006::UpdateMotionEnd},            // 40
    {&CComEm006::StartMotionA68Step, &CComEm006::UpdateTeleport900},      // 41
    {&CComEm006::StartMotionA68Step, &CComEm006::UpdateTeleport600},      // 42
    {&CComEm006::StartMotionA68Step, &CComEm006::UpdateTeleport300},      // 43
    {&CComEm006::StartLieFaceUp, &CComEm006::UpdateWaitMotionB21},        // 44
    {&CComEm006::StartWaitMotionA63, &CComEm006::UpdateWaitMotionB20},    // 45
    {&CComEm006::StartMotionA64, &CComEm006::UpdateMotionEnd},            // 46
    {&CComEm006::StartMotionA65, &CComEm006::UpdateMotionEnd},            // 47
    {&CComEm006::StartHeldFront, &CComEm006::UpdateHeld},                 // 48
    {&CComEm006::StartHeldBack, &CComEm006::UpdateHeldBack},              // 49
    {&CComEm006::StartStaggerLeap, &CComEm006::UpdateStagger006},         // 50
    {&CComEm006::StartSpawnTurn, &CComEm006::UpdateSpawnTurn},            // 51
    {&CComEm006::StartTeleportLate, &CComEm006::UpdateTeleportLate},      // 52
    {&CComEm006::StartMotionA68, &CComEm006::UpdateMotionEnd},            // 53
    {&CComEm006::StartMotionA69, &CComEm006::UpdateMotionEnd},            // 54
    {&CComEm006::StartMotionA70, &CComEm006::UpdateMotionEnd},            // 55
    {&CComEm006::StartMotionA71, &CComEm006::UpdateMotionEnd},            // 56
    {&CComEm006::StartMotionA66, &CComEm006::UpdateTeleportReentry},      // 57
    {&CComEm006::StartMotionA85, &CComEm006::UpdateMotionEnd},            // 58
    {&CComEm006::StartMotionA86, &CComEm006::UpdateMotionEnd},            // 59
    {nullptr, nullptr}, {nullptr, nullptr}, {nullptr, nullptr}, {nullptr, nullptr}, {nullptr, nullptr},  // 60-64
    {nullptr, nullptr}, {nullptr, nullptr}, {nullptr, nullptr}, {nullptr, nullptr}, {nullptr, nullptr},  // 65-69
    {nullptr, nullptr}, {nullptr, nullptr}, {nullptr, nullptr}, {nullptr, nullptr},                      // 70-73
    {&CComEm006::StartMotionA102, &CComEm006::UpdateMotionA102},          // 74
    {&CComEm006::StartTeleportStrike, &CComEm006::UpdateTeleportStrike},  // 75
    {&CComEm006::StartDeathStand, &CComEm006::UpdateDeath76},             // 76
    {&CComEm006::StartDeathFall, &CComEm006::UpdateDeath77},              // 77
    {&CComEm006::StartDeathLaunch, &CComEm006::UpdateDeathLaunch006},     // 78
};
