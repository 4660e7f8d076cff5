// The common action set: hits, knock-backs, launch and knock-downs. Its timers count frames; no
// work-rate factor applies.
#include "game/enemy/com/CComAction.h"

#include "game/enemy/CNonPlayer.h"
#include "game/enemy/EnemyBody.h"
#include "high/work/CMtRandom.h"

namespace {

void Set(FVECTOR& v, float x, float y, float z, float w) { v = FVECTOR{x, y, z, w}; }

// Move and acceleration (0, 0, 0, 1).
void ResetVectors(IActor* actor) {
  Set(EnemyMove(actor), 0.0f, 0.0f, 0.0f, 1.0f);
  Set(EnemyAccel(actor), 0.0f, 0.0f, 0.0f, 1.0f);
}

// The flight of a knock-back: the move gains the acceleration; on landing the body slides on
// motion B 17 with the move (0, vy, vz) and no acceleration, from step `next`.
void FlyAndLand(CComAction& set, float vy, float vz, uint32_t next) {
  FVECTOR& move = EnemyMove(set.mpActor);
  FVECTOR& accel = EnemyAccel(set.mpActor);
  move.x += accel.x;
  move.y += accel.y;
  move.z += accel.z;
  // The fall test keeps the take-off from counting as a landing, as the body may still touch the
  // ground then: a start of 15 losing 1.5 a call first goes below 0 on the eleventh.
  if (move.y < 0.0f && set.mpNonPlayer->IsOnGround()) {
    // UpdateAction reads this flag after the step, so ground gravity already acts in the landing
    // frame.
    set.mWork.mAir = 0;
    set.mpNonPlayer->SetMotionB(17);
    set.mpNonPlayer->DrawNormal();
    Set(move, 0.0f, vy, vz, 1.0f);
    Set(accel, 0.0f, 0.0f, 0.0f, 1.0f);
    set.mStep = next;
  }
}

// On motion end: motion B 6, the normal draw layer, step `next`.
void StandUpAtMotionEnd(CComAction& set, uint32_t next) {
  if (!set.mpNonPlayer->IsMotionEnd()) return;
  set.mpNonPlayer->SetMotionB(6);
  set.mpNonPlayer->DrawNormal();
  set.mStep = next;
}

}  // namespace

void CComAction::Init(const SEnemyCreateData* createData, INonPlayer* nonPlayer, IActor* actor) {
  mpCreateData = createData;
  mpNonPlayer = nonPlayer;
  mpActor = actor;
  ClearActionWork();
}

// Clears mWork alone; mAction, mStep and the hang timer keep their values.
int32_t CComAction::ClearActionWork() {
  mWork = SComActionWork{};
  return 0;
}

// There is no test for the same action, so asking for it again restarts it from step 0. A number
// outside the range is stored but starts nothing and leaves the counters alone.
void CComAction::ChangeAction(int32_t action) {
  mAction = action;
  if (action < 0 || action >= COM_ACTION_COUNT) return;
  mWork.mActionCount1 = mWork.mActionCount2 = 0;
  switch (action) {
    case 0: StartHitA(); break;
    case 1: StartHitB(); break;
    case 2: StartBlowBack(); break;
    case 3: StartBlowForward(); break;
    case 4: StartKnockDown(); break;
    case 5: StartSlam(); break;
    case 6: StartHitC(); break;
    case 7: StartLaunch(); break;
    case 8: StartHang(); break;
    case 9: StartLieHit(); break;
    case 10: StartDownHit(); break;
    case 11: StartStandHit(); break;
    case 12: StartHang2(); break;
    default: break;
  }
}

