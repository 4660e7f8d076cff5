// The twin-blade fighter's frame: measurements of the player, pair bookkeeping, the attack wait,
// the integrators and turns, the action switch and the decision procedure.
#include <algorithm>
#include <cmath>

#include "game/core/CGameMediator.h"
#include "game/core/CSystemData.h"
#include "game/effect/CAfterImage.h"
#include "game/enemy/EmStep.h"
#include "game/enemy/EmSub.h"
#include "game/enemy/em026/CEm026.h"
#include "game/enemy/em026/CEm027.h"
#include "game/player/CPlayer.h"
#include "game/player/PlayerDefs.h"
#include "game/world/CCollisionScr.h"
#include "game/world/CStage.h"
#include "high/model/CModel.h"
#include "high/work/CMtRandom.h"
#include "high/work/CWorkTrans.h"
#include "low/GraphEnv.h"

namespace {

// Drives one fighter's frame and picks its next action. RunFrame measures the target and copies
// the pair's state from the controller; then, unless a hit stop holds it, it advances the
// animation tables, runs the routine for mActionNo and moves the body. It ends by rebuilding the
// matrix and updating collision. Deciding is split in two: the choosers write a number to
// mReqAction, and ApplyRequest turns it into the running action. The choosers read the distance
// band, sector, role word and attack readiness, so these must be fresh before an action thinks.
CPlayer* MainPlayer() {
  CGameMediator* mediator = GetGameMediator();
  return mediator != nullptr ? mediator->mpPlayer[PL_MAIN] : nullptr;
}

bool Rear(int sector) { return (sector & 1) != 0; }

// Angles are 16-bit turns with 65536 units to the circle, so 0x4000 becomes about 1.5708 radians.
constexpr float kRadPerUnit = 6.2831855f / 65536.0f;

}  // namespace

// A member of another class, or null, gives stage 0. The controller counts stages below 2 as
// living, so it must test for an empty link before it asks.
int CEm026::LifeStageOf(const CNonPlayer* member) {
  const auto* em = dynamic_cast<const CEm026*>(member);
  return em != nullptr ? em->mLifeStage : 0;
}

// ---- The step machine ----

void CEm026::Move() {
  // Step 0 sets up, step 1 runs; any other step rests.
  if (CWork::mStep[0] == 0) {
    Setup();
  } else if (CWork::mStep[0] == 1) {
    RunFrame();
  }
}

// Leaves mStep[0] alone because that one keeps the work running; clearing the other three makes
// the new action begin at its first step.
void CEm026::ChangeAction(int action) {
  mPrevAction = mActionNo;
  mActionNo = static_cast<int16_t>(action);
  CWork::mStep[1] = CWork::mStep[2] = CWork::mStep[3] = 0;
}

// The request is consumed even when it is out of range. Asking for the action already running
// returns true but restarts nothing: a request for 12 during 12 keeps its steps and its think
// timer.
bool CEm026::ApplyRequest() {
  const int request = mReqAction;
  mReqAction = -1;
  if (request < 0 || request >= EM026_ACTIONS) return false;
  if (request != mActionNo) {
    ChangeAction(request);
    mThinkTimer = mNextThinkTimer;
  }
  return true;
}

void CEm026::RunAction() {
  if (mActionNo < 0 || mActionNo >= EM026_ACTIONS) return;
  const ActionFn routine = kActions[mActionNo];
  if (routine != nullptr) (this->*routine)();
}

