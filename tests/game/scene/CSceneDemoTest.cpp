#include "game/scene/CSceneDemo.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/core/CAppli.h"
#include "game/event/CEventMission.h"
#include "game/core/CGameBgmMgr.h"
#include "game/core/CGameLoader.h"
#include "game/core/CGameW.h"
#include "game/core/CLoadCtrl.h"
#include "game/scene/CSceneGame.h"
#include "game/scene/CSceneGameMain.h"
#include "game/scene/CSceneResult.h"
#include "game/core/CSystemData.h"
#include "game/core/GameMemory.h"
#include "game/core/GameTables.h"
#include "high/screen/CFadeControl.h"
#include "high/work/CLoad.h"
#include "high/work/CWorkRate.h"
#include "high/demo/CModelClip.h"
#include "high/demo/CDemoModelWork.h"
#include "high/text/CMessageMgr.h"
#include "high/screen/CScrEfcMgr.h"
#include "high/work/CWorkMove.h"
#include "low/CriAdx.h"
#include "low/CriSofdec.h"
#include "tests/support/AssertRecorder.h"
#include "formats/CameraMotionWriter.h"
#include "formats/DemoPackageWriter.h"
#include "formats/EventScriptWriter.h"
#include "formats/MessageWriter.h"
#include "formats/ModelWriter.h"
#include "rigs/ModelFixture.h"
#include "rigs/ScriptedPad.h"
#include "tests/support/RoomFixture.h"
#include "tests/support/ScreenEnv.h"
#include "tests/support/MissionWorld.h"
#include "rigs/TempInstall.h"
#include "tests/support/TestWork.h"
#include "win32/WinAfs.h"

namespace {

using formats::EventScriptWriter;

constexpr int kDemoFile = 5000;
constexpr int kMessageFile = 5001;

// A real-time cutscene of `life` frames: one camera clip.
std::vector<uint8_t> DemoPackage(float life = 100.0f) {
  formats::DemoPackageSpec spec;
  spec.script = "# Load Camera cam # Set Camera cam # End";
  spec.params = {{"cam", "# Clip Camera still Life " + std::to_string(life) + " # End"}};
  spec.cameras = {{"still", formats::WriteCameraMotion(0.0f, 1000.0f)}};
  return formats::WriteDemoPackage(spec);
}

// A real-time cutscene of a model (a three-joint chain) on its Model track and the music of
// cutscene 3 on its Sound track, beside the camera clip.
std::vector<uint8_t> ModelDemoPackage() {
  formats::DemoPackageSpec spec;
  spec.script = "# Load Camera cam Model 0 m Sound snd # Set Camera cam Model 0 m Sound snd # End";
  spec.params = {{"cam", "# Clip Camera still Life 100 # End"},
                 {"m", "# Clip Model mdl Texture tex # End"},
                 {"snd", "# Clip No 3 # End"}};
  spec.cameras = {{"still", formats::WriteCameraMotion(0.0f, 1000.0f)}};
  spec.models = {{"mdl", formats::WriteModel(formats::ChainSpec(3)).bytes},
                 {"tex", formats::SolidTexturePackage(1, 0x80808080u)},
                 {"shw", formats::WriteShadow({}).bytes}};
  return formats::WriteDemoPackage(spec);
}

// The [cutscenes] record of a cutscene with the package and message files (no room).
std::string CutsceneRecord(int cutscene) {
  std::string line = std::to_string(cutscene) + " 0:" + std::to_string(kDemoFile) + " -1";
  for (int language = 0; language < 11; ++language) line += " 1:" + std::to_string(kMessageFile);
  return line + "\n";
}

// A cutscene block: its start event, then the transition line.
void Block(EventScriptWriter& script, int cutscene, uint8_t transition, std::initializer_list<int32_t> params) {
  script.Line(9, {cutscene}).Line(13, {1, -1}).Line(14).Line(transition, params).Line(10);
}

// A mission's cutscene scene: the mission's world as the mission scene links it, the cutscene's
// files in the game's pack and the frame of the in-mission chain (the load queue, the load control,
// the scene, the loader, the fade). Each rig starts from a fresh engine.
class Rig {
 public:
  Rig() {
    GameTablesReset();
    WinAfsReset();
    gSystemData.SetI32(SYSTEM_DATA_MISSION_NO, 4);
    gSystemData.SetU8(SYSTEM_DATA_CHARACTER, 0);
    gSystemData.SetU8(SYSTEM_DATA_MIS_SELECT_FLAG_A, 0);
    gSystemData.SetU8(SYSTEM_DATA_MIS_SELECT_FLAG_B, 0);
    gSystemData.SetI16(SYSTEM_DATA_MIS_SELECT_ROOM, 0);
    test::LinkMissionWorld(world, event, loader, music);
    music.Init();
    gCriAdx.GetStream(0).GetFader(BGM_MUSIC_FADER).Reset();
  }
  ~Rig() {
    if (scene) scene->Term();
    scene.reset();
    gMessageMgr.Exit();
    gAppli.mpGameW = nullptr;
    // The queue is emptied first, as at the game's end: the files whose reads were still queued are
    // freed at once, before the memory they were given goes back.
    gLoad.Init();
    gLoadCtrl.ReleaseAll();
    gScrEfcMgr.Init();
    gCriSofdec.Close();
    WinAfsReset();
    GameTablesReset();
    gSystemData.SetI32(SYSTEM_DATA_MISSION_NO, 1);
    gSystemData.SetU8(SYSTEM_DATA_CHARACTER, 0);
    gSystemData.SetU8(SYSTEM_DATA_MIS_SELECT_FLAG_A, 0);
  }
  Rig(const Rig&) = delete;
  Rig& operator=(const Rig&) = delete;

