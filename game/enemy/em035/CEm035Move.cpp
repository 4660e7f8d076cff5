// The swordsman boss's thinks between attacks: walking, strafing and standing, the guard, the guard
// with its counter, the counter attacks, the flinches, the pose over a fallen player and the guard
// stance; and the dispatch of every think past 24.
#include <algorithm>
#include <cmath>

#include "game/core/CGameMediator.h"
#include "game/core/UtilityFunc.h"
#include "game/enemy/EmSub.h"
#include "game/enemy/EnemyBody.h"
#include "game/enemy/em035/CEm035.h"
#include "game/player/CPlayer.h"
#include "game/player/PlayerDefs.h"
#include "high/effect/CEffectBase.h"
#include "high/work/CMtRandom.h"
#include "low/KernelAssert.h"

namespace {

// Runs the boss's thinks from 25 up: moving about, guarding, countering, flinching and holding a
// stance. RunOtherThink picks the handler by mThinkNo, and each handler is a small state machine
// on mThinkStep, where step 0 starts an action and later steps wait for its end or for a motion
// trigger. ChangeAction swaps the action within a think, while SetAction leaves for another think.
// Fixed sequences are tables played by RunCombo, and the guard thinks rely on what DamagePart
// records between frames.
constexpr const char* kSource = "game/CEm035";
constexpr float kWalkTime = 360.0f;
constexpr float kStandTime = 240.0f;
constexpr float kStrafeApproach = 1.0f;
constexpr float kStrafeNear = 500.0f;
constexpr float kGuardEvadeDelay = 60.0f;
constexpr int32_t kStanceLoops = 10;
// A quarter of the 65536 units in a circle, so at speed 1 a turn of up to 90 degrees is done in
// one frame.
constexpr float kFullTurn = 16384.0f;

using Step = CEm035::SComboStep;
// Each entry is a condition and what follows it: 0 waits for the attack trigger, 1 for the end of
// the action. A negative number is a think to leave for. Here action 24 starts at once, triggers
// lead to 25 and 26, the end of 26 leads to 71, and the end of 71 leads to think 23. The first
// entry's condition is not read.
constexpr Step kCombo33[] = {{0, 24}, {0, 25}, {0, 26}, {1, 71}, {1, -23}};
constexpr Step kCombo34[] = {{0, 24}, {0, 25}, {0, 27}, {0, 28}, {1, 71}, {1, -23}};
constexpr Step kCombo35[] = {{0, 24}, {0, 25}, {0, 101}, {1, -23}};
constexpr Step kCombo35Short[] = {{0, 24}, {0, 25}, {0, -23}};
constexpr Step kCombo37[] = {{0, 27}, {0, 28}, {1, 71}, {1, -23}};
constexpr Step kCombo38[] = {{0, 91}, {0, 92}, {0, 115}, {1, -23}};
// The closing entry goes straight into think 41, whose own table leads on to think 61, both on a
// trigger and without waiting for the motion to end.
constexpr Step kCombo39[] = {{0, 91}, {0, 92}, {0, -41}};
constexpr Step kCombo41[] = {{0, 39}, {0, -61}};
constexpr Step kCounter52[] = {{0, 18}, {1, -23}};
constexpr Step kCounter53[] = {{0, 19}, {1, -23}};
constexpr Step kPose32[] = {{0, 20}, {1, -23}};
constexpr Step kThrow58[] = {{0, 105}, {1, -23}};
constexpr Step kSpecialEnd67[] = {{0, 82}, {1, -23}};

}  // namespace

// Thinks that read the player's place or turn: without a player they give way to the walk.
constexpr bool NeedsPlayer(int t) { return (t >= 33 && t <= 49) || (t >= 57 && t <= 65) || t == 68; }

