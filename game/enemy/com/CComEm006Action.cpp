// The swelling enemy's own actions: launches and air stun, approach, guard, swell,
// stagger, its two attacks, deaths and the shared lying and motion starts the boss binds too.
#include "game/enemy/com/CComEm006.h"

#include "game/enemy/CNonPlayer.h"
#include "game/enemy/EnemyBody.h"
#include "high/work/CMtRandom.h"

namespace {

// Share of the horizontal speed lost per frame at rate 1: a speed of 28 falls to 26, the next
// frame to about 24.1.
constexpr float kAirDamp = 1.0f / 14.0f;
constexpr float kStrikeDistance = 300.0f;

// How far its corpses sink a frame: twice as fast as the witch's.
constexpr float kCorpseSink = 2.0f;

}  // namespace

// ---- Building blocks ----

void CComEm006::Damp() {
  mVel.x -= mVel.x * kAirDamp * mRate;
  mVel.z -= mVel.z * kAirDamp * mRate;
}

// ---- The blown-away body ----

void CComEm006::UpdateBounce(uint32_t next, bool turnAround) {
  Damp();
  Integrate();
  // Asked for on each frame the body is on the ground, not just at first contact. The relaunch
  // below waits for motion frame 40 alone, so it comes whether or not the body has landed.
  if (mpNonPlayer->IsOnGround()) React(18);
  if (mpNonPlayer->GetMotionFrame() >= 40.0f) {
    mAir = 1;
    mHitClass = 1;
    mpNonPlayer->SetMotionA(78);
    // Half of the 16-bit circle. The cast wraps the sum, so 0xC000 becomes 0x4000. The
    // forward-blown body asks for this turn, the one blown back does not.
    if (turnAround) SetYaw(static_cast<uint16_t>(GetYaw() + 0x8000));
    Launch(0.0f, 18.0f, -5.0f, -1.5f);
    mStep = next;
    DrawWaitFrame();
  }
}

// Only integrates until IsLanding reports the contact, then ends the flight once. The vectors are
// zeroed so that no fall speed is carried into `next`, which in each caller here is the step
// running UpdateRelaunchSlide.
void CComEm006::UpdateRelaunchLanding(uint32_t next, int32_t reaction) {
  Integrate();
  if (IsLanding()) {
    SetFlags(0, 4, 0);
    mpNonPlayer->SetMotionA(79);
    React(39);
    React(reaction);
    ZeroVectors();
    mStep = next;
  }
}

// ---- 2, 3: blown back, blown forward ----

void CComEm006::UpdateBlowBack006() {
  switch (mStep) {
    // The flight gets both follow-up steps: 2 opens the wall branch (2 to 5), 6 the bounce branch
    // (6 to 9). Each step names its successor by number, so renumbering a case means changing the
    // argument that leads to it.
    case 0: UpdateBlownFlight(2, 6); break;
    case 2: UpdateWallSlide(3); break;
    case 3: UpdateWallDrop(4); break;
    case 4:
      mpNonPlayer->ApplyRootMotion();
      if (mpNonPlayer->IsMotionEnd()) {
        mHitClass = 2;
        mpNonPlayer->SetMotionB(6);
        mStep = 5;
      }
      break;
    case 5: EndOnMotionEnd(); break;
    case 6: UpdateBounce(7, false); break;
    case 7: UpdateRelaunchLanding(8, 18); break;
    case 8: UpdateRelaunchSlide(9); break;
    case 9: UpdateSkid(); break;
    default: break;
  }
}

void CComEm006::UpdateBlowForward006() {
  switch (mStep) {
    // No wall branch here: the flight leads straight to the bounce, and the steps run 0 to 4 in
    // order.
    case 0: UpdateForwardFlight(1); break;
    case 1: UpdateBounce(2, true); break;
    case 2: UpdateRelaunchLanding(3, 18); break;
    case 3: UpdateRelaunchSlide(4); break;
    case 4: UpdateSkid(); break;
    default: break;
  }
}

// ---- 7: thrown up ----

void CComEm006::UpdateThrowUp006() {
  switch (mStep) {
    case 0:
      // Only the exact frame switches the motion; a rate that skips it keeps the first.
      if (mpNonPlayer->GetMotionFrame() == 36.0f) mpNonPlayer->SetMotionB(22);
      Integrate();
      if (mpNonPlayer->IsOnGround()) LandDown(true, 1);
      // Returning keeps root motion out of the flight, which Integrate moves. Steps 1 to 3 break
      // instead and reach ApplyRootMotion below.
      return;
    case 1: LieAtMotionEnd(2, true); break;
    case 2: RiseAtWaitFrame(6, 3); break;
    case 3: EndOnMotionEnd(); break;
    default: return;
  }
  mpNonPlayer->ApplyRootMotion();
}

// ---- 8: air stun ----

