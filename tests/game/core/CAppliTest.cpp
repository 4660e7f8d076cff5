/*
 * Drives the application object frame by frame over a temporary installation and checks its state,
 * its log and the exact order of the calls it makes. Tests either go through the boot with fixture
 * files or force the running state and start from there. The objects involved are globals shared
 * by the whole process, so the fixture resets them before and after each test. Expected frames are
 * joined from shared step lists, so a call added to or moved within the application's frame shows
 * up in several tests at once.
 */
#include "game/core/CAppli.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "game/core/CGameMediator.h"
#include "game/core/CLoadCtrl.h"
#include "game/core/CSystemData.h"
#include "game/core/GameMain.h"
#include "game/core/GameMemory.h"
#include "game/core/GameTables.h"
#include "game/core/MenuText.h"
#include "gs/GsLayer.h"
#include "high/text/CFont.h"
#include "high/work/CLoad.h"
#include "high/text/CMessageMgr.h"
#include "high/work/CView.h"
#include "high/work/HighStatics.h"
#include "low/CPad.h"
#include "low/CriAdx.h"
#include "low/CriSofdec.h"
#include "low/GraphArena.h"
#include "low/GraphEnv.h"
#include "low/GraphPacket.h"
#include "low/Kernel.h"
#include "low/KernelCConfigData.h"
#include "low/LittleEndian.h"
#include "mw/MSE/MseGrm.h"
#include "tests/support/AssertRecorder.h"
#include "formats/MessageWriter.h"
#include "rigs/ScriptedPad.h"
#include "tests/support/StepRecorder.h"
#include "formats/BootFiles.h"
#include "rigs/GameHeaps.h"
#include "rigs/GraphTestEnv.h"
#include "rigs/TempInstall.h"
#include "win32/WinAfs.h"
#include "win32/WinDebugLog.h"
#include "win32/WinSound.h"

namespace {

using Steps = std::vector<std::string>;
using Bytes = std::vector<uint8_t>;

class CAppliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    HighInitStatics();
    GameInitStatics();
    WinDebugLogClear();
    WinSeReleaseAll();
  }
  void TearDown() override {
    // The scene is released first, while the loaders, the statics and the game memory it may rely
    // on have not yet been reset.
    if (gAppli.GetRootScene().GetScene() != nullptr) gAppli.GetRootScene().Release();
    // A menu-only frame leaves the device drawing the front layers alone: every layer again.
    gAppli.mMenuOnly = 0;
    Gs_SetFrameMode(1);
    // The queue is emptied first, as at the game's end: the files whose reads were still queued are
    // freed at once, before the memory they were given goes back.
    gLoad.Init();
    gLoadCtrl.ReleaseAll();
    WinAfsReset();
    HighInitStatics();
    GameInitStatics();
    rigs::ResetGameMemory();
  }
  // The installation's data files (numbers 0 to the largest given), the platform parts the
  // application stands on, and the application's own initialisation.
  void Start(const std::map<int, Bytes>& files) {
    WinAfsReset();
    // The pack has to be in place before the platform parts and the application start. An empty
    // map writes no pack at all, which is how the missing-data tests begin.
    if (!files.empty()) install_.WriteFile("data/GData.pak", formats::DataPack(files));
    rigs::StartGraphics();
    AdxtResetHandles();
    KernelInitMiddleware();
    gAppli.Init();
  }
  // Frames until the boot has ended (or the limit).
  static int BootFrames(int limit = 200) {
    int frames = 0;
    // The boot stays on the missing-data step, so that step must end the loop too, or every such
    // test would run to the limit. A return value equal to the limit means that the boot was
    // probably stuck somewhere else.
    while (gAppli.mState == APPLI_STATE_BOOT && gAppli.mStep != APPLI_BOOT_MISSING_DATA && frames < limit) {
      gAppli.Update();
      ++frames;
    }
    return frames;
  }
  // The application running without a scene.
  void StartRunning() {
    Start({});
    // The boot is skipped by forcing the state it would end in. The grace timer of -1 and the full
    // connected count keep the controller message from becoming due; the test of that message sets
    // both the other way.
    gAppli.mState = APPLI_STATE_RUN;
    gAppli.mStep = 0;
    gAppli.mGraceTimer = -1;
    gAppli.mConnectedCount = APPLI_CONNECTED_MAX;
    // One frame for the scene manager's empty update, so that only the frame itself is recorded.
    gAppli.Update();
  }
  // Searches everything logged since SetUp cleared the log, so a match does not tell which frame
  // wrote the words.
  static bool Logged(const std::string& words) { return WinDebugLogText().find(words) != std::string::npos; }

  rigs::TempInstall install_;
};

