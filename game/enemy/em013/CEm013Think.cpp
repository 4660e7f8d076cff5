// The archer's think: the second model's entrance, idling, the turn that brings the player on
// screen, combat with the arms' volleys, dodges and sidesteps, the death fade with the scattering
// of the bones, and the arms' aim.
#include "game/enemy/EmSub.h"
#include "game/enemy/em013/CEm013.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "game/core/CGameMediator.h"
#include "game/core/GameServices.h"
#include "game/core/UtilityFunc.h"
#include "game/effect/CEfcShadow.h"
#include "game/enemy/CEnemySetCtrl.h"
#include "game/player/CPlayer.h"
#include "game/player/PlayerDefs.h"
#include "high/effect/CEffectBase.h"
#include "high/model/CModel.h"
#include "high/motion/CBone.h"
#include "high/work/CMtRandom.h"
#include "low/KernelAssert.h"
#include "mw/MSE/MseGrm.h"

namespace {

constexpr const char* kSource = "game/CEm013";
// Angles count 65536 to a full turn, as the conversion in ThinkDeath shows, so 0x2000 is 45
// degrees. Beyond it a separate turning state is started.
constexpr int16_t kTurnThreshold = 0x2000;
constexpr float kAimRiseStep = 60.0f;

// Null when either the mediator or its enemy set controller is absent. ThinkCombat treats that as
// permission refused, so the arms then hold their shots.
CPermitAttack* Permission() {
  CGameMediator* mediator = GetGameMediator();
  return mediator != nullptr && mediator->mpEnemySetCtrl != nullptr ? &mediator->mpEnemySetCtrl->mPermitAttack
                                                                     : nullptr;
}

}  // namespace

// Switching on zeroes both weights, so UpdateAim blends each arm in from its animated pose. Call
// it with true once per volley phase, since a repeat would restart the blend; switching off leaves
// the weights as they are.
void CEm013::SetAimsOn(bool on) {
  for (CCnsDirPos& aim : mAim) {
    aim.mEnable = on ? 1 : 0;
    if (on) aim.mAimWeight = aim.mUpWeight = 0.0f;
  }
}

bool CEm013::IsDodging() const {
  switch (mLayerState[0]) {
    case EM013_AS_DODGE_A:
    case EM013_AS_DODGE_B:
    case EM013_AS_DODGE_C:
    case EM013_AS_DODGE_D:
    case EM013_AS_DODGE_E:
      return true;
    default:
      return false;
  }
}

// Draws the next sidestep delay as sidestepFrom plus a random share of the width. A level row
// whose sidestepTo lies below sidestepFrom trips the assertion.
void CEm013::SetWanderTimer() {
  const SEm013Level& level = kEm013Levels[mLevel];
  const float width = level.sidestepTo - level.sidestepFrom;
  KernelAssert(width >= 0.0f, "RandomWidth >= 0.0f", kSource, 3721);
  mWanderTimer = level.sidestepFrom + gMtRandom.GetFloat() * width;
}

// The 16-bit cast wraps the difference to the shorter way round: a target at 0x1000 seen from a
// facing of 0xF000 gives 0x2000, not almost a full turn back. Without a player both fields keep
// their last values.
void CEm013::UpdateTargetYaw() {
  CPlayer* player = EmMainPlayer();
  if (player == nullptr) return;
  mTargetYaw = UtilCalcRotYToTarget(&player->mPos, &mPos);
  mTurnRest = static_cast<int16_t>(mTargetYaw - Yaw16());
}

// Works off mTurnRest, so UpdateTargetYaw must have measured it beforehand. With a step of 500, a
// rest of 1200 goes to 700, then 200, and the third call closes the gap and returns true. A rest
// exactly equal to the step is used up but reported as done only on the next call.
bool CEm013::TurnToTarget() {
  const int32_t step = static_cast<int32_t>(static_cast<float>(kEm013Levels[mLevel].turnSpeed) * mSpeed);
  const int32_t rest = mTurnRest;
  bool done = false;
  if (std::abs(rest) < step) {
    SetYaw16(Yaw16() + rest);
    mTurnRest = 0;
    done = true;
  } else {
    const int32_t signedStep = rest < 0 ? -step : step;
    SetYaw16(Yaw16() + signedStep);
    mTurnRest = static_cast<int16_t>(rest - signedStep);
  }
  return done;
}

