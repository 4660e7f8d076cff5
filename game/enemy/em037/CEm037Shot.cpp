// The shared step of the final boss's energy shots.
#include "game/enemy/em037/CEm037Shot.h"

#include <algorithm>
#include <cmath>

#include "game/core/UtilityFunc.h"
#include "game/effect/CEfcShadow.h"
#include "game/effect/Efc.h"
#include "game/enemy/em037/CEm037.h"
#include "game/enemy/em037/CEm037ShotCtrl.h"
#include "game/item/CItem.h"
#include "high/collision/CCollision.h"
#include "high/model/CModel.h"
#include "high/work/CMtRandom.h"
#include "high/work/CWorkTrans.h"
#include "low/KernelAssert.h"
#include "mw/MSE/MseGrm.h"

namespace {
// Carries the behaviour the energy shots share, while hooks such as Start, Step, Bounce, Ended,
// Wait and CollisionScale supply what differs between them. Setup loads three models, picks the
// colour and arms a sphere; each Move then steps the flight, reads the volume's contacts, ends or
// re-arms the shot, animates it and requests the draw. mGreen is chosen once and steers the hit
// mask, the look and the way the shot ends. The collision has its own matrix, so its size does not
// depend on the drawn scales.
constexpr const char* kSource = "game/CEm037Shl00";
// Loop lengths in frames of the five animation clocks: the first two drive the halos, the last
// three the core's x, y and z scales. The core's lengths differ, so its axes drift out of step and
// the shape keeps changing.
constexpr float kAnimLength[5] = {10.0f, 10.0f, 18.0f, 16.0f, 21.0f};
// (frame, scale) keys of the halos and of the core.
constexpr float kHaloKeys[4] = {0.0f, 1.5f, 10.0f, 15.0f};
// Five pairs: on frame 4, halfway between the keys at 0 and 8, the scale is 7.75.
constexpr float kCoreKeys[10] = {0.0f, 7.5f, 8.0f, 8.0f, 10.0f, 7.5f, 15.0f, 8.0f, 18.0f, 7.5f};
constexpr float kCoreScroll = 0.01220703125f;
constexpr float kCoreTurn = 10.0f * VU0_PI / 180.0f;
constexpr uint32_t kPlayerHits = 0x3u;
constexpr uint32_t kEndHit = 0x40u;
}  // namespace

CEm037Shot::CEm037Shot() {
  Vu0UnitMatrix(&mMatrix);
  Vu0UnitMatrix(&mCoreTurn);
  Vu0UnitMatrix(&mColMatrix);
}

// A controller that has finished counts as gone even while it still exists. The link is cleared
// then, so later calls return null too and callers must handle that.
CEm037ShotCtrl* CEm037Shot::Controller() {
  CEm037ShotCtrl* ctrl = mCtrl.Get();
  if (ctrl == nullptr || ctrl->mFinished != 0) {
    mCtrl.Clear();
    return nullptr;
  }
  return ctrl;
}

void CEm037Shot::PreMove() {
  CEm037Shell::PreMove();
  mCtrl.DropGone();
  mShadow.DropGone();
}

void CEm037Shot::OnExit() {
  for (CDraw& d : mDraw) d.Release();
  mCollision.ReleaseAll();
}

void CEm037Shot::OnKillRequest() {
  mShadow.Kill();
}

void CEm037Shot::Setup() {
  mStep[0] = 1;
  CEm037* boss = Owner();
  if (boss == nullptr) {
    RequestKill();
    return;
  }
  uint32_t size[4] = {};
  void* item[4] = {};
  // The items come in pairs, textures then model: 20 and 21 for the core, 22 and 23 shared by both
  // halos.
  for (int i = 0; i < 4; ++i) item[i] = boss->Item(20 + i, &size[i]);
  if (item[1] == nullptr || item[3] == nullptr || !mDraw[0].SetModel(item[1], item[0], size[0]) ||
      !mDraw[1].SetModel(item[3], item[2], size[2]) || !mDraw[2].SetModel(item[3], item[2], size[2])) {
    RequestKill();
    return;
  }
  for (CDraw& d : mDraw) d.GetModel()->SetOtLvSemi();
  mGreen = Em037Random() * 100.0f <= GreenChance(boss->mLevelRank) ? 1 : 0;
  PutSphere(0, mGreen != 0 ? 3 : 1, 0, 60.0f);
  BindVolumes(1, Status());
  // A green shot is there to be struck by the player and hurts nobody; the others reach the
  // player alone.
  mCollision.mHitMask = mGreen != 0 ? EM037_GREEN_SHOT_HIT_MASK : EM037_SHOT_HIT_MASK;
  // Start() has to run before the copy below, so that the sphere is armed where the shot begins.
  Start();
  mColMatrix = mMatrix;
  Arm(0, -1, &mColMatrix);
  mShadow = EfcShadowCreate(0, this, 2.0f);
  mFirstBounce = 1;
}

