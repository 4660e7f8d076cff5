// Bone constraints: the shared operations.
#include "high/motion/CConstraint.h"

#include "game/world/CDraw.h"
#include "high/motion/CMotion.h"

namespace {

// The matrix with its rows 0-2 scaled to unit length.
FMATRIX Unscaled(const FMATRIX* m) {
  FMATRIX out = *m;
  for (int r = 0; r < 3; ++r) {
    FVECTOR row{out.m[r][0], out.m[r][1], out.m[r][2], out.m[r][3]};
    Vu0UnitVector(&row, &row);
    for (int k = 0; k < 4; ++k) out.m[r][k] = row[k];
  }
  return out;
}

}  // namespace

void CConstraint::RebaseBones(CMotion* motion, const FMATRIX* newFrame, const FMATRIX* oldFrame) {
  const FMATRIX to = Unscaled(newFrame);
  FMATRIX move = Unscaled(oldFrame);
  // The inverse takes a matrix out of the old frame and the new frame places it again, so equal
  // frames give the identity. Both are normalised first, which keeps the object's scale out of the
  // move.
  Vu0InverseMatrix(&move, &move);
  Vu0MulMatrix(&move, &to, &move);
  for (int i = 0; i < motion->mBoneNum; ++i) {
    CBone* bone = motion->mppBones[i];
    if (bone->mpConstraint == this) Vu0MulMatrix(&bone->mConstraintMatrix, &move, &bone->mConstraintMatrix);
  }
}

template <class Update>
void CConstraint::Settle(CMotion* motion, const FMATRIX* root, FMATRIX* out, int n, Update update) {
  // While the byte is 0 the player computes the bones itself, so this first update yields the
  // plain animated pose.
  mEnable = 0;
  update();
  for (int i = 0; i < motion->mBoneNum; ++i) {
    CBone* bone = motion->mppBones[i];
    // Covers all bones of the motion, not only those this constraint owns. A bone without a world
    // matrix loses its velocity but keeps its old constraint matrix.
    bone->mVelocity = FVECTOR{0.0f, 0.0f, 0.0f, 0.0f};
    if (bone->mpWorld != nullptr) bone->mConstraintMatrix = *bone->mpWorld;
  }
  // Must follow the seeding above, so that the simulation starts from the animated pose. The
  // constraint ends up enabled whatever it was before.
  mEnable = 1;
  for (int i = 0; i < n; ++i) update();
  if (out != nullptr) *out = *root;
}

void CConstraint::ResetPose(CMotion* motion, const FMATRIX* root, FMATRIX* out, int n) {
  Settle(motion, root, out, n, [&] { motion->CalcMatrix(root); });
}

void CConstraint::RebaseBones(IDraw* draw, const FMATRIX* newFrame, const FMATRIX* oldFrame) {
  RebaseBones(draw->GetMotionPlayer(), newFrame, oldFrame);
}

void CConstraint::ResetPose(IDraw* draw, const FMATRIX* root, FMATRIX* out, int n) {
  Settle(draw->GetMotionPlayer(), root, out, n, [&] { draw->CalcMatrix(root); });
}