TEST_F(CAppliTest, InitSetsTheSettingsUpInOrder) {
  Start({});
  // Start has already run Init once. The statics are cleared again and given unusual settings, so
  // that the second Init, the one recorded, has something to apply.
  HighInitStatics();
  GameInitStatics();
  gConfigData.screenOffsetX = 3;
  gConfigData.screenOffsetY = -2;
  gConfigData.volumeLevel = 4;
  gConfigData.soundType = 1;
  gSystemData.SetFrameRate(0);
  StepRecorder recorder;
  gAppli.Init();
  EXPECT_EQ(recorder.steps, (Steps{"CAppli::Init", "GraphSetScreenOffset", "CAppli::ApplyVolume", "GraphCreatePackets",
                                   "CVram::Init", "CVram::SetReserveBlocks(8)", "CAppli::ApplySoundType",
                                   "CView::Init(0)", "CWorkMove::Init", "CView::Init(0)"}));
  // The rate of 0 set above is replaced by 60. The screen offsets 3 and -2 come out with their
  // signs turned, as -3 and 2.
  EXPECT_EQ(gSystemData.GetFrameRate(), 60);
  EXPECT_EQ(gGraphEnv.copyOffsetX, -3) << "the drawing offset of the start-up mode";
  EXPECT_EQ(gGraphEnv.copyOffsetY, 2);
  // Volume level 4 gives 52 on the faders of both streams but 64 as the movie maximum: one level
  // feeds two different scales.
  EXPECT_EQ(gCriAdx.GetStream(0).GetFader(0).GetCurrent(), 52);
  EXPECT_EQ(gCriAdx.GetStream(1).GetFader(0).GetCurrent(), 52);
  EXPECT_EQ(gCriSofdec.GetMaxVolume(), 64);
  EXPECT_EQ(gCriAdx.GetOutputMode(), 0);
  EXPECT_EQ(gMseGrm.GetOutputMode(), 1);
  EXPECT_EQ(CView::GetCurrent(), &gAppli.GetView());
}

TEST_F(CAppliTest, SoundTypesSelectBothOutputModes) {
  Start({});
  // Types 0 to 3 are valid, and 2 and 3 give the same pair of modes. Anything outside, here 4 and
  // -1, falls back to the modes of type 0 and is reported by one assert.
  const struct Case {
    int soundType;
    int streamMode;
    int engineMode;
    size_t reports;
  } cases[] = {{0, 1, 0, 0}, {1, 0, 1, 0}, {2, 0, 2, 0}, {3, 0, 2, 0}, {4, 1, 0, 1}, {-1, 1, 0, 1}};
  for (const Case& c : cases) {
    gConfigData.soundType = static_cast<int8_t>(c.soundType);
    AssertRecorder asserts;
    CAppli::ApplySoundType();
    EXPECT_EQ(gCriAdx.GetOutputMode(), c.streamMode) << c.soundType;
    EXPECT_EQ(gMseGrm.GetOutputMode(), c.engineMode) << c.soundType;
    EXPECT_EQ(asserts.Count(), c.reports) << c.soundType;
  }
  gConfigData.soundType = 1;
}

TEST_F(CAppliTest, AFixtureBootEndsRunningWithTheBootSceneRequested) {
  Start(formats::BootFiles());
  const int frames = BootFrames();
  ASSERT_EQ(gAppli.mState, APPLI_STATE_RUN) << "after " << frames << " frames: " << WinDebugLogText();
  EXPECT_EQ(gAppli.GetRootScene().GetRequest(), SCENE_BOOT);
  // The boot leaves this flag at 1, and as long as it stays set the controller message is held
  // back.
  EXPECT_EQ(gAppli.mStartUpBusy, 1);
  EXPECT_EQ(gAppli.mStep, 0);
  EXPECT_EQ(WinSeGetBankCount(SND_BANK_SYSTEM), 1) << "the system bank's sample";
  EXPECT_TRUE(gLoadCtrl.IsAllIdle());
  EXPECT_EQ(gLoadCtrl.GetLoadOne(LD_KIND_GENERAL, 0)->state, LD_STATE_FREE) << "the bank's record is given back";
  EXPECT_GT(GameHeap(0).size, 0) << "the heaps are laid out";
  EXPECT_TRUE(Logged("boot done"));
  // The next frame asks the factory for the boot scene.
  gAppli.Update();
  EXPECT_TRUE(Logged("SCENE_BOOT"));
}

