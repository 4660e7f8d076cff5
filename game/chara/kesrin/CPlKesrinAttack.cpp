// The attacks of CPlKesrin (ids 1 to 14), the move to the main player and the taunt.
#include <cmath>

#include "game/chara/kesrin/CPlKesrin.h"
#include "game/core/CGameMediator.h"
#include "game/effect/CEfcPubRequest.h"
#include "game/effect/Efc.h"
#include "game/player/ParamToInt.h"
#include "high/effect/CEffectBase.h"
#include "high/motion/CDrawOperate.h"
#include "high/work/CMtRandom.h"
#include "low/KernelAssert.h"
#include "low/Vu0.h"

namespace {

constexpr const char* SOURCE = "game/CPlKesrin";
constexpr int16_t kTurnSpeed = 3641;  // 20 degrees a frame
constexpr uint8_t kSwordBank = 31;
constexpr uint8_t kFistBank = 7;
constexpr uint8_t kSwordId = 14;
constexpr float kTwoPi = 6.2831853f;
constexpr float kArrivalReach = 50.0f;

using Routine = void (CPlKesrin::*)();

// The 256 entries cover every uint8_t id, so the lookup needs no range check, and an id without a
// routine stays null. Ids 10 to 12 share the routines of 1 to 3, so the second combo differs here
// only in its attack id.
struct SRoutineTable {
  Routine routine[256] = {};
  constexpr SRoutineTable() {
    routine[1] = routine[10] = &CPlKesrin::SwordCombo1;
    routine[2] = routine[11] = &CPlKesrin::SwordCombo2;
    routine[3] = routine[12] = &CPlKesrin::SwordSheathe1;
    routine[4] = &CPlKesrin::SwordSheathe2;
    routine[5] = &CPlKesrin::SwordSheathe3;
    routine[6] = &CPlKesrin::SwordTriple;
    routine[7] = &CPlKesrin::SwordDouble;
    routine[8] = &CPlKesrin::SwordDive;
    routine[9] = &CPlKesrin::WarpToPartner;
    routine[13] = &CPlKesrin::FistStrike1;
    routine[14] = &CPlKesrin::FistStrike2;
  }
};
constexpr SRoutineTable kRoutines;

bool Ended(int status) { return status == MOTION_STATE_END; }

CPlayer* FirstPlayer() {
  CGameMediator* mediator = GetGameMediator();
  return mediator != nullptr ? mediator->mpPlayer[PL_MAIN] : nullptr;
}

// A yaw in radians as a 16-bit angle, through a 32-bit value so that any turn count narrows the
// same way.
int32_t YawToAngle(float radians) {
  // A quarter turn, 1.5707963, gives 16384. Taking the floor after adding a half rounds negative
  // yaws the same way, so a quarter turn the other way gives -16384.
  return ParamToInt(std::floor(radians * 65536.0f / kTwoPi + 0.5f));
}

// Degrees of the parameter block into a 16-bit angle, rounded, through a checked 32-bit integer.
int32_t DegreesToAngle(float degrees) { return ParamToInt(degrees * 65536.0f / 360.0f + 0.5f); }

}  // namespace

// Only phase 1 does work. The routine runs once per call and keeps its place in mActStep, which
// must be 0 when an attack begins; each routine ends the attack itself through SetActionNeutral.
void CPlKesrin::AttackDispatch(int phase) {
  if (phase != 1) return;
  const Routine routine = kRoutines.routine[static_cast<uint8_t>(mAttackId)];
  if (routine != nullptr) (this->*routine)();
}

// ---- Conventions ----

