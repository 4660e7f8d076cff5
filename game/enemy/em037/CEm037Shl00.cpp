// The lobbed, bouncing shot of the first shell attack.
#include "game/enemy/em037/CEm037Shl00.h"

#include <cmath>

#include "game/enemy/em037/CEm037.h"
#include "game/enemy/em037/CEm037Shl00Ctrl.h"
#include "high/work/CWorkPull.h"
#include "mw/MSE/MseGrm.h"

namespace {
// Throws a shot from one side of the boss in a random ground direction, then moves it under
// gravity and turns it back at the floor and at a circle about the arena centre. Start takes the
// position and speeds from the launching controller, and Step and Bounce then change that same
// velocity. Without a live controller Start sets nothing and Ended is true.
constexpr float kGreen[4] = {5.0f, 3.6f, 3.0f, 2.5f};
}  // namespace

CEm037Shl00* CEm037Shl00::Create(CEm037* boss, const FMATRIX* m, uint8_t side, CEm037Shl00Ctrl* ctrl) {
  CWorkPull pull;
  CEm037Shl00* shot = pull.Start<CEm037Shl00>(EM037_SHELL_WORK_LIST);
  if (shot == nullptr || !pull.End()) return nullptr;
  shot->mBoss = boss;
  if (m != nullptr) shot->mMatrix = *m;
  shot->mSide = side;
  shot->mCtrl = ctrl;
  shot->mShl00Ctrl = ctrl;
  return shot;
}

float CEm037Shl00::GreenChance(int rank) const { return kGreen[rank & 3]; }

void CEm037Shl00::Start() {
  CEm037Shl00Ctrl* ctrl = mShl00Ctrl.GetLinked();
  if (ctrl == nullptr) return;
  const SEm037Shl00Param& p = ctrl->Param();
  const FVECTOR at = ctrl->Muzzle(mSide);
  mMatrix.m[3][0] = at.x;
  mMatrix.m[3][1] = at.y;
  mMatrix.m[3][2] = at.z;
  float dx = 2.0f * Em037Random() - 1.0f;
  float dz = 2.0f * Em037Random() - 1.0f;
  const float len = std::sqrt(dx * dx + dz * dz);
  // A zero direction is not divided, which would give NaN; the shot then has no ground speed.
  if (len > 0.0f) {
    dx /= len;
    dz /= len;
  }
  const float speed = p.speedBase + Em037Random() * p.speedRandom;
  mVelocity = FVECTOR{dx * speed, p.vyBase + Em037Random() * p.vyRandom, dz * speed, 0.0f};
  mGravity = p.gravity;
  mLife = 10000.0f;
}

void CEm037Shl00::Step(float step) {
  // The height uses the old vertical speed plus half the gravity, so it comes before the speed
  // changes. With step 1, speed -15 and gravity -0.5 the shot drops 15.25 and the speed becomes
  // -15.5.
  mMatrix.m[3][1] += step * (mVelocity.y + mGravity * 0.5f);
  mVelocity.y += step * mGravity;
  mMatrix.m[3][0] += step * mVelocity.x;
  mMatrix.m[3][2] += step * mVelocity.z;
  mLife -= step;
}

void CEm037Shl00::Bounce() {
  FloorBounce();
  const float dx = mMatrix.m[3][0] - EM037_CENTRE.x;
  const float dz = mMatrix.m[3][2] - EM037_CENTRE.z;
  const float r = std::sqrt(dx * dx + dz * dz);
  if (r > EM037_SHOT_CIRCLE) {
    const float nx = dx / r;
    const float nz = dz / r;
    // The shot is put back on the circle because one still outside would be mirrored again on the
    // next call, this time outwards.
    mMatrix.m[3][0] = EM037_CENTRE.x + nx * EM037_SHOT_CIRCLE;
    mMatrix.m[3][2] = EM037_CENTRE.z + nz * EM037_SHOT_CIRCLE;
    // Twice the outward part is taken away: velocity (10, 0) at normal (1, 0) has dot 10 and
    // becomes (-10, 0).
    const float dot = mVelocity.x * nx + mVelocity.z * nz;
    mVelocity.x -= 2.0f * dot * nx;
    mVelocity.z -= 2.0f * dot * nz;
    gMseGrm.PlayRandomSe3d(92, Position());
  }
}

bool CEm037Shl00::Ended() {
  mShl00Ctrl.DropGone();
  return mLife < 0.0f || mShl00Ctrl.IsEmpty() || Owner() == nullptr;
}
