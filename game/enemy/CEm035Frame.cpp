// The swordsman boss's frame: the character tables, the body matrix, collision and lock-on.
#include <algorithm>
#include <cmath>

#include "game/enemy/CEm035.h"
#include "game/enemy/EnemyBody.h"
#include "game/core/UtilityFunc.h"
#include "high/motion/CBone.h"
#include "high/work/CWorkRate.h"
#include "high/work/CWorkTrans.h"

// Runs one frame of the boss. MoveRun updates the speed first, as nearly all its timers count by
// it, then advances tables, action and thinking unless a hit stop holds them, and passes on to
// FinishFrame. There the body matrix is rebuilt from the new yaw and position before the drawn
// models take their own matrices from it.
void CEm035::UpdateBodyMatrix() {
  const float scale = mFormState >= EM035_FORM_DREAD0 ? 1.03f : 1.0f;
  const float yaw = EnemyRotation(this).y;
  const float c = std::cos(yaw) * scale;
  const float s = std::sin(yaw) * scale;
  mBodyMatrix = FMATRIX{};
  mBodyMatrix.m[0][0] = c;
  mBodyMatrix.m[0][2] = -s;
  mBodyMatrix.m[1][1] = scale;
  mBodyMatrix.m[2][0] = s;
  mBodyMatrix.m[2][2] = c;
  mBodyMatrix.m[3][0] = mPos.x;
  mBodyMatrix.m[3][1] = mPos.y;
  mBodyMatrix.m[3][2] = mPos.z;
  mBodyMatrix.m[3][3] = 1.0f;
}

void CEm035::MoveRun() {
  UpdateSpeed();
  if (mFightNo == 2 && mpThrownSword == nullptr) ShowSunder(true);
  mLockOnActive = 1;
  mShowBody = 1;
  if (mSpecialTime > 0.0f) mSpecialTime -= mSpeed;
  if (!IsDreadfire() && mDreadCooldown > 0.0f) mDreadCooldown -= mSpeed;
  mMotionStep = mSpeed;
  if (IsDreadfire()) {
    mEffectRate = 1.2f;
    mMotionStep = mSpeed * 1.2f;
  }
  // The hit stop counts by the global work rate, not by mSpeed, and 0 itself still holds the boss:
  // from 2 at rate 1 the frames give 1, 0, -1, and the third one acts.
  mHitStop -= gWorkRate.mRate[0];
  if (mHitStop < 0.0f) {
    mpTblMain->Update();
    mpTblSub->Update();
    if (mTblSwordOn != 0) mTblSword.Update();
    if (mTblPartCOn != 0 && mFormState == EM035_FORM_DREAD0) mTblFormPartC.Update();
    UpdatePowerUp();
    TurnStep();
    UpdateAction();
    Think();
    if (mActionNo != 85 && mAirborne == 0) {
      // Sinks first, then lifts back to any ground found: from 100 with ground at 98, y goes to 90
      // and back to 98.
      mPos.y -= 10.0f;
      FVECTOR ground = mPos;
      if (UtilSetOnGround(0.0f, &ground, nullptr, this)) mPos.y = std::max(mPos.y, ground.y);
    }
  }
  mDamageCalc.Update();
  mHitMark.Update();
  if (mJitterTime > 0.0f) {
    mJitterTime -= mSpeed;
    if (!(mJitterTime > 0.0f)) mJitter.mEnable = 0;
  }
  FinishFrame();
}

void CEm035::FinishFrame() {
  UpdateBodyMatrix();
  int set[EM035_DRAWS];
  const int n = DrawnSet(set);
  for (int i = 0; i < n; ++i) {
    if (mDrawSet[set[i]] != 0) mDraw[set[i]].CalcMatrix(&mBodyMatrix);
  }
  mUvAnim.Update(mSpeed);
  mCollision.Update(mHitStop > 0.0f ? 1 : 0, mSpeed);
  if (mLockOnActive != 0 && mShowBody != 0) CLockOnTarget::RegisterTarget(&mLockOn);
  // A hit between this frame and the next that the boss cannot react to turns it back here.
  mYawBeforeHit = GetEnemyYaw(this);
  CWorkTrans::RequestDraw(this);
}