void CEm035::RunOtherThink() {
  // The thinks listed in NeedsPlayer are never entered without a player, so the handlers need not
  // cover that case.
  if (NeedsPlayer(mThinkNo) && EmMainPlayer() == nullptr) {
    KernelAssert(false, "pPlayer", kSource, 2188);
    SetAction(EM035_THINK_WALK);
    return;
  }
  switch (mThinkNo) {
    case 25: case 26: case 27: case 28: case 29: case 30: case 31:
      ThinkMovement();
      break;
    case 32: RunCombo(kPose32); break;
    case 33: RunCombo(kCombo33); break;
    case 34: RunCombo(kCombo34); break;
    case 35:
      // Tested only before the first step: a combo needs the sword in hand to begin, but one
      // already running is not broken off.
      if (mThinkStep == 0 && !mThrownSword.IsEmpty()) {
        SetAction(EM035_THINK_WALK);
      } else if (mFightNo == 2) {
        RunCombo(kCombo35);
      } else {
        RunCombo(kCombo35Short);
      }
      break;
    case 36: ThinkDives(); break;
    case 37: RunCombo(kCombo37); break;
    case 38: RunCombo(kCombo38); break;
    case 39: RunCombo(kCombo39); break;
    case 40: case 49: ThinkTrickBehind(); break;
    case 41: RunCombo(kCombo41); break;
    case 42: ThinkTrickAbove(); break;
    case 43: case 62: ThinkTrickAway(); break;
    case 44: case 47: case 48: ThinkVolley(); break;
    case 45: ThinkCombo45(); break;
    case 46: ThinkThrust(); break;
    case EM035_THINK_GUARD: ThinkGuard(); break;
    case EM035_THINK_COUNTER: ThinkGuardCounter(); break;
    case 52: RunCombo(kCounter52); break;
    case 53: RunCombo(kCounter53); break;
    case EM035_THINK_FLINCH: case EM035_THINK_FLINCH_B: ThinkFlinch(); break;
    case EM035_THINK_PLAYER_DOWN: ThinkPlayerDown(); break;
    case EM035_THINK_CHARGE: ThinkCharge(); break;
    case 58:
      // The throw is for the third fight and only while no sword is out. Once begun, it runs on
      // although mThrownSword is then filled.
      if (mThinkStep == 0 && (mFightNo != 2 || !mThrownSword.IsEmpty())) {
        SetAction(EM035_THINK_WALK);
      } else {
        RunCombo(kThrow58);
      }
      break;
    case 59: case 60: ThinkDives(); break;
    case 61: ThinkAirDash(); break;
    case 63: case 64: ThinkBarrage(); break;
    case EM035_THINK_SUPER: ThinkSuper(); break;
    case EM035_THINK_RUSH: ThinkStance(); break;
    case EM035_THINK_SPECIAL_END: RunCombo(kSpecialEnd67); break;
    case EM035_THINK_SECOND_HALF: ThinkPhaseChange(); break;
    default:
      KernelAssert(false, "false", kSource, 2190);
      break;
  }
}

// ---- Helpers ----

bool CEm035::TakeAttackTrigger() {
  // Taking the trigger clears it; otherwise one trigger could carry a combo through several steps.
  if (mpTblMain->GetTrigger(1, 0) != 1) return false;
  mpTblMain->ClearTrigger(1, 0);
  return true;
}

// The signed 16-bit difference picks the shorter way. From yaw 65000 to angle 500 it is 1036, so a
// limit of 1820 lands exactly on 500, while a limit of 910 stops at 374 after the wrap. The step
// times the speed must not be negative, since clamp needs its lower bound below its upper.
void CEm035::TurnToPlayer(float step) {
  CalcTargetAngle();
  const auto yaw = GetEnemyYaw(this);
  const auto diff = static_cast<int16_t>(static_cast<uint16_t>(mTargetAngle - yaw));
  const int limit = static_cast<int>(std::lround(step * mSpeed));
  SetEnemyYaw(this, static_cast<uint16_t>(yaw + std::clamp(static_cast<int>(diff), -limit, limit)));
}

bool CEm035::RandomOdd() const { return (gMtRandom.GetU32() & 1u) != 0; }

