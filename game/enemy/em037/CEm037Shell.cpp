// The frame of the final boss's shells: the boss link, the inline volumes, sounds and effects.
#include "game/enemy/em037/CEm037Shell.h"

#include <cmath>
#include <cstring>

#include "game/core/CGameMediator.h"
#include "game/core/UtilityFunc.h"
#include "game/player/CPlayer.h"
#include "game/player/PlayerDefs.h"
#include "game/enemy/em037/CEm037.h"
#include "high/collision/CCollision.h"
#include "high/effect/CEffectBase.h"
#include "high/work/CMtRandom.h"
#include "high/work/CView.h"
#include "low/LittleEndian.h"

CEm037Shell::CEm037Shell() = default;

FMATRIX Em037Billboard(const FVECTOR& at) {
  FMATRIX m;
  Vu0UnitMatrix(&m);
  if (const CView* view = CView::GetCurrent()) {
    // The rows come from the current view each time, so the matrix is right for this frame alone
    // and has to be rebuilt as the camera moves.
    const FMATRIX& inv = *view->GetViewWorld();
    for (int c = 0; c < 3; ++c) {
      m.m[0][c] = inv.m[0][c];
      m.m[1][c] = -inv.m[1][c];
      m.m[2][c] = -inv.m[2][c];
    }
  }
  m.m[3][0] = at.x;
  m.m[3][1] = at.y;
  m.m[3][2] = at.z;
  m.m[3][3] = 1.0f;
  return m;
}

void Em037FaceHorizontally(FMATRIX* m, const FVECTOR& point) {
  float dx = point.x - m->m[3][0];
  float dz = point.z - m->m[3][2];
  const float len = std::hypot(dx, dz);
  if (len <= 0.0f) return;
  dx /= len;
  dz /= len;
  // The X row is the heading turned a quarter about Y, which keeps the rows at right angles. A
  // point along +X gives Z = (1, 0, 0) and X = (0, 0, -1).
  m->m[0][0] = dz;
  m->m[0][1] = 0.0f;
  m->m[0][2] = -dx;
  m->m[1][0] = 0.0f;
  m->m[1][1] = 1.0f;
  m->m[1][2] = 0.0f;
  m->m[2][0] = dx;
  m->m[2][1] = 0.0f;
  m->m[2][2] = dz;
}

bool Em037PlayerPos(FVECTOR* out) {
  CGameMediator* m = GetGameMediator();
  // A missing mediator and a missing player are treated alike; the output is then left unwritten.
  CPlayer* player = m != nullptr ? m->mpPlayer[PL_MAIN] : nullptr;
  if (player == nullptr) return false;
  *out = player->mPos;
  return true;
}

float Em037Random() { return gMtRandom.GetFloat(); }

int16_t Em037Yaw(float x, float z) { return static_cast<int16_t>(Vu0Atan2Angle16(x, z)); }

void CEm037Shell::PreMove() { mBoss.DropGone(); }

// Drops a link that has gone stale before reading it, so the result can be tested for null even if
// the boss went after this frame's PreMove.
CEm037* CEm037Shell::Owner() {
  PreMove();
  return mBoss.Get();
}

// A boss that is already gone gives false, not true. A caller that must stop in both cases has to
// test Owner as well, as CEm037ExtraCtrl::RunningBoss does with its own null check.
bool CEm037Shell::OwnerDying() {
  CEm037* owner = Owner();
  return owner != nullptr && owner->mThinkLock != 0;
}

// The 9 is the length of kEm037AttackStatus, so the status has to lie between 0 and 8.
void CEm037Shell::BindVolumes(int count, int status) { Bind(count, 3, kEm037AttackStatus, 9, status); }

CCollision* CEm037Shell::Arm(int n, int frames, const FMATRIX* matrix) {
  CCollision* volume = CEmVolumeShell::Arm(n, frames, matrix);
  // The base may return no volume, hence the test before the flag is set.
  if (volume != nullptr) volume->mSingleTarget = 1;
  return volume;
}

void CEm037Shell::Sound(uint32_t n, const FVECTOR& at) const { UtilPlayEnemySe(n, &at, EM037_ENEMY_ID, 0, 1); }

CEffectBase* CEm037Shell::Effect(int no, const FMATRIX* at) const { return CEffectBase::Create(3, no, at, 0x10); }