namespace {

void Turn(CPlKesrin* pl, uint32_t timeOffset) { pl->StartTurn(kTurnSpeed, pl->Param(timeOffset), false, false); }
void RootMove(CPlKesrin* pl) { pl->AddMotionTrans(3); }
// Runs the motion: true on the frame it ends; else the root move, false.
bool AtEndElseRootMove(CPlKesrin* pl) {
  if (Ended(pl->UpdateMotion())) return true;
  RootMove(pl);
  return false;
}
// The low four bits are compared as a number, not tested as flags: a value of 3 is event 3 and
// does not count as event 1.
bool Event(const CPlKesrin* pl, int k) { return (pl->mTrigger2 & 0x0F) == k; }
void EffectAt(CPlKesrin* pl, int number, int bone) { EfcCreate(number, pl->GetBoneMatrix(bone), pl); }
void EffectAtSword(CPlKesrin* pl, int number) {
  const CBone* bone = pl->GetWeaponBone(kSwordId, 1);
  EfcCreate(number, bone != nullptr ? bone->mpWorld : nullptr, pl);
}
// Effects are stopped by number, not by handle, so this must be the number that was given to
// EfcCreate.
void End(int number) { gEfcPubStop.Raise(number); }

// The combo steps: one motion, turning, root move until it ends.
void ComboStep(CPlKesrin* pl, uint8_t motion) {
  if (pl->mActStep == 0) {
    pl->SetActionAttr(1);
    Turn(pl, 0x0);
    pl->SetMotion(kSwordBank, motion);
    pl->mActStep = 1;
    return;
  }
  pl->UpdateTurn();
  if (Ended(pl->UpdateMotion())) {
    pl->SetActionNeutral(0);
  } else {
    RootMove(pl);
  }
}

// The sheathing slashes: the slash with its effect, then the sheathe with effect 75 on the sword.
void SheatheStep(CPlKesrin* pl, uint8_t motion, int effect) {
  switch (pl->mActStep) {
    case 0:
      pl->SetActionAttr(1);
      Turn(pl, 0x0);
      pl->SetMotion(kSwordBank, motion);
      EffectAt(pl, effect, 0);
      pl->mActStep = 1;
      return;
    case 1:
      pl->UpdateTurn();
      // On the end frame motion 8 replaces the slash and the effects change over with it; the root
      // move is left out because the finished motion is already gone.
      if (Ended(pl->UpdateMotion())) {
        pl->SetMotion(kSwordBank, 8);
        End(effect);
        EffectAtSword(pl, 75);
        pl->mActStep = 2;
      } else {
        RootMove(pl);
      }
      return;
    default:
      if (Ended(pl->UpdateMotion())) {
        End(75);
        pl->SetActionNeutral(0);
      } else {
        RootMove(pl);
      }
      return;
  }
}

void FistStep(CPlKesrin* pl, uint32_t turnOffset, uint8_t motion) {
  if (pl->mActStep == 0) {
    // Bank 7 belongs to the fists, bound only when a melee slot holds them.
    if (pl->mMotionBank[kFistBank].data == nullptr) {
      // Leaves before any attribute, turn or motion is set. Only step 0 tests the bank; the later
      // steps count on it staying bound.
      pl->SetActionNeutral(5);
      return;
    }
    pl->SetActionAttr(1);
    Turn(pl, turnOffset);
    pl->SetMotion(kFistBank, motion, -1.0f, 2, 255, 3);
    pl->mActStep = 1;
    return;
  }
  pl->UpdateTurn();
  if (Ended(pl->UpdateMotion())) {
    pl->SetActionNeutral(5);
  } else {
    pl->MoveOnFloorByMotion(pl->mYaw, 1.0f);
  }
}

}  // namespace

void CPlKesrin::SwordCombo1() { ComboStep(this, 3); }
void CPlKesrin::SwordCombo2() { ComboStep(this, 4); }
void CPlKesrin::SwordSheathe1() { SheatheStep(this, 5, 78); }
void CPlKesrin::SwordSheathe2() { SheatheStep(this, 6, 79); }
void CPlKesrin::SwordSheathe3() { SheatheStep(this, 7, 80); }
void CPlKesrin::FistStrike1() { FistStep(this, 0x234, 3); }
void CPlKesrin::FistStrike2() { FistStep(this, 0x238, 4); }

// Motions 19, 20 and 21 follow each other, each started on the frame the one before it ends.
// UpdateTurn runs only during the first, and the effects wait for the third.
void CPlKesrin::SwordTriple() {
  switch (mActStep) {
    case 0:
      SetActionAttr(1);
      Turn(this, 0x0);
      SetMotion(kSwordBank, 19);
      mActStep = 1;
      return;
    case 1:
      UpdateTurn();
      if (AtEndElseRootMove(this)) {
        SetMotion(kSwordBank, 20);
        mActStep = 2;
      }
      return;
    case 2:
      if (AtEndElseRootMove(this)) {
        SetMotion(kSwordBank, 21);
        EffectAt(this, 81, 0);
        EffectAtSword(this, 76);
        mActStep = 3;
      }
      return;
    default:
      if (AtEndElseRootMove(this)) {
        End(76);
        End(81);
        SetActionNeutral(0);
      }
      return;
  }
}

void CPlKesrin::SwordDouble() {
  switch (mActStep) {
    case 0:
      SetActionAttr(1);
      Turn(this, 0x0);
      SetMotion(kSwordBank, 6);
      EffectAt(this, 79, 0);
      mActStep = 1;
      return;
    case 1:
      UpdateTurn();
      UpdateMotion();
      // Motion 6 is cut short at its event 1, which is why the result of UpdateMotion is ignored
      // here. SwordSheathe2 plays the same motion to its end; here it runs straight into slash 7.
      if (Event(this, 1)) {
        SetMotion(kSwordBank, 7);
        End(79);
        EffectAt(this, 80, 0);
        mActStep = 2;
      } else {
        RootMove(this);
      }
      return;
    case 2:
      if (AtEndElseRootMove(this)) {
        SetMotion(kSwordBank, 8);
        End(80);
        EffectAtSword(this, 75);
        mActStep = 3;
      }
      return;
    default:
      if (AtEndElseRootMove(this)) {
        End(75);
        SetActionNeutral(0);
      }
      return;
  }
}

