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

// Null when there is no mediator or no stage, so callers must test the result.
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
  // The probe starts 400 above the position, so a point that lies somewhat below the floor can
  // still find it. Just y is changed, and it stays as it was when there is no scenery or no ground
  // is found.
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
void CComEm006::PlaceBesidePlayer(float distance) {
  SetTargetPlayer();
  // A random direction over the full 16-bit circle. Sine on x and cosine on z keep the offset at
  // exactly `distance`: angle 0 with 400 puts the boss 400 along z from the target.
  const int32_t angle = static_cast<int32_t>(gMtRandom.GetU32() & 0xFFFFu);
  FVECTOR& pos = mpActor->mPos;
  pos = mTargetPos;
  pos.x += Vu0SinAngle16(angle) * distance;
  pos.z += Vu0CosAngle16(angle) * distance;
  SnapToGround(&pos);
}

void CComEm008::WarpBesidePlayer() { PlaceBesidePlayer(kBesideDistance); }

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

// The vanish that opens every teleport action.
void CComEm008::StartAway() {
  // Timer, step and velocity are left to the caller: the vanish begins at step 0, the strikes at
  // step 10.
  SetFlags(1, 4, 1);
  mpNonPlayer->DrawOverEffects();
  React(31);
  PlaySe(25);
}

bool CComEm008::TimerPassed(float frames) {
  // The timer grows by the rate, so a lower rate stretches every wait. The comparison is strict:
  // at rate 1 a wait of 30 passes on the 31st call. Callers must zero mTimer before each new wait.
  mTimer += mRate;
  return mTimer > frames;
}

// A wait out of sight before a strike: reaction 907 every frame.
bool CComEm008::HiddenWaitPassed(float frames) {
  React(907);
  return TimerPassed(frames);
}

// Back in sight beside the player: face it, reaction 21 and sound 27.
void CComEm008::ShowNearPlayer() {
  FacePlayer();
  React(21);
  PlaySe(27);
}

// The strike or return lands: face the player, reaction 903 and the special motion 1003.
void CComEm008::ReturnToPlayer() {
  // The boss is turned again because the player may have moved during the wait; its position stays
  // where the earlier warp put it.
  FacePlayer();
  React(903);
  mpNonPlayer->SetMotionA(1003);
}

void CComEm008::StartVanish() {
  StartAway();
  EnemyMove(mpActor) = FVECTOR{0.0f, 0.0f, 0.0f, 0.0f};
  EnemyAccel(mpActor) = FVECTOR{0.0f, 0.0f, 0.0f, 0.0f};
  mTimer = 0.0f;
  mStep = 0;
}

// At rate 1 this takes 63 updates: 31 away, one to show the boss and 31 before it lands. The warp
// comes before the showing, so the effect appears at the new place.
void CComEm008::UpdateVanish() {
  switch (mStep) {
    case 0:
      if (TimerPassed(kAwayFrames)) {
        WarpBesidePlayer();
        mpNonPlayer->SetMotionA(0);
        React(902);
        React(2006);
        mStep = 1;
      }
      break;
    case 1:
      ShowNearPlayer();
      mTimer = 0.0f;
      mStep = 2;
      break;
    case 2:
      if (TimerPassed(kAwayFrames)) {
        ReturnToPlayer();
        mpNonPlayer->DrawNormal();
        ChangeAction(COM_ACTION_NONE);
      }
      break;
    default: break;
  }
}

void CComEm008::UpdateReturn() {
  switch (mStep) {
    // Only step 0 is borrowed from the vanish. It sets mStep to 1, and from the next update on the
    // steps below take over, ending in a closing motion instead of ending the action at once.
    case 0: UpdateVanish(); break;
    case 1:
      ShowNearPlayer();
      SnapToGround(&mpActor->mPos);
      mTimer = 0.0f;
      mStep = 2;
      break;
    case 2:
      if (TimerPassed(kAwayFrames)) {
        ReturnToPlayer();
        SetFlags(0, 4, 1);
        mpNonPlayer->SetMotionA(103);
        mpNonPlayer->SetMotionA(1004);
        mStep = 3;
      }
      break;
    case 3:
      UpdateMotionEnd();
      break;
    default: break;
  }
}

// ---- 69, 70: the strikes ----

