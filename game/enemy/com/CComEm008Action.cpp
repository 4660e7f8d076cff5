// The boss's own actions: flinches, appearance, the close attack, deaths, the guard hit, being
// held by the player and the stagger counter.
#include "game/enemy/com/CComEm008.h"

#include <cmath>

#include "game/enemy/CFactoryEnemy.h"
#include "game/enemy/CNonPlayer.h"
#include "game/enemy/EnemyBody.h"
#include "game/player/CPlayer.h"
#include "game/player/PlayerDefs.h"
#include "high/work/CMtRandom.h"

namespace {

void ZeroAll(FVECTOR& v) { v = FVECTOR{0.0f, 0.0f, 0.0f, 0.0f}; }

}  // namespace

// ---- 0, 1, 30: flinches ----

void CComEm008::StartFlinch() {
  SetFlags(0, 3, 2);
  mpNonPlayer->DrawOverEffects();
  // The low random bit picks motion B 0 or 1, so repeated flinches don't all look alike.
  mpNonPlayer->SetMotionB(static_cast<int>(gMtRandom.GetU32() & 1u));
  mStep = 0;
}

// Turning toward the player by at most `limit` a frame until frame 30 ends the flinch.
void CComEm008::UpdateFlinch(int32_t limit) {
  ClampedTurn(limit);
  if (mStep == 0 && mpNonPlayer->GetMotionFrame() >= 30.0f) ChangeAction(COM_ACTION_NONE);
  mpNonPlayer->ApplyRootMotion();
}

void CComEm008::UpdateFlinchFront() { UpdateFlinch(512); }

// Four times the front flinch's turn limit, because a boss hit from behind has further to turn
// before frame 30.
void CComEm008::UpdateFlinchBack() { UpdateFlinch(2048); }

void CComEm008::StartStagger008() { StartMotionA14(); }

// ---- 13: appearance ----

void CComEm008::StartAppear008() {
  SetFlags(0, 0, 0);
  React(900);
  // Without creation data the type falls back to 23. APPEAR_NONE leaves before any motion or
  // effect starts, and a value other than 13 is folded into 23, so a type 5 would also run the 23
  // entrance.
  const uint16_t type = mpCreateData != nullptr ? mpCreateData->AppearType : 23;
  if (type == APPEAR_NONE) {
    StartWithoutEntrance();
    return;
  }
  mAppearType = type == 13 ? 13 : 23;
  if (mAppearType == 13) SetFlags(1, 0, 0);
  else SetFlags(1, 4, 1);
  mpNonPlayer->SetMotionA(106);
  React(31);
  PlaySe(25);
  ZeroAll(EnemyMove(mpActor));
  ZeroAll(EnemyAccel(mpActor));
  mTimer = 0.0f;
  mStep = 0;
}

void CComEm008::UpdateAppear008() {
  if (mAppearType == 13) {
    // The boss shows itself, vanishes again and removes itself.
    switch (mStep) {
      case 0:
        if (mpNonPlayer->GetMotionFrame() >= 230.0f) {
          React(31);
          PlaySe(25);
          mStep = 1;
        }
        mpNonPlayer->ApplyRootMotion();
        break;
      case 1:
        if (mpNonPlayer->IsMotionEnd()) mStep = 2;
        mpNonPlayer->ApplyRootMotion();
        break;
      case 2: React(904); break;
      default: break;
    }
    return;
  }
  // Type 23 keeps the flags 1, 4, 1 from the start routine until frame 20 of motion 106, then
  // clears them and lets the rest of the motion play out.
  if (mStep == 0) {
    if (mpNonPlayer->GetMotionFrame() >= 20.0f) {
      SetFlags(0, 0, 0);
      mStep = 1;
    } else {
      mpNonPlayer->ApplyRootMotion();
    }
  } else if (mStep == 1) {
    UpdateMotionEnd();
  }
}

// ---- 16: close attack ----

void CComEm008::StartCloseAttack() { StartAttackMotion(47); }

void CComEm008::UpdateCloseAttack() {
  React(905);
  if (mStep == 0) {
    TurnWindow(15.0f, 30.0f, 4.0f);
    const float frame = mpNonPlayer->GetMotionFrame();
    // The order of these two tests matters. At frame 50 the first alone holds and the count is 4;
    // at frame 70 both hold and the second puts it back to 0. Swapped, the count would stay 4
    // after frame 65.
    if (frame >= 35.0f) mActionCount1 = 4;
    if (frame >= 65.0f) mActionCount1 = 0;
    if (frame >= 77.0f) {
      // Motion 47 is cut at frame 77 and 101 plays as the recovery. The early return skips the
      // root motion on the frame of the switch, and step 1 then waits for 101 to end.
      mpNonPlayer->SetMotionA(101);
      ZeroVectors();
      mStep = 1;
      return;
    }
  } else {
    EndOnMotionEnd();
  }
  mpNonPlayer->ApplyRootMotion();
}

// ---- 26, 34: deaths ----

