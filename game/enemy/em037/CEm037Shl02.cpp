// The orbiting shot of the third shell attack.
#include "game/enemy/em037/CEm037Shl02.h"

#include <cmath>

#include "game/enemy/em037/CEm037.h"
#include "game/enemy/em037/CEm037Shl02Ctrl.h"
#include "high/work/CWorkPull.h"
#include "mw/MSE/MseGrm.h"

namespace {
// Carries a shot round the arena centre at a fixed radius while it moves up and down between floor
// and ceiling. Start takes the orbit speed and its sign from the controller's pattern and side, so
// both must be set before the shot starts. Step turns the shot's matrix and derives the ground
// position from its X axis instead of adding up a velocity, which keeps the radius from drifting.
constexpr float kGreen[4] = {5.0f, 3.6f, 3.0f, 2.5f};
constexpr float kDeg = VU0_PI / 180.0f;
}  // namespace

CEm037Shl02* CEm037Shl02::Create(CEm037* boss, const FMATRIX* muzzle, int number, float radius,
                                 CEm037Shl02Ctrl* ctrl) {
  CWorkPull pull;
  CEm037Shl02* shot = pull.Start<CEm037Shl02>(EM037_SHELL_WORK_LIST);
  if (shot == nullptr || !pull.End()) return nullptr;
  shot->mBoss = boss;
  if (muzzle != nullptr) shot->mMatrix = *muzzle;
  shot->mNumber = number;
  shot->mRadius = radius;
  shot->mCtrl = ctrl;
  shot->mShl02Ctrl = ctrl;
  return shot;
}

float CEm037Shl02::GreenChance(int rank) const { return kGreen[rank & 3]; }

void CEm037Shl02::Start() {
  CEm037Shl02Ctrl* ctrl = mShl02Ctrl.GetLinked();
  if (ctrl == nullptr) return;
  const SEm037Shl02Param& p = ctrl->Param();
  mOrbit = p.orbitBase + Em037Random() * p.orbitRandom;
  mVelocity.y = p.vyBase + Em037Random() * p.vyRandom;
  mGravity = p.gravity;
  // The record's ceiling is a height above the floor, so 500 means EM037_SHOT_FLOOR + 500.
  mCeiling = EM037_SHOT_FLOOR + p.ceiling;
  const bool oddShot = (mNumber & 1) != 0;
  switch (ctrl->mPattern) {
    case 1:
      if (ctrl->mSide == 0) mOrbit = -mOrbit;
      break;
    case 2:
      if (ctrl->mSide == 0) mOrbit = -mOrbit;
      // The two reversals cancel each other: on side 0 an odd shot keeps its sign while an even
      // one is reversed. Neighbouring shot numbers therefore circle in opposite directions.
      if (oddShot) mOrbit = -mOrbit;
      break;
    default:
      break;
  }
  mLife = 10000.0f;
}

void CEm037Shl02::Step(float step) {
  // The old position is kept because the turned matrix replaces mMatrix as a whole; the height
  // continues from it and the ground velocity is measured against it.
  const float keep[3] = {mMatrix.m[3][0], mMatrix.m[3][1], mMatrix.m[3][2]};
  FMATRIX turn;
  Vu0UnitMatrix(&turn);
  Vu0RotMatrixY(&turn, &turn, mOrbit * step * kDeg);
  FMATRIX out;
  Vu0MulMatrix(&out, &turn, &mMatrix);
  mMatrix = out;
  const float y = keep[1] + step * mVelocity.y;
  mVelocity.y += step * mGravity;
  // The shot sits on the -X side of its own matrix, like the controller's row of muzzles. At
  // radius 450 with the X axis at (1, 0, 0) it stands 450 below the centre in x and level with it
  // in z.
  mMatrix.m[3][0] = EM037_CENTRE.x - mMatrix.m[0][0] * mRadius;
  mMatrix.m[3][1] = y;
  mMatrix.m[3][2] = EM037_CENTRE.z - mMatrix.m[0][2] * mRadius;
  // This is the distance covered in this call, not divided by step; the next position does not
  // depend on it.
  mVelocity.x = mMatrix.m[3][0] - keep[0];
  mVelocity.z = mMatrix.m[3][2] - keep[2];
  mLife -= step;
}

void CEm037Shl02::Bounce() {
  FloorBounce();
  // The height is not clamped here, so the test for a rising shot matters: without it a shot still
  // above the ceiling would be turned up again on the next call.
  if (mMatrix.m[3][1] > mCeiling && mVelocity.y > 0.0f) {
    mVelocity.y = -mVelocity.y;
    gMseGrm.PlayRandomSe3d(92, Position());
  }
}

bool CEm037Shl02::Ended() { return mLife < 0.0f || Controller() == nullptr || Owner() == nullptr; }
