// The archer's damage reactions and deaths: the mapping of reaction types to queued states, the
// ledge search of a death and the reaction and death states' update routines.
#include "game/enemy/EmSub.h"
#include "game/enemy/em013/CEm013.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "game/core/CGameMediator.h"
#include "game/core/UtilityFunc.h"
#include "game/player/CPlayer.h"
#include "game/player/PlayerDefs.h"
#include "high/effect/CEffectBase.h"
#include "high/motion/CBone.h"

namespace {

// Callers pass the body matrix for a landing and bone 2's world matrix for a wall strike. The
// matrix goes on by pointer, so it has to hold this frame's values at the call.
void Effect(int number, const FMATRIX* matrix) { CEffectBase::Create(3, number, matrix, 0x10); }

}  // namespace

// Nothing starts here: a reaction is only written into mQueuedState, and StartQueuedState starts
// it later and empties the queue. A second call before that overwrites the first, so the last type
// that maps to a state wins.
void CEm013::SetAction(int32_t type) {
  mActionType = type;
  // Heavy reactions also take over the think: its mode becomes the reaction mode, begun again from
  // step 0. Types 0 and 1 leave the think mode as it is.
  auto heavy = [this](int32_t state) {
    mQueuedState = state;
    mThinkMode = EM013_THINK_REACTION;
    mThinkStep = 0;
    mHitFlag = 1;
  };
  switch (type) {
    case 0:
      mQueuedState = mLightToggle == 0 ? EM013_AS_DMG_LIGHT_B : EM013_AS_DMG_LIGHT_C;
      mLightToggle ^= 1;
      mHitFlag = 1;
      break;
    case 1:
      mQueuedState = EM013_AS_DMG_LIGHT_A;
      mHitFlag = 1;
      break;
    case 2: heavy(EM013_AS_DMG_BLOW_A); break;
    case 3: heavy(EM013_AS_DMG_BLOW_D); break;
    case 4:
    case 5: heavy(EM013_AS_DMG_KNOCK); break;
    case 7: heavy(EM013_AS_DMG_DOWN_B); break;
    case 8:
    case 9:
      // Types 8 and 9 share one toggle, so an 8 followed by a 9 still alternates. The toggle is
      // read before it flips.
      heavy(mSpinToggle == 0 ? EM013_AS_DMG_SPIN_A : EM013_AS_DMG_SPIN_B);
      mSpinToggle ^= 1;
      break;
    case 10:
    case 11: heavy(EM013_AS_DMG_SLAM); break;
    case 12: heavy(EM013_AS_DMG_STUN); break;
    case COM_ACT_DEATH_GROUND:
      // A death does not pass through the light hits, down A or the stun, the states in this file
      // that reset the flag at their end, so it is reset here.
      mHitFlag = 0;
      mAiStopped = 1;
      SetAttacker(mpLastAttacker.GetLinked(), &mDamageParam);
      DeathChoice();
      break;
    // This death skips DeathChoice: no ledge is searched and state 35 is queued whatever layer 0
    // is playing.
    case COM_ACT_DEATH_AIR:
      mHitFlag = 0;
      mAiStopped = 1;
      mThinkMode = EM013_THINK_DEATH;
      mThinkStep = 0;
      mQueuedState = EM013_AS_DMG_DIE;
      SetAttacker(mpLastAttacker.GetLinked(), &mDamageParam);
      break;
    default:
      break;  // recorded only
  }
}

// Chooses by the state layer 0 is in now, not by the queue. The first group leads to the lying
// death, the spins to the plain one, and only the remaining states search for a ledge, with the
// plain death as the fallback.
void CEm013::DeathChoice() {
  switch (mLayerState[0]) {
    case EM013_AS_DMG_BLOW_C:
    case EM013_AS_DMG_BLOW_F:
    case EM013_AS_DMG_GETUP_B:
    case EM013_AS_DMG_AIR_C:
    case EM013_AS_DMG_AIR_F:
    case EM013_AS_DMG_KNOCK:
    case EM013_AS_DMG_SLAM:
      mQueuedState = EM013_AS_DMG_NEKOROBI_DIE;
      mThinkMode = EM013_THINK_DEATH;
      mThinkStep = 0;
      return;
    case EM013_AS_DMG_SPIN_A:
    case EM013_AS_DMG_SPIN_B:
      mQueuedState = EM013_AS_DMG_DIE;
      mThinkMode = EM013_THINK_DEATH;
      mThinkStep = 0;
      return;
    default:
      break;
  }
  mLedgeDeath = 0;
  // The order decides ties: straight ahead is tried first and the first ledge found ends the
  // search.
  constexpr int kOffsets[4] = {0, 90, 180, 270};
  for (int degrees : kOffsets) {
    // 90 degrees becomes 16384. 180 gives 32768, which wraps to -32768 in 16 bits, and 270 wraps
    // to -16384; both are still the same angles modulo a full turn.
    const auto offset = static_cast<int16_t>(static_cast<int32_t>(degrees * 65536.0f / 360.0f + 0.5f));
    if (!FindLedge(offset)) continue;
    mFallYaw = offset;
    mLedgeDeath = 1;
    // The think mode is left alone on this path, because the fall death states set the death mode
    // themselves when the body lands.
    mQueuedState = EM013_AS_DMG_FALL_DIE;
    return;
  }
  mThinkMode = EM013_THINK_DEATH;
  mThinkStep = 0;
  mQueuedState = EM013_AS_DMG_DIE;
}