// False means the boss has begun to evade and the caller must stop. True does not promise that the
// think is unchanged, because an attack may have been started.
bool CEm035::MovementChecks() {
  if (IsPlayerThreat()) {
    Evade();
    return false;
  }
  TurnInWindow(0.0f, 30.0f, 1820, 0);
  if (IsAttackReady()) StartAttack(3.0f);
  return true;
}

void CEm035::RunCombo(std::span<const SComboStep> steps) {
  if (mThinkStep == 0) {
    // A refusal leaves mThinkStep at 0, so if the think stays the same the combo asks again on the
    // next call.
    if (!CheckThinkAllowed()) return;
    ChangeAction(steps[0].next);
    mThinkStep = 1;
    return;
  }
  // A table has to close with a negative entry; one that does not runs off its end and is caught
  // here.
  if (mThinkStep >= steps.size()) {
    KernelAssert(false, "false", kSource, 2400);
    return;
  }
  const SComboStep& step = steps[mThinkStep];
  if (step.onEnd != 0 ? !ActionEnded() : !TakeAttackTrigger()) return;
  if (step.next < 0) {
    SetAction(-step.next);
  } else {
    ChangeAction(step.next);
    ++mThinkStep;
  }
}

// ---- Movement ----

void CEm035::ThinkMovement() {
  // Kept in a local because the calls below can change mThinkNo; the timer check at the end
  // compares the two.
  const int think = mThinkNo;
  if (mThinkStep == 0) {
    mThinkCount = 0;
    mThinkFlag = 0;
    switch (think) {
      case 25:
        ChangeAction(1);
        // The timers fall by mSpeed, so 360 is that many frames at speed 1 and more in slow
        // motion.
        mThinkTimer = kWalkTime;
        break;
      case 28:
        ChangeAction(1);
        break;
      case 29:
        ChangeAction(RandomOdd() ? 89 : 90);
        mThinkTimer = kWalkTime;
        break;
      case 30:
        ChangeAction(89);
        break;
      case 31:
        ChangeAction(0);
        mThinkTimer = kStandTime;
        break;
      default:  // 26, 27
        ChangeAction(0);
        break;
    }
    mThinkStep = 1;
    return;
  }
  if (mThinkStep != 1) {
    KernelAssert(false, "false", kSource, 2520 + think);
    return;
  }
  if (!MovementChecks()) return;
  const bool ended = ActionEnded();
  switch (think) {
    case 25:
      if (ended) ChangeAction(1);
      break;
    case 26:
      if (ended) ChangeAction(1);
      break;
    case 27:
      if (ended) {
        // The think opened with action 0, so the first end gives 1, the next 0, and so on in turn.
        ChangeAction(mThinkCount % 2 == 0 ? 1 : 0);
        ++mThinkCount;
      }
      break;
    case 28:
      // mThinkFlag bit 0: side-stepping, bit 1: side B.
      if (ended) {
        if ((mThinkFlag & 1) != 0) {
          if (RandomOdd()) mThinkFlag &= ~1;
        } else {
          // Sets the side-step bit and flips the side, so each new run of side-steps goes the
          // other way. From 0 the flags become 3 and action 89 plays; when a random draw clears
          // bit 0 they are 2 and action 1 plays; the next end gives 1 and action 90.
          mThinkFlag = (mThinkFlag | 1) ^ 2;
        }
        ChangeAction((mThinkFlag & 1) == 0 ? 1 : ((mThinkFlag & 2) == 0 ? 90 : 89));
      }
      break;
    case 29: {
      // Beyond 500 units the boss drifts forward along its yaw while it strafes, so the circle
      // closes in.
      if (mTargetDist > kStrafeNear) {
        const float yaw = EnemyRotation(this).y;
        mPos.x += std::sin(yaw) * kStrafeApproach * mSpeed;
        mPos.z += std::cos(yaw) * kStrafeApproach * mSpeed;
      }
      // When the action number already reads as ended, the strafe to repeat is found in
      // mPrevAction.
      if (ended) ChangeAction(mActionNo == EM035_ACT_END ? mPrevAction : mActionNo);
      // PostMove stored the push of the scenery; more than 1 unit means the strafe has run into
      // something.
      if (std::fabs(mPushVector.x) > 1.0f || std::fabs(mPushVector.z) > 1.0f) {
        SetAction(EM035_THINK_WALK);
        return;
      }
      break;
    }
    case 30:
      if (ended) {
        // The count cycles 1, 2, 0: after the opening side-step come action 0, action 1 and then a
        // side-step to a random side.
        mThinkCount = (mThinkCount + 1) % 3;
        ChangeAction(mThinkCount == 0 ? (RandomOdd() ? 89 : 90) : (mThinkCount == 1 ? 0 : 1));
      }
      break;
    default:  // 31
      break;
  }
  if (think == 25 || think == 29 || think == 31) {
    mThinkTimer -= mSpeed;
    // The think is compared again because MovementChecks may have started an attack, which a
    // timeout must not overwrite with the walk.
    if (mThinkTimer < 0.0f && mThinkNo == think) SetAction(EM035_THINK_WALK);
  }
}