void CComAction::UpdateAction() {
  mpNonPlayer->FollowGround();
  switch (mAction) {
    case 0: UpdateHitA(); break;
    case 1: UpdateHitB(); break;
    case 2: UpdateBlowBack(); break;
    case 3: UpdateBlowForward(); break;
    case 4: UpdateKnockDown(); break;
    case 5: UpdateSlam(); break;
    case 6: UpdateHitC(); break;
    case 7: UpdateLaunch(); break;
    case 8: UpdateHang(); break;
    case 9: UpdateLieHit(); break;
    case 10: UpdateDownHit(); break;
    case 11: UpdateStandHit(); break;
    case 12: UpdateHang2(); break;
    default: break;
  }
  if (mWork.mAir == 0) {
    FVECTOR& accel = EnemyAccel(mpActor);
    accel.y -= COM_GROUND_GRAVITY;
    accel.y += mpNonPlayer->mPushBackOffset.y;
    // The push-back offset may cancel gravity but not lift the body: once the sum is above 0 it is
    // cut to 0 and the move keeps its vertical speed.
    if (accel.y > 0.0f) accel.y = 0.0f;
    EnemyMove(mpActor).y += accel.y;
  }
}

// Sets no move or acceleration, so a starter that needs a flight writes both after this call;
// otherwise the earlier values remain.
void CComAction::Begin(int32_t air, int32_t posture, int32_t hitClass, int motion) {
  mWork.mAir = air;
  mWork.mPosture = posture;
  mWork.mHitClass = hitClass;
  mpNonPlayer->DrawOverEffects();
  mpNonPlayer->SetMotionB(motion);
  mStep = 0;
}

void CComAction::EndOnMotionEnd() {
  if (!mpNonPlayer->IsMotionEnd()) return;
  mpNonPlayer->DrawNormal();
  ChangeAction(COM_ACTION_NONE);
}

// ---- 0, 1, 6: a standing hit ----

void CComAction::StartHitA() {
  const uint32_t draw = gMtRandom.GetU32();
  Begin(0, 3, 2, (draw & 1) != 0 ? 1 : 0);
}

void CComAction::UpdateHitA() {
  EndOnMotionEnd();
  mpNonPlayer->ApplyRootMotion();
}

void CComAction::StartHitB() {
  // The result is unused, but the draw advances the generator that CCom's weighted choices also
  // use; leaving it out would shift the later rolls.
  gMtRandom.GetU32();
  Begin(0, 3, 2, 2);
}

void CComAction::UpdateHitB() { UpdateHitA(); }

void CComAction::StartHitC() { Begin(0, 3, 2, 15); }

void CComAction::UpdateHitC() { UpdateHitA(); }

// ---- 2: knocked back, perhaps into a wall ----

void CComAction::StartBlowBack() {
  Begin(1, 3, 3, 16);
  // Up and backward in the body's frame. Begin has set the air flag, so FlyAndLand alone applies
  // the fall of 1.5 a call until the landing.
  Set(EnemyMove(mpActor), 0.0f, 15.0f, -20.0f, 1.0f);
  Set(EnemyAccel(mpActor), 0.0f, -1.5f, 0.0f, 1.0f);
}

void CComAction::UpdateBlowBack() {
  FVECTOR& move = EnemyMove(mpActor);
  // Step 0 has two exits: a wall hit leads through 2, 3 and 4, a landing through 5 and 6. Cases 4
  // and 6 share the ending.
  switch (mStep) {
    case 0:
      // Tested before the landing, so a wall wins when both happen in one frame.
      if (mpNonPlayer->IsWallHit()) {
        mWork.mHitClass = 8;
        SetEnemyYaw(mpActor, mpNonPlayer->GetWallAngle());
        mpNonPlayer->SetMotionB(10);
        mpNonPlayer->DrawNormal();
        mStep = 2;
        break;
      }
      FlyAndLand(*this, 2.0f, -20.0f, 5);
      break;
    case 2:
      if (mpNonPlayer->IsMotionEnd()) {
        mpNonPlayer->SetMotionB(11);
        mWork.mHitClass = 4;
        mStep = 3;
      }
      mpNonPlayer->ApplyRootMotion();
      break;
    case 3:
      if (mpNonPlayer->IsMotionEnd()) {
        mpNonPlayer->SetMotionB(6);
        mWork.mHitClass = 4;
        mStep = 4;
      }
      mpNonPlayer->ApplyRootMotion();
      break;
    case 4:
    case 6:
      EndOnMotionEnd();
      mpNonPlayer->ApplyRootMotion();
      break;
    case 5:
      // The slide loses a twentieth of its speed a call, from -20 to -19 to -18.05; y is left to
      // the ground gravity in UpdateAction.
      move.x -= move.x * 0.05f;
      move.z -= move.z * 0.05f;
      if (mpNonPlayer->IsMotionEnd()) {
        mpNonPlayer->SetMotionB(5);
        mpNonPlayer->DrawNormal();
        // Stops what is left of the slide before step 6 hands the movement to root motion.
        ResetVectors(mpActor);
        mStep = 6;
      }
      break;
    default: break;
  }
}

