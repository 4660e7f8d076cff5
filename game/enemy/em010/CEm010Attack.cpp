// Enemy 28: the strand grab, the grab shots, the strikes, charges and leaps, and the young.
#include <algorithm>
#include <cmath>

#include "game/core/CGameMediator.h"
#include "game/core/UtilityFunc.h"
#include "game/enemy/CEnemySetCtrl.h"
#include "game/enemy/EmSub.h"
#include "game/enemy/em010/CEm010.h"
#include "game/enemy/em010/CEm010Baby.h"
#include "game/enemy/em010/CEm010Shl00.h"
#include "game/enemy/em010/CEm010Shl01.h"
#include "game/player/CPlayer.h"
#include "game/player/PlayerDefs.h"
#include "game/world/CCollisionScr.h"
#include "game/world/CStage.h"
#include "high/effect/CEffectBase.h"
#include "high/motion/CBone.h"
#include "high/work/CMtRandom.h"

namespace {

// Starts and steps the attacks: StartAttack turns a request number into an action with its motion,
// timer and speeds, and RunAttack steps that action until it passes to another one or to Choose.
// The strand grab runs on two tracks at once. AimStrand fixes the line, LaunchStrand raises
// mGrabState to 1, and GrabStep carries the hold through states 2 to 6 while RunAttack plays the
// body's side in actions 19, 20, 21 and 23. Both tracks count down the same mTimer, so an action
// that runs during a hold must leave it alone.
constexpr int kColumns = 5;
// Mash score needed to break out of the seize or the hold. GrabStep frees the player when
// mStruggle drops below zero, so against 90 a score of 10 per step frees him on the tenth step,
// not the ninth, which leaves exactly 0.
constexpr float kSeizeBudget[kColumns] = {90, 90, 90, 90, 100};
constexpr float kReelBudget = 30.0f;
constexpr float kConeDegrees[kColumns] = {10, 10, 10, 15, 45};
// Aim times (frames) with their weights by level column.
constexpr struct {
  // The weights of each column add up to 100. Column 0 cannot draw time 0 and puts half its weight
  // on 15, while column 4 puts everything on time 0.
  float time;
  float weight[kColumns];
} kAimTimes[4] = {{0, {0, 15, 40, 50, 100}}, {5, {20, 40, 40, 30, 0}}, {10, {30, 30, 15, 20, 0}}, {15, {50, 15, 5, 0, 0}}};
constexpr float kLeapSpeed[4] = {0.0f, 0.0f, 700.0f, 12.5f};

FVECTOR Translation(const FMATRIX& m) { return FVECTOR{m.m[3][0], m.m[3][1], m.m[3][2], 1.0f}; }

// The point the strand aims at on the player, and its matrix when the player has bones.
FVECTOR PlayerPoint(CPlayer* player) {
  if (const FMATRIX* bone = player->GetBoneMatrix(1)) return Translation(*bone);
  return FVECTOR{player->mPos.x, player->mPos.y + 100.0f, player->mPos.z, 1.0f};
}

}  // namespace

// Null when table A has no entry 23 or that slot is empty, so code that reads the matrix has to
// test it first.
const FMATRIX* CEm010::StrandRoot() const {
  return 23 < mBoneNumA && mpBoneA[23] != nullptr ? mpBoneA[23]->mpWorld : nullptr;
}

// A hit from CheckLine means something blocks the way. With no scenery loaded the line counts as
// clear.
bool CEm010::LineClear(const FVECTOR& from, const FVECTOR& to) const {
  CCollisionScr* scenery = EmScenery();
  if (scenery == nullptr) return true;
  FVECTOR hit{};
  SCollisionPoly poly{};
  return !scenery->CheckLine(&from, &to, &hit, &poly, 16);
}

