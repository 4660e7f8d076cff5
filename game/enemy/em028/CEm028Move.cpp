// The seizing boss's idle, steering moves (approach, dash, back off, circle, two diagonals), its
// hover above the ground and its teleport (actions 7, 8 and 9).
#include <algorithm>
#include <cmath>

#include "game/core/CGameMediator.h"
#include "game/core/UtilityFunc.h"
#include "game/enemy/EmSub.h"
#include "game/enemy/EnemyBody.h"
#include "game/enemy/em028/CEm028.h"
#include "game/player/CPlayer.h"
#include "game/player/PlayerDefs.h"
#include "game/world/CCollisionScr.h"
#include "game/world/CStage.h"
#include "high/effect/CEffectBase.h"
#include "high/effect/CGenerator.h"
#include "high/motion/CBone.h"
#include "high/work/CMtRandom.h"
#include "low/KernelAssert.h"

namespace {

constexpr const char* kSource = "game/CEm028";
constexpr uint32_t kGroundMask = 16;

// By level class: the time limits of one action by phase, then distance, acceleration, maxima.
constexpr SEm028Move Row(float t, float distance, float accel, float maxSpeed) { return {t, distance, accel, maxSpeed}; }

// On failure the height is left untouched, so callers can keep their last known ground.
bool GroundBelow(const FVECTOR& point, float* height) {
  CCollisionScr* scenery = EmScenery();
  if (scenery == nullptr) return false;
  FVECTOR ground{};
  SCollisionPoly poly{};
  if (!scenery->CheckGround(&point, &ground, &poly, kGroundMask)) return false;
  *height = ground.y;
  return true;
}

// (0, 0, length) turned by a 16-bit yaw.
FVECTOR Turned(int yaw, float x, float z) {
  // The cast wraps the angle into half a turn either way. For (0, 1) a yaw of 0x4000 gives a unit
  // vector along x.
  const float r = static_cast<float>(static_cast<int16_t>(yaw)) * (6.2831855f / 65536.0f);
  const float s = std::sin(r);
  const float c = std::cos(r);
  return FVECTOR{x * c + z * s, 0.0f, -x * s + z * c, 0.0f};
}

}  // namespace

// Lays out nine entries as level class x 3 + phase. Only the time limit changes with the phase;
// the maximum speed changes with the level class.
#define EM028_MOVE_ROWS(time0, time1, time2, distance, accel, m0, m1, m2)                                       \
  {Row(time0[0], distance, accel, m0), Row(time0[1], distance, accel, m0), Row(time0[2], distance, accel, m0), \
   Row(time1[0], distance, accel, m1), Row(time1[1], distance, accel, m1), Row(time1[2], distance, accel, m1), \
   Row(time2[0], distance, accel, m2), Row(time2[1], distance, accel, m2), Row(time2[2], distance, accel, m2)}

namespace {
constexpr float kIdleT[3][3] = {{30, 20, 10}, {60, 40, 30}, {40, 30, 20}};
constexpr float kLongT[3][3] = {{200, 150, 120}, {150, 120, 100}, {120, 100, 80}};
constexpr float kShortT[3][3] = {{120, 100, 80}, {100, 80, 60}, {80, 60, 40}};
}  // namespace

// The first index is the action number, 0 to 6. Action 1 at level class 1 and phase 2 is entry 5:
// time 100, distance 300, acceleration 0.1 and a maximum speed of 3.
const SEm028Move kEm028Move[7][9] = {
    EM028_MOVE_ROWS(kIdleT[0], kIdleT[1], kIdleT[2], 0.0f, 0.0f, 0.0f, 0.0f, 0.0f),
    EM028_MOVE_ROWS(kLongT[0], kLongT[1], kLongT[2], 300.0f, 0.1f, 2.5f, 3.0f, 3.5f),
    EM028_MOVE_ROWS(kLongT[0], kLongT[1], kLongT[2], 300.0f, 0.5f, 6.0f, 7.0f, 8.0f),
    EM028_MOVE_ROWS(kLongT[0], kLongT[1], kLongT[2], 900.0f, 0.5f, 6.0f, 7.0f, 8.0f),
    EM028_MOVE_ROWS(kShortT[0], kShortT[1], kShortT[2], 0.0f, 0.2f, 2.5f, 3.0f, 3.5f),
    EM028_MOVE_ROWS(kShortT[0], kShortT[1], kShortT[2], 300.0f, 0.1f, 2.5f, 3.0f, 3.5f),
    EM028_MOVE_ROWS(kShortT[0], kShortT[1], kShortT[2], 800.0f, 0.1f, 2.5f, 3.0f, 3.5f),
};
#undef EM028_MOVE_ROWS

