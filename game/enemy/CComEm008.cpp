// The boss controller: set-up, the per-frame think and action switch, velocity integration and
// the hit reactions.
#include "game/enemy/CComEm008.h"

#include "game/enemy/CNonPlayer.h"
#include "game/enemy/EnemyBody.h"
#include "game/player/CPlayer.h"
#include "high/work/CWorkRate.h"

namespace {

// Frame-step rate that counts the hit-stop down.
constexpr int kHoldRate = 0;

// The counters and the interruptible flag the action switch stores for action n.
struct SActionFlags {
  // One number for two counters: ChangeAction copies it to both mActionCount1 and mActionCount2.
  int32_t count;
  int32_t interruptible;
};
// The first matching group wins. Action 28 gives {2, 1}, action 8 gives {0, 0}, and a number in
// neither list, such as 6, gives {0, 1}. A new action therefore counts as interruptible unless its
// number is added to the second test.
constexpr SActionFlags ActionFlags(int32_t n) {
  if (n >= 27 && n <= 29) return {2, 1};
  if ((n >= 2 && n <= 5) || (n >= 7 && n <= 10) || n == 12 || n == 13 || n == 20 || n == 21 || n == 34 ||
      n == 37 || (n >= 44 && n <= 49)) {
    return {0, 0};
  }
  return {0, 1};
}

bool InSet(int32_t n, std::initializer_list<int32_t> set) {
  for (int32_t v : set) {
    if (v == n) return true;
  }
  return false;
}

}  // namespace

// The enemy's own data; nothing in the record is read back by the boss.
const SAttackStatus kComEm008DeflectRecord{};

// The base set-up runs first; the stagger count is zeroed after it, so OnStagger counts from the
// start of this set-up.
void CComEm008::Init(const SEnemyCreateData* createData, const SComParam* param, INonPlayer* nonPlayer,
                     IActor* actor, void* jointWork, CCollisionMgr* collision, float* workSpeed) {
  CComEm000::Init(createData, param, nonPlayer, actor, jointWork, collision, workSpeed);
  mStaggerCount = 0;
}

// The order matters. mRate is refreshed first because IntegrateVelocity scales by it, and the
// action is updated before the think routine, which therefore sees this frame's result. An action
// that the think routine starts through ChangeAction gets its first update on the next call. The
// think routine also runs during hit-stop, since only UpdateAction returns early then.
void CComEm008::Think() {
  mRate = *mpWorkSpeed;
  UpdatePowerUp();
  UpdateAction();
  // The range test comes before the table is indexed. A number such as -1, or an empty slot such
  // as 5, simply runs no think routine.
  if (mThink >= 0 && mThink < THINK_SLOTS_008 && kThinkTable008[mThink] != nullptr) kThinkTable008[mThink](*this);
}

void CComEm008::UpdateAction() {
  // While hold time remains, both the ground following and the action's update are skipped. With
  // 3.0 left and a rate of 1.0, three calls are skipped and the fourth runs the action. The
  // remainder may end below 0, which counts as finished.
  if (mHoldTime > 0.0f) {
    mHoldTime -= gWorkRate.mRate[kHoldRate];
    return;
  }
  mpNonPlayer->FollowGround();
  // An action may have a start routine and no update, as action 14 does, so the pointer is tested
  // as well as the range.
  if (mAction >= 0 && mAction < ACTION_SLOTS_008 && kActionTable008[mAction].update != nullptr) {
    kActionTable008[mAction].update(*this);
  }
}

