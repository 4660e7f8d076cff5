// The twin-blade fighter's pair routines: the lunge start, the escape to the ledge, the ledge where
// one member takes both blades, the fading member and the arena move.
#include <algorithm>

#include "game/core/CGameMediator.h"
#include "game/core/UtilityFunc.h"
#include "game/enemy/em026/CEm026.h"
#include "game/enemy/EmSub.h"
#include "game/core/CEventMissionLight.h"
#include "game/player/CPlayer.h"
#include "game/player/PlayerDefs.h"
#include "high/effect/CEffectBase.h"
#include "high/model/CModel.h"
#include "low/GraphEnv.h"

namespace {

// Serves both as the height that ends the escape jump and as the height ReachLedge places the
// member at.
constexpr float kLedgeHeight = 960.0f;

}  // namespace

// ---- The lunge start (actions 11 and 64) ----

void CEm026::StartLunge() {
  static constexpr int kTable[3] = {91, 92, 93};
  static constexpr int kEffect[3] = {787, 788, 789};
  // The side picks both the table and the effect; the cap keeps any larger value on the last
  // entry.
  const int side = std::min<int>(mWeaponSide, 2);
  SetTable(kTable[side]);
  CEffectBase* effect = CEffectBase::Create(3, kEffect[side], nullptr, 0x10);
  // Bone 1 needs at least two bones in the body, and Create may return null.
  if (effect != nullptr && mBodyBoneNum > 1) effect->SetParent(nullptr, mpBody[1]->mpWorld, 0);
  // Hand 1 is animated unless only the first blade is held. Callers set their own next step and
  // keep this weapon's motion advancing.
  if (mWeaponSide != EM026_SIDE_FIRST) WeaponMotion(1, 5);
  ValueEffect(123, &mBodyMatrix);
}

// ---- The escape to the ledge (63) ----

void CEm026::ReachLedge() {
  // The pair slot decides the action, the fixed spot and the event signal, so the two members end
  // up at separate places: slot 0 takes action 59 at x 3065, the other takes 60 at x 1930.
  const bool first = mPairSlot == 0;
  mReqAction = -1;
  ChangeAction(first ? 59 : 60);
  mPos.x = first ? 3065.0f : 1930.0f;
  mPos.z = first ? 1780.0f : 1778.0f;
  CGameMediator* mediator = GetGameMediator();
  if (CEventMissionLight* event = mediator != nullptr ? mediator->mpEvent : nullptr) event->SendSignal(first ? 0 : 1);
  mPos.y = kLedgeHeight;
  ClearVelocities();
  // Stays off through the ledge scene; ActLedge switches it on again when it hands over to action
  // 56.
  mCollisionOn = 0;
}

// The approach shared by the escape and the arena move: far from the target a turn on the spot
// toward it, then the run-up (its last table timed by runTime when given). True while it runs.
bool CEm026::Approach(float runTime) {
  // Uses steps 0 to 2 and 10 to 12, then returns false. Callers take over at step 13, the run
  // itself, or at step 20 when the target was within 100 from the start.
  const int step = Step();
  if (step == 0) {
    if (mTargetDist > 100.0f) {
      mTurnOn = 0;
      SetTable(26);
      Step() = 1;
    } else {
      Step() = 20;
    }
    // Still true after a jump to step 20, because the caller holds the step it read before this
    // call.
    return true;
  }
  if (step <= 2) {
    TurnOnTheSpot(10);
    return true;
  }
  if (step >= 10 && step <= 12) {
    RunUp(10, runTime);
    return true;
  }
  return false;
}

void CEm026::TurnOnTheSpot(int next) {
  switch (Step()) {
    case 1:
      // Approach enters here at step 1 with the turning table already set, and passes 10 as next,
      // the first step of the run-up.
      if (BodyFrame() >= 5.0f) Step() = 2;
      break;
    case 2:
      TurnToPlayer(2184);
      if (TablesEnded()) Step() = static_cast<uint8_t>(next);
      break;
    default:
      break;
  }
}

void CEm026::RunUp(int base, float runTime) {
  // Steps count from base, so one routine serves two places: base 10 ends at step 13 and base 50
  // at step 53, where the caller's own run begins.
  const int local = Step() - base;
  switch (local) {
    case 0:
      SetTable(2);
      Step() = static_cast<uint8_t>(base + 1);
      break;
    case 1:
      if (TablesEnded()) {
        SetTable(3);
        ClearVelocities();
        Acceleration().z = 3.0f;
        mVelLimit.z = 16.0f;
        Step() = static_cast<uint8_t>(base + 2);
      }
      break;
    case 2:
      TurnToPlayer(2048);
      MoveFlat();
      if (TablesEnded()) {
        SetTable(4);
        // Without a run time mTimer1 is left alone. The escape passes 0 because its run ends by
        // distance.
        if (runTime > 0.0f) mTimer1 = runTime;
        Step() = static_cast<uint8_t>(base + 3);
      }
      break;
    default:
      break;
  }
}

