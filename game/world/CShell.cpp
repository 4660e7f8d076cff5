// The shell bases' movement routines.
#include "game/world/CShell.h"

#include <algorithm>
#include <cmath>

namespace {

// Ignores w.
float Dot3(const FVECTOR& a, const FVECTOR& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// d turned about k by a 16-bit angle (rotation part only).
FVECTOR Turned(const FVECTOR& d, const FVECTOR& k, int angle16) {
  FMATRIX m;
  Vu0UnitMatrix(&m);
  Vu0RotMatrixAxisAngle16(&m, &k, angle16);
  FVECTOR out;
  Vu0ApplyRotMatrix(&out, &m, &d);
  out.w = d.w;
  return out;
}

// The smaller of the maximum turn and the 16-bit angle whose cosine is c, both signed 16-bit.
int TurnAngle(int16_t maxTurn, float c) {
  // Rounding can push the quotient slightly past 1 or -1, where the arc cosine is undefined.
  c = std::clamp(c, -1.0f, 1.0f);
  const int16_t angle = static_cast<int16_t>(Vu0AcosAngle16(c));
  return std::min(maxTurn, angle);
}

}  // namespace

// The timer starts at a full interval, so the first homing turn waits that long. Velocity,
// acceleration and the homing switch are left as they stand.
void SShellMove::SetParam(const SShellMoveParam* param) {
  speed = param->speed;
  valueA = param->valueA;
  gravity = param->gravity;
  homingTime = param->homingTime;
  homingInterval = param->homingInterval;
  homingTimer = param->homingInterval;
  maxTurn = param->maxTurn;
  reach = param->reach;
  extra = param->extra;
}

// The velocity is made a unit vector first, so the dot product divided by the target distance is
// the cosine of the angle between them. It stays a direction even on the early returns, and the
// caller has to apply the speed. The scale acts after the limit: with maxTurn 1024 and turnScale
// 0.5, an angle of 4000 turns by 512 and one of 600 by 300.
void SShellMove::HomingTurn(const FVECTOR* position, const FVECTOR* target, float turnScale) {
  Vu0UnitVector(&velocity, &velocity);
  const FVECTOR d = velocity;
  const FVECTOR v{target->x - position->x, target->y - position->y, target->z - position->z, 0.0f};
  const float length = Vu0Length(&v);
  if (!(length > 0.0f)) return;
  const int t = TurnAngle(maxTurn, Dot3(d, v) / length);
  FVECTOR k;
  Vu0OuterProduct(&k, &d, &v);
  // A target straight ahead or behind gives no axis to turn about.
  if (!(Dot3(k, k) > 0.0f)) return;
  velocity = Turned(d, k, static_cast<int>(static_cast<float>(t) * turnScale));
}

// Turns only the horizontal heading. The vertical speed is set aside and put back, and the
// rotation keeps the horizontal length, so unlike HomingTurn this does not normalise the velocity.
void SShellMove::HomingTurnXZ(const FVECTOR* position, const FVECTOR* target, float step) {
  const float climb = velocity.y;
  velocity.y = 0.0f;
  const float length = Vu0Length(&velocity);
  if (length > 0.0f) {
    FVECTOR v{target->x - position->x, 0.0f, target->z - position->z, 0.0f};
    Vu0UnitVector(&v, &v);
    const int t = TurnAngle(maxTurn, Dot3(velocity, v) / length);
    FVECTOR k;
    Vu0OuterProduct(&k, &velocity, &v);
    if (Dot3(k, k) > 0.0f) velocity = Turned(velocity, k, static_cast<int>(static_cast<float>(t) * step));
  }
  velocity.y = climb;
}

void SShellMove::MoveConstSpeed(FVECTOR* position, const FVECTOR* target, uint32_t flags, float step,
                                bool scaleTurn) {
  homingTime -= step;
  homingTimer -= step;
  // The timer restarts from the full interval, without carrying over any overshoot.
  if (homing == 1 && !(homingTimer > 0.0f)) {
    homingTimer = homingInterval;
    HomingTurn(position, target, scaleTurn ? step : 1.0f);
  } else {
    Vu0UnitVector(&velocity, &velocity);
  }
  // Both branches above leave a direction, so the speed does not compound from call to call. With
  // speed 20 and step 0.5 the position moves 10; without the velocity flag it moves only 0.5.
  if (flags & SHELL_MOVE_VELOCITY) {
    for (int i = 0; i < 4; ++i) velocity[i] *= speed;
  }
  if (flags & SHELL_MOVE_POSITION) {
    for (int i = 0; i < 4; ++i) (*position)[i] += velocity[i] * step;
  }
}

void SShellMove::MoveAccel(FVECTOR* position, const FVECTOR* target, uint32_t flags, float step) {
  homingTime -= step;
  homingTimer -= step;
  if (homing == 1 && !(homingTimer > 0.0f)) {
    homingTimer = homingInterval;
    HomingTurnXZ(position, target, step);
  }
  // The velocity keeps its length between calls, so acceleration builds up. It is added before the
  // move, which already uses the new velocity.
  if (flags & SHELL_MOVE_VELOCITY) {
    for (int i = 0; i < 4; ++i) velocity[i] += acceleration[i];
  }
  if (flags & SHELL_MOVE_POSITION) {
    for (int i = 0; i < 4; ++i) (*position)[i] += velocity[i] * step;
  }
}

// Time is tested before distance, so a shell that runs out of time within reach still answers
// timed out. Either ending switches homing off, and later calls then answer reached, so the
// timeout is seen only once.
int32_t SShellMove::CheckHoming(const FVECTOR* position, const FVECTOR* target) {
  if (homing == 0) return SHELL_HOMING_REACHED;
  if (!(homingTime > 0.0f)) {
    homing = 0;
    return SHELL_HOMING_TIMED_OUT;
  }
  const FVECTOR v{target->x - position->x, target->y - position->y, target->z - position->z, 0.0f};
  if (Vu0Length(&v) > reach) return SHELL_HOMING_ON;
  homing = 0;
  return SHELL_HOMING_REACHED;
}

// The result is that of the shell's own kill request; the child's is dropped.
bool CShell::KillWithChild() {
  if (CWork* child = mChild.Get()) child->RequestKill();
  mChild.Clear();
  return RequestKill();
}

void CShell::MoveConstSpeed(const FVECTOR* target, uint32_t flags, float step) {
  mMove.MoveConstSpeed(&mPos, target, flags, step, true);
}

void CShell::MoveAccel(const FVECTOR* target, uint32_t flags, float step) { mMove.MoveAccel(&mPos, target, flags, step); }

float CShell::GetTargetDist(const FVECTOR* target) const {
  const FVECTOR v{target->x - mPos.x, target->y - mPos.y, target->z - mPos.z, 0.0f};
  return Vu0Length(&v);
}

// Solves height = vy * t + gravity * t * t / 2 for gravity, with t the horizontal distance over
// the horizontal speed. For distance 100, speed 10, vy 5 and equal heights, t is 10 and gravity
// becomes (0 - 50) * 2 / 100 = -1. Returns the flight time; a return of 0 leaves gravity
// unchanged.
float CShell::CalcArcGravity(const FVECTOR* target, const FVECTOR* start) {
  const float dx = target->x - start->x;
  const float dz = target->z - start->z;
  const float distance = std::sqrt(dx * dx + dz * dz);
  const FVECTOR& v = mMove.velocity;
  const float horizontal = std::sqrt(v.x * v.x + v.z * v.z);
  // Without horizontal speed or distance there is no flight time to fit an arc into.
  if (!(horizontal > 0.0f) || !(distance > 0.0f)) return 0.0f;
  const float t = distance / horizontal;
  mMove.gravity = ((target->y - start->y) - t * v.y) * 2.0f / (t * t);
  return t;
}
