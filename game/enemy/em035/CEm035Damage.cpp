// The swordsman boss's hits, guards, repels and counters, the Dreadfire damage, the low-vitality
// switch, its death and its leaving the stage.
#include <algorithm>
#include <cstdint>

#include "game/core/CGameMediator.h"
#include "game/core/UtilityFunc.h"
#include "game/enemy/CEnemySetCtrl.h"
#include "game/enemy/EmSub.h"
#include "game/enemy/EnemyBody.h"
#include "game/enemy/em035/CEm035.h"
#include "game/enemy/em035/CEm035Shl01.h"
#include "game/core/CEventMissionLight.h"
#include "game/player/CPlayer.h"
#include "game/player/CStylishCount.h"
#include "game/player/PlayerDefs.h"
#include "game/world/CCollisionScr.h"
#include "game/world/CStage.h"
#include "high/collision/CCollisionGrid.h"
#include "high/effect/CEffectBase.h"
#include "high/motion/CBone.h"
#include "low/KernelAssert.h"
#include "mw/MSE/MseGrm.h"

namespace {

// Decides what a hit does to the boss and carries it through death and removal. DamagePart turns
// the guard mode for the hit's kind into an answer: take the damage, block it, or repel it and
// perhaps counter. The hits it lets through go to NormalHit, which also feeds the Dreadfire total
// that can force a guard. Death runs from ThinkDeath to MoveEnd, and the create data's Param[2]
// decides which of the two gives the reward. PostMove then applies the collision push and ends the
// boss if it has left the stage.
constexpr const char* kSource = "game/CEm035";
// Percent of vitality, by fight number: in the second fight the low-vitality switch comes below 29
// percent.
constexpr float kLowHp[EM035_FIGHTS] = {39.0f, 29.0f, 39.0f};
constexpr float kForcedGuardDamage = 500.0f;

// The spark of a blocked hit at `at` (887 during the super move, else 813), flying away from the
// boss's body bone 1.
CEffectBase* SpawnSpark(CEm035* boss, const FVECTOR& at) {
  const FMATRIX* bone = boss->BodyBoneMatrix(1);
  const FVECTOR& pos = boss->mPos;
  const FVECTOR z{at.x - (bone != nullptr ? bone->m[3][0] : pos.x), at.y - (bone != nullptr ? bone->m[3][1] : pos.y),
                  at.z - (bone != nullptr ? bone->m[3][2] : pos.z), 0.0f};
  FMATRIX matrix;
  // A hit at the bone itself has no direction: the sparks point along +Z.
  Em035AimMatrix(&matrix, z.x != 0.0f || z.y != 0.0f || z.z != 0.0f ? z : FVECTOR{0.0f, 0.0f, 1.0f, 0.0f}, at);
  return CEffectBase::Create(3, boss->mThinkNo == EM035_THINK_SUPER ? 887 : 813, &matrix, 0x10);
}

}  // namespace

// The cast to 16 bits wraps the difference to the shorter way round, so the test holds across the
// zero angle. With yaw 0xF000 and target angle 0x1000 the difference is 0x2000, an eighth of a
// turn, which is in front. The limit is a quarter turn to either side, both ends included.
bool CEm035::InFront(IActor* attacker) {
  (void)attacker;
  const auto diff = static_cast<int16_t>(static_cast<uint16_t>(CalcTargetAngle() - GetEnemyYaw(this)));
  return diff >= -0x4000 && diff <= 0x4000;
}

// The status must not be null here; DamagePart has already turned that case away.
void CEm035::NormalHit(const SAttackStatus* status, IActor* attacker, const FVECTOR* at) {
  UtilPlayEnemySe(status->hitSound, at, static_cast<int8_t>(EM035_ENEMY_ID), 0, 1);
  mHitMark.SetMark(0, at, status, attacker);
  mDamageCalc.Calc(status, attacker, &mDamageParam.damage.rates);
  if (attacker != nullptr) attacker->OnDamageGiven(status, this);
  AddDreadDamage(status->damage);
}

