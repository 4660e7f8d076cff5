// The seizing boss's projectile and satellite actions: ring (22), launch (23), columns (24),
// waves (25), summon (27), shockwave and roar (29, 38), floor blasts (30), advancing blasts (32)
// and the recovery blasts (33, 34).
#include <algorithm>
#include <cmath>

#include "game/core/CGameMediator.h"
#include "game/core/UtilityFunc.h"
#include "game/enemy/EmSub.h"
#include "game/enemy/EnemyBody.h"
#include "game/enemy/em028/CEm028.h"
#include "game/enemy/em028/CEm028Shl00.h"
#include "game/enemy/em028/CEm028Shl01.h"
#include "game/enemy/em028/CEm028Shl02.h"
#include "game/enemy/em028/CEm028Shl03.h"
#include "game/enemy/em028/CEm028Shl04.h"
#include "game/enemy/em028/CEm028Shl05.h"
#include "game/enemy/em028/CEm028Shl06.h"
#include "game/enemy/em028/CEm028Shl07.h"
#include "game/player/CPlayer.h"
#include "game/player/PlayerDefs.h"
#include "high/effect/CEffectBase.h"
#include "high/motion/CBone.h"
#include "high/screen/CFadeControl.h"
#include "high/work/CMtRandom.h"
#include "low/KernelAssert.h"

namespace {

constexpr const char* kSource = "game/CEm028";

// By level class x 3 + phase.
constexpr int kRing[9] = {2, 3, 4, 2, 3, 4, 2, 3, 4};
// With level class 1 and phase 2 the index is 1 x 3 + 2 = 5, which gives 3 columns.
constexpr int kColumns[9] = {1, 1, 2, 1, 2, 3, 2, 3, 3};
constexpr int kWaveA[9] = {1, 2, 3, 2, 3, 3, 3, 3, 4};
constexpr int kWaveB[9] = {1, 2, 3, 2, 3, 3, 3, 3, 4};
constexpr int kWaveC[9] = {3, 3, 5, 3, 5, 5, 5, 5, 5};
constexpr float kWaveDelay[9] = {50, 45, 40, 45, 40, 35, 40, 35, 30};
constexpr int kRepeats[9] = {1, 2, 4, 1, 2, 4, 1, 2, 4};
constexpr float kSeriesInterval[9] = {20, 17, 15, 17, 15, 12, 15, 12, 10};
constexpr float kSeriesSpacing[9] = {100, 80, 50, 100, 80, 50, 100, 80, 50};

// The arena records: translation, rotation y in degrees, scale.
struct SArena {
  float x, y, z, rotY, scale;
};
constexpr SArena kArena[8] = {{1550.66f, 1000, 2525.51f, 0, 1},  {3449.34f, 1000, 2525.51f, 0, 1},
                              {492.072f, 600, 2310.63f, 0, 1},   {4482.63f, 600, 2883.96f, 180, 1},
                              {1300, 1500, 2500, 220, 0.9f},     {3700, 1500, 2650, 220, 0.9f},
                              {1550.66f, 500, 2525.51f, 0, 1},   {3449.34f, 500, 2525.51f, 0, 1}};
// Runs parallel to kArena: entry n is the effect placed at record n, so the two must keep the same
// length and order.
constexpr int kArenaEffect[8] = {323, 345, 346, 346, 323, 345, 323, 345};

// Returns a copy, so callers may move the result without touching the bone. The fallback covers
// both a missing bone and a bone without a world matrix.
FMATRIX BoneMatrix(CBone* bone, const FMATRIX& fallback) {
  return bone != nullptr && bone->mpWorld != nullptr ? *bone->mpWorld : fallback;
}

}  // namespace

// Reading a trigger also consumes it, whatever its number, so each one is acted on once. A second
// call in the same frame would find nothing, so a caller with several tests must keep the returned
// value.
uint8_t CEm028::TakeTrigger() {
  const uint8_t t = mTable[0].GetTrigger(0, 0);
  if (t != 0) mTable[0].ClearTrigger(0, 0);
  return t;
}

void CEm028::BrakeThenContinue() {
  // Braking goes on circling, slower every frame, until the timer runs out.
  CircleStep(true);
  // Callers set the timer to 40 first. The speed falls by a factor of 0.98 per call regardless of
  // mSpeed, so after 40 calls about 45 percent of it is left.
  mBrakeTimer -= mSpeed;
  if (mBrakeTimer < 0.0f) Continue();
}

