// The simple-enemy controller's appearance (action 13): the entrance the create record chooses,
// and the entrance routines its sibling controllers share.
#include "game/enemy/CFactoryEnemy.h"
#include "game/enemy/CNonPlayer.h"
#include "game/enemy/EnemyBody.h"
#include "game/enemy/com/CComEm000.h"
#include "high/work/CMtRandom.h"

namespace {

// Runs the entrance from its first frame until the enemy stands or vanishes. StartAppear takes the
// entrance number from the create record, or picks one by enemy id and a random draw when that
// number is 0, and stores it in mAppearType. UpdateAppear then dispatches on the stored number at
// each update. The staged entrances share mStep as their stage counter, so it has to be 0 when one
// begins. The drop-in and the generic entrance finish by changing to action 14, while appearances
// 9, 10 and 11 end in a vanish effect and then repeat reaction 904.
constexpr float kAppearRaise = 150.0f;
// The witch's sounds are in her own set.
constexpr int32_t kWitchSounds = 7;

}  // namespace

void CComEm000::StartAppear() {
  SetFlags(0, 0, 0);
  React(900);
  mStep = 0;
  // A missing create record counts as type 0, so id 25 floats in and the other ids outside 16 to
  // 19 get a random 1 or 2.
  const int32_t type = mpCreateData != nullptr ? mpCreateData->AppearType : 0;
  const int32_t id = GetEnemyId();
  // These ids skip the entrance switch and go straight to action 14. The record's type decides
  // just one thing for them: APPEAR_NONE drops reaction 6. mAppearType keeps its earlier value on
  // this path.
  if (id >= 16 && id <= 19) {
    const FVECTOR motion{53.0f, 0.0f, 0.0f, 0.0f};
    mpNonPlayer->SetReaction(3000, &motion);
    ChangeAction(14);
    if (type != APPEAR_NONE) React(6);
    PlaySe(20);
    return;
  }
  int32_t chosen = type;
  if (type == 0) {
    if (id == 25) {
      // The type-15 entrance on the ground and in silence.
      mAppearType = 15;
      StartFloatEntrance();
      return;
    }
    // The low bit decides: an odd draw gives 2, an even one 1. Entrance 2 then draws again for its
    // motion, so the two results take different amounts from the shared random sequence.
    chosen = (gMtRandom.GetU32() & 1u) != 0 ? 2 : 1;
  }
  // UpdateAppear selects by this value, so it must be stored for each number. Type 2 has no case
  // there and runs through the generic update.
  mAppearType = chosen;
  switch (chosen) {
    case 1:
      StartDropEntrance(false);
      break;
    case 2:
      SetTargetPlayer();
      CalcTargetAngle();
      SetYaw(mTargetAngle);
      mpNonPlayer->SetMotionA((gMtRandom.GetU32() & 1u) == 0 ? 42 : 45);
      React(6);
      PlaySe(20);
      break;
    case 3:
      StartHoverEntrance();
      break;
    case 4:
      StartLeapIn();
      React(996);
      break;
    case 5:
      StartAppearMotionA1();
      break;
    case 6:
      StartSpawnTurn();
      PlaySe(20);
      break;
    case 7:
      StartDropEntrance(true);
      break;
    case 8:
      SetFlags(0, 0, 0);
      mpNonPlayer->SetMotionA(81);
      break;
    case 9:
      mpActor->mPos = FVECTOR{3426.0f, 569.0f, 2503.0f, 1.0f};
      // Yaw counts 65536 units to a full turn, so 48949 is about 269 degrees.
      SetYaw(48949);
      SetFlags(1, 0, 0);
      mpNonPlayer->SetMotionA(81);
      React(996);
      break;
    case 10:
      mpActor->mPos = FVECTOR{3506.0f, 462.0f, 2548.0f, 1.0f};
      SetYaw(52636);
      StartRiseIn();
      break;
    case 11:
      mpActor->mPos = FVECTOR{3528.0f, 462.0f, 2453.0f, 1.0f};
      SetYaw(44647);
      SetFlags(1, 0, 0);
      mpNonPlayer->SetMotionA(84);
      React(996);
      break;
    case 12:
      StartAppearMotionA87();
      break;
    case 14:
      if (mpCreateData != nullptr) SetYaw(mpCreateData->RotY);
      SetFlags(0, 0, 0);
      mpNonPlayer->SetMotionA(81);
      React(901);
      break;
    case 15:
      mAir = 1;
      StartFloatEntrance();
      PlaySe(51, kWitchSounds);
      break;
    case APPEAR_NONE:
      StartWithoutEntrance();
      break;
    default:
      // No entrance motion of its own: it ends with the motion playing.
      break;
  }
}

// No entrance: motion 0 of table A from frame 0, and straight to standing.
void CComEm000::StartWithoutEntrance() {
  const FVECTOR firstFrame{0.0f, 0.0f, 0.0f, 0.0f};
  mpNonPlayer->SetReaction(3000, &firstFrame);
  React(900);
  ChangeAction(COM_ACTION_NONE);
}

