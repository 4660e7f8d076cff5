/*
 * Tests how a cutscene camera clip drives its camera motion, the fog and the current view. The
 * fixture builds one track with one clip, which holds raw pointers to that track and to the motion
 * data. A start works out the motion's frame from the cutscene time and hands the motion to the
 * view as its camera; an update then steps the frame and rebuilds the matrix. The current view,
 * the fog and the work rates are shared globals, so HighInitStatics runs before and after each
 * test.
 */
#include "high/demo/CCameraClip.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "high/demo/CDemo.h"
#include "high/screen/CFog.h"
#include "high/work/CView.h"
#include "high/work/CWorkRate.h"
#include "high/work/HighStatics.h"
#include "tests/support/AssertRecorder.h"
#include "formats/CameraMotionWriter.h"

namespace {

// Compares bits, not values: a rounding difference, or 0 against -0, counts as unequal. That works
// here because both sides come out of the same calculation on the same inputs.
bool SameMatrix(const FMATRIX& a, const FMATRIX& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// A cutscene with one Camera track holding the clip under test, and a current view.
class CCameraClipTest : public ::testing::Test {
 protected:
  void SetUp() override {
    HighInitStatics();
    mView.Init(0);
    CView::SetCurrent(&mView);

    CTrack& track = mDemo.mTrack[2];
    track.mpDemo = &mDemo;
    track.mStat = 1;
    track.mType = TRACK_TYPE_CAMERA;
    mDemo.mTime = 130.0f;
    mDemo.mOffset = 20.0f;

    mClip.mpParent = &track;
    mClip.mStartFrame = 100.0f;
    mClip.mScale = 2.0f;
    mClip.mpData = mData.data();
    mClip.mDataSize = static_cast<uint32_t>(mData.size());
    // A camera that looks somewhere, so its matrix is not the identity.
    mClip.mCameraMotion.mEye = FVECTOR{10.0f, 5.0f, -40.0f, 1.0f};
    mClip.mCameraMotion.mTarget = FVECTOR{0.0f, 2.0f, 30.0f, 1.0f};
    mClip.mCameraMotion.mFov = 0.7f;
  }
  void TearDown() override { HighInitStatics(); }

  CTrack& CameraTrack() { return mDemo.mTrack[2]; }

  // The view follows the motion's camera: its field of view and its freshly built matrix.
  void ExpectViewOnMotion(const char* when) {
    const CCameraMotion& motion = mClip.mCameraMotion;
    FMATRIX lookAt;
    Vu0LookAtRoll(&lookAt, &motion.mEye, &motion.mTarget, &motion.mUp, motion.mRoll);
    EXPECT_TRUE(SameMatrix(motion.mMatrix, lookAt)) << when;
    EXPECT_EQ(mView.GetCamera(), &motion) << when;
    EXPECT_TRUE(SameMatrix(*mView.GetWorldView(), motion.mMatrix)) << when;
    EXPECT_EQ(mView.GetFov(), motion.mFov) << when;
  }

  // Has to keep its size while the clip is in use, since mClip.mpData points straight into this
  // buffer. The 12 is the frame the motion begins at, and the expected frame numbers include it.
  std::vector<uint8_t> mData = formats::WriteCameraMotion(12.0f, 500.0f);
  CDemo mDemo;
  CCameraClip mClip;
  CView mView;
};

TEST_F(CCameraClipTest, StartPlacesTheMotionAtTheCutsceneFrameAndBindsTheView) {
  mView.SetFov(0.5f);
  ASSERT_TRUE(mClip.Start());
  // (130 + 20 - 100) / 2 + 12
  EXPECT_EQ(mClip.mCameraMotion.mpData, mData.data());
  EXPECT_EQ(mClip.mCameraMotion.mFrame, 37.0f);
  ExpectViewOnMotion("after start");
  EXPECT_NE(mView.GetFov(), 0.5f);
}

TEST_F(CCameraClipTest, StartSetsTheFogFromTheClip) {
  struct Case {
    const char* name;
    uint8_t flag;
    int32_t enabled;
    float minimum, maximum, nearDist, farDist;
    uint64_t color;
  };
  // With the flag clear the fog goes back to its defaults and off.
  const Case cases[] = {
      {"fog flag set", 1, 1, 40.0f, 200.0f, 800.0f, 6000.0f, 0x302010u},
      {"fog flag clear", 0, 0, 0.0f, 255.0f, 1000.0f, 10000.0f, 0u},
  };
  for (const Case& c : cases) {
    gFog.Set(1.0f, 2.0f, 3.0f, 4.0f, 9, 9, 9);
    // Begins in the opposite state, so that a start which never wrote the fog would fail in both
    // rows.
    gFog.mEnabled = 1 - c.enabled;
    mClip.mFogFlag = c.flag;
    mClip.mFogMin = 40;
    mClip.mFogMax = 200;
    mClip.mFogNear = 800;
    mClip.mFogFar = 6000;
    // Red ends up in the low byte: 0x10 + (0x20 << 8) + (0x30 << 16) = 0x302010. The second row
    // gets the same values and must ignore them.
    mClip.mFogRed = 0x10;
    mClip.mFogGreen = 0x20;
    mClip.mFogBlue = 0x30;
    ASSERT_TRUE(mClip.Start()) << c.name;
    EXPECT_EQ(gFog.mEnabled, c.enabled) << c.name;
    EXPECT_EQ(gFog.mMinimum, c.minimum) << c.name;
    EXPECT_EQ(gFog.mMaximum, c.maximum) << c.name;
    EXPECT_EQ(gFog.mNear, c.nearDist) << c.name;
    EXPECT_EQ(gFog.mFar, c.farDist) << c.name;
    EXPECT_EQ(gFog.mColor, c.color) << c.name;
  }
}

TEST_F(CCameraClipTest, UpdateAdvancesByTheCutsceneRateOverTheClipScale) {
  ASSERT_TRUE(mClip.Start());
  // Rates 0, 1, 2 and 7 make the step; the others do not.
  gWorkRate.mRate[0] = 0.5f;
  // With the two untouched rates at 1 the product is 0.5 * 1.5 = 0.75, and the scale of 2 halves
  // it to 0.375. Counting rate 3 as well would give 1.5.
  gWorkRate.mRate[1] = 1.5f;
  gWorkRate.mRate[3] = 4.0f;
  // Changed after the start, so only an update that rebuilds the matrix and passes the field of
  // view on can match.
  mClip.mCameraMotion.mFov = 0.9f;
  mClip.mCameraMotion.mEye.x = -25.0f;

  CameraTrack().mLatestStart = mClip.mStartFrame;  // this clip is the latest to start
  mClip.Update();
  EXPECT_EQ(mClip.mCameraMotion.mFrame, 37.0f + 0.375f);
  ExpectViewOnMotion("after update");
}

TEST_F(CCameraClipTest, UpdateLeavesTheViewToALaterCameraClip) {
  ASSERT_TRUE(mClip.Start());
  CView otherView;
  otherView.Init(0);
  CView::SetCurrent(&otherView);
  const float fov = otherView.GetFov();

  // The track now names 101 as its latest start, past this clip's 100, so the clip must neither
  // step its motion nor touch the view.
  CameraTrack().mLatestStart = mClip.mStartFrame + 1.0f;
  mClip.Update();
  EXPECT_EQ(mClip.mCameraMotion.mFrame, 37.0f);
  EXPECT_EQ(otherView.GetCamera(), nullptr);
  EXPECT_EQ(otherView.GetFov(), fov);
}

TEST_F(CCameraClipTest, GetLengthIsTheClipLength) {
  EXPECT_EQ(mClip.GetLength(), 1000000.0f);
  mClip.mLength = 240.0f;
  EXPECT_EQ(mClip.GetLength(), 240.0f);
}

TEST_F(CCameraClipTest, StartIsRefusedWithoutDataOrPlayer) {
  struct Case {
    const char* name;
    bool data;
    bool parent;
    const char* report;
  };
  const Case cases[] = {
      {"no camera data", false, true, "high/CCameraClip"},
      {"no track", true, false, "high/CClip"},
  };
  for (const Case& c : cases) {
    // A fresh recorder per row keeps the first row's report from satisfying the second.
    AssertRecorder recorder;
    mClip.mpData = c.data ? mData.data() : nullptr;
    mClip.mpParent = c.parent ? &CameraTrack() : nullptr;
    EXPECT_FALSE(mClip.Start()) << c.name;
    EXPECT_TRUE(recorder.From(c.report)) << c.name;
    EXPECT_EQ(mView.GetCamera(), nullptr) << c.name;
  }
}

TEST_F(CCameraClipTest, NoCurrentViewLeavesTheCameraUnbound) {
  CView::SetCurrent(nullptr);
  ASSERT_TRUE(mClip.Start());
  EXPECT_EQ(mClip.mCameraMotion.mFrame, 37.0f);
  mClip.Update();
  // The rates are all 1 here, so the step is 1 / 2. The motion keeps running though there is no
  // view to bind.
  EXPECT_EQ(mClip.mCameraMotion.mFrame, 37.5f);
  EXPECT_EQ(mView.GetCamera(), nullptr);
}

}  // namespace
