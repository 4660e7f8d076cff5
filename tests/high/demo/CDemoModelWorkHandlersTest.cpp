// The special handlers of the cutscene model work.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "game/core/CAppli.h"
#include "high/demo/CDemoModelWork.h"
#include "tests/support/AssertRecorder.h"
#include "tests/support/DemoFixture.h"
#include "rigs/TempInstall.h"
#include "win32/WinDebugLog.h"

namespace {

// Fixture for one special at a time: the special's work sits on model track 0, and a plain model
// on track 17 gives it something to follow. PlaySpecial only loads the cutscene; the works appear
// with the first Frame, so a test runs one before it asks for Special().
class CDemoModelWorkHandlersTest : public test::DemoFixture {
 protected:
  // Model track 17 (a plain model) and track 0 with the special; both of a chain of the joints
  // (each 1 above its parent) and the parts.
  bool PlaySpecial(int special, const std::string& keys = "", int parts = 1, int joints = 10,
                   const char* tag = "MOD ") {
    formats::DemoPackageSpec package;
    package.script = "# Load Model 17 a Model 0 s # Set Model 17 a Model 0 s # End";
    package.params = {{"a", "# Clip Model mdl Texture tex # End"},
                      {"s", "# Clip Model mdl Texture tex Special " + std::to_string(special) + " " + keys + " # End"}};
    formats::MdlSpec spec = formats::ChainSpec(joints, tag);
    spec.parts.assign(static_cast<size_t>(parts), formats::MdlPartSpec{});
    package.models = ModelResources(spec);
    package.models.emplace_back("cloth8", formats::TextBytes("ClothSim1D 8 10 End"));
    package.models.emplace_back("cloth4", formats::TextBytes("ClothSim1D 4 10 End"));
    return Init(package);
  }
  // The frame at cutscene frame t.
  void FrameAt(float t) {
    // Set one short because the frame itself moves the time on by one: for t = 600 the time is set
    // to 599 and the works run at 600.
    mDemo.mTime = t - 1.0f;
    Frame();
  }
  CDemoModelWork* Special() { return ModelWork(0); }
};

// Full speed is 0.0005 of a texture width a frame (2 units), half speed 1 unit, strictly between
// frames 4680 and 5060.
TEST_F(CDemoModelWorkHandlersTest, Special3ScrollsAtHalfSpeedInsideItsWindow) {
  ASSERT_TRUE(PlaySpecial(3));
  Frame();
  CModel* model = Special()->GetModel();
  const SMdlMaterial& material = model->GetPart(0)->materials[0];
  struct Case {
    float t;
    int step;
  };
  // A texture width is 4096 units, so 0.0005 of it is 2.048, a step of 2, and half of that is
  // 1.024, a step of 1. The rows sit on both edges: 4680 and 5060 still scroll at full speed.
  const Case cases[] = {{4679.0f, 2}, {4680.0f, 2}, {4681.0f, 1}, {5059.0f, 1}, {5060.0f, 2}};
  for (const Case& c : cases) {
    const int before = material.u;
    FrameAt(c.t);
    // The mask keeps the step right where u wraps at 4096: from 4095 to 1 the difference is -4094,
    // which masks to 2.
    EXPECT_EQ((material.u - before) & 0xFFF, c.step) << c.t;
  }
}

TEST_F(CDemoModelWorkHandlersTest, Special12HoldsPointFiveOnABoneUntilFrame600) {
  ASSERT_TRUE(PlaySpecial(12, "ClothSim1D cloth8"));
  Frame();
  CDemoModelWork* work = Special();
  ASSERT_NE(work, nullptr);
  SClothPoint* points = work->mClothSim.GetPoints();
  EXPECT_EQ(points[5].pinned, 1);
  FrameAt(599.0f);
  // Bone 8 of the model on track 17 stands 8 above its root.
  EXPECT_EQ(points[5].pinned, 1);
  EXPECT_EQ(work->mClothSim.GetPos(5).y, 8.0f);
  FrameAt(600.0f);
  EXPECT_EQ(points[5].pinned, 0);
}

TEST_F(CDemoModelWorkHandlersTest, SkipWindowsStopTheUpdate) {
  struct Case {
    int special;
    float t;
    bool updates;
  };
  // The rows sit on both sides of each edge. Special 51 rests at 801 and 1532 but runs at 800 and
  // 1533, so both ends belong to its gap; special 54 still rests at 2999 and is back at 3000.
  const Case cases[] = {
      {51, 800.0f, true},  {51, 801.0f, false}, {51, 1532.0f, false}, {51, 1533.0f, true},
      {52, 1.0f, true},    {52, 2.0f, false},   {52, 800.0f, true},   {52, 801.0f, true},
      {52, 1532.0f, true}, {52, 1533.0f, false}, {54, 1.0f, true},    {54, 2999.0f, false},
      {54, 3000.0f, true},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(PlaySpecial(c.special));
    Frame();
    ASSERT_NE(Special(), nullptr);
    FrameAt(c.t);
    EXPECT_EQ(Special()->IsDrawRequested(), c.updates) << c.special << " at " << c.t;
    mDemo.Release();
    // Needed in each pass: releasing the cutscene does not end its works, and a leftover would
    // still be listed when the next row loads.
    KillWorks();
  }
}

TEST_F(CDemoModelWorkHandlersTest, ASpecialWithoutItsPointsIsLeftOut) {
  for (int special : {13, 17, 21}) {
    AssertRecorder recorder;
    ASSERT_TRUE(PlaySpecial(special, "ClothSim1D cloth4"));
    Frame();
    ASSERT_NE(Special(), nullptr) << special;
    EXPECT_EQ(Special()->mSpecialUsable, 0) << special;
    EXPECT_TRUE(recorder.From("high/CDemoModelWork")) << special;
    // The further frames show that an unusable special is passed over rather than run on points
    // that are not there.
    for (int frame = 0; frame < 3; ++frame) Frame();
    mDemo.Release();
    KillWorks();
  }
}

TEST_F(CDemoModelWorkHandlersTest, Special24ShowsThePartsOfTheFightsOutcome) {
  struct Case {
    int32_t outcome;
    bool shown[3];  // parts 1, 3 and 5
  };
  const Case cases[] = {{0, {true, false, false}}, {1, {false, true, false}}, {2, {false, false, true}}};
  for (const Case& c : cases) {
    gAppli.mPartState = c.outcome;
    ASSERT_TRUE(PlaySpecial(24, "", 6));
    Frame();
    CModel* model = Special()->GetModel();
    EXPECT_TRUE(model->IsPartVisible(0));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(model->IsPartVisible(1 + 2 * i), c.shown[i]) << c.outcome << " part " << 1 + 2 * i;
    // From frame 100 on the parts are left as they are.
    model->ShowAllParts();
    // In each row at least one of parts 1 and 3 was hidden before, so a handler still at work at
    // frame 100 would fail one of the two checks below.
    FrameAt(100.0f);
    EXPECT_TRUE(model->IsPartVisible(1));
    EXPECT_TRUE(model->IsPartVisible(3));
    mDemo.Release();
    KillWorks();
  }
}

TEST_F(CDemoModelWorkHandlersTest, Special1HangsBoneCollisionsOnTheFollowedModel) {
  // The chain is 21 joints long because the collisions name bones as high as 15, which the default
  // ten would not reach.
  ASSERT_TRUE(PlaySpecial(1, "CnsPos 17 0", 1, 21));
  Frame();
  Frame();
  CDemoModelWork* work = Special();
  const CCnsChain& chain = work->mChain[0];
  // The chain borrows the bone table of the model on track 17 instead of copying it, so that model
  // has to stay alive while the chain uses it.
  EXPECT_EQ(chain.mppCollisionBones, ModelWork(17)->mppBone);
  EXPECT_EQ(chain.mCollisionCount, 5);
  // Entry 1: active, bone 15, shape 1.
  EXPECT_EQ(work->mSpecialWork.entries[1][0], 8);
  EXPECT_EQ(work->mSpecialWork.entries[1][1], 15);
  EXPECT_EQ(work->mSpecialWork.entries[1][2], 1);
  EXPECT_EQ(ReadF32LE(work->mSpecialWork.shapes[0] + 48), 20.0f);
  EXPECT_EQ(ReadF32LE(work->mSpecialWork.shapes[4] + 36), -50.0f);
}

TEST_F(CDemoModelWorkHandlersTest, Special5PutsACapsuleAcrossBoneThree) {
  ASSERT_TRUE(PlaySpecial(5, "CnsPos 17 0"));
  Frame();
  CDemoModelWork* work = Special();
  EXPECT_EQ(work->mChain[0].mppCapsules, work->mSpecialWork.capsuleList);
  EXPECT_EQ(work->mChain[0].mCollisionCount, 1);
  FrameAt(6001.0f);
  // Bone 3 stands 3 above the root; past frame 6000 the capsule lies 100 further back.
  const SCapsule& capsule = work->mSpecialWork.capsule[0];
  // The y of 8 is the bone's 3 plus 5, and the z of -105 is -5 plus the -100 that applies past
  // frame 6000.
  EXPECT_EQ(capsule.start.x, -30.0f);
  EXPECT_EQ(capsule.start.y, 8.0f);
  EXPECT_EQ(capsule.end.z, -105.0f);
  EXPECT_EQ(capsule.radius, 20.0f);
}

// Parts with a pair of the list take (0, b, 0, a) every frame; the others keep (0, 2000, 0, 1000)
// from the start.
TEST_F(CDemoModelWorkHandlersTest, Special50StoresEachPartsDisplayPair) {
  rigs::TempInstall install;  // no pair list installed: ten pairs
  // The pair list is kept between calls, so it is dropped before the test and again at its end;
  // otherwise a list read by another test would carry over.
  DemoSpecial50Reset();
  AssertRecorder recorder;  // the parts without a pair are reported
  ASSERT_TRUE(PlaySpecial(50, "", 12, 10, "SCM "));
  Frame();
  Frame();
  CModel* model = Special()->GetModel();
  ASSERT_EQ(model->GetPartNum(), 12);
  struct Case {
    int part;
    FVECTOR pair;
  };
  const Case cases[] = {{0, {0.0f, 32.0f, 0.0f, 100.0f}},
                        {1, {0.0f, 0.0f, 0.0f, 10000.0f}},
                        {9, {0.0f, 950.0f, 0.0f, 100.0f}},
                        {10, {0.0f, 2000.0f, 0.0f, 1000.0f}},
                        {11, {0.0f, 2000.0f, 0.0f, 1000.0f}}};
  for (const Case& c : cases) {
    // Filled with -1 so that a call that reports success without storing anything is caught.
    FVECTOR pair{-1.0f, -1.0f, -1.0f, -1.0f};
    ASSERT_TRUE(model->GetPartDisplayPairScm(c.part, &pair)) << c.part;
    EXPECT_EQ(std::memcmp(&pair, &c.pair, sizeof pair), 0)
        << c.part << ": " << pair.x << " " << pair.y << " " << pair.z << " " << pair.w;
  }
  FVECTOR pair{};
  EXPECT_FALSE(model->GetPartDisplayPairScm(12, &pair));
  DemoSpecial50Reset();
}

// Tests the pair lookup by itself, without a cutscene. The list and the debug log are both cleared
// first, as the tests judge by what the log gains.
class DemoSpecial50Test : public ::testing::Test {
 protected:
  void SetUp() override {
    DemoSpecial50Reset();
    WinDebugLogClear();
  }
  void TearDown() override { DemoSpecial50Reset(); }
  rigs::TempInstall mInstall;
};

TEST_F(DemoSpecial50Test, TheFirstTenPairsAreCompiledIn) {
  float a = 0.0f;
  float b = 0.0f;
  ASSERT_TRUE(DemoSpecial50Pair(0, &a, &b));
  EXPECT_EQ(a, 100.0f);
  EXPECT_EQ(b, 32.0f);
  ASSERT_TRUE(DemoSpecial50Pair(1, &a, &b));
  EXPECT_EQ(a, 10000.0f);
  ASSERT_TRUE(DemoSpecial50Pair(9, &a, &b));
  EXPECT_EQ(b, 950.0f);
  // Without the list the others have none, and that is noted once.
  EXPECT_FALSE(DemoSpecial50Pair(10, &a, &b));
  EXPECT_FALSE(DemoSpecial50Pair(11, &a, &b));
  const std::string& log = WinDebugLogText();
  EXPECT_NE(log.find("cutscene_special50.txt"), std::string::npos);
  // First and last find agree only when the name stands there once; the check above is needed
  // because two misses would agree as well.
  EXPECT_EQ(log.find("cutscene_special50.txt"), log.rfind("cutscene_special50.txt"));
  EXPECT_FALSE(DemoSpecial50Pair(-1, &a, &b));
}

TEST_F(DemoSpecial50Test, FurtherPairsComeFromTheInstallation) {
  // The file's pairs begin at part 10. The comment and the blank line are skipped, the indent and
  // the carriage return are tolerated, and two lines are refused, so "300 1e2" becomes the third
  // pair, part 12, with b = 100.
  mInstall.WriteText("data2/cutscene_special50.txt", "# part 10 on\n100 7.5\r\n\n  200 -3\nbad line\n1 2 3\n300 1e2\n");
  float a = 0.0f;
  float b = 0.0f;
  ASSERT_TRUE(DemoSpecial50Pair(10, &a, &b));
  EXPECT_EQ(a, 100.0f);
  EXPECT_EQ(b, 7.5f);
  ASSERT_TRUE(DemoSpecial50Pair(11, &a, &b));
  EXPECT_EQ(b, -3.0f);
  ASSERT_TRUE(DemoSpecial50Pair(12, &a, &b));  // the refused lines take no place
  EXPECT_EQ(a, 300.0f);
  EXPECT_EQ(b, 100.0f);
  EXPECT_FALSE(DemoSpecial50Pair(13, &a, &b));
  EXPECT_NE(WinDebugLogText().find("refused"), std::string::npos);
}

}  // namespace
