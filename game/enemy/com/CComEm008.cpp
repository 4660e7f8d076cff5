// The boss controller: set-up, the per-frame think and action switch, velocity integration and
// the hit reactions.
#include "game/enemy/com/CComEm008.h"

#include "game/enemy/CNonPlayer.h"
#include "game/enemy/EnemyBody.h"
#include "game/player/CPlayer.h"

// The enemy's own data; nothing in the record is read back by the boss.
const SAttackStatus kComEm008DeflectRecord{};

void CComEm008::Init(const SEnemyCreateData* createData, const SComParam* param, INonPlayer* nonPlayer,
                     IActor* actor, void* jointWork, CCollisionMgr* collision, float* workSpeed) {
  // Calls the simple controller's Init directly, not the one CComEm006 declares, and adds only the
  // boss's own counter afterwards.
  CComEm000::Init(createData, param, nonPlayer, actor, jointWork, collision, workSpeed);
  mStaggerCount = 0;
}

void CComEm008::Think() {
  // Read first, because the integration and the timers of the steps below scale by mRate. A change
  // of the work speed therefore takes effect from the next Think on.
  mRate = *mpWorkSpeed;
  UpdatePowerUp();
  // The action runs before the think routine, so a think routine that waits for its action sees an
  // action that ended in this same frame.
  UpdateAction();
  // Both tables are guarded the same way: a number outside the range or an empty entry means
  // nothing to run. The range test has to come before the indexing, as mThink can be negative.
  if (mThink < 0 || mThink >= THINK_SLOTS_008) return;
  if (const Routine008 routine = kThinkTable008[mThink]; routine != nullptr) (this->*routine)();
}

void CComEm008::UpdateAction() {
  // When this returns false the action stands still for the frame, but Think goes on to the think
  // routine all the same.
  if (!StepHoldAndGround()) return;
  if (mAction < 0 || mAction >= ACTION_SLOTS_008) return;
  if (const Routine008 routine = kActionTable008[mAction].update; routine != nullptr) (this->*routine)();
}

void CComEm008::ChangeAction(int32_t action) {
  // Has to run while mAction still names the action being left, since the leaving reactions depend
  // on the old action as well as on the new one.
  LeaveAction006(action);
  // Stored even when the number is outside the table. UpdateAction then finds nothing to run, and
  // the old action no longer continues.
  mAction = action;
  if (action < 0 || action >= ACTION_SLOTS_008) return;
  const SActionRoutines008& routines = kActionTable008[action];
  // An entry with neither routine, such as 36 or 68, becomes the current action without touching
  // the counters and the interruptible flag.
  if (routines.start == nullptr && routines.update == nullptr) return;
  // Stored before the start routine, so whatever that routine sets itself has the last word. The 2
  // is the count given to the guard actions 27 to 29; other actions get 0.
  SetActionFlags006(action, 2);
  if (const Routine008 routine = routines.start; routine != nullptr) (this->*routine)();
}

void CComEm008::IntegrateVelocity(FVECTOR* velocity, const FVECTOR* accel, FVECTOR* displacement,
                                  FVECTOR* velocityChange) {
  // The displacement uses the velocity from before this frame's acceleration. With y speed 18,
  // acceleration -1.5 and rate 1, the body moves 18 and keeps 16.5; at rate 0.5 it moves 9 and
  // keeps 17.25. Swapping the two halves would shorten each rise. The w components are left as
  // they are.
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
  // Guarding is considered only on the ground, in posture 0 and for attacks of kind 0. Think 14
  // together with action 14 is excluded as well; either of them alone is not.
  if ((mThink == 14 && mAction == 14) || mPosture != 0 || mAir != 0 || kind != 0) return;
  CPlayer* player = ComFirstPlayer();
  if (player == nullptr) return;
  // The target has to be set before the distance and the angle are computed, as both are then read
  // from the member fields.
  SetTargetPlayer();
  CalcTargetDist();
  // Exactly 400 is already too far, and the negated form also rejects a distance that is not a
  // number.
  if (!(mTargetDist < 400.0f)) return;
  CalcTargetAngle();
  // Adding a quarter turn moves the front half of the circle onto the non-negative 16-bit values.
  // A player straight ahead gives 0x4000 and passes; one straight behind gives 0xC000, which is
  // negative, and is ignored.
  if (static_cast<int16_t>(static_cast<uint16_t>(mTargetAngle - GetYaw() + 0x4000)) < 0) return;
  const uint16_t facing = static_cast<uint16_t>(mTargetAngle - static_cast<uint16_t>(player->mYaw));
  // Accepts differences from 0x671C to 0x98E3, about 35 degrees either side of 0x8000, which means
  // the player is facing the boss. The unsigned subtraction wraps smaller values to large ones, so
  // a single comparison covers both ends: 0x8000 gives 0x18E4 and passes, 0 gives 0x98E4 and
  // fails.
  if (static_cast<uint16_t>(facing - 0x671C) > 0x31C7) return;
  const int32_t think = SelectActionRow(0);
  // 13 stands for no reaction, so the running think state is left alone.
  if (think != 13) SetAction(think);
}