// Registers one attack volume on one of the two bodies: a bodyValue of 1 takes bone table B, and
// other values take table A. RunAttack passes trigger values 1 and 2 straight in, so the motion
// data decides which body strikes. Empty bone slots go in as null, and the bone count must fit in
// EM010_BODY_BONES.
void CEm010::Strike(int status, int volume, int bodyValue, float frames) {
  mCollision.SetAttackStatus(status);
  mCollision.NewAttackNo();
  CBone** bones = bodyValue == 1 ? mpBoneB : mpBoneA;
  const int count = bodyValue == 1 ? mBoneNumB : mBoneNumA;
  const FMATRIX* matrices[EM010_BODY_BONES] = {};
  for (int i = 0; i < count; ++i) matrices[i] = bones[i] != nullptr ? bones[i]->mpWorld : nullptr;
  mCollision.SetCollision(volume, static_cast<int>(frames), matrices, count);
}

// Fixes the strand's start, end and length for the coming shot. Nothing aims again at launch, so a
// player who moves during the throw motion can get out of the line. Without a root matrix the
// previous aim stays as it was.
void CEm010::AimStrand(CPlayer* player) {
  const FMATRIX* root = StrandRoot();
  if (root == nullptr) return;
  mStrandStart = *root;
  const FVECTOR start = Translation(*root);
  const FVECTOR target = PlayerPoint(player);
  FVECTOR d{target.x - start.x, target.y - start.y, target.z - start.z, 0.0f};
  const float distance = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  // Written as a negated test so that a NaN distance leaves here too, before the divisions.
  if (!(distance > 0.0f)) return;
  d.x /= distance;
  d.y /= distance;
  d.z /= distance;
  // Into body space, within the cone, out again.
  float lx = d.x * mMatrix.m[0][0] + d.y * mMatrix.m[0][1] + d.z * mMatrix.m[0][2];
  float ly = d.x * mMatrix.m[1][0] + d.y * mMatrix.m[1][1] + d.z * mMatrix.m[1][2];
  // The cosine of 90 minus the angle is its sine, so this is the largest sideways part a unit
  // direction may have: about 0.17 for 10 degrees and 0.71 for 45. Each axis is clamped by itself,
  // which makes the cone square rather than round.
  const float limit = std::cos((90.0f - kConeDegrees[LevelColumn()]) * 3.14159265f / 180.0f);
  lx = std::clamp(lx, -limit, limit);
  ly = std::clamp(ly, -limit, limit);
  // Rebuilding the forward part brings the direction back to unit length, and its positive root
  // means a player behind the body is still shot at forwards. The max covers rounding when both
  // sides sit at the 45 degree limit, where their squares already add up to 1.
  const float lz = std::sqrt(std::max(0.0f, 1.0f - lx * lx - ly * ly));
  mStrandEnd = mStrandStart;
  for (int k = 0; k < 3; ++k) {
    const float w = lx * mMatrix.m[0][k] + ly * mMatrix.m[1][k] + lz * mMatrix.m[2][k];
    mStrandEnd.m[3][k] = (&start.x)[k] + w * distance;
  }
  mStrandDistance = distance;
}

