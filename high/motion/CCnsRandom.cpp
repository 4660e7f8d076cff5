// Jitter constraints.
#include "high/motion/CCnsRandom.h"

#include "high/motion/CBone.h"
#include "high/motion/CMotion.h"
#include "high/work/CMtRandom.h"

// Leaves mDuration as it was, so the owner has to set it for a jitter that is not endless.
void CCnsRandom::Init() {
  CConstraint::Init();
  for (int k = 0; k < 3; ++k) {
    mScaleRange[k] = 0.1f;
    mRotationRange[k] = 0.06283185f;
    mTranslationRange[k] = 0.1f;
  }
  mEndless = 0;
}

void CCnsRandom::Apply(CBone* bone, const FMATRIX* parent, float sx, float sy, float sz) {
  CMotion::CalcBoneMatrix(bone, parent, sx, sy, sz);
  // Nine draws, in the order scale x, y, z, rotation x, y, z, translation x, y, z.
  float r[9];
  for (float& value : r) value = gMtRandom.GetFloat() - 0.5f;
  FMATRIX jitter;
  Vu0UnitMatrix(&jitter);
  // The passed scale goes in on the diagonal with its jitter added: sx = 1, r[0] = 0.5 and a range
  // of 0.1 give 1.05.
  jitter.m[0][0] = sx + r[0] * mScaleRange[0];
  jitter.m[1][1] = sy + r[1] * mScaleRange[1];
  jitter.m[2][2] = sz + r[2] * mScaleRange[2];
  const FVECTOR rotation{r[3] * mRotationRange[0], r[4] * mRotationRange[1], r[5] * mRotationRange[2], 0.0f};
  Vu0RotMatrixXYZ(&jitter, &jitter, &rotation);
  const FVECTOR translation{r[6] * mTranslationRange[0], r[7] * mTranslationRange[1], r[8] * mTranslationRange[2], 0.0f};
  Vu0TransMatrix(&jitter, &jitter, &translation);
  Vu0MulMatrix(bone->mpWorld, bone->mpWorld, &jitter);
  if (mEndless) return;
  // Falls once per Apply call, so bones sharing this constraint use it up together. A duration of
  // 2 goes 1, 0, -1: the third call still jitters, then switches off.
  mDuration -= 1.0f;
  if (mDuration < 0.0f) {
    mDuration = 0.0f;
    mEnable = 0;
  }
}
