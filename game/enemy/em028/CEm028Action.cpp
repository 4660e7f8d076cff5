// The seizing boss's action switch, its hit reactions and their ending, the death and the actions
// that only follow their character table.
#include <algorithm>
#include <cmath>

#include "game/core/CGameMediator.h"
#include "game/core/CEventMissionLight.h"
#include "game/core/UtilityFunc.h"
#include "game/enemy/em028/CEm028.h"
#include "game/enemy/CEnemySetCtrl.h"
#include "game/enemy/EnemyBody.h"
#include "high/effect/CEffectBase.h"
#include "high/motion/CBone.h"
#include "high/screen/CFadeControl.h"
#include "low/KernelAssert.h"

namespace {

constexpr const char* kSource = "game/CEm028";

}  // namespace

// Runs one handler per call, chosen by mActionStatus. A number outside 0 to EM028_ACTIONS - 1 is
// reported and dropped before the switch. A number without a case of its own goes to ActionAttack,
// which asserts on those it does not handle either, so a new action needs a case in one of the
// two.
void CEm028::RunAction() {
  const int a = mActionStatus;
  if (!KernelAssertMsg(a >= 0 && a < EM028_ACTIONS, "false", "Em028 mActionStatus Err.", kSource, 658)) return;
  switch (a) {
    case 0:
      ActionIdle();
      break;
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
      ActionMove();
      break;
    case 7:
    case 8:
    case 9:
      ActionTeleport();
      break;
    case 10:
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
      ActionReaction();
      break;
    case 16:
      ActionSatellitesLost();
      break;
    case 21:
      ActionDeath();
      break;
    case 28:
    case 31:
      ActionTable();
      break;
    case 35:
      ActionSeize();
      break;
    case 36:
      ActionHold();
      break;
    case 37:
      ActionRelease();
      break;
    case 17:
    case 18:
    case 19:
    case 20:
    case 26:
      // No step, interrupt or action starts these.
      break;
    default:
      ActionAttack();
      break;
  }
}

// Going straight from one reaction to another keeps both the time and the first effect, because
// only an action outside 10 to 15 resets them. ActionReaction adds up the time; here it is only
// compared, with 240 for actions 10 and 11 and 360 for 12 to 15.
void CEm028::ReactionSupervision() {
  const int a = mActionStatus;
  if (a < 10 || a > 15) {
    mReactionTime = 0.0f;
    mReactionEffectOn = 0;
    return;
  }
  if (mReactionEffectOn == 0) {
    mReactionEffectOn = 1;
    if (CEffectBase* e = CEffectBase::Create(1, a <= 11 ? 107 : 704, nullptr, 0x10)) {
      if (mpBody[0] != nullptr) e->SetParent(nullptr, mpBody[0]->mpWorld, 1);
      mReactionEffect = e;
    }
  }
  const float limit = a <= 11 ? 240.0f : 360.0f;
  if (mReactionTime > limit) mFlags[EM028_F_REACTION_OUT] = 1;
}

// Turns the animation's root movement by the boss's yaw before adding it, so the step follows his
// facing. At a quarter turn s is 1 and c is 0, and a forward step of d.z = 5 becomes x + 5. The
// vertical part is left out.
void CEm028::MoveByRootStep() {
  const FVECTOR d = mDraw[0].GetRootDelta();
  const float yaw = EnemyRotation(this).y;
  const float s = std::sin(yaw);
  const float c = std::cos(yaw);
  mPos.x += d.x * c + d.z * s;
  mPos.z += -d.x * s + d.z * c;
}

void CEm028::ActionReaction() {
  const int a = mActionStatus;
  mReactionTime += mSpeed;
  if (CWork::mStep[2] == 0) CWork::mStep[2] = 1;
  // Only 12 to 14 lead on by themselves, into 15. The sequence is dropped first so that no old
  // step remains to be resumed.
  if (a >= 12 && a <= 14 && mTable[0].IsEnd()) {
    mSequence = -1;
    mSequencePos = 0;
    StartAction(15);
  }
  CLockOnTarget::RegisterTarget(&mLockOn);
}

void CEm028::ActionSatellitesLost() {
  if (CWork::mStep[2] == 0) {
    mTimer2 = 120.0f;
    CWork::mStep[2] = 1;
  }
  // The test is for below zero, so at an mSpeed of 1 the timer reaches 0 on the 120th call and the
  // action ends on the 121st.
  mTimer2 -= mSpeed;
  if (mTimer2 < 0.0f) EndSequence(9);
  CLockOnTarget::RegisterTarget(&mLockOn);
}

// The event's defeat reward: the maximum vitality scaled by the player's level and the difficulty
// as red orbs, and 7000 of style experience; the killer is told its kill.
void CEm028::PayDefeatReward() {
  SetAttacker(mpLastAttacker.GetLinked(), &mDamageParam);
  SetRoomEventReward(static_cast<int32_t>(ScaleOrbAmount(7000)), 7000.0f);
}

void CEm028::ActionDeath() {
  // Cleared on every call and set again by the steps that need it: FadeAway's second stage and
  // step 3.
  mSelfFadeOn = 0;
  uint8_t& step = CWork::mStep[2];
  const FMATRIX* bone3 = mpBody[3] != nullptr ? mpBody[3]->mpWorld : &mBodyMatrix;
  switch (step) {
    case 0: {
      // Step 0 runs once, which keeps the reward and the removal from the enemy set from happening
      // twice. It then falls through, so the fade starts in the same frame.
      PayDefeatReward();
      CGameMediator* m = GetGameMediator();
      if (m != nullptr && m->mpEnemySetCtrl != nullptr) m->mpEnemySetCtrl->RemoveEnemy(this);
      UtilPlayEnemySe(65, &mPos, static_cast<int8_t>(mId), 0, 0);
      step = 1;
      gFadeControl.FadeIn(0x80000000u, 5);
      mTimer2 = 30.0f;
      SetColourRgbBlack();
      ScaledGenerator(424, bone3);
      [[fallthrough]];
    }
    case 1:
    case 2:
      FadeAway(&step);
      break;
    case 3:
      mSelfFadeOn = 1;
      if (mTable[0].IsEnd()) ++CWork::mStep[0];
      break;
    default:
      KernelAssert(false, "false", kSource, 2562);
      break;
  }
}

void CEm028::ActionTable() {
  if (CWork::mStep[2] == 0) CWork::mStep[2] = 1;
  if (mTable[0].IsEnd()) Continue();
  CLockOnTarget::RegisterTarget(&mLockOn);
}