// Measures from a point 180 units out along the body's yaw plus the offset and 130 above its
// origin. Level ground gives about 130 and fails; the floor there must lie at least 70 below the
// origin to reach 200.
bool CEm013::FindLedge(int16_t offset) {
  const float yaw = static_cast<float>(static_cast<int16_t>(Yaw16() + offset)) * (6.2831855f / 65536.0f);
  const FVECTOR point{mPos.x + std::sin(yaw) * 180.0f, mPos.y + 130.0f, mPos.z + std::cos(yaw) * 180.0f, 1.0f};
  return UtilGetHeightAboveGround(&point, this) >= 200.0f;
}

// Flies both throws. Blow A and D are the rising halves, B and E the falling ones, and the
// velocity carries over between them; C and F are the landings. A and B face the player and travel
// backwards, D and E travel the way the body faces.
void CEm013::KnockBack(int32_t state) {
  const bool fromFront = state == EM013_AS_DMG_BLOW_A || state == EM013_AS_DMG_BLOW_B;
  const bool firstPhase = state == EM013_AS_DMG_BLOW_A || state == EM013_AS_DMG_BLOW_D;
  FVECTOR& v = Velocity();
  const FVECTOR& a = Acceleration();
  uint8_t& phase = mLayerStep[0][0];
  // StartState zeroes this phase, so the launch speeds are set once, on the throw's first frame.
  // At work speed 1 the upward 16 loses 1.3 a frame and turns negative on frame 13 (16 - 16.9 =
  // -0.9), which ends the rising half.
  if (firstPhase && phase == 0) {
    v = FVECTOR{0.0f, 16.0f, 35.0f, 1.0f};
    Acceleration() = FVECTOR{0.0f, -1.3f, -0.9f, 1.0f};
    if (fromFront) {
      if (CPlayer* player = EmMainPlayer()) SetYaw16(UtilCalcRotYToTarget(&player->mPos, &mPos));
    }
    phase = 1;
  }
  // The velocity is kept on this exit: air B and E later fall on with its y part.
  if (firstPhase && mHeightAboveGround >= 90.0f && IsWallHit()) {  // thrown against a wall high up
    const int wall = static_cast<int16_t>(GetWallAngle());
    SetYaw16(fromFront ? wall : wall - 0x8000);
    if (mpBone[2] != nullptr) Effect(336, mpBone[2]->mpWorld);
    StartState(fromFront ? EM013_AS_DMG_AIR_A : EM013_AS_DMG_AIR_D);
    return;
  }
  const int16_t moveYaw = static_cast<int16_t>(fromFront ? Yaw16() - 0x8000 : Yaw16());
  UtilMoveByRotY(&mPos, moveYaw, v.z, v.y, mSpeed);
  v.x += a.x * mSpeed;
  v.y += a.y * mSpeed;
  // The floor of 0.5 keeps the body drifting instead of reversing. At work speed 1, 35 less 0.9 a
  // frame reaches it after about 39 frames.
  v.z = std::max(v.z + a.z * mSpeed, 0.5f);
  // Blow A, D and B can only land while moving down; blow E is tested at any speed. At a low work
  // speed the first step upwards can be smaller than CheckLanding's 10-unit margin, and a rising
  // body would count as landed.
  const bool landingChecked = firstPhase || state == EM013_AS_DMG_BLOW_E || v.y < 0.0f;
  if (landingChecked && (!firstPhase || v.y < 0.0f) && CheckLanding(0.0f)) {
    Effect(335, &mBodyMatrix);
    StartState(fromFront ? EM013_AS_DMG_BLOW_C : EM013_AS_DMG_BLOW_F);
    return;
  }
  if (firstPhase && v.y <= 0.0f) StartState(fromFront ? EM013_AS_DMG_BLOW_B : EM013_AS_DMG_BLOW_E);
}