// Waits for event 1 of the launch motion, sets one launch velocity, then falls under gravity until
// it lands. SetActionAttr(1), which the ground attacks call at their start, comes here only on
// landing.
void CPlKesrin::SwordDive() {
  switch (mActStep) {
    case 0:
      Turn(this, 0xBC);
      SetMotion(kSwordBank, 44);
      mActStep = 1;
      return;
    case 1: {
      UpdateTurn();
      UpdateMotion();
      if (!Event(this, 1)) return;
      int32_t pitch = DegreesToAngle(Param(0x554));
      if (mLockFlag != 0) {
        if (const FMATRIX* bone2 = GetBoneMatrix(2)) {
          const float dx = mLockOnPos.x - (*bone2)[3][0];
          const float dz = mLockOnPos.z - (*bone2)[3][2];
          // The absolute height difference makes the dive point downward even at a target above.
          // With 300 of height and 300 of ground distance the pitch is 45 degrees, 8192, before it
          // is held between the limits at 0x55C and 0x560.
          const float h = std::fabs(mLockOnPos.y - (*bone2)[3][1]);
          pitch = Vu0Atan2Angle16(h, std::sqrt(dx * dx + dz * dz));
          const int32_t low = DegreesToAngle(Param(0x55C));
          const int32_t high = DegreesToAngle(Param(0x560));
          if (pitch < low) pitch = low;
          if (pitch > high) pitch = high;
        }
      }
      // The pitch splits the launch speed: at 8192 and v = 100 the dive goes about 70.7 forward
      // and 70.7 down, hence the minus sign on the vertical part.
      const float v = Param(0x558);
      ClearVelocityXZ();
      SetSpeed(Vu0CosAngle16(pitch) * v, 0.0f);
      SetVelocity(1, -Vu0SinAngle16(pitch) * v, 0.0f);
      // Step 2 moves along this stored heading, whatever mYaw does after the launch.
      mWorkYaw[1] = mYaw;
      EffectAt(this, 77, 0);
      mActStep = 2;
      return;
    }
    case 2:
      // The ground is tested only while falling. On landing the air flag gives way to the ground
      // flag before the last step starts moving along the floor.
      if (Velocity().y < 0.0f && CheckGround(Velocity().y)) {
        SetActionAttr(1);
        ClearStateFlag(PL_STATE_AIR);
        SetStateFlag(PL_STATE_GROUND);
        SetMotion(kSwordBank, 45);
        End(77);
        mActStep = 3;
      } else {
        MoveWithGravity(mWorkYaw[1], 1.0f);
        UpdateMotion();
      }
      return;
    default:
      if (Ended(UpdateMotion())) {
        SetActionNeutral(5);
      } else {
        MoveOnFloorByMotion(mYaw, 1.0f);
      }
      return;
  }
}

// ---- The move to the main player ----

bool CPlKesrin::PartnerArrival(int16_t angle, FVECTOR* out) const {
  const CPlayer* first = FirstPlayer();
  if (first == nullptr) return false;
  // Player 0 lands 50 ahead of it, any other player 200 to its side turned by the angle.
  const bool ahead = mPlayerNo == 0;
  // The offsets are for a yaw of 0 and are then turned with the first player. For a player other
  // than 0, with the first player at yaw 0, an angle of 0 gives 200 towards negative x, and an
  // angle of 16384 (s = 1, c = 0) gives 200 towards positive z.
  const float ox = ahead ? 0.0f : -200.0f;
  const float oz = ahead ? 50.0f : 0.0f;
  const int32_t turn = YawToAngle(first->GetYaw()) + (ahead ? 0 : angle);
  const int16_t yaw = static_cast<int16_t>(static_cast<uint16_t>(turn & 0xFFFF));
  const float s = Vu0SinAngle16(yaw);
  const float c = Vu0CosAngle16(yaw);
  *out = FVECTOR{first->mPos.x + ox * c + oz * s, first->mPos.y, first->mPos.z - ox * s + oz * c, 1.0f};
  return true;
}

void CPlKesrin::KeepUpWithMainPlayer() {
  const bool moving = mAction == eActAttack && mAttackId == 9;
  // Must stay above the early returns: a partner hidden by MoveToPartner has to be shown again
  // even when it may not start a new move, for instance while events are locked.
  if (!moving && mDrawMode == 0) SetDrawMode(1);
  if (!IsSplitPlayer() || mPartnerFlag == 0 || IsEventLocked()) return;
  if (mAction < eActNeutral || mAction > eActStop) return;
  const CPlayer* first = FirstPlayer();
  if (first == nullptr || first == this || Vu0Distance(&mPos, &first->mPos) <= kPartnerReach) return;
  mPrevAttackId = mAttackId;
  mAttackId = 9;
  SetActionAttack(eActAttack, -1, -1);
  // The move runs to its end: without the attack action's free-attack bit the replayed buttons
  // start no other attack over it.
  ClearActionAttr(0x400);
}

