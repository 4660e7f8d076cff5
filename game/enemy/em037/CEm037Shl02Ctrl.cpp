// The third shell attack's controller: a row of muzzles and orbiting shots.
#include "game/enemy/em037/CEm037Shl02Ctrl.h"

#include <algorithm>
#include <cmath>

#include "game/enemy/em037/CEm037.h"
#include "game/enemy/em037/CEm037Shl02.h"
#include "game/enemy/em037/CEm037ShlEffCtrl.h"
#include "high/work/CWorkPull.h"
#include "low/KernelAssert.h"

namespace {

// Lays a row of muzzles and three glows out from the boss and fires one orbiting shot per volley,
// taking the muzzle from a fixed sequence. Place freezes the boss's matrix, turned to the player,
// in mBase, and Follow rebuilds the whole row from that copy. OnFirstDelayEnd then records whether
// the player is in front, which together with mPattern decides the orbit direction when a shot
// starts. The distance of the chosen muzzle, with some jitter, becomes the radius of the orbit.
constexpr uint8_t R = EM037_SEQUENCE_RESTART;

constexpr SEm037Shl02Param Rec(float length, float fire, float height, float interval, float orbit, float orbitRandom,
                               float vy, float vyRandom, int volleys, const uint8_t (&seq)[16], int pattern,
                               float ceiling) {
  SEm037Shl02Param p{{length, 0.0f, 500.0f, 90.0f, fire, interval, volleys},
                     height,
                     4,
                     200.0f,
                     950.0f,
                     orbit,
                     orbitRandom,
                     vy,
                     vyRandom,
                     0.0f,
                     1,
                     200.0f,
                     {},
                     pattern,
                     ceiling};
  // An array parameter cannot initialise an array member, so the entries are copied one by one.
  for (int i = 0; i < 16; ++i) p.sequence[i] = seq[i];
  return p;
}

constexpr uint8_t kSeq0[16] = {1, 3, 0, 2, 1, 3, 2, 1, 0, 3, 2, 3, R, R, R, R};
constexpr uint8_t kSeq1[16] = {1, 3, 0, 2, 1, 3, 2, 1, 0, 3, 2, 3, 1, 0, 2, R};
// Fourteen entries serve 18 volleys, so the 15th volley starts again at muzzle 1.
constexpr uint8_t kSeq2[16] = {1, 3, 2, 0, 3, 1, 2, 3, 0, 2, 3, 1, 2, 3, R, R};
constexpr uint8_t kSeq3[16] = {1, 3, 2, 0, 3, 2, 1, 3, 0, 2, 3, R, R, R, R, R};

}  // namespace

const SEm037Shl02Param kEm037Shl02Param[8] = {
    Rec(1150, 1000, 300, 30, 1, 0, -3, 1.5f, 12, kSeq0, 0, 500),      Rec(1150, 1000, 325, 30, 1, 0, -3.5f, 1.5f, 12, kSeq0, 0, 550),
    Rec(1350, 1200, 300, 24, 1, 0, -3, 1.5f, 15, kSeq1, 0, 500),      Rec(1350, 1200, 325, 24, 1, 0, -3, 1.5f, 15, kSeq1, 0, 550),
    Rec(1350, 1200, 300, 20, 0.9f, 0.2f, -4, 2, 18, kSeq2, 1, 500),   Rec(1350, 1200, 325, 20, 0.9f, 0.2f, -4, 2, 18, kSeq2, 1, 550),
    Rec(1350, 1200, 300, 17.14f, 0.9f, 0.2f, -5, 3, 20, kSeq3, 2, 500), Rec(1350, 1200, 325, 17.14f, 0.9f, 0.2f, -5, 3, 20, kSeq3, 2, 550),
};

CEm037Shl02Ctrl::CEm037Shl02Ctrl() {
  Vu0UnitMatrix(&mBase);
  for (FMATRIX& m : mMuzzle) Vu0UnitMatrix(&m);
  for (FMATRIX& m : mGlowMatrix) Vu0UnitMatrix(&m);
}

CEm037Shl02Ctrl* CEm037Shl02Ctrl::Create(CEm037* owner) {
  CWorkPull pull;
  CEm037Shl02Ctrl* ctrl = pull.Start<CEm037Shl02Ctrl>(EM037_SHELL_WORK_LIST);
  if (ctrl == nullptr || !pull.End()) return nullptr;
  ctrl->mBoss = owner;
  return ctrl;
}