// Turns at once, with no limit on the turning speed. Without a player the yaw stays as it is.
void CEm028::FacePlayer() {
  if (CPlayer* player = EmMainPlayer()) {
    SetEnemyYaw(this, static_cast<uint16_t>(UtilCalcRotYToTarget(&player->mPos, &mPos)));
  }
}

void CEm028::Hover() {
  FVECTOR probe = mPos;
  // The probe starts 100 above the boss, so ground slightly higher than his own position is still
  // found below it.
  probe.y += 100.0f;
  float height = 0.0f;
  if (!GroundBelow(probe, &height)) return;
  mGroundHeight = height;
  // During the hold the ground height is still refreshed, but the boss is not moved.
  if (mActionStatus == 36) return;
  // Each live satellite lifts the boss by 10, so he sinks as they are lost. With the ground at 100
  // and four alive the target is 140: from 120 he goes to 125 and 130, and then, no longer more
  // than 10 away, straight to 140.
  const float target = mGroundHeight + 10.0f * static_cast<float>(mLiveSatellites);
  if (target - mPos.y > 10.0f) {
    mPos.y += 5.0f;
  } else if (mPos.y - target > 10.0f) {
    mPos.y -= 5.0f;
  } else {
    mPos.y = target;
  }
}

// Moves along dir, which must have length 1, and sets mDone when the action's distance is reached.
// The step while accelerating is the square of the speed, so a maximum of 8 means 64 per frame at
// an mSpeed of 1.
void CEm028::Steer(int action, const FVECTOR& dir, bool brake) {
  const SEm028Move& rec = MoveRecord(action);
  float length = 0.0f;
  if (!brake) {
    mMoveSpeed = UtilAddLimit(mMoveSpeed, rec.maxSpeed, rec.accel * mSpeed);
    length = mMoveSpeed * mMoveSpeed;
  } else {
    mMoveSpeed *= 0.98f;
    // Under the brake only action 1 keeps the square. The others move by the speed itself, so from
    // 2.5 the step goes from 6.25 to 2.45.
    length = action == 1 ? mMoveSpeed * mMoveSpeed : mMoveSpeed;
  }
  if (action != 4) {
    const bool away = action == 3 || action == 6;
    // Room is the way left until the wanted distance, counted outwards for the retreating actions
    // 3 and 6. In action 2, with the player 340 away and a distance of 300, a step of 64 is cut to
    // 40 and the move is done. Action 4 has no distance to reach and skips this.
    const float room = away ? rec.distance - mPlayerDist : mPlayerDist - rec.distance;
    if (room <= 0.0f) {
      length = 0.0f;
      mDone = 1;
    } else if (length > room) {
      length = room;
      mDone = 1;
    }
  }
  mPos.x += dir.x * length * mSpeed;
  mPos.z += dir.z * length * mSpeed;
}

void CEm028::ActionIdle() {
  mActionTime += mSpeed;
  if (CWork::mStep[2] == 0) {
    CWork::mStep[2] = 1;
  } else if (CWork::mStep[2] != 1) {
    KernelAssert(false, "false", kSource, 871);
  }
  if (mActionTime > MoveRecord(0).time) mDone = 1;
  if (mDone != 0) {
    // The sequence goes on; at its end the boss idles with the done flag kept for the think.
    if (mSequence >= 0 && NextStep()) mDone = 0;
  }
  CLockOnTarget::RegisterTarget(&mLockOn);
  FacePlayer();
}

