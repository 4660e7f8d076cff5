// The cart-riding boss: hits, reactions, death and the bright drawing of the time stop.
#include <algorithm>

#include "game/core/CAppli.h"
#include "game/core/CGameMediator.h"
#include "game/core/GameServices.h"
#include "game/core/UtilityFunc.h"
#include "game/enemy/em029/CEm029.h"
#include "game/core/CEventMissionLight.h"
#include "game/player/CPlayer.h"
#include "game/player/PlayerDefs.h"
#include "high/effect/CEffectBase.h"
#include "high/model/CModel.h"
#include "high/screen/CFadeControl.h"
#include "high/work/CWorkTrans.h"
#include "low/KernelAssert.h"
#include "mw/MSE/MseGrm.h"

namespace {

// Turns hits and reaction requests into damage, staggers and the death of the boss. OnHit applies
// damage and may start a stagger, while SetAction picks a reaction or calls StartDeath. StartDeath
// empties the vitality and sets mStep[0] to 2, which shuts out further hits and actions; MoveDeath
// then plays the motion, fades the model and requests removal. SetBrightDraw switches boss and
// cart together, and the cart's Draw reads the boss's flag to leave that mode alone.
constexpr const char* kSource = "game/CEm029";
constexpr int kStaggerJoint = 6;

CPlayer* MainPlayer() {
  CGameMediator* mediator = GetGameMediator();
  return mediator != nullptr ? mediator->mpPlayer[PL_MAIN] : nullptr;
}

// Whether the attacker bounces off the ram: the boss runs at speed with nobody above it and the
// player is in a state that can be repelled.
bool Repels(float forward, uint16_t aboveBits) {
  const CPlayer* player = MainPlayer();
  return aboveBits == 0 && forward >= 5.0f && player != nullptr && (player->GetStateFlags() & 2) != 0;
}

}  // namespace

// Hits are ignored once the vitality is gone. Type 0 can stagger and bounce, type 1 just does
// damage. A null hit point falls back to the boss's position.
void CEm029::OnHit(const SAttackStatus* status, IActor* attacker, const FVECTOR* hit, int joint) {
  if (status == nullptr || mState == COM_STATE_FINAL || !(mDamageResult.hp > 0.0f)) return;
  mJitter.mEnable = 1;
  mJitter.mDuration = 5.0f;
  const bool staggering = (mStatusFlags & EM029_STATUS_STAGGER) != 0;
  if (!staggering) mLookTimer = 60.0f;
  const FVECTOR at = hit != nullptr ? *hit : mPos;
  switch (status->hitType) {
    case 0: {
      UtilPlayEnemySe(status->hitSound, &at, static_cast<int8_t>(mId), 0, 1);
      mHitMark.SetMarkLink(0, &at, status, attacker, BoneMatrix(1));
      // The reaction the hit asks of an enemy decides the stagger: the heavy ones stagger the boss.
      switch (status->enemyReaction) {
        case 3:
        case 4:
        case 5:
        case 7:
          // A stagger needs a heavy reaction on joint 6, no stagger already running and no flag
          // forbidding it. The same blow on another joint does its damage without interrupting the
          // boss.
          if (!staggering && (mFlag & EM029_FLAG_NO_STAGGER) == 0 && joint == kStaggerJoint) SetProcess(13);
          break;
        case 0:
        case 1:
        case 2:
        case 6:
          break;
        default:
          KernelAssert(false, "false", kSource, 1370);
          break;
      }
      mDamageCalc.Calc(status, attacker, &mDamageParam.damage.rates);
      if (attacker != nullptr) {
        // Joint 6 is excepted from the bounce, so the spot that can stagger the boss stays open to
        // blows at full speed. The damage has been calculated by now in both cases.
        if (joint != kStaggerJoint && Repels(Velocity().z, mAboveBits)) {
          attacker->OnRepel(status, this);
        } else {
          attacker->OnDamageGiven(status, this);
        }
      }
      break;
    }
    case 1:
      UtilPlayEnemySe(status->hitSound, &at, static_cast<int8_t>(mId), 0, 1);
      mHitMark.SetMarkLink(0, &at, status, attacker, BoneMatrix(1));
      mDamageCalc.Calc(status, attacker, &mDamageParam.damage.rates);
      if (attacker != nullptr) attacker->OnDamageGiven(status, this);
      break;
    default:
      KernelAssert(false, "false", kSource, 1432);
      break;
  }
}

void CEm029::OnReaction(const SAttackStatus* status, IActor*) {
  if (status != nullptr) mHitStop = status->hitStop;
}

void CEm029::BeginPowerUp() { gMseGrm.PlaySe3d(0, 91, mPos, 0, 0, 0); }
void CEm029::EndPowerUp() { gMseGrm.PlaySe3d(0, 93, mPos, 0, 0, 0); }

