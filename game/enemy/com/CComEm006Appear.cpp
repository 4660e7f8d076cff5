// The swelling enemy's appearance: the entrance its create record chooses.
#include "game/enemy/com/CComEm006.h"

#include "game/enemy/CFactoryEnemy.h"
#include "game/enemy/CNonPlayer.h"
#include "game/enemy/EnemyBody.h"
#include "high/work/CMtRandom.h"

namespace {

// Compared with a timer that grows by the rate, so at rate 0.5 the wait takes 100 calls.
constexpr float kVanishFrames = 50.0f;

}  // namespace

void CComEm006::StartAppear006() {
  SetFlags(0, 0, 0);
  React(900);
  React(40);
  uint32_t type = mpCreateData != nullptr ? mpCreateData->AppearType : 0;
  switch (type) {
    case 1: case 3: case 4: case 5: case 7: case 15: case 16:
    case 17: case 18: case 19: case 20: case 21: case 22: break;
    case APPEAR_NONE:
      StartWithoutEntrance();
      // Leaves before mAppearType is written, so that field keeps its earlier value.
      return;
    default:
      // Any other type: a drop-in or a hovering entrance with even chance.
      type = (gMtRandom.GetU32() & 1u) != 0 ? 15 : 1;
      break;
  }
  // Has to be stored before the start routines run: StartAppear17To22 computes its motion from it,
  // and UpdateAppear006 chooses its branch by it.
  mAppearType = static_cast<int32_t>(type);
  switch (type) {
    case 1: StartDropEntrance(false); break;
    case 3: StartHoverEntrance(); break;
    case 4:
      StartLeapIn();
      React(996);
      break;
    case 5: StartAppearMotionA1(); break;
    case 7: StartDropEntrance(true); break;
    case 15:
      mAir = 0;
      StartFloatEntrance();
      PlaySe(51);
      break;
    case 16: StartAppear16(); break;
    // Only 17 to 22 arrive here, since the first switch has already replaced unlisted types by 1
    // or 15.
    default: StartAppear17To22(); break;
  }
}

void CComEm006::UpdateAppear006() {
  switch (mAppearType) {
    case 1: UpdateDropIn(); break;
    case 3:
    case 15:
      if (mpNonPlayer->IsMotionEnd()) {
        if (mAppearType == 15) mpNonPlayer->SetMotionA(0);
        ChangeAction(COM_ACTION_NONE);
        mpNonPlayer->DrawNormal();
        React(900);
      }
      mpNonPlayer->ApplyRootMotion();
      // Cleared after ApplyRootMotion, so any height that call put into the move is dropped; the
      // other way round it would stay.
      EnemyMove(mpActor).y = 0.0f;
      break;
    case 4:
      UpdateLeapIn();
      React(900);
      break;
    case 5: UpdateAppearMotionA1(); break;
    case 7: UpdateAppear7(); break;
    case 16: UpdateAppear16(); break;
    case 17:
    case 18:
    case 19: UpdateAppear17To19(); break;
    case 20:
    case 21:
    case 22: UpdateAppear20To22(); break;
    default: break;
  }
}

void CComEm006::StartAppear16() {
  SetFlags(1, 0, 0);
  React(902);
  React(27);
  mTimer = 0.0f;
  // Enters at step 2; steps 0 and 1 have no case. From here the sequence mirrors the later steps
  // of UpdateTeleportStrike, with the same 50-frame wait and the same frames 45 and 95.
  mStep = 2;
}

void CComEm006::UpdateAppear16() {
  // Read before the switch, so on the call that starts motion 103 it still belongs to the previous
  // motion. Steps 4 and 5, which test it, run only on later calls.
  const float frame = mpNonPlayer->GetMotionFrame();
  switch (mStep) {
    case 2:
      mTimer += mRate;
      if (mTimer >= kVanishFrames) {
        mpNonPlayer->SetMotionA(103);
        React(903);
        React(39);
        mStep = 3;
      }
      break;
    case 3:
      mAir = 1;
      mStep = 4;
      break;
    case 4:
      if (frame >= 45.0f) mStep = 5;
      break;
    case 5:
      if (frame >= 95.0f) {
        mAir = 0;
        mStep = 6;
      }
      break;
    case 6: EndOnMotionEnd(); break;
    default: break;
  }
  mpNonPlayer->ApplyRootMotion();
}

void CComEm006::StartAppear17To22() {
  SetFlags(0, 0, 0);
  // 17/20, 18/21 and 19/22 share their first motion.
  mpNonPlayer->SetMotionA(107 + (mAppearType - 17) % 3);
  React(39);
  mpNonPlayer->ApplyRootMotion();
  mStep = 0;
  mVel = FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
  mAccel = FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
  // Runs the zeroed vectors through at once, so no earlier velocity carries into the entrance.
  Integrate();
}

void CComEm006::UpdateAppear17To19() {
  if (mStep == 0) EndOnMotionEnd();
  mpNonPlayer->ApplyRootMotion();
}

void CComEm006::UpdateAppear20To22() {
  if (mStep == 0) {
    if (mpNonPlayer->IsMotionEnd()) {
      // The second motion differs for each type: 20 plays 104, 21 plays 105, 22 plays 106.
      mpNonPlayer->SetMotionA(104 + (mAppearType - 20));
      mpNonPlayer->ApplyRootMotion();
      mVel = FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
      mAccel = FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
      mStep = 1;
      Integrate();
    }
  } else if (mStep == 1) {
    EndOnMotionEnd();
  }
  mpNonPlayer->ApplyRootMotion();
}