// Runs the exit reactions of the old action, stores the new number, loads its counters and flag,
// then calls its start routine. The exit tests need the old mAction, so they have to stay above
// the assignment. A number outside the table is still stored, but gets no counters and no start.
void CComEm008::ChangeAction(int32_t action) {
  // Only the old action is tested, so restarting 31 from 31 also takes this branch. From other
  // actions, reaction 2 is set with a vector of ones instead.
  if (mAction == 31) {
    React(-1);
  } else {
    const FVECTOR unit{1.0f, 1.0f, 1.0f, 1.0f};
    mpNonPlayer->SetReaction(2, &unit);
  }
  // Fires only when the change leaves the whole group: 38 to 41 stays inside and does nothing,
  // while 38 to 14 calls React(903). An action added to the group has to go into both lists.
  if (InSet(mAction, {13, 38, 41, 42, 43, 57}) && !InSet(action, {13, 38, 41, 42, 43, 57})) React(903);
  // The same exit rule for a second group: 2 to 3 is silent, 2 to 14 calls React(18).
  if (InSet(mAction, {2, 3, 19, 25, 50}) && !InSet(action, {2, 3, 19, 25, 50})) React(18);
  mAction = action;
  if (action < 0 || action >= ACTION_SLOTS_008) return;
  const SActionRoutines008& routines = kActionTable008[action];
  // An empty slot such as 36 becomes the current action but keeps the counters and the
  // interruptible flag of the action before it.
  if (routines.start == nullptr && routines.update == nullptr) return;
  const SActionFlags flags = ActionFlags(action);
  // The counters and the flag are set before the start routine is called, so that the routine sees
  // the new values and can replace them. Moving this below the call would overwrite what it chose.
  mActionCount1 = mActionCount2 = flags.count;
  mInterruptible = flags.interruptible;
  if (routines.start != nullptr) routines.start(*this);
}

// The displacement uses the velocity from before this step's acceleration. With velocity 10,
// acceleration -2 and mRate 0.5, the displacement is 5, the change is -1 and the velocity ends at
// 9. Only x, y and z are written; w keeps its value in all the vectors.
void CComEm008::IntegrateVelocity(FVECTOR* velocity, const FVECTOR* accel, FVECTOR* displacement,
                                  FVECTOR* velocityChange) {
  displacement->x = velocity->x * mRate;
  displacement->y = velocity->y * mRate;
  displacement->z = velocity->z * mRate;
  velocityChange->x = accel->x * mRate;
  velocityChange->y = accel->y * mRate;
  velocityChange->z = accel->z * mRate;
  velocity->x += velocityChange->x;
  velocity->y += velocityChange->y;
  velocity->z += velocityChange->z;
}

// ---- Reactions ----

void CComEm008::OnPlayerAttack(uint8_t kind, void*) {
  if (mState == COM_STATE_FINAL) return;
  // Answers only attack kind 0, and only with posture and air both 0. The pair think 14 and action
  // 14 is left to finish undisturbed.
  if ((mThink == 14 && mAction == 14) || mPosture != 0 || mAir != 0 || kind != 0) return;
  CPlayer* player = ComFirstPlayer();
  if (player == nullptr) return;
  // The target is set first, since the distance and angle calculated below are those of the
  // target.
  SetTargetPlayer();
  CalcTargetDist();
  // Exactly 400 is already too far, and the negated comparison also turns away a distance that is
  // not a number.
  if (!(mTargetDist < 400.0f)) return;
  CalcTargetAngle();
  // Sixteen-bit angles wrap at a full turn, so adding a quarter turn makes the sign bit tell front
  // from back. A target 0x3000 off the yaw gives 0x7000 and passes; one 0x5000 off gives 0x9000,
  // which is negative, and returns.
  if (static_cast<int16_t>(static_cast<uint16_t>(mTargetAngle - GetYaw() + 0x4000)) < 0) return;
  const uint16_t facing = static_cast<uint16_t>(mTargetAngle - static_cast<uint16_t>(player->mYaw));
  // One unsigned comparison tests both ends of a range: differences from 0x671C to 0x98E3 pass,
  // which is half a turn give or take about 35 degrees. A smaller difference wraps to a large
  // number: 0x6000 becomes 0xF8E4 and is rejected.
  if (static_cast<uint16_t>(facing - 0x671C) > 0x31C7) return;
  const int32_t think = SelectActionRow(0);
  // Row 13 means no answer was chosen; its think slot is empty, and the current action goes on.
  if (think != 13) SetAction(think);
}

