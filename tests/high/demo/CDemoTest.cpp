#include "high/demo/CDemo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "high/demo/CCameraClip.h"
#include "high/screen/CFog.h"
#include "high/text/CMessage.h"
#include "high/work/CMtRandom.h"
#include "high/work/CView.h"
#include "high/work/CWorkRate.h"
#include "high/screen/LetterBox.h"
#include "tests/support/AssertRecorder.h"
#include "formats/CameraMotionWriter.h"
#include "tests/support/DemoFixture.h"

namespace {

using formats::DemoPackageSpec;

// A Camera track of one clip (start 0, the given life) on a still camera, and what else is given.
DemoPackageSpec CameraScript(float life, const std::string& loads = "", const std::string& sets = "") {
  DemoPackageSpec spec;
  spec.script = "# Load Camera cam " + loads + " # Set Camera cam " + sets + " # End";
  spec.params = {{"cam", "# Clip Camera still Life " + std::to_string(life) + " # End"}};
  spec.cameras = {{"still", formats::WriteCameraMotion(0.0f, 1000.0f)}};
  return spec;
}

class CDemoTest : public test::DemoFixture {};

TEST_F(CDemoTest, InitStartsTheCutscene) {
  gFog.Set(1.0f, 2.0f, 3.0f, 4.0f, 9, 9, 9);
  gWorkRate.mRate[0] = 1.2f;
  ASSERT_TRUE(Init(CameraScript(100.0f)));
  EXPECT_EQ(mDemo.mMode, DEMO_MODE_REALTIME);
  EXPECT_EQ(mDemo.mState, DEMO_STATE_PLAY);
  EXPECT_EQ(mDemo.mSoundState, DEMO_SOUND_RUNNING);
  EXPECT_EQ(mDemo.mIsStartFrame, 1);
  EXPECT_EQ(mDemo.mTrackNum, 1);
  EXPECT_EQ(gWorkRate.mRate[0], 1.0f);
  EXPECT_EQ(gWorkRate.mRate[2], 1.0f);
  // The fog's defaults and the letterbox: 32 lines at the top and bottom, alpha 128.
  EXPECT_EQ(gFog.mNear, 1000.0f);
  EXPECT_EQ(gFog.mFar, 10000.0f);
  EXPECT_EQ(gLetterBox.enabled, 1);
  EXPECT_EQ(gLetterBox.topHeight, 32);
  EXPECT_EQ(gLetterBox.bottomHeight, 32);
  EXPECT_EQ(gLetterBox.alpha, 128);
  // Every run draws the same random numbers: the generator starts from seed 4357.
  EXPECT_EQ(gMtRandom.GetU32(), 2867219139u);
  // A second start changes nothing.
  mDemo.mIsStartFrame = 0;
  mDemo.Start();
  EXPECT_EQ(mDemo.mIsStartFrame, 0);
}

TEST_F(CDemoTest, TheEndComesOneFrameBeforeTheClockReachesTheLength) {
  // Life 10 with the default cut (-1): the length is 11.
  ASSERT_TRUE(Init(CameraScript(10.0f)));
  EXPECT_EQ(mDemo.GetLength(), 11.0f);
  for (int frame = 1; frame <= 9; ++frame) {
    EXPECT_FALSE(Frame()) << frame;
    EXPECT_EQ(mDemo.mTime, static_cast<float>(frame));
  }
  EXPECT_TRUE(Frame());
  EXPECT_EQ(mDemo.mTime, 10.0f);
}

TEST_F(CDemoTest, ReleasingTheCutsceneTakesItsCameraFromTheView) {
  CView view;
  view.Init(0);
  CView::SetCurrent(&view);
  ASSERT_TRUE(Init(CameraScript(100.0f)));
  Frame();
  const CCamera* camera = view.GetCamera();
  ASSERT_NE(camera, nullptr) << "the camera clip drives the view";
  const FMATRIX worldView = *view.GetWorldView();
  mDemo.Release();
  EXPECT_EQ(view.GetCamera(), nullptr);
  EXPECT_EQ(std::memcmp(view.GetWorldView(), &worldView, sizeof worldView), 0) << "the last picture stays";
  EXPECT_EQ(view.IsVisibleSphere(0.0f, 0.0f, -1000.0f, 1.0f), 1) << "without a camera nothing is culled";
  CView::SetCurrent(nullptr);
}

TEST_F(CDemoTest, WithoutACameraTrackTheFirstUpdateEnds) {
  DemoPackageSpec spec;
  spec.script = "# Load Fade fade # Set Fade fade # End";
  spec.params = {{"fade", "# Clip Life 30 # End"}};
  ASSERT_TRUE(Init(spec));
  EXPECT_EQ(mDemo.GetLength(), 0.0f);
  EXPECT_TRUE(Frame());
}

TEST_F(CDemoTest, TheClockWaitsForTheMusicStream) {
  DemoPackageSpec spec = CameraScript(1000.0f, "Sound snd", "Sound snd");
  spec.params.emplace_back("snd", "# Clip No 3 # End");
  ASSERT_TRUE(Init(spec));
  // Cutscene number 3 plays stream 52, held.
  CCriAdxStream& stream = gCriAdx.GetStream(0);
  EXPECT_EQ(stream.GetStreamNo(), 52);
  EXPECT_EQ(mDemo.mSoundState, DEMO_SOUND_FIRST);
  EXPECT_EQ(gWorkRate.mRate[2], 0.0f);

  stream.GetHandle()->state = ADXT_STATE_STOPPED;  // the stream is not ready yet
  Frame();
  EXPECT_EQ(mDemo.mSoundState, DEMO_SOUND_WAIT);
  Frame();
  Frame();
  EXPECT_EQ(mDemo.mTime, 0.0f);
  EXPECT_EQ(gWorkRate.mRate[2], 0.0f);

  stream.GetHandle()->state = ADXT_STATE_HELD;  // busy
  Frame();
  EXPECT_EQ(mDemo.mSoundState, DEMO_SOUND_RUNNING);
  EXPECT_EQ(gWorkRate.mRate[2], 1.0f);
  EXPECT_EQ(stream.GetHandle()->state, ADXT_STATE_PLAYING);  // its start is released
  EXPECT_EQ(mDemo.mTime, 0.0f);
  Frame();
  EXPECT_EQ(mDemo.mTime, 1.0f);
}

TEST_F(CDemoTest, ASoundNumberOutsideTheTablePlaysAsIfThereWereNone) {
  for (const char* number : {"230", "-1"}) {
    DemoPackageSpec spec = CameraScript(1000.0f, "Sound snd", "Sound snd");
    spec.params.emplace_back("snd", std::string("# Clip No ") + number + " # End");
    AssertRecorder recorder;
    ASSERT_TRUE(Init(spec)) << number;
    EXPECT_TRUE(recorder.From("high/CDemo")) << number;
    EXPECT_EQ(mDemo.mSoundState, DEMO_SOUND_RUNNING) << number;
    EXPECT_EQ(gWorkRate.mRate[2], 1.0f) << number;
    Frame();
    EXPECT_EQ(mDemo.mTime, 1.0f) << number;
    mDemo.Release();
  }
}

TEST_F(CDemoTest, StreamAndVramTables) {
  struct Case {
    int n;
    int stream;
    int vram;
  };
  const Case cases[] = {
      {0, 40, 100},   {3, 52, 108},  {7, 54, 20},   {21, 40, 110}, {40, 40, 180}, {60, 102, 100},
      {114, 51, 100}, {123, 57, 100}, {131, 40, 40}, {150, 40, 200}, {224, 45, 50}, {229, 50, 100},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CDemo::GetStreamNo(c.n), c.stream) << c.n;
    EXPECT_EQ(CDemo::GetVramReserve(c.n), c.vram) << c.n;
  }
}

