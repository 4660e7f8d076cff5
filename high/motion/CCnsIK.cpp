// Two-bone IK constraints.
#include "high/motion/CCnsIK.h"

#include <algorithm>
#include <cmath>

#include "high/motion/CBone.h"
#include "high/motion/CMotion.h"

namespace {

// Solves a limb as a triangle in world space: the sides are the two bone lengths and the distance
// from the root to the target. Apply computes the animated pose of all three bones, limits the
// target, and records how root and middle sit in a common chain frame. It then builds solved
// frames and puts those offsets back on. The root's call does the work for the whole limb, so
// SetBone must have run first.
FVECTOR Position(const FMATRIX& m) { return FVECTOR{m.m[3][0], m.m[3][1], m.m[3][2], 0.0f}; }

FVECTOR Sub(const FVECTOR& a, const FVECTOR& b) { return FVECTOR{a.x - b.x, a.y - b.y, a.z - b.z, 0.0f}; }

float Length(const FVECTOR& v) { return Vu0Length(&v); }

// The bone's offset from its chain frame (primary axis as X, secondary toward Y, at the bone).
FMATRIX ChainOffset(const CBone* bone, FMATRIX* frame) {
  *frame = *bone->mpWorld;
  FVECTOR primary = BoneAxisRow(*frame, bone->mAxis);
  FVECTOR secondary = BoneAxisRow(*frame, bone->mAxis2);
  Vu0AxisMatrixXY(frame, &primary, &secondary);
  FMATRIX inverse;
  Vu0InverseMatrix(&inverse, frame);
  FMATRIX offset;
  // The offset satisfies frame x offset = world. Apply swaps in a solved frame, and the bone's
  // real axes and scale follow.
  Vu0MulMatrix(&offset, &inverse, bone->mpWorld);
  return offset;
}

// Rows (c, s, 0), (-s, c, 0), (0, 0, 1) and the translation (x, 0, 0).
FMATRIX RotationZ(float c, float s, float x) {
  FMATRIX m;
  Vu0UnitMatrix(&m);
  m.m[0][0] = c;
  m.m[0][1] = s;
  m.m[1][0] = -s;
  m.m[1][1] = c;
  m.m[3][0] = x;
  return m;
}

}  // namespace

float IKCosAngle(float opposite, float a, float b) {
  const float denominator = 2.0f * a * b;
  // A side of length 0 has no angle; 1 means no turn and avoids the division.
  if (denominator == 0.0f) return 1.0f;
  // Sides 3 and 4 opposite 5 give (9 + 16 - 25) / 24 = 0, a right angle. Lengths that form no
  // triangle go past 1 or -1, and the clamp keeps the callers' square roots real.
  return std::clamp((a * a + b * b - opposite * opposite) / denominator, -1.0f, 1.0f);
}

void CCnsIK::Init() {
  CConstraint::Init();
  mpRoot = mpMiddle = mpEnd = nullptr;
  mTargetOn = 0;
  mFloorLimit = -10000000.0f;
  mReach = 50.0f;
}

void CCnsIK::SetBone(CBone* root, CBone* middle, CBone* end, int32_t axis, int32_t axis2) {
  mpRoot = root;
  mpMiddle = middle;
  mpEnd = end;
  // The end bone needs no axis codes, as only its position is solved.
  for (CBone* bone : {root, middle}) {
    bone->mAxis = axis;
    bone->mAxis2 = axis2;
  }
  for (CBone* bone : {root, middle, end}) bone->mpConstraint = this;
}

void CCnsIK::Apply(CBone* bone, const FMATRIX* parent, float sx, float sy, float sz) {
  // Middle and end carry this constraint too; returning here keeps what the root's call wrote for
  // them.
  if (bone != mpRoot) return;
  CBone* root = mpRoot;
  CBone* middle = mpMiddle;
  CBone* end = mpEnd;
  CMotion::CalcBoneMatrix(root, parent, sx, sy, sz);
  // Each bone needs its parent's world matrix and scale, so the order root, middle, end is fixed.
  CMotion::CalcBoneMatrix(middle, root->mpWorld, root->mScale[0], root->mScale[1], root->mScale[2]);
  CMotion::CalcBoneMatrix(end, middle->mpWorld, middle->mScale[0], middle->mScale[1], middle->mScale[2]);
  const FVECTOR rootPos = Position(*root->mpWorld);
  const FVECTOR middlePos = Position(*middle->mpWorld);
  const FVECTOR endPos = Position(*end->mpWorld);
  const float a = Length(Sub(middlePos, rootPos));
  const float b = Length(Sub(endPos, middlePos));

  FVECTOR target = mTargetOn ? mTarget : endPos;
  // The test looks at the animated end's height: with the floor at 0 and the end at -3, the target
  // is lifted to 0.
  if (endPos.y < mFloorLimit) target.y = mFloorLimit;
  const FVECTOR reach = Sub(target, endPos);
  const float distance = Length(reach);
  if (distance > mReach) {
    // A target 80 away with a reach of 50 is drawn back along the same line by 50 / 80 = 0.625.
    const float k = mReach / distance;
    target = FVECTOR{endPos.x + reach.x * k, endPos.y + reach.y * k, endPos.z + reach.z * k, 0.0f};
  }
  const float c = Length(Sub(target, rootPos));

  FMATRIX rootFrame;
  FMATRIX middleFrame;
  // The offsets must be taken while the world matrices still hold the animated pose; they are
  // overwritten below.
  const FMATRIX rootOffset = ChainOffset(root, &rootFrame);
  const FMATRIX middleOffset = ChainOffset(middle, &middleFrame);

  const float cosAlpha = IKCosAngle(b, a, c);
  const float sinAlpha = std::sqrt(1.0f - cosAlpha * cosAlpha);
  // The law of cosines gives the inner angle at the middle joint; the minus turns it into the bend
  // away from straight.
  const float cosBeta = -IKCosAngle(c, a, b);
  const float sinBeta = std::sqrt(1.0f - cosBeta * cosBeta);

  // X toward the target, the bend plane kept from the animated pose.
  FMATRIX goal;
  Vu0UnitMatrix(&goal);
  FVECTOR toward = Sub(target, rootPos);
  // The Z row is the normal of the animated bend plane, which keeps the knee or elbow bending the
  // same way.
  FVECTOR side{rootFrame.m[2][0], rootFrame.m[2][1], rootFrame.m[2][2], 0.0f};
  Vu0AxisMatrixXZ(&goal, &toward, &side);
  goal.m[3][0] = rootPos.x;
  goal.m[3][1] = rootPos.y;
  goal.m[3][2] = rootPos.z;

  const FMATRIX turnRoot = RotationZ(cosAlpha, sinAlpha, 0.0f);
  // The middle turns back against the root's swing. For sides 3 and 4 and distance 5, the root
  // turns by cosine 0.6 and the joint lies at (1.8, 2.4); the second bone adds (3.2, -2.4) and
  // ends at (5, 0), on the target.
  const FMATRIX turnMiddle = RotationZ(cosBeta, -sinBeta, a);
  FMATRIX upper;
  Vu0MulMatrix(&upper, &goal, &turnRoot);
  FMATRIX lower;
  Vu0MulMatrix(&lower, &upper, &turnMiddle);
  Vu0MulMatrix(root->mpWorld, &upper, &rootOffset);
  Vu0MulMatrix(middle->mpWorld, &lower, &middleOffset);
  // Only the position is replaced; the end bone keeps its animated rotation.
  end->mpWorld->m[3][0] = target.x;
  end->mpWorld->m[3][1] = target.y;
  end->mpWorld->m[3][2] = target.z;
}
