#include "game/scene/CSceneResult.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/game/scene/ResultRig.h"
#include "game/scene/CSceneGame.h"
#include "game/ui/CUIDCockpit00.h"
#include "game/core/GameFileId.h"
#include "low/CriAdx.h"
#include "tests/support/AssertRecorder.h"

namespace {

using Log = std::vector<std::string>;

using test::StoreResults;

class SceneResultTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int modeNo = 0; modeNo < 6; ++modeNo) StoreResults(modeNo, 0xff);
    gSystemData.SetU8(SYSTEM_DATA_DIFFICULTY, 1);
    gMisSelectReturnCode = 0;
    gSpecialResultFlag = 0;
  }
  void TearDown() override {
    gMisSelectReturnCode = 0;
    gSpecialResultFlag = 0;
  }
  void Mission(int mission) { gSystemData.SetI32(SYSTEM_DATA_MISSION_NO, mission); }
  // Runs the scene from Init to its result and Term, pressing decide every other frame.
  int Run(bool screens = true) {
    fake::Result().on = screens;
    fake::MisSelectMenus().on = screens;
    scene_ = std::make_unique<CSceneResult>();
    scene_->Init();
    int result = 0;
    for (int frame = 0; frame < 800 && result == 0; ++frame) {
      rig_.HoldDecideEveryOtherFrame(frame);
      rig_.Frame([&] { result = scene_->Update(); });
    }
    kindBeforeTerm_ = gAppli.mSceneKind;
    scene_->Term();
    return result;
  }

  test::ResultRig rig_;
  std::unique_ptr<CSceneResult> scene_;
  int32_t kindBeforeTerm_ = 0;
};

TEST_F(SceneResultTest, TheChoiceLeadsOnAndTheMissionCountStopsAtTwenty) {
  struct Case {
    const char* name;
    int mission;
    int choice;
    int result;
    int missionAfter;
    int secondAfter;  // the second mission number, set to 7 before
    Log log;
  };
  const Case cases[] = {
      {"next mission", 19, 3, 1, 20, 20, {"result"}},
      {"mission select", 5, 2, 2, 6, 7, {"result"}},
      {"mission 20 again: the ranking", 20, 3, 2, 20, 7, {"result", "ranking 8"}},
  };
  for (const Case& c : cases) {
    Mission(c.mission);
    gSystemData.SetI32(SYSTEM_DATA_SECOND_MISSION_NO, 7);
    rig_.GameW().mMissionResult[20] = 3;  // the final mission was cleared before
    fake::Result().log.clear();
    fake::Result().choice = c.choice;
    EXPECT_EQ(Run(), c.result) << c.name;
    EXPECT_EQ(gSystemData.GetI32(SYSTEM_DATA_MISSION_NO), c.missionAfter) << c.name;
    EXPECT_EQ(gSystemData.GetI32(SYSTEM_DATA_SECOND_MISSION_NO), c.secondAfter) << c.name;
    EXPECT_EQ(fake::Result().log, c.log) << c.name;
    EXPECT_EQ(test::ScreenEnv::Count(44), 0) << c.name;
  }
}

TEST_F(SceneResultTest, TheFirstFinalClearRunsTheRankingUnlocksBackgroundAndSave) {
  struct Case {
    const char* name;
    int32_t saveBg;
    Log log;
  };
  const Case cases[] = {
      {"saved", 1, {"result final", "ranking 8", "extra", "extra", "extra", "save bg", "memoryCard 5"}},
      {"the background leaves", 2, {"result final", "ranking 8", "extra", "extra", "extra", "save bg"}},
      {"no background: the save still comes", -1,
       {"result final", "ranking 8", "extra", "extra", "extra", "memoryCard 5"}},
  };
  for (const Case& c : cases) {
    gSystemData = CSystemData();
    SetUp();
    Mission(20);
    gSystemData.SetU8(SYSTEM_DATA_DIFFICULTY, 2);
    StoreResults(1, 5);  // the stored mode 1 all at rank 5: bits 2, 12 and 16
    rig_.GameW().mMissionResult[20] = 0xff;
    fake::Result() = fake::ResultScreens{};
    fake::Result().saveBgResult = c.saveBg;
    EXPECT_EQ(Run(), 2) << c.name;
    EXPECT_EQ(gMisSelectReturnCode, 2) << c.name;
    EXPECT_EQ(scene_->IsFinalMission(), 1) << c.name;
    EXPECT_EQ(fake::Result().log, c.log) << c.name;
    const std::vector<SFileDesc>& files = fake::Result().files;
    ASSERT_EQ(files.size(), c.log.size()) << c.name;
    EXPECT_EQ(files[2].fileNo, 3802) << c.name;
    EXPECT_EQ(files[3].fileNo, 3804) << c.name;
    EXPECT_EQ(files[4].fileNo, 3806) << c.name;
    if (c.saveBg >= 0) {
      EXPECT_EQ(files[5].fileNo, 3822) << c.name;
    }
    EXPECT_EQ(gSystemData.GetI32(SYSTEM_DATA_MISSION_NO), 20) << c.name;
    EXPECT_EQ(test::ScreenEnv::Count(44), 0) << c.name;
  }
}