// ---- 3: knocked forward ----

void CComAction::StartBlowForward() {
  Begin(1, 3, 3, 18);
  Set(EnemyMove(mpActor), 0.0f, 9.0f, 20.0f, 1.0f);
  Set(EnemyAccel(mpActor), 0.0f, -1.5f, 0.0f, 1.0f);
}

void CComAction::UpdateBlowForward() {
  FVECTOR& move = EnemyMove(mpActor);
  switch (mStep) {
    case 0:
      FlyAndLand(*this, 6.0f, 20.0f, 1);
      break;
    case 1:
      move.x -= move.x / 30.0f;
      move.z -= move.z / 30.0f;
      StandUpAtMotionEnd(*this, 2);
      break;
    case 2:
      EndOnMotionEnd();
      mpNonPlayer->ApplyRootMotion();
      break;
    default: break;
  }
}

// ---- 4, 9, 10: knocked down, then up ----

void CComAction::UpdateDownThen(int next) {
  // The motion given to Begin plays out in step 0, then next plays in step 1: 6 for actions 4 and
  // 9, 5 for action 10.
  switch (mStep) {
    case 0:
      if (mpNonPlayer->IsMotionEnd()) {
        mpNonPlayer->DrawNormal();
        mpNonPlayer->SetMotionB(next);
        mStep = 1;
      }
      mpNonPlayer->ApplyRootMotion();
      break;
    case 1:
      EndOnMotionEnd();
      mpNonPlayer->ApplyRootMotion();
      break;
    default: break;
  }
}

void CComAction::StartKnockDown() { Begin(0, 3, 7, 12); }
void CComAction::UpdateKnockDown() { UpdateDownThen(6); }
void CComAction::StartLieHit() { Begin(0, 3, 4, 13); }
void CComAction::UpdateLieHit() { UpdateDownThen(6); }
void CComAction::StartDownHit() { Begin(0, 3, 5, 14); }
void CComAction::UpdateDownHit() { UpdateDownThen(5); }

// ---- 5: slammed to the ground ----

void CComAction::StartSlam() {
  // The air flag is 0 from the start, so the end of UpdateAction adds the acceleration to the move
  // on each call; UpdateSlam itself never does.
  Begin(0, 3, 7, 12);
  Set(EnemyMove(mpActor), 0.0f, -9.0f, 0.0f, 1.0f);
  Set(EnemyAccel(mpActor), 0.0f, -1.5f, 0.0f, 1.0f);
}

void CComAction::UpdateSlam() {
  switch (mStep) {
    case 0:
      // No fall test is needed because the move starts downward; a body already on the ground
      // leaves step 0 on the first call.
      if (mpNonPlayer->IsOnGround()) {
        mWork.mAir = 0;
        mpNonPlayer->DrawNormal();
        ResetVectors(mpActor);
        mStep = 1;
      }
      break;
    case 1:
      StandUpAtMotionEnd(*this, 2);
      break;
    case 2:
      EndOnMotionEnd();
      mpNonPlayer->ApplyRootMotion();
      break;
    default: break;
  }
}

// ---- 7: launched ----

void CComAction::StartLaunch() {
  Begin(1, 3, 6, 7);
  FVECTOR& move = EnemyMove(mpActor);
  FVECTOR& accel = EnemyAccel(mpActor);
  move.x = 0.0f, move.y = 21.0f, move.z = 0.0f;
  accel.x = 0.0f, accel.y = -0.7f, accel.z = 0.0f;
}