void CComEm008::OnDeath(const SAttackStatus* status, IActor*) {
  // The final state lets the gauge and the death action happen only once, even if several deadly
  // hits arrive.
  if (mState == COM_STATE_FINAL) return;
  GivePowerUpGauge();
  PowerUpEffect();
  if (status != nullptr) mDamageRecord = *status;
  // Any mAir value other than 0 and 1 requests no death action, yet the state below still becomes
  // final.
  if (mAir == 0) SetAction(COM_ACT_DEATH_GROUND);
  else if (mAir == 1) SetAction(COM_ACT_DEATH_AIR);
  // From here on the attack, damage, stagger and special-hit handlers return at once, so no later
  // hit can replace the death action.
  mState = COM_STATE_FINAL;
}

void CComEm008::OnDamageMode0(const SAttackStatus* status, IActor* attacker) { OnDamageMode1(status, attacker); }

void CComEm008::OnDamageMode1(const SAttackStatus* status, IActor* attacker) {
  if (mState == COM_STATE_FINAL) return;
  if (status != nullptr) mDamageRecord = *status;
  // In the air no flinch is requested; the hit is only recorded and passed on to OnReaction.
  if (mAir == 0) {
    switch (mHitClass) {
      // Hit class 1 keeps the running action, but the record above and OnReaction below still
      // apply.
      case 1: break;
      case 4: SetAction(COM_ACT_DOWN_HIT); break;
      case 5: SetAction(COM_ACT_DOWN_HIT2); break;
      default:
        // Without an attacker the side is judged from the last target.
        if (attacker != nullptr) mTargetPos = attacker->mPos;
        CalcTargetAngle();
        // Front hits request think 0, hits from behind think 1. A difference of 0x1000 gives
        // 0x5000, positive and so front; 0x5000 gives 0x9000, negative and so behind. A difference
        // of exactly 0xC000 gives 0 and counts as behind here, while OnPlayerAttack still takes it
        // as front.
        SetAction(static_cast<int16_t>(static_cast<uint16_t>(mTargetAngle - GetYaw() + 0x4000)) > 0 ? 0 : 1);
        break;
    }
  }
  OnReaction(status, attacker);
}

void CComEm008::KeepBlockedHit(const SAttackStatus* status) {
  if (status == nullptr) return;
  // Half of the damage of a type 1 hit goes into the attack desire, so a blocked hit of 40 adds
  // 20. Hits of other types are only recorded.
  if (status->hitType == 1) mAttackDesire += status->damage * 0.5f;
  mDamageRecord = *status;
}

void CComEm008::OnDamageMode2(const SAttackStatus* status, IActor* attacker) {
  if (mState == COM_STATE_FINAL) return;
  KeepBlockedHit(status);
  // Only posture 1 answers with the guard hit. In any other posture the running action continues,
  // and the hit shows through OnReaction and the swing below.
  if (mPosture == 1) SetAction(COM_ACT_GUARD_HIT);
  OnReaction(status, attacker);
  // Values 0 and 1 choose the swing of the same number; any other value plays none.
  if (mInterruptible == 0) mpNonPlayer->StartHitSwing(0);
  else if (mInterruptible == 1) mpNonPlayer->StartHitSwing(1);
}

void CComEm008::OnStagger(const SAttackStatus* status, IActor* source) {
  if (mState == COM_STATE_FINAL) return;
  if (source != nullptr) {
    // The source gets the empty record, with the damage passed beside it. Without a status that
    // damage is 0, but the feedback is still given.
    source->HitFeedback(&kComEm008DeflectRecord, status != nullptr ? status->damage : 0.0f, 1.0f, 1.0f, 0);
  }
  if (status != nullptr) mDamageRecord = *status;
  // Counted before the comparison, so the current stagger is included. The count is cleared in
  // Init and not here, so it adds up from one stagger to the next.
  ++mStaggerCount;
  // Below the limit the boss answers with think 54, which plays action 66, the stagger counter.
  // The stagger that brings the count up to the limit gets COM_ACT_STAGGER, and so do those after
  // it while the count stands.
  SetAction(static_cast<uint32_t>(mStaggerCount) < STAGGER_COUNTER_LIMIT ? 54 : COM_ACT_STAGGER);
  OnReaction(status, source);
}

