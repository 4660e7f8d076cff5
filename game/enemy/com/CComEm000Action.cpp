// The simple-enemy controller's actions 0 to 39: hit reactions and knock-backs, the approach, the
// attacks, the guard and the deaths, with the routines its sibling controllers share.
#include <algorithm>

#include "game/enemy/CFactoryEnemy.h"
#include "game/enemy/CNonPlayer.h"
#include "game/enemy/EnemyBody.h"
#include "game/enemy/com/CComEm000.h"
#include "game/player/CPlayer.h"
#include "game/player/CStylishCount.h"
#include "high/work/CMtRandom.h"
#include "low/KernelAssert.h"

namespace {

constexpr FVECTOR kUnitW{0.0f, 0.0f, 0.0f, 1.0f};
// 15 degrees in 16-bit angle units.
constexpr float kTurn15 = 2731.0f;
// 80 degrees off the facing: the wide turn.
constexpr int32_t kWideTurnLeft = 14563;
constexpr int32_t kWideTurnRight = -14564;

bool IsStatueId(int32_t id) { return id >= 16 && id <= 19; }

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
  if (mpNonPlayer->IsMotionEnd()) {
    mpNonPlayer->DrawNormal();
    ChangeAction(14);
  }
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
      Integrate();
      if (mpNonPlayer->IsMotionEnd()) {
        mAir = 0;
        mHitClass = 4;
        mpNonPlayer->SetMotionB(23);
        mpNonPlayer->ApplyRootMotion();
        mStep = 4;
      }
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
      EndOnMotionEnd();
      mpNonPlayer->ApplyRootMotion();
      break;
    case 6:
      UpdateSlide(5, 7);
      break;
    case 7:
      if (mpNonPlayer->GetMotionFrame() >= mWaitFrame) {
        mHitClass = 2;
        mpNonPlayer->SetMotionB(5);
        mStep = 8;
      }
      break;
    case 8:
      EndOnMotionEnd();
      mpNonPlayer->ApplyRootMotion();
      break;
    default:
      break;
  }
}