// A hit only starts a pause; Move counts it down and arms the sphere again, so the shot flies on
// after striking.
void CEm037Shot::AttackHit(const SAttackStatus*, IActor*, const FVECTOR*) {
  mPaused = 1;
  mPauseTimer = EM037_SHOT_PAUSE;
}

void CEm037Shot::FloorBounce() {
  FVECTOR p = Position();
  // The velocity test keeps a shot that is already rising from being turned back down while still
  // under the floor height.
  if (p.y < EM037_SHOT_FLOOR && mVelocity.y < 0.0f) {
    if (mFirstBounce != 0) {
      mVelocity.y = -mVelocity.y;
      // The first bounce fixes the speed for all later ones. A shot that lands at -12 leaves at
      // 12, and a later landing at -15 also leaves at 12, so the bounces neither grow nor die
      // away.
      mBounceSpeed = mVelocity.y;
      mFirstBounce = 0;
    } else {
      mVelocity.y = mBounceSpeed;
    }
    mMatrix.m[3][1] = EM037_SHOT_FLOOR;
    gMseGrm.PlayRandomSe3d(92, p);
  }
}

void CEm037Shot::EndShot(bool green) {
  // A dying boss's shots go without effect or sound. The removal request is made either way, and
  // Move returns straight after calling this.
  if (!OwnerDying()) {
    const FVECTOR p = Position();
    FMATRIX at;
    Vu0UnitMatrix(&at);
    at.m[3][0] = p.x;
    at.m[3][1] = p.y;
    at.m[3][2] = p.z;
    if (green) {
      Effect(1045, &at);
      Sound(49, p);
    } else {
      Effect(976, &at);
      gMseGrm.PlayRandomSe3d(93, p);
    }
  }
  RequestKill();
}

void CEm037Shot::Move() {
  switch (mStep[0]) {
    case 0:
      UpdateSpeed();
      Setup();
      break;
    case 1: {
      UpdateSpeed();
      if (Wait()) return;
      const float step = mSpeed;
      Step(step);
      mPos = Position();
      // The facing follows the direction of flight, not the drawn matrix, which is turned to the
      // camera.
      SetEnemyYaw(this, static_cast<uint16_t>(Em037Yaw(mVelocity.x, mVelocity.z)));
      mAccum += step;
      // Bounce() runs once per whole frame of game time, whatever the speed: at 0.5 on every
      // second Move, at 2 twice in one Move. The fraction left over is carried on.
      while (mAccum >= 1.0f) {
        Bounce();
        mAccum -= 1.0f;
      }
      const bool ended = Ended();
      const CCollision* volume = mCollision.GetVolume(0);
      if (volume == nullptr) {
        RequestKill();
        return;
      }
      const uint32_t hit = volume->mResult;
      // Tested before the end conditions, so a green shot struck on the frame it would have ended
      // still drops its items.
      if (mGreen != 0 && (hit & kPlayerHits) != 0) {
        const FVECTOR p = Position();
        ItemDropScatter(EM037_ITEM_DROP_GREEN, &p, 100.0f);
        EndShot(true);
        return;
      }
      if ((hit & kEndHit) != 0 || ended) {
        EndShot(false);
        return;
      }
      // Rebuilt from the unit matrix each time, so the volume takes the shot's position and size
      // but none of its rotation.
      Vu0UnitMatrix(&mColMatrix);
      const float s = CollisionScale();
      mColMatrix.m[0][0] = mColMatrix.m[1][1] = mColMatrix.m[2][2] = s;
      mColMatrix.m[3][0] = mMatrix.m[3][0];
      mColMatrix.m[3][1] = mMatrix.m[3][1];
      mColMatrix.m[3][2] = mMatrix.m[3][2];
      // During the pause the sphere is not updated. Afterwards it is released and armed afresh
      // under a new attack number, as a new attack and not the old one continuing.
      if (mPaused != 0) {
        mPauseTimer -= step;
        if (mPauseTimer <= 0.0f) {
          mPaused = 0;
          mCollision.ReleaseAll();
          mCollision.SetAttackStatus(Status());
          mCollision.NewAttackNo();
          Arm(0, -1, &mColMatrix);
        }
      } else {
        mCollision.Update(0, 1.0f);
      }
      Animate(step);
      CWorkTrans::RequestDraw(this);
      break;
    }
    default:
      KernelAssert(false, "false", kSource, 156);
      break;
  }
}