TEST_F(CDemoTest, UpdatePutsRatesAndLightsBack) {
  ASSERT_TRUE(Init(CameraScript(1000.0f)));
  for (int i = 3; i <= 7; ++i) gWorkRate.mRate[i] = 3.0f;
  gWorkRate.mRate[1] = -2.0f;
  CLight special;
  CLight dynamic;
  mLights.mpSpecial = &special;
  mLights.mDynamicLights.AddTail(&dynamic);
  Frame();
  for (int i = 3; i <= 7; ++i) EXPECT_EQ(gWorkRate.mRate[i], 1.0f) << i;
  EXPECT_EQ(gWorkRate.mRate[1], 0.1f);
  EXPECT_FLOAT_EQ(mDemo.mTime, 0.1f);
  EXPECT_EQ(mLights.mpSpecial, nullptr);
  EXPECT_EQ(mLights.mDynamicLights.GetHead(), nullptr);
  EXPECT_EQ(mLights.mAmbient[0].x, 128.0f);
  EXPECT_EQ(mLights.mAmbient[0].w, 0.0f);
  EXPECT_EQ(mLights.mAmbient[1].z, 32.0f);
}

TEST_F(CDemoTest, ReleaseEndsEverything) {
  DemoPackageSpec spec = CameraScript(1000.0f, "Light l", "Light l");
  spec.params.emplace_back("l", "# Clip ValidType 9 Life 100 # End");
  ASSERT_TRUE(Init(spec));
  Frame();  // the light clip's light is in the manager, as the special light and in the chain
  ASSERT_NE(mLights.mpSpecial, nullptr);
  ASSERT_NE(mLights.mDynamicLights.GetHead(), nullptr);
  ASSERT_TRUE(gMessage.StartText("text", 0, 0));
  mDemo.Release();
  EXPECT_EQ(gLetterBox.enabled, 0);
  EXPECT_EQ(gMessage.GetState(), MSG_STATE_IDLE);
  EXPECT_EQ(mLights.mpSpecial, nullptr);
  EXPECT_EQ(mLights.mDynamicLights.GetHead(), nullptr);
  EXPECT_FALSE(CTrack::HasClipHeap());
  EXPECT_EQ(mDemo.FindTrack(TRACK_TYPE_CAMERA, -1), nullptr);
  mDemo.Release();
  // The player can be set up again.
  ASSERT_TRUE(Init(CameraScript(1000.0f)));
  EXPECT_NE(mDemo.FindTrack(TRACK_TYPE_CAMERA, -1), nullptr);
}