void CEm026::ActEscape() {
  mNoMove = 0;
  const int step = Step();
  if (Approach(0.0f)) return;
  switch (step) {
    case 13:
      TurnToPlayer(2048);
      MoveFlat();
      if (mTargetDist <= 150.0f) Step() = 20;
      break;
    case 20:
      ClearVelocities();
      // RunJump keeps its own step here, and it has to start from zero before step 21 first calls
      // it.
      CWork::mStep[2] = 0;
      Step() = 21;
      break;
    case 21: {
      const bool done = RunJump(1, &CWork::mStep[2]);
      // RunJump may have been interrupted into another action, whose state the lines below must
      // not touch.
      if (mActionNo != 63) break;  // interrupted
      // Checked on each frame of the jump, so the ledge takes over during the rise: from a height
      // of 0 the float passes 960 about 29 units of time after take-off.
      if (mPos.y >= kLedgeHeight) {
        ReachLedge();
      } else if (done) {
        // Landing without having reached the ledge starts the whole escape again from the
        // approach.
        CWork::mStep[1] = CWork::mStep[2] = 0;
      }
      break;
    }
    default:
      break;
  }
}

// ---- The ledge (59, 60): the member takes both blades ----

void CEm026::TakeBothWeapons() {
  mWeaponSide = EM026_SIDE_BOTH;
  mHasController = 0;
  // The block has to be chosen before BindBlock runs.
  mpBlock = Em026Data().block[3];
  BindBlock();
  // The hand that was empty until now. It is derived from mActionNo, so this must run while the
  // action is still 59 or 60.
  const int other = mActionNo == 59 ? 1 : 0;
  if (mWeaponDraw[other].IsModelSet() != 0) {
    mWeaponDraw[other].GetModel()->ShowAllParts();
    mWeaponDraw[other].GetModel()->SetCalcAlways();
  }
  mBodyDraw.ShowPart(other == 1 ? 3 : 2);
  mGuardHits = 0;
  mGuardLimit = GuardLimit();
  // Sets the step to match the current health, so thresholds already passed are counted as done: a
  // ratio of 0.4 gives 3.
  mHpStep = static_cast<uint8_t>(Em026HpStepCount(mHpRatio));
}

void CEm026::LedgeSound(bool atListener) {
  // Does nothing until the timer runs out, then reloads it with 5, which spaces the sounds evenly
  // while it is called each frame.
  if (!CountDownByRate(&mTimer2, 1.0f, 0.0f)) return;
  mTimer2 = 5.0f;
  const CGameMediator* mediator = GetGameMediator();
  const CPlayer* player = mediator != nullptr ? mediator->mpPlayer[PL_MAIN] : nullptr;
  // Without a player the sound falls back to the member's own position.
  const FVECTOR at = atListener && player != nullptr ? player->mPos : mPos;
  UtilPlayEnemySe(32, &at, static_cast<int8_t>(mId), 0, 1);
}