// The arrival point is worked out anew on each call, so the path follows a first player who keeps
// walking. Without an arrival point it reports true, so that the caller is not held in its travel
// step.
bool CPlKesrin::MoveToPartner(float speed, int16_t angle) {
  SetDrawMode(0);
  FVECTOR arrival{};
  if (!KernelAssert(PartnerArrival(angle, &arrival), "pPlayer", SOURCE, __LINE__)) return true;
  FVECTOR to{arrival.x - mPos.x, arrival.y - mPos.y, arrival.z - mPos.z, 0.0f};
  const float distance = std::sqrt(to.x * to.x + to.y * to.y + to.z * to.z);
  // A distance of 0 would divide by zero. The step is not cut to the distance left: from 30 away a
  // step of 50 overshoots by 20, which still counts as arrived because it is under kArrivalReach.
  if (distance > 0.0f) {
    mPos.x += to.x / distance * speed;
    mPos.y += to.y / distance * speed;
    mPos.z += to.z / distance * speed;
  }
  mPos.w = 1.0f;
  const float dx = arrival.x - mPos.x;
  const float dy = arrival.y - mPos.y;
  const float dz = arrival.z - mPos.z;
  if (std::sqrt(dx * dx + dy * dy + dz * dz) < kArrivalReach) return true;
  // When time runs out the position stays wherever the travel got to. At a time rate of 1, a limit
  // of 60 runs out on the 61st call.
  mWarpTime -= TimeRate();
  return mWarpTime < 0.0f;
}

void CPlKesrin::WarpToPartner() {
  // Every step places the partner against the first player: without one it stays where it is.
  if (FirstPlayer() == nullptr) {
    KernelAssert(false, "pPlayer", SOURCE, __LINE__);
    SetActionNeutral(5);
    return;
  }
  switch (mActStep) {
    case 0:
      Turn(this, 0x0);
      SetMotion(kSwordBank, 30);
      mActStep = 1;
      return;
    case 1:
      if (!Ended(UpdateMotion())) return;
      // The time limit and the random angle must be set before step 2 reads them. The angle has no
      // effect for player 0, since PartnerArrival ignores it there.
      mWarpTime = 60.0f;
      CEffectBase::Create(3, 824, GetBoneMatrix(1), 8);
      mWarpAngle = static_cast<int16_t>(static_cast<uint16_t>(
          static_cast<int32_t>(gMtRandom.GetFloat() * 65536.0f) & 0xFFFF));
      mActStep = 2;
      return;
    case 2:
      if (!MoveToPartner(50.0f, mWarpAngle)) return;
      if (const FMATRIX* bone1 = GetBoneMatrix(1)) {
        // The result goes into a member because its address is handed to the effect. Copying bone
        // 1's position row after the product leaves the effect at the bone, with only its
        // orientation turned.
        FMATRIX half;
        Vu0UnitMatrix(&half);
        Vu0RotMatrixY(&half, &half, 3.14159265f);
        Vu0MulMatrix(&mWarpEffectMatrix, bone1, &half);
        for (int i = 0; i < 4; ++i) mWarpEffectMatrix[3][i] = (*bone1)[3][i];
        CEffectBase::Create(3, 824, &mWarpEffectMatrix, 8);
      }
      mActStep = 3;
      return;
    case 3: {
      // Shown again where it arrived.
      SetDrawMode(1);
      SetMotion(kSwordBank, 30);
      // FirstPlayer is used without a test here; the check at the top of the function covers every
      // step.
      const int32_t yaw = YawToAngle(FirstPlayer()->GetYaw());
      mYaw = static_cast<int16_t>(static_cast<uint16_t>(yaw & 0xFFFF));
      mActStep = 4;
      return;
    }
    default:
      if (AtEndElseRootMove(this)) {
        SetActionNeutral(5);
      }
      return;
  }
}

// ---- Taunt ----

void CPlKesrin::Taunt() {
  if (mActStep == 0) {
    ClearVelocity();
    // One random bit picks motion 0 or 1 of bank 2.
    const uint8_t motion = (gMtRandom.GetU32() & 1) != 0 ? 1 : 0;
    SetMotion(2, motion, -1.0f, 2, 255, 5);
    mActStep = 1;
    return;
  }
  if (AtEndElseRootMove(this)) {
    SetActionNeutral(10);
  }
}