// True means the request was dealt with here, even when it ended in Choose; false leaves it to the
// caller.
bool CEm010::StartAttack(int32_t request) {
  CPlayer* player = EmMainPlayer();
  const int column = LevelColumn();
  switch (request) {
    case 109: {
      ChangeAction(19);
      if (mMotionNo != 0) SetMotion(0);
      ClearProps(3);
      float weights[4];
      for (int i = 0; i < 4; ++i) weights[i] = kAimTimes[i].weight[column];
      mTimer = kAimTimes[std::clamp(UtilRandomPick(4, weights), 0, 3)].time;
      mShotLatch = 0;
      return true;
    }
    case 110:
      ChangeAction(25);
      if (mMotionNo != 1) SetMotion(1);
      ClearProps(3);
      // Action 25 turns while the timer is under 10, so the first step goes without a turn.
      mTimer = 10.0f;
      return true;
    case 111: {
      ChangeAction(27);
      if (mMotionNo != 1) SetMotion(1);
      mTimer = 30.0f;
      // Direction of the sidestep, level and at right angles to the line to the player. A player
      // straight along +x gives (0, 0, 1), and the draw below flips it half the time. This default
      // stands when there is no player or he is directly above or below.
      FVECTOR across{0.0f, 0.0f, 1.0f, 0.0f};
      if (player != nullptr) {
        const float dx = player->mPos.x - mMatrix.m[3][0];
        const float dz = player->mPos.z - mMatrix.m[3][2];
        const float l = std::sqrt(dx * dx + dz * dz);
        if (l > 0.0f) across = FVECTOR{-dz / l, 0.0f, dx / l, 0.0f};
      }
      if (gMtRandom.GetFloat() > 0.5f) {
        across.x = -across.x;
        across.z = -across.z;
      }
      mCircleDir = across;
      return true;
    }
    case 118: {
      CEnemySetCtrl* sets = EmEnemySets();
      if (sets != nullptr && sets->GetLive27Count() > 0) {
        Choose();
        return true;
      }
      ChangeAction(24);
      ClearProps(3);
      bool made = false;
      if (mBabyRelease == 0) {
        // Marked before the creation is tried, so a failed Create uses up the release as well.
        mBabyRelease = 1;
        made = CEm010Baby::Create(this, 1) != nullptr;
      }
      if (made) {
        SetMotion(36);
        Em010Follow(775, &mMatrix);
      } else {
        Choose();
      }
      return true;
    }
    case 119:
      ChangeAction(77);
      if (mMotionNo != 0) SetMotion(0);
      ClearProps(3);
      // Zero makes action 77 run out on its first step that takes time off, which leads straight
      // into the strike of action 76.
      mTimer = 0.0f;
      return true;
    case 120:
      ChangeAction(79);
      SetMotion(45);
      ClearProps(5);
      mMotionProp[2] = 4;
      mVel[2] = 0.0f;
      mTimer = 250.0f;
      return true;
    case 121:
      ChangeAction(81);
      SetMotion(47);
      mGroundAlign = 0;
      mWallAlign = 1;
      return true;
    case 122: {
      ChangeAction(82);
      SetMotion(41);
      ClearProps(5);
      mVel[2] = UtilLerpTable(kLeapSpeed, 2, mDistToPlayer);
      return true;
    }
    case 123: {
      ChangeAction(86);
      SetMotion(45);
      ClearProps(5);
      mMotionProp[2] = 4;
      mTimer = 250.0f;
      // Action 86 takes 2 off the upward speed per frame, so the height after t frames is about
      // 40t - t * t. Setting that equal to the drop to the player gives the square root below. On
      // level ground the root is 1600 and t is 40; with the player 500 lower it is 3600 and t is
      // 50.
      float vy = 40.0f;
      float t = 0.0f;
      const float below = player != nullptr ? mMatrix.m[3][1] - player->mPos.y : 0.0f;
      const float root = 1600.0f + 4.0f * below;
      if (player != nullptr && player->mPos.y > mMatrix.m[3][1]) {
        vy = 10.0f;
        t = 10.0f;
      } else if (root < 0.0f) {
        vy = 15.0f;
        t = 10.0f;
      } else {
        t = (40.0f + std::sqrt(root)) / 2.0f;
      }
      mVel[1] = vy;
      if (player != nullptr && t > 0.0f) {
        // Unlike the charge, where mVel[2] is a speed along the body's facing, the leap uses mVel
        // as world axes. Dividing by the flight time brings the body over the spot where the
        // player stands now.
        mVel[0] = (player->mPos.x - mMatrix.m[3][0]) / t;
        mVel[2] = (player->mPos.z - mMatrix.m[3][2]) / t;
      }
      mGroundAlign = 0;
      mWallAlign = 1;
      return true;
    }
    case 126:
      ChangeAction(85);
      SetMotion(49);
      return true;
    default:
      return false;
  }
}