// Moves at a right angle to the direction of the player, 0x4000 being a quarter of the 65536 units
// in a turn, with mSide choosing the way round. Without a player the speed still decays while
// braking, so the brake does not stall.
void CEm028::CircleStep(bool brake) {
  CPlayer* player = EmMainPlayer();
  if (player == nullptr) {
    if (brake) mMoveSpeed *= 0.98f;
    return;
  }
  const int yaw = UtilCalcRotYToTarget(&player->mPos, &mPos) + (mSide == 0 ? 0x4000 : -0x4000);
  // The cast to 16 bits wraps the sum into half a turn either way: 0x7000 + 0x4000 is 45056, which
  // becomes -20480, or -112.5 degrees.
  const float r = static_cast<float>(static_cast<int16_t>(yaw)) * (6.2831855f / 65536.0f);
  Steer(4, FVECTOR{std::sin(r), 0.0f, std::cos(r), 0.0f}, brake);
}

// Shared frame for the attacks: step 0 lasts only for the first call, where entry is true, and is
// raised to 1 before the switch. Each attack then waits for its own trigger number from the
// character table to release its projectiles, and leaves through Continue or EndSequence when the
// table or its timer ends.
void CEm028::ActionAttack() {
  const int a = mActionStatus;
  uint8_t& step = CWork::mStep[2];
  const int i = Index();
  const bool entry = step == 0;
  if (entry) step = 1;
  const FMATRIX& bone0 = BoneMatrix(mpBody[0], mBodyMatrix);
  const FMATRIX& bone3 = BoneMatrix(mpBody[3], mBodyMatrix);
  switch (a) {
    case 22: {
      if (entry) mSide = static_cast<uint8_t>(gMtRandom.GetU32() & 1u);
      const float yaw = EnemyRotation(this).y;
      // The cast point lies 100 ahead of the boss and 150 up. It is worked out again every frame
      // because the effect is parented to mCastMatrix and has to follow as he circles and turns.
      mCastPoint = FVECTOR{mPos.x + 100.0f * std::sin(yaw), mPos.y + 150.0f, mPos.z + 100.0f * std::cos(yaw), 1.0f};
      Vu0UnitMatrix(&mCastMatrix);
      mCastMatrix.m[3][0] = mCastPoint.x;
      mCastMatrix.m[3][1] = mCastPoint.y;
      mCastMatrix.m[3][2] = mCastPoint.z;
      // A cast effect that is still running is kept instead of being doubled.
      if (entry && mEffect[4].IsOver()) {
        if (CEffectBase* e = CEffectBase::Create(3, 409, nullptr, 0x10)) {
          e->SetParent(nullptr, &mCastMatrix, 1);
          mEffect[4] = e;
        }
      }
      if (step == 1) {
        CircleStep();
        if (TakeTrigger() == 1) {
          // All rings are created in the same frame; four of them get 0, 8, 16 and 24 as their
          // last argument.
          for (int n = 0; n < kRing[i]; ++n) {
            CEm028Shl02::Create(this, &mCastPoint, 8.0f * static_cast<float>(n));
            UtilPlayEnemySe(28, &mPos, static_cast<int8_t>(mId), 0, 0);
          }
        }
        // The end of the table does not end the action. It starts step 2, in which the circling is
        // braked before the sequence continues.
        if (mTable[0].IsEnd()) {
          mBrakeTimer = 40.0f;
          step = 2;
        }
      } else {
        BrakeThenContinue();
      }
      FacePlayer();
      break;
    }
    case 23:
      if (entry) {
        // The launch glow stays on the boss as it circles.
        if (CEffectBase* e = CEffectBase::Create(3, 378, nullptr, 0x10)) e->SetParent(nullptr, &mBodyMatrix, 1);
        // The side is drawn once on entry and kept, since a new draw each frame would make the
        // circling jitter.
        mSide = static_cast<uint8_t>(gMtRandom.GetU32() & 1u);
      }
      if (step == 1) {
        CircleStep();
        // LaunchSatellites accepts this call only while mThinkStep is 11 and asserts otherwise.
        if (TakeTrigger() == 2) LaunchSatellites();
        if (mTable[0].IsEnd()) {
          mBrakeTimer = 40.0f;
          step = 2;
        }
      } else {
        BrakeThenContinue();
      }
      FacePlayer();
      break;
    case 24:
      if (TakeTrigger() == 3) {
        for (int n = 0; n < kColumns[i]; ++n) CEm028Shl06::Create(this, 9, 30.0f * static_cast<float>(n));
      }
      if (mTable[0].IsEnd()) Continue();
      break;
    case 25:
      // The waves are all created on the first frame and spaced by their delays; trigger 4 only
      // brings the flash.
      if (entry) StartWaves();
      if (TakeTrigger() == 4) {
        mFlashMemory = 3.0f;
        gFadeControl.FadeIn(0x80FFFFFFu, 20);
      }
      if (mTable[0].IsEnd()) Continue();
      break;
    case 27:
      if (entry) {
        CEffectBase::Create(2, 151, &bone3, 0x10);
        RefillSatellites();
      }
      if (mTable[0].IsEnd()) EndSequence(mFar == 0 ? 17 : 0);
      break;
    case 29:
    case 38: {
      if (entry) {
        if (CPlayer* player = EmMainPlayer()) {
          FMATRIX at;
          Vu0UnitMatrix(&at);
          at.m[3][0] = player->mPos.x;
          at.m[3][1] = player->mFloorHeight + 10.0f;  // on his ground, whether he stands or jumps
          at.m[3][2] = player->mPos.z;
          CEffectBase::Create(3, 373, &at, 0x10);
        }
        // Only the bone's translation goes into a unit matrix, so the shockwave does not take over
        // the bone's rotation.
        FMATRIX at;
        Vu0UnitMatrix(&at);
        at.m[3][0] = bone3.m[3][0];
        at.m[3][1] = bone3.m[3][1];
        at.m[3][2] = bone3.m[3][2];
        CEm028Shl01::Create(this, &at, GetStageSet());
      }
      const uint8_t t = TakeTrigger();
      // Both actions send out the shockwave on entry, but the satellites are armed only at the
      // trigger, 5 for action 29 and 10 for 38. The arena effects, the longer flash and mRoarDone
      // belong to 38 alone.
      if (t == (a == 29 ? 5 : 10)) {
        ArmSatellites();
        if (a == 38) {
          PlaceArenaEffects();
          gFadeControl.FadeIn(0x80FFFFFFu, 40);
          mRoarDone = 1;
        }
      }
      if (mTable[0].IsEnd()) Continue();
      break;
    }
    case 30:
      if (entry) mStepCounter = 0;
      if (TakeTrigger() == 6) {
        FMATRIX at = bone0;
        at.m[3][1] = mGroundHeight + 5.0f;
        CEm028Shl03::Create(this, &at);
      }
      // The counter holds the loops already passed. With kRepeats at 2, the first two loops raise
      // it to 2 and the third starts action 31. The break then skips the end test, which could
      // otherwise call Continue on top of the action just started.
      if (mTable[0].IsLoop()) {
        if (mStepCounter == kRepeats[i]) {
          StartAction(31);
          break;
        }
        ++mStepCounter;
      }
      if (mTable[0].IsEnd()) Continue();
      break;
    case 32: {
      if (entry) {
        // -1 means that the series has not begun. Trigger 7 sets the counter to 0, and as the
        // timer is still 0, the first blast comes in that same frame. The series has no count of
        // its own and runs until the table ends.
        mStepCounter = -1;
        mTimer2 = 0.0f;
      }
      if (TakeTrigger() == 7) mStepCounter = 0;
      if (mStepCounter >= 0) {
        mTimer2 -= mSpeed;
        if (mTimer2 < 0.0f) {
          mTimer2 = kSeriesInterval[i];
          FVECTOR at{bone0.m[3][0], mGroundHeight + 5.0f, bone0.m[3][2], 1.0f};
          // The direction is taken anew for each blast, so the line bends after a moving player.
          // The distance is measured from bone 0 and not limited by his position: with a spacing
          // of 100 the blasts land at 100, 200, 300 and so on, even beyond him. With no player, or
          // one exactly at the bone, the blast stays under the bone.
          if (CPlayer* player = EmMainPlayer()) {
            FVECTOR d{player->mPos.x - at.x, 0.0f, player->mPos.z - at.z, 0.0f};
            const float len = std::sqrt(d.x * d.x + d.z * d.z);
            if (len > 0.0f) {
              const float move = static_cast<float>(mStepCounter + 1) * kSeriesSpacing[i];
              at.x += d.x / len * move;
              at.z += d.z / len * move;
            }
          }
          CEm028Shl04::Create(this, &at);
          ++mStepCounter;
        }
      }
      if (mTable[0].IsEnd()) Continue();
      break;
    }
    case 33:
    case 34:
      ActionRecover(entry, bone0);
      break;
    default:
      KernelAssert(false, "false", kSource, 2100 + a);
      break;
  }
  CLockOnTarget::RegisterTarget(&mLockOn);
}

