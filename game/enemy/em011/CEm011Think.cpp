// The shielded flyer's think and action control: AI set-up, level band, think states, the attack
// request and the start and per-frame run of its actions.
#include <algorithm>
#include <cmath>

#include "game/core/CGameMediator.h"
#include "game/enemy/CEnemySetCtrl.h"
#include "game/enemy/EmSub.h"
#include "game/enemy/em011/CEm011.h"
#include "high/motion/CBone.h"
#include "high/work/CWorkRate.h"
#include "low/KernelAssert.h"

namespace {

constexpr const char* kSource = "game/CEm011";

}  // namespace

// The base set-up comes first and the values below override it. Think state 14, the entrance, is
// the starting state. The level must be updated before the guard maximum is read, because mLevel
// indexes that table; the guard then starts full.
void CEm011::InitCom(const SEnemyCreateData* record, const SComParam* param, IComActionState* action, IActor* actor) {
  CCom::Init(record, param, action, actor);
  mTargetAngle = 0;
  mTargetDist = 0.0f;
  mAttackDesire = 0.0f;
  mHitStop = 0.0f;
  mAppearMode = 0;
  mState = COM_STATE_ACTIVE;
  mActionFlag = 1;
  mActionParam = 0;
  mActionCount = 0;
  mHitMode[0] = mHitMode[1] = 0;
  SetAction(14);
  InitPowerUp(param != nullptr ? param->pPowerUp : nullptr);
  UpdateLevel();
  mGuardWait = 0.0f;
  mGuardDamage = 0.0f;
  mGuardMax = mGuard = kEm011GuardMaxA[mLevel];
  mFade = 0.0f;
  mUseMotionMove = 1;
}

void CEm011::UpdateLevel() { mLevel = static_cast<uint8_t>(Em011LevelBand(GetLevel())); }

// Despite its name this sets the think state, not the action that plays; ChangeAction does that.
// Zeroing the steps makes the new state begin with its first action at the next Think, even if the
// same state is set again.
void CEm011::SetAction(int32_t think) {
  mThink = think;
  mThinkStep[0] = mThinkStep[1] = mThinkStep[2] = mThinkStep[3] = 0;
}

void Em011TurnToTarget(CCom* com, CNonPlayer* body, int step) {
  com->SetTargetPlayer();
  com->CalcTargetAngle();
  // The cast to a signed 16-bit value picks the shorter way round. With the target at 0x0100 and
  // the yaw at 0xFF00 the result is 512, not -65024. The clamp then limits the turn to the step,
  // and the frame's speed scales it.
  const int32_t diff =
      static_cast<int16_t>(static_cast<uint16_t>(com->mTargetAngle - static_cast<uint16_t>(body->Yaw16())));
  const int32_t limited = std::clamp(diff, -step, step);
  body->SetYaw16(static_cast<int32_t>(body->Yaw16()) + static_cast<int32_t>(static_cast<float>(limited) * body->mSpeed));
}

void CEm011::TurnToTarget(int step) { Em011TurnToTarget(this, this, step); }

// The desire is cleared before the tests, so a refused request spends it too. An attack needs the
// enemy on screen and the shared attack permit free; the permit is then taken with the hold value
// before the state is chosen by form.
void CEm011::RequestAttack(float hold) {
  ClearAttackDesire();
  CheckPowerUpTrigger();
  CEnemySetCtrl* sets = EmEnemySets();
  if (!IsOnScreen() || sets == nullptr || !sets->mPermitAttack.IsFree()) return;
  sets->mPermitAttack.Take(hold);
  SetAction(SelectAction(mForm == EM011_FORM_OPEN ? 1 : 0));
}

void CEm011::ThinkStart(int32_t action) {
  ChangeAction(action);
  ++mThinkStep[0];
}

// A wait ends when mComAction is no longer the awaited action, so an action finishes its step by
// changing mComAction. The step count moves on only then.
bool CEm011::ThinkWait(int32_t action) {
  if (mComAction == action) return false;
  ++mThinkStep[0];
  return true;
}