// Returns false for an action it does not run. The loop flag and triggers are read once before the
// switch, so clearing a trigger in a case does not change the value that case is working with.
bool CEm010::RunAttack(bool ended) {
  CPlayer* player = EmMainPlayer();
  const bool wrapped = mTblA.IsLoop();
  const uint8_t trigger0 = mTblA.GetTrigger(0, 0);
  const uint8_t trigger4 = mTblA.GetTrigger(0, 4);
  switch (mAction) {
    case 19:
      Turn(0.01f);
      MoveFall();
      // Root motion is left out on the step where the motion wraps round; the other looping
      // actions do the same.
      if (!wrapped) MoveRoot();
      mTimer -= mSpeed;
      if (mTimer < 0.0f) {
        const FMATRIX* root = StrandRoot();
        if (player != nullptr && root != nullptr && player->IsCatchable() == 1 &&
            LineClear(Translation(*root), PlayerPoint(player))) {
          // The aim has to be taken before action 20 starts, because LaunchStrand uses the stored
          // start, end and distance.
          AimStrand(player);
          ChangeAction(20);
          SetMotion(42);
          mShotLatch = 0;
        } else {
          Choose();
        }
      }
      return true;
    case 20:
      Turn(0.03f);
      MoveRoot();
      MoveFall();
      // The latch lets a single throw motion launch one strand, even if the trigger shows again.
      if (mShotLatch == 0 && trigger0 == 1) {
        mShotLatch = 1;
        mTblA.ClearTrigger(0, 0);
        LaunchStrand(player);
      }
      return true;
    case 21:
      if (mGrabState == 0) Miss();
      return true;
    case 23:
      MoveRoot();
      if (trigger4 == 1 || trigger4 == 2) {
        mTblA.ClearTrigger(0, 4);
        Strike(7, 9, trigger4, 4.0f);
      }
      // Both conditions are needed: if the strike motion ends while the player is still held, the
      // body waits for GrabStep to finish with him.
      if (mGrabState == 0 && ended) Choose();
      return true;
    case 24:
      Turn(0.03f);
      MoveRoot();
      MoveFall();
      if (ended) Choose();
      return true;
    case 25:
      if (mTimer < 10.0f) Turn(0.1f);
      MoveFall();
      if (!wrapped) MoveRoot();
      mTimer -= mSpeed;
      if (TouchedPlayer() || mTimer < 0.0f) {
        ChangeAction(26);
        mMotionSpeed = 0.0f;
        mTimer = 20.0f;
      }
      return true;
    case 26:
      MoveFall();
      AttackDesire();
      mTimer -= mSpeed;
      if (mTimer < 0.0f) Choose();
      return true;
    case 27: {
      Turn(0.04f);
      // Leans the facing a fifth of the way towards the sidestep direction on each step, against
      // the Turn above. The axes are then rebuilt, so the position is saved and written back.
      FVECTOR z{0.8f * mMatrix.m[2][0] + 0.2f * mCircleDir.x, 0.8f * mMatrix.m[2][1] + 0.2f * mCircleDir.y,
                0.8f * mMatrix.m[2][2] + 0.2f * mCircleDir.z, 0.0f};
      FVECTOR y{mMatrix.m[1][0], mMatrix.m[1][1], mMatrix.m[1][2], 0.0f};
      if (z.x * z.x + z.y * z.y + z.z * z.z > 0.0f) {
        const FVECTOR t = Translation(mMatrix);
        Vu0AxisMatrixZY(&mMatrix, &z, &y);
        mMatrix.m[3][0] = t.x;
        mMatrix.m[3][1] = t.y;
        mMatrix.m[3][2] = t.z;
        mMatrix.m[3][3] = 1.0f;
      }
      MoveFall();
      if (!wrapped) MoveRoot();
      mTimer -= mSpeed;
      if (mTimer < 0.0f) {
        ChangeAction(28);
        mTimer = 20.0f;
        mMotionSpeed = 0.0f;
      }
      return true;
    }
    case 77:
      mTimer -= mSpeed;
      if (mTimer < 0.0f) {
        ChangeAction(76);
        SetMotion(40);
        mMotionSpeed = 1.0f;
        if (mChild[EM010_CHILD_REACTIVE].IsEmpty()) mChild[EM010_CHILD_REACTIVE] = Em010Follow(568, &mMatrix);
      }
      Turn(0.01f);
      MoveFall();
      if (!wrapped) MoveRoot();
      return true;
    case 76: {
      const float limit = CCom::mPowerUp != 0 ? 56.0f : 50.0f;
      if (mMoveTurn != 0 && mTblA.GetFrame() < limit) Turn(0.04f);
      if (mMoveRoot != 0) MoveRoot();
      if (mMoveFall != 0) MoveFall();
      if (trigger4 == 1 || trigger4 == 2) {
        mTblA.ClearTrigger(0, 4);
        Strike(0, 9, trigger4, 4.0f);
      }
      if (ended) Choose();
      return true;
    }
    case 79: {
      if (trigger0 != 0) mMotionProp[3] = mMotionProp[4] = 2;
      if (trigger0 >= 2) {
        for (int k = 0; k < 3; ++k) mMatrix.m[3][k] += mMatrix.m[2][k] * mVel[2] * mSpeed;
        // From rest at normal speed the charge reaches its limit of 100 after 50 moving steps.
        // Turning is sharp while the speed is under 10 and drops to a fifth from the fifth moving
        // step on, so a late sidestep gets past it.
        mVel[2] = std::min(mVel[2] + 2.0f * mSpeed, 100.0f);
      }
      Turn(mVel[2] < 10.0f ? 0.2f : 0.04f);
      // Against the player the charge holds on: the timer starts over and the frame ends here.
      if (TouchedPlayer()) {
        mTimer = 20.0f;
        return true;
      }
      mTimer -= mSpeed;
      if (mTimer < 0.0f) {
        ChangeAction(80);
        SetMotion(46);
      }
      if (!wrapped) MoveRoot();
      MoveFall();
      return true;
    }
    case 80:
      MoveFall();
      MoveRoot();
      if (ended) Choose();
      return true;
    case 81: {
      MoveOffWall(20.0f);
      if (trigger0 == 0) Turn(0.04f);
      if (mTblA.GetTrigger(0, 1) == 1) {
        mTblA.ClearTrigger(0, 1);
        for (int i = 0; i < 4; ++i) CEm010Shl00::Create(this, i, 4);
        Em010Follow(930, StrandRoot());
      }
      // Chains directly into the leap, which works out its flight from where the player is at this
      // moment.
      if (ended) StartAttack(123);
      return true;
    }
    case 82:
      MoveRoot();
      MoveFall();
      if (mTblA.GetFrame() > 0.0f) Turn(0.2f);
      if (ended) {
        ChangeAction(83);
        SetMotion(48);
        if (mChild[7].IsEmpty()) mChild[7] = Em010Follow(935, &mMatrix);
        CEffectBase::Create(3, 123, &mMatrix, 0);
      }
      return true;
    case 83:
      MoveRoot();
      MoveFall();
      if (trigger0 == 1) {
        for (int k = 0; k < 3; ++k) mMatrix.m[3][k] += mMatrix.m[0][k] * 2.0f * mSpeed;
      }
      if (trigger4 != 0) {
        mTblA.ClearTrigger(0, 4);
        // Two volumes from one trigger, one on each body. Each Strike sets its own status and
        // attack number first, so they go out as separate attacks.
        Strike(5, 9, 1, 30.0f);
        Strike(8, 10, 2, 30.0f);
      }
      if (ended) {
        ChangeAction(84);
        mTimer = 10.0f;
      }
      return true;
    case 84:
      if (mRequestQueueNum > 0) {
        Choose();
        return true;
      }
      mTimer -= mSpeed;
      if (mTimer < 0.0f) Choose();
      return true;
    case 86:
      if (trigger0 != 0) {
        // Under way the body leans on the ground again, not on the wall it left.
        mGroundAlign = 1;
        mWallAlign = 0;
        mMotionProp[3] = mMotionProp[4] = 2;
        for (int k = 0; k < 3; ++k) mMatrix.m[3][k] += mVel[k] * mSpeed;
        mVel[1] -= 2.0f * mSpeed;
        // An upward push is taken as the landing. Until then the leap has no time limit of its
        // own.
        if (mPush.y > 0.0f) {
          ChangeAction(88);
          SetMotion(50);
          CEffectBase::Create(0, 15, &mMatrix, 0);
        }
      }
      return true;
    case 88:
      mVel[1] -= 1.2f * mSpeed;
      MoveRoot();
      if (ended) Choose();
      return true;
    case 85:
      MoveRoot();
      if (ended) SetAction(122);
      return true;
    default:
      return false;
  }
}