// Picks one of three patterns, the first with a chance of one half and the others with a quarter
// each. The first sends pairs whose fifth argument steps through 0 to 3 from a random start, so 3
// is followed by 0.
void CEm028::StartWaves() {
  const uint32_t r1 = gMtRandom.GetU32();
  const uint32_t r2 = gMtRandom.GetU32();
  const int i = Index();
  if ((r1 & 1u) == 0) {
    int d = static_cast<int>(gMtRandom.GetU32() % 4u);
    float delay = 0.0f;
    for (int n = 0; n < kWaveA[i]; ++n) {
      CEm028Shl07::Create(this, nullptr, 1, 0, d, delay);
      CEm028Shl07::Create(this, nullptr, 1, 1, d, delay);
      d = (d + 1) % 4;
      delay += kWaveDelay[i];
    }
  } else if ((r2 & 1u) == 0) {
    // Waves of three and two entries alternate. At index 8 there are four waves, 3 + 2 + 3 + 2 =
    // 10 objects, with delays of 0, 30, 60 and 90.
    int d = 1;
    float delay = 0.0f;
    for (int n = 0; n < kWaveB[i]; ++n) {
      const int entries = n % 2 == 0 ? 3 : 2;
      for (int e = 0; e < entries; ++e) CEm028Shl07::Create(this, nullptr, 0, e, d, delay);
      d = d == 1 ? 2 : 1;
      delay += kWaveDelay[i];
    }
  } else {
    // Here everything starts at once, and n tells the objects apart instead of a delay.
    for (int n = 0; n < kWaveC[i]; ++n) CEm028Shl07::Create(this, nullptr, 0, n, 0, 0.0f);
  }
}