void CEm011::Think() {
  UpdatePowerUp();
  UpdateLevel();
  if (mThink > EM011_THINK_MAX) {
    KernelAssert(false, "false", kSource, 1727);
    return;
  }
  // A sequence of (start a, wait a) pairs, then the end.
  auto run = [this](std::initializer_list<int32_t> actions) {
    // Even steps start an action and odd steps wait for it. For the list {a, b}: 0 starts a, 1
    // waits for a, 2 starts b, 3 waits for b, 4 ends the state. The loop lets a finished wait
    // start the next action in the same call, while a start always returns.
    const int count = static_cast<int>(actions.size());
    const int32_t* list = actions.begin();
    for (;;) {
      const int step = mThinkStep[0];
      if (step >= 2 * count) {
        ThinkEnd();
        return;
      }
      const int32_t action = list[step / 2];
      if (step % 2 == 0) {
        ThinkStart(action);
        return;
      }
      if (!ThinkWait(action)) return;
    }
  };
  switch (mThink) {
    case 2: run({EM011_ACT_GUARD_FLINCH}); break;
    case 3: run({EM011_ACT_FLINCH}); break;
    case 5: run({EM011_ACT_GUARD_RECOIL}); break;
    // Types 0 and 2 play the appearance and end. Type 1 follows it with a dive: its step goes from
    // 1 to 2 when the appearance is over, and the dive starts in that same call. A type above 2
    // starts nothing.
    case 14: {
      const uint16_t type = mEnemyCreateData.AppearType;
      if (type > 2) break;
      if (mThinkStep[0] == 0) {
        ThinkStart(EM011_ACT_APPEARANCE);
        mLockOnOn = 1;
        break;
      }
      if (type == 1) {
        if (mThinkStep[0] == 1 && !ThinkWait(EM011_ACT_APPEARANCE)) break;
        if (mThinkStep[0] == 2) {
          ThinkStart(EM011_ACT_DIVE);
          break;
        }
        if (mThinkStep[0] == 3 && !ThinkWait(EM011_ACT_DIVE)) break;
        ThinkEnd();
      } else {
        if (!ThinkWait(EM011_ACT_APPEARANCE)) break;
        ThinkEnd();
      }
      break;
    }
    case 17: run({EM011_ACT_BLOWN}); break;
    case 20:
    case 21:
      // The step is set to 1 at once so that the death action, the attacker's credit and the
      // power-up gauge happen a single time however long the state lasts.
      if (mThinkStep[0] == 0) {
        mThinkStep[0] = 1;
        mLockOnOn = 0;
        ChangeAction(EM011_ACT_DEATH);
        SetAttacker(mpLastAttacker.GetLinked(), &mDamageParam);
        GivePowerUpGauge();
      }
      break;
    // A deciding state that starts no action itself: it refreshes the target's angle and distance,
    // then hands over to 23 when closed or 26 otherwise, which begins at the next Think.
    case 22:
      SetTargetPlayer();
      CalcTargetAngle();
      CalcTargetDist();
      SetAction(mForm != EM011_FORM_CLOSED ? 26 : 23);
      break;
    // This state and 26 start their action and never wait for it, so they last until something
    // calls SetAction.
    case 23:
      if (mThinkStep[0] == 0) ThinkStart(EM011_ACT_HOVER);
      break;
    case 26:
      if (mThinkStep[0] == 0) ThinkStart(EM011_ACT_CIRCLE_WIDE);
      break;
    case 30: run({EM011_ACT_GUARD_BREAK}); break;
    case 31:
      if (mThinkStep[0] == 0) {
        ThinkStart(EM011_ACT_CLOSE);
        mForm = EM011_FORM_CLOSING;
        break;
      }
      // The first step was taken by hand above to change the form along with the action, so run
      // enters at step 1 and does the wait and the end.
      run({EM011_ACT_CLOSE});
      break;
    case 32: run({EM011_ACT_SPIN}); break;
    case 33: run({EM011_ACT_DIVE}); break;
    case 34: run({EM011_ACT_STRIKE}); break;
    case 35: run({EM011_ACT_DASH}); break;
    case 36: run({EM011_ACT_MATCH_HEIGHT, EM011_ACT_CHARGE_DASH}); break;
    case 39: run({EM011_ACT_ATTACK_SITA}); break;
    case 40: run({EM011_ACT_RISE, EM011_ACT_SHOT}); break;
    case 41: run({EM011_ACT_RISE_OVER, EM011_ACT_SHOT}); break;
    default:
      // The states without a sequence of their own: the recoil of state 9.
      run({EM011_ACT_RECOIL});
      break;
  }
}