void CComEm006::StartAirHang006() {
  // Tested only when a hang starts, so a running one is not cut short. After hangs of 70 and 50
  // frames at rate 1 the sum is 120, and the next start launches.
  if (mFloatTime >= FLOAT_LAUNCH_TIME) {
    // Hung in the air too long since the last approach: launched instead.
    mFloatTime = 0.0f;
    SetFlags(1, 4, 1);
    mpNonPlayer->SetMotionA(78);
    Launch(0.0f, 18.0f, -5.0f, -1.5f);
    // Steps 10 to 12 are the relaunch in UpdateAirHang006; any other step goes to the simple
    // hang's UpdateAirHang.
    mStep = 10;
    return;
  }
  StartAirHang();
}

void CComEm006::UpdateAirHang006() {
  // Scaled by the rate, so at rate 0.5 the limit takes 240 calls to reach. The relaunch steps
  // count too, towards the hang after this one.
  mFloatTime += mRate;
  switch (mStep) {
    case 10: UpdateRelaunchLanding(11, 18); break;
    case 11: UpdateRelaunchSlide(12); break;
    case 12: UpdateSkid(); break;
    default: UpdateAirHang(); break;
  }
}

// ---- 15, 27, 28: approach and guard ----

void CComEm006::StartApproach006() {
  SetFlags(0, 0, 0);
  // The remainder 0 to 2 plus 1 picks motion 1, 2 or 3; a draw of 5 gives 3.
  mpNonPlayer->SetMotionA(static_cast<int>(gMtRandom.GetU32() % 3u) + 1);
  React(39);
  mFloatTime = 0.0f;
}

void CComEm006::StartGuard() {
  SetFlags(0, 1, 0);
  mpNonPlayer->SetMotionA(11);
  mGuardCount = 0;
  // A draw of 0 gives 30 frames, 0.5 gives 75, and the upper end is 120.
  mTimer = (gMtRandom.GetFloat() * 1.5f + 0.5f) * 60.0f;
}

void CComEm006::StartGuardHit006() {
  ++mGuardCount;
  // Above level index 1 the chance grows by a quarter with each guarded hit: 25% on the first, 50%
  // on the second, certain on the fourth. At index 0 or 1 there is no draw, and the second hit
  // decides it.
  if (GetLevelIndex(GetLevel()) > 1) {
    if (mGuardCount != 0 && gMtRandom.GetFloat() < static_cast<float>(mGuardCount) * 0.25f) mActionCount1 = 3;
  } else if (mGuardCount > 1) {
    mActionCount1 = 3;
  }
  SetFlags(0, 1, 0);
  mpNonPlayer->SetMotionA((gMtRandom.GetU32() & 1u) != 0 ? 15 : 12);
}

// ---- 31: the swell ----

void CComEm006::UpdateSwell() {
  TurnWindow(15.0f, 35.0f, 3.0f);
  // Counted in plain frames, not scaled by the rate.
  const uint32_t old = mStep;
  // mStep serves as the frame counter here, so no step numbers can be used in this action. `old`
  // is the value before the increment: reaction 1 comes when the count reaches 191, 13 calls
  // before reaction 4.
  const uint32_t count = ++mStep;
  if (old == 190) React(1);
  // Count 81 gives 1.2 wide and 1.125 high, count 179 gives 20.8 and 13.375. From 180 to 196 no
  // scale is sent, and from 197 on the unit scale is sent on each call.
  if (count >= 81 && count <= 179) {
    const float grow = static_cast<float>(count - 80);
    const FVECTOR scale{1.0f + 0.2f * grow, 1.0f + 0.125f * grow, 1.0f + 0.2f * grow, 1.0f};
    mpNonPlayer->SetReaction(2, &scale);
  }
  if (count > 196) {
    const FVECTOR unit{1.0f, 1.0f, 1.0f, 1.0f};
    mpNonPlayer->SetReaction(2, &unit);
  }
  if (count == 204) React(4);
  UpdateMotionEnd();
}

// ---- 45, 46, 47 and the boss's appearance 8: lying and air starts ----

void CComEm006::StartWaitMotionA63() { StartLieWait(2, 63); }

void CComEm006::StartMotionA64() { StartPoseClass(2, 64); }

void CComEm006::StartMotionA65() { StartPoseClass(2, 65); }

void CComEm006::StartMotionA44Air() {
  SetFlags(1, 0, 0);
  mpNonPlayer->SetMotionA(44);
  mStep = 0;
}

// ---- 50: stagger ----

void CComEm006::UpdateStagger006() {
  switch (mStep) {
    case 0:
      TurnWindow(0.0f, 3.0f, 10.0f);
      if (mpNonPlayer->IsMotionEnd()) {
        mAir = 1;
        mpNonPlayer->SetMotionA(78);
        Launch(0.0f, 18.0f, -20.0f, -1.5f);
        mStep = 1;
        // Leaves before the root motion below: from the launch on, Integrate in
        // UpdateRelaunchLanding moves the body.
        return;
      }
      mpNonPlayer->ApplyRootMotion();
      break;
    case 1: UpdateRelaunchLanding(2, 19); break;
    case 2: UpdateRelaunchSlide(3); break;
    case 3: UpdateSkid(); break;
    default: break;
  }
}

