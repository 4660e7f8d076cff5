// The simple-enemy controller's hit reactions, actions 0 to 12: standing hits, knock-backs,
// knock-downs, launches, air stuns and getting up, with the flight and landing steps its sibling
// controllers share.
#include "game/enemy/CNonPlayer.h"
#include "game/enemy/EnemyBody.h"
#include "game/enemy/com/CComEm000.h"
#include "high/work/CMtRandom.h"

namespace {

constexpr FVECTOR kUnitW{0.0f, 0.0f, 0.0f, 1.0f};

}  // namespace

// ---- 0, 1, 6: standing hits ----

void CComEm000::StartHitFront() {
  SetFlags(0, 3, 2);
  mpNonPlayer->DrawOverEffects();
  mpNonPlayer->SetMotionB((gMtRandom.GetU32() & 1u) != 0 ? 1 : 0);
  mStep = 0;
}

void CComEm000::UpdateHitFront() {
  ClampedTurn(512);
  UpdateEndNormal();
}

void CComEm000::StartHitBack() {
  SetFlags(0, 3, 2);
  mpNonPlayer->DrawOverEffects();
  gMtRandom.GetU32();
  mpNonPlayer->SetMotionB(2);
  mStep = 0;
}

void CComEm000::UpdateTurnRecover() {
  ClampedTurn(2048);
  UpdateEndNormal();
}

void CComEm000::StartHitVariant() {
  SetFlags(0, 3, 2);
  mpNonPlayer->DrawOverEffects();
  mpNonPlayer->SetMotionB(15);
  mStep = 0;
}

void CComEm000::UpdateEndNormal() {
  EndNormalOnMotionEnd();
  mpNonPlayer->ApplyRootMotion();
}

// ---- 2, 3: blown backward or forward ----

void CComEm000::Launch(float vx, float vy, float vz, float ay) {
  mVel = FVECTOR{vx, vy, vz, 1.0f};
  mAccel = FVECTOR{0.0f, ay, 0.0f, 1.0f};
  Integrate();
}

void CComEm000::UpdateBlownFlight(uint32_t wall, uint32_t land) {
  if (mpNonPlayer->IsWallHit()) {
    // Against a wall the body turns to it before it moves.
    mHitClass = 8;
    SetYaw(mpNonPlayer->GetWallAngle());
    mpNonPlayer->SetMotionB(10);
    mpNonPlayer->ApplyRootMotion();
    mpNonPlayer->DrawNormal();
    React(13);
    PlaySe(39);
    mStep = wall;
    return;
  }
  Integrate();
  if (IsLanding()) {
    mAir = 0;
    mHitClass = 1;
    mpNonPlayer->SetMotionB(17);
    Launch(0.0f, 2.0f, -20.0f, -0.54f);
    mpNonPlayer->DrawNormal();
    React(18);
    React(11);
    PlaySe(39);
    mStep = land;
  }
}

void CComEm000::UpdateWallSlide(uint32_t next) {
  mpNonPlayer->ApplyRootMotion();
  if (mpNonPlayer->IsMotionEnd()) {
    mpNonPlayer->SetMotionB(11);
    Launch(0.0f, 0.0f, 0.0f, -0.54f);
    React(17);
    mStep = next;
  }
}

void CComEm000::UpdateForwardFlight(uint32_t land) {
  Integrate();
  if (IsLanding()) {
    mAir = 0;
    mHitClass = 1;
    mpNonPlayer->SetMotionB(17);
    mpNonPlayer->DrawNormal();
    React(11);
    Launch(0.0f, 6.0f, 20.0f, -0.54f);
    PlaySe(39);
    mStep = land;
  }
}

// On the ground after a fall: lying (hit class 4, motion B 13), with reaction 10 when
// `reaction`, and sound 39.
void CComEm000::LandDown(bool reaction, uint32_t next) {
  mAir = 0;
  mHitClass = 4;
  mpNonPlayer->SetMotionB(13);
  mpNonPlayer->DrawNormal();
  if (reaction) React(10);
  PlaySe(39);
  mStep = next;
}

// On motion end: the lying motion B 23, with a wait frame drawn when `waitFrame`.
void CComEm000::LieAtMotionEnd(uint32_t next, bool waitFrame) {
  if (!mpNonPlayer->IsMotionEnd()) return;
  mpNonPlayer->SetMotionB(23);
  mStep = next;
  if (waitFrame) DrawWaitFrame();
}

// The fall after the wall: on motion end the body lies on the ground (hit class 4).
void CComEm000::UpdateWallDrop(uint32_t next) {
  Integrate();
  if (mpNonPlayer->IsMotionEnd()) {
    mAir = 0;
    mHitClass = 4;
    mpNonPlayer->SetMotionB(23);
    mpNonPlayer->ApplyRootMotion();
    mStep = next;
  }
}

