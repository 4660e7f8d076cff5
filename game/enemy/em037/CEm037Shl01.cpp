// The straight fan shot of the second shell attack.
#include "game/enemy/em037/CEm037Shl01.h"

#include <cmath>

#include "game/enemy/em037/CEm037.h"
#include "game/enemy/em037/CEm037Shl01Ctrl.h"
#include "high/work/CWorkPull.h"
#include "mw/MSE/MseGrm.h"

namespace {
// Flies a shot in a straight line after a wait that depends on its place in the volley. Start
// fixes delay, speed and direction once from the controller's record and the player's position, so
// the shot does not home in later. Wait holds it back and Draw hides it until the delay has run
// out; then Step moves it, Bounce turns it up at the floor, and Ended removes it by age, distance,
// or loss of controller or boss.
constexpr float kGreen[4] = {3.3f, 2.6f, 2.0f, 1.75f};
constexpr float kLife = 120.0f;
constexpr float kDeg = VU0_PI / 180.0f;
}  // namespace

CEm037Shl01* CEm037Shl01::Create(CEm037* boss, const FMATRIX* m, int index, float angle, CEm037Shl01Ctrl* ctrl,
                                 int parity) {
  CWorkPull pull;
  CEm037Shl01* shot = pull.Start<CEm037Shl01>(EM037_SHELL_WORK_LIST);
  if (shot == nullptr || !pull.End()) return nullptr;
  shot->mBoss = boss;
  if (m != nullptr) shot->mMatrix = *m;
  shot->mIndex = index;
  shot->mAngle = angle;
  shot->mCtrl = ctrl;
  shot->mShl01Ctrl = ctrl;
  shot->mParity = parity & 1;
  return shot;
}

// The mask keeps the index within the four entries: rank 5 reads entry 1.
float CEm037Shl01::GreenChance(int rank) const { return kGreen[rank & 3]; }

void CEm037Shl01::Start() {
  CEm037Shl01Ctrl* ctrl = mShl01Ctrl.GetLinked();
  if (ctrl == nullptr) return;
  const SEm037Shl01Param& p = ctrl->Param();
  FVECTOR player{};
  const bool seen = Em037PlayerPos(&player);
  if (p.aim != 0 && seen) Em037FaceHorizontally(&mMatrix, player);
  // The shot is raised before its position is read below, so the climb is measured from the muzzle
  // and not from the boss's own height.
  mMatrix.m[3][1] += p.muzzleHeight;
  // Later shots of a direction start later but faster. With a step of 5 and a base speed of 16,
  // indices 0, 1 and 2 wait 0, 5 and 10 and fly at 16, 21 and 26.
  mDelay = static_cast<float>(mIndex) * p.delayStep[mParity];
  const float speed = p.speedBase[mParity] + static_cast<float>(mIndex) * p.speedStep[mParity];
  const FVECTOR at = Position();
  // The unit direction to the player gives the climb and the share of the speed along the ground.
  FVECTOR d{mMatrix.m[2][0], 0.0f, mMatrix.m[2][2], 0.0f};
  if (seen) {
    d = FVECTOR{player.x - at.x, player.y - at.y, player.z - at.z, 0.0f};
    const float len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    if (len > 0.0f) d = FVECTOR{d.x / len, d.y / len, d.z / len, 0.0f};
  }
  // Along the ground the shot follows the shot matrix's Z axis (turned to the player when the
  // record aims), turned by the fan angle and the shot's offset.
  const int m = p.shots[mParity];
  const float s = p.spread[mParity];
  // The offsets run evenly from -s to s: three shots with s 7 get -7, 0 and 7 degrees. A single
  // shot gets 0, which also avoids dividing by zero.
  const float o = m < 2 ? 0.0f : -s + static_cast<float>(mIndex) * 2.0f * s / static_cast<float>(m - 1);
  // For a player 800 away along the ground and 600 below, d.y is -0.6 and the ground share 0.8, so
  // speed 16 gives 12.8 along the ground and -9.6 vertically. The fan angle turns only the ground
  // part, so the climb does not depend on it.
  const float horizontal = speed * std::sqrt(d.x * d.x + d.z * d.z);
  const float base = std::atan2(mMatrix.m[2][0], mMatrix.m[2][2]) + (mAngle + o) * kDeg;
  mVelocity = FVECTOR{horizontal * std::sin(base), speed * d.y, horizontal * std::cos(base), 0.0f};
  mLife = kLife;
}

bool CEm037Shl01::Wait() {
  if (mDelay <= 0.0f) return false;
  // The call that uses up the delay still returns true, so at speed 1 a delay of 5 holds the shot
  // for five calls.
  mDelay -= mSpeed;
  return true;
}

void CEm037Shl01::Step(float step) {
  mMatrix.m[3][0] += step * mVelocity.x;
  mMatrix.m[3][1] += step * mVelocity.y;
  mMatrix.m[3][2] += step * mVelocity.z;
  mLife -= step;
}

void CEm037Shl01::Bounce() {
  if (mMatrix.m[3][1] < EM037_SHOT_FLOOR) {
    // Without the clamp a shot still below the floor on the next call would have its speed turned
    // down again.
    mMatrix.m[3][1] = EM037_SHOT_FLOOR;
    mVelocity.y = -mVelocity.y;
    gMseGrm.PlayRandomSe3d(92, Position());
  }
}

bool CEm037Shl01::Ended() {
  const float r = std::hypot(mMatrix.m[3][0] - EM037_CENTRE.x, mMatrix.m[3][2] - EM037_CENTRE.z);
  return mLife < 0.0f || Controller() == nullptr || Owner() == nullptr || r > EM037_SHOT_CIRCLE;
}

void CEm037Shl01::Draw() {
  if (mDelay > 0.0f) return;
  CEm037Shot::Draw();
}