TEST_F(SceneResultTest, AStoryClearAddsTheBonusAnnouncesUnlocksAndOffersTheSave) {
  Mission(5);
  StoreResults(0, 2);  // mode 0 all cleared: bit 0
  rig_.GameW().mRedOrb = 1000;
  rig_.GameW().mOrbTotal = 5000;
  fake::Result().bonus = 250;
  fake::Result().offerSave = true;
  fake::Result().choice = 3;
  EXPECT_EQ(Run(), 1);
  EXPECT_EQ(fake::Result().log, (Log{"result", "extra", "memoryCard 5"}));
  EXPECT_TRUE(rig_.Saved()) << "the save page saved to the card";
  EXPECT_EQ(fake::Result().files[0].fileNo, GetFileIdDesc(221, LANGUAGE_CURRENT)->fileNo);
  EXPECT_EQ(fake::Result().files[1].fileNo, 3800);
  EXPECT_EQ(rig_.GameW().mRedOrb, 1250);
  EXPECT_EQ(rig_.GameW().mOrbTotal, 5250);
  EXPECT_EQ(gSystemData.GetI32(76), 1250) << "the mission record is stored back";
  EXPECT_NE(gSystemData.GetI32(SYSTEM_DATA_FLAGS) & 0x100, 0) << "a mission has been cleared";
  EXPECT_EQ(kindBeforeTerm_, SCENE_KIND_RESULT_END);
  EXPECT_EQ(gAppli.mSceneKind, SCENE_KIND_NORMAL);
}

TEST_F(SceneResultTest, ThePalaceResultAddsTenOrbsAFloorAndLeavesWithCodeFour) {
  struct Case {
    const char* name;
    uint8_t keptClass;
    int difficulty;
    int oneHit;
    bool offerSave;
    Log log;
  };
  const Case cases[] = {
      {"one-hit class", 5, 2, 1, false, {"palace"}},
      {"class 3, saved", 3, 3, 0, true, {"palace", "memoryCard 5"}},
  };
  for (const Case& c : cases) {
    gSystemData.SetU8(SYSTEM_DATA_PALACE_MODE, 1);
    gSystemData.SetU8(SYSTEM_DATA_PALACE_MAIN_CLASS, c.keptClass);
    gSystemData.SetI32(SYSTEM_DATA_PALACE_MAIN_MISSION, 12);
    Mission(21);
    rig_.Event().AddPalaceCounter(37 - rig_.Event().GetPalaceCounter());
    rig_.GameW().mRedOrb = 100;
    fake::Result() = fake::ResultScreens{};
    fake::Result().offerSave = c.offerSave;
    fake::Result().choice = 2;
    scene_.reset();
    EXPECT_EQ(Run(), 2) << c.name;
    EXPECT_EQ(gMisSelectReturnCode, 4) << c.name;
    EXPECT_EQ(fake::Result().log, c.log) << c.name;
    EXPECT_EQ(scene_->GetCockpitData().mRedOrb, 100 + 370) << c.name;
    EXPECT_EQ(rig_.GameW().mRedOrb, 100 + 370) << c.name;
    EXPECT_EQ(gSystemData.GetU8(SYSTEM_DATA_DIFFICULTY), c.difficulty) << c.name;
    EXPECT_EQ(gSystemData.GetU8(SYSTEM_DATA_ONE_HIT), c.oneHit) << c.name;
    EXPECT_EQ(gSystemData.GetI32(SYSTEM_DATA_MISSION_NO), 12) << c.name << ": the kept mission, not counted on";
    EXPECT_EQ(test::ScreenEnv::Count(44), 0) << c.name << ": the result and the player display are removed";
  }
}

TEST_F(SceneResultTest, AResultScreenThatCannotBeMadeLeavesForTheMissionSelect) {
  struct Case {
    const char* name;
    bool palace;
    int line;
    int code;
  };
  const Case cases[] = {{"story", false, 419, 2}, {"palace", true, 170, 4}};
  for (const Case& c : cases) {
    gSystemData.SetU8(SYSTEM_DATA_PALACE_MODE, c.palace ? 1 : 0);
    Mission(c.palace ? 21 : 4);
    AssertRecorder asserts;
    EXPECT_EQ(Run(false), 2) << c.name;
    EXPECT_EQ(gMisSelectReturnCode, c.code) << c.name;
    bool reported = false;
    for (const AssertReport& report : asserts.reports) {
      reported |= report.file == "game/CSceneResult" && report.line == c.line;
    }
    EXPECT_TRUE(reported) << c.name;
  }
}

TEST_F(SceneResultTest, TheSpecialResultShowsOverBlackAndItsFlagIsClearedOnLeaving) {
  gSpecialResultFlag = 1;
  Mission(3);
  fake::Result().choice = 3;
  gAppli.mFrozen = 1;
  EXPECT_EQ(Run(), 1);
  EXPECT_EQ(gCriAdx.GetStream(0).GetStreamNo(), 103) << "the result's music, as no screen break runs";
  EXPECT_EQ(gSpecialResultFlag, 0);
  EXPECT_EQ(gAppli.mFrozen, 1) << "the frozen picture stays under the black screen";
  gAppli.mFrozen = 0;
}

}  // namespace