TEST_F(CDemoTest, BadPackagesAreRefused) {
  struct Case {
    const char* name;
    void (*damage)(formats::PackageBytes& package);
  };
  const Case cases[] = {
      {"script offset past the end", [](formats::PackageBytes& p) { WriteU32LE(&p[8], static_cast<uint32_t>(p.size()) + 64); }},
      {"no script", [](formats::PackageBytes& p) { WriteU32LE(&p[8], 0); }},
      {"script without its NUL", [](formats::PackageBytes& p) {
         const uint32_t script = ReadU32LE(&p[8]);
         const uint32_t next = ReadU32LE(&p[12]);
         for (uint32_t i = script; i < next; ++i) p[i] = p[i] == 0 ? ' ' : p[i];
       }},
      {"two items", [](formats::PackageBytes& p) { WriteU32LE(&p[4], 2); }},
      {"parameter text offset past the end", [](formats::PackageBytes& p) {
         const uint32_t nested = ReadU32LE(&p[8 + 4 * DEMO_ITEM_PARAMS]);
         WriteU32LE(&p[nested + 8], 0x7FFFFFF0);
       }},
  };
  for (const Case& c : cases) {
    formats::PackageBytes package = formats::WriteDemoPackage(CameraScript(100.0f));
    c.damage(package);
    mRecord = std::make_unique<test::LoadedRecord>(package);
    AssertRecorder recorder;
    EXPECT_FALSE(mDemo.Init(&mRecord->record, nullptr)) << c.name;
    EXPECT_TRUE(recorder.From("high/CDemo")) << c.name;
    mDemo.Release();
  }
}

TEST_F(CDemoTest, TheSetUpNeedsTheLightManager) {
  gAppli.mpLightMgr = nullptr;
  AssertRecorder recorder;
  ASSERT_TRUE(Init(CameraScript(100.0f)));
  ASSERT_GE(recorder.Count(), 1u);
  EXPECT_EQ(recorder.reports[0].expr, "GET_GLOBAL(CLightMgr)");
  EXPECT_FALSE(Frame());
}

TEST_F(CDemoTest, AMovieCutsceneBuildsItsSubtitlesAndVibrationOnly) {
  DemoPackageSpec spec;
  spec.script =
      "# Offset 45 # Load Camera cam Model 0 mdl Message msg PadVibe pad # Set Camera cam Model 0 mdl Message msg "
      "PadVibe pad # End";
  spec.params = {{"msg", "# Clip No 5 # End"}, {"pad", "# Clip Life 10 # End"}};
  ASSERT_TRUE(InitMovie(spec));
  EXPECT_EQ(mDemo.mMode, DEMO_MODE_MOVIE);
  EXPECT_EQ(mDemo.mOffset, 45.0f);
  EXPECT_EQ(mDemo.mTrackNum, 2);
  EXPECT_EQ(mDemo.FindTrack(TRACK_TYPE_CAMERA, -1), nullptr);
  EXPECT_EQ(mDemo.FindTrack(TRACK_TYPE_MODEL, 0), nullptr);
  ASSERT_NE(mDemo.FindTrack(TRACK_TYPE_MESSAGE, -1), nullptr);
  EXPECT_EQ(mDemo.FindTrack(TRACK_TYPE_MESSAGE, -1)->mValidClipNum, 65);
  EXPECT_EQ(gLetterBox.enabled, 0);
  for (int frame = 0; frame < 100; ++frame) EXPECT_FALSE(Frame());
}

TEST_F(CDemoTest, AScriptWithoutTracksLeavesNothing) {
  DemoPackageSpec spec;
  spec.script = "# Load # Set # End";
  EXPECT_FALSE(Init(spec));
  EXPECT_FALSE(CTrack::HasClipHeap());
  EXPECT_EQ(mDemo.mTrackNum, 0);
}