// The lines before the switch reset what an earlier action may have changed: motion movement back
// on, the guard maximum back to table A and the guard requested up. The cases then make their
// exceptions, so a new shared default belongs above the switch.
void CEm011::ChangeAction(int32_t action) {
  Rno(1) = 0;
  mComAction = action;
  mUseMotionMove = 1;
  mGuardMax = kEm011GuardMaxA[mLevel];
  mActionFlag = 1;
  SetGuard(1);
  // Movement and attacks undo the 50s that OnDamageMode1 adds to this limit. The reaction cases
  // don't call it, so a chain of reactions keeps the raised limit.
  auto restore = [this] { mDamageParam.calc.gauge2Max = mpDamageParamDef->gauge2; };
  auto reduced = [this] { mGuardMax = kEm011GuardMaxB[mLevel]; };
  switch (action) {
    case EM011_ACT_HOVER:
    case EM011_ACT_CIRCLE_WIDE:
    case EM011_ACT_MATCH_HEIGHT:
    case EM011_ACT_RISE_OVER:
    case EM011_ACT_RISE:
      restore();
      SetMotionTable(0, 0);
      break;
    case EM011_ACT_CLOSE:
      restore();
      SetMotionTable(0, 5);
      break;
    case EM011_ACT_SPIN:
      restore();
      reduced();
      SetMotionTable(3, 1);
      break;
    case EM011_ACT_DIVE:
      restore();
      reduced();
      // The dive is shared: during the entrance, think state 14, it plays a motion of its own
      // instead of the attack's.
      if (mThink == 14) SetMotionTable(2, 4);
      else SetMotionTable(3, 0);
      break;
    case EM011_ACT_STRIKE:
    case EM011_ACT_DASH:
    case EM011_ACT_CHARGE_DASH:
      restore();
      reduced();
      SetMotionTable(3, 2);
      break;
    case EM011_ACT_ATTACK_SITA:
      restore();
      reduced();
      SetMotionTable(3, 4);
      break;
    case EM011_ACT_SHOT:
      restore();
      reduced();
      SetMotionTable(3, 5);
      break;
    case EM011_ACT_RECOIL:
    case EM011_ACT_FLINCH:
      mActionCount = 3;
      SetMotionTable(1, 1);
      break;
    case EM011_ACT_GUARD_RECOIL:
      mActionCount = 3;
      SetMotionTable(1, 3);
      break;
    case EM011_ACT_GUARD_BREAK:
      // With this at 0 UpdateAction skips ApplyMotionMove, so the motion's root movement does not
      // shift the enemy during this action.
      mUseMotionMove = 0;
      SetMotionTable(1, 5);
      break;
    case EM011_ACT_BLOWN:
      mUseMotionMove = 0;
      SetMotionTable(1, 4);
      break;
    case EM011_ACT_GUARD_FLINCH:
      SetMotionTable(0, 2);
      break;
    case EM011_ACT_APPEARANCE:
      SetMotionTable(2, 0);
      break;
    case EM011_ACT_DEATH:
      SetMotionTable(2, 1);
      break;
    case EM011_ACT_IDLE:
      break;
    default:
      if (action > EM011_ACTION_MAX || action < 0) KernelAssert(false, "Em011 mComAction Err.", kSource, 2019);
      break;
  }
}

void CEm011::UpdateAction() {
  // Hit stop freezes both the motion table and the action. It counts down by the global work rate,
  // not by the enemy's own speed.
  if (mHitStop > 0.0f) {
    mHitStop -= gWorkRate.mRate[0];
    return;
  }
  mCharTbl.Update();
  switch (mComAction) {
    case EM011_ACT_HOVER: ComActionHover(); break;
    case EM011_ACT_CIRCLE_WIDE: ComActionCircleWide(); break;
    case EM011_ACT_MATCH_HEIGHT: ComActionMatchHeight(); break;
    case EM011_ACT_RISE_OVER: ComActionRiseOver(); break;
    case EM011_ACT_RISE: ComActionRise(); break;
    case EM011_ACT_CLOSE: ComActionClose(); break;
    case EM011_ACT_SPIN: ComActionSpin(); break;
    case EM011_ACT_DIVE: ComActionDive(); break;
    case EM011_ACT_STRIKE: ComActionStrike(); break;
    case EM011_ACT_DASH: ComActionDash(); break;
    case EM011_ACT_CHARGE_DASH: ComActionChargeDash(); break;
    case EM011_ACT_ATTACK_SITA: ComActionAttackSita(); break;
    case EM011_ACT_SHOT: ComActionShot(); break;
    case EM011_ACT_RECOIL: ComActionRecoil(); break;
    case EM011_ACT_GUARD_RECOIL: ComActionGuardRecoil(); break;
    case EM011_ACT_GUARD_BREAK: ComActionGuardBreak(); break;
    case EM011_ACT_BLOWN: ComActionBlown(); break;
    case EM011_ACT_FLINCH: ComActionFlinch(); break;
    case EM011_ACT_GUARD_FLINCH: ComActionGuardFlinch(); break;
    case EM011_ACT_APPEARANCE: ComActionAppearance(); break;
    case EM011_ACT_DEATH: ComActionDeath(); break;
    default:
      if (mComAction > EM011_ACTION_MAX || mComAction < 0) {
        KernelAssert(false, "Em011 mComAction Err.", kSource, 2082);
      }
      break;
  }
  // The appearance and the death are left to set their own fade; during other actions the enemy is
  // forced fully visible on each unfrozen update.
  if (mComAction != EM011_ACT_APPEARANCE && mComAction != EM011_ACT_DEATH) mFade = 1.0f;
  if (mUseMotionMove == 1 && !mCharTbl.IsEnd()) ApplyMotionMove();
}

void CEm011::ApplyMotionMove() {
  if (mDraw.IsMotionSet() == 0) return;
  const FVECTOR delta = mDraw.GetRootDelta();
  FVECTOR turned{};
  // The root movement is in the model's own space, so it is turned by the yaw first. The factor is
  // 2 pi / 65536: a yaw of 0x4000 gives about 1.5708, a quarter turn. The unsigned cast keeps the
  // angle between 0 and a full turn.
  EmSubRotateVecY(&turned, static_cast<float>(static_cast<uint16_t>(Yaw16())) * 0.000095873795f, &delta);
  mPos.x += turned.x;
  mPos.y += turned.y;
  mPos.z += turned.z;
}