void CEm026::RunFrame() {
  // 1, 2.
  UpdateSpeed();
  DropGoneLinks();
  // 3.
  if (mDeathCheckOn == 1 && mState == COM_STATE_FINAL && mActionNo != 39) StartDeath();
  // 4-6.
  Measure();
  // Has to follow Measure, since mTargetPos stands in for the player's position when there is no
  // player.
  PairBookkeeping();
  UpdateHpRatio();
  // 7.
  UpdateTrails();
  UpdateDrawOrder();
  // Runs ahead of the action, so the rates follow the action and step left by the previous frame.
  RescaleDamage();
  // 8, 9.
  if (mActionNo == 36 && Step() >= 31 && Step() <= 49) mHitStop = 0.0f;
  // While this gate is closed the tables, the action and root motion stand still, but the think
  // timer and the attack wait below go on counting.
  if (CountDownByRate(&mHitStop, 1.0f, 0.0f) || mState == COM_STATE_FINAL) {
    FallCheck();
    // Flags outside the keep mask last one frame, so an action that needs one must set it again
    // each time it runs.
    mMotionFlags &= EM026_MOTION_FRAME_KEEP;
    if (mWeaponSide != EM026_SIDE_BOTH && mCharged != 0) CountDownByRate(&mChargeTime, 1.0f, 0.0f);
    mGuardByte[0] = mGuardByte[1] = 0;
    mCharTbl[0].Update();
    mCharTbl[1].Update();
    if (mCharTbl[0].GetTrigger(0, 1) != 0) {
      // UpdateTrails has already run by now, so a trail flag raised here takes effect in the next
      // frame.
      mMotionFlags |= EM026_MOTION_TRAIL;
    } else {
      mMotionFlags &= static_cast<uint16_t>(~EM026_MOTION_TRAIL);
    }
    // Root motion is the default. An action that clears mNoMove moves by MoveFlat instead; the two
    // test the flag in opposite ways, so the body is not carried twice.
    mNoMove = 1;
    mGrip[0] = 0;
    mGrip[1] = 1;
    RunAction();
    ApplyRootMotionStep();
    if (mCollisionOn == 1 && mGravityOn == 1) mPos.y -= 10.0f;
  }
  // 10.
  CountDownByRate(&mThinkTimer, 1.0f, 0.0f);
  CountAttackWait();
  // 11.
  if (const uint8_t se = mCharTbl[0].GetTrigger(1, 0); se != 0) {
    // A hit stop keeps the table from advancing; without this clear the same trigger would play
    // its sound again on each frozen frame.
    mCharTbl[0].ClearTrigger(1, 0);
    EmPlayOwnSe(this, se);
  }
  // 12.
  Vu0UnitMatrix(&mBodyMatrix);
  // Pitch goes in before yaw and the position last. Rotations do not commute, so another order
  // would tilt the body about a different axis.
  Vu0RotMatrixX(&mBodyMatrix, &mBodyMatrix, static_cast<float>(mPitch) * kRadPerUnit);
  Vu0RotMatrixY(&mBodyMatrix, &mBodyMatrix, static_cast<float>(static_cast<uint16_t>(Yaw16())) * kRadPerUnit);
  Vu0SetMatrixTrans(&mBodyMatrix, &mPos);
  mBodyDraw.CalcMatrix(&mBodyMatrix);
  // 13.
  if (mCollisionOn == 1) mCollision.Update(0, mSpeed);
  if (mLockOnOn != 0) CLockOnTarget::RegisterTarget(&mLockOn);
  mDamageCalc.Update();
  mHitMark.Update();
  CWorkTrans::RequestDraw(this);
}

// Starts the probe 100 above the feet so that ground slightly higher than the body is still found.
// At height 350 over ground at 200 the gap is 150 and action 1 starts, unless collision is pushing
// the body up. With collision and gravity on, an action that climbs further than 100 is cut short
// here.
void CEm026::FallCheck() {
  if (mCollisionOn == 0 || mGravityOn == 0 || mActionNo == 39) return;
  CGameMediator* mediator = GetGameMediator();
  if (mediator == nullptr || mediator->mpStage == nullptr) return;
  const FVECTOR probe{mPos.x, mPos.y + 100.0f, mPos.z, 1.0f};
  FVECTOR ground = probe;
  if (!mediator->mpStage->GetCollisionScr()->CheckGround(&probe, &ground, nullptr, 0xFFFFFFFFu)) return;
  mGroundY = ground.y;
  if (mPos.y - mGroundY > 100.0f && !(mPushBackOffset.y > 0.0f)) ChangeAction(1);
}

// ---- Measurements ----

