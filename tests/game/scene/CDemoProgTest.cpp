#include "game/scene/CDemoProg.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/effect/CAfterImage.h"
#include "game/core/CAppli.h"
#include "game/effect/CEfcShadow.h"
#include "high/motion/CBone.h"
#include "high/work/CWorkMove.h"
#include "low/LittleEndian.h"
#include "tests/support/AssertRecorder.h"
#include "tests/support/DemoFixture.h"
#include "win32/WinDebugLog.h"

namespace {

// A parameter block: values A, B and C, and the duration in frames.
std::vector<uint8_t> Block(int a, int b, int c, float duration) {
  std::vector<uint8_t> block(DEMO_PROG_ARG_BYTES, 0);
  WriteU32LE(&block[0], static_cast<uint32_t>(a));
  WriteU32LE(&block[4], static_cast<uint32_t>(b));
  WriteU32LE(&block[8], static_cast<uint32_t>(c));
  WriteF32LE(&block[12], duration);
  return block;
}

template <class T>
std::vector<T*> Works(int list) {
  std::vector<T*> found;
  for (CWork* work = gWorkMove.GetHead(list); work != nullptr; work = work->GetNext()) {
    if (auto* typed = dynamic_cast<T*>(work)) found.push_back(typed);
  }
  return found;
}

class CDemoProgTest : public test::DemoFixture {
 protected:
  void SetUp() override {
    DemoFixture::SetUp();
    gAppli.mSceneKind = SCENE_KIND_DEMO;
    gDemoProgLightLoaded = 0;
    mNoted = gDemoProgLightNoted;
    gDemoProgLightNoted = 0;
    WinDebugLogClear();
  }
  void TearDown() override {
    gDemoProgLightNoted = mNoted;
    gAppli.mSceneKind = SCENE_KIND_NORMAL;
    DemoFixture::TearDown();
  }

  // Model track 0 on a model of three bones; its clip starts at frame `start`.
  void PlayModel(int start) {
    formats::DemoPackageSpec package;
    package.script = "# Load Model 0 m # Set Model 0 m # End";
    package.params = {{"m", "# Clip SetFrame " + std::to_string(start) + " Model mdl Texture tex # End"}};
    package.models = ModelResources();
    ASSERT_TRUE(Init(package));
  }
  bool Run(int program, const std::vector<uint8_t>& block) { return DemoProgTbl[program](block.data(), &mDemo); }
  // One frame of the cutscene for the programs: the player, then the program list alone (the
  // works they make are left where they are).
  void Step() {
    mDemo.Update();
    gWorkMove.MoveList(DEMO_PROG_LIST);
  }
  CDemoProg* Program() {
    std::vector<CDemoProg*> programs = Works<CDemoProg>(DEMO_PROG_LIST);
    return programs.empty() ? nullptr : programs.front();
  }
  const FMATRIX* BoneMatrix(int bone) {
    CBone* found = mDemo.GetModelBone(0, bone);
    return found != nullptr ? found->mpWorld : nullptr;
  }

