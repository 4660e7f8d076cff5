#include "game/scene/CSceneResult.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <new>
#include <set>
#include <string>
#include <vector>

#include "tests/game/scene/ResultRig.h"
#include "game/scene/CSceneGame.h"
#include "game/ui/hud/CUIDCockpit00.h"
#include "game/core/GameFileId.h"
#include "low/CriAdx.h"
#include "tests/support/AssertRecorder.h"
#include "formats/EventScriptWriter.h"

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
  // Runs the scene from Init to its result and Term, the player picking `items` in the result
  // screen's menu and pressing decide every other frame otherwise.
  int Run(std::vector<int> items) { return RunScene(rig_, std::move(items)); }
  int RunScene(test::ResultRig& rig, std::vector<int> items) {
    rig.items = std::move(items);
    shownUnderRanking_ = 0;
    promptUnderCard_ = 0;
    scene_ = std::make_unique<CSceneResult>();
    scene_->Init();
    int result = 0;
    for (int frame = 0; frame < 3000 && result == 0; ++frame) {
      rig.PlayerInput(frame);
      rig.Frame([&] {
        result = scene_->Update();
        if (gMcAppli.GetMessage() >= 0) {
          for (CWork* work = gWorkMove.GetHead(UID_WORK_LIST); work != nullptr; work = work->GetNext()) {
            if (dynamic_cast<CUIDSaveBg*>(work) != nullptr && test::ScreenEnv::Drawn(work)) ++promptUnderCard_;
          }
        }
        if (const CUIDResultScreen* screen = scene_->GetScreen()) {
          for (CWork* work = gWorkMove.GetHead(UID_WORK_LIST); work != nullptr; work = work->GetNext()) {
            if (dynamic_cast<CUIDTotalRanking*>(work) != nullptr && test::ScreenEnv::Drawn(screen)) ++shownUnderRanking_;
          }
          bonus_ = screen->mBonus;
          if (gMcAppli.GetMessage() >= 0) {
            ++cardFrames_;
            shownUnderCard_ += screen->mExtra == 0 ? 1 : 0;
          }
          lastHidden_ = screen->mExtra;
        }
      });
      clearest_ = std::min(clearest_, gFadeControl.GetColor() >> 24);
      if (scene_->GetStep() == kStepAwaitingBreak) {
        ++breakFrames_;
        darkestUnderBreak_ = std::max(darkestUnderBreak_, gFadeControl.GetColor() >> 24);
      }
    }
    kindBeforeTerm_ = gAppli.mSceneKind;
    scene_->Term();
    return result;
  }

  test::ResultRig rig_;
  int32_t bonus_ = 0;  // the result screen's total bonus, as the scene last saw it
  int cardFrames_ = 0;      // frames the memory card showed a message
  int shownUnderCard_ = 0;  // of which the result screen was still drawn
  uint8_t lastHidden_ = 0;  // its hidden byte when the scene last saw it
  int shownUnderRanking_ = 0;  // frames the ranking was up and the result screen still drawn
  int promptUnderCard_ = 0;  // frames the memory card showed a message and the save prompt was drawn
  uint32_t clearest_ = 0xFF;  // the lowest alpha of the screen fade seen
  // The step in which the scene waits for the screen break; the frames it spent there and the
  // highest alpha of the screen fade over them.
  static constexpr int32_t kStepAwaitingBreak = 6;
  int breakFrames_ = 0;
  uint32_t darkestUnderBreak_ = 0;
  std::unique_ptr<CSceneResult> scene_;
  int32_t kindBeforeTerm_ = 0;
};

