// The final boss's think starts and its first-half actions: the opening, the neutral wait, the
// strikes, the evasive steps, the warp, the leap, the down time with its counters, the recoil and
// the three shell attacks.
#include <algorithm>
#include <cmath>

#include "game/core/UtilityFunc.h"
#include "game/enemy/em037/CEm037.h"
#include "game/enemy/em037/CEm037Shl00Ctrl.h"
#include "game/enemy/em037/CEm037Shl01Ctrl.h"
#include "game/enemy/em037/CEm037Shl02Ctrl.h"
#include "game/player/CPlayer.h"
#include "high/effect/CEffectBase.h"
#include "high/work/CMtRandom.h"
#include "low/KernelAssert.h"

namespace {

constexpr const char* kSource = "game/CEm037";
constexpr int kStrikeMotions[5] = {21, 24, 23, 27, 28};
constexpr int kRecoverMotion[3] = {33, 30, 31};
constexpr int kLeaveRing[3] = {5, 7, 8};
constexpr int kAppearRing[3] = {4, 6, -1};  // -1: the arena centre
// Speed and gravity are matched to the 60 frames: 53.33 x 60 equals 0.5 x 1.7778 x 60 x 60 (3200),
// so a leap from the floor peaks near 800 and comes down about when the horizontal move arrives.
// Change the three together.
constexpr float kLeapVy = 53.333332f;
constexpr float kLeapGravity = -1.7777778f;
constexpr float kLeapFrames = 60.0f;
// The same balance over 90 frames: both terms come to 8000, and the peak is near 2000.
constexpr float kShellLeapVy = 88.888885f;
constexpr float kShellLeapGravity = -1.9753087f;
constexpr float kShellLeapFrames = 90.0f;
// Taken off the attack length in the recover step and then loaded as the leave step's countdown,
// so the two add up to the full length: 200 gives 147 + 53.
constexpr float kRecoverLead = 53.0f;

void Sound(CEm037* boss, uint32_t n) { UtilPlayEnemySe(n, &boss->BodyPos(), EM037_ENEMY_ID, 0, 1); }

}  // namespace

// Attack numbers other than 0 and 1 read the third table. The row mixes level and half: rank 2 in
// the second half reads row 5.
float CEm037::AttackLength(int attack) const {
  const int row = ShotRecordIndex();
  switch (attack) {
    case 0:
      return kEm037Shl00Param[row].timing.attackLength;
    case 1:
      return kEm037Shl01Param[row].timing.attackLength;
    default:
      return kEm037Shl02Param[row].timing.attackLength;
  }
}

// The counters fall back to 0 when not given, so an action start that omits them also resets them.
void CEm037::Block(int gravityOff, int attackKind, int count1, int count2) {
  mWork.mAir = gravityOff;
  mWork.mPosture = attackKind;
  mWork.mActionCount1 = count1;
  mWork.mActionCount2 = count2;
}

// Turns at once and about the vertical axis only; the height difference is ignored. Without a
// player, or with the player exactly above or below, the old heading stays, which also avoids a
// division by zero.
void CEm037::FacePlayer() {
  CPlayer* player = Player();
  if (player == nullptr) return;
  // The position lives in the matrix's last row, which the unit matrix below wipes, so it is saved
  // here and put back at the end.
  const FVECTOR keep = BodyPos();
  float dx = player->mPos.x - keep.x;
  float dz = player->mPos.z - keep.z;
  const float len = std::sqrt(dx * dx + dz * dz);
  if (len <= 0.0f) return;
  dx /= len;
  dz /= len;
  Vu0UnitMatrix(&mBodyMatrix);
  // Z forward to the player, Y up, X = Y x Z.
  mBodyMatrix.m[2][0] = dx;
  // With the player straight along +X, dx = 1 and dz = 0 give Z = (1, 0, 0) and X = (0, 0, -1).
  mBodyMatrix.m[2][2] = dz;
  mBodyMatrix.m[0][0] = dz;
  mBodyMatrix.m[0][2] = -dx;
  BodyPos() = keep;
}