void CEm035::DamagePart(const SAttackStatus* status, IActor* attacker, const FVECTOR* hit, uint8_t) {
  if (status == nullptr) return;
  const FVECTOR at = hit != nullptr ? *hit : mPos;
  const bool melee = status->hitType == 0;
  mLastHitMelee = melee ? 1 : 0;
  // Every hit type other than 0 is judged by the shot guard, not just type 1.
  const int mode = melee ? mGuardMelee : mGuardShot;
  // Shot modes 0..2 answer as 10..12; any other mode of either kind is reported and changes nothing.
  const int answer = melee ? mode : (mode >= 0 && mode <= 2 ? 10 + mode : -1);
  switch (answer) {
    case 0:
    case 10:
      NormalHit(status, attacker, &at);
      break;
    case 1:
      mHitMark.SetMark(2, &at, status, attacker);
      PlaySe(97);
      break;
    case 2:
    case 12:
      UtilPlayEnemySe(melee ? 8 : 6, &at, static_cast<int8_t>(EM035_ENEMY_ID), 0, 1);
      mHitMark.SetMark(2, &at, status, attacker);
      SpawnSpark(this, at);
      break;
    case 3:
      // A repel works only from the front. From behind, the same guard mode lets the hit through
      // as a normal one.
      if (InFront(attacker)) {
        mHitMark.SetMark(2, &at, status, attacker);
        OnRepel(status, attacker);
      } else {
        NormalHit(status, attacker, &at);
      }
      break;
    case 4:
      if (InFront(attacker)) {
        mHitMark.SetMark(2, &at, status, attacker);
        OnRepel(status, attacker);
        if (attacker != nullptr) attacker->OnRepel(status, this);
        if (CPlayer* player = EmMainPlayer()) {
          const SEm035Deflect& deflect = Em035Deflect();
          player->GetStylishCount()->AddHitPoint(deflect.key, deflect.decay, deflect.points);
        }
        PlaySe(90);
      } else {
        NormalHit(status, attacker, &at);
      }
      break;
    case 5:
      mHitMark.SetMark(2, &at, status, attacker);
      if (attacker != nullptr) attacker->OnRepel(status, this);
      // Only the first hit on the guard starts the counter's delay, so later hits cannot push the
      // answer back. ThinkGuardCounter waits for mGuardHit and then counts mCounterDelay up.
      if (mGuardHit == 0) {
        mGuardHit = 1;
        mCounterDelay = 0.0f;
      }
      break;
    case 11:
      mHitMark.SetMark(2, &at, status, attacker);
      PlaySe(97);
      // This comes on top of the general half below. A blocked shot of 40 during action 117, the
      // looping part of ThinkStance, adds 20 here and 20 there.
      if (mActionNo == 117) mAttackDesire += status->damage * 0.5f;
      break;
    default:
      KernelAssert(false, "false", kSource, __LINE__);
      return;
  }
  if (mState == COM_STATE_FINAL) return;
  if (melee || mThinkNo != EM035_THINK_GUARD) mAttackDesire += status->damage * 0.5f;
  if (mThinkNo == EM035_THINK_FLINCH || mThinkNo == EM035_THINK_FLINCH_B) {
    // A heavy hit counts double towards the limit at which ThinkFlinch breaks off into the guard.
    mFlinchHits += mDamageRecord.gauge1Damage >= 60.0f ? 2.0f : 1.0f;
  }
  if (GetHpPercent() < kLowHp[std::clamp(mFightNo, 0, EM035_FIGHTS - 1)]) {
    mLowHp = 1;
    // In the third fight the new tables wait until mSpecialSeen is set. mLowHp is set regardless,
    // so ThinkGuardCounter already picks from its low-vitality list.
    if (!(mFightNo == 2 && mSpecialSeen == 0)) SelectThinkTables();
  }
}

void CEm035::AddDreadDamage(float damage) {
  if (!IsDreadfire() || mSpecialMode != 0 || mState == COM_STATE_FINAL) return;
  mDreadDamage += damage;
  if (!(mDreadDamage > kForcedGuardDamage)) return;
  // The toggle is set before CanReact is asked and taken back if the answer is no. The total is
  // then put just under the limit so that a later hit tries again: 480 plus 30 is 510, a refusal
  // leaves 499, and a hit of 5 makes 504.
  mDreadToggle = 1;
  if (CanReact(true) == 0) {
    mDreadToggle = 0;
    mDreadDamage = kForcedGuardDamage - 1.0f;
  } else {
    SetAction(EM035_THINK_GUARD);
  }
}

void CEm035::OnDamageMode2(const SAttackStatus* status, IActor* attacker) {
  if (status == nullptr || mState == COM_STATE_FINAL) return;
  CCom::OnDamageMode2(status, attacker);
  // Only unguarded shots shake the body; melee hits and guarded shots do not.
  if (status->hitType == 1 && mGuardShot == 0) {
    // The constraint counts its own frames down and switches itself off.
    mJitter.mDuration = 10.0f;
    mJitter.mEnable = 1;
  }
}