void CComAction::UpdateLaunch() {
  switch (mStep) {
    case 0: {
      if (mpNonPlayer->IsOnGround()) {
        mWork.mPosture = 3;
        mWork.mHitClass = 4;
        mpNonPlayer->DrawNormal();
        mpNonPlayer->SetMotionB(13);
        mStep = 1;
      }
      FVECTOR& move = EnemyMove(mpActor);
      FVECTOR& accel = EnemyAccel(mpActor);
      // Rises losing 0.7 a call, about 30 calls from 21, then falls faster at 1.0. The switch
      // looks at the speed before this call's change.
      if (move.y < 0.0f) accel.y = -1.0f;
      move.y += accel.y;
      break;
    }
    case 1:
      if (mpNonPlayer->IsMotionEnd()) {
        // Cleared when motion 13 ends and not on landing, so ground gravity stays off while that
        // motion plays.
        mWork.mAir = 0;
        mWork.mPosture = 3;
        mWork.mHitClass = 4;
        mpNonPlayer->DrawNormal();
        mpNonPlayer->SetMotionB(6);
        mStep = 2;
      }
      mpNonPlayer->ApplyRootMotion();
      break;
    case 2:
      EndOnMotionEnd();
      mpNonPlayer->ApplyRootMotion();
      break;
    default: break;
  }
}

// ---- 8, 12: hang in the air, then fall ----

void CComAction::StartHangCommon(int motion) {
  Begin(1, 3, 6, motion);
  mLocalMove = FVECTOR{};
  mLocalAccel = FVECTOR{};
  mLocalAccel.y = -COM_GROUND_GRAVITY;
  mTimer = COM_HANG_TIMER;
}

void CComAction::UpdateHangCommon() {
  switch (mStep) {
    case 0:
      // Written anew each call, so the body hangs still whatever else changed the move since the
      // last one.
      EnemyMove(mpActor) = mLocalMove;
      // Tested before the count goes down: a timer of 2 is seen as 2, 1, 0 and -1, so the fourth
      // call ends the hang and the fifth starts the fall.
      if (mTimer < 0.0f) mStep = 1;
      mTimer -= 1.0f;
      break;
    case 1:
      mLocalMove.x += mLocalAccel.x;
      mLocalMove.y += mLocalAccel.y;
      mLocalMove.z += mLocalAccel.z;
      mLocalMove.w += mLocalAccel.w;
      EnemyMove(mpActor) = mLocalMove;
      if (mpNonPlayer->IsOnGround()) {
        mWork.mAir = 0;
        mWork.mHitClass = 4;
        mpNonPlayer->DrawNormal();
        mpNonPlayer->SetMotionB(13);
        mStep = 2;
      }
      break;
    case 2:
      if (mpNonPlayer->IsMotionEnd()) {
        mpNonPlayer->DrawNormal();
        mpNonPlayer->SetMotionB(6);
        mStep = 3;
      }
      mpNonPlayer->ApplyRootMotion();
      break;
    case 3:
      EndOnMotionEnd();
      mpNonPlayer->ApplyRootMotion();
      break;
    default: break;
  }
}

void CComAction::StartHang() {
  // Drawn and dropped as in StartHitB; StartHang2 draws nothing.
  gMtRandom.GetU32();
  StartHangCommon(8);
}
void CComAction::UpdateHang() { UpdateHangCommon(); }
void CComAction::StartHang2() { StartHangCommon(21); }
void CComAction::UpdateHang2() { UpdateHangCommon(); }

// ---- 11: a hit while standing up ----

void CComAction::StartStandHit() {
  Begin(0, 3, 2, 20);
  // Clears what the interrupted action left; UpdateStandHit applies no root motion, so after this
  // only ground gravity changes the move here.
  ResetVectors(mpActor);
}

void CComAction::UpdateStandHit() { EndOnMotionEnd(); }