// ---- Guard and reactions ----

void CEm035::ThinkGuard() {
  if (mThinkStep == 0) {
    ChangeAction(61);
    mThinkStep = 1;
    return;
  }
  if (mThinkStep != 1) {
    KernelAssert(false, "false", kSource, 3960);
    return;
  }
  TurnToPlayer(kFullTurn);
  mGuardTime += mSpeed;
  // A threat is ignored until the guard has held for more than 60 units of time, so the guard does
  // not dissolve into an evade at once.
  if (mGuardTime > kGuardEvadeDelay && IsPlayerThreat()) {
    mGuardTime = 0.0f;
    Evade();
    return;
  }
  // Three records for the normal form are followed by three for Dreadfire: the third fight in
  // Dreadfire uses record 5.
  const SEm035DamageTable& record = kEm035Damage[static_cast<size_t>(std::clamp(mFightNo, 0, 2) + (IsDreadfire() ? 3 : 0))];
  // Both gauges are put back to the record's values every frame, so what hits take from them does
  // not add up during the guard.
  mDamageResult.gauge1 = record.gauge1;
  mDamageResult.gauge2 = record.gauge2;
  if (ActionEnded()) {
    mGuardTime = 0.0f;
    SetAction(EM035_THINK_WALK);
  }
}

// Waits in the guard for DamagePart to set mGuardHit, then lets a delay by level rank pass and
// answers with a think drawn by weight. Without a hit the action runs out and the boss walks.
void CEm035::ThinkGuardCounter() {
  switch (mThinkStep) {
    case 0:
      ChangeAction(81);
      // Cleared at the start, or a hit from an earlier guard would set off the counter at once.
      mGuardHit = 0;
      mSoundDone = 0;
      mThinkStep = 1;
      return;
    case 1:
      break;
    default:
      KernelAssert(false, "false", kSource, 4180);
      return;
  }
  if (mGuardHit == 0) {
    if (ActionEnded()) SetAction(EM035_THINK_WALK);
    return;
  }
  if (mSoundDone == 0) {
    mSoundDone = 1;
    PlaySe(90);
  }
  mCounterDelay += mSpeed;
  if (!(mCounterDelay > Em035CounterDelay(mLevelRank))) return;
  // These cases come before the draw: a due power charge, or the second fight's phase 1 below 40
  // percent, makes the boss step away instead of striking back.
  if (PowerChargeDue() || (mFightNo == 1 && mPhase == 1 && GetHpPercent() < 40.0f)) {
    SetAction(EM035_THINK_STEP_AWAY);
    return;
  }
  const SComRow list = Em035CounterList(mLowHp != 0, mLevelRank, mFightNo);
  constexpr size_t kMost = 10;
  // At most nine entries fit, because the tenth must stay zero: FilterThink is handed count + 1
  // thinks, the last of them that zero.
  KernelAssert(list.size() < kMost, "ProbNum < HAJIKI_REVERS_NUM + 1", kSource, 4221);
  float weights[kMost] = {};
  int32_t thinks[kMost] = {};
  float sum = 0.0f;
  const int count = static_cast<int>(std::min(list.size(), kMost - 1));
  for (int i = 0; i < count; ++i) {
    weights[i] = list[static_cast<size_t>(i)].weight;
    thinks[i] = list[static_cast<size_t>(i)].action;
    sum += weights[i];
  }
  // The weights are percentages and should add up to 100, with a little room for rounding.
  KernelAssert(sum > 99.0f && sum < 101.0f, "(PercentCk > 99.0f) && (PercentCk < 101.0f)", kSource, 4225);
  // Leaves before the draw, since with no entries the clamp below would have an upper bound of -1.
  if (count == 0) {
    SetAction(EM035_THINK_WALK);
    return;
  }
  const int pick = std::clamp(UtilRandomPick(count, weights), 0, count - 1);
  SetAction(FilterThink(thinks[pick], std::span<const int32_t>(thinks, static_cast<size_t>(count + 1))));
}

