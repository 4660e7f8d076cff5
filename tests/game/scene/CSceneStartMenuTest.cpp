#include "game/scene/CSceneStartMenu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/core/CLoadCtrl.h"
#include "game/scene/CSceneGame.h"
#include "game/scene/CSceneMisSelect.h"
#include "game/ui/front/CUIDMisSelect.h"
#include "game/ui/front/CUIDOption.h"
#include "game/ui/front/CUIDTitle.h"
#include "game/ui/UIDCommon.h"
#include "tests/game/scene/MenuFakes.h"
#include "tests/game/scene/MenuFixture.h"
#include "tests/support/AssertRecorder.h"
#include "tests/support/MenuScreenFiles.h"
#include "formats/MessageWriter.h"
#include "rigs/ModelFixture.h"
#include "formats/SaveImageWriter.h"
#include "game/core/CSystemData.h"
#include "game/core/GameTables.h"
#include "game/player/CPlayerWeapon.h"
#include "high/screen/CFadeControl.h"
#include "high/work/CLoad.h"
#include "high/work/CWorkMove.h"
#include "high/text/CMessageMgr.h"
#include "low/KernelStep.h"
#include "rigs/ScriptedPad.h"
#include "tests/support/RoomFixture.h"
#include "tests/support/ScreenEnv.h"
#include "rigs/TempInstall.h"
#include "win32/WinAfs.h"

namespace {

// Pad buttons of the default language: decide cross, cancel triangle.
constexpr int kDecideButton = 2;
constexpr int kCancelButton = 1;
constexpr int kTitleFile = 5900;

// Records the steps; the destroy request is stopped before it reaches the window.
struct DestroyRequested {};
class StepWatch {
 public:
  StepWatch() { KernelSetStepHook(&StepWatch::Observe, this); }
  ~StepWatch() { KernelSetStepHook(nullptr, nullptr); }
  StepWatch(const StepWatch&) = delete;
  StepWatch& operator=(const StepWatch&) = delete;
  bool Saw(const std::string& step) const {
    for (const std::string& s : steps) {
      if (s == step) return true;
    }
    return false;
  }
  std::vector<std::string> steps;

 private:
  static void Observe(const char* step, void* context) {
    static_cast<StepWatch*>(context)->steps.emplace_back(step);
    if (std::string(step) == "WinSendDestroy") throw DestroyRequested{};
  }
};

class SceneStartMenuTest : public ::testing::Test {
 protected:
  enum Press { DECIDE, CANCEL, RIGHT, LEFT };

  void SetUp() override {
    saved_ = gSystemData;
    GameTablesReset();
    WinAfsReset();
    // The title-screen file (logical 900) is file 5900 in every language.
    install_.WriteText("data2/gametables.txt", "[file-ids]\n900 fixed 1:5900\n");
    test::WriteGamePack(install_, {}, {{kTitleFile, std::vector<uint8_t>(16, 1)}});
    testing::internal::CaptureStdout();
    AfsInit();
    testing::internal::GetCapturedStdout();
    gLoadCtrl.Init();
  }
  void TearDown() override {
    test::ScreenEnv::EndAllWorks();
    // The queue is emptied first, as at the game's end: the files whose reads were still queued are
    // freed at once, before the memory they were given goes back.
    gLoad.Init();
    gLoadCtrl.ReleaseAll();
    gLoadCtrl.Init();
    gMessageMgr.Exit();
    WinAfsReset();
    GameTablesReset();
    gSystemData = saved_;
  }

  int Frame(CSceneStartMenu& scene) {
    pad_.Frame();
    AfsUpdate();
    gLoadCtrl.Update();
    const int result = scene.Update();
    test::EndAppliFrame();
    return result;
  }
  // Frames until the title is up and the next frame reads its choice.
  bool ToTitle(CSceneStartMenu& scene) {
    for (int frame = 0; frame < 300; ++frame) {
      if (scene.GetMenuState() == 1 && scene.GetStep() == 2 && gFadeControl.IsEnd() != 0) return true;
      Frame(scene);
    }
    return false;
  }
  // A press in one frame, the release in the next.
  void Push(CSceneStartMenu& scene, Press press) {
    switch (press) {
      case DECIDE: pad_.Button(kDecideButton, true); break;
      case CANCEL: pad_.Button(kCancelButton, true); break;
      case RIGHT: pad_.Hat(9000); break;
      case LEFT: pad_.Hat(27000); break;
    }
    Frame(scene);
    pad_.Release();
    Frame(scene);
  }
  int RunToResult(CSceneStartMenu& scene) {
    for (int frame = 0; frame < 300; ++frame) {
      const int result = Frame(scene);
      if (result != 0) return result;
    }
    return 0;
  }