void CEm010::Miss() {
  EndGrab();
  ChangeAction(22);
  SetMotion(43);
}

// Lets the aimed strand go, or misses if the way has become blocked since the aim. The state and
// lengths are set before the shell is made, and a failed shell goes through Miss, whose EndGrab
// winds the grab down again.
void CEm010::LaunchStrand(CPlayer* player) {
  const FMATRIX* root = StrandRoot();
  if (player == nullptr || root == nullptr || !LineClear(Translation(*root), PlayerPoint(player))) {
    Miss();
    return;
  }
  if (SClothPoint* points = mCloth.GetPoints()) {
    const FVECTOR p = Translation(*root);
    // Puts two cloth points back on the root with no speed left over, so the strand starts out
    // from the body.
    for (int i = 1; i <= 2; ++i) {
      points[i].SetPos(p.x, p.y, p.z);
      points[i].velocity = FVECTOR{0.0f, 0.0f, 0.0f, 0.0f};
    }
  }
  mStrandLen = mStrandLen0 = mStrandDistance;
  // Length the strand is reeled in to; GrabStep runs from mStrandLen0 down to this.
  mStrandLen1 = 150.0f;
  mReel = 0.0f;
  mStrandT = 0.0f;
  const float dx = player->mPos.x - mMatrix.m[3][0];
  const float dz = player->mPos.z - mMatrix.m[3][2];
  const float l = std::sqrt(dx * dx + dz * dz);
  mPullDir = l > 0.0f ? FVECTOR{dx / l, 0.0f, dz / l, 0.0f} : FVECTOR{0.0f, 0.0f, 1.0f, 0.0f};
  mGrabState = 1;
  mReelSound = 0.0f;
  mReelPeriod = 5.0f;
  mStrandMatrix = mStrandStart;
  mStrandShell = CWorkRef::Of(CEm010Shl01::Create(this));
  if (mStrandShell.IsEmpty()) {
    Miss();
    return;
  }
  ChangeAction(21);
  Em010Follow(930, root);
}