// The final state is set last, and the test at the top then turns away later calls, so the gauge
// is not given again for the same defeat. With mAir at neither 0 nor 1 the action stays as it is,
// but the state still becomes final.
void CComEm008::OnDeath(const SAttackStatus* status, IActor*) {
  if (mState == COM_STATE_FINAL) return;
  GivePowerUpGauge();
  PowerUpEffect();
  if (status != nullptr) mDamageRecord = *status;
  if (mAir == 0) SetAction(COM_ACT_DEATH_GROUND);
  else if (mAir == 1) SetAction(COM_ACT_DEATH_AIR);
  mState = COM_STATE_FINAL;
}

void CComEm008::OnDamageMode0(const SAttackStatus* status, IActor* attacker) { OnDamageMode1(status, attacker); }

// Only a hit with mAir 0 picks a new action here, by mHitClass: 1 keeps the current one, 4 and 5
// take the two down hits, and other classes choose by side. Whichever way this goes, OnReaction
// runs at the end. The record is stored before the action changes.
void CComEm008::OnDamageMode1(const SAttackStatus* status, IActor* attacker) {
  if (mState == COM_STATE_FINAL) return;
  if (status != nullptr) mDamageRecord = *status;
  if (mAir == 0) {
    switch (mHitClass) {
      case 1: break;
      case 4: SetAction(COM_ACT_DOWN_HIT); break;
      case 5: SetAction(COM_ACT_DOWN_HIT2); break;
      default:
        // Without an attacker the side is judged from the last target.
        if (attacker != nullptr) mTargetPos = attacker->mPos;
        CalcTargetAngle();
        // Think 0 is for a hit from the front, 1 for one from behind. A target straight ahead
        // gives 0x4000, which is positive, so 0; one directly behind gives 0xC000, which is
        // negative, so 1. A sum of exactly 0 counts as behind here, whereas OnPlayerAttack lets it
        // pass as front.
        SetAction(static_cast<int16_t>(static_cast<uint16_t>(mTargetAngle - GetYaw() + 0x4000)) > 0 ? 0 : 1);
        break;
    }
  }
  OnReaction(status, attacker);
}

void CComEm008::OnDamageMode2(const SAttackStatus* status, IActor* attacker) {
  if (mState == COM_STATE_FINAL) return;
  if (status != nullptr) {
    // Half the damage of a type 1 hit is added to the attack desire: a hit of 30 raises it by 15.
    if (status->hitType == 1) mAttackDesire += status->damage * 0.5f;
    mDamageRecord = *status;
  }
  // Only posture 1 switches to the guard hit; in other postures the current action continues.
  if (mPosture == 1) SetAction(COM_ACT_GUARD_HIT);
  OnReaction(status, attacker);
  // Read after SetAction and OnReaction, so if either of them changes the action, the swing
  // follows the new action's flag. A flag other than 0 or 1 starts no swing.
  if (mInterruptible == 0) mpNonPlayer->StartHitSwing(0);
  else if (mInterruptible == 1) mpNonPlayer->StartHitSwing(1);
}

void CComEm008::OnStagger(const SAttackStatus* status, IActor* source) {
  if (mState == COM_STATE_FINAL) return;
  if (source != nullptr) {
    // The source gets its feedback even without a status; the damage passed is then 0.
    source->HitFeedback(&kComEm008DeflectRecord, status != nullptr ? status->damage : 0.0f, 1.0f, 1.0f, 0);
  }
  if (status != nullptr) mDamageRecord = *status;
  ++mStaggerCount;
  // The count is raised before the test, so with a limit of L the first L - 1 staggers after a
  // reset choose think 54, which runs action 66, and the next one chooses COM_ACT_STAGGER. The
  // unsigned cast makes a negative count compare as a very large one.
  SetAction(static_cast<uint32_t>(mStaggerCount) < STAGGER_COUNTER_LIMIT ? 54 : COM_ACT_STAGGER);
  OnReaction(status, source);
}

