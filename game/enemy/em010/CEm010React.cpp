// Enemy 28: the hit reactions and the block, the deaths, the entrances and the power-up roar.
#include <algorithm>
#include <cmath>

#include "game/core/CGameMediator.h"
#include "game/effect/CEfcShadow.h"
#include "game/enemy/CEnemySetCtrl.h"
#include "game/enemy/EmSub.h"
#include "game/enemy/em010/CEm010.h"
#include "game/enemy/em010/CEm010Baby.h"
#include "game/player/CPlayer.h"
#include "game/player/PlayerDefs.h"
#include "game/world/CCollisionScr.h"
#include "game/world/CStage.h"
#include "high/effect/CEffectBase.h"
#include "high/model/CModel.h"
#include "high/motion/CBone.h"
#include "high/work/CMtRandom.h"

// Entries 0 and 1 keep their values, so a caller that needs those changed must set them itself.
void CEm010::SetProps(int32_t p2, int32_t p3, int32_t p4) {
  mMotionProp[2] = p2;
  mMotionProp[3] = p3;
  mMotionProp[4] = p4;
}

// There are six leg ends, three in each model, at bones 16, 19 and 22. For i = 4 that is 16 + 3 *
// 1 = 19 in the second model. A bone beyond the count or without a world matrix is passed over.
void CEm010::LegDust() {
  for (int i = 0; i < 6; ++i) {
    CBone** bones = i < 3 ? mpBoneA : mpBoneB;
    const int count = i < 3 ? mBoneNumA : mBoneNumB;
    const int end = 16 + 3 * (i % 3);
    if (end < count && bones[end] != nullptr && bones[end]->mpWorld != nullptr) {
      CEffectBase::Create(0, 44, bones[end]->mpWorld, 0);
    }
  }
}

// Turns the body at once, not step by step as Turn does. The height difference is left out of the
// direction, so a player higher or lower does not tip the body.
void CEm010::FacePlayer() {
  CPlayer* player = EmMainPlayer();
  if (player == nullptr) return;
  FVECTOR z{player->mPos.x - mMatrix.m[3][0], 0.0f, player->mPos.z - mMatrix.m[3][2], 0.0f};
  // With the player straight above or below there is no direction to build an axis from, so the
  // matrix stays as it is.
  if (!(z.x * z.x + z.z * z.z > 0.0f)) return;
  FVECTOR y{mMatrix.m[1][0], mMatrix.m[1][1], mMatrix.m[1][2], 0.0f};
  // The position is kept aside and written back, since the axis call has the whole matrix as its
  // output.
  const FVECTOR t{mMatrix.m[3][0], mMatrix.m[3][1], mMatrix.m[3][2], 1.0f};
  Vu0AxisMatrixZY(&mMatrix, &z, &y);
  mMatrix.m[3][0] = t.x;
  mMatrix.m[3][1] = t.y;
  mMatrix.m[3][2] = t.z;
  mMatrix.m[3][3] = 1.0f;
  // The stored yaw is taken from the new z axis so that it agrees with the matrix.
  SetYaw16(Vu0Atan2Angle16(mMatrix.m[2][0], mMatrix.m[2][2]));
}

void CEm010::BlockEffect() {
  // While the slot holds an effect no second one is made, so repeated blocks do not pile up
  // sparks.
  if (!mChild[EM010_CHILD_STRAND_FX].IsEmpty()) return;
  CEffectBase* effect = CEffectBase::CreateLink(3, 673, &mMatrix, 0, 0);
  if (effect != nullptr) effect->SetParent(nullptr, &mMatrix, 0);  // the spark stays on the body
  mChild[EM010_CHILD_STRAND_FX] = effect;
}

// Start of the fade that actions 70 to 72 carry on with AddAlpha. The model pointers are used
// without a test, so both models must exist by now.
void CEm010::FadeIn() {
  for (CDraw* draw : {&mDrawA, &mDrawB}) {
    CModel* model = draw->GetModel();
    model->SetAlpha(64, 1);
    for (int part = 0; part < model->GetPartNum(); ++part) model->SetPartAlpha(part, 0, 1);
  }
}