// Samples that do not fit are reported by an assert and a log line, but they do not hold up the
// boot: it still reaches the running state, with an empty system bank.
TEST_F(CAppliTest, SamplesLargerThanTheBankAreaAreNotSent) {
  Start(formats::BootFiles(0x40));
  AssertRecorder asserts;
  BootFrames();
  ASSERT_EQ(gAppli.mState, APPLI_STATE_RUN);
  EXPECT_EQ(WinSeGetBankCount(SND_BANK_SYSTEM), 0);
  EXPECT_TRUE(asserts.From("game/CAppli"));
  EXPECT_TRUE(Logged("the system sound bank does not fit bank 0"));
}

// A table of 5000 bytes against a buffer of 4096 is refused with a log line, and the boot carries
// on to the running state without it.
TEST_F(CAppliTest, BootFilesLargerThanTheirBuffersAreNotRead) {
  std::map<int, Bytes> files = formats::BootFiles();
  files[169] = Bytes(5000, 1);  // bank 0's table holds 4096 bytes
  Start(files);
  BootFrames();
  EXPECT_EQ(gAppli.mState, APPLI_STATE_RUN);
  EXPECT_TRUE(Logged("file 169 (5000 bytes) does not fit its 4096-byte buffer"));
}

// Here the bank file itself finds no memory. Unlike samples that are merely too large for their
// bank, this ends the boot on the missing-data step.
TEST_F(CAppliTest, ASystemBankThatCannotBeLoadedStopsTheBootAsMissingData) {
  std::map<int, Bytes> files = formats::BootFiles();
  files[171] = Bytes(1300000, 0);  // more than the menu heap, where everything goes below
  Start(files);
  SetAllInHeap2(true);
  AssertRecorder quiet;
  BootFrames();
  // The switch is turned off before the checks, so that nothing after the boot runs with the
  // changed heap choice.
  SetAllInHeap2(false);
  EXPECT_EQ(gAppli.mState, APPLI_STATE_BOOT);
  EXPECT_EQ(gAppli.mStep, APPLI_BOOT_MISSING_DATA);
  EXPECT_TRUE(Logged("the system sound bank (file number 171) cannot be loaded"));
}

// Without a pack the first frame already lands on the missing-data step. The log must name the
// folder, the files and the file numbers wanted, and five more frames must not move the boot on.
TEST_F(CAppliTest, WithoutItsDataTheBootSaysWhatIsMissingAndWaits) {
  Start({});
  gAppli.Update();
  EXPECT_EQ(gAppli.mStep, APPLI_BOOT_MISSING_DATA);
  EXPECT_TRUE(Logged("the game data is missing in " + install_.Path()));
  for (const char* what : {"data/GData.pak", "data2/filetable.txt", "168, 169, 170, 171, 2831"}) {
    EXPECT_TRUE(Logged(what)) << what;
  }
  for (int i = 0; i < 5; ++i) gAppli.Update();
  EXPECT_EQ(gAppli.mState, APPLI_STATE_BOOT);
  EXPECT_EQ(gAppli.mStep, APPLI_BOOT_MISSING_DATA);
}

