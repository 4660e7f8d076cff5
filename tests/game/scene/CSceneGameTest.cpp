#include "game/scene/CSceneGame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "rigs/FakeRoom.h"
#include "game/player/CLockOnTarget.h"
#include "game/player/CPlayer.h"
#include "high/work/CWork.h"
#include "rigs/ScriptedPad.h"
#include "rigs/PlatformReset.h"
#include "rigs/FakePlayer.h"
#include "game/core/CAppli.h"
#include "game/core/CLoadCtrl.h"
#include "game/core/GameMain.h"
#include "game/scene/CSceneFactoryApp.h"
#include "game/core/CSystemData.h"
#include "game/core/GameFileId.h"
#include "game/core/GameTables.h"
#include "game/scene/CSceneGameMain.h"
#include "high/work/CLoad.h"
#include "high/text/CMessageMgr.h"
#include "high/screen/CScrEfcMgr.h"
#include "low/KernelCConfigData.h"
#include "tests/support/AssertRecorder.h"
#include "formats/EventScriptWriter.h"
#include "tests/support/RoomFixture.h"
#include "tests/support/ScreenEnv.h"
#include "tests/support/StepRecorder.h"
#include "tests/support/SystemDataGuard.h"
#include "rigs/TempInstall.h"
#include "win32/WinAfs.h"
#include "win32/WinDebugLog.h"

namespace {

using formats::EventScriptWriter;

constexpr int kMission = 4;
// Where the equipment record lies in the system data, and its costume byte.
constexpr int kEquipInSystemData = 168;
constexpr int kEquipCostume = 76;
constexpr int kEquipHpMax = 80;  // f32: a new player's vitality and its maximum
constexpr int kEquipStyle = 88;  // i32
// The character, weapon and style sound banks are files 173 to 217; a mission card's text file.
constexpr int kFirstSoundFile = 173;
constexpr int kLastSoundFile = 217;
constexpr int kCardFile = 1569;

// An in-mission scene that ends with a given result in its first frame.
class ScriptedScene : public CScene {
 public:
  void Init() override {}
  void Term() override {}
  int Update() override { return result; }
  void Draw() override {}
  int result = 0;
};

// Makes the in-mission scenes: each gives the scripted result; the ids asked for are kept.
class ScriptedFactory : public ISceneFactory {
 public:
  CScene* Create(CHeapFrame* frame, int sceneId) override {
    made.push_back(sceneId);
    auto* scene = static_cast<ScriptedScene*>(NewScene<ScriptedScene>(frame));
    if (scene != nullptr) scene->result = result;
    return scene;
  }
  std::vector<int> made;
  int result = 0;
};

// The mission's event file: the mission script starts with `first` (a transition line).
std::vector<uint8_t> EventFile(uint8_t first, std::initializer_list<int32_t> params) {
  EventScriptWriter mission;
  mission.Line(first, params).Line(1);
  return EventScriptWriter::File({mission.Bytes()});
}

// A mission scene on a game pack that holds the mission's event file; the in-mission scenes are
// scripted.
class MissionRig {
 public:
  // With `rooms` the in-mission scenes are the game's own; without, they are scripted.
  explicit MissionRig(std::vector<uint8_t> eventFile = EventFile(3, {100, 0}),
                      const std::vector<formats::RoomFiles>& rooms = {}) {
    GameTablesReset();
    WinDebugLogClear();
    WinAfsReset();
    gSystemData.SetI32(SYSTEM_DATA_MISSION_NO, kMission);
    gSystemData.SetU8(SYSTEM_DATA_CHARACTER, 0);
    gSystemData.SetU8(SYSTEM_DATA_MIS_SELECT_FLAG_A, 0);
    gSystemData.SetU8(SYSTEM_DATA_MIS_SELECT_FLAG_B, 0);
    // The player's vitality comes from the equipment record: without it a player dies at once.
    gSystemData.SetI32(kEquipInSystemData + kEquipHpMax, std::bit_cast<int32_t>(1000.0f));
    // The installation's logical map names other files (the mission cards' texts) by numbers from
    // 200 on, as the game's does: the sound banks are not found through it.
    std::string tables = "[file-ids]\n";
    for (int number = 200; number <= 221; ++number) {
      tables += std::to_string(number) + " row";
      for (int language = 0; language < 11; ++language) tables += " 0:" + std::to_string(kCardFile);
      tables += "\n";
    }
    install.WriteText("data2/gametables.txt", tables);
    // Every file up to the last message file is there (empty unless given); the sound banks and the
    // card at their numbers.
    std::vector<std::pair<int, std::vector<uint8_t>>> files = {
        {SCENE_GAME_EVENT_FILE + kMission, std::move(eventFile)}, {12003, {}}, {kCardFile, std::vector<uint8_t>(16, 1)}};
    for (int number = kFirstSoundFile; number <= kLastSoundFile; ++number) files.emplace_back(number, std::vector<uint8_t>(16, 2));
    test::WriteGamePack(install, rooms, files);
    AfsInit();
    gLoadCtrl.Init();
    gScrEfcMgr.Init();
    scene->Init();
    if (rooms.empty()) scene->GetSceneMgr().SetFactory(&factory);
  }
  ~MissionRig() {
    test::EndRoomLeftPlaying();
    scene->GetSceneMgr().Release();  // a room still playing ends with the rig
    scene->Term();
    gSceneGameRestart = 0;
    gSceneGameRetry = 0;
    gLoadCtrl.ReleaseAll();
    gLoadCtrl.ReleasePlayerHeap();
    gLoad.Init();
    gLoadCtrl.Init();  // records still waiting for the queue let their memory go
    gScrEfcMgr.Init();
    gMessageMgr.Exit();
    WinAfsReset();
    GameTablesReset();
  }
  MissionRig(const MissionRig&) = delete;
  MissionRig& operator=(const MissionRig&) = delete;