// Differs from OnDamageMode2 in two ways: the guard hit is chosen whatever the posture, and no hit
// swing is started. The attack desire grows by the same half of a type 1 hit's damage.
void CComEm008::OnSpecialHit(const SAttackStatus* status, IActor* source) {
  if (mState == COM_STATE_FINAL) return;
  if (status != nullptr) {
    if (status->hitType == 1) mAttackDesire += status->damage * 0.5f;
    mDamageRecord = *status;
  }
  SetAction(COM_ACT_GUARD_HIT);
  OnReaction(status, source);
}

// ---- Routine tables ----

constexpr CComEm008::Routine008 CComEm008::kThinkTable008[THINK_SLOTS_008] = {
    &Run<&CComEm008::ThinkHitFront>,                  // 0
    &Run<&CComEm008::ThinkHitBack>,                   // 1
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,  // 2-9
    &Run<&CComEm008::ThinkRun<9>>,                    // 10
    &Run<&CComEm008::ThinkRun<10>>,                   // 11
    nullptr, nullptr,                           // 12, 13
    &Run<&CComEm008::ThinkRun<13, 22>>,               // 14
    &Run<&CComEm008::ThinkGuard>,                     // 15
    &Run<&CComEm008::ThinkGuardHit>,                  // 16
    &Run<&CComEm008::ThinkStaggered>,                 // 17
    &Run<&CComEm008::ThinkRun<48>>,                   // 18
    &Run<&CComEm008::ThinkRun<49>>,                   // 19
    &Run<&CComEm008::ThinkRunStay<26>>,               // 20
    &Run<&CComEm008::ThinkRunStay<34>>,               // 21
    &Run<&CComEm008::ThinkStand>,                     // 22
    &Run<&CComEm008::ThinkDecide>,                    // 23
    &Run<&CComEm008::ThinkWatch008>,                  // 24
    nullptr, nullptr,                           // 25, 26
    &Run<&CComEm008::ThinkRun<16>>,                   // 27
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,  // 28-39
    &Run<&CComEm008::ThinkRun<35>>,                   // 40
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr,                                    // 41-53
    &Run<&CComEm008::ThinkRun<66>>,                   // 54
    nullptr,                                    // 55
    &Run<&CComEm008::ThinkCombo56>,                   // 56
    &Run<&CComEm008::ThinkRun<71>>,                   // 57
    nullptr, nullptr,                           // 58, 59
    &Run<&CComEm008::ThinkCombo60>,                   // 60
    &Run<&CComEm008::ThinkCombo61>,                   // 61
    nullptr, nullptr, nullptr, nullptr, nullptr,  // 62-66
    &Run<&CComEm008::ThinkCombo67>,                   // 67
    &Run<&CComEm008::ThinkCombo68>,                   // 68
    &Run<&CComEm008::ThinkCombo69>,                   // 69
};