void CEm026::Measure() {
  // The escape and the arena move steer toward fixed points before they turn on the player.
  if (!FixedTarget(&mTargetPos)) SetTargetPlayer();
  CalcTargetDist();
  const uint16_t bearing = CalcTargetAngle();
  // Zero means the target is straight ahead. The sector and the turning steps are derived from
  // this difference, so it needs this frame's bearing.
  mRelAngle = SubAngle(bearing, static_cast<uint16_t>(Yaw16()));
  mDistBand = static_cast<uint8_t>(Em026DistBand(mTargetDist));
  mSector = static_cast<uint8_t>(EmSubGetDirSector(static_cast<int16_t>(mRelAngle)));
  CPlayer* player = MainPlayer();
  const float dy = player != nullptr ? player->mPos.y - mPos.y : 0.0f;
  if (dy > 300.0f) {
    // Adds up speed-scaled frames with the player more than 300 above; a single frame at or below
    // that height starts the count again. ChooseAttack waits for 88.
    mHighTime += mSpeed;
  } else {
    mHighTime = 0.0f;
  }
}

void CEm026::PairBookkeeping() {
  for (TWorkRef<CEm026>& p : mPartner) p.Clear();
  CEm027* controller = mController.GetLinked();
  if (mLifeStage < 4 && controller != nullptr) {
    CEm027& c = *controller;
    mLiveCount = static_cast<uint8_t>(std::clamp<int>(c.mLiveNum, 0, EM027_MEMBERS));
    int position = 0;
    // Position counts filled links, not slots, because the roles are read in that order. If slot 0
    // is empty and this fighter sits in slot 1, it takes role 0.
    for (int i = 0; i < EM027_MEMBERS && position < mLiveCount; ++i) {
      CNonPlayer* entry = c.mMember[i].GetLinked();
      if (entry == nullptr) continue;
      if (entry == this) {
        mPairIndex = static_cast<uint8_t>(position);
        mRoleWord = c.mRole[position];
      } else {
        mPartner[position] = dynamic_cast<CEm026*>(entry);
      }
      ++position;
    }
    if (c.mPattern != mPattern) {
      // The side is copied only when the pattern number changes, so a side this fighter has
      // cleared does not come back until the controller moves on.
      if (InArenaRoom() && mLiveCount >= 2) mArenaSide = c.mArenaSide;
      mPattern = c.mPattern;
    }
  }
  if (mLifeStage >= 3) return;
  if (mLiveCount <= 1) {
    mApproachClass = 1;
    return;
  }
  mApproachClass = static_cast<uint8_t>(Em026ApproachClass(mRoleWord));
  CPlayer* player = MainPlayer();
  const FVECTOR from = player != nullptr ? player->mPos : mTargetPos;
  const int own = Vu0Atan2Angle16(mPos.x - from.x, mPos.z - from.z);
  for (int i = 0; i < 4; ++i) {
    const CEm026* partner = mPartner[i].GetLinked();
    if (partner == nullptr) continue;
    const int theirs = Vu0Atan2Angle16(partner->mPos.x - from.x, partner->mPos.z - from.z);
    // Both bearings are taken from the player, and the cast wraps their difference into half a
    // turn either way: 28672 minus -28672 is 57344, which becomes -8192.
    mPartnerAngle[i] = static_cast<int16_t>(own - theirs);
    if (mLiveCount == 2) mFlankClass = static_cast<uint8_t>(Em026FlankClass(static_cast<uint16_t>(mPartnerAngle[i])));
  }
}

bool CEm026::PairLive() const { return !mController.IsEmpty() && mLiveCount >= 2; }

bool CEm026::CounterBlocked() const { return PairLive() && (mRoleWord & EM026_ROLE_NO_COUNTER) != 0; }

