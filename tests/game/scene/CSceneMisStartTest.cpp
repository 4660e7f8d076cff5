/*
 * Runs CSceneMisStart frame by frame against made-up page files, a small event script and a fake
 * menu list, and checks which pages it opens, what music and sounds it plays and which result it
 * ends with. The fixture's SetUp builds the files and wires the game-wide objects. A test then
 * sets the mission values and the next scene, calls Init, repeats Update until the result is no
 * longer 0, and calls Term. Answers are written straight into the live screen's result field, so
 * they take effect in a later Update.
 */
#include "game/scene/CSceneMisStart.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "tests/game/scene/MenuFixture.h"
#include "game/core/CAppli.h"
#include "game/event/CEventMission.h"
#include "game/core/CGameBgmMgr.h"
#include "game/core/CGameLoader.h"
#include "game/core/CGameW.h"
#include "game/ui/front/CUIDMissionStart.h"
#include "game/ui/popup/CUIDTutorial.h"
#include "game/core/GameFileId.h"
#include "low/CriAdx.h"
#include "rigs/ScriptedPad.h"
#include "tests/support/AssertRecorder.h"
#include "formats/EventScriptWriter.h"
#include "rigs/ModelFixture.h"

namespace {

// Logical file n lies in data file 10000 + n.
constexpr int kDataBase = 10000;
// Kept apart from the 10000 + n range and from text file 220, so no page can be taken for it.
constexpr int kHudData = 9301;

class SceneMisStartTest : public test::MenuFixture {
 protected:
  void SetUp() override {
    gConfigData.languageIndex = 0;
    // The game's own numbers for some of the pages; the others lie in data file 10000 + n.
    const int logicals[] = {201, 205, 213, 230, 231, 280, 281, 282, 7020, 7027, 817, 7004, 7005};
    // Gives logical file 205, for example, the row "205 fixed 0:10205". The tables are reset after
    // the text is written so that the lookups below start from it.
    std::string ids = "[file-ids]\n";
    for (int logical : logicals) ids += std::to_string(logical) + " fixed 0:" + std::to_string(kDataBase + logical) + "\n";
    install_.WriteText("data2/gametables.txt", ids);
    GameTablesReset();
    std::vector<File> files;
    for (int logical : logicals) {
      const SFileDesc* desc = GetFileIdDesc(logical, LANGUAGE_CURRENT);
      ASSERT_NE(desc, nullptr) << logical;
      // Keyed by the number the lookup really returned, which need not be 10000 + n. Logical()
      // uses this map to turn a file the scene opened back into its page number.
      logical_[desc->fileNo] = logical;
      const bool tutorial = logical == 817 || (logical >= 7004 && logical <= 7005);
      const bool prompt = logical == 231 || logical == 282;
      // A tutorial page shows a panel; a prompt page holds the one-choice and two-choice prompts.
      const std::vector<uint8_t> texture = formats::SolidTexturePackage(1, 0x80808080);
      // The logical number is passed on only when the lookup gave 10000 + n. Otherwise the file
      // goes in with -1, by data number alone, like the text and HUD files below.
      files.push_back({desc->fileNo == kDataBase + logical ? logical : -1, desc->fileNo,
                       tutorial  ? formats::PackageOfItems({texture, formats::LayoutModel(1, 1)})
                       : prompt ? formats::PackageOfItems({texture, formats::LayoutModel(1, 1), texture, formats::LayoutModel(1, 2)})
                                 : formats::PackageOfItems({{1, 2, 3, 4}})});
    }
    // The mission's texts (language 0: file 220), with the tutorial pages' messages.
    std::vector<std::vector<uint8_t>> texts;
    // Items 0..2: pages 18, 19 and 20, for character type 0 and for the rival.
    for (auto [message, rival] : {std::pair{12520, 12533}, {12519, 12534}, {12518, 12535}}) {
      // The two number series run in opposite directions: the first message falls from 12520 to
      // 12518 while the rival's rises from 12533 to 12535. Item order therefore matters.
      const std::string text = formats::WriteMessageFile({{message, {"t"}}, {rival, {"r"}}});
      texts.emplace_back(text.begin(), text.end());
    }
    files.push_back({-1, 220, formats::PackageOfItems(texts)});
    files.push_back({-1, kHudData, formats::PackageOfItems(formats::HudChunks())});
    Install(files);
    hudDesc_ = SFileDesc{0, kHudData};
    EXPECT_TRUE(gLoadCtrl.LoadStay(3, &hudDesc_));
    // The mission start blocks: secret mission 13 goes to its mission start screen again, the
    // plain start to the result.
    event_.SetGameLoader(&loader_);
    // The event object and the loader point at each other, so both links are needed before the
    // scene runs.
    loader_.SetEventMission(&event_);
    script_ = formats::EventScriptWriter::File({formats::EventScriptWriter()
                                                 .Line(4, {-1})
                                                 .Line(11, {13})
                                                 .Line(4, {13})
                                                 .Line(12)
                                                 .Line(11, {-1})
                                                 .Line(5)
                                                 .Line(12)
                                                 .Line(1)
                                                 .Bytes()});
    ASSERT_TRUE(event_.AttachEventFile(script_.data(), static_cast<uint32_t>(script_.size())));
    gameW_.mpEventMission = &event_;
    gameW_.mpGameLoader = &loader_;
    gameW_.mpBgmMgr = &bgm_;
    gAppli.mpGameW = &gameW_;
    bgm_.Init();
  }
  void TearDown() override {
    // The global would otherwise keep pointing at gameW_, which is destroyed with the fixture.
    gAppli.mpGameW = nullptr;
    MenuFixture::TearDown();
  }

