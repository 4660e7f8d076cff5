// The boss's teleport actions: the prelude, the two strikes, the plain vanish and the return.
#include "game/enemy/com/CComEm008.h"

#include <algorithm>

#include "game/core/CGameMediator.h"
#include "game/core/GameServices.h"
#include "game/enemy/CNonPlayer.h"
#include "game/enemy/EnemyBody.h"
#include "game/world/CCollisionScr.h"
#include "game/world/CStage.h"
#include "high/work/CMtRandom.h"

namespace {

// Frames the boss stays away before it shows itself, and before a strike or return lands.
constexpr float kAwayFrames = 30.0f;
constexpr float kAboveWaitFrames = 50.0f;
constexpr float kAboveRiseWait = 3.0f;
constexpr float kBesideDistance = 400.0f;
constexpr float kGroundProbeHeight = 400.0f;

CCollisionScr* StageCollision() {
  CGameMediator* mediator = GetGameMediator();
  if (mediator == nullptr || mediator->mpStage == nullptr) return nullptr;
  return mediator->mpStage->GetCollisionScr();
}

}  // namespace

bool CComEm008::HasStageCollision() const { return StageCollision() != nullptr; }

void CComEm006::SnapToGround(FVECTOR* position) const {
  CCollisionScr* scenery = StageCollision();
  if (scenery == nullptr) return;
  const FVECTOR from{position->x, position->y + kGroundProbeHeight, position->z, 1.0f};
  FVECTOR ground{};
  if (scenery->CheckGround(&from, &ground, nullptr, 0)) position->y = ground.y;
}

void CComEm006::FacePlayer() {
  SetTargetPlayer();
  CalcTargetAngle();
  SetYaw(mTargetAngle);
}

// Without a player the last target stands in for its position.
void CComEm008::WarpBesidePlayer() {
  SetTargetPlayer();
  const int32_t angle = static_cast<int32_t>(gMtRandom.GetU32() & 0xFFFFu);
  FVECTOR& pos = mpActor->mPos;
  pos = mTargetPos;
  pos.x += Vu0SinAngle16(angle) * kBesideDistance;
  pos.z += Vu0CosAngle16(angle) * kBesideDistance;
  SnapToGround(&pos);
}

void CComEm008::WarpOntoPlayer() {
  SetTargetPlayer();
  mpActor->mPos = mTargetPos;
  SnapToGround(&mpActor->mPos);
}

// ---- 72: prelude ----

void CComEm008::StartPrelude() {
  SetFlags(0, 4, 1);
  mpNonPlayer->SetMotionA(102);
  mStep = 0;
}

void CComEm008::UpdatePrelude() {
  if (mStep != 0) return;
  if (mpNonPlayer->GetMotionFrame() >= 70.0f) ChangeAction(COM_ACTION_NONE);
  mpNonPlayer->ApplyRootMotion();
}

// ---- 71, 73: vanish, return ----

void CComEm008::StartVanish() {
  SetFlags(1, 4, 1);
  mpNonPlayer->DrawOverEffects();
  React(31);
  PlaySe(25);
  EnemyMove(mpActor) = FVECTOR{0.0f, 0.0f, 0.0f, 0.0f};
  EnemyAccel(mpActor) = FVECTOR{0.0f, 0.0f, 0.0f, 0.0f};
  mTimer = 0.0f;
  mStep = 0;
}

void CComEm008::UpdateVanish() {
  switch (mStep) {
    case 0:
      mTimer += mRate;
      if (mTimer > kAwayFrames) {
        WarpBesidePlayer();
        mpNonPlayer->SetMotionA(0);
        React(902);
        React(2006);
        mStep = 1;
      }
      break;
    case 1:
      FacePlayer();
      React(21);
      PlaySe(27);
      mTimer = 0.0f;
      mStep = 2;
      break;
    case 2:
      mTimer += mRate;
      if (mTimer > kAwayFrames) {
        FacePlayer();
        React(903);
        mpNonPlayer->SetMotionA(1003);
        mpNonPlayer->DrawNormal();
        ChangeAction(COM_ACTION_NONE);
      }
      break;
    default: break;
  }
}

void CComEm008::UpdateReturn() {
  switch (mStep) {
    case 0: UpdateVanish(); break;
    case 1:
      FacePlayer();
      React(21);
      PlaySe(27);
      SnapToGround(&mpActor->mPos);
      mTimer = 0.0f;
      mStep = 2;
      break;
    case 2:
      mTimer += mRate;
      if (mTimer > kAwayFrames) {
        FacePlayer();
        React(903);
        mpNonPlayer->SetMotionA(1003);
        SetFlags(0, 4, 1);
        mpNonPlayer->SetMotionA(103);
        mpNonPlayer->SetMotionA(1004);
        mStep = 3;
      }
      break;
    case 3:
      EndOnMotionEnd();
      mpNonPlayer->ApplyRootMotion();
      break;
    default: break;
  }
}

// ---- 69, 70: the strikes ----

namespace {

float ColumnWait(const float (&waits)[CEM008_LEVEL_COLUMNS], int32_t column) {
  return waits[std::clamp(column, 0, CEM008_LEVEL_COLUMNS - 1)];
}

}  // namespace