// Passes the player the current state of the hold under the ticket he gave out in BeginCaught.
// False means he is gone or refused it, so after a true result player is known not to be null.
bool CEm010::SendHold(CPlayer* player, uint8_t release, uint8_t state) {
  return player != nullptr && player->SetCaughtState(0, mGrabTicket, release, state) != 0;
}

void CEm010::EscapeEffect(CPlayer* player) {
  Em010EffectAt(772, FVECTOR{player->mPos.x, player->mPos.y + 100.0f, player->mPos.z, 1.0f});
}

// Steps the hold: 1 strand in flight, 2 seized, 3 held, 4 reeled in, 5 and 6 breaking loose.
// States that leave the switch by break go on to the height step at the end; those that return
// skip it.
void CEm010::GrabStep() {
  CPlayer* player = EmMainPlayer();
  const int column = LevelColumn();
  const bool ended = mTblA.IsEnd();
  const int mash = player != nullptr ? player->GetMashScore() : 0;
  switch (mGrabState) {
    case 1: {
      // At normal speed the strand reaches the aimed end after about 15 steps. The value is not
      // capped at 1, so the shot ends by a hit or by the shell going away.
      mStrandT += 0.07f * mSpeed;
      Vu0BlendMatrix(&mStrandMatrix, &mStrandStart, &mStrandEnd, 1.0f - mStrandT, mStrandT);
      // Halves the axes but not the position in row 3. The blend writes the matrix afresh each
      // step, so the halving does not add up.
      for (int r = 0; r < 3; ++r) {
        for (int k = 0; k < 3; ++k) mStrandMatrix.m[r][k] *= 0.5f;
      }
      if (mStrandHit != 0 && player != nullptr) {
        const int16_t ticket = player->BeginCaught(0, &mCatchMotions);
        if (ticket == 0) {
          Miss();
          return;
        }
        mGrabTicket = static_cast<uint8_t>(ticket);
        mGrabState = 2;
        mHoldSpeed = 0.0f;
        mReel = 0.0f;
        mStruggle = kSeizeBudget[column];
        if (!SendHold(player, 0, 0)) {
          Miss();
          return;
        }
        UtilPlayEnemySe(37, &mPos, EM010_ENEMY_ID, 0, 0);
        const FVECTOR at = PlayerPoint(player);
        if (CCollisionScr* scenery = EmScenery(); scenery != nullptr && (player->mStateFlags & PL_STATE_GROUND) == 0) {
          FVECTOR ground{};
          SCollisionPoly poly{};
          if (scenery->CheckGround(&at, &ground, &poly, 16)) Em010EffectAt(777, ground);
        }
        // Grab effects follow entry 3 of the player's bone table.
        if (const FMATRIX* bone = player->GetBoneMatrix(3)) {
          CEffectBase* hold = CEffectBase::CreateStd(3, 776, bone);
          if (hold != nullptr) hold->SetParent(nullptr, bone, 1);
          mChild[1] = hold;
        }
      } else if (mStrandShell.Get() == nullptr && mStrandHit == 0) {
        Miss();
      }
      return;
    }
    case 2:
      if (!ended) {
        mStruggle -= static_cast<float>(mash);
        if (!SendHold(player, 0, 0) || mStruggle < 0.0f) mGrabState = 5;
      } else if (SendHold(player, 0, 1)) {
        mGrabState = 3;
        mTimer = 180.0f;
        mMashWindow = 10.0f;
        mHoldMode = 1;
      } else {
        SendHold(player, 1, 1);
        Miss();
      }
      break;
    case 3: {
      mTimer -= mSpeed;
      // One strike in the middle of the hold. Setting the timer to 40 puts it outside the window,
      // so the strike comes once and about 40 frames of hold remain.
      if (mDistBand == 0 && mTimer > 40.0f && mTimer < 50.0f && mAction != 23) {
        SetMotion(44);
        Em010Follow(658, &mMatrix);
        ChangeAction(23);
        mTimer = 40.0f;
      }
      if (mTimer >= 0.0f) {
        mStruggle -= static_cast<float>(mash);
        if (mash != 0) {
          mHoldMode = 2;
          mMashWindow = 10.0f;
        }
        mMashWindow -= mSpeed;
        // Pausing costs the player his progress: a mash sets the window to 10, and at normal speed
        // ten steps without another let it run out and refill the budget. While he keeps mashing,
        // what he has worked off stays off.
        if (mMashWindow < 0.0f && (mTblA.IsLoop() || mash == 0)) {
          mHoldMode = 1;
          mStruggle = kSeizeBudget[column];
        }
        if (!SendHold(player, 0, mHoldMode)) {
          SendHold(player, 1, 4);
          Miss();
          return;
        }
        if (mStruggle < 0.0f) {
          mGrabState = 5;
          if (player != nullptr) EscapeEffect(player);
        }
      } else if (mDistBand == 0 && SendHold(player, 0, 4)) {
        SetMotion(44);
        Em010Follow(658, &mMatrix);
        ChangeAction(23);
        mGrabState = 4;
        // With 0.555 taken off per step, the lift peaks after 30 steps and has turned into an
        // equal fall after 60, which matches the reel's 61 steps at normal speed.
        mHoldSpeed = 16.65f;
        mReel = 0.0f;
        if (player != nullptr) {
          // The player's facing is his 16-bit yaw; his own frame builds his turn from it.
          const float dx = mMatrix.m[3][0] - player->mPos.x;
          const float dz = mMatrix.m[3][2] - player->mPos.z;
          const auto yaw = static_cast<int16_t>(Vu0Atan2Angle16(dx, dz));
          player->mYaw = yaw;
          // A full turn is 65536 units, so a yaw of 16384 becomes a quarter turn of about 1.571
          // radians. Both forms are written to keep them in agreement.
          player->Rotation().y = static_cast<float>(yaw) * 6.2831855f / 65536.0f;
        }
        mStruggle = kReelBudget;
      } else {
        // The hold ends here; a strike already under way plays on (action 21 takes the miss).
        SendHold(player, 1, 3);
        EndGrab();
        return;
      }
      break;
    }
    case 4: {
      if (!SendHold(player, 0, 4)) {
        EndGrab();
        return;
      }
      mStruggle -= static_cast<float>(mash);
      if (mStruggle < 0.0f) {
        mGrabState = 6;
        mHoldSpeed = 30.0f;
        EscapeEffect(player);
        break;
      }
      // A strand launched at 750 is 450 long when mReel is 0.5. The player is placed along the
      // direction stored at launch, so his own sideways movement has no effect.
      mReel += 0.0166f * mSpeed;
      mStrandLen = mStrandLen0 + (mStrandLen1 - mStrandLen0) * std::min(mReel, 1.0f);
      player->mPos.x = mMatrix.m[3][0] + mPullDir.x * mStrandLen;
      player->mPos.z = mMatrix.m[3][2] + mPullDir.z * mStrandLen;
      mReelSound -= mSpeed;
      if (mReelSound <= 0.0f) {
        mReelSound = mReelPeriod;
        UtilPlayEnemySe(56, &mPos, EM010_ENEMY_ID, 0, 0);
      }
      if (mReel >= 1.0f) {
        SendHold(player, 1, 4);
        EndGrab();
        return;
      }
      break;
    }
    case 5:
      if (SendHold(player, 0, 5) && !ended) return;
      if (mAction != 23) {
        ChangeAction(22);
        SetMotion(43);
      }
      SendHold(player, 1, 5);
      EndGrab();
      return;
    case 6:
      // Thrown up at 30 and slowed by 1.5 per step, the player is let go once his speed turns
      // negative, just after the top of the arc.
      if (!SendHold(player, 0, 6) || ended || mHoldSpeed < 0.0f) {
        SendHold(player, 2, 6);
        EndGrab();
        return;
      }
      break;
    default:
      return;
  }
  // The held player's height.
  if (player == nullptr) return;
  player->mPos.y += mHoldSpeed * mSpeed;
  // In states 2 and 3 the large drop takes a player caught in mid-air to the full fall speed of 30
  // within three steps.
  const float drop = mGrabState == 4 ? 0.555f : mGrabState == 6 ? 1.5f : 10.0f;
  mHoldSpeed = std::max(mHoldSpeed - drop, -30.0f);
}