// Step 1 moves and step 2 brakes. Actions 2 and 3 finish without braking, the others pass through
// step 2. In both steps the direction is worked out afresh from the player's position, so the path
// follows him.
void CEm028::ActionMove() {
  static constexpr int kLines[7] = {871, 939, 1095, 1185, 1234, 1382, 1536};
  const int a = mActionStatus;
  const SEm028Move& rec = MoveRecord(a);
  CPlayer* player = EmMainPlayer();
  mActionTime += mSpeed;
  uint8_t& step = CWork::mStep[2];
  if (step == 0) {
    step = 1;
    // Chosen once on entry, so the boss keeps circling the same way for the whole action.
    if (a >= 4) mSide = static_cast<uint8_t>(gMtRandom.GetU32() & 1u);
  }
  if (step != 1 && step != 2) {
    KernelAssert(false, "false", kSource, kLines[a]);
  } else if (player != nullptr) {
    FVECTOR dir{};
    if (a <= 3) {
      dir = a == 3 ? FVECTOR{mPos.x - player->mPos.x, 0.0f, mPos.z - player->mPos.z, 0.0f}
                   : FVECTOR{player->mPos.x - mPos.x, 0.0f, player->mPos.z - mPos.z, 0.0f};
      const float len = std::sqrt(dir.x * dir.x + dir.z * dir.z);
      // When both stand on the same spot dir stays zero and the division is skipped.
      if (len > 0.0f) {
        dir.x /= len;
        dir.z /= len;
      }
    } else {
      int turn = 0;
      if (a == 4) turn = mSide == 0 ? 0x4000 : -0x4000;
      // 13653 units are about 75 degrees, so action 5 circles while closing in. The 19114 of
      // action 6 are about 105 degrees, which circles while drawing away.
      if (a == 5) turn = mSide == 1 ? -13653 : 13653;
      if (a == 6) turn = mSide == 1 ? 19114 : -19114;
      dir = Turned(UtilCalcRotYToTarget(&player->mPos, &mPos) + turn, 0.0f, 1.0f);
    }
    const bool timeOut = mActionTime > rec.time;
    const bool near = mPlayerDist < rec.distance;
    const bool far = mPlayerDist > rec.distance;
    if (step == 1) {
      bool brake = false;
      switch (a) {
        case 1:
          brake = near || timeOut;
          break;
        case 2:
          if (near || timeOut) mDone = 1;
          break;
        case 3:
          if (far || timeOut) mDone = 1;
          break;
        case 4:
          brake = timeOut;
          break;
        case 5:
          brake = near || timeOut;
          break;
        case 6:
          brake = far || timeOut;
          break;
        default:
          break;
      }
      if (brake) {
        mBrakeTimer = 40.0f;
        step = 2;
      } else if (mDone == 0) {
        // Circling closer than 200 to the player slows the boss instead of speeding him up,
        // without entering step 2.
        Steer(a, dir, (a == 4 || a == 5) && mPlayerDist < 200.0f);
      }
    } else {
      // Steer can end the brake early. If step 1 ended because the distance was reached and the
      // player is still that near, or that far, no room is left and mDone is set on the first
      // call; after a time-out the boss glides on for up to 40 frames.
      Steer(a, dir, true);
      mBrakeTimer -= mSpeed;
      if (mBrakeTimer < 0.0f) mDone = 1;
    }
  }
  // mDone is cleared only when a next step really started; otherwise it stays set.
  if (mDone != 0 && mSequence >= 0 && NextStep()) mDone = 0;
  CLockOnTarget::RegisterTarget(&mLockOn);
  FacePlayer();
}

// Changes the colour and keeps the alpha. mColourRgb is stored as well because SetColourAlpha puts
// the colour together again from it on each later call.
void CEm028::SetColourRgbBlack() {
  mColourRgb = 0;
  for (CDraw& d : mDraw) {
    if (d.IsModelSet() != 0) d.SetPartsColor(static_cast<uint32_t>(mColourAlpha) << 24);
  }
}

void CEm028::SetColourAlpha(uint8_t alpha) {
  mColourAlpha = alpha;
  for (CDraw& d : mDraw) {
    // The alpha fills the top byte above the colour: 0x808080 with 128 gives 0x80808080. Draws
    // without a model are passed over.
    if (d.IsModelSet() != 0) d.SetPartsColor(mColourRgb | (static_cast<uint32_t>(alpha) << 24));
  }
}

void CEm028::ScaledGenerator(int number, const FMATRIX* at) {
  // The cast holds only because the generator kind is asked for here.
  if (auto* generator = static_cast<CGenerator*>(CEffectBase::Create(EFFECT_KIND_GENERATOR, number, at, 0x10))) {
    generator->mScale = 15.0f;
  }
}

// Shared by the death and the teleport. The caller sets mTimer2 to 30 and the step to 1 and
// blackens the colour beforehand; the step is advanced through the pointer and reaches 3 when the
// boss has faded out, where the caller takes over.
void CEm028::FadeAway(uint8_t* step) {
  mTimer2 -= mSpeed;
  if (*step == 1) {
    // 30 frames of the darkened colours fading in, then 30 of the self fade going out.
    if (mTimer2 < 0.0f) {
      mTimer2 = 30.0f;
      *step = 2;
    } else {
      SetColourAlpha(FadeIn(mTimer2, mSpeed));
    }
    return;
  }
  if (mTimer2 < 0.0f) {
    *step = 3;
  } else {
    mSelfFade = FadeOut(mTimer2, mSpeed);
  }
  // Needed on every call of this stage, since both callers clear the flag before they get here.
  mSelfFadeOn = 1;
}