// The half-step form moves by the mean speed of the frame, the other by the new speed. With step
// 1, speed 10 and gravity -2 they rise 9 and 8; both leave speed 8. Landing needs a height
// strictly below the floor, and the velocity is not cleared.
bool CEm037::Fall(bool halfStep) {
  const float step = Step();
  FVECTOR& pos = BodyPos();
  if (halfStep) {
    pos.y += step * (mVelocity.y + 0.5f * mGravity);
    mVelocity.y += step * mGravity;
  } else {
    mVelocity.y += step * mGravity;
    pos.y += step * mVelocity.y;
  }
  pos.x += step * mVelocity.x;
  pos.z += step * mVelocity.z;
  if (pos.y < EM037_FLOOR) {
    pos.y = EM037_FLOOR;
    mClampedY = 1;
    return true;
  }
  return false;
}

void CEm037::BackToNeutral() {
  if (mSecondHalf != 0 && mFloat == 0) {
    // Action 11 may have left an attack number here; it is cleared so that this leap request does
    // not carry it.
    mLeapTarget = -1;
    SetAction(123);
  } else {
    SetAction(100);
  }
}

// ---- Think starts ----

// A think without a start of its own (a hit reaction outside the down time, or one of the numbers
// that start nothing) leaves the action under way and its timer alone; the starts set the timer
// themselves.
void CEm037::StartThink(int think) {
  if ((think >= 0 && think <= 12) || (think >= 17 && think <= 19)) {
    // Hit reactions count only in the down time, as counters.
    if (mDownTime == 0 || mInRoll != 0) return;
    // In the first half or on the orb there are three reactions, on the ground in the second half
    // two. One random number picks motion and action together: c = 2 gives motion 7 and action 17.
    if (mSecondHalf == 0 || mFloat != 0) {
      const int c = static_cast<int>(gMtRandom.GetU32() % 3u);
      if (mFloat == 0) FacePlayer();
      Block(0, 3);
      SetMotion(5 + c);
      ChangeAction(15 + c);
      AlignBall();
    } else {
      const int c = static_cast<int>(gMtRandom.GetU32() & 1u);
      Block(0, 3);
      SetMotion(17 + c);
      ChangeAction(18 + c);
    }
    return;
  }
  switch (think) {
    case 20:
    case 21:
      StartDeath();
      return;
    case 100:
      mCameraCode = mFloat != 0 ? 1 : 0;
      if (mFloat == 0) FacePlayer();
      mActive = 1;
      mDownTime = 0;
      mDownTimer = 0.0f;
      Block(0, 0);
      SetMotion(0);
      ChangeAction(1);
      BallMotion(0);
      // Action 1 counts this up and tests for more than 60, so with a positive step its first
      // update already requests the strike, think 102.
      mTimer = 60.0f;
      return;
    case 101:
      FacePlayer();
      Block(0, 0);
      ChangeAction(2);
      SetMotion(0);
      mTimer = 0.0f;
      Vu0UnitMatrix(&mBodyMatrix);
      // Starts 200 under the floor. Action 2 waits 40 frames there, then action 3 lifts the body
      // by 3 a frame, reaching the floor after about 67 of its 120 frames. The effect is placed at
      // floor height instead of at the buried body.
      BodyPos() = FVECTOR{EM037_CENTRE.x, EM037_FLOOR - 200.0f, EM037_CENTRE.z, 1.0f};
      {
        FMATRIX at = mBodyMatrix;
        at.m[3][1] = EM037_FLOOR;
        ValueEffect(1019, &at, EM037_EFFECT_OPENING, true);
      }
      Sound(this, 46);
      AlignBall();
      // Released in action 4, when the last motion of the opening ends.
      mEventHold = 1;
      return;
    case 102: {
      if (mFloat == 0) FacePlayer();
      Block(0, 0);
      int pick = static_cast<int>(gMtRandom.GetU32() % 5u);
      // Avoids the same strike twice running; a repeated 4 wraps round to 0.
      if (pick == mPickStrike) pick = (pick + 1) % 5;
      mPickStrike = pick;
      SetMotion(kStrikeMotions[pick]);
      BallMotion(0);
      ChangeAction(5);
      // Here the timer is the aiming window: action 5 turns to the player while it is above zero.
      mTimer = 60.0f;
      AlignBall();
      return;
    }
    case 103:
    case 104:
    case 105:
    case 106:
      if (mFloat == 0) PickWarpSpot(0);
      Block(0, 0);
      // Motion and action advance together with the think number: 105 gives motion 10 and action
      // 8.
      SetMotion(8 + (think - 103));
      ChangeAction(6 + (think - 103));
      AddFatigue(true);
      AlignBall();
      return;
    case 107: {
      // Reactions come back through this think while the down time lasts. Only a fresh down time
      // warps and loads the timer; doing so on each return would let every hit prolong it.
      const bool wasDown = mDownTime != 0;
      if (mFloat == 0 && !wasDown) {
        FacePlayer();
        PickWarpSpot(mLastHitKind == 1 ? 2 : 3);
        Sound(this, 50);
      }
      mFatigue = 0.0f;
      mFatigueFull = 0;
      if (!wasDown) {
        mDownTime = 1;
        mDownTimer = kEm037Level[mLevelRank].downTime[mSecondHalf != 0 ? 1 : 0];
      }
      Block(0, 3);
      SetMotion(13);
      ChangeAction(10);
      AlignBall();
      return;
    }
    case 108:
      Block(0, 3);
      ChangeAction(11);
      return;
    case 109:
      // Once the attack desire has reached the level's wait, or the second half is requested, the
      // warp is left out and the action just passes on to neutral.
      if (mAttackDesire < kEm037Level[mLevelRank].attackWait && mSecondHalfReq == 0) {
        PickWarpSpot(1);
        Sound(this, 50);
      }
      ChangeAction(12);
      Block(0, 0);
      AddFatigue(false);
      AlignBall();
      return;
    case 110: {
      ChangeAction(13);
      Block(1, 0);
      mTimer = 0.0f;
      mGravity = kLeapGravity;
      const FVECTOR target = PickRingPoint(mLeapRing);
      // The ring is good for one leap: it falls back to 1 after use, so a caller wanting another
      // ring must set it before requesting think 110.
      mLeapRing = 1;
      // The distance is spread evenly over the flight: a target 600 away gives 10 per frame.
      mVelocity = FVECTOR{(target.x - BodyPos().x) / kLeapFrames, kLeapVy, (target.z - BodyPos().z) / kLeapFrames, 0.0f};
      BallScale(1.2f, 0.8f, 1.2f);
      mFloat = 1;
      mActive = 1;
      Sound(this, 38);
      AlignBall();
      JumpShell();
      return;
    }
    case 116:
      if (mFloat == 0) FacePlayer();
      Block(0, 3);
      SetMotion(3);
      ChangeAction(20);
      AlignBall();
      return;
    case 117:
    case 118:
    case 119: {
      const int a = think - 117;
      // Two codes per attack, the odd one for hovering: think 118 on the orb gives 5.
      mCameraCode = 2 + 2 * a + (mFloat != 0 ? 1 : 0);
      mTimer = 0.0f;
      AlignBall();
      // Any other value means action 11 already picked the extra and marked the attack, so it must
      // not be picked again.
      if (mAppear[a] == -1) PickExtra();
      if (mFloat != 0) {
        BallMotion(0);
        // The leap, or with the boss already in place the landing at once.
        const int leap = 23 + 8 * a;
        if (mAppear[a] != -1) {
          if (mExtraKind == 2) {
            BodyPos().x = EM037_CENTRE.x;
            BodyPos().z = EM037_CENTRE.z;
          }
          // Enters the landing step (base + 4), skipping the flight.
          ChangeAction(leap + 2);
          return;
        }
        ChangeAction(leap + 1);
        Block(1, 4);
        BallScale(1.2f, 0.8f, 1.2f);
        mGravity = kShellLeapGravity;
        FVECTOR target = EM037_CENTRE;
        // The third attack has no ring, and extra kind 2 overrides the ring; both leave the arena
        // centre as the target.
        if (kAppearRing[a] >= 0 && mExtraKind != 2) target = PickRingPoint(kAppearRing[a]);
        mVelocity = FVECTOR{(target.x - BodyPos().x) / kShellLeapFrames, kShellLeapVy,
                            (target.z - BodyPos().z) / kShellLeapFrames, 0.0f};
        mFloat = 1;
        mActive = 1;
        Sound(this, 38);
        Sound(this, 60);
        JumpShell();
        return;
      }
      ChangeAction(21 + 8 * a);
      Block(0, 4);
      mHideMatrix = mBodyMatrix;
      mHideEffect = ValueEffect(1000, &mHideMatrix, -1, true);
      Sound(this, 29);
      ChangeAction(22 + 8 * a);
      mTimer = 30.0f;
      // Inactive for the 30 frames of the timer; the reappear step sets it active again.
      mActive = 0;
      return;
    }
    case 121:
      StartSecondHalf();
      return;
    default:
      StartSecondThink(think);
      return;
  }
}