void CEm013::DrawReload(int arm, bool bare) {
  // The table holds two rows a level, ordinary aim first and high aim second, so level 1 with high
  // aim reads row 3. A bare draw leaves out the random part and gives the plain base time.
  const SEm013Reload& row = kEm013Reload[mHighAim + 2 * mLevel];
  mArmReload[arm] = bare ? row.base[arm] : row.base[arm] + gMtRandom.GetFloat() * row.range;
}

void CEm013::RunThink() {
  switch (mThinkMode) {
    case EM013_THINK_ENTRANCE: ThinkEntrance(); break;
    case EM013_THINK_IDLE: ThinkIdle(); break;
    case EM013_THINK_TURN: ThinkTurn(); break;
    case EM013_THINK_COMBAT: ThinkCombat(); break;
    // Repeated on every think while a reaction lasts, so the arms cannot go on tracking the player
    // through it.
    case EM013_THINK_REACTION: SetAimsOn(false); break;
    case EM013_THINK_DEATH: ThinkDeath(); break;
    default: break;  // 0 (the stand state makes the appearance) and 6 do nothing
  }
}

void CEm013::ThinkEntrance() {
  // Lock-on is held off through the fall, the wait and the call that starts the entrance. From
  // step 4 on this function no longer touches it.
  if (mThinkStep <= 3) mLockOnEnable = 0;
  FVECTOR& v = Velocity();
  switch (mThinkStep) {
    case 0:
      v = FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
      Acceleration() = FVECTOR{0.0f, -1.0f, 0.0f, 1.0f};
      mThinkStep = 1;
      break;
    case 1:
      // The position moves before the speed changes, so at speed 1 the drops are 0, 1, 2 and so
      // on, levelling off at 30 a frame.
      mPos.y += v.y * mSpeed;
      v.y = std::max(v.y + Acceleration().y * mSpeed, -30.0f);
      mSecondPos = mPos;
      mSecondRot = mVector[0];
      if (CheckLanding(0.0f)) {
        // Copied a second time so that the second model also takes whatever position the landing
        // check leaves in mPos.
        mSecondPos = mPos;
        mSecondRot = mVector[0];
        mThinkStep = 2;
      }
      break;
    case 2:
      // Kind 0 waits for the player to come within 200 units, kind 1 for its own timer to run
      // below zero. Another kind asserts and stays in this step.
      if (mAppearKind == 0) {
        if (mPlayerDist < 200.0f) mThinkStep = 3;
      } else if (mAppearKind == 1) {
        mAppearTime -= mSpeed;
        if (mAppearTime < 0.0f) mThinkStep = 3;
      } else {
        KernelAssert(false, "false", kSource, 1472);
      }
      break;
    case 3:
      StartState(EM013_AS_ENTRANCE);
      mThinkStep = 4;
      break;
    case 4:
      break;
    default:
      KernelAssert(false, "false", kSource, 1496);
      break;
  }
}

void CEm013::ThinkIdle() {
  if (mThinkStep == 0) {
    SetAimsOn(false);
    SetStandAll(-1, 0, 1, 10);
    mThinkStep = 1;
  }
  // An arm caught in mid-shot when combat ended is allowed to finish, and only then blends back to
  // standing.
  for (int layer = EM013_FIRST_ARM; layer < EM013_LAYERS; ++layer) {
    if (IsShootingLayer(layer) && mArmDone[layer] != 0) SetStandLayer(layer, -1, 0, 1, 16);
  }
  // Combat is entered strictly below this distance and left strictly above it, so a player
  // standing exactly on the limit causes no switching.
  if (mPlayerDist < kEm013Levels[mLevel].engageDistance) {
    // All think modes share mThinkStep, so it must return to 0 on a change of mode; here that
    // makes combat draw fresh reload times first.
    mThinkStep = 0;
    mThinkMode = EM013_THINK_COMBAT;
    mAimPause = 0.0f;
    UpdateTargetYaw();
    if (std::abs(static_cast<int32_t>(mTurnRest)) > kTurnThreshold && mMode != 2) StartState(EM013_AS_TURN);
  }
}

