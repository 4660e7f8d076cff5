// The swordsman boss's frame: the character tables, the body matrix, collision and lock-on.
#include <cmath>

#include "game/enemy/CEm035.h"
#include "game/enemy/EnemyBody.h"
#include "high/motion/CBone.h"
#include "high/work/CWorkTrans.h"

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
  mMotionStep = mSpeed * (mFormState >= EM035_FORM_DREAD0 ? 1.2f : 1.0f);
  mEffectRate = mSpeed;
  if (mHitStop > 0.0f) {
    mHitStop -= mSpeed;
  } else {
    Think();
    mpTblMain->Update();
    mpTblSub->Update();
    mTblSword.Update();
  }
  UpdateBodyMatrix();
  int set[EM035_DRAWS];
  const int n = DrawnSet(set);
  for (int i = 0; i < n; ++i) {
    if (mDrawSet[set[i]] != 0) mDraw[set[i]].CalcMatrix(&mBodyMatrix);
  }
  mUvAnim.Update(mSpeed);
  mDamageCalc.Update();
  mHitMark.Update();
  mCollision.Update(mHitStop > 0.0f ? 1 : 0, mSpeed);
  if (mLockOnActive != 0 && mShowBody != 0) CLockOnTarget::RegisterTarget(&mLockOn);
  CWorkTrans::RequestDraw(this);
}