TEST_F(SceneResultTest, TheChoiceLeadsOnAndTheMissionCountStopsAtTwenty) {
  struct Case {
    const char* name;
    int mission;
    int item;  // the menu item picked: 2 the next mission, 1 the mission select
    int result;
    int missionAfter;
    int secondAfter;  // the second mission number, set to 7 before
    Log log;
  };
  const Case cases[] = {
      {"next mission", 19, 2, 1, 20, 20, {"result"}},
      {"mission select", 5, 1, 2, 6, 7, {"result"}},
      {"mission 20 again: the ranking", 20, 2, 2, 20, 7, {"result", "ranking 8"}},
  };
  for (const Case& c : cases) {
    Mission(c.mission);
    gSystemData.SetI32(SYSTEM_DATA_SECOND_MISSION_NO, 7);
    rig_.GameW().mMissionResult[20] = 3;  // the final mission was cleared before
    rig_.ClearLog();
    EXPECT_EQ(Run({c.item}), c.result) << c.name;
    EXPECT_EQ(gSystemData.GetI32(SYSTEM_DATA_MISSION_NO), c.missionAfter) << c.name;
    EXPECT_EQ(gSystemData.GetI32(SYSTEM_DATA_SECOND_MISSION_NO), c.secondAfter) << c.name;
    EXPECT_EQ(rig_.log, c.log) << c.name;
    EXPECT_EQ(test::ScreenEnv::Count(44), 0) << c.name;
    EXPECT_EQ(shownUnderRanking_, 0) << c.name << ": the ranking's page is not drawn over the result";
  }
}

// The result's sound bank is file 219 in every language (the logical map names no such bank).
TEST_F(SceneResultTest, TheResultsSoundBankIsFile219InEveryLanguage) {
  const int8_t language = gConfigData.languageIndex;
  for (const int8_t index : {0, 3, 6}) {
    gConfigData.languageIndex = index;
    Mission(5);
    rig_.items = {1};
    scene_ = std::make_unique<CSceneResult>();
    scene_->Init();
    std::set<int> files;
    int result = 0;
    for (int frame = 0; frame < 3000 && result == 0; ++frame) {
      rig_.PlayerInput(frame);
      rig_.Frame([&] {
        result = scene_->Update();
        for (int type = 0; type < LoadMaxTbl[LD_KIND_GENERAL]; ++type) {
          const SLoadOne* record = gLoadCtrl.GetLoadOne(LD_KIND_GENERAL, type);
          if (record->state != LD_STATE_FREE && record->desc != nullptr) files.insert(record->desc->fileNo);
        }
      });
    }
    scene_->Term();
    EXPECT_EQ(result, RESULT_MISSION_SELECT) << int{index};
    EXPECT_EQ(files.count(RESULT_SOUND_FILE), 1u) << int{index};
  }
  gConfigData.languageIndex = language;
}

TEST_F(SceneResultTest, TheFirstFinalClearRunsTheRankingUnlocksBackgroundAndSave) {
  struct Case {
    const char* name;
    bool saveYes;
    Log log;
  };
  const Case cases[] = {
      {"saved", true, {"result final", "ranking 8", "extra", "extra", "extra", "save bg", "memoryCard 5"}},
      {"the prompt answered no", false, {"result final", "ranking 8", "extra", "extra", "extra", "save bg"}},
  };
  for (const Case& c : cases) {
    gSystemData = CSystemData();
    SetUp();
    Mission(20);
    gSystemData.SetU8(SYSTEM_DATA_DIFFICULTY, 2);
    StoreResults(1, 5);  // the stored mode 1 all at rank 5: bits 2, 12 and 16
    rig_.GameW().mMissionResult[20] = 0xff;
    rig_.ClearLog();
    rig_.saveYes = c.saveYes;
    // The menu is locked on item 2 after the first clear of the last mission.
    EXPECT_EQ(Run({2}), 2) << c.name;
    EXPECT_EQ(gMisSelectReturnCode, 2) << c.name;
    EXPECT_EQ(scene_->IsFinalMission(), 1) << c.name;
    EXPECT_EQ(rig_.log, c.log) << c.name;
    const std::vector<SFileDesc>& files = rig_.files;
    ASSERT_EQ(files.size(), c.log.size()) << c.name;
    EXPECT_EQ(files[1].fileNo, test::ResultRig::kRankingFile) << c.name;
    EXPECT_EQ(files[2].fileNo, 3802) << c.name;
    EXPECT_EQ(files[3].fileNo, 3804) << c.name;
    EXPECT_EQ(files[4].fileNo, 3806) << c.name;
    EXPECT_EQ(files[5].fileNo, 3822) << c.name;
    if (c.saveYes) {
      EXPECT_TRUE(rig_.Saved()) << c.name;
      // The prompt's background is gone once answered: the card's pages are not drawn under it.
      EXPECT_EQ(promptUnderCard_, 0) << c.name;
    }
    EXPECT_EQ(shownUnderRanking_, 0) << c.name << ": the ranking's page is not drawn over the result";
    EXPECT_EQ(gSystemData.GetI32(SYSTEM_DATA_MISSION_NO), 20) << c.name;
    EXPECT_EQ(test::ScreenEnv::Count(44), 0) << c.name;
  }
}