// Waits shorten as health drops. At half health with both blades in band 3, speed 1 and no pair,
// the rate is 1.5 * 2 * 0.5 = 1.5 per frame; in band 2 it is 2.25. A partner in action 36
// multiplies it by 2.5, while either of the two role bits freezes the wait of a live pair.
void CEm026::CountAttackWait() {
  if ((mMotionFlags & EM026_MOTION_ATTACK) != 0 || mAttackReady != 0) return;
  float rate = ((1.0f - mHpRatio) + 1.0f) * mSpeed;
  if (PairLive()) {
    if ((mRoleWord & EM026_ROLE_NO_COUNTER) != 0) return;
    for (const TWorkRef<CEm026>& link : mPartner) {
      const CEm026* partner = link.GetLinked();
      if (partner != nullptr && partner->mActionNo == 36) rate *= 2.5f;
    }
    if ((mRoleWord & EM026_ROLE_NO_WAIT) != 0) return;
  }
  if (mWeaponSide == EM026_SIDE_BOTH) rate *= 2.0f;
  rate *= mDistBand <= 2 ? 0.75f : 0.5f;
  mAttackWait -= rate;
  if (mAttackWait > 0.0f) return;
  mAttackWait = 0.0f;
  if (!CounterBlocked() && mAttackReady == 0) mAttackReady = 1;
}

void CEm026::ResetAttackWait() { mAttackWait = Em026Data().attackWait[mLevelBand]; }

void CEm026::UpdateTrails() {
  if ((mMotionFlags & EM026_MOTION_TRAIL) == 0) return;
  // Trails 0 and 1 belong to the first blade and 2 and 3 to the second, plain before charged; a
  // charged second blade alone restarts trail 3.
  const int offset = mCharged != 0 ? 1 : 0;  // the charged trails follow the plain ones
  auto restart = [this](int trail) {
    if (auto* t = static_cast<CAfterImage*>(mTrail[trail].Get())) t->Restart();
  };
  if (mWeaponSide != EM026_SIDE_SECOND) restart(0 + offset);
  if (mWeaponSide != EM026_SIDE_FIRST) restart(2 + offset);
}

void CEm026::UpdateDrawOrder() {
  CModel* models[5] = {mBodyDraw.GetModel(), mWeaponDraw[0].GetModel(), mWeaponDraw[1].GetModel(),
                       mCostumeDraw[0].GetModel(), mCostumeDraw[1].GetModel()};
  // The object order is put back each frame so that a fade that has ended leaves nothing
  // translucent. In the final state this is skipped, and the order set elsewhere stays.
  if (mState != COM_STATE_FINAL) {
    for (CModel* m : models) m->SetOtLvObj();
  }
  if (mActionNo == 59 || mActionNo == 60) return;
  uint8_t value = 128;
  float ratio = 0.0f;
  if (!GetOwnCameraFade(&value, &ratio)) return;
  for (CModel* m : models) m->SetOtTrans();
  GraphResetTransAlpha();
}

bool CEm026::PlayerSpecialMode() const {
  const CPlayer* player = MainPlayer();
  return player != nullptr && player->GetTransformedFlag() != 0;
}

// Rates are taken afresh from the block each time, so the factors do not pile up over frames.
// Between steps 20 and 39 of action 64 a base of 1.0 becomes 0.5, or 0.25 against a transformed
// player.
void CEm026::RescaleDamage() {
  if (mpBlock == nullptr) return;
  SDamageRates& rates = mDamageParam.damage.rates;
  const int step = Step();
  if (mActionNo == 64 && step >= 20 && step <= 39) {
    const float scale = PlayerSpecialMode() ? 0.25f : 0.5f;
    rates.typeRate[0] = mpBlock->typeRate[0] * scale;
    rates.typeRate[1] = mpBlock->typeRate[1] * scale;
    return;
  }
  rates.typeRate[0] = mpBlock->typeRate[0];
  rates.typeRate[1] = mpBlock->typeRate[1];
  rates.classRate[4] = mpBlock->classRate[4];
  // Under step 50 of action 36 the two type rates double. Against a transformed player this holds
  // at step 20 alone.
  if (mActionNo == 36 && step < 50 && (step == 20 || !PlayerSpecialMode())) {
    rates.typeRate[0] *= 2.0f;
    rates.typeRate[1] *= 2.0f;
    rates.classRate[4] *= 0.875f;
  }
}

// ---- Turning and moving ----

