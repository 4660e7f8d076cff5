// Aim constraints.
#include "high/motion/CCnsDirPos.h"

#include <cmath>

#include "high/motion/CBone.h"
#include "high/motion/CMotion.h"

namespace {

// Rebuilds a bone's orientation from two directions, one for its primary and one for its secondary
// axis. Apply first computes the ordinary pose, whose unit axes serve as fallback targets, cone
// centres and blend partners. Each direction is then resolved from its mode, limited, and
// weighted, in that order, before the matrix is built and scaled again.
float Dot(const FVECTOR& a, const FVECTOR& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// The result's w is 0. Weights 1 and -1 make it a subtraction.
FVECTOR Mix(const FVECTOR& a, float wa, const FVECTOR& b, float wb) {
  return FVECTOR{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, 0.0f};
}

FVECTOR Unit(const FVECTOR& v) {
  FVECTOR out;
  Vu0Normalize(&out, &v);
  return out;
}

// The target of a mode: the axis itself, a stored vector or the vector at a pointer.
FVECTOR Target(int32_t mode, const FVECTOR& own, const FVECTOR& stored, const FVECTOR* external) {
  if (mode == CNS_DIR_STORED_POS || mode == CNS_DIR_STORED_DIR) return stored;
  if ((mode == CNS_DIR_EXTERNAL_POS || mode == CNS_DIR_EXTERNAL_DIR) && external != nullptr) return *external;
  return own;
}

// Keeps the direction within the cone of the limit around the axis; returns the status.
int32_t Limit(FVECTOR* direction, const FVECTOR& axis, float limitCos, float limitSin, float threshold) {
  // Both inputs must be unit vectors for this to be the cosine between them. Past the limit, the
  // part across the axis is made unit length and joined with sine and cosine weights, which lands
  // on the cone's edge: with 0.866 and 0.5, a direction 90 degrees off comes back to 30.
  const float c = Dot(*direction, axis);
  if (c > limitCos) return 0;
  *direction = Mix(Unit(Mix(*direction, 1.0f, axis, -c)), limitSin, axis, limitCos);
  // The threshold is a cosine too, compared with the angle before limiting. With limit 0.866 and
  // threshold 0.5, 45 degrees (0.707) gives 1 and 70 degrees (0.342) gives 2.
  return c > threshold ? 1 : 2;
}

}  // namespace

void CCnsDirPos::Init() {
  CConstraint::Init();
  mAimMode = CNS_DIR_OWN;
  mUpMode = CNS_DIR_OWN;
  mOriginMode = 0;
  mAimLimit = 0;
  // Cosine 0 and sine 1 describe a cone of 90 degrees to each side.
  mAimLimitCos = 0.0f;
  mAimLimitSin = 1.0f;
  mUpLimit = 0;
  mUpLimitCos = 0.0f;
  mAimWeight = 1.0f;
  mUpWeight = 1.0f;
  mAimStatus = 0;
  mUpStatus = 0;
}

void CCnsDirPos::Apply(CBone* bone, const FMATRIX* parent, float sx, float sy, float sz) {
  CMotion::CalcBoneMatrix(bone, parent, sx, sy, sz);
  FMATRIX& world = *bone->mpWorld;
  FMATRIX frame = world;
  for (int r = 0; r < 3; ++r) {
    // Scale is taken out of the copy, since the cosines in Limit need unit rows.
    const FVECTOR row = Unit(FVECTOR{frame.m[r][0], frame.m[r][1], frame.m[r][2], 0.0f});
    frame.m[r][0] = row.x;
    frame.m[r][1] = row.y;
    frame.m[r][2] = row.z;
  }
  const FVECTOR a = BoneAxisRow(frame, bone->mAxis);
  const FVECTOR s = BoneAxisRow(frame, bone->mAxis2);

  FVECTOR origin{frame.m[3][0], frame.m[3][1], frame.m[3][2], 0.0f};
  // With no pointer, mode 1 keeps the bone's own position.
  if (mOriginMode == 1 && mpOrigin != nullptr) {
    origin = *mpOrigin;
  } else if (mOriginMode == 2) {
    origin = mOrigin;
  }
  auto direction = [&](int32_t mode, const FVECTOR& own, const FVECTOR& stored, const FVECTOR* external) {
    const FVECTOR target = Target(mode, own, stored, external);
    // Positions become directions as seen from the origin chosen above, so moving the origin also
    // changes the aim.
    const bool position = mode == CNS_DIR_EXTERNAL_POS || mode == CNS_DIR_STORED_POS;
    return Unit(position ? Mix(target, 1.0f, origin, -1.0f) : target);
  };
  FVECTOR m = direction(mAimMode, a, mAim, mpAim);
  FVECTOR u = direction(mUpMode, s, mUp, mpUp);
  if (mAimLimit) mAimStatus = Limit(&m, a, mAimLimitCos, mAimLimitSin, mAimThreshold);
  if (mUpLimit) mUpStatus = Limit(&u, s, mUpLimitCos, mUpLimitSin, mUpThreshold);
  // Weighting follows limiting, so the status is set even at weight 0. Weight 0.25 mixes 0.75 of
  // the bone's own axis with 0.25 of the target, then restores unit length.
  m = Unit(Mix(a, 1.0f - mAimWeight, m, mAimWeight));
  u = Unit(Mix(u, mUpWeight, s, 1.0f - mUpWeight));

  world.m[3][0] = origin.x;
  world.m[3][1] = origin.y;
  world.m[3][2] = origin.z;
  // The builders take the rows themselves: a negative axis code points the row the other way.
  if (bone->mAxis >= BONE_AXIS_NX) m = FVECTOR{-m.x, -m.y, -m.z, 0.0f};
  if (bone->mAxis2 >= BONE_AXIS_NX) u = FVECTOR{-u.x, -u.y, -u.z, 0.0f};
  const int primary = bone->mAxis % 3;
  const int secondary = bone->mAxis2 % 3;
  // The two codes must name different axes; then exactly one of these six lines applies.
  if (primary == BONE_AXIS_Y && secondary == BONE_AXIS_X) Vu0AxisMatrixYX(&world, &m, &u);
  if (primary == BONE_AXIS_Y && secondary == BONE_AXIS_Z) Vu0AxisMatrixYZ(&world, &m, &u);
  if (primary == BONE_AXIS_Z && secondary == BONE_AXIS_X) Vu0AxisMatrixZX(&world, &m, &u);
  if (primary == BONE_AXIS_Z && secondary == BONE_AXIS_Y) Vu0AxisMatrixZY(&world, &m, &u);
  if (primary == BONE_AXIS_X && secondary == BONE_AXIS_Y) Vu0AxisMatrixXY(&world, &m, &u);
  if (primary == BONE_AXIS_X && secondary == BONE_AXIS_Z) Vu0AxisMatrixXZ(&world, &m, &u);
  // The directions carry no scale, so the bone's own is put back last.
  Vu0ScaleMatrixXYZ(&world, bone->mScale[0], bone->mScale[1], bone->mScale[2]);
}