TEST_F(SceneResultTest, AStoryClearAddsTheBonusAnnouncesUnlocksAndOffersTheSave) {
  Mission(5);
  StoreResults(0, 2);  // mode 0 all cleared: bit 0
  rig_.GameW().mRedOrb = 1000;
  rig_.GameW().mOrbTotal = 5000;
  // Mission 5 on difficulty 1 has no thresholds but the items': time, orbs, style and damage grade
  // 0, no items 4; the sum 9 gives rank 1 (bonus 1000), and mission 5 pays 4000.
  EXPECT_EQ(Run({0, 2}), 1) << "the save, then the next mission";
  EXPECT_EQ(rig_.log, (Log{"result", "extra", "memoryCard 5"}));
  EXPECT_TRUE(rig_.Saved()) << "the save page saved to the card";
  EXPECT_GT(cardFrames_, 30);
  EXPECT_EQ(shownUnderCard_, 0) << "the result hides while the card's page saves over it";
  EXPECT_EQ(lastHidden_, 0) << "and shows again for its menu";
  EXPECT_EQ(rig_.files[0].fileNo, GetFileIdDesc(221, LANGUAGE_CURRENT)->fileNo);
  EXPECT_EQ(rig_.files[1].fileNo, 3800);
  EXPECT_EQ(bonus_, 5000);
  EXPECT_EQ(rig_.GameW().mRedOrb, 1000 + bonus_) << "the orbs paid are the screen's bonus";
  EXPECT_EQ(rig_.GameW().mOrbTotal, 5000 + bonus_);
  EXPECT_EQ(rig_.GameW().mMissionResult[5], 1) << "the rank kept";
  EXPECT_EQ(gSystemData.GetI32(76), 1000 + bonus_) << "the mission record is stored back";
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
    std::vector<int> items;  // 0 the save, 1 leave
    Log log;
  };
  const Case cases[] = {
      {"one-hit class", 5, 2, 1, {1}, {"palace"}},
      {"class 3, saved", 3, 3, 0, {0, 1}, {"palace", "memoryCard 5"}},
  };
  for (const Case& c : cases) {
    gSystemData.SetU8(SYSTEM_DATA_PALACE_MODE, 1);
    gSystemData.SetU8(SYSTEM_DATA_PALACE_MAIN_CLASS, c.keptClass);
    gSystemData.SetI32(SYSTEM_DATA_PALACE_MAIN_MISSION, 12);
    Mission(21);
    rig_.Event().AddPalaceCounter(37 - rig_.Event().GetPalaceCounter());
    rig_.GameW().mRedOrb = 100;
    rig_.ClearLog();
    scene_.reset();
    EXPECT_EQ(Run(c.items), 2) << c.name;
    EXPECT_EQ(gMisSelectReturnCode, 4) << c.name;
    EXPECT_EQ(rig_.log, c.log) << c.name;
    EXPECT_EQ(scene_->GetCockpitData().mRedOrb, 100 + 370) << c.name;
    EXPECT_EQ(rig_.GameW().mRedOrb, 100 + 370) << c.name;
    EXPECT_EQ(gSystemData.GetU8(SYSTEM_DATA_DIFFICULTY), c.difficulty) << c.name;
    EXPECT_EQ(gSystemData.GetU8(SYSTEM_DATA_ONE_HIT), c.oneHit) << c.name;
    EXPECT_EQ(gSystemData.GetI32(SYSTEM_DATA_MISSION_NO), 12) << c.name << ": the kept mission, not counted on";
    EXPECT_EQ(test::ScreenEnv::Count(44), 0) << c.name << ": the result and the player display are removed";
  }
}

// The scene over screens whose layout files are broken: each screen answers as a player leaving
// would, undrawn, and the scene goes on without taking its cannot-be-made path.
class SceneResultBrokenTest : public SceneResultTest {
 protected:
  test::ResultRig& Rig(std::set<int> broken) {
    rig_.~ResultRig();
    new (&rig_) test::ResultRig("", broken);
    SetUp();
    return rig_;
  }
};

