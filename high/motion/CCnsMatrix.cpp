// Matrix constraints.
#include "high/motion/CCnsMatrix.h"

#include "high/motion/CBone.h"
#include "high/motion/CMotion.h"

// Places a bone at a chosen matrix times an offset, ignoring its parent, or hands it to the
// ordinary bone calculation in normal mode or when the external pointer is null.
void CCnsMatrix::Init() {
  CConstraint::Init();
  mMode = CNS_MATRIX_NORMAL;
  mpMatrix = nullptr;
  Vu0UnitMatrix(&mMatrix);
  Vu0UnitMatrix(&mOffset);
}

void CCnsMatrix::Apply(CBone* bone, const FMATRIX* parent, float sx, float sy, float sz) {
  const FMATRIX* source = mMode == CNS_MATRIX_OWN ? &mMatrix : (mMode == CNS_MATRIX_EXTERNAL ? mpMatrix : nullptr);
  if (source == nullptr) {
    CMotion::CalcBoneMatrix(bone, parent, sx, sy, sz);
    return;
  }
  Vu0MulMatrix(bone->mpWorld, source, &mOffset);
  // The incoming scale is stored directly, since CalcBoneMatrix does not run here.
  bone->mScale[0] = sx;
  bone->mScale[1] = sy;
  bone->mScale[2] = sz;
}