// The slide after a knock-back landing: friction on x and z, the trajectory, and on motion end
// the body lies (hit class `lie`) waiting for its get-up frame.
void CComEm000::UpdateSlide(int32_t lie, uint32_t next) {
  mVel.x -= mVel.x * mRate / 14.0f;
  mVel.z -= mVel.z * mRate / 14.0f;
  Integrate();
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
      mVel.x -= mVel.x * mRate / 14.0f;
      mVel.z -= mVel.z * mRate / 14.0f;
      Integrate();
      if (mpNonPlayer->IsOnGround()) React(18);
      if (mpNonPlayer->IsMotionEnd()) {
        mHitClass = 5;
        mpNonPlayer->SetMotionB(24);
        mVel = kUnitW;
        mAccel = kUnitW;
        Integrate();
        mStep = 2;
        DrawWaitFrame();
      }
      break;
    case 2:
      if (mpNonPlayer->GetMotionFrame() >= mWaitFrame) {
        mHitClass = 2;
        mpNonPlayer->SetMotionB(5);
        mStep = 3;
      }
      break;
    case 3:
      EndOnMotionEnd();
      mpNonPlayer->ApplyRootMotion();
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
      EndOnMotionEnd();
      mpNonPlayer->ApplyRootMotion();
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
      if (mpNonPlayer->IsOnGround()) {
        mAir = 0;
        mHitClass = 4;
        mpNonPlayer->SetMotionB(13);
        mpNonPlayer->DrawNormal();
        React(10);
        PlaySe(39);
        mStep = 1;
      }
      if (EnemyMove(mpActor).y < 0.0f) EnemyAccel(mpActor).y = -1.0f;
      Integrate();
      break;
    case 1:
      if (mpNonPlayer->IsMotionEnd()) {
        mpNonPlayer->SetMotionB(23);
        mStep = 2;
        DrawWaitFrame();
      }
      mpNonPlayer->ApplyRootMotion();
      break;
    case 2:
      if (mpNonPlayer->GetMotionFrame() >= mWaitFrame) {
        mHitClass = 2;
        mpNonPlayer->SetMotionB(6);
        mStep = 3;
      }
      mpNonPlayer->ApplyRootMotion();
      break;
    case 3:
      EndOnMotionEnd();
      mpNonPlayer->ApplyRootMotion();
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
      if (mpNonPlayer->IsOnGround()) {
        mAir = 0;
        mHitClass = 4;
        mpNonPlayer->SetMotionB(13);
        mpNonPlayer->DrawNormal();
        if (!shortStun) React(10);
        PlaySe(39);
        mStep = 2;
      }
      break;
    case 2:
      if (mpNonPlayer->IsMotionEnd()) {
        mpNonPlayer->SetMotionB(23);
        mStep = 3;
        if (!shortStun) DrawWaitFrame();
      }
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
      EndOnMotionEnd();
      mpNonPlayer->ApplyRootMotion();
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

void CComEm000::StartKnockDownFront() {
  SetFlags(0, 3, 4);
  if (mDamageRecord.hitType == 0) mpNonPlayer->SetMotionB(13);
  if (mDamageRecord.hitType == 1) mpNonPlayer->SetMotionB(25);
  mpNonPlayer->DrawOverEffects();
  React(14);
  EnemyMove(mpActor).x = EnemyMove(mpActor).y = EnemyMove(mpActor).z = 0.0f;
  EnemyAccel(mpActor).x = EnemyAccel(mpActor).y = EnemyAccel(mpActor).z = 0.0f;
  mStep = 0;
}

void CComEm000::UpdateGetUp() {
  switch (mStep) {
    case 0:
      if (mpNonPlayer->IsMotionEnd()) {
        mpNonPlayer->SetMotionB(23);
        mpNonPlayer->DrawNormal();
        mStep = 1;
        DrawWaitFrame();
      }
      return;
    case 1:
      if (mpNonPlayer->GetMotionFrame() >= mWaitFrame) {
        mHitClass = 2;
        mpNonPlayer->SetMotionB(6);
        mStep = 2;
      }
      break;
    case 2:
      EndOnMotionEnd();
      break;
    default:
      return;
  }
  mpNonPlayer->ApplyRootMotion();
}

void CComEm000::StartKnockDownBack() {
  SetFlags(0, 3, 5);
  if (mDamageRecord.hitType == 0) mpNonPlayer->SetMotionB(14);
  if (mDamageRecord.hitType == 1) mpNonPlayer->SetMotionB(26);
  mpNonPlayer->DrawOverEffects();
  React(14);
  EnemyMove(mpActor).x = EnemyMove(mpActor).y = EnemyMove(mpActor).z = 0.0f;
  EnemyAccel(mpActor).x = EnemyAccel(mpActor).y = EnemyAccel(mpActor).z = 0.0f;
  mStep = 0;
}

void CComEm000::UpdateDownBack() {
  switch (mStep) {
    case 0:
      if (mpNonPlayer->IsMotionEnd()) {
        mpNonPlayer->SetMotionB(24);
        mpNonPlayer->DrawNormal();
        DrawWaitFrame();
        mStep = 1;
      }
      return;
    case 1:
      if (mpNonPlayer->GetMotionFrame() >= mWaitFrame) {
        mHitClass = 2;
        mpNonPlayer->SetMotionB(5);
        mStep = 2;
      }
      break;
    case 2:
      EndOnMotionEnd();
      break;
    default:
      return;
  }
  mpNonPlayer->ApplyRootMotion();
}

// mStep is left to the previous action: the update does not read it.
void CComEm000::StartDownVariant() {
  SetFlags(0, 3, 2);
  mpNonPlayer->SetMotionB(20);
  mpNonPlayer->DrawOverEffects();
  ZeroVectors();
}

void CComEm000::UpdateDownVariant() {
  if (mpNonPlayer->IsMotionEnd()) {
    mpNonPlayer->DrawNormal();
    ChangeAction(14);
  }
}

// ---- 14, 15, 32: stand and approach ----

void CComEm000::StartStand() { SetFlags(0, 0, 0); }

void CComEm000::StartApproach() {
  SetFlags(0, 0, 0);
  mpNonPlayer->SetMotionA(1 + static_cast<int>(gMtRandom.GetU32() % 3u));
  mStep = 0;
}

void CComEm000::UpdateApproach() {
  ClampedTurn(256);
  mpNonPlayer->ApplyRootMotion();
}

// ---- 16 to 25: attacks ----

void CComEm000::StartAttackMotion(int motion) {
  SetFlags(0, 4, 0);
  mpNonPlayer->SetMotionA(motion);
  mStep = 0;
}

void CComEm000::StartMotionA47() { StartAttackMotion(47); }

void CComEm000::UpdateAttackTurn4() {
  TurnWindow(15.0f, 30.0f, 4.0f);
  EndOnMotionEnd();
  mpNonPlayer->ApplyRootMotion();
}

void CComEm000::StartMotionA48() { StartAttackMotion(48); }

void CComEm000::UpdateAttackTurn2() {
  TurnWindow(0.0f, 30.0f, 2.0f);
  EndOnMotionEnd();
  mpNonPlayer->ApplyRootMotion();
}

void CComEm000::StartMotionA49() { StartAttackMotion(49); }

void CComEm000::UpdateAttackTurn9() {
  TurnWindow(10.0f, 20.0f, 9.0f);
  EndOnMotionEnd();
  mpNonPlayer->ApplyRootMotion();
}

void CComEm000::StartMotionA75() {
  StartAttackMotion(75);
  React(19);
}

void CComEm000::UpdateAttack19() {
  if (mStep == 0) {
    TurnWindow(14.0f, 20.0f, 10.0f);
    if (mpNonPlayer->GetMotionFrame() >= 34.0f) {
      mpNonPlayer->SetMotionA(50);
      React(12);
      mStep = 1;
    }
  } else if (mStep == 1) {
    EndOnMotionEnd();
  }
  mpNonPlayer->ApplyRootMotion();
}

void CComEm000::StartMotionA70Attack() { StartAttackMotion(70); }

void CComEm000::UpdateLeapAttack() {
  TurnWindow(1.0f, 7.0f, 10.0f);
  switch (mStep) {
    case 0:
      if (mpNonPlayer->IsMotionEnd()) {
        mpNonPlayer->SetMotionA(72);
        ZeroVectors();
        SetTargetPlayer();
        CalcTargetAngle();
        mTurnStep = static_cast<int16_t>(static_cast<int16_t>(SubAngle(mTargetAngle, GetYaw())) / 100);
        mTurnFrames = 10.0f;
        mStep = 1;
      }
      mpNonPlayer->ApplyRootMotion();
      break;
    case 1: {
      mTurnFrames -= mRate;
      if (mTurnFrames > 0.0f) SetYaw(ComYawAdd(GetYaw(), mRate * static_cast<float>(mTurnStep)));
      if (mpNonPlayer->GetMotionFrame() >= 9.0f) {
        mAir = 1;
        mpNonPlayer->SetMotionA(73);
        SetTargetPlayer();
        CalcTargetDist();
        const float speed = std::clamp((mTargetDist - 150.0f) * (1.0f / 44.0f), 8.0f, 15.0f);
        mVel = FVECTOR{0.0f, 33.0f, speed, 1.0f};
        mAccel = FVECTOR{0.0f, -1.5f, 0.0f, 1.0f};
        Integrate();
        mStep = 2;
      }
      break;
    }
    case 2:
      Integrate();
      if (IsLanding()) {
        mAir = 0;
        mpNonPlayer->SetMotionA(74);
        React(15);
        ZeroVectors();
        mStep = 3;
      }
      break;
    case 3:
      EndOnMotionEnd();
      break;
    default:
      break;
  }
}

void CComEm000::StartTurnMotionA55() {
  SetFlags(0, 0, 0);
  mpNonPlayer->SetMotionA(55);
  ZeroVectors();
  SetTargetPlayer();
  CalcTargetAngle();
  mTurnStep = static_cast<int16_t>(static_cast<int16_t>(SubAngle(mTargetAngle, GetYaw())) / 10);
  mStep = 0;
  mTurnFrames = 10.0f;
}

void CComEm000::UpdateLeap() {
  ClampedTurn(256);
  switch (mStep) {
    case 0:
      mTurnFrames -= mRate;
      if (mTurnFrames > 0.0f) SetYaw(ComYawAdd(GetYaw(), static_cast<float>(mTurnStep) * mRate));
      if (mpNonPlayer->IsMotionEnd()) {
        mAir = 1;
        mpNonPlayer->SetMotionA(56);
        // One random bit picks the low long arc or the high short one.
        if ((gMtRandom.GetU32() & 1u) == 0) {
          mVel = FVECTOR{0.0f, 33.0f, 8.0f, 1.0f};
          mAccel = FVECTOR{0.0f, -1.5f, 0.0f, 1.0f};
        } else {
          mVel = FVECTOR{0.0f, 44.0f, 4.0f, 1.0f};
          mAccel = FVECTOR{0.0f, -2.0f, 0.0f, 1.0f};
        }
        Integrate();
        mStep = 1;
      }
      break;
    case 1:
      Integrate();
      if (IsLanding()) {
        mAir = 0;
        mpNonPlayer->SetMotionA(57);
        React(10);
        ZeroVectors();
        mStep = 2;
      }
      break;
    case 2:
      EndOnMotionEnd();
      break;
    default:
      break;
  }
}

void CComEm000::StartMotionA8() {
  SetFlags(0, 0, 2);
  mpNonPlayer->SetMotionA(8);
  mStep = 0;
}

void CComEm000::StartMotionA9() {
  SetFlags(0, 0, 2);
  mpNonPlayer->SetMotionA(9);
  mStep = 0;
}

void CComEm000::UpdateAttackTurn15() {
  ClampedTurn(256);
  TurnWindowUnits(25.0f, 30.0f, kTurn15);
  EndOnMotionEnd();
  mpNonPlayer->ApplyRootMotion();
}

// mStep is left to the previous action: the update does not read it.
void CComEm000::StartMotionA10() {
  SetFlags(0, 0, 2);
  mpNonPlayer->SetMotionA(10);
}

void CComEm000::UpdateAttack24() {
  ClampedTurn(256);
  TurnWindowUnits(35.0f, 40.0f, kTurn15);
  EndOnMotionEnd();
  mpNonPlayer->ApplyRootMotion();
}

void CComEm000::StartMotionA75Hit() {
  SetFlags(0, 0, 2);
  mpNonPlayer->SetMotionA(75);
  React(19);
  mStep = 0;
}

void CComEm000::UpdateAttack25() {
  if (mStep == 0) {
    if (mpNonPlayer->IsMotionEnd()) {
      mpNonPlayer->SetMotionA(7);
      React(12);
      mStep = 1;
    }
  } else if (mStep == 1) {
    EndOnMotionEnd();
  }
  mpNonPlayer->ApplyRootMotion();
}

// ---- 26, 34: deaths ----

void CComEm000::StartGroundDeath() {
  SetFlags(1, 3, 0);
  React(901);
  mStep = 0;
  const int32_t id = GetEnemyId();
  const uint8_t kind = mDamageRecord.enemyReaction;
  const int32_t weapon = mDamageRecord.sparkDirection;
  if (IsStatueId(id)) {
    React(9);
    React(902);
    React(904);
    PlaySe(27);
    mpNonPlayer->SetMotionA(31);
    return;
  }
  if (id == 25) {
    React(995);
    PlaySe(28);
    mpNonPlayer->SetMotionA(31);
    return;
  }
  if (kind == 3 || kind == 4 || kind == 5 || kind == 7) {
    // The cut the weapon leaves decides how the body falls apart.
    static constexpr int32_t kCutReaction[19] = {6001, 6003, 6003, 6005, 6001, 6004, 6002, 6002, 6000, 6000,
                                                  6000, 6001, 6003, 6003, 6005, 6001, 6004, 6002, 6002};
    if (weapon >= 0 && weapon <= 18) {
      React(kCutReaction[weapon]);
    } else {
      KernelAssert(false, "false", "game/CComEm000", 5944);
    }
    PlaySe(29);
    mpNonPlayer->SetMotionA(0);
    return;
  }
  if (mDamageRecord.hitType == 0) {
    CPlayer* player = ComFirstPlayer();
    const int32_t rank = player != nullptr ? player->GetStylishCount()->mRank : 0;
    if (rank >= 5 && rank <= 7) {
      if (weapon >= 1 && weapon <= 3) {
        React(1003);
        PlaySe(24, 0);
      } else if (weapon >= 5 && weapon <= 7) {
        React(1005);
        PlaySe(24, 0);
      } else if (weapon >= 9 || weapon < 0) {
        React(999);
      } else {
        React(1004);
        PlaySe(24, 0);
      }
    } else if (rank >= 0 && rank <= 4) {
      React(995);
      PlaySe(28);
    }
    mpNonPlayer->SetMotionA(31);
    return;
  }
  if (mDamageRecord.hitType == 1) {
    React(995);
    PlaySe(28);
  }
  mpNonPlayer->SetMotionA(31);
}

void CComEm000::UpdateHoldPose() {
  if (!mpNonPlayer->IsMotionEnd()) mpNonPlayer->ApplyRootMotion();
}

void CComEm000::StartAirDeath() {
  SetFlags(1, 3, 0);
  React(901);
  const uint8_t kind = mDamageRecord.enemyReaction;
  if (GetEnemyId() != 25 && kind == 4) {
    React(1000);
    PlaySe(29);
  } else if (GetEnemyId() != 25 && kind == 5) {
    React(1001);
    PlaySe(29);
  } else {
    React(999);
    PlaySe(28);
  }
  mVel = FVECTOR{};
  mAccel = FVECTOR{0.0f, -0.7f, 0.0f, 0.0f};
  mStep = 0;
  Integrate();
}

// The body falls, lands and then stays down: the action never ends by itself.
void CComEm000::UpdateAirDeath() {
  switch (mStep) {
    case 0:
      if (mpNonPlayer->IsOnGround()) {
        mHitClass = 4;
        mpNonPlayer->DrawNormal();
        mpNonPlayer->SetMotionB(13);
        mStep = 1;
      }
      Integrate();
      break;
    case 1:
      if (mpNonPlayer->IsMotionEnd()) {
        mAir = 0;
        mpNonPlayer->DrawNormal();
        mStep = 2;
      }
      mpNonPlayer->ApplyRootMotion();
      break;
    default:
      break;
  }
}

// ---- 27 to 30: guard and stagger ----

void CComEm000::StartGuard() {
  SetFlags(0, 1, 0);
  mpNonPlayer->SetMotionA(11);
  mTimer = (gMtRandom.GetFloat() * 1.5f + 0.5f) * 60.0f;
  mStep = 0;
}

void CComEm000::UpdateGuard() {
  ClampedTurn(2048);
  mTimer -= mRate;
  if (mTimer < 0.0f) ChangeAction(29);
  mpNonPlayer->ApplyRootMotion();
}

void CComEm000::StartGuardHit() {
  SetFlags(0, 1, 0);
  mpNonPlayer->SetMotionA((gMtRandom.GetU32() & 1u) != 0 ? 15 : 12);
  mStep = 0;
}

void CComEm000::UpdateGuardHit() {
  ClampedTurn(2048);
  if (mpNonPlayer->IsMotionEnd()) ChangeAction(29);
  mpNonPlayer->ApplyRootMotion();
}

void CComEm000::StartGuardEnd() {
  SetFlags(0, 1, 0);
  mpNonPlayer->SetMotionA(13);
  mStep = 0;
}

void CComEm000::UpdateGuardEnd() {
  ClampedTurn(2048);
  EndOnMotionEnd();
  mpNonPlayer->ApplyRootMotion();
}

void CComEm000::StartMotionA14() {
  SetFlags(0, 3, 0);
  mpNonPlayer->SetMotionA(14);
  mStep = 0;
}

// ---- 31, 33: swell and burst ----

void CComEm000::StartSwell() {
  SetFlags(0, 4, 0);
  mpNonPlayer->SetMotionA(52);
  React(0);
  mStep = 0;
}

void CComEm000::UpdateSwellStaged() {
  const float frame = mpNonPlayer->GetMotionFrame();
  switch (mStep) {
    case 0:
      TurnWindow(15.0f, 35.0f, 3.0f);
      if (frame >= 80.0f) mStep = 1;
      break;
    case 1: {
      const float s = 1.0f + (frame - 80.0f) * 0.8f;
      const FVECTOR scale{s, 1.0f + (frame - 80.0f) * 0.5f, s, 1.0f};
      mpNonPlayer->SetReaction(2, &scale);
      if (frame >= 105.0f) mStep = 2;
      break;
    }
    case 2:
      if (frame >= 120.0f) {
        React(1);
        mStep = 3;
      }
      break;
    case 3:
      if (frame >= 121.0f) {
        const FVECTOR unit{1.0f, 1.0f, 1.0f, 1.0f};
        mpNonPlayer->SetReaction(2, &unit);
        mStep = 4;
      }
      break;
    case 4:
      if (frame >= 129.0f) {
        React(4);
        mStep = 5;
      }
      break;
    case 5:
      EndOnMotionEnd();
      break;
    default:
      break;
  }
  mpNonPlayer->ApplyRootMotion();
}

void CComEm000::StartMotionA53() {
  SetFlags(0, 0, 0);
  mpNonPlayer->SetMotionA(53);
  mStep = 0;
}

void CComEm000::StartBurst() {
  SetFlags(0, 4, 0);
  mpNonPlayer->SetMotionA(54);
  ZeroVectors();
  mStep = 0;
}

// The reactions remove the enemy; the action never ends by itself.
void CComEm000::UpdateBurst() {
  if (!mpNonPlayer->IsMotionEnd()) return;
  React(9);
  React(902);
  React(904);
  PlaySe(27);
}

// ---- 35, 36: the power-up trigger ----

void CComEm000::StartMotionA38A39() {
  SetFlags(0, 0, 0);
  mpNonPlayer->SetMotionA((gMtRandom.GetU32() & 1u) != 0 ? 39 : 38);
}

void CComEm000::UpdateMotionEnd() {
  EndOnMotionEnd();
  mpNonPlayer->ApplyRootMotion();
}

void CComEm000::StartPowerUpMotion() {
  SetFlags(0, 4, 0);
  mpNonPlayer->SetMotionA(gMtRandom.GetFloat() >= 0.5f ? 92 : 40);
  mStep = 0;
}

void CComEm000::UpdateSlowTurn() {
  ClampedTurn(256);
  EndOnMotionEnd();
  mpNonPlayer->ApplyRootMotion();
}

// ---- 37: leap ----

void CComEm000::StartHop() {
  SetFlags(0, 0, 0);
  mpNonPlayer->SetMotionA(55);
  ZeroVectors();
  mStep = 0;
}

void CComEm000::UpdateHop() {
  FVECTOR& move = EnemyMove(mpActor);
  const FVECTOR& change = EnemyAccel(mpActor);
  switch (mStep) {
    case 0:
      if (mpNonPlayer->GetMotionFrame() >= 9.0f) {
        mAir = 1;
        mpNonPlayer->SetMotionA(56);
        move = FVECTOR{0.0f, 33.0f, 8.0f, 1.0f};
        EnemyAccel(mpActor) = FVECTOR{0.0f, -1.5f, 0.0f, 1.0f};
        mStep = 1;
      }
      break;
    case 1:
      move.x += change.x;
      move.y += change.y;
      move.z += change.z;
      if (move.y >= 0.0f) break;
      if (mpNonPlayer->IsOnGround()) {
        mAir = 0;
        mpNonPlayer->SetMotionA(57);
        ZeroVectors();
        mStep = 2;
      }
      break;
    case 2:
      if (mpNonPlayer->IsMotionEnd()) {
        mAir = 0;
        ChangeAction(14);
      }
      break;
    default:
      break;
  }
}

// ---- 38, 41 to 43, 52: teleports ----

void CComEm000::StartMotionA46Step() {
  SetFlags(0, 0, 0);
  mpNonPlayer->SetMotionA(46);
  mStep = 0;
}

void CComEm000::UpdateTeleport300() {
  static constexpr float kFrames[5] = {40.0f, 44.0f, 45.0f, 50.0f, 54.0f};
  RunTeleport(300.0f, kFrames);
}

// ---- 39: turn toward the player ----

void CComEm000::StartTurnToPlayer() {
  SetFlags(0, 0, 0);
  SetTargetPlayer();
  CalcTargetAngle();
  const int32_t d = static_cast<int16_t>(SubAngle(mTargetAngle, GetYaw()));
  if (d >= kWideTurnLeft || d <= kWideTurnRight) {
    mpNonPlayer->SetMotionA(4);
    mStep = 0;
    mTurnStep = static_cast<int16_t>(d / 25);
  } else {
    if ((gMtRandom.GetU32() & 1u) != 0) {
      mpNonPlayer->SetMotionA(9);
      mStep = 4;
    } else {
      mpNonPlayer->SetMotionA(8);
      mStep = 3;
    }
    mTurnStep = static_cast<int16_t>(d / 100);
  }
  mTurnFrames = 25.0f;
  SetTargetPlayer();
  CalcTargetAngle();
}

void CComEm000::UpdateTurnToPlayer() {
  if (mStep == 0) {
    const float frame = mpNonPlayer->GetMotionFrame();
    if (frame >= 3.0f && frame <= 28.0f) SetYaw(ComYawAdd(GetYaw(), static_cast<float>(mTurnStep) * mRate));
  } else if (mStep == 3 || mStep == 4) {
    TurnWindowUnits(25.0f, 30.0f, kTurn15);
  } else {
    return;
  }
  EndOnMotionEnd();
  mpNonPlayer->ApplyRootMotion();
}
