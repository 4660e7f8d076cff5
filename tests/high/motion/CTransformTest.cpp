/*
 * Builds matrices from translation, rotation and scale and checks them directly or by sending a
 * point through them. The values are set first and CalcMatrix then combines them; its argument
 * picks the rotation order. Rows 0 to 2 hold the axes and row 3 the translation.
 */
#include "high/motion/CTransform.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

void ExpectMatrix(const FMATRIX& m, const float (&expected)[4][4]) {
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(m.m[r][c], expected[r][c], 1e-5f) << r << "," << c;
  }
}

TEST(CTransformTest, AFreshRecordBuildsTheIdentity) {
  CTransform t;
  t.mTag = 5;
  // Spoils the tag and w beforehand, so Reset has to restore them.
  t.mTrans = FVECTOR{3.0f, 4.0f, 5.0f, 0.0f};
  t.Reset();
  EXPECT_EQ(t.mTag, 0);
  EXPECT_EQ(t.mTrans.w, 1.0f);
  EXPECT_EQ(t.mRot.w, 1.0f);
  EXPECT_EQ(t.mScale.x, 1.0f);
  ExpectMatrix(t.mMatrix, {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}});
}

TEST(CTransformTest, ScaleDoublesTheAxesButNotTheTranslation) {
  CTransform t;
  t.Reset();
  t.SetTrans(10.0f, 0.0f, 0.0f);
  t.SetScale(2.0f, 2.0f, 2.0f);
  t.CalcMatrix(0);
  ExpectMatrix(t.mMatrix, {{2, 0, 0, 0}, {0, 2, 0, 0}, {0, 0, 2, 0}, {10, 0, 0, 1}});
}

TEST(CTransformTest, APointIsScaledThenRotatedThenMoved) {
  const float quarter = static_cast<float>(M_PI / 2);
  struct Case {
    const char* name;
    uint8_t flag;
    float rot[3];
    FVECTOR expected;  // of the point (1, 0, 0) scaled by (2, 1, 1), rotated, moved by (0, 0, 5)
  };
  // A quarter turn about Z takes +X to +Y; X then Z (flag 1) and Z then X (flag 0) differ.
  const Case cases[] = {
      {"about Z", 0, {0.0f, 0.0f, quarter}, {0.0f, 2.0f, 5.0f, 1.0f}},
      {"Z, then X (order 0)", 0, {quarter, 0.0f, quarter}, {0.0f, 0.0f, 7.0f, 1.0f}},
      {"X, then Z (order 1)", 1, {quarter, 0.0f, quarter}, {0.0f, 2.0f, 5.0f, 1.0f}},
  };
  // From (2, 0, 0), order 0 turns about Z to (0, 2, 0), then about X to (0, 0, 2), and the move
  // gives z = 7. In order 1 the X turn leaves the point on its axis, so Z brings it to (0, 2, 0).
  for (const Case& c : cases) {
    CTransform t;
    t.Reset();
    t.SetTrans(0.0f, 0.0f, 5.0f);
    t.SetRot(c.rot[0], c.rot[1], c.rot[2]);
    t.SetScale(2.0f, 1.0f, 1.0f);
    t.CalcMatrix(c.flag);
    // w = 1 lets the translation row count.
    const FVECTOR point{1.0f, 0.0f, 0.0f, 1.0f};
    FVECTOR out;
    Vu0ApplyMatrix(&out, &t.mMatrix, &point);
    EXPECT_NEAR(out.x, c.expected.x, 1e-5f) << c.name;
    EXPECT_NEAR(out.y, c.expected.y, 1e-5f) << c.name;
    EXPECT_NEAR(out.z, c.expected.z, 1e-5f) << c.name;
  }
}

}  // namespace