namespace {

// Rounds halves away from zero, so left and right turns stay equal: 5 and -5 at speed 0.5 give 3
// and -3.
int ScaledStep(int step, float speed) {
  if (speed == 1.0f) return step;
  return static_cast<int>(std::lround(static_cast<float>(step) * speed));
}

}  // namespace

// The step must not be negative, since it forms both bounds of the clamp. With a step of 512, a
// relative angle of 0xF000 reads as -4096 and turns by -512, while 300 turns by 300 and does not
// overshoot.
void CEm026::TurnToPlayer(int step) {
  if (step == 0) return;
  const int rel = std::clamp<int>(static_cast<int16_t>(mRelAngle), -step, step);
  SetYaw16(Yaw16() + ScaledStep(rel, mSpeed));
}

void CEm026::TurnBy(int step) { SetYaw16(Yaw16() + ScaledStep(step, mSpeed)); }

void CEm026::PitchBy(int step) { mPitch = static_cast<int16_t>(mPitch + ScaledStep(step, mSpeed)); }

// Velocity is local to the body and is turned by the yaw before it is added. True means both axes
// report their limit or the body stands still; false is also the answer while root motion is in
// charge.
bool CEm026::MoveFlat() {
  if (mNoMove != 0) return false;
  FVECTOR& v = Velocity();
  const FVECTOR& a = Acceleration();
  const bool x = EmStepToLimit(&v.x, a.x, mVelLimit.x);
  const bool z = EmStepToLimit(&v.z, a.z, mVelLimit.z);
  if (v.x == 0.0f && v.z == 0.0f) return true;
  const FVECTOR local{v.x * mSpeed, 0.0f, v.z * mSpeed, 0.0f};
  FVECTOR world{};
  EmSubRotateVecY(&world, static_cast<float>(static_cast<uint16_t>(Yaw16())) * kRadPerUnit, &local);
  mPos.x += world.x;
  mPos.z += world.z;
  return x && z;
}

// The height moves with the old velocity before acceleration is added, and mVelLimit.y is the
// floor for falling speed. True comes just on the call that passes the top: 0.5 with acceleration
// -1 becomes -0.5 and returns true, and the next call returns false.
bool CEm026::MoveVertical() {
  FVECTOR& v = Velocity();
  const float before = v.y;
  mPos.y += v.y * mSpeed;
  v.y += Acceleration().y * mSpeed;
  if (v.y < mVelLimit.y) v.y = mVelLimit.y;
  return v.y < 0.0f && !(before < 0.0f);
}

void CEm026::ApplyRootMotionStep() {
  // Stored even when velocity moves the body, so mRootMove holds the latest animation step in
  // either mode. Its height is dropped below.
  mRootMove = mBodyDraw.GetRootDelta();
  if (mNoMove == 0) return;
  const FVECTOR local{mRootMove.x, 0.0f, mRootMove.z, 0.0f};
  FVECTOR world{};
  EmSubRotateVecY(&world, static_cast<float>(static_cast<uint16_t>(Yaw16())) * kRadPerUnit, &local);
  mPos.x += world.x;
  mPos.z += world.z;
}

void CEm026::ClearVelocities() {
  Velocity() = Acceleration() = FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
  mVelLimit = FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
}

// ---- Tables ----

void CEm026::SetTable(int n) {
  mPrevTableNo = mTableNo;
  mTableNo = static_cast<int16_t>(n);
  // Both tables get the same number because TablesEnded waits for the two of them.
  mCharTbl[0].SetTable(0, n);
  mCharTbl[1].SetTable(0, n);
}

bool CEm026::TablesEnded() { return mCharTbl[0].IsEnd() && mCharTbl[1].IsEnd(); }

float CEm026::BodyFrame() { return mBodyDraw.GetFrame(0); }

// ---- Think ----

bool CEm026::CheckInterrupt(float frame) {
  if (BodyFrame() < frame) return false;
  // The arena move comes first and spends the readied attack, as its action takes the place of
  // one. This method applies the request itself and chooses neither attacks nor ordinary moves.
  if (ArenaMove()) {
    mAttackReady = 0;
    ResetAttackWait();
    mWork.mActionCount1 = mWork.mActionCount2 = 0;
    ApplyRequest();
    return true;
  }
  if (ReactToPlayerAttack() || TurnAround()) {
    ApplyRequest();
    return true;
  }
  return false;
}