  // Runs the scene (which moves the screens itself) until it leaves; the fake screen reports
  // open at once and answers with `choice`; decide is pressed every other frame.
  int Run(CSceneMisStart& scene, int choice, int maxFrames = 1500) {
    // 0 means the scene is still running, so a return of 0 tells the caller that maxFrames ran
    // out.
    int result = 0;
    for (int i = 0; i < maxFrames && result == 0; ++i) {
      // Down on even frames and up on odd ones, so that each press is a new one and not a held
      // button.
      pad_.Button(2, i % 2 == 0);
      pad_.Frame();
      Frame([&] { result = scene.Update(); }, false);
      if (CUIDMissionStart* screen = scene.GetScreen(); screen != nullptr && screen->GetResult() == 0) {
        screen->mResult = choice;
      }
      if (scene.GetMode() == MIS_START_MODE_TUTORIAL) tutorialShown_ = true;
      if (const CUIDMissionStart* shown = scene.GetScreen(); shown != nullptr && shown->mPromptAttached != 0) {
        // Copied while the prompt is attached, because the screen is gone by the time the test
        // checks it. The last values seen remain.
        third_ = fake::FileNo(scene.GetFile(2));
        twoChoices_ = shown->mTwoChoices;
      }
    }
    return result;
  }

  int Logical(int fileNo) const {
    const auto found = logical_.find(fileNo);
    // No expected page is -1, so an unknown file fails the comparison.
    return found != logical_.end() ? found->second : -1;
  }