void CComEm008::OnSpecialHit(const SAttackStatus* status, IActor* source) {
  if (mState == COM_STATE_FINAL) return;
  KeepBlockedHit(status);
  // Unlike OnDamageMode2 this requests the guard hit in any posture, and it starts no hit swing.
  SetAction(COM_ACT_GUARD_HIT);
  OnReaction(status, source);
}

// ---- Routine tables ----

constexpr CComEm008::Routine008 CComEm008::kThinkTable008[THINK_SLOTS_008] = {
    &CComEm008::ThinkHitFront,                  // 0
    &CComEm008::ThinkHitBack,                   // 1
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,  // 2-9
    &CComEm008::ThinkPlay<9>,                    // 10
    &CComEm008::ThinkPlay<10>,                   // 11
    nullptr, nullptr,                           // 12, 13
    &CComEm008::ThinkPlay<13, 22>,               // 14
    &CComEm008::ThinkGuard,                     // 15
    &CComEm008::ThinkGuardHit,                  // 16
    &CComEm008::ThinkStaggered,                 // 17
    &CComEm008::ThinkPlay<48>,                   // 18
    &CComEm008::ThinkPlay<49>,                   // 19
    &CComEm008::ThinkPlayStay<26>,               // 20
    &CComEm008::ThinkPlayStay<34>,               // 21
    &CComEm008::ThinkStand,                     // 22
    &CComEm008::ThinkDecide,                    // 23
    &CComEm008::ThinkWatch008,                  // 24
    nullptr, nullptr,                           // 25, 26
    &CComEm008::ThinkPlay<16>,                   // 27
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,  // 28-39
    &CComEm008::ThinkPlay<35>,                   // 40
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr,                                    // 41-53
    &CComEm008::ThinkPlay<66>,                   // 54
    nullptr,                                    // 55
    &CComEm008::ThinkCombo56,                   // 56
    &CComEm008::ThinkPlay<71>,                   // 57
    nullptr, nullptr,                           // 58, 59
    &CComEm008::ThinkCombo60,                   // 60
    &CComEm008::ThinkCombo61,                   // 61
    nullptr, nullptr, nullptr, nullptr, nullptr,  // 62-66
    &CComEm008::ThinkCombo67,                   // 67
    &CComEm008::ThinkCombo68,                   // 68
    &CComEm008::ThinkCombo69,                   // 69
};