bool CEm026::TurnAround() {
  if (!Rear(mSector)) return false;
  mReqAction = 0;
  return true;
}

// The time runs down in RunFrame, but the power is removed only when a decision is made, so it
// does not vanish in the middle of an action.
void CEm026::ExpireCharge() {
  if (mWeaponSide == EM026_SIDE_BOTH || mCharged == 0 || mChargeTime > 0.0f) return;
  RemovePowerEffect(mWeaponSide);
}

void CEm026::AttackChosen() {
  mAttackReady = 0;
  ResetAttackWait();
  mWork.mActionCount1 = mWork.mActionCount2 = 0;
  mReactOn = 1;
}

bool CEm026::DecideAction() {
  return !mController.IsEmpty() && mHasController != 0 ? ThinkPair() : ThinkSingle();
}

// The order is the priority: face the player, then answer an attack, then strike, and move only if
// none of these applies.
bool CEm026::ThinkSingle() {
  ExpireCharge();
  if (TurnAround()) return true;
  if (ReactToPlayerAttack()) return true;
  if (ChooseAttack()) {
    AttackChosen();
    return true;
  }
  return ChooseMoveSingle();
}

bool CEm026::ThinkPair() {
  if ((mRoleWord & EM026_ROLE_STAND) != 0) {
    mReqAction = 2;
    return true;
  }
  ExpireCharge();
  // Once leaving has begun nothing else may be chosen, so action 63 runs on to its own end.
  if (mActionNo == 63) return false;
  if ((mRoleWord & EM026_ROLE_LEAVE) != 0) {
    mReqAction = 63;
    return true;
  }
  if (mArenaSide != 0) {
    if (ArenaMove()) {
      mAttackReady = 0;
      ResetAttackWait();
      mWork.mActionCount1 = mWork.mActionCount2 = 0;
      return true;
    }
    // With a side still pending the fighter picks nothing else and keeps its present action until
    // the partner is free.
    return false;
  }
  if (TurnAround()) return true;
  if (ReactToPlayerAttack()) return true;
  if (ChooseAttack()) {
    AttackChosen();
    return true;
  }
  return ChooseMovePair();
}

// Without a live pair the pending side is dropped and reacting and turning are switched on again.
// Otherwise the move waits while a partner attacks or is in action 36.
bool CEm026::ArenaMove() {
  if (mArenaSide == 0) return false;
  if (mController.IsEmpty() || mLiveCount < 2) {
    mArenaSide = 0;
    mReactOn = mTurnOn = 1;
    return false;
  }
  for (const TWorkRef<CEm026>& link : mPartner) {
    const CEm026* partner = link.GetLinked();
    if (partner != nullptr && (partner->mActionNo == 36 || (partner->mMotionFlags & EM026_MOTION_ATTACK) != 0)) {
      return false;
    }
  }
  mReqAction = 64;
  return true;
}

// The class chooses the range test in ReactToPlayerAttack. Ids are read per character: 4 is class
// 0 for character 0 but class 2 for the others.
int CEm026::PlayerAttackClass(int id) const {
  if (gSystemData.GetU8(SYSTEM_DATA_CHARACTER) == 0) {
    if (id == 4 || id == 92) return 0;
    if (id == 7 || id == 8) return 1;
    if (id == 38 || id == 39) return 2;
    return 3;
  }
  if (id == 3) return 0;
  if (id == 38 || id == 39) return 1;
  if (id == 4 || id == 5) return 2;
  return 3;
}