  // The application's frame around the mission scene: the loads, the scene, the post-effect pass,
  // the fade, then the vertical blank.
  int Frame() {
    AfsUpdate();
    gLoadCtrl.Update();
    const int result = scene->Update();
    test::EndAppliFrame();
    return result;
  }
  // Frames until the scene runs the in-mission chain (or ends).
  bool RunToChain() {
    for (int i = 0; i < 200 && scene->GetStep() != 8 && scene->GetStep() != SCENE_GAME_FINISHED; ++i) Frame();
    return scene->GetStep() == 8;
  }

  test::ScreenEnv env;
  rigs::TempInstall install;
  rigs::FakePlayerClassScope playerClass{0};
  ScriptedFactory factory;
  std::unique_ptr<CSceneGame> scene = std::make_unique<CSceneGame>();
};

// The file numbers of the records of a load kind that were asked for (by record index).
int FileOf(int kind, int type) {
  const SLoadOne* record = gLoadCtrl.GetLoadOne(kind, type);
  return record != nullptr && record->state != LD_STATE_FREE && record->desc != nullptr ? record->desc->fileNo : -1;
}

std::vector<int> GeneralFiles() {
  std::vector<int> files;
  for (int type = 0; type < 128; ++type) {
    if (const int file = FileOf(LD_KIND_GENERAL, type); file >= 0) files.push_back(file);
  }
  return files;
}

// A logical file's number in the current language; -1 where the language has none.
int Mapped(int logical) {
  const SFileDesc* desc = GetFileIdDesc(logical, LANGUAGE_CURRENT);
  return desc != nullptr ? desc->fileNo : -1;
}

bool Contains(const std::vector<int>& files, int file) { return std::find(files.begin(), files.end(), file) != files.end(); }

TEST(CSceneGame, ANewMissionLoadsItsStayFilesThePlayersBankAndTheEventScript) {
  struct Case {
    const char* name;
    int language;
    int messageFile;
    uint8_t character;
    uint8_t costume;
    int playerBank;
  } cases[] = {
      {"type 0", 0, 220, 0, 0, 173},
      {"type 1, language 6", 6, 226, 1, 0, 174},
      {"type 3", 7, 12000, 3, 0, 176},
      {"type 3 in costume 3", 10, 12003, 3, 3, 178},
      {"type 3 in costume 4", 0, 220, 3, 4, 178},
  };
  const int8_t language = gConfigData.languageIndex;
  for (const Case& c : cases) {
    gConfigData.languageIndex = static_cast<int8_t>(c.language);
    MissionRig rig;
    gSystemData.SetU8(SYSTEM_DATA_CHARACTER, c.character);
    gSystemData.SetU8(kEquipInSystemData + kEquipCostume, c.costume);
    rig.Frame();  // the preparation
    rig.Frame();  // the stay files and the player's data
    EXPECT_EQ(FileOf(LD_KIND_STAY, 0), 172) << c.name;
    EXPECT_EQ(FileOf(LD_KIND_STAY, 1), c.messageFile) << c.name;
    const std::pair<int, int> logical[] = {{2, 920}, {3, 100}, {4, 899}, {5, 420}};
    for (const auto& [slot, file] : logical) {
      EXPECT_EQ(FileOf(LD_KIND_STAY, slot), Mapped(file)) << c.name << " slot " << slot;
    }
    EXPECT_NE(FileOf(LD_KIND_COMMON, 0), -1) << c.name;
    EXPECT_TRUE(Contains(GeneralFiles(), c.playerBank)) << c.name;
    EXPECT_NE(FileOf(LD_KIND_PLAYER, c.character), -1) << c.name << ": the character's main file";
    ASSERT_TRUE(rig.RunToChain()) << c.name;
    EXPECT_TRUE(Contains(GeneralFiles(), SCENE_GAME_EVENT_FILE + kMission)) << c.name;
    gSystemData.SetU8(kEquipInSystemData + kEquipCostume, 0);
  }
  gConfigData.languageIndex = language;
}

// The character's bank, then the style's and the four weapons' banks, each the file of its own
// number, in every language: the weapons' variants for the style kind (melee slots with style 0,
// gun slots with style 1; every slot for the rival in costume 3), an empty second melee slot of
// character type 0 taken as weapon 1.
TEST(CSceneGame, TheSoundBanksAreTheFilesOfTheirOwnNumbersInEveryLanguage) {
  struct Case {
    const char* name;
    int language;
    uint8_t character;
    uint8_t costume;
    int32_t style;
    int8_t weapons[4];
    std::set<int> files;
  } cases[] = {
      {"type 0, style 0", 0, 0, 0, 0, {0, 2, 5, 6}, {173, 209, 194, 196, 184, 185}},
      {"type 0, style 1, language 6", 6, 0, 0, 1, {0, -1, 7, 9}, {173, 210, 179, 180, 201, 203}},
      {"type 3 in costume 3, style 6, language 9", 9, 3, 3, 6, {11, 14, 5, 6}, {178, 217, 205, 208, 199, 200}},
  };
  const int8_t language = gConfigData.languageIndex;
  for (const Case& c : cases) {
    gConfigData.languageIndex = static_cast<int8_t>(c.language);
    test::SystemDataGuard systemData;
    MissionRig rig;
    gSystemData.SetU8(SYSTEM_DATA_CHARACTER, c.character);
    gSystemData.SetU8(kEquipInSystemData + kEquipCostume, c.costume);
    gSystemData.SetI32(kEquipInSystemData + kEquipStyle, c.style);
    for (int slot = 0; slot < 4; ++slot) gSystemData.SetU8(kEquipInSystemData + slot, static_cast<uint8_t>(c.weapons[slot]));
    std::set<int> banks;
    for (int i = 0; i < 200 && rig.scene->GetStep() != 8; ++i) {
      rig.Frame();
      for (int file : GeneralFiles()) {
        if (file < SCENE_GAME_EVENT_FILE || file == kCardFile) banks.insert(file);
      }
    }
    EXPECT_EQ(rig.scene->GetStep(), 8) << c.name;
    EXPECT_EQ(banks, c.files) << c.name;
  }
  gConfigData.languageIndex = language;
}

TEST(CSceneGame, ARestartKeepsTheStayFilesAndLoadsThePlayerAgain) {
  gSceneGameRestart = 1;
  MissionRig rig;
  rig.Frame();
  EXPECT_EQ(gSceneGameRestart, 0);
  rig.Frame();
  EXPECT_EQ(FileOf(LD_KIND_STAY, 3), -1) << "no stay loads";
  EXPECT_EQ(FileOf(LD_KIND_COMMON, 0), -1);
  EXPECT_NE(FileOf(LD_KIND_PLAYER, 0), -1) << "the character's main file";
  EXPECT_TRUE(rig.RunToChain());
}

// A run may end between the continue dialog's "retry" (which asks for a restart and a retry) and the
// mission scene that reads them: the next start of the program loads its stay files and starts
// the mission from its script.
TEST(CSceneGame, ANewStartOfTheProgramHasNoRestartOrRetryPending) {
  gSceneGameRestart = 1;
  gSceneGameRetry = 1;
  GameInitStatics();
  MissionRig rig;
  rig.Frame();
  rig.Frame();
  EXPECT_NE(FileOf(LD_KIND_STAY, 3), -1) << "the head-up display's stay file";
  ASSERT_TRUE(rig.RunToChain());
  EXPECT_EQ(rig.scene->GetSceneMgr().GetRequest(), SCENE_GAMEMAIN) << "the script's first room, not the retry's mission start";
}

TEST(CSceneGame, TheEventScriptChoosesTheFirstInMissionScene) {
  struct Case {
    const char* name;
    std::vector<uint8_t> file;
    bool choice;  // both mission-select choice flags set
    uint8_t retry;
    int request;
  } cases[] = {
      {"a room", EventFile(3, {100, 0}), false, 0, SCENE_GAMEMAIN},
      {"a cutscene", EventFile(2, {21}), false, 0, SCENE_DEMO},
      {"the mission start", EventFile(4, {0}), false, 0, SCENE_MISSTART},
      {"the result", EventFile(5, {}), false, 0, SCENE_RESULT},
      {"the chosen cutscene", EventFile(3, {100, 0}), true, 0, SCENE_DEMO},
      {"a retry", EventFile(3, {100, 0}), false, 1, SCENE_MISSTART},
  };
  for (Case& c : cases) {
    gSceneGameRetry = c.retry;
    MissionRig rig(std::move(c.file));
    gSystemData.SetU8(SYSTEM_DATA_MIS_SELECT_FLAG_A, c.choice ? 1 : 0);
    gSystemData.SetU8(SYSTEM_DATA_MIS_SELECT_FLAG_B, c.choice ? 1 : 0);
    gSystemData.SetI16(SYSTEM_DATA_MIS_SELECT_ROOM, 33);
    ASSERT_TRUE(rig.RunToChain()) << c.name;
    EXPECT_EQ(rig.scene->GetSceneMgr().GetRequest(), c.request) << c.name;
    EXPECT_EQ(gSceneGameRetry, 0) << c.name;
    if (c.choice) {
      EXPECT_EQ(rig.scene->GetEventMission().GetNextNo(), 33) << c.name;
    }
    if (c.retry != 0) {
      EXPECT_EQ(rig.scene->GetEventMission().GetNextNo(), -1) << c.name << ": no secret mission";
    }
  }
}

TEST(CSceneGame, TheInMissionCodeBecomesTheMissionResult) {
  struct Case {
    int scene;      // the in-mission scene that ends
    int result;     // its result, which the in-mission table turns into the code
    int code;
    int mission;    // the mission scene's result
    uint8_t restart;
    uint8_t retry;
  } cases[] = {
      {SCENE_GAMEMAIN, 1, 1, 4, 0, 0}, {SCENE_RESULT, 1, 2, 1, 1, 0}, {SCENE_GAMEMAIN, 8, 3, 2, 0, 0},
      {SCENE_GAMEMAIN, 6, 4, 5, 0, 0}, {SCENE_GAMEMAIN, 7, 5, 6, 1, 1}, {SCENE_GAMEMAIN, -1, -1, -1, 0, 0},
  };
  for (const Case& c : cases) {
    MissionRig rig;
    ASSERT_TRUE(rig.RunToChain()) << c.code;
    rig.scene->GetSceneMgr().SetRequest(c.scene);
    // A frame of the chain while the scene goes on runs the loader and the music.
    rig.factory.result = 0;
    {
      StepRecorder steps;
      EXPECT_EQ(rig.Frame(), 0);
      EXPECT_EQ(std::count(steps.steps.begin(), steps.steps.end(), "CGameLoader::Update"), 1) << c.code;
      EXPECT_EQ(std::count(steps.steps.begin(), steps.steps.end(), "CGameBgmMgr::Update"), 1) << c.code;
    }
    rig.scene->GetSceneMgr().SetRequest(c.scene);
    rig.factory.result = c.result;
    StepRecorder steps;
    EXPECT_EQ(rig.Frame(), c.mission) << c.code;
    EXPECT_EQ(std::count(steps.steps.begin(), steps.steps.end(), "CGameLoader::Update"), 0) << c.code;
    EXPECT_EQ(std::count(steps.steps.begin(), steps.steps.end(), "CGameBgmMgr::Update"), 0) << c.code;
    EXPECT_EQ(rig.scene->GetSceneMgr().GetScene(), nullptr) << c.code << ": the in-mission scene is released";
    EXPECT_EQ(gSceneGameRestart, c.restart) << c.code;
    EXPECT_EQ(gSceneGameRetry, c.retry) << c.code;
    EXPECT_EQ(rig.Frame(), c.mission) << c.code << ": the result stays";
  }
}

TEST(CSceneGame, AnEventFileWithoutAScriptEndsTheMissionTowardTheMissionSelect) {
  MissionRig rig(std::vector<uint8_t>(8, 0));
  AssertRecorder asserts;
  gMisSelectReturnCode = 0;
  EXPECT_FALSE(rig.RunToChain());
  EXPECT_EQ(rig.Frame(), SCENE_GAME_MISSION_SELECT);
  EXPECT_EQ(gMisSelectReturnCode, 2) << "as a story mission quit";
  EXPECT_NE(WinDebugLogText().find("mission 4: the event file 242 holds no script"), std::string::npos);
  EXPECT_TRUE(rig.factory.made.empty());
  EXPECT_FALSE(gAppli.GetNowLoading().IsActive()) << "the loading banner ends with the mission it was shown for";
  gMisSelectReturnCode = 0;
}

TEST(CSceneGame, TermKeepsTheStayFilesOnlyForARestart) {
  for (const uint8_t restart : {0, 1}) {
    auto rig = std::make_unique<MissionRig>();
    ASSERT_TRUE(rig->RunToChain()) << int{restart};
    gSceneGameRestart = restart;
    rig->scene->Term();
    EXPECT_EQ(FileOf(LD_KIND_STAY, 3) != -1, restart == 1) << int{restart};
    EXPECT_EQ(FileOf(LD_KIND_COMMON, 0) != -1, restart == 1) << int{restart};
    EXPECT_EQ(FileOf(LD_KIND_STAY, 1) != -1, restart == 1) << int{restart} << ": the message file";
    EXPECT_EQ(gAppli.mpGameW, nullptr);
    rig->scene->Init();  // for the rig's own Term
  }
}

// ---- A mission from its start into its first room and through a door into the second ----
std::vector<std::string> GameMainStates() {
  std::vector<std::string> states;
  const std::string& text = WinDebugLogText();
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find("\r\n", start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    if (line.rfind("GAME_MAIN_", 0) == 0) states.push_back(line);
    start = end + 2;
  }
  return states;
}

// Room 100 with a door at the origin into room 101; the player starts at (400, 0, 400).
std::vector<formats::RoomFiles> TwoRooms() {
  formats::RoomFiles first;
  first.room = 100;
  first.lights = formats::LightBlock({0});
  first.startPositions = formats::StartPositionBlock({{0, 400.0f, 0.0f, 400.0f, 0.0f}});
  // A door of the kind that opens by walking in: room 101, its start position 1, fading to black.
  first.doorText = "# DOOR 0 Type BtnOff BoxIn 1 -50 -50 50 -50 50 50 -50 50 0 300 NextRoom 101 NextPosId 1 "
                   "FadeType 0 # END";
  formats::RoomFiles second;
  second.room = 101;
  second.startPositions = formats::StartPositionBlock({{0, 0.0f, 0.0f, 0.0f, 0.0f}, {0, -300.0f, 0.0f, 60.0f, 90.0f}});
  return {first, second};
}

TEST(CSceneGame, AFixtureMissionRunsIntoItsFirstRoomAndThroughADoorIntoTheSecond) {
  MissionRig rig(EventFile(3, {100, 0}), TwoRooms());
  const auto room = [&rig]() { return static_cast<CSceneGameMain*>(rig.scene->GetSceneMgr().GetScene()); };
  const auto runUntil = [&rig, &room](int number, int state) {
    for (int i = 0; i < 600; ++i) {
      if (room() != nullptr && room()->GetRoomNo() == number && room()->GetState() == state) return true;
      EXPECT_EQ(rig.Frame(), 0);
    }
    return false;
  };
  ASSERT_TRUE(runUntil(100, GAME_MAIN_MAIN));
  EXPECT_EQ(GetGameContext(), &room()->GetMediator());
  CPlayer* player = room()->GetMediator().mpPlayer[PL_MAIN];
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(player->mPos.x, 400.0f);
  EXPECT_EQ(player->mDamageResult.hp, 1000.0f) << "the vitality of the equipment record";
  for (int i = 0; i < 5; ++i) rig.Frame();
  EXPECT_EQ(room()->GetState(), GAME_MAIN_MAIN) << "away from the door";
  player->mPos = FVECTOR{0.0f, 10.0f, 0.0f, 1.0f};
  ASSERT_TRUE(runUntil(101, GAME_MAIN_MAIN));
  player = room()->GetMediator().mpPlayer[PL_MAIN];
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(player->mPos.x, -300.0f) << "at the door's start position";
  EXPECT_EQ(GetGameContext(), &room()->GetMediator());
  EXPECT_EQ(GameMainStates(), (std::vector<std::string>{"GAME_MAIN_INIT", "GAME_MAIN_MAIN", "GAME_MAIN_DOOR",
                                                         "GAME_MAIN_DELETE", "GAME_MAIN_END", "GAME_MAIN_INIT",
                                                         "GAME_MAIN_MAIN"}));
}

// An enemy of the room that the player can lock on to: a work in the game's memory that registers
// its lock-on record every frame it runs.
class LockOnWork : public rigs::Actor {
 public:
  explicit LockOnWork(float x, float z) {
    Vu0UnitMatrix(&matrix);
    matrix.m[3][0] = mPos.x = x;
    matrix.m[3][2] = mPos.z = z;
    record.Init();
    record.mpOwner = this;
    record.mpMatrix = &matrix;
  }
  void Move() override { CLockOnTarget::RegisterTarget(&record); }

