// The final boss's second half: its start, the sink and rise, the drop onto the orb, the guard,
// the vanish, the stun of the broken orb, the rolling charge and the bouncing attack.
#include <algorithm>
#include <cmath>

#include "game/core/UtilityFunc.h"
#include "game/enemy/em037/CEm037.h"
#include "game/enemy/em037/CEm037Ball.h"
#include "game/enemy/em037/CEm037Shl03.h"
#include "game/player/CPlayer.h"
#include "high/work/CMtRandom.h"
#include "low/KernelAssert.h"

namespace {

constexpr const char* kSource = "game/CEm037";

// Counts an effect countdown down; true, reloaded, when it ran out.
bool Reloaded(float* countdown, float reload, float step) {
  *countdown -= step;
  if (*countdown >= 0.0f) return false;
  *countdown = reload;
  // The overshoot is dropped: a countdown of 0.5 with step 1 and reload 10 restarts at 10, not
  // 9.5.
  return true;
}
constexpr float kDropHeight = 2492.0f;
// Starting at rest, this gravity covers about half of 1.1111 times 60 squared, or 2000 units, in
// 60 frames. That matches the 60 frames over which think 123 spreads the horizontal movement.
constexpr float kDropGravity = -1.1111112f;
constexpr float kRiseStart = -220.0f;
constexpr float kRiseSpeed = 6.0f;
constexpr float kReappearAfterHit = 60.0f;
constexpr float kReappearAfterDown = 90.0f;
constexpr float kHiddenTime = 60.0f;
constexpr float kAimTime = 120.0f;
// This and the other four-entry tables below are indexed by mLevelRank, so each needs a value for
// ranks 0 to 3.
constexpr float kRollSpeed[4] = {45.0f, 45.0f, 50.0f, 55.0f};
constexpr float kRollSpread[4] = {35.0f, 40.0f, 40.0f, 45.0f};
constexpr float kRollTime[4] = {300.0f, 400.0f, 500.0f, 600.0f};
constexpr float kSpinUp = 120.0f;
constexpr int kBounces[4] = {5, 8, 12, 15};
constexpr float kBounceFrames[4] = {45.0f, 45.0f, 40.0f, 35.0f};
constexpr float kBounceHeight = 500.0f;
constexpr float kBounceReach[4] = {500.0f, 600.0f, 650.0f, 700.0f};
constexpr float kDeg = VU0_PI / 180.0f;
// Turns distance into radians, one for every 150 units, as a ball of radius 150 rolls. A speed of
// 45 gives 0.3 radians a frame.
constexpr float kBallRoll = 0.006666667f;
constexpr float kRollBlend = 0.3f;

void Sound(CEm037* boss, uint32_t n) { UtilPlayEnemySe(n, &boss->BodyPos(), EM037_ENEMY_ID, 0, 1); }

// The body matrix turned about Y by `angle` radians, its position kept.
void TurnY(FMATRIX* body, float angle) {
  // Saved before the product and written back after it, so the boss turns on the spot.
  const FVECTOR keep{body->m[3][0], body->m[3][1], body->m[3][2], 1.0f};
  FMATRIX turn;
  Vu0UnitMatrix(&turn);
  Vu0RotMatrixY(&turn, &turn, angle);
  FMATRIX out;
  Vu0MulMatrix(&out, &turn, body);
  *body = out;
  body->m[3][0] = keep.x;
  body->m[3][1] = keep.y;
  body->m[3][2] = keep.z;
}

// The body turned part of the way (`weight`) towards facing `heading` (horizontal) with Y up.
void BlendTowards(FMATRIX* body, const FVECTOR& heading, float weight) {
  const float len = std::hypot(heading.x, heading.z);
  // A zero heading has no direction and would divide by zero; the body keeps its facing.
  if (len <= 0.0f) return;
  const FVECTOR d{heading.x / len, 0.0f, heading.z / len, 0.0f};
  const FVECTOR up{0.0f, 1.0f, 0.0f, 0.0f};
  FMATRIX goal;
  Vu0DirUpMatrix(&goal, &d, &up);
  // Both matrices hold the same position, so the blend changes the facing and leaves the place
  // alone.
  goal.m[3][0] = body->m[3][0];
  goal.m[3][1] = body->m[3][1];
  goal.m[3][2] = body->m[3][2];
  // A long step could push the weight past 1 and overshoot the goal: 0.3 times a step of 4 is 1.2
  // and becomes 1.
  const float w = std::clamp(weight, 0.0f, 1.0f);
  FMATRIX out;
  Vu0BlendMatrix(&out, body, &goal, 1.0f - w, w);
  *body = out;
}

// The orb rolls forwards under the body: turned about the body's X axis by `angle` radians.
void RollBall(CEm037Ball* ball, const FMATRIX& body, float angle) {
  if (ball == nullptr || ball->IsGone()) return;
  // The body's rotation alone. With the translation cleared, its transpose serves as its inverse.
  FMATRIX turn = body;
  turn.m[3][0] = turn.m[3][1] = turn.m[3][2] = 0.0f;
  turn.m[3][3] = 1.0f;
  FMATRIX inverse;
  Vu0TransposeMatrix(&inverse, &turn);
  FMATRIX relative;
  // The orb's rotation is brought into the body's space, rolled about X there and carried back
  // with the body's rotation. Rolling it directly would use an axis that ignores where the boss
  // faces.
  Vu0MulMatrix(&relative, &inverse, &ball->mRotation);
  FMATRIX rolled;
  Vu0RotMatrixX(&rolled, &relative, angle);
  FMATRIX out;
  Vu0MulMatrix(&out, &turn, &rolled);
  // Kept orthonormal against rounding over long rolls.
  FVECTOR z{out.m[2][0], out.m[2][1], out.m[2][2], 0.0f};
  FVECTOR y{out.m[1][0], out.m[1][1], out.m[1][2], 0.0f};
  FMATRIX clean;
  Vu0UnitMatrix(&clean);
  Vu0AxisMatrixZY(&clean, &z, &y);
  ball->mRotation = clean;
}

}  // namespace