bool CEm026::ReactToPlayerAttack() {
  if (mWeaponSide == EM026_SIDE_BOTH || mReactOn != 1 || (mMotionFlags & EM026_MOTION_GUARD) != 0) return false;
  const CPlayer* player = MainPlayer();
  const int id = player != nullptr ? static_cast<uint8_t>(player->GetAttackId()) : 0;
  if (id == 0) {
    mLastPlayerAttack = mPlayerAttackCount = 0;
    return false;
  }
  // One attack gets one answer: an id equal to mLastPlayerAttack is passed over until the player's
  // id returns to zero.
  if (id == mLastPlayerAttack) return false;
  mKeptBearing = mRelAngle;
  const bool front = !Rear(mSector);
  const bool narrow = mKeptBearing <= 0x8000;
  bool react = false;
  switch (PlayerAttackClass(id)) {
    case 0:
      react = mDistBand <= 1 && front;
      break;
    case 1:
      react = mDistBand <= 2 && front && narrow;
      break;
    case 2:
      react = mDistBand <= 2 && front;
      break;
    default:
      // Guard rule 0 answers only in bands 0 and 1, and rule 1 at any distance; other values give
      // no reaction to this class.
      react = (mGuardRule == 0 && mDistBand <= 1 && front && narrow) || (mGuardRule == 1 && front && narrow);
      break;
  }
  if (!react) return false;
  mReqAction = mWeaponSide == EM026_SIDE_FIRST ? 21 : 23;
  return true;
}

bool CEm026::ChooseAttack() {
  if (mAttackReady == 0) return false;
  const uint32_t ready = mAttackReady;
  const bool charged = mCharged != 0;
  const bool r24 = ready == 2 || ready == 4;
  auto rnd = [] { return gMtRandom.GetU32(); };
  if (mWeaponSide == EM026_SIDE_BOTH) {
    const float* steps = Em026Data().hpSteps;
    // Falling to a health threshold overrides the usual choice. The step is then recomputed from
    // the ratio, not raised by one, so the next test looks at the threshold that fits the present
    // health.
    if (steps[std::min<int>(mHpStep, 5)] >= mHpRatio) {
      mHpStep = static_cast<uint8_t>(Em026HpStepCount(mHpRatio));
      if (mVariant == 1) {
        mReqAction = 57;
      } else if (mVariant == 2) {
        mReqAction = 58;
      } else {
        mReqAction = (rnd() & 4) != 0 ? 57 : 58;
      }
      return true;
    }
  }
  if (mHighTime >= 88.0f) {
    mReqAction = 55;
    return true;
  }
  const int band = mDistBand <= 1 ? 0 : mDistBand;  // bands 0 and 1 share a column
  int pick = -1;
  switch (mWeaponSide) {
    case EM026_SIDE_BOTH:
      if (r24) {
        // Each rnd() call draws anew, so the odds multiply: 54 comes up 1 time in 16, and 43 and
        // 45 share the rest at 15 in 32 each. Readiness 1 doubles the chance of 54 to 1 in 8.
        if (band == 0) pick = (rnd() & 15) == 15 ? 54 : ((rnd() & 1) != 0 ? 43 : 45);
        else if (band == 2) pick = (rnd() & 7) == 7 ? 54 : ((rnd() & 1) != 0 ? 47 : 49);
        else pick = (rnd() & 3) == 3 ? 54 : 11;
      } else if (ready == 1) {
        if (band == 0) pick = (rnd() & 7) == 7 ? 54 : ((rnd() & 1) != 0 ? 43 : 45);
        else if (band == 2) pick = (rnd() & 3) == 3 ? 54 : ((rnd() & 1) != 0 ? 47 : 49);
        else if (band == 3) pick = (rnd() & 4) != 0 ? 54 : 56;
      }
      break;
    case EM026_SIDE_SECOND:
      if (r24) {
        if (band == 0) pick = charged ? ((rnd() & 7) == 7 ? 53 : 45) : 44;
        else if (band == 2) pick = charged ? ((rnd() & 7) == 7 ? 53 : 49) : 48;
        else if (band == 3) pick = 56;
      } else if (ready == 1) {
        if (band == 0) pick = charged ? ((rnd() & 3) == 3 ? 53 : 45) : 44;
        else if (band == 2) pick = charged ? ((rnd() & 3) == 3 ? 53 : 49) : 51;
        else if (band == 3) pick = charged ? 56 : 51;
      }
      break;
    default:
      if (r24) {
        if (band == 0) pick = charged ? 43 : 42;
        else if (band == 2) pick = charged ? ((rnd() & 7) == 7 ? 52 : 47) : 46;
        else if (band == 3) pick = charged ? 52 : 56;
      } else if (ready == 1) {
        if (band == 0) pick = charged ? 43 : 42;
        else if (band == 2) pick = charged ? ((rnd() & 3) == 3 ? 52 : 47) : 50;
        else if (band == 3) pick = charged ? 52 : 50;
      }
      break;
  }
  // Combinations without an entry, such as readiness 1 beyond band 3, leave the attack ready for a
  // later decision.
  if (pick < 0) return false;
  mReqAction = static_cast<int16_t>(pick);
  return true;
}

