// The first shell attack's controller: two glows and volleys of two lobbed shots.
#include "game/enemy/em037/CEm037Shl00Ctrl.h"

#include "game/enemy/em037/CEm037.h"
#include "game/enemy/em037/CEm037Shl00.h"
#include "game/enemy/em037/CEm037ShlEffCtrl.h"
#include "high/work/CWorkPull.h"

namespace {

// Builds the eight records of the lobbed attack and uses the current one to place two glows and
// launch pairs of shots. Place and Muzzle read the record through Param, and each shot's Start
// calls Muzzle again, so a shot leaves from where the boss stands at that moment. FireVolley hands
// itself to the shots as their controller, which ties their life to it.
constexpr SEm037Shl00Param Rec(float length, float life, float fire, float height, float side, float interval,
                               float speed, float vy, float vyRandom, float gravity, int volleys) {
  return SEm037Shl00Param{{length, 0.0f, life, 60.0f, fire, interval, volleys}, height, side, speed, 3.0f, vy, vyRandom,
                          gravity};
}

}  // namespace

// The second record of each pair starts higher (600 against 300) and almost level (vy -2 against
// -15 to -19) but under stronger gravity. Rank 3 in the second half reads entry 2 x 3 + 1 = 7.
const SEm037Shl00Param kEm037Shl00Param[8] = {
    Rec(880, 380, 780, 300, 250, 60, 10, -15, 5, -0.5f, 5),   Rec(880, 380, 780, 600, 280, 60, 10, -2, 4, -0.65f, 5),
    Rec(1000, 500, 900, 300, 250, 60, 10, -15, 5, -0.5f, 7),  Rec(1000, 500, 900, 600, 280, 60, 10, -2, 4, -0.65f, 7),
    Rec(1120, 530, 1020, 300, 250, 50, 11, -17, 5, -0.75f, 8), Rec(1120, 530, 1020, 600, 280, 50, 11, -2, 4, -0.93f, 8),
    Rec(1180, 380, 1080, 300, 250, 30, 13, -19, 5, -0.95f, 10), Rec(1180, 380, 1080, 600, 280, 30, 13, -2, 4, -1.23f, 10),
};

CEm037Shl00Ctrl* CEm037Shl00Ctrl::Create(CEm037* owner) {
  CWorkPull pull;
  CEm037Shl00Ctrl* ctrl = pull.Start<CEm037Shl00Ctrl>(EM037_SHELL_WORK_LIST);
  if (ctrl == nullptr || !pull.End()) return nullptr;
  ctrl->mBoss = owner;
  return ctrl;
}

FVECTOR CEm037Shl00Ctrl::Muzzle(int side) {
  CEm037* boss = Owner();
  if (boss == nullptr) return FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
  const SEm037Shl00Param& p = Param();
  // The offset runs along the body's X axis. With that axis at (1, 0, 0), the boss at x 100 and an
  // offset of 250, side 1 gives x 350 and side 0 gives x -150.
  const float sign = side != 0 ? 1.0f : -1.0f;
  const FVECTOR& at = boss->BodyPos();
  return FVECTOR{at.x + sign * p.sideOffset * boss->mBodyMatrix.m[0][0], at.y + p.muzzleHeight,
                 at.z + sign * p.sideOffset * boss->mBodyMatrix.m[0][2], 1.0f};
}

void CEm037Shl00Ctrl::Place() {
  const SEm037ShotTiming t = Timing();
  for (int side = 0; side < 2; ++side) {
    FMATRIX m;
    Vu0UnitMatrix(&m);
    // Glow slot 0 belongs to side 1 and slot 1 to side 0, both for the position and for the side
    // passed on.
    const FVECTOR at = Muzzle(1 - side);
    m.m[3][0] = at.x;
    m.m[3][1] = at.y;
    m.m[3][2] = at.z;
    mGlow[side] = CEm037ShlEffCtrl::Create(Owner(), &m, t.glowLife, t.glowDelay, static_cast<uint8_t>(1 - side));
  }
}

void CEm037Shl00Ctrl::FireVolley() {
  CEm037* boss = Owner();
  if (boss == nullptr) return;
  // The body matrix only supplies the orientation; Start overwrites its position with the muzzle
  // of the side.
  for (uint8_t side = 0; side < 2; ++side) CEm037Shl00::Create(boss, &boss->mBodyMatrix, side, this);
}