// Actions no think state of the boss requests keep the siblings' routines at the same numbers.
constexpr CComEm008::SActionRoutines008 CComEm008::kActionTable008[ACTION_SLOTS_008] = {
    {&Run<&CComEm008::StartFlinch>, &Run<&CComEm008::UpdateFlinchFront>},                // 0
    {&Run<&CComEm008::StartFlinch>, &Run<&CComEm008::UpdateFlinchBack>},                 // 1
    {&Run<&CComEm008::StartBlowBack>, &Run<&CComEm008::UpdateBlowBack006>},              // 2
    {&Run<&CComEm008::StartBlowForward>, &Run<&CComEm008::UpdateBlowForward006>},        // 3
    {&Run<&CComEm008::StartKnockDown006>, &Run<&CComEm008::UpdateKnockDown>},            // 4
    {&Run<&CComEm008::StartSlam>, &Run<&CComEm008::UpdateSlam006>},                      // 5
    {&Run<&CComEm008::StartHitVariant>, &Run<&CComEm008::UpdateEndNormal>},              // 6
    {&Run<&CComEm008::StartThrowUp>, &Run<&CComEm008::UpdateThrowUp006>},                // 7
    {&Run<&CComEm008::StartAirHang006>, &Run<&CComEm008::UpdateAirHang006>},             // 8
    {&Run<&CComEm008::StartKnockDownFront>, &Run<&CComEm008::UpdateGetUp>},              // 9
    {&Run<&CComEm008::StartKnockDownBack>, &Run<&CComEm008::UpdateDownBack>},            // 10
    {&Run<&CComEm008::StartDownVariant>, &Run<&CComEm008::UpdateDownVariant>},           // 11
    {&Run<&CComEm008::StartAirStun>, &Run<&CComEm008::UpdateAirStun>},                   // 12
    {&Run<&CComEm008::StartAppear008>, &Run<&CComEm008::UpdateAppear008>},               // 13
    {&Run<&CComEm008::StartStand>, nullptr},                                       // 14
    {&Run<&CComEm008::StartApproach>, &Run<&CComEm008::UpdateApproach>},                 // 15
    {&Run<&CComEm008::StartCloseAttack>, &Run<&CComEm008::UpdateCloseAttack>},           // 16
    {&Run<&CComEm008::StartMotionA48>, &Run<&CComEm008::UpdateAttackTurn2>},             // 17
    {&Run<&CComEm008::StartMotionA49>, &Run<&CComEm008::UpdateAttackTurn9>},             // 18
    {&Run<&CComEm008::StartMotionA75>, &Run<&CComEm008::UpdateAttack19>},                // 19
    {&Run<&CComEm008::StartMotionA70Attack>, &Run<&CComEm008::UpdateLeapAttack>},        // 20
    {&Run<&CComEm008::StartTurnMotionA55>, &Run<&CComEm008::UpdateLeap>},                // 21
    {&Run<&CComEm008::StartMotionA8>, &Run<&CComEm008::UpdateAttackTurn15>},             // 22
    {&Run<&CComEm008::StartMotionA9>, &Run<&CComEm008::UpdateAttackTurn15>},             // 23
    {&Run<&CComEm008::StartMotionA10>, &Run<&CComEm008::UpdateAttack24>},                // 24
    {&Run<&CComEm008::StartMotionA75Hit>, &Run<&CComEm008::UpdateAttack25>},             // 25
    {&Run<&CComEm008::StartGroundDeath008>, &Run<&CComEm008::UpdateHoldPose>},           // 26
    {&Run<&CComEm008::StartGuard>, &Run<&CComEm008::UpdateGuard>},                       // 27
    {&Run<&CComEm008::StartGuardHit008>, &Run<&CComEm008::UpdateGuardHit>},              // 28
    {&Run<&CComEm008::StartGuardEnd>, &Run<&CComEm008::UpdateGuardEnd>},                 // 29
    {&Run<&CComEm008::StartStagger008>, &Run<&CComEm008::UpdateFlinchBack>},             // 30
    {&Run<&CComEm008::StartSwell>, &Run<&CComEm008::UpdateSwell>},                       // 31
    {&Run<&CComEm008::StartMotionA53>, &Run<&CComEm008::UpdateApproach>},                // 32
    {&Run<&CComEm008::StartBurst>, &Run<&CComEm008::UpdateBurst>},                       // 33
    {&Run<&CComEm008::StartAirDeath008>, &Run<&CComEm008::UpdateAirDeath>},              // 34
    {&Run<&CComEm008::StartMotionA38A39>, &Run<&CComEm008::UpdateSlowTurn>},             // 35
    {nullptr, nullptr},                                                      // 36
    {&Run<&CComEm008::StartHop>, &Run<&CComEm008::UpdateHop>},                           // 37
    {&Run<&CComEm008::StartMotionA46Step>, &Run<&CComEm008::UpdateTeleport300>},         // 38
    {&Run<&CComEm008::StartTurnToPlayer>, &Run<&CComEm008::UpdateTurnToPlayer>},         // 39
    {&Run<&CComEm008::StartMotionA46>, &Run<&CComEm008::UpdateMotionEnd>},               // 40
    {&Run<&CComEm008::StartMotionA68Step>, &Run<&CComEm008::UpdateTeleport900>},         // 41
    {&Run<&CComEm008::StartMotionA68Step>, &Run<&CComEm008::UpdateTeleport600>},         // 42
    {&Run<&CComEm008::StartMotionA68Step>, &Run<&CComEm008::UpdateTeleport300>},         // 43
    {&Run<&CComEm008::StartLieFaceUp>, &Run<&CComEm008::UpdateWaitMotionB21>},           // 44
    {&Run<&CComEm008::StartWaitMotionA63>, &Run<&CComEm008::UpdateWaitMotionB20>},       // 45
    {&Run<&CComEm008::StartMotionA64>, &Run<&CComEm008::UpdateMotionEnd>},               // 46
    {&Run<&CComEm008::StartMotionA65>, &Run<&CComEm008::UpdateMotionEnd>},               // 47
    {&Run<&CComEm008::StartHeld008>, &Run<&CComEm008::UpdateHeld008>},                   // 48
    {&Run<&CComEm008::StartHeldBack008>, &Run<&CComEm008::UpdateHeldBack008>},           // 49
    {&Run<&CComEm008::StartStaggerLeap>, &Run<&CComEm008::UpdateStagger006>},            // 50
    {&Run<&CComEm008::StartSpawnTurn>, &Run<&CComEm008::UpdateSpawnTurn>},               // 51
    {&Run<&CComEm008::StartTeleportLate>, &Run<&CComEm008::UpdateTeleportLate>},         // 52
    {&Run<&CComEm008::StartMotionA68>, &Run<&CComEm008::UpdateMotionEnd>},               // 53
    {&Run<&CComEm008::StartMotionA69>, &Run<&CComEm008::UpdateMotionEnd>},               // 54
    {&Run<&CComEm008::StartMotionA70>, &Run<&CComEm008::UpdateMotionEnd>},               // 55
    {&Run<&CComEm008::StartMotionA71>, &Run<&CComEm008::UpdateMotionEnd>},               // 56
    {&Run<&CComEm008::StartMotionA66>, &Run<&CComEm008::UpdateTeleportReentry>},         // 57
    {&Run<&CComEm008::StartMotionA85>, &Run<&CComEm008::UpdateMotionEnd>},               // 58
    {&Run<&CComEm008::StartMotionA86>, &Run<&CComEm008::UpdateMotionEnd>},               // 59
    {nullptr, nullptr}, {nullptr, nullptr}, {nullptr, nullptr},              // 60-62
    {nullptr, nullptr}, {nullptr, nullptr}, {nullptr, nullptr},              // 63-65
    {&Run<&CComEm008::StartStaggerCounter>, &Run<&CComEm008::UpdateStaggerCounter>},     // 66
    {&Run<&CComEm008::StartMotionA102>, &Run<&CComEm008::UpdateMotionA102>},             // 67
    {nullptr, nullptr},                                                      // 68
    {&Run<&CComEm008::StartStrikeBeside>, &Run<&CComEm008::UpdateStrikeBeside>},         // 69
    {&Run<&CComEm008::StartStrikeAbove>, &Run<&CComEm008::UpdateStrikeAbove>},           // 70
    {&Run<&CComEm008::StartVanish>, &Run<&CComEm008::UpdateVanish>},                     // 71
    {&Run<&CComEm008::StartPrelude>, &Run<&CComEm008::UpdatePrelude>},                   // 72
    {&Run<&CComEm008::StartVanish>, &Run<&CComEm008::UpdateReturn>},                     // 73
};
