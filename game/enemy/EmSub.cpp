#include "game/enemy/EmSub.h"

void EmSubGetDirAngle(const FVECTOR* from, const FVECTOR* to, FVECTOR* out) {
  const FVECTOR d{to->x - from->x, to->y - from->y, to->z - from->z, 0.0f};
  const int pitch = Vu0Atan2Angle16(-d.y, Vu0Distance(from, to));
  const int yaw = Vu0Atan2Angle16(d.x, d.z);
  *out = FVECTOR{static_cast<float>(pitch) * VU0_TWO_PI / 65536.0f, static_cast<float>(yaw) * VU0_TWO_PI / 65536.0f,
                 0.0f, 1.0f};
}

FVECTOR* EmSubRotateVecY(FVECTOR* out, float angle, const FVECTOR* in) {
  FMATRIX m;
  Vu0UnitMatrix(&m);
  Vu0RotMatrixY(&m, &m, angle);
  Vu0ApplyMatrix(out, &m, in);
  return out;
}

void EmSubRotateVecXY(FVECTOR* out, float a, float b, const FVECTOR* in) {
  FMATRIX m;
  Vu0UnitMatrix(&m);
  Vu0RotMatrixX(&m, &m, a);
  Vu0RotMatrixY(&m, &m, b);
  Vu0ApplyMatrix(out, &m, in);
}

void EmSubBlendVec(FVECTOR* v, const FVECTOR* other, float t, float ty) {
  v->x = v->x * t + other->x * (1.0f - t);
  v->z = v->z * t + other->z * (1.0f - t);
  v->w = v->w * t + other->w * (1.0f - t);
  v->y = v->y * ty + other->y * (1.0f - ty);
}