TEST_F(CAppliTest, APackThatCannotBeReadIsNamedWithItsReason) {
  // Two kinds of unreadable pack are prepared: a folder with a pack's name, and a file of 3 bytes
  // where the header alone takes 8. Start gets an empty map, so it does not write a pack over the
  // folder.
  install_.MakeFolder("data/GData.pak");
  install_.WriteFile("data/SData.pak", {1, 2, 3});
  Start({});
  gAppli.Update();
  EXPECT_EQ(gAppli.mStep, APPLI_BOOT_MISSING_DATA);
  const std::string& log = WinDebugLogText();
  const size_t start = log.find("the game data is missing in " + install_.Path() + ":");
  ASSERT_NE(start, std::string::npos);
  // Cuts out the single log line, so that words from other lines cannot satisfy the checks below.
  // Were there no newline after it, find would give npos, the length would exceed what is left,
  // and substr would stop at the end of the log.
  const std::string line = log.substr(start, log.find('\n', start) - start);
  for (const char* what : {"data/GData.pak cannot be read (it is a folder)",
                           "data/SData.pak cannot be read (it is shorter than its 8-byte header)", " data/MData1.pak,",
                           "168, 169, 170, 171, 2831"}) {
    EXPECT_NE(line.find(what), std::string::npos) << what << " in: " << line;
  }
  // The registration noted it in the debug log as well.
  EXPECT_TRUE(Logged("data/GData.pak cannot be read: it is a folder"));
  EXPECT_TRUE(Logged("data/SData.pak cannot be read: it is shorter than its 8-byte header"));
  EXPECT_EQ(WinPackProblem(2), nullptr) << "a missing pack is no reading problem";
}

// At 60 frames a second, 100 hours are 100 * 3600 * 60 = 21600000 frames, so the last value
// allowed is 21599999. Starting from 21599998, the first frame reaches it and the next two leave
// it there.
TEST_F(CAppliTest, PlayTimeStopsOneFrameShortOfOneHundredHours) {
  StartRunning();
  gSystemData.SetI32(SYSTEM_DATA_PLAY_FRAMES, 21599998);
  const uint32_t frames = gAppli.GetFrameCounter();
  gAppli.Update();
  EXPECT_EQ(gSystemData.GetI32(SYSTEM_DATA_PLAY_FRAMES), 21599999);
  gAppli.Update();
  gAppli.Update();
  EXPECT_EQ(gSystemData.GetI32(SYSTEM_DATA_PLAY_FRAMES), 21599999);
  EXPECT_EQ(gAppli.GetFrameCounter(), frames + 3) << "the frame counter runs on";
}

// The steps that open each recorded frame, whichever way it ends: the middleware and sound updates
// come before any scene work.
const Steps kFrameBegin = {"CAppli::Update", "KernelUpdateMiddleware", "McsUpdate", "AfsUpdate", "CCriAdx::Update",
                           "CCriSofdec::Tick", "MseGrm::Update", "MseDrvUpdate", "GraphPassBaseEnv(0)"};
// The steps between the opening and the flushing of the draw lists. The brightness overlay is
// queued after the scene has drawn, and the fade, the messages and the controller message come
// after it.
const Steps kFrameMiddle = {"CAppli::WatchController", "CSceneMgr::Update", "CLoadCtrl::Update", "CSceneMgr::Draw",
                            "CWorkTrans::DrawPass", "CScrEfcMgr::Render", "CAppli::DrawBrightness",
                            "CFadeControl::Update", "CNowLoading::Update", "LetterBoxDraw", "CMessage::Update",
                            "CAppli::DrawControllerMessage"};
// The flush order of a full picture. The ordering lists go out from 0 to 5 with model flushes and
// depth restores between them; the other two frame endings keep only the front models and lists 4
// and 5 of this.
const Steps kNormalEnd = {
    "MdlOtFlushFar(1)",        "MdlOtFlushStg(2)",          "GraphPassBeginOpaque(4)",   "GraphFlushOtList(0)",
    "GraphPassEndOpaque(4)",   "MdlOtFlushObj(7)",          "MdlOtFlushStx(8)",          "MdlOtFlushPostStx(9)",
    "MdlOtFlushSemi(11)",      "GraphFlushOtList(1)",       "GraphPassRestoreFrame(14)", "ParticleOtFlush",
    "GraphPassRestoreDepth(15)", "GraphFlushOtList(2)",      "GraphPassRestoreDepth(15)", "GraphPassRestoreFrame(15)",
    "MdlOtFlushMode64(16)",    "MdlOtFlushTrans(17)",       "GraphPassRestoreDepth(19)", "GraphFlushOtList(3)",
    "GraphPassRestoreDepth(19)", "MdlOtFlushMode128(20)",   "GraphClearDepth(21)",       "MdlOtFlushFront(21)",
    "GraphResetDrawEnv(22)",   "GraphFlushOtList(4)",       "GraphPassRestoreDepth(25)", "GraphFlushOtList(5)",
    "GraphPassRestoreDepth(25)"};