// Appearances 1 and 7: raised above the set position, the body drops in.
void CComEm000::StartDropEntrance(bool appear7) {
  React(997);
  // Height grows upward: a body set at y 100 starts its fall from 250. The raise is relative, so
  // running this start twice would lift the body twice.
  mpActor->mPos.y += kAppearRaise;
  if (appear7) {
    StartAppear7();
  } else {
    StartDropIn();
  }
  mpNonPlayer->DrawOverEffects();
  PlaySe(22);
}

// Appearance 15 (the air flag and the sound are the caller's): the body floats in on motion 45.
void CComEm000::StartFloatEntrance() {
  mpNonPlayer->SetMotionA(45);
  React(33);
  React(998);
  React(2007);
  mpNonPlayer->DrawOverEffects();
}

// Appearance 3: the body hovers in on motion 43.
void CComEm000::StartHoverEntrance() {
  mAir = 1;
  mpNonPlayer->SetMotionA(43);
  React(16);
  React(996);
  React(998);
  mpNonPlayer->DrawOverEffects();
}

void CComEm000::UpdateAppear() {
  switch (mAppearType) {
    case 1: UpdateDropIn(); break;
    case 3:
    case 15: UpdateAppearHover(); break;
    case 4:
      UpdateLeapIn();
      // Comes after UpdateLeapIn so that 900 is the last reaction of the update, even in the one
      // where the jump begins and raises 996.
      React(900);
      break;
    case 5: UpdateAppearMotionA1(); break;
    case 6: UpdateSpawnTurn(); break;
    case 7: UpdateAppear7(); break;
    case 8: UpdateAppear8(); break;
    case 9: UpdateAppear9(); break;
    case 10: UpdateAppear10(); break;
    case 11: UpdateAppear11(); break;
    case 12: UpdateAppear12(); break;
    case 14: UpdateAppear14(); break;
    default: UpdateAppearGeneric(); break;
  }
}

void CComEm000::UpdateAppearGeneric() {
  mpNonPlayer->ApplyRootMotion();
  if (mpNonPlayer->IsMotionEnd()) {
    ChangeAction(14);
    mpNonPlayer->DrawNormal();
  }
}

void CComEm000::UpdateAppearHover() {
  UpdateAppearGeneric();
  // Must follow the generic update, since the root motion applied there may write a vertical
  // movement. Clearing it afterwards keeps the body at its height while x and z still follow the
  // motion.
  EnemyMove(mpActor).y = 0.0f;
}

// Unlike StartAppear7, which takes its yaw from the create record, this turns the body to the
// player once, before the fall. The update does not correct the facing later.
void CComEm000::StartDropIn() {
  SetFlags(1, 0, 0);
  mpNonPlayer->SetMotionA(5);
  mpNonPlayer->DrawOverEffects();
  ZeroVectors();
  mStep = 0;
  SetTargetPlayer();
  CalcTargetAngle();
  SetYaw(mTargetAngle);
}

// The fall of appearances 1 and 7: from frame 40 the body drops and lands.
bool CComEm000::UpdateDropFall(bool normalOnLanding) {
  switch (mStep) {
    case 0:
      // Compared with >= because playback may step past frame 40 without stopping on it.
      if (mpNonPlayer->GetMotionFrame() >= 40.0f) {
        mpNonPlayer->SetMotionA(56);
        Launch(0.0f, 0.0f, 4.0f, -1.5f);
        mStep = 1;
      }
      return true;
    case 1:
      if (LandOn(57)) {
        if (normalOnLanding) mpNonPlayer->DrawNormal();
        ZeroVectors();
        mStep = 2;
      }
      // Stays true even in the update that lands, so the callers first test for motion end one
      // update later, in step 2.
      return true;
    default:
      return false;
  }
}

void CComEm000::UpdateDropIn() {
  if (UpdateDropFall(false)) return;
  if (mStep == 2 && mpNonPlayer->IsMotionEnd()) {
    ChangeAction(14);
    mpNonPlayer->DrawNormal();
  }
}

// Without a create record the present yaw stays. The fall itself is shared with StartDropIn, so
// both must set motion 5 and step 0, which UpdateDropFall starts from.
void CComEm000::StartAppear7() {
  if (mpCreateData != nullptr) SetYaw(mpCreateData->RotY);
  SetFlags(1, 0, 0);
  mpNonPlayer->SetMotionA(5);
  mpNonPlayer->DrawOverEffects();
  ZeroVectors();
  mStep = 0;
}

void CComEm000::UpdateAppear7() {
  if (UpdateDropFall(true)) return;
  if (mStep == 2) {
    if (mpNonPlayer->IsMotionEnd()) {
      // Appearance 7 adds a second motion after the landing, 38 on an even draw and 39 on an odd
      // one. Step 3 keeps the draw from being repeated at the next update.
      mpNonPlayer->SetMotionA((gMtRandom.GetU32() & 1u) == 0 ? 38 : 39);
      mStep = 3;
    }
  } else if (mStep == 3) {
    UpdateMotionEnd();
  }
}

void CComEm000::StartLeapIn() {
  SetFlags(1, 0, 0);
  mpNonPlayer->SetMotionA(55);
  React(996);
  ZeroVectors();
  mStep = 0;
}