// ---- 74, 75: the two attacks ----

void CComEm006::StartMotionA102() { StartAttackMotion(102); }

void CComEm006::UpdateMotionA102() {
  if (mStep == 0) {
    TurnWindow(0.0f, 30.0f, 2.0f);
    // Tested with >= because a rate can step over the exact frame. Step 1 makes the two reactions
    // come once, and the action can end only after them.
    if (mpNonPlayer->GetMotionFrame() >= 76.0f) {
      React(23);
      React(40);
      mStep = 1;
    }
  } else if (mStep == 1) {
    EndOnMotionEnd();
  }
  mpNonPlayer->ApplyRootMotion();
}

void CComEm006::StartTeleportStrike() {
  SetFlags(0, 4, 0);
  mpNonPlayer->SetMotionA(101);
  React(28);
  PlaySe(50);
  EnemyMove(mpActor) = FVECTOR{0.0f, 0.0f, 0.0f, 0.0f};
  EnemyAccel(mpActor) = FVECTOR{0.0f, 0.0f, 0.0f, 0.0f};
  mTimer = 0.0f;
  mStep = 0;
}

void CComEm006::UpdateTeleportStrike() {
  switch (mStep) {
    case 0:
      if (mpNonPlayer->IsMotionEnd()) {
        PlaceBesidePlayer(kStrikeDistance);
        React(902);
        EnemyMove(mpActor) = FVECTOR{0.0f, 0.0f, 0.0f, 0.0f};
        EnemyAccel(mpActor) = FVECTOR{0.0f, 0.0f, 0.0f, 0.0f};
        mStep = 1;
      }
      break;
    case 1:
      // Facing and ground height are settled one call after the move beside the player, when the
      // new position is in place.
      FacePlayer();
      React(27);
      SnapToGround(&mpActor->mPos);
      mTimer = 0.0f;
      mStep = 2;
      break;
    case 2:
      mTimer += mRate;
      if (mTimer >= 50.0f) {
        // Turned again because the player may have moved during the 50-frame wait, which is
        // counted by the rate and so takes 100 calls at 0.5.
        FacePlayer();
        mpNonPlayer->SetMotionA(100);
        React(903);
        mStep = 3;
      }
      break;
    case 3:
      // mAir is raised one call after motion 100 starts and cleared at its frame 95, so the
      // reactions at frame 45 fall inside that span.
      mAir = 1;
      mStep = 4;
      break;
    case 4:
      if (mpNonPlayer->GetMotionFrame() >= 45.0f) {
        React(29);
        React(40);
        mStep = 5;
      }
      break;
    case 5:
      if (mpNonPlayer->GetMotionFrame() >= 95.0f) {
        mAir = 0;
        mStep = 6;
      }
      break;
    case 6:
      if (mpNonPlayer->IsMotionEnd()) {
        mpNonPlayer->DrawNormal();
        ChangeAction(COM_ACTION_NONE);
      }
      break;
    default: break;
  }
  mpNonPlayer->ApplyRootMotion();
}

// ---- 76, 77, 78: deaths ----

void CComEm006::UpdateDeath76() { UpdateCorpseStand(GetSoundKind(), kCorpseSink); }

void CComEm006::UpdateDeath77() { UpdateCorpseFall(GetSoundKind(), kCorpseSink); }

void CComEm006::UpdateDeathLaunch006() {
  switch (mStep) {
    // The same flight and follow-up steps as action 2, but here both branches end in step 10 and
    // the removal instead of getting up.
    case 0: UpdateBlownFlight(2, 6); break;
    case 2: UpdateWallSlide(3); break;
    case 3:
      Integrate();
      if (mpNonPlayer->IsMotionEnd()) {
        mAir = 1;
        mpNonPlayer->SetMotionA(62);
        CorpseSinks(GetSoundKind());
        SinkVectors(kCorpseSink);
        mStep = 10;
      }
      break;
    case 6:
      Damp();
      Integrate();
      if (mpNonPlayer->IsMotionEnd()) {
        mAir = 1;
        mpNonPlayer->SetMotionB(24);
        CorpseSinks(GetSoundKind());
        mVel = FVECTOR{0.0f, -1.0f, 0.0f, 1.0f};
        mAccel = FVECTOR{0.0f, 0.0f, 0.0f, 0.0f};
        // Integrate already ran this frame with the fall's vectors. Step 10 does not call it, so
        // the new constant sink of 1 downwards has to be handed on here.
        Integrate();
        mStep = 10;
        DrawWaitFrame();
      }
      break;
    case 10:
      if (mpNonPlayer->IsMotionEnd()) mStep = 11;
      break;
    case 11: UpdateRemoval(); break;
    default: break;
  }
}
