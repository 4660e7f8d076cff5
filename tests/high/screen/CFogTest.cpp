/*
 * Checks the fog value that the global fog gives for a point, a matrix and a range of settings.
 * The value is offset + scale / depth, clamped to the minimum and maximum, where the depth comes
 * from the current view. The maximum belongs to the near distance and the minimum to the far one,
 * so 255 means no fog. The fixture therefore has to install a view before any value is asked for,
 * and it resets the statics around each test because the fog is global.
 */
#include "high/screen/CFog.h"

#include <gtest/gtest.h>

#include <cmath>

#include "high/work/CView.h"
#include "high/work/HighStatics.h"

namespace {

// A current view whose camera sits at the origin looking along +z, so a world point's
// depth is its z.
class CFogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    HighInitStatics();
    mView.Init(0);
    FMATRIX identity;
    Vu0UnitMatrix(&identity);
    mView.SetViewMatrix(&identity);
    CView::SetCurrent(&mView);
  }
  void TearDown() override { HighInitStatics(); }

  static int FogAt(float depth) {
    const FVECTOR point{0.0f, 0.0f, depth, 1.0f};
    return gFog.CalcFog(&point);
  }

  // SetCurrent is given the address of this view, so it is a member and lives as long as the test
  // body.
  CView mView;
};

TEST_F(CFogTest, DefaultFogIsLinearInInverseDepth) {
  gFog.SetDefault();
  gFog.mEnabled = 1;
  struct Case {
    const char* name;
    float depth;
    int expected;
  };
  const Case cases[] = {
      {"near distance gives the maximum", 1000.0f, 255},
      {"far distance gives the minimum", 10000.0f, 0},
      {"between: trunc(-28.33 + 283333.3 / 5500)", 5500.0f, 23},
      {"nearer than near is clamped", 200.0f, 255},
      {"beyond far is clamped", 50000.0f, 0},
      {"behind the camera", -500.0f, 255},
      {"in the eye plane takes the limit towards the eye", 0.0f, 255},
  };
  for (const Case& c : cases) EXPECT_EQ(FogAt(c.depth), c.expected) << c.name;

  // The coefficients that give these values.
  EXPECT_NEAR(gFog.GetOffset(), -28.3333f, 0.001f);
  // Scale is 255 x 1000 x 10000 / (10000 - 1000) = 283333.3, and offset is 0 - 283333.3 / 10000 =
  // -28.33.
  EXPECT_NEAR(gFog.GetScale(), 283333.3f, 0.1f);
}

TEST_F(CFogTest, FogOffGivesNoFogEverywhere) {
  gFog.SetDefault();
  struct Case {
    const char* name;
    int32_t enabled;
  };
  // Only 1 means on.
  const Case cases[] = {{"off", 0}, {"another value", 2}};
  for (const Case& c : cases) {
    gFog.mEnabled = c.enabled;
    // With offset 255 and scale 0 the formula yields 255 at every non-zero depth, so code that
    // uses the two coefficients directly needs no test of the flag.
    EXPECT_EQ(gFog.GetOffset(), 255.0f) << c.name;
    EXPECT_EQ(gFog.GetScale(), 0.0f) << c.name;
    for (float depth : {1000.0f, 5500.0f, 10000.0f, 1e9f, 0.0f, -1.0f}) {
      EXPECT_EQ(FogAt(depth), 255) << c.name << " at depth " << depth;
    }
  }
}

TEST_F(CFogTest, SetStoresMaskedColoursAndKeepsTheEnabledFlag) {
  gFog.mEnabled = 1;
  // Only the low byte of each colour counts: 0x180 becomes 0x80 and -1 becomes 0xFF. Red goes in
  // the lowest byte of the packed colour, which gives 0xFF7F80.
  gFog.Set(64.0f, 192.0f, 1000.0f, 3000.0f, 0x180, 0x7F, -1);
  EXPECT_EQ(gFog.mEnabled, 1);
  EXPECT_EQ(gFog.mRed, 0x80);
  EXPECT_EQ(gFog.mGreen, 0x7F);
  EXPECT_EQ(gFog.mBlue, 0xFF);
  EXPECT_EQ(gFog.mColor, 0xFF7F80u);
  EXPECT_EQ(gFog.mLimit, 255.0f);
  EXPECT_EQ(gFog.mNear, 1000.0f);
  EXPECT_EQ(gFog.mFar, 3000.0f);
  EXPECT_EQ(FogAt(1000.0f), 192);
  EXPECT_EQ(FogAt(3000.0f), 64);

  gFog.mEnabled = 0;
  gFog.SetDefault();
  EXPECT_EQ(gFog.mEnabled, 0);
  EXPECT_EQ(gFog.mColor, 0u);
  EXPECT_EQ(gFog.mMinimum, 0.0f);
  EXPECT_EQ(gFog.mMaximum, 255.0f);
}

TEST_F(CFogTest, EqualDistancesAreMovedApart) {
  gFog.mEnabled = 1;
  struct Case {
    const char* name;
    float distance;
    float expectedNear;
  };
  const Case cases[] = {
      {"small: 1e-6 is added", 0.0f, 1e-6f},
      {"large: 1e-6 is lost, the next float is taken", 1e8f, std::nextafter(1e8f, INFINITY)},
  };
  // The coefficients divide by the difference of the distances, so equal ones would not stay
  // finite. Near is the one that moves; far keeps its value. Floats near 1e8 lie 8 apart, so there
  // near becomes 100000008.
  for (const Case& c : cases) {
    gFog.Set(0.0f, 255.0f, c.distance, c.distance, 0, 0, 0);
    EXPECT_EQ(gFog.mNear, c.expectedNear) << c.name;
    EXPECT_EQ(gFog.mFar, c.distance) << c.name;
    EXPECT_TRUE(std::isfinite(gFog.mOffset)) << c.name;
    EXPECT_TRUE(std::isfinite(gFog.mScale)) << c.name;
  }
}

TEST_F(CFogTest, MatrixFogUsesTheTranslation) {
  gFog.SetDefault();
  gFog.mEnabled = 1;
  FMATRIX m;
  Vu0UnitMatrix(&m);
  m.m[2][2] = 7.0f;  // only the translation row counts
  m.m[3][0] = 30.0f;
  m.m[3][1] = -20.0f;
  m.m[3][2] = 5500.0f;
  // A depth of 5500 in the translation gives the same 23 as a point at that depth.
  EXPECT_EQ(gFog.CalcMatrixFog(&m), 23);
  m.m[3][2] = 10000.0f;
  EXPECT_EQ(gFog.CalcMatrixFog(&m), 0);
}

TEST_F(CFogTest, NoCurrentViewMeansNoFog) {
  gFog.SetDefault();
  gFog.mEnabled = 1;
  CView::SetCurrent(nullptr);
  // The depth is one where the default fog would give 0, so 255 can only come from the missing
  // view.
  EXPECT_EQ(FogAt(10000.0f), 255);
}

}  // namespace