bool CEm026::ChooseMoveSingle() {
  switch (mDistBand) {
    case 0:
      mReqAction = 4;
      return true;
    case 1:
      if (mThinkTimer > 0.0f) return false;
      // Takes effect only if ApplyRequest really changes the action; the other bands leave this
      // value as it was.
      mNextThinkTimer = 12.0f;
      mReqAction = (gMtRandom.GetU32() & 4) != 0 ? 15 : 14;
      return true;
    case 2:
    case 3:
      mReqAction = 12;
      return true;
    default:
      mReqAction = 11;
      return true;
  }
}

bool CEm026::ChooseMovePair() {
  // Rows: a fixed action, or one of the three flank rows chosen only when the think timer is out.
  enum Row { kNone, kFixed, kAhead, kSide, kBack };
  // The class is the distance this fighter should keep, compared with the band it is in. In band
  // 2, class 4 gives action 13, class 3 the ahead row, class 2 the side row and lower ones the
  // back row.
  const int c = mApproachClass;
  Row row = kNone;
  int fixed = 0;
  switch (mDistBand) {
    case 0:
      if (c >= 2) row = kFixed, fixed = 13;
      else if (c == 1) row = kFixed, fixed = 4;
      break;
    case 1:
      if (c >= 3) row = kFixed, fixed = 13;
      else row = c == 2 ? kAhead : kSide;
      break;
    case 2:
      if (c >= 4) row = kFixed, fixed = 13;
      else row = c == 3 ? kAhead : c == 2 ? kSide : kBack;
      break;
    case 3:
      if (c <= 1) row = kFixed, fixed = 12;
      else row = c == 2 ? kBack : c == 3 ? kSide : kAhead;
      break;
    default:
      if (c <= 2) row = kFixed, fixed = 11;
      else row = c == 3 ? kBack : kSide;
      break;
  }
  if (row == kNone) return false;
  if (row == kFixed) {
    mReqAction = static_cast<int16_t>(fixed);
    return true;
  }
  // Fixed moves have returned by now, so only the flank rows wait for the timer.
  if (mThinkTimer > 0.0f) return false;
  mNextThinkTimer = 12.0f;
  static constexpr int kAheadRow[5] = {4, 10, 15, 7, 14};
  // Column 0 has no action of its own; -1 hands the choice to the role bits below, where plus wins
  // over minus.
  static constexpr int kSideRow[5] = {-1, 8, 15, 5, 14};
  static constexpr int kBackRow[5] = {3, 9, 15, 6, 14};
  const int f = std::min<int>(mFlankClass, 4);
  int pick = row == kAhead ? kAheadRow[f] : row == kBack ? kBackRow[f] : kSideRow[f];
  if (pick < 0) {
    // The role entry.
    if ((mRoleWord & EM026_ROLE_SIDE_PLUS) != 0) {
      pick = 5;
    } else if ((mRoleWord & EM026_ROLE_SIDE_MINUS) != 0) {
      pick = 8;
    } else {
      pick = 2;
      // A fighter with neither side bit takes action 2 with no delay, so it can choose again as
      // soon as the action thinks.
      mNextThinkTimer = 0.0f;
    }
  }
  mReqAction = static_cast<int16_t>(pick);
  return true;
}

void CEm026::ThinkAndApply() {
  if (DecideAction()) ApplyRequest();
}