  FMATRIX matrix;
  CLockOnTarget record;
};
constexpr int kEnemyWorkList = 6;  // moved after the player's list

TEST(CSceneGame, LockOnTargetsNeverOutliveTheirWorksInARoomOrAcrossADoor) {
  rigs::ResetPlatform();  // no movie left open by an earlier test: it would keep the pad to START
  MissionRig rig(EventFile(3, {100, 0}), TwoRooms());
  rigs::ScriptedPad pad;
  const auto room = [&rig]() { return static_cast<CSceneGameMain*>(rig.scene->GetSceneMgr().GetScene()); };
  const auto frame = [&]() {
    pad.Frame();
    EXPECT_EQ(rig.Frame(), 0);
  };
  const auto runUntil = [&](int number, int state) {
    for (int i = 0; i < 600; ++i) {
      if (room() != nullptr && room()->GetRoomNo() == number && room()->GetState() == state) return true;
      frame();
    }
    return false;
  };
  ASSERT_TRUE(runUntil(100, GAME_MAIN_MAIN));
  LockOnWork* near = CWork::Create<LockOnWork>(kEnemyWorkList, 0, 400.0f, 600.0f);
  LockOnWork* middle = CWork::Create<LockOnWork>(kEnemyWorkList, 0, 400.0f, 700.0f);
  LockOnWork* far = CWork::Create<LockOnWork>(kEnemyWorkList, 0, 400.0f, 800.0f);
  ASSERT_NE(near, nullptr);
  ASSERT_NE(middle, nullptr);
  ASSERT_NE(far, nullptr);
  const CLockOnTarget* const records[] = {&near->record, &middle->record, &far->record};
  pad.Button(5, true);  // R1: the gun stance keeps the candidates' order
  for (int i = 0; i < 5; ++i) frame();
  CPlayer* player = room()->GetMediator().mpPlayer[PL_MAIN];
  ASSERT_NE(player, nullptr);
  ASSERT_EQ(player->mGunStance, 1);
  ASSERT_EQ(CLockOnTarget::GetNum(PL_MAIN), 3);

  // Two killed in one frame leave the candidates in the next, before their works are freed.
  near->RequestKill();
  middle->RequestKill();
  frame();
  EXPECT_FALSE(CLockOnTarget::Contains(PL_MAIN, records[0]));
  EXPECT_FALSE(CLockOnTarget::Contains(PL_MAIN, records[1]));
  EXPECT_EQ(CLockOnTarget::GetNum(PL_MAIN), 1);
  for (int i = 0; i < 5; ++i) frame();
  EXPECT_EQ(CLockOnTarget::GetNum(PL_MAIN), 1);
  EXPECT_TRUE(CLockOnTarget::Contains(PL_MAIN, records[2]));

  // Through the door: the room's last target goes with the room.
  pad.Button(5, false);
  player->mPos = FVECTOR{0.0f, 10.0f, 0.0f, 1.0f};
  ASSERT_TRUE(runUntil(101, GAME_MAIN_MAIN));
  EXPECT_FALSE(CLockOnTarget::Contains(PL_MAIN, records[2])) << "the previous room's target";
  EXPECT_EQ(CLockOnTarget::GetNum(PL_MAIN), 0);
  for (int i = 0; i < 30; ++i) frame();
  EXPECT_EQ(CLockOnTarget::GetNum(PL_MAIN), 0);

  // The shop ends every work of the room: its targets leave the lists as it opens.
  LockOnWork* guard = CWork::Create<LockOnWork>(kEnemyWorkList, 0, -300.0f, 300.0f);
  ASSERT_NE(guard, nullptr);
  const CLockOnTarget* guardRecord = &guard->record;
  for (int i = 0; i < 3; ++i) frame();
  ASSERT_TRUE(CLockOnTarget::Contains(PL_MAIN, guardRecord));
  room()->RequestCustomize(0);
  frame();
  ASSERT_EQ(room()->GetState(), GAME_MAIN_CUSTOMIZE);
  EXPECT_FALSE(CLockOnTarget::Contains(PL_MAIN, guardRecord));
  EXPECT_EQ(CLockOnTarget::GetNum(PL_MAIN), 0);
  ASSERT_TRUE(runUntil(101, GAME_MAIN_MAIN));
  EXPECT_EQ(CLockOnTarget::GetNum(PL_MAIN), 0);
}

TEST(CSceneGame, TheEventObjectForgetsTheRoomsRewardWhenTheShopOrADoorEndsIt) {
  // Room 100: a mission event creates an orb as the reward and opens the shop; after the shop a
  // room event (its done bits start again) creates another.
  EventScriptWriter mission;
  mission.Line(3, {100, 0}).Line(7, {100}).Line(13, {1, -1}).Line(14)
      .Line(13, {0, -1}).Line(139, {200, 0, 200, 1}).Line(122).Line(61, {1}).Line(14)
      .Line(13, {1, -1}).Line(139, {-2000, 0, -2000, 1}).Line(61, {1}).Line(14)
      .Line(8).Line(1);
  MissionRig rig(EventScriptWriter::File({mission.Bytes()}), TwoRooms());
  CEventMission& event = rig.scene->GetEventMission();
  const auto room = [&rig]() { return static_cast<CSceneGameMain*>(rig.scene->GetSceneMgr().GetScene()); };
  const auto runUntil = [&](int number, int state) {
    for (int i = 0; i < 600; ++i) {
      if (room() != nullptr && room()->GetRoomNo() == number && room()->GetState() == state) return true;
      EXPECT_EQ(rig.Frame(), 0);
    }
    return false;
  };
  ASSERT_TRUE(runUntil(100, GAME_MAIN_MAIN));
  ASSERT_TRUE(runUntil(100, GAME_MAIN_CUSTOMIZE));
  EXPECT_NE(event.GetRewardItem(), nullptr) << "the orb of the first event";
  ASSERT_TRUE(runUntil(100, GAME_MAIN_MAIN));
  EXPECT_EQ(event.GetRewardItem(), nullptr) << "the shop's rebuild ended the orb";

  rig.Frame();
  ASSERT_NE(event.GetRewardItem(), nullptr) << "the orb of the room event";
  room()->GetMediator().mpPlayer[PL_MAIN]->mPos = FVECTOR{0.0f, 10.0f, 0.0f, 1.0f};
  ASSERT_TRUE(runUntil(101, GAME_MAIN_MAIN));
  EXPECT_EQ(event.GetRewardItem(), nullptr) << "the door ended the orb";
  for (int i = 0; i < 10; ++i) rig.Frame();
  EXPECT_EQ(event.GetRewardItem(), nullptr);
}

}  // namespace
