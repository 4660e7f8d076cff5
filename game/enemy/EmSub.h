#pragma once
// The enemies' shared vector helpers that the boss camera uses as well: the direction angles from
// one point to another, turning a vector about Y (and X), and the per-axis blend of two vectors.
#include "low/Vu0.h"

// out := (pitch, yaw, 0, 1) in radians from 16-bit angles: pitch atan2(-(to.y - from.y), the
// distance), yaw atan2(to.x - from.x, to.z - from.z); a positive pitch looks down.
void EmSubGetDirAngle(const FVECTOR* from, const FVECTOR* to, FVECTOR* out);
// out := in turned about Y by the angle (radians); (0, 0, 1) turns to (sin a, 0, cos a).
FVECTOR* EmSubRotateVecY(FVECTOR* out, float angle, const FVECTOR* in);
// out := in turned about X by a, then about Y by b (radians).
void EmSubRotateVecXY(FVECTOR* out, float a, float b, const FVECTOR* in);
// v := v t + other (1 - t) in x, z and w, and v.y t y + other.y (1 - t y).
void EmSubBlendVec(FVECTOR* v, const FVECTOR* other, float t, float ty);