void CEm035::ThinkFlinch() {
  if (mThinkStep == 0) {
    ChangeAction(mThinkNo == EM035_THINK_FLINCH_B ? 3 : (RandomOdd() ? 2 : 17));
    mThinkStep = 1;
    return;
  }
  if (mThinkStep != 1) {
    KernelAssert(false, "false", kSource, 4300);
    return;
  }
  mFlinchTime += mSpeed;
  // DamagePart raises mFlinchHits while a flinch runs. With a maximum of 3, a total of 3 still
  // flinches and 4 switches to the guard, even in the middle of the motion.
  if (mFlinchHits > mFlinchHitsMax) {
    SetAction(EM035_THINK_GUARD);
  } else if (ActionEnded()) {
    SetAction(EM035_THINK_WALK);
  }
}

void CEm035::ThinkPlayerDown() {
  if (mThinkStep == 0) {
    if (IsDreadfire()) {
      mDreadToggle = 1;
      // A special mode still running is ended here and the cooldown set. MoveRun counts that
      // cooldown down only once the boss is out of Dreadfire.
      if (mSpecialMode != 0) {
        mSpecialMode = 0;
        mDreadCooldown = Em035DreadCooldown(mLevelRank);
      }
    }
    ChangeAction(20);
    mThinkStep = 1;
  } else if (mThinkStep == 1) {
    if (ActionEnded()) SetAction(EM035_THINK_WALK);
  } else {
    KernelAssert(false, "false", kSource, 4380);
  }
}

// Enters with action 116, loops 117 and leaves with 118. Only the loop turns to the player and can
// be cut short.
void CEm035::ThinkStance() {
  switch (mThinkStep) {
    case 0:
      ChangeAction(116);
      mThinkStep = 1;
      break;
    case 1:
      if (ActionEnded()) {
        ChangeAction(117);
        // The flag serves as a loop counter here. The first play plus nine repeats make ten, then
        // the count reaches 0 and action 118 begins.
        mThinkFlag = kStanceLoops;
        AttachEffect(854, 0, 0);
        mThinkStep = 2;
      }
      break;
    case 2:
      TurnToPlayer(kFullTurn);
      // The order is the priority: a charge comes before an evade and an evade before an attack.
      // Each one returns, so the loop below cannot replace the new think's action.
      if (mFightNo == 2 && PowerChargeDue()) {
        SetAction(EM035_THINK_CHARGE);
        return;
      }
      if (IsPlayerThreat()) {
        Evade();
        return;
      }
      if (IsAttackReady()) {
        StartAttack(3.0f);
        return;
      }
      if (ActionEnded()) {
        if (--mThinkFlag > 0) {
          ChangeAction(117);
        } else {
          ChangeAction(118);
          // The loop's effect is removed before the closing one is attached.
          KillEffect(0);
          AttachEffect(855, 0, 0);
          mThinkStep = 3;
        }
      }
      break;
    case 3:
      if (ActionEnded()) SetAction(EM035_THINK_WALK);
      break;
    default:
      KernelAssert(false, "false", kSource, 4460);
      break;
  }
}