// True means the request was dealt with here, not that an action began: request 16 during action
// 79, for example, is swallowed. False leaves the request to the caller.
bool CEm010::StartReaction(int32_t request) {
  switch (request) {
    case 16: {
      if (mAction == 79) return true;
      // Action 3 and actions 32 to 34 are spent on a wall, so the ground block is exchanged for
      // its wall form.
      if (mAction == 3 || (mAction >= 32 && mAction <= 34)) {
        StartReaction(125);
        return true;
      }
      // A hit of exactly 100 damage still counts as light.
      const bool heavy = mLastDamage.hitType == 0 && mLastDamage.damage > 100.0f;
      // When the block is already up, a heavy hit plays motion 10 or 11 at even odds and a light
      // one merely shakes the body. The opening motion 6 and its spark belong to a block that
      // starts fresh.
      if (mAction == 29 || mAction == 30) {
        if (heavy) {
          SetMotion(gMtRandom.GetFloat() > 0.5f ? 10 : 11);
        } else {
          mShakeTime = 10.0f;
        }
      } else {
        SetMotion(6);
        BlockEffect();
      }
      // Negative means backwards along the body's z axis; the slide in RunReaction uses it up. A
      // hit of another type leaves the velocity as it was.
      if (mLastDamage.hitType == 0) mVel[2] = heavy ? -50.0f : -10.0f;
      ChangeAction(29);
      mBlockStrong = 1;
      return true;
    }
    case 125:
      if (mAction == 79) return true;
      ChangeAction(32);
      // If motion 6 is already playing it runs on, so a second request does not start it over.
      if (mMotionNo != 6) {
        SetMotion(6);
        BlockEffect();
      }
      mGroundAlign = 0;
      mWallAlign = 1;
      return true;
    case 0:
    case 1:
      ChangeAction(request == 0 ? 45 : 47);
      SetMotion(request == 0 ? (gMtRandom.GetFloat() > 0.5f ? 14 : 15) : 16);
      // These are written after SetMotion so that they stand whatever that call has set. The other
      // cases keep the same order.
      mMotionProp[2] = 3;
      mMotionProp[1] = 2;
      mTurnRate = 0.0f;
      return true;
    case 2:
      FacePlayer();
      ChangeAction(50);
      SetMotion(19);
      mMotionProp[2] = 3;
      mMotionProp[1] = 2;
      return true;
    case 7:
      ChangeAction(37);
      SetMotion(22);
      mMotionProp[0] = 1;
      mMotionProp[2] = 3;
      mMotionProp[1] = 6;
      // The launch speed of 22.4 loses 0.896 a frame in action 37, so at speed 1 the body rises
      // for 25 frames, about 291 units in all.
      mVel[1] = 22.4f;
      mFalling = 0;
      // The air time of 180 is granted on the first launch alone. Hits in the air do not refill
      // it, which limits how long the body can be kept up. The test must come before mAirborne is
      // set.
      if (mAirborne == 0) mAirTimer = 180.0f;
      mAirborne = 1;
      return true;
    case 8:
    case 9: {
      // While air time is left the body is held up by action 39. Once the timer is below zero,
      // requests 8 and 9 look for a landing instead.
      if (mAirTimer >= 0.0f || mAirborne == 0) {
        ChangeAction(39);
        SetMotion(25);
        mMotionProp[0] = 1;
        mMotionProp[2] = 3;
        mMotionProp[1] = 3;
        return true;
      }
      CCollisionScr* scenery = EmScenery();
      if (scenery == nullptr) return true;
      // The ground is probed 500 units ahead of the body and 10 above its height. If none is found
      // the request is used up and the current action goes on.
      FVECTOR from{mMatrix.m[3][0] + mMatrix.m[2][0] * 500.0f, mMatrix.m[3][1] + mMatrix.m[2][1] * 500.0f + 10.0f,
                   mMatrix.m[3][2] + mMatrix.m[2][2] * 500.0f, 1.0f};
      FVECTOR ground{};
      SCollisionPoly poly{};
      if (scenery->CheckGround(&from, &ground, &poly, 16)) {
        mAirborne = 0;
        ChangeAction(80);
        SetMotion(46);
        ClearProps(5);
        mMotionProp[2] = 4;
      }
      return true;
    }
    case 4:
    case 10:
      ChangeAction(59);
      SetMotion(27);
      mMotionProp[2] = 3;
      mMotionProp[1] = 4;
      LegDust();
      return true;
    case 11:
      ChangeAction(60);
      SetMotion(28);
      return true;
    case 12:
      ChangeAction(55);
      SetMotion(23);
      mMotionProp[2] = 3;
      mMotionProp[1] = 2;
      return true;
    case 127: {
      ChangeAction(56);
      SetMotion(24);
      mMotionProp[0] = 0;
      mMotionProp[2] = 3;
      mMotionProp[1] = 8;
      mVel[0] = mWallNormal.x * 10.0f;
      mVel[1] = mWallNormal.y * 10.0f;
      mVel[2] = mWallNormal.z * 10.0f;
      // The body is moved 150 units along its own up axis while that axis still points away from
      // the wall side it stood on; after the flip below the same step would go the other way.
      for (int k = 0; k < 3; ++k) mMatrix.m[3][k] += mMatrix.m[1][k] * 150.0f;
      // Negating both y and z is a half turn about the x axis, so the matrix stays a proper
      // rotation and is not mirrored.
      for (int k = 0; k < 3; ++k) {
        mMatrix.m[1][k] = -mMatrix.m[1][k];
        mMatrix.m[2][k] = -mMatrix.m[2][k];
      }
      // Saved after the flip: action 57 blends the up axis from this matrix to upright, with
      // mTimer running from 0 to 1.
      mSavedMatrix = mMatrix;
      mTimer = 0.0f;
      mGroundAlign = 0;
      mWallAlign = 0;
      return true;
    }
    case 14:
      ChangeAction(67);
      SetMotion(34);
      mMotionProp[0] = mMotionProp[2] = 0;
      Em010Follow(704, &mMatrix);
      return true;
    case 20:
    case 21: {
      // Request 20 follows the kind set in OnDeath, while 21 picks one of the two deaths at even
      // odds and stops the AI itself.
      const bool second = request == 20 ? mDeathKind == 1 : !(gMtRandom.GetFloat() > 0.5f);
      if (request == 21) mAiStopped = 1;
      FacePlayer();
      ChangeAction(second ? 62 : 61);
      SetMotion(second ? 30 : 29);
      Em010Follow(second ? 677 : 676, &mMatrix);
      mChild[EM010_CHILD_AURA_A].Kill();
      if (second) {
        if (CEfcShadow* shadow = mShadowFx.Get(); mEnemyCreateData.Param[0] == 0 && shadow != nullptr) {
          shadow->mFade = 1;
        }
      } else {
        // Action 61 shrinks the body from this scale, so it has to start at full size.
        mBodyScale = 1.0f;
      }
      mFade = 64;
      SetAttacker(mpLastAttacker.GetLinked(), &mDamageParam);
      return true;
    }
    case 128:
    case 129:
    case 130: {
      static constexpr int kAction[3] = {70, 71, 72};
      ChangeAction(kAction[request - 128]);
      // Request 128 plays motion 34 and lasts as long as it does. Requests 129 and 130 play motion
      // 0 and are timed by mTimer, 120 frames at speed 1.
      SetMotion(request == 128 ? 34 : 0);
      mMotionProp[3] = mMotionProp[4] = 2;
      if (request == 128) {
        Em010Follow(704, 23 < mBoneNumA && mpBoneA[23] != nullptr ? mpBoneA[23]->mpWorld : nullptr);
      } else {
        mTimer = 120.0f;
      }
      FadeIn();
      mFadingIn = 1;
      return true;
    }
    case 132:
    case 133:
    case 134:
      // Action and motion go in step: 132 gives 73 and 37, 134 gives 75 and 39.
      ChangeAction(73 + (request - 132));
      SetMotion(37 + (request - 132));
      return true;
    case 136:
      // With the player in front the roar starts at once. Otherwise action 65 turns first and goes
      // on to 66 when its motion ends.
      if (PlayerInFront()) {
        ChangeAction(66);
        SetMotion(35);
      } else {
        ChangeAction(65);
        SetMotion(9);
      }
      return true;
    default:
      return false;
  }
}