  test::ScreenEnv env_;
  rigs::TempInstall install_;
  rigs::ScriptedPad pad_;
  CSystemData saved_;
};

TEST_F(SceneStartMenuTest, ANewGameStartsFromTheNewGameValues) {
  std::vector<uint8_t> garbage(SYSTEM_DATA_SIZE, 0x5A);
  gSystemData.CopyIn(0, garbage.data(), SYSTEM_DATA_SIZE);
  CSceneStartMenu scene;
  scene.Init();
  struct Field {
    int offset;
    int size;  // 1, 2 or 4
    int32_t value;
  };
  const Field fields[] = {
      {40, 4, 1}, {44, 4, 1}, {48, 4, 0}, {52, 1, 1}, {53, 1, 0}, {54, 1, 0}, {55, 1, 1}, {56, 1, 0},
      {57, 1, 0}, {58, 1, 0}, {59, 1, 0}, {60, 2, 0}, {64, 1, 0}, {66, 2, 0}, {72, 1, 1}, {76, 4, 0}, {102, 1, 1},
      {108, 1, 1}, {139, 1, 1}, {140, 1, 1}, {141, 1, 1}, {142, 4, 0}, {146, 4, 0}, {152, 4, 0},
      {156, 4, 0}, {164, 1, 0},
  };
  for (const Field& f : fields) {
    const int32_t read = f.size == 1 ? gSystemData.GetU8(f.offset)
                         : f.size == 2 ? gSystemData.GetI16(f.offset) : gSystemData.GetI32(f.offset);
    EXPECT_EQ(read, f.value) << "offset " << f.offset;
  }
  // Cleared blocks: 80..139 (but 102, 108 and 139), 340..375, 376..471, 472..1095, 1096..1719
  // (but bits 0x280000 in the word at 52 of each 104-byte record).
  for (int offset = 80; offset < 1720; ++offset) {
    if (offset >= 140 && offset < 340) continue;
    if (offset == 102 || offset == 108 || offset == 139) continue;
    const int inRecord = (offset - 1096) % 104;
    if (offset >= 1096 && inRecord >= 52 && inRecord < 56) continue;
    ASSERT_EQ(gSystemData.GetU8(offset), 0) << "offset " << offset;
  }
  for (int record = 0; record < 6; ++record) {
    EXPECT_EQ(static_cast<uint32_t>(gSystemData.GetI32(1096 + record * 104 + 52)), 0x280000u) << record;
  }
  for (int offset = 1720; offset < 1720 + 6 * 21; ++offset) ASSERT_EQ(gSystemData.GetU8(offset), 0xff) << offset;
  EXPECT_NE(gSystemData.GetU8(168 + 76), 0x5A) << "the stored equipment is set to its default";
  scene.Term();
}

TEST_F(SceneStartMenuTest, ATitleLeftAloneFor1800FramesGoesBackToTheOpening) {
  struct Case {
    const char* name;
    bool scripted;    // the test writes the title's answer every frame
    int resetAt;      // the title reports -2 in this frame of the title (none when negative)
    int leavesAfter;  // frames of the title until the menu leaves
  } cases[] = {
      {"untouched", true, -1, 1800},
      {"touched in frame 1001", true, 1001, 2800},
      // The fixture's title file holds no layouts: nothing can be chosen, and the opening comes
      // back all the same.
      {"a title screen that cannot set itself up", false, -1, 1800},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CSceneStartMenu scene;
    scene.Init();
    ASSERT_TRUE(ToTitle(scene));
    CUIDTitle* title = scene.GetTitle();
    ASSERT_NE(title, nullptr);
    int frames = 0;
    while (scene.GetMenuState() == 1 && frames < 4000) {
      ++frames;
      if (c.scripted) title->mChoice = frames == c.resetAt ? TITLE_IDLE_RESET : TITLE_NONE;
      Frame(scene);
    }
    EXPECT_EQ(frames, c.leavesAfter);
    EXPECT_EQ(title->mLeaving, 1);
    EXPECT_EQ(RunToResult(scene), 3) << "to the opening";
    scene.Term();
  }
}

TEST_F(SceneStartMenuTest, NewGameAndLoadChooseTheNextScene) {
  struct Case {
    const char* name;
    int32_t entry;
    uint32_t progress;  // the first progress word
    int result;
    int32_t returnCode;  // of the mission select
  } cases[] = {
      {"new game", TITLE_NEW_GAME, 0, 1, -1},
      {"new game once the mission select is open", TITLE_NEW_GAME, 0x100, 4, 1},
      {"load", TITLE_LOAD, 0x100, 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CSceneStartMenu scene;
    scene.Init();
    gSystemData.SetI32(SYSTEM_DATA_FLAGS, static_cast<int32_t>(c.progress));
    gMisSelectReturnCode = -1;
    ASSERT_TRUE(ToTitle(scene));
    CUIDTitle* title = scene.GetTitle();
    ASSERT_NE(title, nullptr);
    title->mChoice = c.entry;
    title->mCharacter = 3;  // the rival, as the character question leaves it
    gSystemData.SetI32(SYSTEM_DATA_PLAY_FRAMES, 999);
    EXPECT_EQ(RunToResult(scene), c.result);
    EXPECT_EQ(gMisSelectReturnCode, c.returnCode);
    if (c.entry == TITLE_NEW_GAME) {
      EXPECT_EQ(gSystemData.GetU8(SYSTEM_DATA_CHARACTER), 3) << "the title's character";
      EXPECT_EQ(gSystemData.GetI32(SYSTEM_DATA_PLAY_FRAMES), 0);
      EXPECT_EQ(gSystemData.GetI32(SYSTEM_DATA_MISSION_NO), 1);
    }
    scene.Term();
  }
}

TEST_F(SceneStartMenuTest, TheQuitPromptStartsOnNoAndOnlyYesEndsTheProgram) {
  struct Case {
    const char* name;
    std::vector<Press> presses;
    bool quits;
    std::vector<int> sounds;  // system sound effects
  } cases[] = {
      {"decide at once: No", {DECIDE}, false, {4}},
      {"cancel", {CANCEL}, false, {4}},
      {"right, then decide: Yes", {RIGHT, DECIDE}, true, {2, 4}},
      {"right, left, decide: No again", {RIGHT, LEFT, DECIDE}, false, {2, 2, 4}},
      {"right, then cancel", {RIGHT, CANCEL}, false, {2, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CSceneStartMenu scene;
    scene.Init();
    ASSERT_TRUE(ToTitle(scene));
    CUIDTitle* title = scene.GetTitle();
    ASSERT_NE(title, nullptr);
    gQuitPromptCursor = 1;
    title->mChoice = TITLE_QUIT;
    for (int frame = 0; frame < 60 && !(gQuitPromptStep == QUIT_PROMPT_ASK && gFadeControl.IsEnd() != 0); ++frame) {
      Frame(scene);
    }
    ASSERT_EQ(gQuitPromptStep, QUIT_PROMPT_ASK);
    EXPECT_EQ(gQuitPromptCursor, 0) << "on \"No\"";
    EXPECT_EQ(title->mInputOn, 0);
    env_.TakeSoundNumbers();
    StepWatch watch;
    bool quit = false;
    try {
      for (Press press : c.presses) Push(scene, press);
      for (int frame = 0; frame < 3; ++frame) Frame(scene);
    } catch (const DestroyRequested&) {
      quit = true;
    }
    EXPECT_EQ(quit, c.quits);
    EXPECT_EQ(env_.TakeSoundNumbers(), c.sounds);
    if (!c.quits) {
      EXPECT_EQ(scene.GetStep(), 2) << "back on the title";
      EXPECT_EQ(title->mInputOn, 1);
      EXPECT_EQ(title->mChoice, TITLE_NONE) << "the title took the start menu's reset";
      EXPECT_TRUE(watch.Saw("CCriAdxStream::Play(33)")) << "the title music again";
    }
    scene.Term();
  }
}

// The front end on its real screens, from layout files made for the test: the title, the
// options opened and closed from it, then continue into the mission select, whose screen opens.
class FrontEndSmokeTest : public test::MenuFixture {
 protected:
  // Layouts (model and texture chunks, in either order, and a motion after the animated ones),
  // then, at `messageChunk`, a message text.
  static std::vector<uint8_t> Layouts(const std::vector<int>& parts, bool textureFirst, const std::vector<int>& motionAfter = {},
                                      int messageChunk = -1) {
    std::vector<std::vector<uint8_t>> chunks;
    for (size_t i = 0; i < parts.size(); ++i) {
      const bool animated = std::find(motionAfter.begin(), motionAfter.end(), static_cast<int>(i)) != motionAfter.end();
      std::vector<uint8_t> model = formats::LayoutModel(animated ? 2 : 1, parts[i]);
      std::vector<uint8_t> texture = formats::SolidTexturePackage(1, 0x80808080);
      chunks.push_back(textureFirst ? texture : model);
      chunks.push_back(textureFirst ? model : texture);
      if (animated) chunks.push_back(formats::PackageOfItems({formats::LayoutMotion(20.0f)}));
    }
    if (messageChunk >= 0) {
      chunks.resize(messageChunk);
      const std::string text = formats::WriteMessageFile({{20001, {"m"}}});
      chunks.emplace_back(text.begin(), text.end());
    }
    return formats::PackageOfItems(chunks);
  }
  void SetUp() override {
    // A save in slot 0: continue loads it and goes on to the mission select.
    formats::SaveImageWriter image;
    std::vector<uint8_t> header(56, 0);
    header[0] = 1;
    header[2] = 0x01;
    header[3] = 0x01;
    header[12] = 1;
    image.SetSlot(0, header, std::vector<uint8_t>(1800, 0));
    install_.WriteFile("save0.sav", image.Build());
    Install({{900, 9900, Layouts({1, 4, 2, 7, 1, 1, 4, 1, 1}, true, {4, 5})},
             {430, 9430, Layouts({4, 27, 4, 16}, true)},
             {7008, 9008, Layouts(test::MemoryCardLayoutParts(), false, {}, 18)},
             {5000, 9500, Layouts(test::MisSelectLayoutParts(), false, {}, 22)},
             {5001, 9501, Layouts({1}, false)},
             {-1, 221, test::MessagePackage(2, 12100)}});
    // The option messages and the mission texts are those of language index 1 (file 221).
    gConfigData = CConfigData();
    gConfigData.languageIndex = 1;
    fake::Menus() = fake::MenuScreens{};
  }
  void TearDown() override {
    fake::Menus() = fake::MenuScreens{};
    MenuFixture::TearDown();
  }
  void Step(CSceneStartMenu& scene, int* result) {
    pad_.Frame();
    Frame([&] { *result = scene.Update(); }, false);
  }
  void Push(CSceneStartMenu& scene, int button, uint32_t hat, int* result) {
    if (button >= 0) pad_.Button(button, true);
    pad_.Hat(hat);
    Step(scene, result);
    pad_.Release();
    for (int i = 0; i < 8; ++i) Step(scene, result);
  }

  rigs::ScriptedPad pad_;
};

TEST_F(FrontEndSmokeTest, TitleOptionsAndContinueReachTheMissionSelectOnTheRealScreens) {
  AssertRecorder asserts;
  constexpr uint32_t kRest = host::CONTROLLER_HAT_CENTRED;
  int result = 0;
  CSceneStartMenu scene;
  scene.Init();
  for (int i = 0; i < 300 && !(scene.GetTitle() != nullptr && scene.GetStep() == 2 && gFadeControl.IsEnd() != 0); ++i) Step(scene, &result);
  CUIDTitle* title = scene.GetTitle();
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->mStep[0], 1) << "the title set itself up";
  Push(scene, -1, 9000, &result);
  Push(scene, -1, 9000, &result);
  Push(scene, kDecideButton, kRest, &result);
  for (int i = 0; i < 200 && scene.GetSubState() != 2; ++i) Step(scene, &result);
  ASSERT_EQ(scene.GetSubState(), 2) << "the options";
  for (int i = 0; i < 200 && fake::Menus().options.empty(); ++i) {
    Step(scene, &result);
    fake::ScanOptions();
  }
  for (int i = 0; i < 60; ++i) Step(scene, &result);
  ASSERT_EQ(fake::Menus().options, std::vector<std::string>{"list"});
  EXPECT_EQ(fake::Menus().lastOption->mStep[0], 1) << "the option list set itself up";
  Push(scene, kCancelButton, kRest, &result);
  Push(scene, kDecideButton, kRest, &result);
  for (int i = 0; i < 300 && scene.GetSubState() == 2; ++i) Step(scene, &result);
  ASSERT_NE(scene.GetSubState(), 2) << "the options closed";
  for (int i = 0; i < 30; ++i) Step(scene, &result);
  EXPECT_EQ(title->mCursor, TITLE_OPTIONS) << "back on the main menu, the cursor kept";
  Push(scene, -1, 27000, &result);
  Push(scene, kDecideButton, kRest, &result);
  for (int i = 0; i < 300 && result == 0; ++i) Step(scene, &result);
  EXPECT_EQ(result, 2) << "continue: the mission select";
  scene.Term();
  // The scene root ends the works of a scene before it starts the next.
  test::ScreenEnv::EndAllWorks();

  // Continue loads a save first (the mission-select scene on its load page), then the scene root
  // opens the mission-select scene again on the whole menu.
  CSceneMisSelect load;
  load.Init();
  int next = 0;
  for (int i = 0; i < 1500 && next == 0; ++i) Frame([&] { next = load.Update(); }, false);
  EXPECT_EQ(next, 3) << "the save loaded";
  load.Term();
  test::ScreenEnv::EndAllWorks();
  CSceneMisSelect select;
  select.Init();
  CUIDMisSelect* screen = nullptr;
  for (int i = 0; i < 1500 && (screen == nullptr || !screen->IsOpened()); ++i) {
    Frame([&] { select.Update(); }, false);
    screen = nullptr;
    for (CWork* work = gWorkMove.GetHead(UID_WORK_LIST); work != nullptr; work = work->GetNext()) {
      if (auto* found = dynamic_cast<CUIDMisSelect*>(work)) screen = found;
    }
  }
  EXPECT_EQ(fake::MisSelectMenus().Names(), (std::vector<std::string>{"memoryCard", "misSelect"})) << "the save loaded first";
  ASSERT_NE(screen, nullptr);
  EXPECT_TRUE(screen->IsOpened());
  EXPECT_EQ(screen->GetResult(), 0) << "the screen set itself up and waits for the player";
  for (const char* source : {"game/CSceneStartMenu", "game/COption", "game/CMisSelect", "game/CUIDTitle", "game/CUIDOption",
                             "game/CUIDMemoryCard", "game/CUIDMisSelect"}) {
    EXPECT_FALSE(asserts.From(source)) << source;
  }
  for (const AssertReport& report : asserts.reports) {
    if (report.file.rfind("game/", 0) == 0) ADD_FAILURE() << "reported: " << report.file << ":" << report.line;
  }
  select.Term();
}

// The rival chosen on the real title: the start menu takes the title's character before it gives
// the new game its stored equipment, so the rival starts with the rival's weapons, and the
// title's answers to the questions stay in the game-wide data.
TEST_F(FrontEndSmokeTest, ARivalChosenOnTheTitleStartsWithTheRivalsEquipment) {
  constexpr uint32_t kRest = host::CONTROLLER_HAT_CENTRED;
  int result = 0;
  CSceneStartMenu scene;
  scene.Init();
  // The rival is unlocked, the first mode is not; no save was made since the start.
  gSystemData.SetI32(SYSTEM_DATA_FLAGS, 1 << 12);
  gSystemData.SetI32(SYSTEM_DATA_SAVED, 0);
  for (int i = 0; i < 300 && !(scene.GetTitle() != nullptr && scene.GetStep() == 2 && gFadeControl.IsEnd() != 0); ++i) Step(scene, &result);
  CUIDTitle* title = scene.GetTitle();
  ASSERT_NE(title, nullptr);
  ASSERT_EQ(title->mCursor, TITLE_NEW_GAME);
  Push(scene, kDecideButton, kRest, &result);  // new game: the character choice
  Push(scene, -1, 9000, &result);              // over to the rival
  Push(scene, kDecideButton, kRest, &result);  // the rival: straight on to the variant question
  Push(scene, kDecideButton, kRest, &result);  // the last question: the new game starts
  for (int i = 0; i < 300 && result == 0; ++i) Step(scene, &result);
  EXPECT_EQ(result, 1) << "the first mission";
  EXPECT_EQ(gSystemData.GetU8(SYSTEM_DATA_CHARACTER), 3);
  EXPECT_EQ(gSystemData.GetU8(SYSTEM_DATA_HELP), 0) << "the rival plays without the earned-items help";
  EXPECT_EQ(gSystemData.GetU8(SYSTEM_DATA_DIFFICULTY), 1);
  EXPECT_EQ(gSystemData.GetU8(SYSTEM_DATA_ORB_MODE), 0);
  const uint8_t rivalWeapons[5] = {11, 12, 13, 255, 255};
  for (int slot = 0; slot < 5; ++slot) {
    EXPECT_EQ(gSystemData.GetU8(168 + EQUIP_OFS_WEAPON_ID + slot), rivalWeapons[slot]) << "slot " << slot;
  }
  scene.Term();
}

}  // namespace