namespace {

float ColumnWait(const float (&waits)[CEM008_LEVEL_COLUMNS], int32_t column) {
  // The clamp keeps the index inside the table: column -1 reads entry 0 and column 6 reads entry
  // 5.
  return waits[std::clamp(column, 0, CEM008_LEVEL_COLUMNS - 1)];
}

}  // namespace

void CComEm008::StartStrikeBeside() {
  StartAway();
  React(44);
  PlaySe(35);
  ZeroVectors();
  mTimer = 0.0f;
  // Step 10 comes before step 0 here: the order is 10, 0, 1, 2, 3.
  mStep = 10;
}

// Step 10 of both strikes: away for 30 frames, then motion A 0 out of sight and the wait.
void CComEm008::UpdateStrikeAway() {
  if (!TimerPassed(kAwayFrames)) return;
  mpNonPlayer->SetMotionA(0);
  React(902);
  React(2006);
  mTimer = 0.0f;
  mStep = 0;
}

void CComEm008::UpdateStrikeBeside() {
  switch (mStep) {
    case 10: UpdateStrikeAway(); break;
    case 0:
      // The waits shrink with the level: 25 then 15 in column 0, 10 then 5 in column 5. The place
      // is chosen between the two waits, so the player can still move away from it before the
      // strike.
      if (HiddenWaitPassed(ColumnWait(kComEm008TeleportWait1, GetColumn()))) {
        WarpBesidePlayer();
        // The ground found beside the player may lie lower, for instance past a ledge; the boss is
        // then raised to the target's height. Without scenery y already equals the target's.
        if (HasStageCollision() && mpActor->mPos.y < mTargetPos.y) mpActor->mPos.y = mTargetPos.y;
        React(902);
        mTimer = 0.0f;
        mStep = 1;
      }
      break;
    case 1:
      if (HiddenWaitPassed(ColumnWait(kComEm008TeleportWait2, GetColumn()))) {
        React(21);
        PlaySe(27);
        mTimer = 0.0f;
        mStep = 2;
      }
      break;
    case 2:
      if (TimerPassed(kAwayFrames)) {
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
  StartAway();
  React(44);
  PlaySe(35);
  mVel = FVECTOR{0.0f, 0.0f, 0.0f, 0.0f};
  mAccel = FVECTOR{0.0f, 0.0f, 0.0f, 0.0f};
  Integrate();
  mTimer = 0.0f;
  mStep = 10;
}

void CComEm008::UpdateStrikeAbove() {
  // A reference, so step 4 sees the displacement that Integrate has just written, not that of the
  // previous update.
  const FVECTOR& move = EnemyMove(mpActor);
  switch (mStep) {
    case 10: UpdateStrikeAway(); break;
    case 0:
      if (HiddenWaitPassed(ColumnWait(kComEm008TeleportWait1, GetColumn()))) {
        WarpOntoPlayer();
        React(902);
        mTimer = 0.0f;
        mStep = 1;
      }
      break;
    case 1:
      // A limit of 0 passes on the first update with a positive rate, which still puts the showing
      // one update after the warp.
      if (HiddenWaitPassed(0.0f)) {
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
      if (TimerPassed(kAboveWaitFrames)) {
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
      if (TimerPassed(kAboveRiseWait)) {
        // The leap. By the move-before-accelerate rule, at rate 1 the steps are 80, 72 and so on
        // down to 8, a rise of 440, then 0, then -8, which ends step 4.
        mVel = FVECTOR{0.0f, 80.0f, 0.0f, 0.0f};
        mAccel = FVECTOR{0.0f, -8.0f, 0.0f, 0.0f};
        Integrate();
        mAir = 1;
        mStep = 4;
      }
      break;
    case 4:
      React(905);
      Integrate();
      if (move.y < 0.0f) {
        // Past the top: the slow fall until the motion ends.
        mVel = FVECTOR{0.0f, 0.0f, 0.0f, 0.0f};
        // Velocity restarts from zero with a weak pull, and integrating again on this update
        // replaces the downward step just computed. At rate 1 the fall then grows by 0.5 per
        // update.
        mAccel = FVECTOR{0.0f, -0.5f, 0.0f, 0.0f};
        Integrate();
        mStep = 5;
      }
      break;
    case 5:
      Integrate();
      EndNormalOnMotionEnd();
      break;
    default: break;
  }
}