// Runs one step of the current action. ended says that its motion has finished, and false means
// the action is not one of those handled here.
bool CEm010::RunReaction(bool ended) {
  auto blockProps = [&]() {
    // Worked out anew on each step, because the player can walk round the body during the block:
    // from behind all three values drop to 0. The strong values apply to the ground block, actions
    // 29 to 31, and not to the wall block.
    if (!PlayerInFront()) {
      SetProps(0, 0, 0);
    } else if (mBlockStrong != 0 && mAction <= 31) {
      SetProps(6, 4, 2);
    } else {
      SetProps(2, 2, 2);
    }
  };
  auto slide = [&]() {
    for (int k = 0; k < 3; ++k) mMatrix.m[3][k] += mMatrix.m[2][k] * mVel[2] * mSpeed;
    // Each call keeps 70 percent of the speed. At speed 1 a heavy push of -50 moves the body 50,
    // 35, 24.5 and so on, about 167 units in all; a light one of -10 about 33.
    mVel[2] *= 0.7f;
  };
  const uint8_t trigger0 = mTblA.GetTrigger(0, 0);
  const uint8_t trigger1 = mTblA.GetTrigger(0, 1);
  switch (mAction) {
    // The ground block runs through 29 (raise), 30 (hold for 20) and 31 (lower), after which
    // Choose picks what follows. A new hit in 29 or 30 goes back to 29.
    case 29:
      blockProps();
      MoveFall();
      MoveRoot();
      Turn(0.05f);
      slide();
      if (ended) {
        ChangeAction(30);
        mTimer = 20.0f;
      }
      return true;
    case 30:
      blockProps();
      mTimer -= mSpeed;
      slide();
      if (mTimer < 0.0f) {
        ChangeAction(31);
        SetMotion(7);
      }
      return true;
    case 31:
      blockProps();
      MoveFall();
      if (ended) Choose();
      return true;
    case 32:
      blockProps();
      Turn(0.02f);
      MoveOffWall(20.0f);
      if (ended) {
        ChangeAction(33);
        mTimer = 30.0f;
        mGroundAlign = 0;
        mWallAlign = 1;
      }
      return true;
    case 33:
      blockProps();
      mTimer -= mSpeed;
      MoveOffWall(20.0f);
      if (mTimer < 0.0f) {
        ChangeAction(34);
        SetMotion(7);
        mGroundAlign = 0;
        mWallAlign = 1;
      }
      return true;
    case 34:
      blockProps();
      MoveOffWall(20.0f);
      if (ended) {
        ChangeAction(3);
        // Back on the wall, the wait is drawn anew between 300 and 500.
        mTimer = 300.0f + 200.0f * gMtRandom.GetFloat();
        SetMotion(0);
        mGroundAlign = 0;
        mWallAlign = 1;
      }
      return true;
    case 45:
    case 46:
    case 47:
      if (mMoveTurn != 0) Turn(0.0f);
      if (mMoveRoot != 0) MoveRoot();
      if (mMoveFall != 0) MoveFall();
      // Actions 45 and 46 lead into the block, whereas 47 goes on to start row 111, action 27 with
      // motion 1.
      if (ended) StartRequest(mAction == 47 ? 111 : 16);
      return true;
    case 49:
      MoveFall();
      if (ended) {
        ChangeAction(63);
        SetMotion(31);
        mMotionProp[2] = 7;
      }
      return true;
    case 50:
      MoveRoot();
      MoveFall();
      if (trigger0 == 1 || trigger0 == 2) {
        CEffectBase::Create(0, 44, &mMatrix, 0);
      } else if (trigger0 == 3) {
        LegDust();
      }
      if (ended) ToGetUp();
      return true;
    case 22:
    case 53:
      MoveRoot();
      if (ended) Choose();
      return true;
    case 37:
    case 38:
      mMatrix.m[3][1] += mVel[1] * mSpeed;
      mVel[1] -= 0.896f * mSpeed;
      if (mAction == 37) {
        mAirTimer -= mSpeed;
        // Landing needs the upward push and the motion's trigger together, so contact with the
        // floor just after the launch does not end the flight.
        if (mPush.y > 0.0f && trigger0 == 1) {
          ChangeAction(38);
          SetMotion(32);
          mAirborne = 0;
        }
      } else if (ended || mPush.y > 0.0f) {
        ToGetUp();
      }
      return true;
    case 39:
      mAirTimer -= mSpeed;
      if (ended) {
        ChangeAction(40);
        SetMotion(8);
        mMotionProp[0] = 1;
        mMotionProp[2] = 3;
        mMotionProp[1] = 3;
        // Action 39 does not move the body up or down, so the fall in action 40 starts from rest.
        mVel[1] = 0.0f;
      }
      return true;
    case 40:
      mAirTimer -= mSpeed;
      mMatrix.m[3][1] += mVel[1] * mSpeed;
      mVel[1] -= 0.896f * mSpeed;
      // Touching the floor ends the fall, however far the motion has got. Clearing mAirborne here
      // lets the next launch grant fresh air time.
      if (mPush.y > 0.0f) {
        ChangeAction(41);
        SetMotion(32);
        mMotionProp[2] = 3;
        mMotionProp[1] = 2;
        mAirborne = 0;
        LegDust();
      }
      return true;
    case 41:
    case 59:
      if (mAction == 59) MoveRoot();
      MoveFall();
      if (ended) ToGetUp();
      return true;
    case 60:
      MoveRoot();
      MoveFall();
      if (ended) {
        ChangeAction(53);
        SetMotion(21);
        mMotionProp[1] = 5;
      }
      return true;
    case 56:
      if (mTblA.GetFrame() > 40.0f) {
        ChangeAction(57);
        mMotionProp[0] = 0;
        mMotionProp[2] = 3;
        mMotionProp[1] = 8;
        mGroundAlign = 0;
        mWallAlign = 0;
      } else {
        mGroundAlign = 0;
      }
      return true;
    case 57:
    case 58: {
      // At speed 1 the blend takes 20 frames. Action 58 leaves the timer where it stopped, so the
      // body keeps its tilt after an early landing.
      if (mAction == 57) mTimer = std::min(mTimer + 0.05f * mSpeed, 1.0f);
      FVECTOR y{(1.0f - mTimer) * mSavedMatrix.m[1][0], (1.0f - mTimer) * mSavedMatrix.m[1][1] + mTimer,
                (1.0f - mTimer) * mSavedMatrix.m[1][2], 0.0f};
      FVECTOR z{mMatrix.m[2][0], mMatrix.m[2][1], mMatrix.m[2][2], 0.0f};
      // A saved up axis pointing straight down passes through zero halfway: at 0.5 the sum is -0.5
      // + 0.5 = 0. No axis can be built from that, so the matrix is left alone for the step.
      if (y.x * y.x + y.y * y.y + y.z * y.z > 0.0f) {
        const FVECTOR t{mMatrix.m[3][0], mMatrix.m[3][1], mMatrix.m[3][2], 1.0f};
        Vu0AxisMatrixYZ(&mMatrix, &y, &z);
        mMatrix.m[3][0] = t.x;
        mMatrix.m[3][1] = t.y;
        mMatrix.m[3][2] = t.z;
        mMatrix.m[3][3] = 1.0f;
      }
      MoveFall();
      if (mAction == 57) {
        if (mPush.y > 0.0f) {
          ChangeAction(58);
          mMotionProp[0] = 0;
          mMotionProp[2] = 3;
          mMotionProp[1] = 8;
          // The motion stood still during the fall and must run again, or ended would not come and
          // action 58 would not finish.
          mMotionSpeed = 1.0f;
        } else if (mTblA.GetFrame() >= 40.0f) {
          mMotionSpeed = 0.0f;
        }
        mGroundAlign = 0;
        mWallAlign = 0;
      } else if (ended) {
        StartReaction(11);
      }
      return true;
    }
    case 61:
    case 62: {
      MoveFall();
      MoveRoot();
      // The motion's second trigger paces the death: 1 fades the body, 2 drops the swarm, 3 gives
      // the reward. The flags mDeathSwarm and mRewarded make the last two happen once, although a
      // trigger may stay up for several steps.
      if (trigger1 == 1) {
        if (mEnemyCreateData.Param[0] == 0) mShadowFx.Kill();
        mDrawA.GetModel()->SetAlpha(mFade, 1);
        mDrawB.GetModel()->SetAlpha(mFade, 1);
        // The fade falls by one a step from 64 and stops at 1.
        if (mFade > 1) --mFade;
        if (mAction == 61) mBodyScale -= 0.0044f * mSpeed;
      }
      if (mAction == 62 && trigger1 == 2 && mDeathSwarm == 0) {
        mDeathSwarm = 1;
        ReleaseBabies(2);
      }
      if (trigger1 == 3 && mRewarded == 0) {
        mRewarded = 1;
        GiveKillReward(&mEnemyCreateData, KILL_REWARD_NORMAL);
      }
      // The body goes away when the motion ends, so the triggers for swarm and reward have to lie
      // before that.
      if (ended) RequestKill();
      return true;
    }
    case 70:
    case 71:
    case 72: {
      const bool cue = trigger0 != 0;
      // The alpha climbs by one each step until the trigger comes up; then both models are reset
      // once and mFadingIn ends the fade.
      if (mFadingIn != 0 && !cue) {
        mDrawA.GetModel()->AddAlpha(1);
        mDrawB.GetModel()->AddAlpha(1);
      }
      if (mFadingIn != 0 && cue) {
        mFadingIn = 0;
        mDrawA.GetModel()->ResetAlpha();
        mDrawB.GetModel()->ResetAlpha();
      }
      if (mAction == 70) {
        if (ended) Choose();
      } else {
        mTimer -= mSpeed;
        if (mTimer < 0.0f) Choose();
      }
      return true;
    }
    case 73:
    case 74:
    case 75:
      // Action 75 has no effect of its own. For 73 and 74 the flag keeps a trigger that stays up
      // from making a second one.
      if (mAction != 75 && trigger0 != 0 && mEntranceCue == 0) {
        mEntranceCue = 1;
        Em010Follow(704, 23 < mBoneNumA && mpBoneA[23] != nullptr ? mpBoneA[23]->mpWorld : nullptr);
      }
      if (ended) Choose();
      return true;
    case 65:
      AttackDesire();
      if (trigger0 == 1) Turn(0.1f);
      MoveFall();
      if (ended) {
        ChangeAction(66);
        SetMotion(35);
      }
      return true;
    default:
      return false;
  }
}

bool CEm010::ReleaseBabies(int mode) {
  CEnemySetCtrl* sets = EmEnemySets();
  // 27 is the actor id of the swarm, so no new one is released while another lives. Without an
  // enemy list the test is skipped.
  if (sets != nullptr && sets->GetLive27Count() > 0) return false;
  // False also covers a failed creation, so true means that a swarm really exists.
  return CEm010Baby::Create(this, mode) != nullptr;
}

// Common way out of the knock-downs and landings above. The property is written after SetMotion so
// that 4 is the value that stands.
void CEm010::ToGetUp() {
  ChangeAction(52);
  SetMotion(20);
  mMotionProp[1] = 4;
}