  uint8_t mNoted = 0;
};

TEST_F(CDemoProgTest, ProgramsTwoToSixStartTheirKindAndZeroAndOneDoNothing) {
  const std::vector<uint8_t> block = Block(0, 0, 0, 10.0f);
  struct Case {
    int program;
    int kind;  // -1: no work
  };
  const Case cases[] = {{0, -1}, {1, -1}, {2, 0}, {3, 1}, {4, 2}, {5, 3}, {6, 4}};
  for (const Case& c : cases) {
    gDemoProgLightLoaded = 1;
    EXPECT_TRUE(Run(c.program, block)) << c.program;
    CDemoProg* program = Program();
    if (c.kind < 0) {
      EXPECT_EQ(program, nullptr) << c.program;
      EXPECT_EQ(gDemoProgLightLoaded, 1) << "no program was made: " << c.program;
      continue;
    }
    ASSERT_NE(program, nullptr) << c.program;
    EXPECT_EQ(program->mKind, c.kind) << c.program;
    EXPECT_EQ(program->mpDemo, &mDemo);
    EXPECT_EQ(std::memcmp(program->mArg, block.data(), DEMO_PROG_ARG_BYTES), 0);
    EXPECT_EQ(gDemoProgLightLoaded, 0) << "a new program clears the lights flag: " << c.program;
    KillWorks();
  }
}

TEST_F(CDemoProgTest, AShadowWithoutItsModelRetriesWithoutTimeoutThenFollowsTheBoneForItsTime) {
  // Program 3: model A, bone 1, scale B, fixed height C, for 2 frames; the model comes when the
  // cutscene reaches its frame 6.
  PlayModel(6);
  ASSERT_TRUE(Run(3, Block(0, 3, -40, 2.0f)));
  CDemoProg* program = Program();
  ASSERT_NE(program, nullptr);
  int waited = 0;
  for (; waited < 10 && BoneMatrix(1) == nullptr; ++waited) {
    Step();
    if (BoneMatrix(1) != nullptr) break;
    EXPECT_TRUE(program->mWork.IsEmpty()) << waited;
    EXPECT_EQ(program->GetLifeState(), WORK_STATE_RUNNING) << "no time runs while it waits: " << waited;
  }
  EXPECT_GE(waited, 4) << "it waited longer than its 2 frames";
  ASSERT_NE(BoneMatrix(1), nullptr);
  std::vector<CEfcShadow*> shadows = Works<CEfcShadow>(EFC_WORK_LIST);
  ASSERT_EQ(shadows.size(), 1u);
  CEfcShadow* shadow = shadows.front();
  EXPECT_EQ(program->mWork.Get(), shadow);
  EXPECT_EQ(shadow->mType, 4);
  EXPECT_EQ(shadow->mpTarget, BoneMatrix(1));
  EXPECT_EQ(shadow->mpOwner, nullptr);
  EXPECT_EQ(shadow->mScale, 3.0f);
  EXPECT_EQ(shadow->mFixed, 1);
  EXPECT_EQ(shadow->mFixedHeight, -40.0f);
  // 2 frames of time: 1, 0, then below 0 it ends, and takes the shadow with it.
  for (int frame = 0; frame < 2; ++frame) {
    Step();
    EXPECT_EQ(program->GetLifeState(), WORK_STATE_RUNNING) << frame;
  }
  Step();
  EXPECT_EQ(program->GetLifeState(), WORK_STATE_KILL_REQUESTED);
  EXPECT_EQ(shadow->GetLifeState(), WORK_STATE_KILL_REQUESTED);
}

TEST_F(CDemoProgTest, ThePackedShadowTakesModelAndBoneFromValueAAndABoneBeyondTheModelIsAnAbsentModel) {
  PlayModel(0);
  Step();
  ASSERT_NE(BoneMatrix(2), nullptr);
  struct Case {
    const char* name;
    int a;
    int bone;  // -1: counts as absent
  };
  const Case cases[] = {
      {"model 0, bone 2", 0x0200, 2},
      {"model 0, bone 3 of 3 bones", 0x0300, -1},
      {"model 1 has no track", 0x0201, -1},
  };
  for (const Case& c : cases) {
    AssertRecorder recorder;
    ASSERT_TRUE(Run(4, Block(c.a, 1, 0, 100.0f)));
    CDemoProg* program = Program();
    for (int frame = 0; frame < 3; ++frame) Step();
    if (c.bone < 0) {
      EXPECT_TRUE(program->mWork.IsEmpty()) << c.name;
      EXPECT_EQ(program->mStep[0], 0) << "still trying: " << c.name;
    } else {
      auto* shadow = dynamic_cast<CEfcShadow*>(program->mWork.Get());
      ASSERT_NE(shadow, nullptr) << c.name;
      EXPECT_EQ(shadow->mpTarget, BoneMatrix(c.bone)) << c.name;
    }
    program->RequestKill();
    for (int pass = 0; pass < 3; ++pass) gWorkMove.MoveList(DEMO_PROG_LIST);
    for (int pass = 0; pass < 3; ++pass) gWorkMove.MoveList(EFC_WORK_LIST);
  }
}

TEST_F(CDemoProgTest, TheAfterImageFollowsModelBBoneCRestartsEachFrameAndEndsWithItsTrail) {
  PlayModel(0);
  Step();
  // Record 3 in the low byte of A; model 0 (B), bone 2 (C).
  ASSERT_TRUE(Run(2, Block(0x0103, 0, 2, 100.0f)));
  CDemoProg* program = Program();
  Step();
  auto* trail = dynamic_cast<CAfterImage*>(program->mWork.Get());
  ASSERT_NE(trail, nullptr);
  EXPECT_EQ(trail->GetListIndex(), AFTERIMAGE_WORK_LIST);
  EXPECT_EQ(trail->mRecord, 3);
  EXPECT_EQ(trail->mpTable, AfterImageDemoTable) << "the cutscene table while a cutscene plays";
  EXPECT_EQ(trail->mpMatrix, BoneMatrix(2));
  trail->mStarted = 1;
  trail->mAge = 12.0f;
  Step();
  EXPECT_EQ(trail->mAge, 0.0f) << "the program keeps its trail showing";
  trail->RequestKill();
  Step();
  EXPECT_EQ(program->GetLifeState(), WORK_STATE_KILL_REQUESTED);
}

// A cutscene brings no lights: the light programs empty the chain once, hold their colours and never
// time out; the log says so once in a run.
TEST_F(CDemoProgTest, LightProgramsEmptyTheLightsOnceAndHoldTheirColourWithoutTimeout) {
  CLight roomLights[2];
  mLights.mLights.AddTail(&roomLights[0]);
  mLights.mLights.AddTail(&roomLights[1]);
  mLights.mDefaultCount = 3;
  ASSERT_TRUE(Run(5, Block(10, 20, 30, 1.0f)));
  ASSERT_TRUE(Run(6, Block(-1, 2, 300, 1.0f)));
  Step();
  EXPECT_EQ(mLights.mLights.GetHead(), nullptr);
  EXPECT_EQ(mLights.mDefaultCount, 0);
  EXPECT_EQ(gDemoProgLightLoaded, 1);
  // Loaded once: a light added afterwards stays.
  mLights.mLights.AddTail(&roomLights[0]);
  for (int frame = 0; frame < 4; ++frame) Step();
  EXPECT_EQ(mLights.mLights.GetHead(), &roomLights[0]);
  const FVECTOR first{10.0f, 20.0f, 30.0f, 0.0f};
  const FVECTOR second{-1.0f, 2.0f, 300.0f, 0.0f};
  EXPECT_EQ(std::memcmp(&mLights.mAmbient[0], &first, sizeof first), 0);
  EXPECT_EQ(std::memcmp(&mLights.mAmbient[1], &second, sizeof second), 0);
  for (CDemoProg* program : Works<CDemoProg>(DEMO_PROG_LIST)) {
    EXPECT_EQ(program->GetLifeState(), WORK_STATE_RUNNING) << "a light program never times out";
  }
  // The cutscene resets the colours every frame; the programs set them again.
  mLights.mAmbient[0] = FVECTOR{};
  Step();
  EXPECT_EQ(std::memcmp(&mLights.mAmbient[0], &first, sizeof first), 0);

  // Another program clears the flag: the next light program empties the chain again.
  ASSERT_TRUE(Run(3, Block(0, 1, 0, 1.0f)));
  EXPECT_EQ(gDemoProgLightLoaded, 0);
  ASSERT_TRUE(Run(5, Block(1, 1, 1, 1.0f)));
  Step();
  EXPECT_EQ(mLights.mLights.GetHead(), nullptr);
  EXPECT_EQ(gDemoProgLightLoaded, 1);

  const std::string& log = WinDebugLogText();
  const size_t note = log.find("cutscenes carry no light block");
  EXPECT_NE(note, std::string::npos);
  EXPECT_EQ(note, log.rfind("cutscenes carry no light block")) << "noted once";
  mLights.mLights.RemoveAll();
}

}  // namespace