void CEm013::ThinkTurn() {
  if ((StateFlags() & EM013_SF_TURN_MODE) == 0) return;
  switch (mThinkStep) {
    case 0:
      StartState(EM013_AS_SHOOT_TURN);
      mThinkStep = 1;
      [[fallthrough]];
    case 1:
      // The turning state is started again if something else has replaced it, because this mode
      // ends only when the enemy is on screen, not when the turn is complete.
      if (mLayerState[0] != EM013_AS_SHOOT_TURN) StartState(EM013_AS_SHOOT_TURN);
      TurnToTarget();
      if (IsOnScreen()) {
        mThinkStep = 0;
        mThinkMode = EM013_THINK_COMBAT;
        mAimPause = 0.0f;
        SetStandLayer(0, -1, 0, 1, 16);
        SetStandLayer(1, -1, 0, 1, 16);
      }
      break;
    default:
      KernelAssert(false, "false", kSource, 1672);
      break;
  }
}

void CEm013::ThinkCombat() {
  if ((StateFlags() & EM013_SF_CHOOSE) == 0) return;
  const SEm013Level& level = kEm013Levels[mLevel];
  if (mPlayerDist > level.engageDistance) {
    mThinkStep = 0;
    mThinkMode = EM013_THINK_IDLE;
    return;
  }
  // Only mode 0 hands over to the turning mode; in the other modes the enemy goes on fighting from
  // off screen, though its arms start no new shots there.
  if (mMode == 0 && !IsOnScreen()) {
    mThinkMode = EM013_THINK_TURN;
    mThinkStep = 0;
    return;
  }
  // Dodge.
  if (mMode != 1 && mPlayerDist <= level.dodgeRange && gMtRandom.GetFloat() < level.dodgeChance * 0.01f &&
      !IsDodging()) {
    // mTurnRest still holds the previous pass's measurement here, since the facing is refreshed at
    // the end. Dodge A needs the player roughly ahead; otherwise the sign of the remaining turn
    // picks D or E.
    if (mMode != 2 && std::abs(static_cast<int32_t>(mTurnRest)) < level.backDodgeHalfAngle) {
      StartState(EM013_AS_DODGE_A, level.armFlag);
    } else {
      StartState(mTurnRest < 0 ? EM013_AS_DODGE_D : EM013_AS_DODGE_E, level.armFlag);
    }
  }
  // Sidestep.
  if (mMode == 2) {
    mWanderTimer -= mSpeed;
    if (mWanderTimer < 0.0f) {
      // The delay is redrawn even when a dodge is under way, so a sidestep that cannot start is
      // dropped and not queued.
      SetWanderTimer();
      if (!IsDodging()) StartState((gMtRandom.GetU32() & 1) != 0 ? EM013_AS_DODGE_B : EM013_AS_DODGE_C, level.armFlag);
    }
  }
  // Volleys.
  if (mThinkStep == 0) {
    for (int arm = 0; arm < EM013_ARMS; ++arm) {
      // An arm still shooting keeps its old count, so the new draw does not disturb a shot in
      // progress.
      if (!IsShootingLayer(EM013_FIRST_ARM + arm)) DrawReload(arm, mHighAim == 1);
    }
    mThinkStep = 1;
  }
  if (mThinkStep == 1) {
    // Counts thinks, not mSpeed. From the usual 0 it falls to -1 at once, so the aims come on and
    // the reloads begin counting in the same call.
    mAimPause -= 1.0f;
    if (mAimPause < 0.0f) {
      mAimPause = 0.0f;
      SetAimsOn(true);
      mThinkStep = 2;
    }
  }
  if (mThinkStep == 2) {
    for (int arm = 0; arm < EM013_ARMS; ++arm) {
      const int layer = EM013_FIRST_ARM + arm;
      if (IsShootingLayer(layer)) {
        if (mArmDone[layer] != 0) SetStandLayer(layer, -1, 0, 1, 16);
        continue;
      }
      if (!(mArmReload[arm] > 0.0f)) continue;
      mArmReload[arm] -= 1.0f;
      if (mArmReload[arm] > 0.0f) continue;
      // The next reload is drawn before permission is asked, so an arm refused by the screen check
      // or the permit waits a whole new reload and does not retry on the next think.
      DrawReload(arm, false);
      CPermitAttack* permit = Permission();
      if (!IsOnScreen() || permit == nullptr || !permit->IsFree()) continue;
      permit->Take(3.0f);
      mRedArrow = gMtRandom.GetFloat() < level.redArrowChance * 0.01f ? 1 : 0;
      const int pick = UtilRandomPick(2, kEm013ShotWeights[mHighAim + 2 * mLevel]);
      StartArmState(layer, pick == 0 ? EM013_AS_ARM_SHOOT : EM013_AS_ARM_SHOOT2);
    }
  }
  // Facing.
  UpdateTargetYaw();
  switch (mLayerState[0]) {
    case EM013_AS_DODGE_A:
    case EM013_AS_DODGE_B:
    case EM013_AS_DODGE_C:
      break;
    case EM013_AS_TURN:
      // The turn is called first so that it advances even while the motion is still playing; both
      // must be finished before the two body layers return to standing.
      if (TurnToTarget() && mArmDone[0] != 0) {
        SetStandLayer(0, -1, 0, 1, 16);
        SetStandLayer(1, -1, 0, 1, 16);
      }
      break;
    case EM013_AS_DODGE_D:
    case EM013_AS_DODGE_E:
      TurnToTarget();
      break;
    default:
      if (std::abs(static_cast<int32_t>(mTurnRest)) > kTurnThreshold && mMode != 2) StartState(EM013_AS_TURN);
      break;
  }
}