void CComEm000::StartBlowBack() {
  SetFlags(1, 3, 1);
  mpNonPlayer->SetMotionB(16);
  mpNonPlayer->DrawOverEffects();
  React(104);
  SetLaunch(-1.0f);
  mStep = 0;
  Integrate();
}

void CComEm000::UpdateBlowBack() {
  switch (mStep) {
    case 0:
      UpdateBlownFlight(2, 6);
      break;
    case 2:
      UpdateWallSlide(3);
      break;
    case 3:
      UpdateWallDrop(4);
      break;
    case 4:
      mpNonPlayer->ApplyRootMotion();
      if (mpNonPlayer->IsMotionEnd()) {
        mHitClass = 2;
        mpNonPlayer->SetMotionB(6);
        mpNonPlayer->ApplyRootMotion();
        mStep = 5;
      }
      break;
    case 5:
      mpNonPlayer->ApplyRootMotion();
      UpdateMotionEnd();
      break;
    case 6:
      UpdateSlide(5, 7, false);
      break;
    case 7:
      RiseAtWaitFrame(5, 8);
      break;
    case 8:
      UpdateMotionEnd();
      break;
    default:
      break;
  }
}

// The slide after a knock-back landing: friction on x and z, the trajectory (with reaction 18
// every frame on the ground when `groundReaction`), and on motion end the body lies (hit class
// `lie`) waiting for its get-up frame.
void CComEm000::UpdateSlide(int32_t lie, uint32_t next, bool groundReaction) {
  SlideFriction();
  Integrate();
  if (groundReaction && mpNonPlayer->IsOnGround()) React(18);
  if (mpNonPlayer->IsMotionEnd()) {
    mHitClass = lie;
    mpNonPlayer->SetMotionB(24);
    mVel = kUnitW;
    mAccel = kUnitW;
    Integrate();
    mStep = next;
    DrawWaitFrame();
  }
}

void CComEm000::StartBlowForward() {
  SetFlags(1, 3, 1);
  mpNonPlayer->SetMotionB(18);
  mpNonPlayer->DrawOverEffects();
  React(104);
  SetLaunch(1.0f);
  mStep = 0;
  Integrate();
}

void CComEm000::UpdateBlowForward() {
  switch (mStep) {
    case 0:
      UpdateForwardFlight(1);
      break;
    case 1:
      UpdateSlide(5, 2, true);
      break;
    case 2:
      RiseAtWaitFrame(5, 3);
      break;
    case 3:
      UpdateMotionEnd();
      break;
    default:
      break;
  }
}

// ---- 4, 5: knocked and slammed down ----

void CComEm000::StartKnockDown() {
  SetFlags(0, 3, 7);
  mpNonPlayer->DrawOverEffects();
  mpNonPlayer->SetMotionB(12);
  React(14);
  PlaySe(39);
  mStep = 0;
}

void CComEm000::UpdateKnockDown() {
  if (mStep == 0) {
    if (mpNonPlayer->IsMotionEnd()) {
      mpNonPlayer->DrawNormal();
      mpNonPlayer->SetMotionB(6);
      mStep = 1;
    }
  } else if (mStep == 1) {
    EndOnMotionEnd();
  }
  mpNonPlayer->ApplyRootMotion();
}

void CComEm000::StartSlam() {
  SetFlags(0, 3, 7);
  mpNonPlayer->SetMotionB(12);
  mpNonPlayer->DrawOverEffects();
  SetLaunch(-1.0f);
  mStep = 0;
  Integrate();
}

void CComEm000::UpdateSlam() {
  switch (mStep) {
    case 0:
      if (mpNonPlayer->IsOnGround()) {
        mAir = 0;
        mpNonPlayer->DrawNormal();
        React(10);
        mVel = kUnitW;
        mAccel = kUnitW;
        Integrate();
        PlaySe(39);
        mStep = 1;
      }
      break;
    case 1:
      if (mpNonPlayer->IsMotionEnd()) {
        mpNonPlayer->SetMotionB(6);
        mpNonPlayer->DrawNormal();
        mStep = 2;
      }
      break;
    case 2:
      UpdateMotionEnd();
      break;
    default:
      break;
  }
}

// ---- 7, 8, 12: thrown up and stunned in the air ----

void CComEm000::StartThrowUp() {
  SetFlags(1, 3, 6);
  mpNonPlayer->SetMotionB(7);
  mpNonPlayer->DrawOverEffects();
  mpActor->mPos.y += mpNonPlayer->mPushBackOffset.y;
  mVel = FVECTOR{0.0f, 21.0f, 0.0f, 1.0f};
  mAccel = FVECTOR{0.0f, -0.7f, 0.0f, 1.0f};
  mStep = 0;
  Integrate();
}

