/*
 * Rebuilds a transform's matrix from its translation, rotation and scale; a changed value reaches
 * the matrix only at the next CalcMatrix.
 */
#include "high/motion/CTransform.h"

void CTransform::Reset() {
  mTag = 0;
  mTrans = FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
  SetRot(0.0f, 0.0f, 0.0f);
  SetScale(1.0f, 1.0f, 1.0f);
  CalcMatrix(0);
}

void CTransform::CalcMatrix(uint8_t flag) {
  Vu0UnitMatrix(&mMatrix);
  if (flag == 0) {
    Vu0RotMatrix(&mMatrix, &mMatrix, &mRot);
  } else {
    Vu0RotMatrixXYZ(&mMatrix, &mMatrix, &mRot);
  }
  Vu0TransMatrix(&mMatrix, &mMatrix, &mTrans);
  Vu0ScaleMatrix(&mMatrix, &mMatrix, &mScale);
}