void CEm013::ThinkDeath() {
  CModel* body = mDraw[0].IsModelSet() != 0 ? mDraw[0].GetModel() : nullptr;
  CModel* second = mHasSecondModel != 0 && mDraw[1].IsModelSet() != 0 ? mDraw[1].GetModel() : nullptr;
  switch (mThinkStep) {
    case 0: {
      sFadeTimer = 120.0f;
      mDyingAlpha = 128.0f;
      if (body != nullptr) body->SetAlpha(128, 1);
      if (second != nullptr) second->SetAlpha(128, 1);
      SetDeadParts(1);
      gMseGrm.PlayEnemySe3d(30, mPos, 13, 0);
      CEffectBase::Create(3, 337, mpBone[2]->mpWorld, 0x10);
      mShadow.Kill();
      // The reaction of the killing blow selects the scatter set and the extra push. A ledge death
      // skips the choice and keeps set 0 with no push at all.
      int set = 0;  // A
      float push = 0.0f;
      if (mLedgeDeath == 0) {
        switch (mDamageRecord.enemyReaction) {
          case 3: set = 4; break;  // E
          case 4:
            set = 3;  // D
            push = 2.0f;
            break;
          case 5: set = 2; break;  // C
          case 6: set = 1; break;  // B
          default: push = 3.0f; break;
        }
      }
      mSpread.SetBone(mpBone, &kEm013Scatter[set], EM013_BONES, this);
      if (push != 0.0f) {
        // Turns the 16-bit yaw into radians; yaw 0 points along +z. A push of 3 with a launch
        // speed of 30 gives the bones 90 units of horizontal speed.
        const float yaw = static_cast<float>(mAttackerYaw) * (6.2831855f / 65536.0f);
        const float along = push * mDamageRecord.launchSpeed;
        const FVECTOR velocity{std::sin(yaw) * along, 0.0f, std::cos(yaw) * along, 1.0f};
        mSpread.AddVelocity(&velocity);
      }
      mThinkStep = 1;
      [[fallthrough]];
    }
    case 1:
      if (sFadeTimer > 0.0f) {
        sFadeTimer -= mSpeed;
        // Alpha loses 128/120 per unit of speed, so it reaches zero together with the 120 timer;
        // with 90 left on the timer it stands at 96.
        mDyingAlpha = std::max(mDyingAlpha - 128.0f / 120.0f * mSpeed, 0.0f);
      } else {
        mDyingAlpha = 0.0f;
        mThinkStep = 2;
        CWork::mStep[0] = 2;
      }
      // At speed 1 the reward comes on the 31st step, while the fade is still running.
      // mRewardGiven keeps the later steps from paying it again.
      if (sFadeTimer < 90.0f && mRewardGiven == 0) {
        GiveKillReward(&mEnemyCreateData, KILL_REWARD_NORMAL);
        mRewardGiven = 1;
      }
      for (CModel* model : {body, second}) {
        if (model == nullptr) continue;
        for (int part = 0; part < model->GetPartNum(); ++part) {
          model->SetPartAlpha(part, static_cast<int>(mDyingAlpha), 1);
        }
      }
      mSpread.Update(mSpeed);
      break;
    case 2:
      break;
    default:
      KernelAssert(false, "false", kSource, 2087);
      break;
  }
}