// mCounterMode picks the answer: 0 stays in the current think, 1 and 2 start thinks 52 and 53,
// which play the counter combos.
void CEm035::OnRepel(const SAttackStatus*, IActor*) {
  if (mState == COM_STATE_FINAL) return;
  switch (mCounterMode) {
    case 0:
      break;
    case 1:
      SetAction(52);
      break;
    case 2:
      SetAction(53);
      break;
    default:
      KernelAssert(false, "false", kSource, 10034);
      break;
  }
}

// ---- Death ----

void CEm035::GiveReward() {
  // The reward grows with the fight's full vitality, 8000 in the first two fights and 10000 in the
  // third. The index leaves out the Dreadfire records, so the form at death makes no difference.
  const float hp = kEm035Damage[static_cast<size_t>(std::clamp(mFightNo, 0, EM035_FIGHTS - 1))].hp;
  SetRoomEventReward(static_cast<int32_t>(ScaleOrbAmount(static_cast<uint32_t>(hp))), 0.0f);
}

void CEm035::LeaveEnemyList() {
  // The flag keeps the boss from being taken off the list twice, whichever path of the death gets
  // here first.
  if (mRemoved != 0) return;
  mRemoved = 1;
  CGameMediator* mediator = GetGameMediator();
  if (mediator != nullptr && mediator->mpEnemySetCtrl != nullptr) mediator->mpEnemySetCtrl->RemoveEnemy(this);
}

void CEm035::ThinkDeath() {
  const bool played = mEnemyCreateData.Param[2] == 1;
  switch (mThinkStep) {
    case 0: {
      CPlayer* player = EmMainPlayer();
      if (mFightNo != 2) {
        PlaySe(60);
      } else if (!played) {
        if (player != nullptr && player->GetCharType() != 0) {
          gMseGrm.PlaySlotSe3d(22, mPos, 11);
        } else {
          PlaySe(49);
        }
      }
      // With Param[2] at 1 the death is acted out first, and MoveEnd gives the reward when the
      // motion is over. Otherwise reward and removal happen at once.
      if (played) {
        if (IsDreadfire()) mDreadToggle = 1;
        ChangeAction(EM035_ACT_HELD);
        UpdateAction();
        SetMotion(1, 11, -1);
      } else {
        GiveReward();
        LeaveEnemyList();
      }
      mThinkStep = 1;
      break;
    }
    case 1:
      CWork::mStep[0] = 2;
      break;
    default:
      break;
  }
}

void CEm035::MoveEnd() {
  if (mEnemyCreateData.Param[2] == 1 && !mpTblMain->IsEnd()) {
    UpdateSpeed();
    mpTblMain->Update();
    mpTblSub->Update();
    const uint8_t trigger = mpTblMain->GetTrigger(1, 0);
    // The trigger is cleared as it is read, so each one sounds once.
    if (trigger == 1 || trigger == 2) {
      mpTblMain->ClearTrigger(1, 0);
      gMseGrm.PlaySe3d(8, trigger == 1 ? 177 : 176, mPos, 60, 0, 0);
    }
    mPos.y -= 30.0f * mSpeed;
    FinishFrame();
    return;
  }
  if (mEnemyCreateData.Param[2] == 1) {
    GiveReward();
    LeaveEnemyList();
  }
  GivePowerUpGauge();
  CWork::mStep[0] = 3;
  RequestKill();
}

void CEm035::PostMove() {
  const FVECTOR d = EmSubApplyPush(this, mCollision);
  int set[EM035_DRAWS];
  const int n = DrawnSet(set);
  // The bone matrices hold the position from before the push. Without the same shift the drawn
  // body would trail behind mPos.
  for (int i = 0; i < n; ++i) EmSubShiftBones(Bones(set[i]), mBoneCount[set[i]], d);
  // The strafe ends against the scenery and the gimmicks, not against another body: it reads the
  // manager's stage push alone.
  const FMATRIX& stage = mCollision.mCorrection[1];
  // ThinkMovement reads this on the next strafe step and gives up the strafe when x or z exceeds
  // 1.
  mPushVector = FVECTOR{stage.m[3][0], stage.m[3][1], stage.m[3][2], 0.0f};
  // Step 3 means the kill has been requested already, here or in MoveEnd, so it is not requested
  // again.
  if (EmSubOutsideStage(&mPos, 1000.0f) && CWork::mStep[0] != 3) {
    CWork::mStep[0] = 3;
    RequestKill();
  }
}