void CEm026::ActLedge() {
  const bool first = mActionNo == 59;
  // Action 59 arrives with the blade of hand 0 and action 60 with that of hand 1.
  const int held = first ? 0 : 1;
  mNoMove = 0;
  MoveFlat();
  switch (Step()) {
    case 0:
      SetTable(first ? 78 : 79);
      WeaponMotion(held, 1);
      mTimer1 = 173.0f;
      mTimer2 = 110.0f;
      mPitch = 0;
      SetYaw16(0);
      mGravityOn = mCollisionOn = 0;
      ClearVelocities();
      Step() = 10;
      break;
    case 10:
      // This timer runs on through step 11, so the two steps last 173 together and the effect at
      // 110 falls inside them.
      CountDownByRate(&mTimer1, 1.0f, 0.0f);
      AdvanceWeapon(held);
      if (CountDownByRate(&mTimer2, 1.0f, 0.0f)) {
        if (mWeaponBoneNum[held] > 0) ValueEffect(first ? 947 : 948, mpWeapon[held][0]->mpWorld);
        FVECTOR at = mPos;
        // Uses the weapon's third bone if there is one, and the member's own position otherwise.
        if (mWeaponBoneNum[held] > 2) Vu0GetMatrixTrans(&at, mpWeapon[held][2]->mpWorld);
        at.w = 1.0f;
        UtilPlayEnemySe(89, &at, static_cast<int8_t>(mId), 0, 1);
        Step() = 11;
      }
      break;
    case 11:
      if (CountDownByRate(&mTimer1, 1.0f, 0.0f)) {
        mTimer1 = 215.0f;
        Step() = 20;
      } else {
        AdvanceWeapon(held);
      }
      break;
    case 20:
      if (CountDownByRate(&mTimer1, 1.0f, 0.0f)) {
        SetTable(first ? 80 : 81);
        WeaponMotion(0, first ? 3 : 2);
        mTimer2 = 0.0f;  // the first sound at once, then every 5 frames
        mTimer1 = 95.0f;
        Step() = 30;
      }
      break;
    case 30:
      LedgeSound(true);
      AdvanceWeapon(held);
      if (CountDownByRate(&mTimer1, 1.0f, 0.0f)) Step() = 40;
      break;
    case 40:
      LedgeSound(false);
      if (BodyFrame() >= 112.0f) {
        TakeBothWeapons();
        Step() = 41;
      }
      break;
    case 41:
      if (TablesEnded()) {
        SetTable(first ? 82 : 83);
        WeaponMotion(0, 2);
        Step() = 42;
      }
      break;
    case 42:
      // By now TakeBothWeapons has run, so both hands can be charged. The fixed position is 939
      // high, 21 below the ledge height used so far.
      if (BodyFrame() >= 300.0f) {
        mPos = FVECTOR{first ? 3061.0f : 1958.0f, 939.0f, 1816.0f, 1.0f};
        CreatePowerEffects();
        Step() = 43;
      }
      break;
    case 43:
      AdvanceWeapon(0);
      if (TablesEnded()) {
        ChangeAction(56);
        mCollisionOn = mTurnOn = 1;
      }
      break;
    default:
      break;
  }
}

// ---- The fading member (61, 62) ----

void CEm026::FadeModels(int alpha, bool set) {
  // Models that are not set become null and are skipped, so a member without a costume fades as
  // well.
  CModel* models[3] = {mBodyDraw.IsModelSet() != 0 ? mBodyDraw.GetModel() : nullptr,
                       mCostumeDraw[0].IsModelSet() != 0 ? mCostumeDraw[0].GetModel() : nullptr,
                       mCostumeDraw[1].IsModelSet() != 0 ? mCostumeDraw[1].GetModel() : nullptr};
  for (CModel* model : models) {
    if (model == nullptr) continue;
    if (set) {
      model->SetAlpha(alpha, 1);
    } else {
      model->AddAlpha(alpha);
    }
  }
}

void CEm026::ActFade() {
  switch (Step()) {
    case 0:
      mPos = FVECTOR{2500.0f, 0.0f, 3100.0f, 1.0f};
      mPitch = 0;
      SetYaw16(0);
      mShellSignal = 20;
      mTimer1 = 173.0f;
      mGravityOn = mCollisionOn = 0;
      ClearVelocities();
      Step() = 1;
      break;
    case 1:
      if (CountDownByRate(&mTimer1, 1.0f, 0.0f)) {
        mTimer1 = 135.0f;
        Step() = 2;
      }
      break;
    case 2:
      if (CountDownByRate(&mTimer1, 1.0f, 0.0f)) {
        const FMATRIX* bone = BoneMatrix(0);
        // The variant selects the matching effect and sound; other values fade without either.
        if (mVariant == 1) {
          ValueEffect(758, bone != nullptr ? bone : &mBodyMatrix);
          EmPlayOwnSe(this, 39);
        } else if (mVariant == 2) {
          ValueEffect(773, bone != nullptr ? bone : &mBodyMatrix);
          EmPlayOwnSe(this, 88);
        }
        // From 64, losing 2 a frame at normal speed, the models are fully faded after 32 frames,
        // before mTimer2 hides them at 40.
        FadeModels(64, true);
        if (mBodyDraw.IsModelSet() != 0) mBodyDraw.GetModel()->ClearCalcAlways();
        mTimer2 = 40.0f;
        mTimer1 = 80.0f;
        Step() = 3;
      }
      break;
    case 3:
      // The result can be ignored here: 80 outlasts the 40 of mTimer2, and step 4 uses what is
      // left before asking for the kill.
      CountDownByRate(&mTimer1, 1.0f, 0.0f);
      // The cast drops the fraction, so a speed of 0.75 takes off 1 a frame.
      FadeModels(-static_cast<int>(2.0f * mSpeed), false);
      if (CountDownByRate(&mTimer2, 1.0f, 0.0f)) {
        if (mBodyDraw.IsModelSet() != 0) mBodyDraw.GetModel()->HideAllParts();
        for (CDraw& costume : mCostumeDraw) {
          if (costume.IsModelSet() != 0) costume.GetModel()->HideAllParts();
        }
        Step() = 4;
      }
      break;
    case 4:
      if (CountDownByRate(&mTimer1, 1.0f, 0.0f)) RequestKill();
      break;
    default:
      break;
  }
}