  // The game tables (the [cutscenes] records and more), the cutscene files and the event file.
  void Install(const std::string& tables, const EventScriptWriter& script,
               std::vector<uint8_t> demo = DemoPackage()) {
    install.WriteText("data2/gametables.txt", tables);
    test::WriteGamePack(install, {},
                        {{kDemoFile, std::move(demo)},
                         {kMessageFile, [] {
                            const std::string text = formats::WriteMessageFile({{9000, {"subtitle"}}});
                            return std::vector<uint8_t>(text.begin(), text.end());
                          }()}});
    AfsInit();
    gLoadCtrl.Init();
    eventFile = EventScriptWriter::File({script.Bytes()});
    ASSERT_TRUE(event.AttachEventFile(eventFile.data(), static_cast<uint32_t>(eventFile.size())));
  }
  // One cutscene block leading on by the transition line, the tables and the files; the scene made.
  void StartOne(int cutscene, uint8_t transition, std::initializer_list<int32_t> params, const std::string& tables,
                std::vector<uint8_t> demo = DemoPackage()) {
    EventScriptWriter script;
    Block(script, cutscene, transition, params);
    script.Line(1);
    Install(tables, script, std::move(demo));
    Start(cutscene);
  }
  // The scene made for the cutscene (as the transition before it asked the loader for it).
  void Start(int cutscene) {
    event.SetNext(NEXT_SCENE_DEMO, cutscene, 0);
    loader.LoadDemo(cutscene);
    NewScene();
  }
  // The next cutscene of a chain in a new scene.
  void NewScene() {
    if (scene) scene->Term();
    scene = std::make_unique<CSceneDemo>();
    scene->Init();
  }
  int Frame() {
    pad.Frame();
    AfsUpdate();
    gLoadCtrl.Update();
    const int result = scene->Update();
    loader.Update();
    test::EndAppliFrame();
    return result;
  }
  // Frames until the scene reaches the step (and sub-step), or gives a result.
  bool RunUntil(int step, int subStep = -1, int frames = 400) {
    for (int i = 0; i < frames; ++i) {
      if (scene->GetStep() == step && (subStep < 0 || scene->GetSubStep() == subStep)) return true;
      if ((result = Frame()) != 0) return false;
    }
    return false;
  }
  // Frames until the scene's result.
  int RunToEnd(int frames = 600) {
    for (int i = 0; i < frames && result == 0; ++i) result = Frame();
    return result;
  }
  // START newly pressed in the next frame.
  void PressStart() {
    pad.Button(11, true);
    Frame();
    pad.Button(11, false);
  }