// Appends the parts in the order given, so the result can be compared with a recording as a whole:
// an extra, missing or swapped step fails the test.
Steps Join(std::initializer_list<Steps> parts) {
  Steps all;
  for (const Steps& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

TEST_F(CAppliTest, ARunningFrameDrawsAndEndsInTheNormalMode) {
  StartRunning();
  StepRecorder recorder;
  gAppli.Update();
  EXPECT_EQ(recorder.steps, Join({kFrameBegin, kFrameMiddle, kNormalEnd, {"Gs_AddFrameCallbacks", "Gs_SetFrameMode(1)"}}));
}

// The frame that takes the capture is still drawn in full, and the capture steps follow its last
// flush. That frame clears the request and sets the frozen flag, so the change to the picture's
// handling shows only from the next frame on.
TEST_F(CAppliTest, ACaptureFreezesThePictureForTheFramesAfterIt) {
  const struct Case {
    bool front;
    Steps capture;
  } cases[] = {
      {false, {"GraphPassTexFlush(28)", "GraphPassFreezeScaled(28)", "Gs_RequestMovieCopy"}},
      {true, {"GraphPassTexFlush(28)", "GraphPassFreeze(28)", "Gs_MarkMovieFrame", "Gs_RequestMovieCopy"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.front ? "from the front buffer" : "from the back buffer");
    StartRunning();
    gAppli.mCaptureRequest = 1;
    gAppli.mCaptureFront = c.front ? 1 : 0;
    {
      // The inner block ends this recorder before the frozen frame gets one of its own.
      StepRecorder recorder;
      gAppli.Update();
      EXPECT_EQ(recorder.steps,
                Join({kFrameBegin, kFrameMiddle, kNormalEnd, c.capture, {"Gs_AddFrameCallbacks", "Gs_SetFrameMode(1)"}}));
    }
    EXPECT_EQ(gAppli.mFrozen, 1);
    EXPECT_EQ(gAppli.mCaptureRequest, 0);
    StepRecorder recorder;
    gAppli.Update();
    // A frozen frame releases the screen effects before the scene update, then flushes only the
    // front models and lists 4 and 5 and selects frame mode 3.
    EXPECT_EQ(recorder.steps,
              Join({kFrameBegin, {"CScrEfcMgr::ReleaseAll"}, kFrameMiddle,
                    {"GraphPassTexaOpaque(21)", "MdlOtFlushFront(21)", "GraphPassTexaDefault(21)", "GraphFlushOtList(4)",
                     "GraphFlushOtList(5)", "Gs_AddFrameCallbacks", "Gs_SetFrameMode(3)"}}));
    // The fixture is rebuilt by hand, because the first case leaves the application frozen and the
    // second must begin with a normal frame. The framework's own TearDown then closes the last
    // round.
    TearDown();
    SetUp();
  }
}

// The update half of the frame is unchanged; only the flushing is shortened. The depth is cleared
// before the front models, and the frame mode is 2, against 1 for a full picture and 3 for a
// frozen one.
TEST_F(CAppliTest, AMenuOnlyFrameDrawsTheFrontLayersAlone) {
  StartRunning();
  gAppli.mMenuOnly = 1;
  StepRecorder recorder;
  gAppli.Update();
  EXPECT_EQ(recorder.steps,
            Join({kFrameBegin, kFrameMiddle,
                  {"GraphClearDepth(21)", "MdlOtFlushFront(21)", "GraphFlushOtList(4)", "GraphFlushOtList(5)",
                   "Gs_AddFrameCallbacks", "Gs_SetFrameMode(2)"}}));
}

// The eight brightness tiles in the front list: their colour and blend mode.
struct Tiles {
  int count = 0;
  uint32_t colour = 0;
  int alphaMode = -1;
  uint32_t depth = 0;
};

// Queues the overlay into freshly reset lists and walks the packets it left at level 10 of list 5,
// the list that each frame ending above flushes last. The colour, blend mode and depth are
// overwritten on each step, so they describe the last tile visited.
Tiles DrawnBrightness(int brightness) {
  GraphResetOtLists();
  CAppli::DrawBrightness(brightness);
  Tiles tiles;
  // The top four bits of a packet's first word give its kind and the address bits lead to the next
  // packet. The walk ends at a null pointer or at the first packet of another kind, so an empty
  // level gives a count of 0.
  for (const uint8_t* t = GraphPointer(GraphOtLevelWord(5, 10) & GRAPH_ADDRESS_MASK, 28);
       t != nullptr && ReadU32LE(t) >> 28 == GRAPH_PACKET_PRIM; t = GraphPointer(ReadU32LE(t) & GRAPH_ADDRESS_MASK, 28)) {
    ++tiles.count;
    tiles.colour = ReadU32LE(t + 12);
    tiles.alphaMode = static_cast<int>(ReadU32LE(t + 4) >> 8 & 0xF);
    tiles.depth = ReadU32LE(t + 20);
  }
  return tiles;
}

TEST_F(CAppliTest, BrightnessIsAddedOrSubtractedAsGrey) {
  rigs::StartGraphics();
  // The sign chooses the blend mode, 2 for zero and above and 3 below, and the size becomes the
  // grey: -5 gives 0x05 in each channel. A size of 88 passes as 0x58, while the larger ones, 89,
  // 99 and 100, all come out as 0x57, which is 87.
  const struct Case {
    int brightness;
    uint32_t colour;
    int alphaMode;
  } cases[] = {
      {0, 0x80000000u, 2},  {-5, 0x80050505u, 3}, {100, 0x80575757u, 2},
      {88, 0x80585858u, 2}, {89, 0x80575757u, 2}, {-99, 0x80575757u, 3},
  };
  for (const Case& c : cases) {
    const Tiles tiles = DrawnBrightness(c.brightness);
    EXPECT_EQ(tiles.count, 8) << c.brightness;
    EXPECT_EQ(tiles.colour, c.colour) << c.brightness;
    EXPECT_EQ(tiles.alphaMode, c.alphaMode) << c.brightness;
    EXPECT_EQ(tiles.depth, 0xFFFFF3u);
  }
}

// The message has to pass several gates in turn: the grace period, the end of the start-up, the
// kind of scene and the loading flag. The test opens them one after the other with no controller
// connected.
TEST_F(CAppliTest, TheControllerMessageWaitsForItsMomentAndItsScene) {
  StartRunning();
  gAppli.mGraceTimer = APPLI_GRACE_FRAMES;
  gAppli.mConnectedCount = 0;
  gAppli.mStartUpBusy = 1;  // as the boot leaves it
  // Port 0 reports nothing connected until the pad layer has read it.
  CPad::Close();
  ASSERT_FALSE(CPad::IsPortReady(0));
  std::string text = formats::WriteMessageFile({{10, {"hello"}}});
  ASSERT_TRUE(rigs::EnsureGameHeaps());
  ASSERT_TRUE(gMessageMgr.Init());
  ASSERT_TRUE(gMessageMgr.Entry(text.data(), static_cast<uint32_t>(text.size())));
  ASSERT_TRUE(gMessageMgr.HasMessages());
  // The bound is inclusive, so the grace period covers APPLI_GRACE_FRAMES + 1 frames. The pad is
  // held from the first of them, although no message is visible yet.
  for (int frame = 0; frame <= APPLI_GRACE_FRAMES; ++frame) {
    gAppli.Update();
    ASSERT_EQ(gAppli.mPadMessageShown, 0) << "grace frame " << frame;
    ASSERT_EQ(gAppli.mPadHold, 1);
  }
  gAppli.Update();
  EXPECT_EQ(gAppli.mPadMessageShown, 0) << "the start-up is still busy";
  gAppli.mStartUpBusy = 0;
  // Set before each case, because a frame that hides the message clears it; otherwise a later case
  // could not tell a kept flag from one already cleared.
  gAppli.mWindowDeactivated = 1;
  const struct Case {
    int32_t sceneKind;
    uint8_t loading;
    bool shown;
  } cases[] = {{SCENE_KIND_NORMAL, 0, true}, {SCENE_KIND_DEMO, 0, false}, {SCENE_KIND_OPENING, 0, false},
               {SCENE_KIND_RESULT, 0, false}, {SCENE_KIND_RESULT_END, 0, true}, {SCENE_KIND_NORMAL, 1, false}};
  for (const Case& c : cases) {
    gAppli.mSceneKind = c.sceneKind;
    gAppli.mLoadingSuppression = c.loading;
    gAppli.Update();
    EXPECT_EQ(gAppli.mPadMessageShown, c.shown ? 1 : 0) << c.sceneKind << "/" << int{c.loading};
    // While the message is hidden the font must be drawing; while it is shown, IsDrawing must be
    // the opposite of the draw enable flag.
    EXPECT_EQ(gFont.IsDrawing(), !c.shown || !gFont.GetDrawEnable());
    EXPECT_EQ(gAppli.mWindowDeactivated, c.shown ? 1 : 0) << "hidden: the deactivation is forgotten";
    gAppli.mWindowDeactivated = 1;
  }
  // The manager is closed while text, whose data it was given, still exists.
  gMessageMgr.Exit();
  gAppli.mSceneKind = SCENE_KIND_NORMAL;
  gAppli.mLoadingSuppression = 0;
}

// Cursor 1 stands for No and 0 for Yes. The answer comes from the MoveYesNo call that sees the
// button, and that call also closes the prompt, so a caller gets it once and YESNO_NONE
// afterwards.
TEST_F(CAppliTest, TheYesNoPromptToggles_DecidesAndCancelWins) {
  Start({});
  rigs::ScriptedPad pad;
  gAppli.StartYesNo(100, 200, 0);
  EXPECT_EQ(gAppli.mYesNoCursor, 1) << "it opens on No";
  pad.Frame();
  EXPECT_EQ(gAppli.MoveYesNo(), YESNO_NONE);
  pad.Hat(9000);  // right
  pad.Frame();
  EXPECT_EQ(gAppli.MoveYesNo(), YESNO_NONE);
  EXPECT_EQ(gAppli.mYesNoCursor, 0);
  // A frame with nothing held separates the direction from the button, so the decide press arrives
  // on a neutral pad.
  pad.Release();
  pad.Frame();
  pad.Button(2, true);  // decide
  pad.Frame();
  EXPECT_EQ(gAppli.MoveYesNo(), YESNO_YES);
  EXPECT_EQ(gAppli.mYesNoActive, 0);
  EXPECT_EQ(gAppli.MoveYesNo(), YESNO_NONE) << "closed";

  pad.Release();
  pad.Frame();
  gAppli.StartYesNo(100, 200, 0);
  pad.Button(2, true);  // decide and cancel in one frame
  pad.Button(1, true);
  pad.Frame();
  EXPECT_EQ(gAppli.MoveYesNo(), YESNO_CANCEL);

  pad.Release();
  pad.Frame();
  // The prompt is opened afresh and the cursor is not touched, so deciding now answers No even
  // though an earlier prompt was left on Yes.
  gAppli.StartYesNo(100, 200, 0);
  pad.Button(2, true);
  pad.Frame();
  EXPECT_EQ(gAppli.MoveYesNo(), YESNO_NO);
}

TEST_F(CAppliTest, WithAMessageTheWordsAreCentredUnderIt) {
  Start({});
  ASSERT_TRUE(rigs::EnsureGameHeaps());
  ASSERT_TRUE(gMessageMgr.Init());
  std::string text = formats::WriteMessageFile({{77, {"A long question for the prompt"}}});
  ASSERT_TRUE(gMessageMgr.Entry(text.data(), static_cast<uint32_t>(text.size())));
  // A separate message object measures the texts first, so the expected position does not come
  // from the prompt being tested. Each result packs the width in the upper 16 bits and the height
  // in the lower 16.
  CMessage measure;
  const uint32_t message = measure.DrawMessageNoUpload(77, 0);
  const int language = gConfigData.languageIndex;
  const uint32_t yes = measure.DrawTextNoUpload(QuitPromptYes(language), 16);
  const uint32_t no = measure.DrawTextNoUpload(QuitPromptNo(language), 16);
  // The 50 is the gap between the two words. With Yes 40 wide and No 30 wide the pair takes 120;
  // under a message 300 wide drawn at 100 it starts at 100 + 150 - 60 = 190.
  const int words = static_cast<int>(yes >> 16) + static_cast<int>(no >> 16) + 50;
  const int y = gAppli.StartYesNo(100, 200, 77);
  // The message's height is measured on the font's 448-line frame; the rows are the display's,
  // half of it in field mode.
  const int height = static_cast<int>(message & 0xFFFF);
  EXPECT_EQ(y, 200 + (gGraphEnv.interlace != 0 ? height / 2 : height));
  EXPECT_EQ(gAppli.mYesNoX, 100 + static_cast<int>(message >> 16) / 2 - words / 2);
  EXPECT_EQ(gAppli.mYesNoY, y);
  gMessageMgr.Exit();
}

// Each frame advances the shutdown by one step up to 4, where it stays. The extra frames at the
// end check that the application neither wraps round nor leaves the state.
TEST_F(CAppliTest, TheEndOfTheSceneChainShutsDownAndIdles) {
  StartRunning();
  gAppli.mState = APPLI_STATE_SHUTDOWN;
  gAppli.mStep = 0;
  const struct Expect {
    int step;
  } steps[] = {{1}, {2}, {3}, {4}, {4}, {4}};
  for (const Expect& e : steps) {
    gAppli.Update();
    EXPECT_EQ(gAppli.mStep, e.step);
    EXPECT_EQ(gAppli.mState, APPLI_STATE_SHUTDOWN);
  }
}

TEST_F(CAppliTest, QueriesReadTheSystemDataAndTheSceneKind) {
  gSystemData.SetI32(SYSTEM_DATA_MISSION_NO, 7);
  gSystemData.SetI32(SYSTEM_DATA_ROOM_NO, 421);
  EXPECT_EQ(GetMissionNo(), 7);
  EXPECT_EQ(GetRoomNo(), 421);
  gSystemData.SetI16(SYSTEM_DATA_MIS_SELECT_ROOM, 305);
  // The chosen room is given out only when both flags are set; with either one missing the answer
  // is -1, whatever room number is stored.
  const struct Case {
    uint8_t a;
    uint8_t b;
    int result;
  } choices[] = {{0, 0, -1}, {1, 0, -1}, {0, 1, -1}, {1, 1, 305}};
  for (const Case& c : choices) {
    gSystemData.SetU8(SYSTEM_DATA_MIS_SELECT_FLAG_A, c.a);
    gSystemData.SetU8(SYSTEM_DATA_MIS_SELECT_FLAG_B, c.b);
    EXPECT_EQ(GetMisSelectResult(), c.result);
  }
  // Stepping through the kinds relies on their values being consecutive from the normal scene to
  // the result's end.
  for (int32_t kind = SCENE_KIND_NORMAL; kind <= SCENE_KIND_RESULT_END; ++kind) {
    gAppli.mSceneKind = kind;
    EXPECT_EQ(IsNormalScene(), kind == SCENE_KIND_NORMAL);
    EXPECT_EQ(IsDemoPlaying(), kind == SCENE_KIND_DEMO);
  }
  EXPECT_EQ(GetGameContext(), nullptr);
  CGameMediator mediator;
  gAppli.mpGameContext = &mediator;
  EXPECT_EQ(GetGameContext(), &mediator);
  // A context without a player gives null here, so callers must check the player as well as the
  // context.
  EXPECT_EQ(GameGetPlayer(), nullptr);
  // The mediator lives on this function's stack, so the global pointer has to be cleared before it
  // goes out of scope and TearDown runs.
  gAppli.mpGameContext = nullptr;
  gAppli.RequestFocusPause();
  EXPECT_EQ(gAppli.mWindowDeactivated, 1);
}

TEST_F(CAppliTest, WorldToScreenGivesWholePixels) {
  Start({});
  CCamera camera;
  // The camera stands 500 in front of the origin and looks straight at it, so the origin must fall
  // on the centre of the view.
  camera.Init();
  camera.mEye = FVECTOR{0.0f, 0.0f, -500.0f, 1.0f};
  camera.mTarget = FVECTOR{0.0f, 0.0f, 0.0f, 1.0f};
  camera.CalcMatrix();
  gAppli.GetView().SetCamera(&camera);
  const FVECTOR centre{0.0f, 0.0f, 0.0f, 1.0f};
  IVECTOR fixed{};
  Vu0RotTransPers(&fixed, gAppli.GetView().GetWorldScreen(), &centre, 0);
  IVECTOR out{};
  gAppli.WorldToScreen(&out, &centre);
  // The transform gives fixed point with four fraction bits, and the shift drops them: 32768
  // becomes 2048, and so does 32775.
  EXPECT_EQ(out.x, fixed.x >> 4);
  EXPECT_EQ(out.y, fixed.y >> 4);
  EXPECT_EQ(out.z, fixed.z >> 4);
  EXPECT_EQ(out.x, 2048) << "the centre of the view";
  EXPECT_EQ(out.y, 2048);
}

}  // namespace