  rigs::ScriptedPad pad_;
  SFileDesc hudDesc_{};
  CGameW gameW_;
  CEventMission event_;
  CGameLoader loader_;
  CGameBgmMgr bgm_;
  std::vector<uint8_t> script_;
  std::map<int, int> logical_;  // data number -> logical number
  bool tutorialShown_ = false;
  int third_ = -1;  // the prompt's file the screen was handed
  uint8_t twoChoices_ = 0;
};

TEST_F(SceneMisStartTest, PagesStreamAndTheEntrysBlockFollowTheMission) {
  struct Case {
    const char* name;
    int entry;  // the event object's next number
    uint8_t palace;
    int mission;
    // Logical numbers of the screen's first file, its second file and the prompt's file, in that
    // order.
    int files[3];
    int stream;
    int result;  // by the entry's block: 3 mission start, 4 result
  };
  // A plain mission's page is 200 plus its number: 5 gives 205 and 13 gives 213. The entry number
  // is separate from the mission: entry 13 with mission 16 gives 7020, while mission 13 with entry
  // -1 keeps its plain page.
  const Case cases[] = {
      {"mission 5", -1, 0, 5, {205, 230, 231}, 124, 4},
      {"secret mission 13 shows page 6", 13, 0, 16, {7020, 7027, 231}, 123, 3},
      {"palace", -1, 1, 21, {280, 281, 282}, 123, 4},
      {"mission 13", -1, 0, 13, {213, 230, 231}, 124, 4},
  };
  for (const Case& c : cases) {
    gSystemData.SetI32(SYSTEM_DATA_MISSION_NO, c.mission);
    gSystemData.SetU8(SYSTEM_DATA_PALACE_MODE, c.palace);
    event_.SetNext(NEXT_SCENE_MISSION_START, c.entry, 0);
    // Emptied for each case, so that created[0] below is this case's screen.
    fake::MisSelectMenus() = fake::MisSelectScreens{};
    CSceneMisStart scene;
    scene.Init();
    // The entry is kept as a byte, so -1 reads back as 255.
    EXPECT_EQ(scene.GetEntry(), static_cast<uint8_t>(c.entry)) << c.name;
    EXPECT_EQ(Run(scene, 1), c.result) << c.name;
    scene.Term();
    // Must stop the test on failure, since created[0] is read next.
    ASSERT_EQ(fake::MisSelectMenus().Names(), std::vector<std::string>{"missionStart"}) << c.name;
    const fake::MisSelectScreen& made = fake::MisSelectMenus().created[0];
    EXPECT_EQ(Logical(made.file), c.files[0]) << c.name;
    EXPECT_EQ(Logical(made.second), c.files[1]) << c.name;
    EXPECT_EQ(made.args[0], c.palace) << c.name;
    EXPECT_EQ(Logical(third_), c.files[2]) << c.name;
    EXPECT_EQ(twoChoices_, c.entry < 0 ? 1 : 0) << c.name;
    EXPECT_EQ(gCriAdx.GetStream(0).GetStreamNo(), c.stream) << c.name;
    EXPECT_EQ(env_.TakeSoundNumbers(), (std::vector<int>{20, 21})) << c.name;
    test::ScreenEnv::EndAllWorks();
  }
}

TEST_F(SceneMisStartTest, MissionOneShowsTheTutorialPagesUntilTheyAreSeen) {
  struct Case {
    const char* name;
    int mission;
    uint32_t notice;
    uint8_t help;
    uint8_t character;
    bool shown;
  };
  // The pages need mission 1 with the seen flag clear, and either help on or the rival (character
  // 3).
  const Case cases[] = {
      {"first start", 1, 0, 1, 0, true},
      {"help off, rival", 1, 0, 0, 3, true},
      {"help off", 1, 0, 0, 0, false},
      {"seen", 1, MIS_START_TUTORIAL_SEEN, 1, 0, false},
      {"mission 2", 2, 0, 1, 0, false},
  };
  for (const Case& c : cases) {
    gSystemData.SetI32(SYSTEM_DATA_MISSION_NO, c.mission);
    gSystemData.SetU8(SYSTEM_DATA_HELP, c.help);
    gSystemData.SetU8(SYSTEM_DATA_CHARACTER, c.character);
    gameW_.mNotice = c.notice;
    event_.SetNext(NEXT_SCENE_MISSION_START, -1, 0);
    fake::MisSelectMenus() = fake::MisSelectScreens{};
    // Run only ever sets this flag, so it must be cleared between cases.
    tutorialShown_ = false;
    CSceneMisStart scene;
    scene.Init();
    EXPECT_EQ(Run(scene, 1), 4) << c.name;
    scene.Term();
    EXPECT_EQ(tutorialShown_, c.shown) << c.name;
    // Each dismissed page set its own bit: 18, 19 and 20.
    EXPECT_EQ(gameW_.mNotice, c.shown ? 0x1C0000u : c.notice) << c.name;
    EXPECT_EQ(fake::MisSelectMenus().Names(), std::vector<std::string>{"missionStart"}) << c.name;
    test::ScreenEnv::EndAllWorks();
  }
}

TEST_F(SceneMisStartTest, ATutorialPageThatCannotBeShownIsPassedOverUnseen) {
  // Page 20's file is missing: its window cannot set itself up and ends at once.
  std::filesystem::remove(install_.Path() + "/data2/f" + std::to_string(GetFileIdDesc(7005, LANGUAGE_CURRENT)->fileNo) + ".pac");
  gSystemData.SetI32(SYSTEM_DATA_MISSION_NO, 1);
  gSystemData.SetU8(SYSTEM_DATA_HELP, 1);
  event_.SetNext(NEXT_SCENE_MISSION_START, -1, 0);
  CSceneMisStart scene;
  scene.Init();
  AssertRecorder asserts;
  EXPECT_EQ(Run(scene, 1), 4);
  scene.Term();
  // Still true, because the first two pages have their files and are shown.
  EXPECT_TRUE(tutorialShown_);
  // 0x40000 + 0x80000 = 0xC0000. Bit 20 stays clear, so a page that never appeared does not count
  // as seen.
  EXPECT_EQ(gameW_.mNotice, 0xC0000u);  // pages 18 and 19
}

TEST_F(SceneMisStartTest, AMissionStartCardThatCannotSetItselfUpStartsTheMission) {
  gSystemData.SetI32(SYSTEM_DATA_MISSION_NO, 5);
  event_.SetNext(NEXT_SCENE_MISSION_START, -1, 0);
  CSceneMisStart scene;
  scene.Init();
  AssertRecorder asserts;
  int result = 0;
  // Run is not used here: with no button pressed and no answer written, the result can only come
  // from the screen giving up. Its page file holds just four bytes and no layout.
  for (int i = 0; i < 500 && result == 0; ++i) Frame([&] { result = scene.Update(); }, false);
  scene.Term();
  EXPECT_EQ(result, 4);  // the plain start's block: the result
  EXPECT_TRUE(asserts.Saw("false"));
}

TEST_F(SceneMisStartTest, TheShopChoiceOpensTheShopAndTheScreenComesBack) {
  gSystemData.SetI32(SYSTEM_DATA_MISSION_NO, 5);
  event_.SetNext(NEXT_SCENE_MISSION_START, -1, 0);
  CSceneMisStart scene;
  scene.Init();
  int result = 0;
  bool shop = false;
  // Number of screens answered so far. A longer created list means a new screen is up, so each one
  // gets its answer once.
  size_t answered = 0;
  for (int i = 0; i < 2000 && result == 0; ++i) {
    Frame([&] { result = scene.Update(); }, false);
    if (scene.GetMode() == MIS_START_MODE_SHOP) shop = true;
    // The first screen asks for the shop, the second starts the mission.
    fake::MisSelectScreens& screens = fake::MisSelectMenus();
    if (screens.created.size() > answered) {
      answered = screens.created.size();
      // Screen 1 gets 2, the shop, and screen 2 gets 1, the start of the mission.
      screens.Last()->mResult = answered == 1 ? 2 : 1;
    }
  }
  scene.Term();
  EXPECT_TRUE(shop);
  EXPECT_EQ(result, 4);
  // Two entries show that the screen was made anew after the shop.
  EXPECT_EQ(fake::MisSelectMenus().Names(), (std::vector<std::string>{"missionStart", "missionStart"}));
}

}  // namespace
