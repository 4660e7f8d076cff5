// The second shell attack's controller: fans of straight shots.
#include "game/enemy/em037/CEm037Shl01Ctrl.h"

#include "game/enemy/em037/CEm037.h"
#include "game/enemy/em037/CEm037Shl01.h"
#include "game/enemy/em037/CEm037ShlEffCtrl.h"
#include "high/work/CWorkPull.h"

namespace {

// Builds the eight records of the fan attack, places one glow above the boss and fires volleys
// whose layout depends on whether the volley count is even or odd. An even volley has 3 directions
// of 3 shots, an odd one 4 directions of 2, so 9 and 8 shots. FireVolley chooses the angle of each
// direction, while the shot itself adds its small offset, delay and extra speed from the same
// record and parity.
constexpr SEm037Shl01Param Rec(float length, float life, float fire, float height, float interval, float speed0,
                               float speed1, float a0, float a1, float s0, float step, int volleys) {
  return SEm037Shl01Param{{length, 0.0f, life, 90.0f, fire, interval, volleys},
                          height,
                          {speed0, speed1},
                          {a0, a1},
                          {3, 4},
                          {s0, s0 == 10.0f ? 7.5f : 7.0f},
                          {3, 2},
                          {step, step},
                          {step, step},
                          0,
                          1};
}

}  // namespace

const SEm037Shl01Param kEm037Shl01Param[8] = {
    Rec(430, 330, 330, 400, 45, 16, 16, 60, 80, 7, 5, 5),          Rec(430, 330, 330, 675, 45, 18, 18, 60, 80, 7, 5.5f, 5),
    Rec(540, 440, 440, 400, 40, 20, 20, 60, 80, 7, 7.5f, 7),       Rec(540, 440, 440, 675, 40, 22.5f, 22.5f, 60, 80, 7, 8.4f, 7),
    Rec(570, 470, 470, 400, 35, 24.5f, 21.5f, 55, 70, 8, 8.2f, 9), Rec(570, 470, 470, 675, 35, 27.6f, 24.2f, 55, 70, 8, 9.2f, 9),
    Rec(650, 550, 550, 400, 30, 27.5f, 22.5f, 45, 60, 10, 9, 13),  Rec(650, 550, 550, 675, 30, 28, 23, 45, 60, 10, 9.2f, 13),
};

CEm037Shl01Ctrl* CEm037Shl01Ctrl::Create(CEm037* owner) {
  CWorkPull pull;
  CEm037Shl01Ctrl* ctrl = pull.Start<CEm037Shl01Ctrl>(EM037_SHELL_WORK_LIST);
  if (ctrl == nullptr || !pull.End()) return nullptr;
  ctrl->mBoss = owner;
  return ctrl;
}

// With a 60 and n 3 the angles are -60, 0 and 60; with a 80 and n 4 they are about -80, -26.7,
// 26.7 and 80. The test for n below 2 avoids dividing by zero.
float CEm037Shl01Ctrl::FanAngle(int k, int n, float a) { return n < 2 ? -a : -a + static_cast<float>(k) * 2.0f * a / static_cast<float>(n - 1); }

void CEm037Shl01Ctrl::Place() {
  CEm037* boss = Owner();
  if (boss == nullptr) return;
  FMATRIX m = boss->mBodyMatrix;
  // The same height is added by each shot in its Start, so the glow marks the height the shots
  // leave from.
  m.m[3][1] += Param().muzzleHeight;
  const SEm037ShotTiming t = Timing();
  mGlow[0] = CEm037ShlEffCtrl::Create(boss, &m, t.glowLife, t.glowDelay, 0);
}

// Once the glow link is empty there is no sound position, and the base class is not asked.
bool CEm037Shl01Ctrl::VolleySoundAt(FVECTOR* at) { return !mGlow[0].IsEmpty() && CEm037ShotCtrl::VolleySoundAt(at); }

void CEm037Shl01Ctrl::FireVolley() {
  CEm037* boss = Owner();
  if (boss == nullptr) return;
  const SEm037Shl01Param& p = Param();
  const int parity = mVolleys % 2;
  const int n = p.directions[parity];
  const float a = p.halfAngle[parity];
  for (int k = 0; k < n; ++k) {
    // The angle is chosen once per direction, so its shots share it even when it is random. The
    // records shown have randomFan 0 and use the even fan.
    const float angle = p.randomFan != 0 ? (2.0f * Em037Random() - 1.0f) * a : FanAngle(k, n, a);
    // Shots are created from the plain body matrix, since Start raises them itself; raising it
    // here as well would count the height twice.
    for (int j = 0; j < p.shots[parity]; ++j) CEm037Shl01::Create(boss, &boss->mBodyMatrix, j, angle, this, parity);
  }
}