// ---- The arena move (64) ----

bool CEm026::PartnerReady() const {
  for (const TWorkRef<CEm026>& link : mPartner) {
    const CEm026* partner = link.GetLinked();
    if (partner == nullptr) continue;
    // A partner counts as ready when it has reached step 30 of the same action, or when its
    // mArenaSide is 0 and there is nothing to wait for. One such partner is enough, and with none
    // linked the answer is false.
    if ((partner->mActionNo == 64 && partner->CWork::mStep[1] >= 30) || partner->mArenaSide == 0) return true;
  }
  return false;
}

void CEm026::ActArena() {
  mNoMove = 0;
  const int step = Step();
  if (step >= 40) mMotionFlags |= EM026_MOTION_ATTACK;
  // Both stay off until the wait is given up in step 31 or the attack starts in step 41.
  if (step == 0) mReactOn = mTurnOn = 0;
  if (Approach(420.0f)) return;
  if (step >= 50 && step <= 52) {
    RunUp(50, 300.0f);
    return;
  }
  if (step >= 21 && step <= 22) {
    TurnOnTheSpot(30);
    return;
  }
  switch (step) {
    case 13:
      TurnToPlayer(2048);
      MoveFlat();
      // Arrival within 100 or the end of the 420 given to Approach, whichever comes first, so a
      // blocked member does not run for ever.
      if (CountDownByRate(&mTimer1, 1.0f, 0.0f) || mTargetDist <= 100.0f) {
        ClearVelocities();
        Step() = 20;
      }
      break;
    case 20:
      SetTable(26);
      Step() = 21;
      break;
    case 30:
      SetTable(0);
      mTimer1 = 300.0f;
      Step() = 31;
      break;
    case 31: {
      TurnToPlayer(256);
      const bool running = !CountDownByRate(&mTimer1, 1.0f, 0.0f);
      // Waiting makes sense only with time left, at least two members alive and a controller
      // linked; otherwise the move is dropped for the stand.
      if (running && mLiveCount >= 2 && !mController.IsEmpty()) {
        if (PartnerReady()) Step() = 40;
        break;
      }
      // Clearing this also releases a partner still waiting, since PartnerReady accepts a side of
      // 0.
      mArenaSide = 0;
      mReactOn = mTurnOn = 1;
      ChangeAction(2);
      break;
    }
    case 40:
      // Staggers the members by 60 for each pair index: 0 starts at once, 1 after 60.
      mTimer1 = static_cast<float>(mPairIndex) * 60.0f;
      Step() = 41;
      [[fallthrough]];
    case 41:
      if (CountDownByRate(&mTimer1, 1.0f, 0.0f)) {
        mArenaSide = 0;
        mReactOn = mTurnOn = 1;
        Step() = 50;
      }
      break;
    case 53: {
      TurnToPlayer(2048);
      MoveFlat();
      // Kept in a variable so the timer counts once a frame although both tests need the result.
      const bool out = CountDownByRate(&mTimer1, 1.0f, 0.0f);
      // With time left, bands 2 and 3 lead to action 65 and bands 0 and 1 to the lunge, while band
      // 4 keeps running. When time is out the lunge starts at any distance.
      if (!out && (mDistBand == 2 || mDistBand == 3)) {
        ChangeAction(65);
      } else if (out || mDistBand <= 1) {
        StartLunge();
        Step() = 54;
      }
      break;
    }
    case 54:
      MoveFlat();
      AdvanceWeapon(1);
      if (BodyFrame() >= 20.0f) {
        // Unlike the lunge in ActLeap, which stops dead at frame 20, this one slides to rest: from
        // 16 at 0.75 that takes about 21 units of time.
        Acceleration() = FVECTOR{0.0f, 0.0f, -0.75f, 1.0f};
        mVelLimit = FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
        Step() = 55;
      }
      break;
    case 55:
      MoveFlat();
      AdvanceWeapon(1);
      if (TablesEnded()) {
        ClearVelocities();
        ChangeAction(2);
      }
      break;
    default:
      break;
  }
}