void CEm028::PlaceArenaEffects() {
  for (int n = 0; n < 8; ++n) {
    CEffectRef& link = mEffect[9 + n];
    // An effect that is still running is left alone, so a repeated call only fills the gaps. The
    // eight links are mEffect[9] to mEffect[16].
    if (!link.IsOver()) continue;
    const SArena& r = kArena[n];
    FMATRIX m;
    Vu0UnitMatrix(&m);
    Vu0RotMatrixY(&m, &m, r.rotY * 0.0174533f);
    const FVECTOR t{r.x, r.y, r.z, 1.0f};
    Vu0TransMatrix(&m, &m, &t);
    const FVECTOR s{r.scale, r.scale, r.scale, 1.0f};
    Vu0ScaleMatrix(&m, &m, &s);
    link = CEffectBase::Create(1, kArenaEffect[n], &m, 0x40);
  }
}

// Three timers run side by side from entry. At an mSpeed of 1 the sounds come on calls 5, 10 and
// 63, the fade to invisible on call 41 and the end on call 76.
void CEm028::ActionRecover(bool entry, const FMATRIX& bone0) {
  if (entry) {
    FMATRIX at = bone0;
    at.m[3][1] = mGroundHeight + 5.0f;
    CEm028Shl05::Create(this, &at);
    if (CEffectBase* e = CEffectBase::Create(3, 782, nullptr, 0x10)) {
      if (mpBody[5] != nullptr) e->SetParent(nullptr, mpBody[5]->mpWorld, 1);
      mEffect[5] = e;
    }
    mActionTime = 75.0f;
    mFadeTimer = 40.0f;
    mSoundTimer = 4.0f;
    CWork::mStep[3] = 0;
  }
  mSoundTimer -= mSpeed;
  // The limit on mStep[3] must be tested before the tables are read, as it is their index and
  // stays at 3 after the last sound.
  if (mSoundTimer < 0.0f && CWork::mStep[3] < 3) {
    static constexpr int kSound[3] = {85, 34, 35};
    static constexpr float kNext[3] = {4.0f, 52.0f, 0.0f};
    const uint8_t s = CWork::mStep[3];
    UtilPlayEnemySe(kSound[s], &mPos, static_cast<int8_t>(mId), 0, 0);
    if (s == 2) UtilPlayEnemySe(36, &mPos, static_cast<int8_t>(mId), 0, 0);
    mSoundTimer = kNext[s];
    ++CWork::mStep[3];
  }
  mFadeTimer -= mSpeed;
  if (mFadeTimer < 0.0f && mPreFaded == 0) {
    // Tells ActionTeleport that the boss has already vanished, so that it skips its own fade-out.
    // It also keeps this block from running again on the next frame.
    mPreFaded = 1;
    // Set directly because SetColourAlpha, called next, builds the parts' colour from it and
    // applies both at once.
    mColourRgb = 0;
    SetColourAlpha(128);
    mSelfFadeOn = 1;
    mSelfFade = 0;
  }
  mActionTime -= mSpeed;
  if (mActionTime < 0.0f) {
    // The effect has to be killed here, as the action ends by its own timer and not with the
    // effect.
    mEffect[5].Kill();
    EndSequence(9);
  }
}