void CEm028::TeleportDestination() {
  CPlayer* player = EmMainPlayer();
  if (player == nullptr) return;
  switch (mThinkStep) {
    case 9:
    case 14:
    case 22:
      mPos.x = 2500.0f;
      // Picks the fixed spot on the other side of the middle: a player at z 3000 sends the boss to
      // z 1200.
      if (player->mPos.z > 2500.0f) {
        mPos.y = 300.0f;
        mPos.z = 1200.0f;
      } else {
        mPos.y = 178.0f;
        mPos.z = 3800.0f;
      }
      break;
    case 7:
    case 8: {
      const float distance = mThinkStep == 7 ? 400.0f : 1000.0f;
      const FVECTOR centre{2500.0f, 100.0f, 2500.0f, 1.0f};
      // The yaw leads from the player towards the arena's centre, so the boss lands on the inner
      // side of him. With the player at x 2500 and z 3500, a distance of 400 gives z 3100.
      const int yaw = UtilCalcRotYToTarget(&centre, &player->mPos);
      const FVECTOR off = Turned(yaw, 0.0f, distance);
      FVECTOR candidate{player->mPos.x + off.x, 400.0f, player->mPos.z + off.z, 1.0f};
      // Without ground below the destination the boss keeps the hover's last ground height.
      float height = mGroundHeight;
      float first = 0.0f;
      const bool found = GroundBelow(candidate, &first);
      if (found) height = first;
      FVECTOR from{mPos.x, 400.0f, mPos.z, 1.0f};
      FVECTOR hit{};
      SCollisionPoly poly{};
      CCollisionScr* scenery = EmScenery();
      // A wall between the old place and the new one stops the jump at the point of contact, while
      // the height still comes from the ground under the intended destination.
      if (scenery != nullptr && scenery->CheckLine(&from, &candidate, &hit, &poly, kGroundMask)) {
        mPos = FVECTOR{hit.x, height, hit.z, 1.0f};
      } else {
        float second = 0.0f;
        if (GroundBelow(candidate, &second)) height = second;
        mPos = FVECTOR{candidate.x, height, candidate.z, 1.0f};
      }
      break;
    }
    default:
      KernelAssert(false, "false", kSource, 4603);
      break;
  }
}

// Steps 0 to 2 fade the boss out, 3 moves him, 4 and 5 show the arrival effect and wait, and 6 and
// 7 bring back first his visibility and then his colours. The move has to wait for step 3, when he
// can no longer be seen.
void CEm028::ActionTeleport() {
  mSelfFadeOn = 0;
  uint8_t& step = CWork::mStep[2];
  const FMATRIX* bone3 = mpBody[3] != nullptr ? mpBody[3]->mpWorld : &mBodyMatrix;
  switch (step) {
    case 0:
      // The recovery action has already faded him out, so the teleport goes straight to the move.
      // The mark is cleared so that the next teleport fades normally.
      if (mPreFaded != 0) {
        mPreFaded = 0;
        step = 3;
        break;
      }
      mTimer2 = 30.0f;
      step = 1;
      SetColourRgbBlack();
      ScaledGenerator(14, bone3);
      [[fallthrough]];
    case 1:
    case 2:
      FadeAway(&step);
      break;
    case 3:
      step = 4;
      TeleportDestination();
      FacePlayer();
      mSelfFadeOn = 1;
      break;
    case 4:
      step = 5;
      mTimer2 = 15.0f;
      CEffectBase::Create(2, 147, bone3, 0x10);
      UtilPlayEnemySe(23, &mPos, static_cast<int8_t>(mId), 0, 0);
      mSelfFadeOn = 1;
      break;
    case 5:
      mTimer2 -= mSpeed;
      if (mTimer2 < 0.0f) {
        step = 6;
        mTimer2 = 30.0f;
      }
      mSelfFadeOn = 1;
      break;
    case 6:
      mTimer2 -= mSpeed;
      if (mTimer2 < 0.0f) {
        step = 7;
        mTimer2 = 30.0f;
      } else {
        mSelfFade = FadeIn(mTimer2, mSpeed);
      }
      mSelfFadeOn = 1;
      break;
    case 7:
      mTimer2 -= mSpeed;
      // While time remains the case ends here; what follows runs once, after the fade.
      if (!(mTimer2 < 0.0f)) {
        SetColourAlpha(FadeOut(mTimer2, mSpeed));
        mSelfFadeOn = 1;
        break;
      }
      // Restores the normal colour after the black of the fade. It must be set before
      // SetColourAlpha, which applies it to the parts.
      mColourRgb = 0x808080;
      SetColourAlpha(128);
      if (mSequence >= 0) {
        if (!NextStep()) mSequence = -1;
        mSequencePos = mSequence < 0 ? 0 : mSequencePos;
        break;
      }
      // Outside a sequence, a teleport from think step 14 leads into the summon (27) and one from
      // step 22 into the roar (38).
      if (mThinkStep == 14 || mThinkStep == 22) {
        const int next = mThinkStep == 14 ? 27 : 38;
        mSequence = -1;
        mSequencePos = 0;
        StartAction(next);
        mActionTime = 0.0f;
      } else {
        EndSequence(0);
      }
      break;
    default:
      KernelAssert(false, "false", kSource, 1812);
      break;
  }
  CLockOnTarget::RegisterTarget(&mLockOn);
}