// The camera follows its motion data at the clip frame that the timeline gives, also while a
// work-rate clip halves the cutscene speed, and the cutscene ends on the frame the clock predicts.
// A cutscene skipped while a work-rate clip has slowed it, or while it waits for its music, gives
// the speed and the stream gate back whole, as one that ends on its own leaves them.
TEST_F(CDemoTest, ASkippedCutsceneGivesItsSpeedAndStreamGateBack) {
  DemoPackageSpec slowed = CameraScript(1000.0f, "WorkRate rate", "WorkRate rate");
  slowed.params.emplace_back("rate", "# Clip ChangeType D DistValue 0.5 SetFrame 0 SkipFrame 0 CutFrame 0 Life 200 # End");
  ASSERT_TRUE(Init(slowed));
  Frame();
  Frame();
  ASSERT_EQ(gWorkRate.mRate[1], 0.5f) << "the clip runs";
  mDemo.Release();
  EXPECT_EQ(gWorkRate.mRate[1], 1.0f);

  DemoPackageSpec waiting = CameraScript(1000.0f, "Sound snd", "Sound snd");
  waiting.params.emplace_back("snd", "# Clip No 3 # End");
  ASSERT_TRUE(Init(waiting));
  gCriAdx.GetStream(0).GetHandle()->state = ADXT_STATE_STOPPED;  // the stream is not ready yet
  Frame();
  ASSERT_EQ(gWorkRate.mRate[2], 0.0f) << "the clock waits";
  mDemo.Release();
  EXPECT_EQ(gWorkRate.mRate[2], 1.0f);
}

TEST_F(CDemoTest, ACameraCutscenePlaysToItsPredictedEnd) {
  formats::CameraMotionSpec camera;
  camera.present = (1u << 0) | (1u << 12);  // base x and the field of view
  camera.start = 0.0f;
  camera.end = 300.0f;
  camera.bases[8] = 50.0f;     // the eye 50 behind the base
  camera.bases[11] = -100.0f;  // the target 100 ahead of it
  camera.channels = {formats::FloatChannel({{0, 0.0f}, {100, 200.0f}}), formats::FloatChannel({{0, 30.0f}, {100, 80.0f}})};
  DemoPackageSpec spec;
  spec.script = "# Load Camera cam WorkRate rate # Set Camera cam WorkRate rate # End";
  spec.params = {{"cam", "# Clip Camera moving SetFrame 0 Life 200 # End"},
                 {"rate", "# Clip ChangeType D DistValue 0.5 SetFrame 50 SkipFrame 0 CutFrame 0 Life 20 # End"}};
  spec.cameras = {{"moving", formats::WriteCameraMotion(camera)}};
  CView view;
  view.Init(0);
  CView::SetCurrent(&view);
  ASSERT_TRUE(Init(spec));

  // The clock runs at the rate of the frame's start; the rate halves once the clock reaches 50
  // and is whole again once it reaches 70 (the rate clip's window, 50 + 20).
  float clock = 0.0f;
  float rate = 1.0f;
  int endFrame = 0;
  for (int frame = 1; frame <= 400 && endFrame == 0; ++frame) {
    clock += rate;
    if (Frame()) endFrame = frame;
    if (clock >= 50.0f && clock < 70.0f) rate = 0.5f;
    if (clock >= 70.0f) rate = 1.0f;
    ASSERT_FLOAT_EQ(mDemo.mTime, clock) << frame;

    // The clip frame: the camera starts at the clock and steps with it.
    const float f = std::min(clock, 100.0f);
    const float x = f / 100.0f * 200.0f;
    const float fov = 30.0f + f / 100.0f * 50.0f;
    const FVECTOR eye{x, 0.0f, 50.0f, 1.0f};
    const FVECTOR target{x, 0.0f, -100.0f, 1.0f};
    const FVECTOR up{0.0f, 1.0f, 0.0f, 1.0f};
    FMATRIX expected;
    Vu0LookAtRoll(&expected, &eye, &target, &up, 0.0f);
    ASSERT_NEAR(view.GetFov(), fov * 0.017453292f, 1e-5f) << frame;
    for (int r = 0; r < 4; ++r) {
      for (int c = 0; c < 4; ++c) ASSERT_NEAR(view.GetWorldView()->m[r][c], expected.m[r][c], 1e-3f) << frame;
    }
  }
  // Length 200 + 1; the clock reaches 200 on frame 50 + 40 + 130, the end is reported then.
  EXPECT_EQ(endFrame, 220);
  CView::SetCurrent(nullptr);
}

}  // namespace