void CComEm000::UpdateThrowUp() {
  switch (mStep) {
    case 0:
      if (mpNonPlayer->GetMotionFrame() >= 35.0f) mpNonPlayer->SetMotionB(22);
      if (mpNonPlayer->IsOnGround()) LandDown(true, 1);
      if (EnemyMove(mpActor).y < 0.0f) EnemyAccel(mpActor).y = -1.0f;
      Integrate();
      break;
    case 1:
      LieAtMotionEnd(2, true);
      mpNonPlayer->ApplyRootMotion();
      break;
    case 2:
      RiseAtWaitFrame(6, 3);
      mpNonPlayer->ApplyRootMotion();
      break;
    case 3:
      UpdateMotionEnd();
      break;
    default:
      break;
  }
}

void CComEm000::StartAirHang() {
  SetFlags(1, 3, 6);
  mpNonPlayer->SetMotionB(8);
  mpNonPlayer->DrawOverEffects();
  mVel = FVECTOR{};
  mAccel = FVECTOR{0.0f, -1.0f, 0.0f, 0.0f};
  mTimer = COM_HANG_TIMER;
  mStep = 0;
}

// The hang and fall of actions 8 and 12; the short stun (12) has no fall motion, no landing
// reaction and no wait before it stands up.
void CComEm000::UpdateHangFall(bool shortStun) {
  switch (mStep) {
    case 0:
      EnemyMove(mpActor) = mVel;
      if (mTimer < 0.0f) mStep = 1;
      mTimer -= mRate;
      break;
    case 1:
      if (!shortStun && mpNonPlayer->IsMotionEnd()) mpNonPlayer->SetMotionB(22);
      Integrate();
      if (mpNonPlayer->IsOnGround()) LandDown(!shortStun, 2);
      break;
    case 2:
      LieAtMotionEnd(3, !shortStun);
      mpNonPlayer->ApplyRootMotion();
      break;
    case 3:
      if (shortStun ? mpNonPlayer->IsMotionEnd() : mpNonPlayer->GetMotionFrame() >= mWaitFrame) {
        mpNonPlayer->SetMotionB(6);
        mStep = 4;
      }
      mpNonPlayer->ApplyRootMotion();
      break;
    case 4:
      UpdateMotionEnd();
      break;
    default:
      break;
  }
}

void CComEm000::UpdateAirHang() { UpdateHangFall(false); }

void CComEm000::StartAirStun() {
  SetFlags(1, 3, 6);
  mpNonPlayer->SetMotionB(21);
  mpNonPlayer->DrawOverEffects();
  mVel = FVECTOR{};
  mAccel = FVECTOR{0.0f, -0.54f, 0.0f, 0.0f};
  mStep = 0;
  mTimer = COM_HANG_TIMER;
}

void CComEm000::UpdateAirStun() { UpdateHangFall(true); }

// ---- 9, 10, 11: down and getting up ----

// Knocked down (hit class `hitClass`): motion B `motion0` or `motion1` by the record's variant
// byte, the body stopped where it is.
void CComEm000::StartKnockedDown(int32_t hitClass, int motion0, int motion1) {
  SetFlags(0, 3, hitClass);
  if (mDamageRecord.hitType == 0) mpNonPlayer->SetMotionB(motion0);
  if (mDamageRecord.hitType == 1) mpNonPlayer->SetMotionB(motion1);
  mpNonPlayer->DrawOverEffects();
  React(14);
  EnemyMove(mpActor).x = EnemyMove(mpActor).y = EnemyMove(mpActor).z = 0.0f;
  EnemyAccel(mpActor).x = EnemyAccel(mpActor).y = EnemyAccel(mpActor).z = 0.0f;
  mStep = 0;
}

void CComEm000::StartKnockDownFront() { StartKnockedDown(4, 13, 25); }

void CComEm000::StartKnockDownBack() { StartKnockedDown(5, 14, 26); }

// Down after a knock-down: at motion end the lying motion B `lieMotion` until the wait frame,
// then the get-up motion B `riseMotion`; root motion from the lying on.
void CComEm000::UpdateLieAndRise(int lieMotion, int riseMotion) {
  switch (mStep) {
    case 0:
      if (mpNonPlayer->IsMotionEnd()) {
        mpNonPlayer->SetMotionB(lieMotion);
        mpNonPlayer->DrawNormal();
        mStep = 1;
        DrawWaitFrame();
      }
      return;
    case 1:
      RiseAtWaitFrame(riseMotion, 2);
      break;
    case 2:
      EndOnMotionEnd();
      break;
    default:
      return;
  }
  mpNonPlayer->ApplyRootMotion();
}

void CComEm000::UpdateGetUp() { UpdateLieAndRise(23, 6); }

void CComEm000::UpdateDownBack() { UpdateLieAndRise(24, 5); }

// mStep is left to the previous action: the update does not read it.
void CComEm000::StartDownVariant() {
  SetFlags(0, 3, 2);
  mpNonPlayer->SetMotionB(20);
  mpNonPlayer->DrawOverEffects();
  ZeroVectors();
}

void CComEm000::UpdateDownVariant() { EndNormalOnMotionEnd(); }