TEST_F(SceneResultBrokenTest, AResultScreenThatCannotBeSetUpLeavesForTheMissionSelect) {
  struct Case {
    const char* name;
    bool palace;
    int file;
    int line;  // the scene's cannot-be-made report, which must not come
    int code;
  };
  const Case cases[] = {{"story", false, test::ResultRig::kResultFile, 419, 2}, {"survival", true, 251, 170, 4}};
  for (const Case& c : cases) {
    test::ResultRig& rig = Rig({c.file});
    gSystemData.SetU8(SYSTEM_DATA_PALACE_MODE, c.palace ? 1 : 0);
    Mission(c.palace ? 21 : 4);
    AssertRecorder asserts;
    EXPECT_EQ(RunScene(rig, {}), 2) << c.name;
    EXPECT_EQ(gMisSelectReturnCode, c.code) << c.name;
    bool madeless = false;
    for (const AssertReport& report : asserts.reports) {
      madeless |= report.file == "game/CSceneResult" && report.line == c.line;
    }
    EXPECT_FALSE(madeless) << c.name;
    EXPECT_TRUE(asserts.Saw("false")) << c.name << ": the screen reports its set-up";
    EXPECT_EQ(test::ScreenEnv::Count(44), 0) << c.name;
  }
}

TEST_F(SceneResultBrokenTest, ASavePromptThatCannotBeSetUpAnswersNo) {
  test::ResultRig& rig = Rig({3822});
  Mission(20);
  gSystemData.SetU8(SYSTEM_DATA_DIFFICULTY, 2);
  StoreResults(1, 5);
  rig.GameW().mMissionResult[20] = 0xff;
  AssertRecorder asserts;
  EXPECT_EQ(RunScene(rig, {2}), 2);
  EXPECT_EQ(rig.log, (Log{"result final", "ranking 8", "extra", "extra", "extra", "save bg"}));
  EXPECT_FALSE(rig.Saved());
  EXPECT_EQ(test::ScreenEnv::Count(44), 0);
}

// The rival's missions end on the script's result line with a plain fade to black (no picture is
// frozen for a screen break): the result then shows over black and fades in by itself.
TEST_F(SceneResultTest, TheRivalsMissionEndShowsTheResultOverBlackAndFadesItIn) {
  gSystemData.SetU8(SYSTEM_DATA_CHARACTER, 3);
  Mission(3);
  formats::EventScriptWriter script;
  script.Line(5);
  std::vector<uint8_t> line = script.Bytes();
  EXPECT_EQ(rig_.Event().ExecCommand(line.data()), 0);
  EXPECT_EQ(rig_.Event().GetNextKind(), NEXT_SCENE_RESULT);
  gFadeControl.SetColor(0x80000000u, 0);  // the room left on a fade to black
  EXPECT_EQ(Run({2}), 1);
  EXPECT_EQ(gCriAdx.GetStream(0).GetStreamNo(), 103) << "the result's music, as no screen break runs";
  EXPECT_EQ(clearest_, 0u) << "the result faded in";
  EXPECT_EQ(gSpecialResultFlag, 0);
}

// A cutscene that leads to the result freezes its last picture for the screen break and ends by
// holding the screen black: the break and the result then show through that black.
TEST_F(SceneResultTest, AfterACutsceneTheScreenBreakShowsThroughTheBlackTheCutsceneLeft) {
  Mission(4);
  gFadeControl.SetColor(0x80000000u, 0);  // as the cutscene scene leaves the screen
  EXPECT_EQ(Run({2}), 1);
  EXPECT_GT(breakFrames_, 0);
  EXPECT_EQ(darkestUnderBreak_, 0u) << "the screen stays clear while the picture breaks";
}

TEST_F(SceneResultTest, TheSpecialResultShowsOverBlackAndItsFlagIsClearedOnLeaving) {
  gSpecialResultFlag = 1;
  Mission(3);
  gAppli.mFrozen = 1;
  EXPECT_EQ(Run({2}), 1);
  EXPECT_EQ(gCriAdx.GetStream(0).GetStreamNo(), 103) << "the result's music, as no screen break runs";
  EXPECT_EQ(gSpecialResultFlag, 0);
  EXPECT_EQ(gAppli.mFrozen, 1) << "the frozen picture stays under the black screen";
  gAppli.mFrozen = 0;
}

}  // namespace