// Advances the reaction or death by one frame, using layer 0's table as the clock. The survivable
// throws and falls run through a landing state into down A, which returns to stand and drops the
// hit flag.
void CEm013::UpdateReaction(int32_t state) {
  CCharTblMgr& body = mTbl[0];
  FVECTOR& v = Velocity();
  FVECTOR& a = Acceleration();
  uint8_t& phase = mLayerStep[0][0];
  switch (state) {
    case EM013_AS_DMG_LIGHT_A:
    case EM013_AS_DMG_LIGHT_B:
    case EM013_AS_DMG_LIGHT_C:
      if (body.IsEnd()) {
        // This reset spares the arm layers in the middle of a volley; StartState(STAND) without
        // the arm flag would cut them off.
        ResetLayersToStand();
        mHitFlag = 0;
      } else if (state == EM013_AS_DMG_LIGHT_A || mMode == 0) {
        mMotionSpeed = 1.0f;
      }
      break;
    case EM013_AS_DMG_BLOW_A:
    case EM013_AS_DMG_BLOW_B:
    case EM013_AS_DMG_BLOW_D:
    case EM013_AS_DMG_BLOW_E:
      KnockBack(state);
      break;
    case EM013_AS_DMG_BLOW_C:
    case EM013_AS_DMG_BLOW_F:
    case EM013_AS_DMG_SLAM:
      if (body.IsEnd()) StartState(EM013_AS_DMG_DOWN_A);
      break;
    case EM013_AS_DMG_DOWN_A:
      if (body.IsEnd()) {
        StartState(EM013_AS_STAND);
        mHitFlag = 0;
      }
      break;
    case EM013_AS_DMG_DOWN_B:
      // The launch waits for frame 1 of the motion. At work speed 1 the body rises 22.4 at once
      // and keeps 21.504, which gravity uses up in 24 more frames. The clamp then holds it at its
      // height until the motion ends and get-up A lets it fall.
      if (phase == 0) {
        if (body.GetFrame() >= 1.0f) {
          mPos.y += 22.4f * mSpeed;
          v.y = 22.4f - 0.896f * mSpeed;
          a.y = -0.896f;
          phase = 1;
        }
      } else {
        mPos.y += v.y * mSpeed;
        v.y = std::max(v.y + a.y * mSpeed, 0.0f);
      }
      if (body.IsEnd()) StartState(EM013_AS_DMG_GETUP_A);
      break;
    case EM013_AS_DMG_GETUP_A:
      mPos.y += v.y * mSpeed;
      v.y += a.y * mSpeed;
      if (v.y < 0.0f && CheckLanding(0.0f)) {
        Effect(335, &mBodyMatrix);
        StartState(EM013_AS_DMG_GETUP_B);
      }
      break;
    case EM013_AS_DMG_GETUP_B:
      if (body.IsEnd()) {
        StartState(EM013_AS_DMG_DOWN_A);
        v = FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
        a = FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
      }
      break;
    case EM013_AS_DMG_SPIN_A:
    case EM013_AS_DMG_SPIN_B:
      if (phase == 0) {
        v = FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
        a = FVECTOR{0.0f, -0.15f, 0.0f, 1.0f};
        phase = 1;
      }
      IntegrateMove();
      // Landing is tested before the end of the motion, so a frame with both goes to get-up B;
      // without ground, get-up A continues the fall.
      if (v.y < 0.0f && CheckLanding(0.0f)) {
        Effect(335, &mBodyMatrix);
        StartState(EM013_AS_DMG_GETUP_B);
      } else if (body.IsEnd()) {
        StartState(EM013_AS_DMG_GETUP_A);
      }
      break;
    case EM013_AS_DMG_AIR_A:
    case EM013_AS_DMG_AIR_D:
      mMotionSpeed = 1.0f;
      if (body.IsEnd()) StartState(state == EM013_AS_DMG_AIR_A ? EM013_AS_DMG_AIR_B : EM013_AS_DMG_AIR_E);
      break;
    case EM013_AS_DMG_AIR_B:
    case EM013_AS_DMG_AIR_E:
      mMotionSpeed = 1.0f;
      v.y += a.y * mSpeed;
      mPos.y += v.y * mSpeed;
      if (body.IsEnd() && CheckLanding(0.0f)) {
        Effect(335, &mBodyMatrix);
        StartState(state == EM013_AS_DMG_AIR_B ? EM013_AS_DMG_AIR_C : EM013_AS_DMG_AIR_F);
      }
      break;
    case EM013_AS_DMG_AIR_C:
    case EM013_AS_DMG_AIR_F:
      if (body.IsEnd()) {
        if (state == EM013_AS_DMG_AIR_F) SetYaw16(Yaw16() - 0x8000);
        StartState(EM013_AS_DMG_DOWN_A);
      }
      break;
    case EM013_AS_DMG_STUN:
      if (body.IsEnd()) mHitFlag = 0;
      break;
    case EM013_AS_DMG_KNOCK:
      // Phase 0 sets the speeds, 1 moves until the motion ends, 2 keeps falling and tests for
      // ground, and the default branch (phase 3) waits for the landing motion to finish.
      switch (phase) {
        case 0:
          v = FVECTOR{0.0f, -20.0f, 0.0f, 1.0f};
          a = FVECTOR{0.0f, -1.0f, 0.0f, 1.0f};
          phase = 1;
          break;
        case 1:
          IntegrateMove();
          if (body.IsEnd()) phase = 2;
          break;
        case 2: {
          v.x += a.x * mSpeed;
          v.y += a.y * mSpeed;
          v.z += a.z * mSpeed;
          FVECTOR step{};
          Vu0MulVectorScalar(&step, &v, mSpeed);
          mPos.x += step.x;
          mPos.y += step.y;
          mPos.z += step.z;
          if (CheckLanding(0.0f)) {
            Effect(335, &mBodyMatrix);
            mWork.mAir = 0;
            // The landing motion goes straight into the tables because StartState would zero the
            // phase. Layer 0 keeps its state, so the air flag has to be cleared by hand above.
            for (CCharTblMgr& table : mTbl) table.SetTableEx(1, 14, 109, 0, CHARTBL_FROM_TABLE, CHARTBL_FROM_TABLE);
            phase = 3;
          }
          break;
        }
        default:
          if (body.IsEnd()) StartState(EM013_AS_DMG_DOWN_A);
          break;
      }
      break;
    case EM013_AS_DMG_FALL_DIE: {
      mMotionSpeed = 1.0f;
      if (phase == 0) {
        // A yaw of 16384 gives a step of 163. The 32-bit cast matters for -32768, whose absolute
        // value does not fit in 16 bits; it gives 327.
        mFallStep = static_cast<int16_t>(std::abs(static_cast<int32_t>(mFallYaw)) / 100);
        phase = 1;
      }
      int16_t yaw = Yaw16();
      UtilStepAngle(&yaw, &mFallYaw, mFallStep);
      SetYaw16(yaw);
      // Until the trigger is set the body still stands on the ledge, where CheckLanding would
      // succeed at once.
      if (body.GetTrigger(0, 1) != 0 && CheckLanding(0.0f)) {
        CEffectBase::Create(3, 335, &mBodyMatrix, 0x10);
        mThinkMode = EM013_THINK_DEATH;
        mThinkStep = 0;
        StartState(EM013_AS_DMG_NEKOROBI_DIE);
      } else if (body.IsEnd()) {
        // The root delta is taken before StartState replaces the motion, since it becomes the
        // speed of the fall. Without a model it is zero.
        const FVECTOR delta = mDraw[0].IsModelSet() != 0 ? mDraw[0].GetRootDelta() : FVECTOR{};
        StartState(EM013_AS_DMG_FALL_DIE_FALL);
        v = FVECTOR{delta.x, delta.y - mSpeed, delta.z, 1.0f};
        a = FVECTOR{0.0f, -1.0f, 0.0f, 1.0f};
        mPos.x += delta.x * mSpeed;
        mPos.y += delta.y * mSpeed;
        mPos.z += delta.z * mSpeed;
      }
      break;
    }
    case EM013_AS_DMG_FALL_DIE_FALL:
      mPos.y += v.y * mSpeed;
      mPos.z += v.z * mSpeed;
      // Gravity counts double here: with a.y at -1 the downward speed grows by 2 a frame at work
      // speed 1.
      v.y += 2.0f * a.y * mSpeed;
      if (v.y < 0.0f && CheckLanding(0.0f)) {
        Effect(335, &mBodyMatrix);
        mThinkMode = EM013_THINK_DEATH;
        mThinkStep = 0;
        StartState(EM013_AS_DMG_NEKOROBI_DIE);
      }
      break;
    default:
      break;  // 35 and 42 wait for the fade; the unused numbers do nothing
  }
}