void CEm013::UpdateAim() {
  if (mThinkMode != EM013_THINK_COMBAT) {
    // Outside combat the raised aim sinks back by 60 a step, so the next fight does not begin with
    // the arms still pointing high.
    mAimRise = std::max(mAimRise - kAimRiseStep * mSpeed, 0.0f);
    return;
  }
  CPlayer* player = EmMainPlayer();
  if (player == nullptr) return;
  mAimPoint = player->mPos;
  // Aims at the translation of the player's top bone; the player's own position stands in when
  // that bone or its matrix is absent.
  if (const CBone* top = player->mpBone[player->GetBoneTop()]; top != nullptr && top->mpWorld != nullptr) {
    mAimPoint = FVECTOR{top->mpWorld->m[3][0], top->mpWorld->m[3][1], top->mpWorld->m[3][2], 1.0f};
  }
  const float across = Vu0DistanceXZ(&player->mPos, &mPos);
  const float rise = std::fabs(player->mPos.y - mPos.y);
  // Ordinary aim needs the player within aimDistance and less than 45 degrees above or below: 300
  // units of height at 300 across already counts as high aim. The result also selects the reload
  // and shot weight rows.
  if (mPlayerDist <= kEm013Levels[mLevel].aimDistance && rise < across) {
    mHighAim = 0;
    mAimRise = std::max(mAimRise - kAimRiseStep * mSpeed, 0.0f);
  } else {
    mHighAim = 1;
    // The aim point is lifted gradually, not in one jump: at speed 1 it takes 34 steps to reach
    // 2000 and 84 to reach 5000.
    const float top = GetRoomNo() == 216 ? 5000.0f : 2000.0f;
    mAimRise = std::min(mAimRise + kAimRiseStep * mSpeed, top);
  }
  for (CCnsDirPos& aim : mAim) {
    if (aim.mEnable == 0) continue;
    aim.mAim = FVECTOR{mAimPoint.x, mAimPoint.y + mAimRise, mAimPoint.z, 1.0f};
    aim.mAimMode = CNS_DIR_STORED_POS;
    const float step = 0.02f * mSpeed;
    // Status 2 blends the arm's aim out, any other status blends it in. Either way takes about 50
    // steps at speed 1.
    if (aim.mAimStatus == 2) {
      aim.mAimWeight = std::max(aim.mAimWeight - step, 0.0f);
      aim.mUpWeight = std::max(aim.mUpWeight - step, 0.0f);
    } else {
      aim.mAimWeight = std::min(aim.mAimWeight + step, 1.0f);
      aim.mUpWeight = std::min(aim.mUpWeight + step, 1.0f);
    }
  }
}