void CComEm008::StartGroundDeath008() {
  SetFlags(1, 3, 0);
  mpNonPlayer->SetMotionA(31);
  React(901);
  if (mpCreateData != nullptr && mpCreateData->Param[0] == 1) React(994);
  React(995);
  PlaySe(28);
}

void CComEm008::StartAirDeath008() {
  SetFlags(1, 3, 0);
  React(901);
  if (mpCreateData != nullptr && mpCreateData->Param[0] == 1) React(994);
  React(999);
  PlaySe(28);
  FVECTOR& move = EnemyMove(mpActor);
  FVECTOR& change = EnemyAccel(mpActor);
  move.x = move.y = move.z = 0.0f;
  change.x = 0.0f;
  change.y = -0.7f;
  change.z = 0.0f;
  // The fall starts from rest under a constant pull. By the move-before-accelerate rule of
  // IntegrateVelocity, at rate 1 the first step is 0, the next 0.7 down, then 1.4.
  mVel = FVECTOR{0.0f, 0.0f, 0.0f, 0.0f};
  mAccel = FVECTOR{0.0f, -0.7f, 0.0f, 0.0f};
  Integrate();
  mStep = 0;
}

// ---- 28: guard hit ----

void CComEm008::StartGuardHit008() {
  // Counted before the tests, so the current hit is included. In columns 0 and 1 the second
  // guarded hit sets the count of 4 for certain. From column 2 on it is a draw against 0.25 after
  // one hit, 0.5 after two and 1.0 after four.
  ++mGuardCount;
  if (GetColumn() <= 1) {
    if (mGuardCount >= 2) mActionCount1 = 4;
  } else if (mGuardCount >= 1 && gMtRandom.GetFloat() < static_cast<float>(mGuardCount) * 0.25f) {
    mActionCount1 = 4;
  }
  SetFlags(0, 1, 0);
  mpNonPlayer->SetMotionA((gMtRandom.GetU32() & 1u) != 0 ? 15 : 12);
}

// ---- 48, 49: held by the player ----

void CComEm008::StartHeldCommon(int hitClass, int motion) {
  SetFlags(0, 0, hitClass);
  mpNonPlayer->SetMotionA(motion);
  React(2006);
  mpNonPlayer->DrawNormal();
  mStep = 0;
  // Just the vertical parts are cleared; x and z keep their values.
  EnemyAccel(mpActor).y = 0.0f;
  EnemyMove(mpActor).y = 0.0f;
}

void CComEm008::StartHeld008() { StartHeldCommon(4, 29); }
void CComEm008::StartHeldBack008() { StartHeldCommon(5, 30); }
void CComEm008::UpdateHeld008() { UpdateHeldCommon(29, 62, 21); }
void CComEm008::UpdateHeldBack008() { UpdateHeldCommon(30, 63, 20); }

void CComEm008::UpdateHeldCommon(int first, int loop, int last) {
  switch (mStep) {
    case 0: {
      // While the hold lasts, step 0 restarts the loop motion each time a motion ends. The release
      // test comes after this, so if both fall on one frame the release motion replaces the loop.
      if (mpNonPlayer->IsMotionEnd()) {
        mpNonPlayer->SetMotionA(loop);
        React(2006);
      }
      CPlayer* player = ComFirstPlayer();
      if (player == nullptr) return;  // nobody holds the boss this frame
      // The player leaving eActRide is the release signal. The first motion is played once more,
      // then the last one, and the action ends with it. Until then HangFromPlayer handles the
      // body, which is why step 0 returns before the root motion.
      if (player->mAction != eActRide) {
        mpNonPlayer->SetMotionA(first);
        mStep = 1;
        return;
      }
      HangFromPlayer(*player);
      return;
    }
    case 1:
      if (mpNonPlayer->IsMotionEnd()) {
        mpNonPlayer->SetMotionA(last);
        mStep = 2;
      }
      break;
    case 2: EndOnMotionEnd(); break;
    default: break;
  }
  mpNonPlayer->ApplyRootMotion();
}

// ---- 66: stagger counter ----

void CComEm008::StartStaggerCounter() { StartAttackMotion(100); }

void CComEm008::UpdateStaggerCounter() {
  React(905);
  // Read once before the switch, and each update runs a single step. Even if the motion jumped
  // from frame 70 to 96, the count would be 4 for one update before step 2 clears it.
  const float frame = mpNonPlayer->GetMotionFrame();
  switch (mStep) {
    case 0:
      mActionCount1 = 0;
      mStep = 1;
      break;
    case 1:
      TurnWindow(45.0f, 55.0f, 10.0f);
      if (frame >= 73.0f) {
        mActionCount1 = 4;
        mStep = 2;
      }
      break;
    case 2:
      if (frame >= 95.0f) {
        mActionCount1 = 0;
        mStep = 3;
      }
      break;
    case 3: EndOnMotionEnd(); break;
    default: break;
  }
  mpNonPlayer->ApplyRootMotion();
}
