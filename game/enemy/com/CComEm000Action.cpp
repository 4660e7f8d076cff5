// The simple-enemy controller's actions 14 to 39: the approach, the attacks, the guard, the
// deaths, the swell and the teleports, with the routines its sibling controllers share.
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

// 15 degrees in 16-bit angle units.
constexpr float kTurn15 = 2731.0f;
// 80 degrees off the facing: the wide turn.
constexpr int32_t kWideTurnLeft = 14563;
// 80 degrees is 14563.6 units. Both limits round it down, so the right one lies one unit further
// out than the left.
constexpr int32_t kWideTurnRight = -14564;

bool IsStatueId(int32_t id) { return id >= 16 && id <= 19; }

}  // namespace

// ---- 14, 15, 32: stand and approach ----

void CComEm000::StartStand() { SetFlags(0, 0, 0); }

// Nothing in this action reads mStep after the reset: UpdateApproach has no steps.
void CComEm000::StartApproach() {
  SetFlags(0, 0, 0);
  // The remainder is 0, 1 or 2, so the result is motion A 1, 2 or 3.
  mpNonPlayer->SetMotionA(1 + static_cast<int>(gMtRandom.GetU32() % 3u));
  mStep = 0;
}

// Has no exit of its own: it neither tests for the motion's end nor changes the action. Action 32
// runs it too, under motion A 53.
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
  UpdateMotionEnd();
}

void CComEm000::StartMotionA48() { StartAttackMotion(48); }

void CComEm000::UpdateAttackTurn2() {
  TurnWindow(0.0f, 30.0f, 2.0f);
  UpdateMotionEnd();
}

void CComEm000::StartMotionA49() { StartAttackMotion(49); }

void CComEm000::UpdateAttackTurn9() {
  TurnWindow(10.0f, 20.0f, 9.0f);
  UpdateMotionEnd();
}

void CComEm000::StartMotionA75() {
  StartAttackMotion(75);
  React(19);
}

// Motion A 75 is cut at frame 34 instead of playing out, and motion A 50 takes over. Only the end
// of that second motion is tested for ending the action. Root motion is applied in both steps.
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