// ---- Per-frame updates ----

void CEm037::UpdateAction() {
  if (mActionNo < 0 || mActionNo >= EM037_ACTIONS) return;
  if (mActionNo >= 21 && mActionNo <= 44) {
    UpdateShellAttack();
  } else if (mActionNo >= 45 && mActionNo <= 49) {
    UpdateDeath();
  } else if (mActionNo >= 50) {
    UpdateSecondHalf();
  } else {
    UpdateFirstHalf();
  }
}

void CEm037::UpdateFirstHalf() {
  const float step = Step();
  FVECTOR& pos = BodyPos();
  switch (mActionNo) {
    case 1:
      mAttackDesire += step;
      mTimer += step;
      if (mTimer > 60.0f) SetAction(102);
      return;
    case 2:
      mTimer += step;
      if (mTimer > 40.0f) {
        ChangeAction(3);
        mTimer = 0.0f;
      }
      return;
    case 3:
      pos.y = std::min(pos.y + 3.0f * step, EM037_FLOOR);
      mTimer += step;
      if (mTimer > 120.0f) {
        ChangeAction(4);
        SetMotion(25);
        pos.y = EM037_FLOOR;
      }
      return;
    case 4:
      if (MotionEnd()) {
        SetAction(100);
        mEventHold = 0;
      }
      return;
    case 5:
      mAttackDesire += step;
      mTimer -= step;
      if (mTimer > 0.0f) TurnToPlayer(10.0f);
      // The two lunging strikes carry the body along with their root.
      if (mPickStrike == 3 || mPickStrike == 4) {
        // The root movement is in the body's own space, so it is turned by the body matrix before
        // being added; otherwise the lunge would ignore the heading.
        const FVECTOR local = mDraw[0].GetRootDelta();
        FVECTOR world{};
        Vu0ApplyRotMatrix(&world, &mBodyMatrix, &local);
        pos.x += world.x;
        pos.y += world.y;
        pos.z += world.z;
      }
      if (MotionEnd()) BackToNeutral();
      return;
    case 6:
    case 7:
    case 8:
    case 9: {
      if (mFloat == 0) {
        FacePlayer();
        // Actions 6 and 8 slide along the body's X axis in opposite directions, 7 and 9 backwards
        // along Z, one unit per frame at step 1. Facing the player first keeps these axes relative
        // to the player.
        const int axis = mActionNo == 6 || mActionNo == 8 ? 0 : 2;
        const float sign = mActionNo == 8 ? 1.0f : -1.0f;
        pos.x += sign * step * mBodyMatrix.m[axis][0];
        pos.z += sign * step * mBodyMatrix.m[axis][2];
      }
      mAttackDesire += step;
      mStepTimer -= step;
      if (MotionEnd() || mStepTimer < 0.0f) BackToNeutral();
      CheckFatigue();
      if (mFatigueFull != 0 && mFloat != 0) {
        mLeapRing = 1;
        SetAction(110);
      }
      return;
    }
    case 11:
      mDownTime = 0;
      // The result indexes mAppear below, so it must stay within 0 to 2.
      mNextAttack = PickAttack3();
      if (mSecondHalf == 0) {
        SetAction(100);
      } else if (mFloat != 0) {
        mVanishMark = 1;
        SetAction(125);
      } else {
        mLeapTarget = mNextAttack;
        PickExtra();
        // Tells the start of thinks 117 to 119 that the extra is chosen and the boss is in place,
        // so it neither picks nor leaps again.
        mAppear[mNextAttack] = 1;
        SetAction(123);
      }
      return;
    case 12:
      mAttackDesire += step;
      CheckFatigue();
      SetAction(100);
      return;
    case 13:
      mTimer += step;
      Fall(false);
      TurnToPlayer(5.0f);
      if (mClampedY != 0) {
        BallScale(1.5f, 0.5f, 1.5f);
        ValueEffect(971, &mBodyMatrix);
        ChangeAction(14);
        Sound(this, 37);
        KillJumpShell();
      }
      return;
    case 14:
      SetAction(100);
      return;
    case 15:
    case 16:
    case 17:
    case 20:
      if (mActionNo == 20) mTimer -= step;
      // Zero still counts as down time. After think 100 has zeroed the timer, a recoil (action 20)
      // that finds it unchanged therefore goes to think 107 and begins a fresh down time.
      if (MotionEnd()) SetAction(mDownTimer >= 0.0f ? 107 : 108);
      return;
    default:
      return;
  }
}