// Actions no think state of the boss requests keep the siblings' routines at the same numbers.
constexpr CComEm008::SActionRoutines008 CComEm008::kActionTable008[ACTION_SLOTS_008] = {
    {&CComEm008::StartFlinch, &CComEm008::UpdateFlinchFront},                // 0
    {&CComEm008::StartFlinch, &CComEm008::UpdateFlinchBack},                 // 1
    {&CComEm008::StartBlowBack, &CComEm008::UpdateBlowBack006},              // 2
    {&CComEm008::StartBlowForward, &CComEm008::UpdateBlowForward006},        // 3
    {&CComEm008::StartKnockDown, &CComEm008::UpdateKnockDown},               // 4
    {&CComEm008::StartSlam, &CComEm008::UpdateSlam},                         // 5
    {&CComEm008::StartHitVariant, &CComEm008::UpdateEndNormal},              // 6
    {&CComEm008::StartThrowUp, &CComEm008::UpdateThrowUp006},                // 7
    {&CComEm008::StartAirHang006, &CComEm008::UpdateAirHang006},             // 8
    {&CComEm008::StartKnockDownFront, &CComEm008::UpdateGetUp},              // 9
    {&CComEm008::StartKnockDownBack, &CComEm008::UpdateDownBack},            // 10
    {&CComEm008::StartDownVariant, &CComEm008::UpdateDownVariant},           // 11
    {&CComEm008::StartAirStun, &CComEm008::UpdateAirStun},                   // 12
    {&CComEm008::StartAppear008, &CComEm008::UpdateAppear008},               // 13
    {&CComEm008::StartStand, nullptr},                                       // 14
    {&CComEm008::StartApproach, &CComEm008::UpdateApproach},                 // 15
    {&CComEm008::StartCloseAttack, &CComEm008::UpdateCloseAttack},           // 16
    {&CComEm008::StartMotionA48, &CComEm008::UpdateAttackTurn2},             // 17
    {&CComEm008::StartMotionA49, &CComEm008::UpdateAttackTurn9},             // 18
    {&CComEm008::StartMotionA75, &CComEm008::UpdateAttack19},                // 19
    {&CComEm008::StartMotionA70Attack, &CComEm008::UpdateLeapAttack},        // 20
    {&CComEm008::StartTurnMotionA55, &CComEm008::UpdateLeap},                // 21
    {&CComEm008::StartMotionA8, &CComEm008::UpdateAttackTurn15},             // 22
    {&CComEm008::StartMotionA9, &CComEm008::UpdateAttackTurn15},             // 23
    {&CComEm008::StartMotionA10, &CComEm008::UpdateAttack24},                // 24
    {&CComEm008::StartMotionA75Hit, &CComEm008::UpdateAttack25},             // 25
    {&CComEm008::StartGroundDeath008, &CComEm008::UpdateHoldPose},           // 26
    {&CComEm008::StartGuard, &CComEm008::UpdateGuard},                       // 27
    {&CComEm008::StartGuardHit008, &CComEm008::UpdateGuardHit},              // 28
    {&CComEm008::StartGuardEnd, &CComEm008::UpdateGuardEnd},                 // 29
    {&CComEm008::StartStagger008, &CComEm008::UpdateFlinchBack},             // 30
    {&CComEm008::StartSwell, &CComEm008::UpdateSwell},                       // 31
    {&CComEm008::StartMotionA53, &CComEm008::UpdateApproach},                // 32
    {&CComEm008::StartBurst, &CComEm008::UpdateBurst},                       // 33
    {&CComEm008::StartAirDeath008, &CComEm008::UpdateAirDeath},              // 34
    {&CComEm008::StartMotionA38A39, &CComEm008::UpdateSlowTurn},             // 35
    {nullptr, nullptr},                                                      // 36
    {&CComEm008::StartHop, &CComEm008::UpdateHop},                           // 37
    {&CComEm008::StartMotionA46Step, &CComEm008::UpdateTeleport300},         // 38
    {&CComEm008::StartTurnToPlayer, &CComEm008::UpdateTurnToPlayer},         // 39
    {&CComEm008::StartMotionA46, &CComEm008::UpdateMotionEnd},               // 40
    {&CComEm008::StartMotionA68Step, &CComEm008::UpdateTeleport900},         // 41
    {&CComEm008::StartMotionA68Step, &CComEm008::UpdateTeleport600},         // 42
    {&CComEm008::StartMotionA68Step, &CComEm008::UpdateTeleport300},         // 43
    {&CComEm008::StartLieFaceUp, &CComEm008::UpdateWaitMotionB21},           // 44
    {&CComEm008::StartWaitMotionA63, &CComEm008::UpdateWaitMotionB20},       // 45
    {&CComEm008::StartMotionA64, &CComEm008::UpdateMotionEnd},               // 46
    {&CComEm008::StartMotionA65, &CComEm008::UpdateMotionEnd},               // 47
    {&CComEm008::StartHeld008, &CComEm008::UpdateHeld008},                   // 48
    {&CComEm008::StartHeldBack008, &CComEm008::UpdateHeldBack008},           // 49
    {&CComEm008::StartStaggerLeap, &CComEm008::UpdateStagger006},            // 50
    {&CComEm008::StartSpawnTurn, &CComEm008::UpdateSpawnTurn},               // 51
    {&CComEm008::StartTeleportLate, &CComEm008::UpdateTeleportLate},         // 52
    {&CComEm008::StartMotionA68, &CComEm008::UpdateMotionEnd},               // 53
    {&CComEm008::StartMotionA69, &CComEm008::UpdateMotionEnd},               // 54
    {&CComEm008::StartMotionA70, &CComEm008::UpdateMotionEnd},               // 55
    {&CComEm008::StartMotionA71, &CComEm008::UpdateMotionEnd},               // 56
    {&CComEm008::StartMotionA66, &CComEm008::UpdateTeleportReentry},         // 57
    {&CComEm008::StartMotionA85, &CComEm008::UpdateMotionEnd},               // 58
    {&CComEm008::StartMotionA86, &CComEm008::UpdateMotionEnd},               // 59
    {nullptr, nullptr}, {nullptr, nullptr}, {nullptr, nullptr},              // 60-62
    {nullptr, nullptr}, {nullptr, nullptr}, {nullptr, nullptr},              // 63-65
    {&CComEm008::StartStaggerCounter, &CComEm008::UpdateStaggerCounter},     // 66
    {&CComEm008::StartMotionA102, &CComEm008::UpdateMotionA102},             // 67
    {nullptr, nullptr},                                                      // 68
    {&CComEm008::StartStrikeBeside, &CComEm008::UpdateStrikeBeside},         // 69
    {&CComEm008::StartStrikeAbove, &CComEm008::UpdateStrikeAbove},           // 70
    {&CComEm008::StartVanish, &CComEm008::UpdateVanish},                     // 71
    {&CComEm008::StartPrelude, &CComEm008::UpdatePrelude},                   // 72
    {&CComEm008::StartVanish, &CComEm008::UpdateReturn},                     // 73
};