void CEm029::SetAction(int32_t action) {
  // Step 2 is the death, so a second death request cannot restart it or pay again through
  // StartDeath.
  if (CWork::mStep[0] == 2) return;
  switch (action) {
    case 0:
    case 1:
    case 6:
    case 8:
    case 9:
    case 10:
    case 11:
    case 12:
    case 18:
    case 19:
      if ((mFlag & EM029_FLAG_NO_STAGGER) != 0) break;
      // Light reactions alternate: the first raises the count to 1 and plays process 20, the
      // second reaches 2, resets it and staggers with 13. While staggering is forbidden, the count
      // does not move.
      ++mReactCount;
      if (mReactCount < 2) {
        SetProcess(20);
      } else {
        mReactCount = 0;
        SetProcess(13);
      }
      break;
    case 2:
    case 3:
    case 4:
    case 5:
    case 7:
      if ((mFlag & EM029_FLAG_NO_STAGGER) == 0) SetProcess(13);
      break;
    case 13:
    case 14:
    case 15:
    case 16:
    case 17:
    case 22:
      break;
    case 20:
    case 21:
      StartDeath();
      break;
    default:
      KernelAssert(false, "false", kSource, 1514);
      break;
  }
}

// The amount is scaled from the constant vitality of this enemy, so damage dealt or vitality
// carried between fights does not change it.
void CEm029::PayDefeatReward() {
  SetRoomEventReward(static_cast<int32_t>(ScaleOrbAmount(static_cast<uint32_t>(EM029_VITALITY))), 7000.0f);
}

// In the corridor the second fight pays and leaves the live list here, while the first fight does
// neither, because MoveDeath handles its end. Other rooms record the last attacker instead.
void CEm029::StartDeath() {
  const int room = GetRoomNo();
  if (room == EM029_ROOM_CORRIDOR) {
    if (mFightMode == EM029_FIGHT_SECOND) {
      PayDefeatReward();
      LeaveLiveList();
    }
  } else {
    SetAttacker(mpLastAttacker.GetLinked(), &mDamageParam);
  }
  GivePowerUpGauge();
  CWork::mStep[0] = 2;
  CWork::mStep[1] = CWork::mStep[2] = CWork::mStep[3] = 0;
  mDamageResult.hp = 0.0f;
  mGaugeHp = 0.0f;
}

void CEm029::MoveDeath() {
  mStatusFlags |= EM029_STATUS_DYING;
  const int room = GetRoomNo();
  if (room == EM029_ROOM_CORRIDOR && mFightMode == EM029_FIGHT_FIRST) {
    // The first corridor fight leaves 80 percent of the full vitality in sCarryHp: a maximum of
    // 1000 gives 800.
    sCarryHp = 0.8f * mHpMax;
    gAppli.GetView().ResetVib();
    LeaveLiveList();
  }
  UpdateLinks();
  for (CCharTblMgr& table : mCharTbl) table.Update();
  // The cart's own Move does not advance its table, so the boss does it here to keep the cart's
  // motion going through the death.
  if (CEm029Cart* cart = Cart()) cart->mCharTbl[0].Update();
  switch (SubStep()) {
    case 0:
      UtilPlayEnemySe(36, &mPos, EM029_ENEMY_ID, 0, 1);
      SetMotion(13);
      CWork::mStep[2] = 1;
      // Falls through so that the end of the motion is tested from the first frame on.
      [[fallthrough]];
    case 1:
      if (!MotionEnd()) break;
      FollowEffect(3, 735, BoneMatrix(1));
      mTimer = 60.0f;
      CWork::mStep[2] = 2;
      break;
    case 2:
      // The timer serves as the alpha, running from 60 down to 0. The clamp is there because a
      // countdown by mSpeed can pass below zero.
      mDraw[0].GetModel()->SetAlpha(static_cast<int>(std::max(mTimer, 0.0f)), 1);
      if (EmSubCountDown(mSpeed, &mTimer)) {
        if ((room == 417 || room == 438) && mRewardGiven == 0) {
          PayDefeatReward();
          mRewardGiven = 1;
        }
        RequestKill();
      }
      break;
    default:
      KernelAssert(false, "false", kSource, 1006);
      break;
  }
  DrawStep();
  if (const FMATRIX* bone1 = BoneMatrix(1)) {
    // The light takes the position of bone 1 without its rotation, so it does not turn with the
    // body.
    Vu0UnitMatrix(&mLightMatrix);
    mLightMatrix.m[3][0] = bone1->m[3][0];
    mLightMatrix.m[3][1] = bone1->m[3][1];
    mLightMatrix.m[3][2] = bone1->m[3][2];
  }
  UpdateLight();
  if ((mFlag & EM029_FLAG_HIDDEN) == 0) CWorkTrans::RequestDraw(this);
}

void CEm029::SetBrightDraw(int on) {
  CEm029Cart* partner = Cart();
  // The cart may be gone or have no model. In that case the boss is switched alone and the cart's
  // flag stays untouched.
  CModel* cart = partner != nullptr ? partner->mDraw[0].GetModel() : nullptr;
  if (on != 0) {
    gFadeControl.FadeIn(0x80FFFFFFu, 10);
    mBrightDraw = 1;
    for (CDraw& draw : mDraw) {
      if (draw.IsModelSet() != 0) draw.GetModel()->SetOtMode128();
    }
    if (cart != nullptr) {
      cart->SetOtMode128();
      partner->mBrightDraw = 1;
    }
    return;
  }
  // Clearing the boss's flag also gives the cart's Draw control of the model's mode again.
  mBrightDraw = 0;
  for (CDraw& draw : mDraw) {
    if (draw.IsModelSet() != 0) draw.GetModel()->SetOtLvObj();
  }
  if (cart != nullptr) {
    cart->SetOtLvObj();
    partner->mBrightDraw = 0;
  }
}