void CEm037::UpdateShellAttack() {
  const float step = Step();
  const int a = ShellAttackIndex();
  const int base = 21 + 8 * a;
  switch (mActionNo - base) {
    case 1:  // reappear
      mTimer -= step;
      if (mTimer < 0.0f) {
        if (kAppearRing[a] >= 0) {
          PickWarpSpot(kAppearRing[a]);
        } else {
          BodyPos().x = EM037_CENTRE.x;
          BodyPos().z = EM037_CENTRE.z;
        }
        // Must follow the move, because the heading is computed from the body's current position.
        FacePlayer();
        mActive = 1;
        ChangeAction(base + 5);
        SetMotion(32);
        mTimer = 0.0f;
      }
      return;
    case 3:  // flight
      mTimer += step;
      if (Fall(true)) {
        // Puts the body exactly on the centre, removing what the frame steps left over from the
        // flight.
        if (a == 2 || mExtraKind == 2) {
          BodyPos().x = EM037_CENTRE.x;
          BodyPos().z = EM037_CENTRE.z;
        }
        BallScale(1.5f, 0.5f, 1.5f);
        ValueEffect(971, &mBodyMatrix);
        ChangeAction(base + 4);
        mWork.mAir = 0;
        Sound(this, 37);
        KillJumpShell();
      }
      TurnToPlayer(5.0f);
      return;
    case 4:  // land
      ChangeAction(base + 5);
      SetMotion(32);
      return;
    case 5: {  // fire
      const uint8_t trigger = mTable.GetTrigger(0, 0);
      if (trigger == 1) {
        // Cleared at once so that a trigger still standing next frame does not create a second set
        // of shells. Trigger 2 is left standing, as it adds time for as long as it is read.
        mTable.ClearTrigger(0, 0);
        if (mSecondHalf != 0) CreateExtra();
        CreateShotCtrl(a);
        // Attack 1 keeps the time gathered under trigger 2; the others start counting from the
        // shot.
        if (a != 1) mTimer = 0.0f;
      } else if (trigger == 2) {
        mTimer += step;
      } else if (trigger == 3) {
        mTable.ClearTrigger(0, 0);
        AuraStart();
        if (mSecondHalf != 0) {
          static constexpr int kBallMotion[3] = {0, 2, 1};
          BallMotion(kBallMotion[std::clamp(mExtraKind, 0, 2)]);
          if (mExtraKind == 1) Sound(this, 57);
          if (mExtraKind == 2) Sound(this, 59);
        }
      }
      if (MotionEnd()) {
        ChangeAction(base + 6);
        SetMotion(kRecoverMotion[a]);
      }
      return;
    }
    case 6:  // recover
      mTimer += step;
      // A bomb still being made or thrown holds the attack here beyond its length, and the 53
      // frames of leaving start only afterwards.
      if (mTimer >= AttackLength(a) - kRecoverLead && !ExtraBusy()) {
        AuraEnd();
        ChangeAction(base + 7);
        mTimer = kRecoverLead;
        EndExtra();
        if (mSecondHalf != 0) BallMotion(0);
      }
      return;
    case 7:  // leave
      mTimer -= step;
      if (mTimer < 0.0f) {
        // Back to unmarked, so the next start of this attack picks an extra and makes its own
        // approach.
        mAppear[a] = -1;
        if (mSecondHalf == 0) {
          if (mSecondHalfReq == 0) {
            PickWarpSpot(kLeaveRing[a]);
            Sound(this, 50);
          }
          SetAction(100);
        } else if (mFloat != 0) {
          // Set before the request, since the start of think 110 reads it for its target.
          mLeapRing = kLeaveRing[a];
          SetAction(110);
        } else {
          mLeapTarget = -1;
          SetAction(123);
        }
      }
      return;
    default:
      return;
  }
}