// Steps: 0 plays motion A 70 out, 1 turns and takes off, 2 flies until LandOn reports the landing,
// 3 waits for the landing motion. Root motion is applied in step 0 only; after that the turn and
// the launch vectors drive the body.
void CComEm000::UpdateLeapAttack() {
  TurnWindow(1.0f, 7.0f, 10.0f);
  switch (mStep) {
    case 0:
      if (mpNonPlayer->IsMotionEnd()) {
        mpNonPlayer->SetMotionA(72);
        ZeroVectors();
        SetTargetPlayer();
        CalcTargetAngle();
        // The int16 cast makes a difference above half a turn negative, so the turn goes the short
        // way round. Divided by 100, a difference of 9100 units gives 91 a frame, a small
        // correction and not a full turn.
        mTurnStep = static_cast<int16_t>(static_cast<int16_t>(SubAngle(mTargetAngle, GetYaw())) / 100);
        mTurnFrames = 10.0f;
        mStep = 1;
      }
      mpNonPlayer->ApplyRootMotion();
      break;
    case 1: {
      mTurnFrames -= mRate;
      // The countdown drops before the test, so at a rate of 1 a start of 10 allows at most nine
      // turns. Scaling the step by mRate keeps the turn the same when the game runs slower or
      // faster.
      if (mTurnFrames > 0.0f) SetYaw(ComYawAdd(GetYaw(), mRate * static_cast<float>(mTurnStep)));
      if (mpNonPlayer->GetMotionFrame() >= 9.0f) {
        mAir = 1;
        mpNonPlayer->SetMotionA(73);
        SetTargetPlayer();
        CalcTargetDist();
        // A rise of 33 against a pull of 1.5 a frame comes back to its height after 2 * 33 / 1.5 =
        // 44 frames, hence the division by 44: the leap aims 150 short of the player. At distance
        // 700 the speed is 550 / 44 = 12.5. Below 502 it stays at 8, above 810 at 15.
        const float speed = std::clamp((mTargetDist - 150.0f) * (1.0f / 44.0f), 8.0f, 15.0f);
        Launch(0.0f, 33.0f, speed, -1.5f);
        mStep = 2;
      }
      break;
    }
    case 2:
      if (LandOn(74)) {
        React(15);
        // Clears the flight's vectors so that they don't carry the body on through the landing
        // motion.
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
  StartPose(55);
  ZeroVectors();
  SetTargetPlayer();
  CalcTargetAngle();
  // A tenth of the signed difference, spent while mTurnFrames counts down from 10. At a rate of 1
  // that is nine turns: 9100 units give 910 a frame and 8190 in all. UpdateLeap's own ClampedTurn
  // runs on top of this.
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
          // Both arcs last 44 frames (2 * 33 / 1.5 and 2 * 44 / 2). This one carries about 8 * 44
          // = 352 forward, the other about 4 * 44 = 176, so changing a rise or a pull alone also
          // changes the reach.
          Launch(0.0f, 33.0f, 8.0f, -1.5f);
        } else {
          Launch(0.0f, 44.0f, 4.0f, -2.0f);
        }
        mStep = 1;
      }
      break;
    case 1:
      if (LandOn(57)) {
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
  StartPoseClass(2, 8);
  mStep = 0;
}

void CComEm000::StartMotionA9() {
  StartPoseClass(2, 9);
  mStep = 0;
}

void CComEm000::UpdateAttackTurn15() {
  ClampedTurn(256);
  TurnWindowUnits(25.0f, 30.0f, kTurn15);
  UpdateMotionEnd();
}

// mStep is left to the previous action: the update does not read it.
void CComEm000::StartMotionA10() { StartPoseClass(2, 10); }

void CComEm000::UpdateAttack24() {
  ClampedTurn(256);
  TurnWindowUnits(35.0f, 40.0f, kTurn15);
  UpdateMotionEnd();
}

void CComEm000::StartMotionA75Hit() {
  StartPoseClass(2, 75);
  React(19);
  mStep = 0;
}

// Unlike action 19, which starts with the same motion, this one lets motion A 75 play to its end
// before the second motion starts.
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
  // The cases below run from the most particular to the most general, and each returns: statue
  // ids, id 25, the cutting kinds, then the hit type. Moving one changes which death an enemy gets
  // when two cases fit.
  SetFlags(1, 3, 0);
  React(901);
  mStep = 0;
  const int32_t id = GetEnemyId();
  const uint8_t kind = mDamageRecord.enemyReaction;
  const int32_t weapon = mDamageRecord.sparkDirection;
  if (IsStatueId(id)) {
    Burst();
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
    // The table has 19 entries, so this test is what keeps the index inside it. Entries 11 to 18
    // repeat 0 to 7, and 8 to 10 are all 6000; a value of 3 or 14 gives reaction 6005. Out of
    // range, the cut reaction is left out.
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
    // Without a player the rank counts as 0, which leads to the plain death with reaction 995.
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
        // What is left here is 0, 4 and 8, the values between the ranges above. The case before
        // it, 9 and up or negative, is the one that plays no sound.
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

// Root motion stops with the motion, so the corpse stays where it ended. The action is not ended
// here.
void CComEm000::UpdateHoldPose() {
  if (!mpNonPlayer->IsMotionEnd()) mpNonPlayer->ApplyRootMotion();
}

void CComEm000::StartAirDeath() {
  SetFlags(1, 3, 0);
  React(901);
  const uint8_t kind = mDamageRecord.enemyReaction;
  // Enemy id 25 takes the last branch whatever the kind, as it also skips the cutting deaths on
  // the ground.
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
  // The fall starts from rest, so speed left from an earlier hit is dropped. The first Integrate
  // runs in the start itself rather than waiting for the next update.
  mVel = FVECTOR{};
  mAccel = FVECTOR{0.0f, -0.7f, 0.0f, 0.0f};
  mStep = 0;
  Integrate();
}

// The body falls, lands and then stays down: the action never ends by itself.
void CComEm000::UpdateAirDeath() {
  switch (mStep) {
    case 0:
      // The landing frame still integrates once. mAir stays set through motion B 13 and is cleared
      // only when that motion ends.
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
  // For a random value from 0 to 1 this gives 0.5 to 2 seconds in frames of a sixtieth: 0.5
  // becomes (0.75 + 0.5) * 60 = 75 frames.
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

// Goes on to action 29 and not back to 27, so a hit taken on guard also closes the guard.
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
  UpdateMotionEnd();
}

void CComEm000::StartMotionA14() {
  SetFlags(0, 3, 0);
  mpNonPlayer->SetMotionA(14);
  mStep = 0;
}

// ---- 31, 33: swell and burst ----

void CComEm000::StartSwell() {
  StartAttackMotion(52);
  React(0);
}

// A single motion runs through the whole action and its frame drives the steps. At most one step
// is taken per call, so if the frame jumps past several marks, the effects still come one by one
// and in order.
void CComEm000::UpdateSwellStaged() {
  const float frame = mpNonPlayer->GetMotionFrame();
  switch (mStep) {
    case 0:
      TurnWindow(15.0f, 35.0f, 3.0f);
      if (frame >= 80.0f) mStep = 1;
      break;
    case 1: {
      // At frame 80 both factors are 1, so the swell starts without a jump. At frame 90 the sides
      // are 1 + 10 * 0.8 = 9 and the height is 1 + 10 * 0.5 = 6.
      const float s = 1.0f + (frame - 80.0f) * 0.8f;
      const FVECTOR scale{s, 1.0f + (frame - 80.0f) * 0.5f, s, 1.0f};
      mpNonPlayer->SetReaction(2, &scale);
      // The last scale sent stays in force from here until step 3 sends the unit scale at frame
      // 121.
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

void CComEm000::StartMotionA53() { StartPoseStep(53); }

void CComEm000::StartBurst() {
  SetFlags(0, 4, 0);
  mpNonPlayer->SetMotionA(54);
  ZeroVectors();
  mStep = 0;
}

// The reactions remove the enemy; the action never ends by itself.
void CComEm000::UpdateBurst() {
  if (mpNonPlayer->IsMotionEnd()) Burst();
}

// Shared by actions 33 and 61 and by the statues' ground death. Callers that wait on the motion's
// end with no step change ask for it again on every such frame.
void CComEm000::Burst() {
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

// The common tail of many actions: the end test comes first, then root motion is applied even on
// the frame that ends the action.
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
  UpdateMotionEnd();
}

// ---- 37: leap ----

void CComEm000::StartHop() {
  StartPose(55);
  ZeroVectors();
  mStep = 0;
}

// Writes the enemy's move and acceleration directly instead of calling Launch and LandOn. The
// acceleration is added once per call and is not scaled by mRate.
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
      // The ground is not tested while the body still rises, or the take-off itself would count as
      // a landing. From 33, losing 1.5 a call, the speed is 0 on the 22nd call and the test first
      // runs on the 23rd.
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

// ---- 39: turn toward the player ----

void CComEm000::StartTurnToPlayer() {
  SetFlags(0, 0, 0);
  SetTargetPlayer();
  CalcTargetAngle();
  const int32_t d = static_cast<int16_t>(SubAngle(mTargetAngle, GetYaw()));
  if (d >= kWideTurnLeft || d <= kWideTurnRight) {
    mpNonPlayer->SetMotionA(4);
    mStep = 0;
    // A wide turn is spread over 25 frames: a quarter turn of 16384 units gives 655 a frame, 16375
    // in all, the rest lost to the integer division.
    mTurnStep = static_cast<int16_t>(d / 25);
  } else {
    if ((gMtRandom.GetU32() & 1u) != 0) {
      mpNonPlayer->SetMotionA(9);
      // The narrow turn picks between two motions. Steps 3 and 4 only record which one was taken;
      // the update treats them alike.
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
    // The yaw turns only between these frames of the motion. It aims at the angle taken at the
    // start, so a player who moves meanwhile is not followed.
    if (frame >= 3.0f && frame <= 28.0f) SetYaw(ComYawAdd(GetYaw(), static_cast<float>(mTurnStep) * mRate));
  } else if (mStep == 3 || mStep == 4) {
    TurnWindowUnits(25.0f, 30.0f, kTurn15);
  } else {
    return;
  }
  UpdateMotionEnd();
}