void CComEm008::StartStrikeBeside() {
  SetFlags(1, 4, 1);
  mpNonPlayer->DrawOverEffects();
  React(31);
  PlaySe(25);
  React(44);
  PlaySe(35);
  ZeroVectors();
  mTimer = 0.0f;
  mStep = 10;
}

void CComEm008::UpdateStrikeBeside() {
  switch (mStep) {
    case 10:
      mTimer += mRate;
      if (mTimer > kAwayFrames) {
        mpNonPlayer->SetMotionA(0);
        React(902);
        React(2006);
        mTimer = 0.0f;
        mStep = 0;
      }
      break;
    case 0:
      React(907);
      mTimer += mRate;
      if (mTimer > ColumnWait(kComEm008TeleportWait1, GetColumn())) {
        WarpBesidePlayer();
        if (HasStageCollision() && mpActor->mPos.y < mTargetPos.y) mpActor->mPos.y = mTargetPos.y;
        React(902);
        mTimer = 0.0f;
        mStep = 1;
      }
      break;
    case 1:
      React(907);
      mTimer += mRate;
      if (mTimer > ColumnWait(kComEm008TeleportWait2, GetColumn())) {
        React(21);
        PlaySe(27);
        mTimer = 0.0f;
        mStep = 2;
      }
      break;
    case 2:
      mTimer += mRate;
      if (mTimer > kAwayFrames) {
        FacePlayer();
        const FVECTOR strikeFrame{102.0f, 202.0f, 0.0f, 0.0f};  // motion A 102 from frame 202
        mpNonPlayer->SetReaction(3000, &strikeFrame);
        mpNonPlayer->SetMotionA(1000);
        React(25);
        React(903);
        mpNonPlayer->SetMotionA(1002);
        PlaySe(46);
        mAir = 1;
        mStep = 3;
      }
      break;
    case 3:
      React(905);
      if (mpNonPlayer->IsMotionEnd()) {
        mpNonPlayer->SetMotionA(1001);
        mpNonPlayer->DrawNormal();
        ChangeAction(COM_ACTION_NONE);
      }
      mpNonPlayer->ApplyRootMotion();
      break;
    default: break;
  }
}

void CComEm008::StartStrikeAbove() {
  SetFlags(1, 4, 1);
  mpNonPlayer->DrawOverEffects();
  React(31);
  PlaySe(25);
  React(44);
  PlaySe(35);
  mVel = FVECTOR{0.0f, 0.0f, 0.0f, 0.0f};
  mAccel = FVECTOR{0.0f, 0.0f, 0.0f, 0.0f};
  IntegrateVelocity(&mVel, &mAccel, &EnemyMove(mpActor), &EnemyAccel(mpActor));
  mTimer = 0.0f;
  mStep = 10;
}

void CComEm008::UpdateStrikeAbove() {
  FVECTOR& move = EnemyMove(mpActor);
  FVECTOR& change = EnemyAccel(mpActor);
  switch (mStep) {
    case 10:
      mTimer += mRate;
      if (mTimer > kAwayFrames) {
        mpNonPlayer->SetMotionA(0);
        React(902);
        React(2006);
        mTimer = 0.0f;
        mStep = 0;
      }
      break;
    case 0:
      React(907);
      mTimer += mRate;
      if (mTimer > ColumnWait(kComEm008TeleportWait1, GetColumn())) {
        WarpOntoPlayer();
        React(902);
        mTimer = 0.0f;
        mStep = 1;
      }
      break;
    case 1:
      React(907);
      mTimer += mRate;
      if (mTimer > 0.0f) {
        FacePlayer();
        mpNonPlayer->SetMotionA(105);
        React(22);
        PlaySe(26);
        PlaySe(27);
        mTimer = 0.0f;
        mStep = 2;
      }
      break;
    case 2:
      mTimer += mRate;
      if (mTimer > kAboveWaitFrames) {
        FacePlayer();
        mpNonPlayer->SetMotionA(107);
        React(903);
        mpNonPlayer->SetMotionA(1002);
        mTimer = 0.0f;
        mStep = 3;
      }
      break;
    case 3:
      React(905);
      mTimer += mRate;
      if (mTimer > kAboveRiseWait) {
        mVel = FVECTOR{0.0f, 80.0f, 0.0f, 0.0f};
        mAccel = FVECTOR{0.0f, -8.0f, 0.0f, 0.0f};
        IntegrateVelocity(&mVel, &mAccel, &move, &change);
        mAir = 1;
        mStep = 4;
      }
      break;
    case 4:
      React(905);
      IntegrateVelocity(&mVel, &mAccel, &move, &change);
      if (move.y < 0.0f) {
        // Past the top: the slow fall until the motion ends.
        mVel = FVECTOR{0.0f, 0.0f, 0.0f, 0.0f};
        mAccel = FVECTOR{0.0f, -0.5f, 0.0f, 0.0f};
        IntegrateVelocity(&mVel, &mAccel, &move, &change);
        mStep = 5;
      }
      break;
    case 5:
      IntegrateVelocity(&mVel, &mAccel, &move, &change);
      if (mpNonPlayer->IsMotionEnd()) {
        mpNonPlayer->DrawNormal();
        ChangeAction(COM_ACTION_NONE);
      }
      break;
    default: break;
  }
}