float CEm037Shl02Ctrl::MuzzleOffset(int k) {
  const SEm037Shl02Param& p = Param();
  const int n = std::clamp(p.muzzles, 1, EM037_MUZZLES);
  // With 4 muzzles from 200 to 950 the offsets are 200, 450, 700 and 950. A single muzzle takes
  // the nearest offset, which avoids dividing by zero.
  return n < 2 ? p.nearest : p.nearest + static_cast<float>(k) * (p.farthest - p.nearest) / static_cast<float>(n - 1);
}

void CEm037Shl02Ctrl::Place() {
  CEm037* boss = Owner();
  if (boss == nullptr) return;
  mBase = boss->mBodyMatrix;
  FVECTOR player{};
  if (Em037PlayerPos(&player)) Em037FaceHorizontally(&mBase, player);
  const SEm037Shl02Param& p = Param();
  KernelAssert(p.muzzles <= EM037_MUZZLES, "false", "game/CEm037Shl02Ctrl", 113);
  // Follow must run before the glows are created, because they take their matrices from
  // mGlowMatrix. The glow links are still unset at this point, so it only fills the matrices.
  Follow();
  for (int i = 0; i < EM037_GLOWS; ++i) {
    mGlow[i] = CEm037ShlEffCtrl::Create(boss, &mGlowMatrix[i], p.timing.glowLife, p.timing.glowDelay, 0);
  }
  mPattern = p.pattern;
}

void CEm037Shl02Ctrl::Follow() {
  const SEm037Shl02Param& p = Param();
  const auto place = [&](FMATRIX* m, float offset) {
    *m = mBase;
    // The row runs along the base's -X axis, the side on which the shots orbit. With the boss at
    // the arena centre a shot therefore begins its circle near its muzzle, apart from the jitter.
    m->m[3][0] -= offset * mBase.m[0][0];
    m->m[3][1] += p.muzzleHeight;
    m->m[3][2] -= offset * mBase.m[0][2];
  };
  const int n = std::clamp(p.muzzles, 1, EM037_MUZZLES);
  for (int k = 0; k < n; ++k) place(&mMuzzle[k], MuzzleOffset(k));
  for (int i = 0; i < EM037_GLOWS; ++i) {
    // Dividing by 2 spreads three glows over the row: 200, 575 and 950. They need not coincide
    // with muzzles.
    place(&mGlowMatrix[i], p.nearest + static_cast<float>(i) * (p.farthest - p.nearest) / 2.0f);
    if (CEm037ShlEffCtrl* glow = mGlow[i].GetLinked()) glow->SetBase(mGlowMatrix[i]);
  }
}

void CEm037Shl02Ctrl::OnFirstDelayEnd() {
  mSide = 0;
  FVECTOR player{};
  if (Em037PlayerPos(&player)) {
    // A positive product means the player is on the side the base's Z axis points to. The base was
    // turned to the player in Place, so 0 mostly means that the player has since gone behind it. A
    // missing player also leaves 0.
    const float dot = mBase.m[2][0] * (player.x - mBase.m[3][0]) + mBase.m[2][2] * (player.z - mBase.m[3][2]);
    mSide = dot > 0.0f ? 1 : 0;
  }
}

int CEm037Shl02Ctrl::NextMuzzle() {
  const SEm037Shl02Param& p = Param();
  // The restart mark is tested before reading, so 255 is not used as a muzzle number. In kSeq0
  // position 12 holds the mark, and the 13th call returns to entry 0.
  if (mSequencePos >= EM037_MUZZLES || p.sequence[mSequencePos] == EM037_SEQUENCE_RESTART) mSequencePos = 0;
  const int muzzle = p.sequence[mSequencePos];
  mSequencePos = (mSequencePos + 1) % EM037_MUZZLES;
  // The clamp keeps the result within the muzzles that Follow has placed: 0 to 3 for a record with
  // 4.
  return std::clamp(muzzle, 0, std::clamp(p.muzzles, 1, EM037_MUZZLES) - 1);
}

bool CEm037Shl02Ctrl::VolleySoundAt(FVECTOR* at) {
  *at = FVECTOR{mGlowMatrix[1].m[3][0], mGlowMatrix[1].m[3][1], mGlowMatrix[1].m[3][2], 1.0f};
  return true;
}

void CEm037Shl02Ctrl::FireVolley() {
  CEm037* boss = Owner();
  if (boss == nullptr) return;
  const int k = NextMuzzle();
  // The jitter is centred on the muzzle's offset: at 450 with a jitter of 200, a random value of
  // 0.25 gives 450 - 50 = 400.
  const float radius = MuzzleOffset(k) + (Em037Random() - 0.5f) * Param().radiusJitter;
  // The volley count serves as the shot's number, whose lowest bit pattern 2 uses to alternate the
  // direction.
  CEm037Shl02::Create(boss, &mMuzzle[k], mVolleys, radius, this);
}