// Hides the boss and blocks hits for the change of halves. Action 50 waits out the 60 set here,
// action 51 raises the boss, and the hold is released when the rising motion ends.
void CEm037::StartSecondHalf() {
  Block(0, 0);
  ChangeAction(50);
  Sound(this, 50);
  Vu0UnitMatrix(&mBodyMatrix);
  BodyPos() = FVECTOR{EM037_CENTRE.x, 500.0f, EM037_CENTRE.z, 1.0f};
  mSecondHalf = 1;
  mDownTimer = 0.0f;
  mSecondHalfReq = 0;
  mActive = 0;
  mTimer = 60.0f;
  mEventHold = 1;
}

// Prepares the action, timer and flags for a think; UpdateSecondHalf then advances that action
// each frame. The values set here, such as mTimer, are what its cases count on, so the two have to
// be changed together.
void CEm037::StartSecondThink(int think) {
  switch (think) {
    case 122:
      FacePlayer();
      Block(0, 2, 2, 2);
      SetMotion(25);
      BallMotion(0);
      if (CEm037Ball* ball = Ball()) Vu0UnitMatrix(&ball->mRotation);
      ChangeAction(52);
      // Set before AlignBall, so the orb is aligned with the sunken body and not with its former
      // place.
      BodyPos().y = kRiseStart;
      mTimer = 180.0f;
      mFloat = 1;
      mActive = 1;
      AlignBall();
      return;
    case 123: {
      BallMotion(0);
      ChangeAction(53);
      SetMotion(1);
      Block(1, 0);
      BallScale(1.2f, 0.8f, 1.2f);
      AlignBall();
      mGravity = kDropGravity;
      FVECTOR target = EM037_CENTRE;
      // Targets 0 and 1 land on a ring point of their own, except that extra kind 2 keeps the
      // centre, as target 2 does. Target -1 means no attack was chosen and takes the usual ring.
      switch (mLeapTarget) {
        case 0:
        case 1:
          if (mExtraKind != 2) target = PickRingPoint(mLeapTarget == 0 ? 4 : 6);
          break;
        case 2:
          break;
        case -1:
          target = PickRingPoint(1);
          break;
        default:
          // An unknown target: reported, then the usual ring about the player.
          KernelAssert(false, "false", kSource, 3445);
          target = PickRingPoint(1);
          break;
      }
      // Used up here, so a later drop that sets no target falls back to the usual ring.
      mLeapTarget = -1;
      // Spread over 60 frames: a target 600 units away gives 10 a frame. There is no vertical
      // speed at first; gravity alone brings the boss down.
      mVelocity = FVECTOR{(target.x - BodyPos().x) / 60.0f, 0.0f, (target.z - BodyPos().z) / 60.0f, 0.0f};
      BodyPos().y = kDropHeight;
      mTimer = kHiddenTime;
      JumpShell();
      return;
    }
    case 124:
      // With enough desire gathered the pause is skipped and think 100 starts within this same
      // call; mThinkNo is set by hand because SetAction is not used.
      if (mAttackDesire >= kEm037Level[mLevelRank].attackWait) {
        mThinkNo = 100;
        StartThink(100);
        return;
      }
      Block(0, 0);
      // A lump of 100 frames' worth at the start of the pause; action 55 then adds the ordinary
      // step each frame. Neither grows while mDownTime is set.
      if (mDownTime == 0) mAttackDesire += Step() * 100.0f;
      SetMotion(3);
      ChangeAction(55);
      AlignBall();
      return;
    // First stage of the vanish. Actions 56, 57 and 58 follow, and the last requests think 123, so
    // the boss comes back by dropping from above.
    case 125:
      ChangeAction(56);
      Block(0, 0);
      SetMotion(0);
      Sound(this, 91);
      Sound(this, 50);
      mTimer = 60.0f;
      mPos.y = -500.0f;
      mActive = 0;
      AddFatigue(false);
      if (CEm037Ball* ball = Ball()) ball->FaceTarget(1000.0f);
      return;
    case 127:
      Block(0, 4);
      SetMotion(1);
      ChangeAction(62);
      mCameraCode = 8;
      mTimer = kAimTime;
      AuraStart();
      if (CEm037Ball* ball = Ball()) ball->FreeSpin();
      if (mSecondHalf != 0) BallMotion(1);
      // Stays set until the attack's closing action ends, and keeps OnDamageMode1 from running the
      // base handling meanwhile.
      mInRoll = 1;
      Sound(this, 59);
      return;
    case 128:
      Block(0, 4);
      SetMotion(29);
      ChangeAction(65);
      mCameraCode = 9;
      // Zero during the spin-up; action 65 loads the real count when the bouncing begins.
      mBounceCount = 0;
      mTimer = kSpinUp;
      AuraStart();
      AlignBall();
      if (mSecondHalf != 0) BallMotion(1);
      mInRoll = 1;
      Sound(this, 59);
      return;
    default:
      return;  // 13..16, 22..99, 111..115, 120 and 126 start nothing when requested
  }
}