void CComEm000::UpdateLeapIn() {
  switch (mStep) {
    case 0:
      if (mpNonPlayer->IsMotionEnd()) {
        mAir = 1;
        mpNonPlayer->SetMotionA(80);
        React(996);
        // The upward speed of 33 is used up after 33 / 1.5 = 22 units of acceleration, and the
        // forward speed of 8 carries the body on meanwhile.
        Launch(0.0f, 33.0f, 8.0f, -1.5f);
        mStep = 1;
      }
      break;
    case 1:
      if (LandOn(57)) {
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

void CComEm000::StartAppearMotionA1() {
  SetFlags(1, 0, 0);
  mpNonPlayer->SetMotionA(1);
  React(996);
  mStep = 0;
}

void CComEm000::UpdateAppearMotionA1() {
  // The entrance is cut at frame 60 and does not wait for the motion to end. Root motion is still
  // applied in that last update.
  if (mpNonPlayer->GetMotionFrame() >= 60.0f) ChangeAction(14);
  mpNonPlayer->ApplyRootMotion();
}

void CComEm000::UpdateAppear8() {
  if (mStep == 0) {
    SetTargetPlayer();
    CalcTargetDist();
    // The body stays in motion 81 until the player comes nearer than 400. The distance is measured
    // again at each update of step 0, and once motion 44 has begun the player moving away no
    // longer matters.
    if (mTargetDist < 400.0f) {
      mpNonPlayer->SetMotionA(44);
      mStep = 1;
    }
  } else if (mStep == 1) {
    EndOnMotionEnd();
  }
  mpNonPlayer->ApplyRootMotion();
}

// Plays motion 81 to its end, then 82, and vanishes from frame 76 of the second. Step 2 makes sure
// the vanish effect is started once.
void CComEm000::UpdateAppear9() {
  switch (mStep) {
    case 0:
      if (mpNonPlayer->IsMotionEnd()) {
        mpNonPlayer->SetMotionA(82);
        React(996);
        mStep = 1;
      }
      mpNonPlayer->ApplyRootMotion();
      break;
    case 1:
      if (mpNonPlayer->GetMotionFrame() >= 76.0f) {
        VanishEffect();
        mStep = 2;
      }
      mpNonPlayer->ApplyRootMotion();
      break;
    default:
      React(904);
      break;
  }
}

void CComEm000::StartRiseIn() {
  SetFlags(1, 0, 0);
  mpNonPlayer->SetMotionA(83);
  React(996);
  React(2002);
  mStep = 0;
}

// Shared by appearances 10 and 11, which differ here in the frame at which the body vanishes. Root
// motion still runs in the vanishing update; after that nothing but reaction 904 is raised.
void CComEm000::UpdateScriptedExit(float frame) {
  if (mStep == 0) {
    if (mpNonPlayer->GetMotionFrame() >= frame) {
      VanishEffect();
      mStep = 1;
    }
    mpNonPlayer->ApplyRootMotion();
    return;
  }
  React(904);
}

void CComEm000::UpdateAppear10() { UpdateScriptedExit(180.0f); }

void CComEm000::UpdateAppear11() { UpdateScriptedExit(170.0f); }

void CComEm000::StartAppearMotionA87() {
  SetFlags(0, 4, 0);
  mpNonPlayer->SetMotionA(87);
  React(902);
  const FVECTOR motion{87.0f, 25.0f, 0.0f, 0.0f};
  // The vector's x repeats the motion number set above, and its y is the frame at which
  // UpdateAppear12 leaves step 0.
  mpNonPlayer->SetReaction(3000, &motion);
  mpNonPlayer->DrawOverEffects();
  mStep = 0;
}

void CComEm000::UpdateAppear12() {
  TurnWindow(15.0f, 30.0f, 4.0f);
  const float frame = mpNonPlayer->GetMotionFrame();
  switch (mStep) {
    case 0:
      // The step changes at frame 25, but UpdateReappear is first called in the next update, with
      // the window from frame 30 to 34.
      if (frame >= 25.0f) mStep = 1;
      break;
    default:
      UpdateReappear(1, frame, 30.0f, 34.0f);
      break;
  }
  mpNonPlayer->ApplyRootMotion();
}

void CComEm000::UpdateAppear14() {
  switch (mStep) {
    case 0:
      // The body waits in motion 81 until mAppearMode becomes 1, and only then leaps. ThinkStand
      // waits for the same value.
      if (mAppearMode != 1) {
        mpNonPlayer->ApplyRootMotion();
        break;
      }
      mAir = 1;
      mpNonPlayer->SetMotionA(80);
      Launch(0.0f, 33.0f, 16.0f, -1.5f);
      mTimer = 0.0f;
      mStep = 1;
      break;
    case 1:
      mTimer += mRate;
      // The timer counts scaled frames. At a rate of 1 the first 40 updates raise 996 (40 > 40 is
      // false) and the 41st is the first to raise 900.
      React(mTimer > 40.0f ? 900 : 996);
      if (LandOn(57)) {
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