  test::ScreenEnv env;
  rigs::TempInstall install;
  rigs::ScriptedPad pad;
  CGameW world;
  CEventMission event;
  CGameLoader loader;
  CGameBgmMgr music;
  std::vector<uint8_t> eventFile;
  std::unique_ptr<CSceneDemo> scene;
  int result = 0;
};

// Frames a copy of the fader needs to reach volume 0; -1 when it does not fade to 0.
int FramesToSilence(CCriAdxFader fader) {
  for (int frame = 1; frame <= 200; ++frame) {
    fader.Step();
    if (fader.GetCurrent() == 0) return frame;
  }
  return -1;
}

TEST(CSceneDemo, TheMusicTable) {
  struct Case {
    int cutscene;
    int track;
  };
  const Case cases[] = {{3, 3},   {11, 3},  {6, 9},   {12, 10}, {17, 58}, {22, 11}, {28, 12}, {32, 13}, {33, 13},
                        {37, 59}, {44, 63}, {47, 14}, {52, 61}, {53, 62}, {56, 60}, {58, 33}, {0, -1},  {59, -1}};
  for (const Case& c : cases) EXPECT_EQ(GetDemoMusicTrack(c.cutscene), c.track) << c.cutscene;
}

TEST(CSceneDemo, TheSceneHoldsTheCutsceneStateAndTermGivesItBack) {
  struct Case {
    int cutscene;
    uint8_t chosen;     // the mission select chose cutscenes to watch
    int viewMode;       // the main view's mode while the cutscene plays
    bool loadingAfter;  // the loading animation shows once the scene has ended
  };
  const Case cases[] = {{3, 0, 0, true}, {3, 1, 0, false}, {0, 0, 1, false}, {75, 0, 1, false}, {20, 0, 0, false}};
  for (const Case& c : cases) {
    Rig r;
    gSystemData.SetU8(SYSTEM_DATA_MIS_SELECT_FLAG_A, c.chosen);
    r.StartOne(c.cutscene, 3, {100, 0}, "[cutscenes]\n" + CutsceneRecord(c.cutscene));
    EXPECT_EQ(gAppli.mSceneKind, SCENE_KIND_DEMO) << c.cutscene;
    EXPECT_EQ(gAppli.mpLightMgr, &r.scene->GetLightMgr()) << c.cutscene;
    EXPECT_EQ(gAppli.GetView().GetMode(), c.viewMode) << c.cutscene;
    // Both channels stopped as the scene starts.
    EXPECT_EQ(r.music.GetChannels().command[0], 1) << c.cutscene;
    EXPECT_EQ(r.music.GetChannels().command[1], 1) << c.cutscene;
    ASSERT_TRUE(r.RunUntil(2)) << c.cutscene;
    EXPECT_FALSE(gAppli.GetNowLoading().IsActive()) << c.cutscene;
    ASSERT_NE(r.loader.Find(GAME_LOAD_DEMO, c.cutscene), nullptr);
    EXPECT_EQ(r.loader.Find(GAME_LOAD_DEMO, c.cutscene)->refcnt, 1) << c.cutscene;
    EXPECT_EQ(r.loader.Find(GAME_LOAD_DEMO_LANG, c.cutscene)->refcnt, 1) << c.cutscene;
    EXPECT_NE(r.RunToEnd(), 0) << c.cutscene;
    r.scene->Term();
    r.scene.reset();
    EXPECT_EQ(gAppli.mSceneKind, SCENE_KIND_NORMAL) << c.cutscene;
    EXPECT_EQ(gAppli.mpLightMgr, nullptr) << c.cutscene;
    EXPECT_EQ(gAppli.GetView().GetMode(), 0) << c.cutscene;
    EXPECT_EQ(r.loader.Find(GAME_LOAD_DEMO, c.cutscene)->refcnt, 0) << c.cutscene;
    EXPECT_EQ(r.loader.Find(GAME_LOAD_DEMO_LANG, c.cutscene)->refcnt, 0) << c.cutscene;
    EXPECT_EQ(gAppli.GetNowLoading().IsActive(), c.loadingAfter) << c.cutscene;
    gAppli.GetNowLoading().SetActive(false);
  }
}

TEST(CSceneDemo, ASkipStartsTheCutscenesMusicOrFadesItOut) {
  struct Case {
    int cutscene;
    int track;  // -1: channel 0 fades out over 30 frames
  };
  const Case cases[] = {{3, 3}, {11, 3}, {58, 33}, {20, -1}};
  for (const Case& c : cases) {
    Rig r;
    r.StartOne(c.cutscene, 3, {100, 0}, "[cutscenes]\n" + CutsceneRecord(c.cutscene));
    ASSERT_TRUE(r.RunUntil(2, 2)) << c.cutscene;
    EXPECT_TRUE(r.scene->IsPlayable());
    EXPECT_EQ(r.scene->GetDemo().mState, DEMO_STATE_PLAY);
    // Music started by the skip, and nothing before it.
    EXPECT_EQ(r.music.GetChannels().command[0], 1) << c.cutscene;
    r.PressStart();
    EXPECT_EQ(r.scene->GetSubStep(), 3) << c.cutscene;
    if (c.track >= 0) {
      EXPECT_EQ(r.music.GetChannels().requested[0], c.track) << c.cutscene;
      EXPECT_EQ(r.music.GetChannels().command[0], 7) << c.cutscene;
      EXPECT_EQ(r.music.GetChannels().command[1], 1) << c.cutscene;
    } else {
      EXPECT_EQ(r.music.GetChannels().command[0], 1) << c.cutscene;
      EXPECT_EQ(FramesToSilence(gCriAdx.GetStream(0).GetFader(BGM_MUSIC_FADER)), 30) << c.cutscene;
    }
    EXPECT_EQ(r.RunToEnd(), SCENE_DEMO_ROOM) << c.cutscene;
    EXPECT_EQ(r.event.GetNextNo(), 100);
  }
}

// The clock of a cutscene with music waits for the stream (work rate 2 at 0), but the first update
// after the start is its start frame: in it the model's cloth chains run at time scale 1.
TEST(CSceneDemo, TheFirstUpdateRunsTheModelsChainsAtScaleOneWhileTheMusicIsAwaited) {
  Rig r;
  r.StartOne(3, 3, {100, 0}, "[cutscenes]\n" + CutsceneRecord(3), ModelDemoPackage());
  ASSERT_TRUE(r.RunUntil(2, 1));
  ASSERT_TRUE(r.scene->IsPlayable());
  EXPECT_EQ(r.scene->GetDemo().mSoundState, DEMO_SOUND_FIRST);
  r.Frame();  // the player's first update
  CTrack* track = r.scene->GetDemo().FindTrack(TRACK_TYPE_MODEL, 0);
  ASSERT_NE(track, nullptr);
  const CDemoModelWork* work = static_cast<CModelClip*>(track->GetClip(0))->mpModelWork;
  ASSERT_NE(work, nullptr);
  EXPECT_EQ(gWorkRate.mRate[2], 0.0f) << "the clock waits for the music";
  for (const CCnsChain& chain : work->mChain) EXPECT_EQ(chain.mRate, 1.0f);
  EXPECT_EQ(r.scene->GetDemo().mIsStartFrame, 0) << "the start frame is over";
}

TEST(CSceneDemo, CharacterType3PlaysOnly220And329) {
  struct Case {
    int cutscene;
    bool played;
  };
  const Case cases[] = {{11, false}, {220, true}, {329, true}, {20, false}};
  for (const Case& c : cases) {
    Rig r;
    gSystemData.SetU8(SYSTEM_DATA_CHARACTER, 3);
    r.StartOne(c.cutscene, 5, {}, "[cutscenes]\n" + CutsceneRecord(c.cutscene));
    int frames = 0;
    while (r.scene->GetStep() < 2 && frames++ < 100) r.Frame();
    if (c.played) {
      EXPECT_EQ(r.scene->GetStep(), 2) << c.cutscene;
      // 329 is a movie (29): its package serves only the subtitles.
      if (!r.scene->IsMovie()) {
        EXPECT_EQ(r.scene->GetDemo().mState, DEMO_STATE_PLAY) << c.cutscene;
      }
      EXPECT_EQ(r.music.GetChannels().command[0], 1) << "no table music while it plays: " << c.cutscene;
    } else {
      // Straight to the end: no player set up, only the table's music and the transition.
      EXPECT_GE(r.scene->GetStep(), 6) << c.cutscene;
      EXPECT_EQ(r.scene->GetDemo().mState, DEMO_STATE_IDLE) << c.cutscene;
      const int track = GetDemoMusicTrack(c.cutscene);
      if (track >= 0) {
        // Cutscene 11's track 3, which character type 3 hears as its own track 7.
        EXPECT_EQ(r.music.GetChannels().requested[0], 7) << c.cutscene;
        EXPECT_EQ(r.music.GetChannels().command[0], 7) << c.cutscene;
      } else {
        EXPECT_EQ(FramesToSilence(gCriAdx.GetStream(0).GetFader(BGM_MUSIC_FADER)), 30) << c.cutscene;
      }
      EXPECT_EQ(r.RunToEnd(), SCENE_DEMO_RESULT) << c.cutscene;
      EXPECT_EQ(gSpecialResultFlag, 1) << "a character-type-3 cutscene leads to the black result: " << c.cutscene;
    }
  }
}

TEST(CSceneDemo, Mission20sCutscene59RunsCutscene60sEventsUntilTheCreditsWereSeen) {
  for (uint8_t credits : {0, 1}) {
    Rig r;
    gSystemData.SetI32(SYSTEM_DATA_MISSION_NO, 20);
    r.world.mCreditFlag = credits;
    EventScriptWriter script;
    Block(script, 59, 3, {100, 0});
    Block(script, 60, 3, {200, 0});
    script.Line(1);
    r.Install("[cutscenes]\n" + CutsceneRecord(59), script);
    r.Start(59);
    ASSERT_TRUE(r.RunUntil(2));
    EXPECT_EQ(r.event.GetNextKind(), NEXT_SCENE_ROOM);
    EXPECT_EQ(r.event.GetNextNo(), credits == 0 ? 200 : 100) << int{credits};
  }
}

TEST(CSceneDemo, CutscenesFrom300PlayMovieNumberMinus300) {
  struct Case {
    int cutscene;
    int movie;  // -1: outside the movie table, nothing opens
  };
  const Case cases[] = {{305, 5}, {300 + 200, -1}};
  for (const Case& c : cases) {
    Rig r;
    r.StartOne(c.cutscene, 3, {100, 0}, "[movies]\n5 cut5.sfd 512 448\n");
    ASSERT_TRUE(r.RunUntil(2)) << c.cutscene;
    EXPECT_TRUE(r.scene->IsMovie());
    EXPECT_EQ(gCriSofdec.IsOpen(), c.movie >= 0) << c.cutscene;
    if (c.movie >= 0) {
      EXPECT_EQ(gCriSofdec.GetIndex(), c.movie);
    }
    // A movie that cannot play has ended: the scene goes on to the transition.
    EXPECT_EQ(r.RunToEnd(), SCENE_DEMO_ROOM) << c.cutscene;
  }
}

// A cutscene that leads to the result freezes its last picture for the result's screen break,
// except in mission 20, whose result shows over black and leaves a frozen picture in place: a
// movie as a real-time cutscene.
TEST(CSceneDemo, OnlyAResultWithTheBreakHasTheLastPictureFrozen) {
  struct Case {
    int cutscene;
    int mission;
    bool frozen;
  };
  const Case cases[] = {{20, 4, true}, {20, 20, false}, {305, 4, true}, {305, 20, false}};
  for (const Case& c : cases) {
    Rig r;
    gSystemData.SetI32(SYSTEM_DATA_MISSION_NO, c.mission);
    const std::string tables = c.cutscene < DEMO_MOVIE_FIRST ? "[cutscenes]\n" + CutsceneRecord(c.cutscene) : "";
    r.StartOne(c.cutscene, 5, {}, tables + "[movies]\n5 cut5.sfd 512 448\n");
    EXPECT_EQ(r.RunToEnd(), SCENE_DEMO_RESULT) << c.cutscene << " in mission " << c.mission;
    EXPECT_EQ(gAppli.mCaptureRequest, c.frozen ? 1 : 0) << c.cutscene << " in mission " << c.mission;
    EXPECT_EQ(gSpecialResultFlag, c.frozen ? 0 : 1) << c.cutscene << " in mission " << c.mission;
    gAppli.mCaptureRequest = 0;
    gSpecialResultFlag = 0;
  }
}

TEST(CSceneDemo, AChosenChainRunsDownItsCountThenReturnsToTheMissionSelect) {
  Rig r;
  gSystemData.SetU8(SYSTEM_DATA_MIS_SELECT_FLAG_A, 1);
  gSystemData.SetI16(SYSTEM_DATA_MIS_SELECT_ROOM, 2);
  EventScriptWriter script;
  Block(script, 20, 2, {21});
  Block(script, 21, 3, {100, 0});
  script.Line(1);
  r.Install("[cutscenes]\n" + CutsceneRecord(20) + CutsceneRecord(21), script);
  r.Start(20);
  EXPECT_EQ(r.RunToEnd(), SCENE_DEMO_DEMO);
  EXPECT_EQ(gSystemData.GetI16(SYSTEM_DATA_MIS_SELECT_ROOM), 1);
  EXPECT_EQ(r.event.GetNextNo(), 21);
  r.result = 0;
  r.NewScene();
  EXPECT_EQ(r.RunToEnd(), SCENE_DEMO_MISSION_SELECT);
  EXPECT_EQ(gSystemData.GetI16(SYSTEM_DATA_MIS_SELECT_ROOM), 0);
  EXPECT_EQ(gMisSelectReturnCode, 3);
}

// Button 0x20 skips only a cutscene chosen in the mission select; START skips any.
TEST(CSceneDemo, ButtonTwentySkipsOnlyAChosenCutscene) {
  constexpr int kButtonTwenty = 3;  // the controller button the default settings give 0x20
  for (bool chosen : {false, true}) {
    Rig r;
    if (chosen) {
      gSystemData.SetU8(SYSTEM_DATA_MIS_SELECT_FLAG_A, 1);
      gSystemData.SetI16(SYSTEM_DATA_MIS_SELECT_ROOM, 1);
    }
    r.StartOne(20, 3, {100, 0}, "[cutscenes]\n" + CutsceneRecord(20));
    ASSERT_TRUE(r.RunUntil(2, 2)) << chosen;
    r.pad.Button(kButtonTwenty, true);
    r.Frame();
    r.pad.Button(kButtonTwenty, false);
    EXPECT_EQ(r.scene->GetSubStep(), chosen ? 4 : 2) << chosen;
  }
}

TEST(CSceneDemo, WorksThatSurviveTheCutsceneAreReported) {
  for (bool survivor : {false, true}) {
    Rig r;
    r.StartOne(20, 3, {100, 0}, "[cutscenes]\n" + CutsceneRecord(20));
    ASSERT_TRUE(r.RunUntil(4));
    WorkLog log;
    TestWorkPool pool;
    if (survivor) pool.Create(&log, "late", 30);
    AssertRecorder recorder;
    r.Frame();
    EXPECT_EQ(recorder.Said("Work move is not empty!"), survivor);
    gWorkMove.KillAll();
    for (int pass = 0; pass < 3; ++pass) gWorkMove.Move();
  }
}

TEST(CSceneDemo, ACutsceneWithoutItsPackagesPlaysNothingButRunsItsMusicAndTransition) {
  Rig r;
  r.StartOne(58, 5, {}, "");  // no [cutscenes] record: no package, no messages
  AssertRecorder recorder;
  EXPECT_EQ(r.RunToEnd(), SCENE_DEMO_RESULT);
  EXPECT_FALSE(r.scene->IsPlayable());
  EXPECT_TRUE(recorder.Saw("one_demo != NULL"));
  EXPECT_TRUE(recorder.Saw("one_mess != NULL"));
  EXPECT_EQ(r.music.GetChannels().requested[0], 33);
  EXPECT_EQ(r.music.GetChannels().command[0], 7);
  // On to the result: the last picture is captured for the screen break.
  EXPECT_EQ(gAppli.mCaptureRequest, 1);
  EXPECT_EQ(gAppli.mCaptureFront, 0);
}

// A set-up that fails keeps its clip heap until the player is released: the scene plays nothing
// then, and the heap must not outlive the cutscene in the game's memory.
TEST(CSceneDemo, APlayerWhoseScriptFailsGivesItsClipHeapBack) {
  struct Case {
    int cutscene;
    const char* script;
  };
  const Case cases[] = {{20, "End"}, {20, "# Load Camera cam # Bogus"}, {305, "End"}};
  for (const Case& c : cases) {
    Rig r;
    formats::DemoPackageSpec spec;
    spec.script = c.script;
    spec.params = {{"cam", "# Clip Camera still # End"}};
    spec.movie = c.cutscene >= DEMO_MOVIE_FIRST;
    AssertRecorder recorder;  // the parse failure is reported
    r.StartOne(c.cutscene, 3, {100, 0},
               "[cutscenes]\n" + CutsceneRecord(c.cutscene) + "[movies]\n5 cut5.sfd 512 448\n",
               formats::WriteDemoPackage(spec));
    ASSERT_TRUE(r.RunUntil(2)) << c.script;
    EXPECT_TRUE(recorder.From("high/CDemo")) << c.script;
    EXPECT_FALSE(CTrack::HasClipHeap()) << c.script;
    EXPECT_EQ(r.RunToEnd(), SCENE_DEMO_ROOM) << c.script;
    EXPECT_FALSE(CTrack::HasClipHeap()) << c.script;
  }
}

TEST(CSceneDemo, Cutscenes17And52EndInWhiteAndOthersInBlack) {
  struct Case {
    int cutscene;
    uint8_t white;
  };
  const Case cases[] = {{17, 1}, {52, 1}, {20, 0}};
  for (const Case& c : cases) {
    Rig r;
    r.StartOne(c.cutscene, 3, {100, 0}, "[cutscenes]\n" + CutsceneRecord(c.cutscene));
    ASSERT_TRUE(r.RunUntil(5)) << c.cutscene;
    EXPECT_EQ(gGameMainWhiteFade, c.white) << c.cutscene;
    // Unless the next room fades in from white, the screen holds black.
    EXPECT_EQ(gFadeControl.GetColor() == 0x80000000u, c.white == 0) << c.cutscene;
  }
}

}  // namespace