// Works out a jump that peaks at 500 and lands after the rank's number of frames. For 45 frames
// the upward speed is 2000 / 45 = 44.4 and the gravity -4000 / 2025 = -1.98, which returns to the
// starting height after 45 frames.
void CEm037::AimBounce() {
  const float frames = kBounceFrames[mLevelRank];
  mVelocity.y = 4.0f * kBounceHeight / frames;
  mGravity = -8.0f * kBounceHeight / (frames * frames);
  float dx = 0.0f;
  float dz = 0.0f;
  if (CPlayer* player = Player()) {
    dx = player->mPos.x - BodyPos().x;
    dz = player->mPos.z - BodyPos().z;
  }
  const float len = std::sqrt(dx * dx + dz * dz);
  const float reach = kBounceReach[mLevelRank];
  // One bounce covers at most the rank's reach. With reach 500 and the player 800 away, the boss
  // moves 500 towards them, 11.1 a frame. Without a player both distances are 0 and it bounces in
  // place.
  if (len > reach) {
    dx *= reach / len;
    dz *= reach / len;
  }
  mVelocity.x = dx / frames;
  mVelocity.z = dz / frames;
}

// Advances one action a frame. The chains are 50 to 51 for the new half, 53 to 54 for the drop, 56
// to 58 for the vanish, 62 to 64 for the roll and 65 to 67 for the bounces. Apart from the vanish,
// which leads into the drop, these chains end by requesting think 100.
void CEm037::UpdateSecondHalf() {
  const float step = Step();
  FVECTOR& pos = BodyPos();
  switch (mActionNo) {
    case 50:
      mTimer -= step;
      if (mTimer < 0.0f) {
        FacePlayer();
        Block(0, 2, 2, 2);
        SetMotion(25);
        BallMotion(1);
        Sound(this, 59);
        ChangeAction(51);
        Vu0UnitMatrix(&mBodyMatrix);
        BodyPos() = FVECTOR{EM037_CENTRE.x, kRiseStart, EM037_CENTRE.z, 1.0f};
        {
          FMATRIX at = mBodyMatrix;
          // The body now lies below the floor, so the effect gets a copy of its matrix raised to
          // 500.
          at.m[3][1] = 500.0f;
          ValueEffect(1011, &at, EM037_EFFECT_RISE, true);
        }
        Sound(this, 13);
        mFloat = 1;
        if (CEm037Ball* ball = Ball()) {
          Vu0UnitMatrix(&ball->mRotation);
          ball->SetScale(1.0f, 1.0f, 1.0f);
          for (float& v : ball->mScaleSpeed) v = 0.0f;
        }
        SendSignal(EM037_SIGNAL_SECOND_HALF);
        mHitStop = 0.0f;
        mTimer = 180.0f;
        mActive = 1;
        AlignBall();
      }
      return;
    case 51:
      mTimer -= step;
      // The climb of 6 a frame stops at the floor height, however much of the timer remains.
      if (mTimer > 0.0f) pos.y = std::min(pos.y + kRiseSpeed, EM037_FLOOR);
      if (MotionEnd()) {
        SetAction(100);
        BallMotion(0);
        mDownTime = 0;
        mDownTimer = 0.0f;
        mNextAttack = PickAttack3();
        // Hits count again from here, once the next attack has been picked and the down timers
        // cleared.
        mEventHold = 0;
      }
      return;
    case 52:
      mTimer -= step;
      // Over the 180 frames set by think 122, at step 1, this adds 4 in 179 updates: from -220 up
      // to 496.
      if (mTimer > 0.0f) pos.y += 4.0f;
      if (MotionEnd()) {
        SetAction(100);
        mDownTime = 0;
        mDownTimer = 0.0f;
      }
      return;
    case 53:
      // Both flags are cleared again each frame while the boss is hidden, so it offers no target
      // point. They return on the frame the fall begins.
      mFloat = 0;
      mActive = 0;
      mTimer -= step;
      if (mTimer >= 0.0f) return;
      mFloat = 1;
      mActive = 1;
      // Fall reports the landing. The squash, the effect and the end of the jump shell belong to
      // that single frame.
      if (Fall(true)) {
        BallScale(1.5f, 0.5f, 1.5f);
        ValueEffect(971, &mBodyMatrix);
        ChangeAction(54);
        Sound(this, 37);
        KillJumpShell();
      }
      TurnToPlayer(5.0f);
      return;
    case 54:
      CheckFatigue();
      SetAction(100);
      return;
    case 55:
      if (mDownTime == 0) mAttackDesire += step;
      // A boss that is down goes on to think 107 instead of back to 100.
      if (MotionEnd()) SetAction(mDownTime != 0 ? 107 : 100);
      return;
    case 56:
      mTimer -= step;
      if (mTimer < 0.0f) {
        mTimer = mVanishMark == -1 ? kReappearAfterHit : kReappearAfterDown;
        if (CEm037Ball* ball = Ball()) ball->FreeSpin();
        BallMotion(1);
        ChangeAction(57);
        Sound(this, 58);
      }
      return;
    case 57:
      mTimer -= step;
      if (mTimer < 0.0f) {
        ChangeAction(58);
        mTimer = 0.0f;
        mFloat = 0;
        CEm037Shl03::Create(this, &mBodyMatrix, 10.0f, 0);  // the landing shock, not held
        AlignBall();
        Sound(this, 54);
      }
      return;
    case 58:
      CheckFatigue();
      mTimer -= step;
      if (mTimer < 0.0f) {
        // After a hit the boss drops near the player. Otherwise a new attack is picked and its
        // number doubles as the landing target. All of this precedes the request, since think 123
        // reads mLeapTarget and mExtraKind as it starts.
        if (mVanishMark == -1) {
          mLeapTarget = -1;
        } else {
          mNextAttack = PickAttack3();
          mLeapTarget = mNextAttack;
          PickExtra();
          mAppear[mNextAttack] = 1;
        }
        pos.y = kDropHeight;
        SetAction(123);
        mVanishMark = 0;
      }
      return;
    case 59:
      ChangeAction(60);
      ValueEffect(1027, &mBodyMatrix, EM037_EFFECT_END, true);
      Sound(this, 54);
      SetMotion(4);
      AlignBall();
      return;
    case 60:
      if (mTable.IsLoop()) mInRoll = 0;
      return;
    case 62: {
      float dx = 0.0f;
      float dz = 0.0f;
      if (CPlayer* player = Player()) {
        dx = player->mPos.x - pos.x;
        dz = player->mPos.z - pos.z;
      }
      const float len = std::sqrt(dx * dx + dz * dz);
      if (len > 0.0f) {
        dx /= len;
        dz /= len;
      }
      // The direction to the player measured along the body's X row (a) and its Z row (b), so b is
      // positive when the player is in front.
      const float a = dx * mBodyMatrix.m[0][0] + dz * mBodyMatrix.m[0][2];
      const float b = dx * mBodyMatrix.m[2][0] + dz * mBodyMatrix.m[2][2];
      // In front, the turn shrinks as the aim closes: 30 degrees off gives a = 0.5 and 2.5 degrees
      // a frame. Behind, it is the full 5, because a alone would fade to nothing with the player
      // directly behind.
      const float degrees = b > 0.0f ? a * 5.0f * step : (a > 0.0f ? 5.0f : -5.0f) * step;
      TurnY(&mBodyMatrix, degrees * kDeg);
      if (Reloaded(&mRollEffect[0], mRollInterval[0], step)) ValueEffect(971, &mBodyMatrix);
      // The orb already spins at the charge's speed while the body stands and aims.
      RollBall(Ball(), mBodyMatrix, kRollSpeed[mLevelRank] * kBallRoll * step);
      mTimer -= step;
      if (mTimer < 0.0f) {
        ChangeAction(63);
        mTimer = kRollTime[mLevelRank];
        const float speed = kRollSpeed[mLevelRank];
        // The heading is fixed at launch, along the body's forward row. The charge does not follow
        // the player afterwards.
        mVelocity = FVECTOR{speed * mBodyMatrix.m[2][0], 0.0f, speed * mBodyMatrix.m[2][2], 0.0f};
        JumpShell(1);
        Sound(this, 39);
      }
      return;
    }
    case 63: {
      mTimer -= step;
      if (Reloaded(&mRollEffect[1], mRollInterval[1], step)) ValueEffect(972, &mBodyMatrix);
      if (mClampedXZ != 0) {
        // Off the arena edge: back towards the centre, turned by up to the level's spread.
        float hx = EM037_CENTRE.x - pos.x;
        float hz = EM037_CENTRE.z - pos.z;
        const float len = std::sqrt(hx * hx + hz * hz);
        if (len > 0.0f) {
          hx /= len;
          hz /= len;
        }
        // The random value is stretched to between -1 and 1, so rank 0 leaves the edge up to 35
        // degrees to either side of the centre.
        const float turn = (2.0f * gMtRandom.GetFloat() - 1.0f) * kRollSpread[mLevelRank] * kDeg;
        const float c = std::cos(turn);
        const float s = std::sin(turn);
        const float speed = kRollSpeed[mLevelRank];
        // The unit heading turned by that angle about Y. A rotation keeps its length, so the speed
        // stays the rank's own.
        mVelocity = FVECTOR{speed * (hx * c + hz * s), 0.0f, speed * (hz * c - hx * s), 0.0f};
        BallScale(1.2f, 0.8f, 1.2f);
        Sound(this, 39);
        Sound(this, 38);
      }
      pos.x += step * mVelocity.x;
      pos.z += step * mVelocity.z;
      // The velocity changes at once on a rebound, and the body swings round to it over the
      // following frames.
      BlendTowards(&mBodyMatrix, mVelocity, kRollBlend * step);
      RollBall(Ball(), mBodyMatrix, std::sqrt(mVelocity.x * mVelocity.x + mVelocity.z * mVelocity.z) * kBallRoll * step);
      if (mTimer < 0.0f) {
        ChangeAction(64);
        SetMotion(3);
        mTimer = 60.0f;
        KillJumpShell();
        Sound(this, 19);
      }
      return;
    }
    // The roll has stopped moving the boss; the body finishes turning to the last heading until
    // the motion ends.
    case 64:
      BlendTowards(&mBodyMatrix, mVelocity, kRollBlend * step);
      mTimer -= step;
      if (MotionEnd()) {
        AuraEnd();
        SetAction(100);
        AlignBall();
        mInRoll = 0;
      }
      return;
    case 65:
      TurnY(&mBodyMatrix, 10.0f * step * kDeg);
      Reloaded(&mRollEffect[0], mRollInterval[0], step);  // counts without effects
      mTimer -= step;
      if (mTimer < 0.0f) {
        ChangeAction(66);
        mTimer = 0.0f;
        // The first jump is aimed here. Later ones are aimed at each landing, so the boss follows
        // a player who moves between bounces.
        AimBounce();
        mBounceCount = kBounces[mLevelRank];
        JumpShell();
        Sound(this, 38);
      }
      return;
    case 66:
      mTimer += step;
      if (Fall(true)) {
        AimBounce();
        BallScale(1.5f, 0.5f, 1.5f);
        ValueEffect(971, &mBodyMatrix);
        --mBounceCount;
        if (mBounceCount > 0) Sound(this, 38);
        mTimer = 0.0f;
        // Rank 0 starts at 5: four landings play the bounce sound and the fifth brings the count
        // to 0, moves on to action 67 and ends the jump shell.
        if (mBounceCount < 1) {
          ChangeAction(67);
          SetMotion(3);
          Sound(this, 37);
          mTimer = 60.0f;
          KillJumpShell();
        }
      }
      TurnY(&mBodyMatrix, 10.0f * step * kDeg);
      return;
    case 67:
      mTimer -= step;
      if (MotionEnd()) {
        AuraEnd();
        SetAction(100);
        mInRoll = 0;
      }
      return;
    default:
      return;
  }
}