void CEm037Shot::Animate(float step) {
  // The remainder is kept on wrapping: a halo clock at 9.5 with a step of 1 goes to 0.5, so the
  // loop does not lose time.
  for (int i = 0; i < 5; ++i) mAnim[i] = std::fmod(mAnim[i] + step, kAnimLength[i]);
  for (int h = 0; h < 2; ++h) {
    mHaloScale[h] = UtilLerpTable(kHaloKeys, 2, mAnim[h]);
    // A fresh random angle on each Move makes the halos flicker instead of turning smoothly.
    mHaloSpin[h] = static_cast<uint16_t>(gMtRandom.GetU32() & 0xFFFFu);
  }
  for (int c = 0; c < 3; ++c) mCoreScale[c] = UtilLerpTable(kCoreKeys, 5, mAnim[2 + c]);
  const uint32_t partColour = mGreen != 0 ? 44800u : 175u;
  const uint32_t colourWord = mGreen != 0 ? 0xFF00FF00u : 0xFF9F90FFu;
  for (int h = 1; h <= 2; ++h) {
    if (mDraw[h].IsModelSet() == 0) continue;
    mDraw[h].SetPartColor(0, partColour);
    mDraw[h].GetModel()->SetColor(colourWord);
  }
  if (mDraw[0].IsModelSet() != 0) {
    mDraw[0].SetMaterialColorA(0, mGreen != 0 ? 2647080u : 0u);
    mDraw[0].SetMaterialColorB(0, mGreen != 0 ? 4686411u : 0u);
    mDraw[0].SetMaterialAlphaA(0, mGreen != 0 ? 25 : 5);
    mDraw[0].SetMaterialAlphaB(0, mGreen != 0 ? 100 : 0);
    mDraw[0].GetModel()->ScrollUvF(0, 0, kCoreScroll * step, 0.0f);
  }
  FMATRIX turned;
  // Ten degrees are added on each Move, so the core comes round in 36 of them.
  Vu0RotMatrixZ(&turned, &mCoreTurn, kCoreTurn);
  mCoreTurn = turned;
}

void CEm037Shot::Draw() {
  if (mDraw[0].IsModelSet() == 0) return;
  // The shadow shows only over the arena.
  if (CEfcShadow* shadow = mShadow.Get()) {
    const FVECTOR p = Position();
    // The distance is measured on the ground from (3500, 3500): at (4300, 4400) it is about 1204,
    // so the shadow is hidden.
    shadow->mVisible = std::hypot(p.x - 3500.0f, p.z - 3500.0f) <= 1200.0f ? 1 : 0;
  }
  const FMATRIX face = Em037Billboard(Position());
  const auto place = [&](const FMATRIX& turn, float sx, float sy, float sz) {
    FMATRIX scaled = turn;
    const float s[3] = {sx, sy, sz};
    // Scaling the rows stretches the model along its own axes before it is turned. The translation
    // is cleared so that the position comes from the camera-facing matrix alone.
    for (int r = 0; r < 3; ++r) {
      for (int c = 0; c < 3; ++c) scaled.m[r][c] *= s[r];
    }
    scaled.m[3][0] = scaled.m[3][1] = scaled.m[3][2] = 0.0f;
    scaled.m[3][3] = 1.0f;
    FMATRIX world;
    Vu0MulMatrix(&world, &face, &scaled);
    return world;
  };
  for (int h = 0; h < 2; ++h) {
    FMATRIX spin;
    Vu0UnitMatrix(&spin);
    Vu0RotMatrixZ(&spin, &spin, static_cast<float>(mHaloSpin[h]) * (2.0f * VU0_PI / 65536.0f) * mSpeed);
    const FMATRIX m = place(spin, mHaloScale[h], mHaloScale[h], mHaloScale[h]);
    mDraw[1 + h].Draw(&m);
  }
  // The core takes a separate scale for each axis, unlike the halos, which grow evenly from 1.5 to
  // 15.
  const FMATRIX m = place(mCoreTurn, mCoreScale[0], mCoreScale[1], mCoreScale[2]);
  mDraw[0].Draw(&m);
}
