// The game-main scene's states in a room: the room's caption, the doors, the pause screen and
// the death with its continue screen.
#include "game/scene/CSceneGameMain.h"

#include <gtest/gtest.h>

#include "tests/game/scene/GameMainFixture.h"

namespace {

using test::GameMainTest;
using test::Rig;
using test::Room;

// ---- The caption ----
TEST(GameMainCaption, RoomNameStandsThenSlidesAndEnds) {
  CSceneGameMain::SCaption caption = CSceneGameMain::StartCaption(105, false);
  CSceneGameMain::SCaptionDraw draw{};
  ASSERT_TRUE(CSceneGameMain::CaptionFrame(&caption, 105, &draw));
  EXPECT_EQ(draw.message, 30105);
  EXPECT_EQ(draw.x, 35);
  EXPECT_EQ(draw.y, 200);
  EXPECT_EQ(draw.size, 16);
  // Alpha 0x80 with 200 (0xc8) in each of the three colour bytes: 0x80c8c8c8.
  EXPECT_EQ(draw.colour, 0x80000000u | 200u * 0x010101u);
  int frames = 1;
  while (CSceneGameMain::CaptionFrame(&caption, 105, &draw)) {
    ++frames;
    // The timer starts at 360: the caption stands for 121 frames, then moves left by 3 a frame.
    if (frames == 122) {
      EXPECT_EQ(draw.x, 35);
    }
    if (frames == 123) {
      EXPECT_EQ(draw.x, 32);
    }
  }
  // The call before the loop is frame 1, so 360 counts every frame for which CaptionFrame returned
  // true.
  EXPECT_EQ(frames, 360);
  EXPECT_EQ(caption.active, 0);
  // The text fades through its colour: the three bytes have gone from 200 to 0 while the alpha
  // stays 0x80.
  EXPECT_EQ(draw.colour, 0x80000000u);

  caption = CSceneGameMain::StartCaption(600, false);
  EXPECT_FALSE(CSceneGameMain::CaptionFrame(&caption, 600, &draw));
  caption = CSceneGameMain::StartCaption(105, true);
  ASSERT_TRUE(CSceneGameMain::CaptionFrame(&caption, 105, &draw));
  EXPECT_EQ(draw.message, 12602);
  EXPECT_EQ(draw.size, 32);
}

// ---- The door ----
TEST(GameMain, DoorKindsFadeAndTheNextSceneGivesTheLeaveKind) {
  // Each row pairs a door kind with a next scene. The fade, the chime, the capture and the freeze
  // are checked against the door kind, and the value the scene returns against the row's leave
  // kind.
  struct Case {
    const char* name;
    int kind;
    int nextKind;
    uint32_t colour;  // the fade's end colour, 0: no fade
    int frames;
    int streams;      // the stream fader's target, -1 untouched
    int leave;
  } cases[] = {
      {"black", DOOR_FADE_NORMAL, NEXT_SCENE_ROOM, 0x80000000u, 30, 0, GAME_MAIN_LEAVE_ROOM},
      {"white", DOOR_FADE_WHITE, NEXT_SCENE_DEMO, 0x80ffffffu, 60, -1, GAME_MAIN_LEAVE_DEMO},
      {"effect", DOOR_FADE_ROOM, NEXT_SCENE_MISSION_START, 0, 0, -1, GAME_MAIN_LEAVE_MISSION_START},
      {"break", DOOR_FADE_RESULT, NEXT_SCENE_RESULT, 0, 0, -1, GAME_MAIN_LEAVE_RESULT},
  };
  for (const Case& c : cases) {
    auto rig = std::make_unique<Rig>();
    Rig& r = *rig;
    ASSERT_TRUE(r.StartInMain()) << c.name;
    // Drops the sounds of the room's start, so that only those of the door are counted below.
    r.env.TakeSounds();
    r.event.SetNext(c.nextKind, 101, 0);
    r.scene.RequestDoor(c.kind);
    r.Frame();
    EXPECT_EQ(r.scene.GetLeaveKind(), c.leave) << c.name;
    EXPECT_EQ(gGameMainWhiteFade, c.kind == DOOR_FADE_WHITE ? 1 : 0) << c.name;
    EXPECT_EQ(gAppli.mCaptureRequest, c.kind == DOOR_FADE_RESULT ? 1 : 0) << c.name;
    const std::vector<int> sounds = r.env.TakeSoundNumbers(0);
    const bool chime = c.kind == DOOR_FADE_ROOM || c.kind == DOOR_FADE_WHITE;
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), 9), chime ? 1 : 0) << c.name;
    EXPECT_EQ(r.scene.GetMediator().mSuspended, c.kind == DOOR_FADE_ROOM ? 1 : 0) << c.name;
    if (c.colour != 0) {
      // One fade step ran in the frame: the colour is reached at the last of c.frames steps.
      for (int i = 2; i < c.frames; ++i) gFadeControl.Update();
      // For the 30-frame fade, one step in r.Frame() and 28 in the loop make 29, so the colour is
      // not there yet; the next step is the 30th.
      EXPECT_NE(gFadeControl.GetColor(), c.colour) << c.name;
      gFadeControl.Update();
      EXPECT_EQ(gFadeControl.GetColor(), c.colour) << c.name;
    }
    CCriAdxFader& fader = gCriAdx.GetStream(1).GetFader(GAME_MAIN_FADER);
    if (c.streams >= 0) {
      // Thirty steps bring the fader to its target. Of these doors only the black one fades the
      // stream; the others leave its fader idle.
      for (int i = 0; i < 30; ++i) fader.Step();
      EXPECT_EQ(fader.GetCurrent(), c.streams) << c.name;
    } else {
      EXPECT_EQ(fader.GetMode(), CCriAdxFader::MODE_NONE) << c.name;
    }
    EXPECT_EQ(r.RunToEnd(), c.leave) << c.name;
  }
}

TEST(GameMain, ABreakDoorShattersTheFrozenPictureBeforeTheRoomEnds) {
  auto rig = std::make_unique<Rig>();
  Rig& r = *rig;
  ASSERT_TRUE(r.StartInMain());
  // The screen-break file in its stay slot, as the mission loads it.
  test::LayoutRecord file(formats::ScreenBreakChunks(), 920);
  SLoadOne* slot = gLoadCtrl.GetLoadOne(LD_KIND_STAY, 2);
  // The slot points into file, a local, so file has to outlive the room's use of the slot.
  slot->desc = &file.desc;
  slot->data = file.record.data;
  slot->memory.MoveFrom(file.record.memory);
  slot->state = LD_STATE_LOADED;
  r.event.SetNext(NEXT_SCENE_RESULT, 101, 0);
  r.scene.RequestDoor(DOOR_FADE_RESULT);
  r.Frame();
  ASSERT_NE(r.world.mBreakCtrl.work, nullptr);
  EXPECT_EQ(r.world.mBreakCtrl.start, 1) << "started at once";
  r.Frame();
  EXPECT_EQ(r.world.mBreakCtrl.step, SCRN_BREAK_CRACK) << "the door moves the break's list";
  EXPECT_EQ(r.RunToEnd(), GAME_MAIN_LEAVE_RESULT);
  // Locals are destroyed in reverse order, file before the rig, so the break is removed here while
  // its file still exists.
  r.world.RemoveBreak();
}

TEST(GameMain, TheDoorEffectStyleFollowsTheRandomNumbers) {
  std::set<uint32_t> styles;
  for (uint32_t seed = 1; seed <= 8; ++seed) {
    auto rig = std::make_unique<Rig>();
    Rig& r = *rig;
    ASSERT_TRUE(r.StartInMain());
    // The low bit of the first number after seeding predicts the style. Seeding again before
    // RequestDoor lets the scene draw the same number, so another draw taken ahead of the scene's
    // choice would break this test.
    gMtRandom.SetSeed(seed);
    const uint32_t style = gMtRandom.GetU32() & 1;
    styles.insert(style);
    gMtRandom.SetSeed(seed);
    r.scene.RequestDoor(DOOR_FADE_ROOM);
    CScrEfcGenerator& effects = r.scene.GetScrEfcGenerator();
    // The start and 31 steps of the ramps.
    for (int i = 0; i < 31; ++i) r.Frame();
    if (style == 0) {
      const SScrEfc* flicker = effects.GetEffect(SCREFC_ANTI_FLICKER);
      const SScrEfc* edge = effects.GetEffect(SCREFC_EDGE_ANTIALIASE);
      ASSERT_NE(flicker, nullptr) << seed;
      ASSERT_NE(edge, nullptr) << seed;
      EXPECT_EQ(effects.GetEffect(SCREFC_DEPTH_FIELD), nullptr) << seed;
      // Every ramp at its limit but the slow fourth parameter (2 a frame toward 80) and the alpha.
      EXPECT_EQ(flicker->param.antiFlicker.SlideT, 300) << seed;
      EXPECT_EQ(flicker->param.antiFlicker.SlideB, 150) << seed;
      EXPECT_EQ(flicker->param.antiFlicker.SlideL, 400) << seed;
      EXPECT_EQ(flicker->param.antiFlicker.SlideR, 62) << seed;
      // Form 0 warms the red to 175; green and blue stay 128; alpha 4 a frame.
      EXPECT_EQ(flicker->param.antiFlicker.Color, 0x7c8080afu) << seed;
      // 248 is 31 frames of 8, for the level here and for the alpha on the next line.
      EXPECT_EQ(edge->param.edgeAntialias.level.value[1], 248) << seed;
      EXPECT_EQ(edge->param.edgeAntialias.Alpha, 248u << 24) << seed;
      EXPECT_EQ(edge->param.edgeAntialias.Mode, 1) << seed;
    } else {
      // In the depth colour 0xc8737380 the top byte is the alpha, 200. The two 0x73 bytes are 115,
      // which is 127 less 12 steps of 1 and still on the way to 111; the low byte has reached its
      // 128.
      const SScrEfc* depth = effects.GetEffect(SCREFC_DEPTH_FIELD);
      const SScrEfc* haze = effects.GetEffect(SCREFC_HEAT_HAZE);
      ASSERT_NE(depth, nullptr) << seed;
      ASSERT_NE(haze, nullptr) << seed;
      EXPECT_EQ(effects.GetEffect(SCREFC_ANTI_FLICKER), nullptr) << seed;
      // Alpha 200 after 20 steps; 12 steps of the second phase from 127 toward (128, 111, 111).
      EXPECT_EQ(depth->param.depthField.Color, 0xc8737380u) << seed;
      EXPECT_EQ(depth->param.depthField.Power, 2) << seed;
      EXPECT_FLOAT_EQ(depth->param.depthField.StartZ, 10.0f) << seed;
      EXPECT_EQ(haze->param.heatHaze.Color >> 24, 127u) << seed;
      EXPECT_FLOAT_EQ(haze->param.heatHaze.EndZ, 20.0f) << seed;
    }
    EXPECT_EQ(r.RunToEnd(), GAME_MAIN_LEAVE_ROOM) << seed;
  }
  // Both styles must have come up among the eight seeds, or one of the branches above went
  // untested.
  EXPECT_EQ(styles.size(), 2u);
}

// ---- The pause screen ----
TEST(GameMain, PauseQuitRetryAndResume) {
  struct Case {
    const char* name;
    int32_t result;
    bool palace;
    int leave;  // -1: back to the room
    int returnCode;
  } cases[] = {
      {"quit", UID_PAUSE_QUIT, false, GAME_MAIN_LEAVE_QUIT, 2},
      {"quit the palace", UID_PAUSE_QUIT, true, GAME_MAIN_LEAVE_QUIT, 4},
      {"retry", UID_PAUSE_RETRY, false, GAME_MAIN_LEAVE_RETRY, 0},
      {"resume", UID_PAUSE_RESUME, false, -1, 0},
  };
  for (const Case& c : cases) {
    auto rig = std::make_unique<Rig>();
    Rig& r = *rig;
    // The main mission's number and class are stored beside the palace mode. Quitting the palace
    // brings them back into the ordinary mission fields: mission 7, and class 5 as difficulty 2
    // with one-hit on.
    gSystemData.SetU8(SYSTEM_DATA_PALACE_MODE, c.palace ? 1 : 0);
    gSystemData.SetI32(SYSTEM_DATA_PALACE_MAIN_MISSION, 7);
    gSystemData.SetU8(SYSTEM_DATA_PALACE_MAIN_CLASS, 5);
    ASSERT_TRUE(r.StartInMain()) << c.name;
    gAppli.mWindowDeactivated = 1;  // the window lost the focus: the pause opens
    r.Frame();
    ASSERT_EQ(r.scene.GetState(), GAME_MAIN_PAUSE) << c.name;
    EXPECT_EQ(gAppli.mWindowDeactivated, 0) << c.name;
    // The frame before changed the state and cleared the window flag; the screen is looked for
    // after this second one.
    r.Frame();
    CUIDPause* pause = Rig::FindScreen<CUIDPause>();
    ASSERT_NE(pause, nullptr) << c.name;
    EXPECT_EQ(r.scene.GetMediator().mSuspended, 1) << c.name;
    // Writing the result stands in for the player's choice on the screen, and the next frame acts
    // on it.
    pause->mResult = c.result;
    r.Frame();
    if (c.leave < 0) {
      EXPECT_EQ(r.scene.GetState(), GAME_MAIN_MAIN) << c.name;
      EXPECT_EQ(r.scene.GetMediator().mSuspended, 0) << c.name;
    } else {
      EXPECT_EQ(r.RunToEnd(), c.leave) << c.name;
      EXPECT_EQ(gMisSelectReturnCode, c.returnCode) << c.name;
    }
    if (c.palace) {
      EXPECT_EQ(gSystemData.GetI32(SYSTEM_DATA_MISSION_NO), 7);
      EXPECT_EQ(gSystemData.GetU8(SYSTEM_DATA_DIFFICULTY), 2);
      EXPECT_EQ(gSystemData.GetU8(SYSTEM_DATA_ONE_HIT), 1);
    }
  }
}

TEST_F(GameMainTest, ResumingRestoresExactlyThePausedEffects) {
  Rig& r = *rig_;
  ASSERT_TRUE(r.StartInMain());
  SScrEfc* fog = gScrEfcMgr.Create(SCREFC_GRADATION_FOG);
  SScrEfc* noise = gScrEfcMgr.Create(SCREFC_RANDOM_NOISE);
  SScrEfc* glare = gScrEfcMgr.Create(SCREFC_LIGHT_GLARE);
  SScrEfc* held = gScrEfcMgr.Create(SCREFC_PROCEDURAL_MIST);
  // Paused by hand before the pause screen opens. The resume has to tell this effect from those
  // the pause itself stopped: waking every paused effect would wake this one too.
  gScrEfcMgr.Pause(held);
  gAppli.mWindowDeactivated = 1;
  r.Frame();
  r.Frame();
  EXPECT_TRUE(gScrEfcMgr.IsPaused(fog));
  EXPECT_TRUE(gScrEfcMgr.IsPaused(noise));
  // The pause does not stop every effect: the light glare runs on behind the screen.
  EXPECT_FALSE(gScrEfcMgr.IsPaused(glare));
  CUIDPause* pause = Rig::FindScreen<CUIDPause>();
  ASSERT_NE(pause, nullptr);
  pause->mResult = UID_PAUSE_RESUME;
  r.Frame();
  ASSERT_EQ(r.scene.GetState(), GAME_MAIN_MAIN);
  EXPECT_FALSE(gScrEfcMgr.IsPaused(fog));
  EXPECT_FALSE(gScrEfcMgr.IsPaused(noise));
  EXPECT_TRUE(gScrEfcMgr.IsPaused(held)) << "paused before the pause: stays paused";
  for (SScrEfc* effect : {fog, noise, glare, held}) gScrEfcMgr.End(effect);
}

// ---- The death ----
TEST(GameMain, DeathCountsAndTheContinueScreenDecides) {
  struct Case {
    const char* name;
    int result;  // of the continue screen
    int state;   // the state it leads to
    int leave;
    int32_t gameOver;
  } cases[] = {
      {"continue here", 1, GAME_MAIN_MAIN, -1, 0},
      {"from the restart point", 2, GAME_MAIN_END, GAME_MAIN_LEAVE_ROOM, 0},
      {"retry", 3, GAME_MAIN_END, GAME_MAIN_LEAVE_RETRY, 0},
      {"give up", 4, GAME_MAIN_END, GAME_MAIN_LEAVE_GAME_OVER, 1},
  };
  for (const Case& c : cases) {
    auto rig = std::make_unique<Rig>();
    Rig& r = *rig;
    ASSERT_TRUE(r.StartInMain()) << c.name;
    // Made after the room has started, so the counts below cover only the death and what follows
    // it.
    StepRecorder steps;
    r.Die();
    r.Frame();
    ASSERT_EQ(r.scene.GetState(), GAME_MAIN_DEAD) << c.name;
    r.Frame();
    EXPECT_EQ(gSystemData.GetI32(SYSTEM_DATA_DEATHS), 1) << c.name;
    CUIDGoldOrb* screen = Rig::FindScreen<CUIDGoldOrb>();
    ASSERT_NE(screen, nullptr) << c.name;
    screen->mResult = c.result;
    screen->mStep[0] = 6;  // the screen's final step
    ASSERT_TRUE(r.RunUntil(c.state)) << c.name;
    if (c.leave >= 0) {
      // RunUntil stops when the end state is reached; one more frame returns the leave kind.
      EXPECT_EQ(r.Frame(), c.leave) << c.name;
    }
    EXPECT_EQ(gGameOverFlag, c.gameOver) << c.name;
    const auto count = [&steps](const char* step) { return std::count(steps.steps.begin(), steps.steps.end(), step); };
    if (c.result == 1) {
      EXPECT_EQ(r.Player()->mAction, eActRecover) << c.name << ": the player gets up";
    }
    // Only the restart point resets the player; a continue on the spot makes him get up instead.
    EXPECT_EQ(count("CPlayer::ResetForRetry"), c.result == 2 ? 1 : 0) << c.name;
    if (c.result == 2) {
      EXPECT_EQ(r.event.GetNextKind(), NEXT_SCENE_ROOM) << c.name;
      EXPECT_EQ(r.event.GetNextNo(), 100) << c.name;
    }
  }
}

// The mission's difficulty value rises by its rate in every frame of play (the frame in which the
// player is found dead included), not while an event holds the game nor in the death state, and only
// a continue from the restart point takes it back: to 20 below the level the mission started from.
TEST(GameMain, TheDifficultyRisesInPlayAndOnlyTheRestartPointLowersIt) {
  // One record serves all cases. The value starts at 150 and gains 0.5 a frame, far below the
  // maximum of 400, so the limit plays no part in the numbers here.
  MissionRankRecord record{};
  record.start = 150.0f;
  record.maximum = 400.0f;
  record.rate = 0.5f;
  struct Case {
    const char* name;
    int result;   // of the continue screen
    float after;  // the value once the screen has answered
  } cases[] = {
      {"continue here", 1, 155.5f},
      {"from the restart point", 2, 130.0f},
      {"retry", 3, 155.5f},
      {"give up", 4, 155.5f},
  };
  for (const Case& c : cases) {
    auto rig = std::make_unique<Rig>();
    Rig& r = *rig;
    ASSERT_TRUE(r.StartInMain()) << c.name;
    // Set once the room is in play, so that the value is 150 when the counted frames begin: 150 +
    // 6 * 0.5 = 153.
    r.difficult.Set(&record);
    for (int i = 0; i < 6; ++i) r.Frame();
    EXPECT_FLOAT_EQ(r.difficult.Get(), 153.0f) << c.name << ": six frames of play";
    r.scene.BeginEvent(0);
    for (int i = 0; i < 6; ++i) r.Frame();
    EXPECT_FLOAT_EQ(r.difficult.Get(), 153.0f) << c.name << ": an event holds it";
    r.scene.EndEvent(0);
    // These four frames add 2 and the frame that finds the player dead adds 0.5: 153 + 2.5 =
    // 155.5.
    for (int i = 0; i < 4; ++i) r.Frame();
    r.Die();
    r.Frame();
    ASSERT_EQ(r.scene.GetState(), GAME_MAIN_DEAD) << c.name;
    r.Frame();
    EXPECT_FLOAT_EQ(r.difficult.Get(), 155.5f) << c.name << ": the death state holds it";
    CUIDGoldOrb* screen = Rig::FindScreen<CUIDGoldOrb>();
    ASSERT_NE(screen, nullptr) << c.name;
    screen->mResult = c.result;
    screen->mStep[0] = 6;  // the screen's final step
    // One frame is enough for the scene to act on the answer. The restart point gives 150 - 20 =
    // 130, reckoned from the start value and not from the 155.5 reached.
    r.Frame();
    EXPECT_FLOAT_EQ(r.difficult.Get(), c.after) << c.name;
  }
}

// In the palace a death is not counted, opens no continue screen and leads to the result with the
// special flag set. In the ordinary game a full counter keeps its largest value instead of
// wrapping to 0, and the continue screen still opens.
TEST(GameMain, DeathInThePalaceOrAtTheLimitCountsNothing) {
  struct Case {
    const char* name;
    bool palace;
    uint32_t deaths;
    int leave;  // -1: the continue screen opens
  } cases[] = {
      {"palace", true, 5, GAME_MAIN_LEAVE_RESULT},
      {"counter full", false, 0xffffffffu, -1},
  };
  for (const Case& c : cases) {
    auto rig = std::make_unique<Rig>();
    Rig& r = *rig;
    gSystemData.SetU8(SYSTEM_DATA_PALACE_MODE, c.palace ? 1 : 0);
    // The field is signed, so 0xffffffff goes in as -1 and is cast back to unsigned for the
    // comparison.
    gSystemData.SetI32(SYSTEM_DATA_DEATHS, static_cast<int32_t>(c.deaths));
    ASSERT_TRUE(r.StartInMain()) << c.name;
    r.Die();
    r.Frame();
    r.Frame();
    EXPECT_EQ(static_cast<uint32_t>(gSystemData.GetI32(SYSTEM_DATA_DEATHS)), c.deaths) << c.name;
    EXPECT_EQ(gSpecialResultFlag, c.palace ? 1 : 0) << c.name;
    EXPECT_EQ(Rig::FindScreen<CUIDGoldOrb>() != nullptr, !c.palace) << c.name;
    if (c.leave >= 0) {
      EXPECT_EQ(r.RunToEnd(), c.leave) << c.name;
    }
  }
}

TEST_F(GameMainTest, WithoutAContinueScreenTheGameIsOver) {
  Rig& r = *rig_;
  ASSERT_TRUE(r.StartInMain());
  // Nothing is left in the heap the menus take from.
  CHeapFrame all;
  // One allocation as large as the whole of heap 2, block count times block size. It needs every
  // block to be free, so this line fails if something in the room's start holds memory there.
  ASSERT_NE(MemAlloc(&all, static_cast<unsigned>(GameHeap(2).blockCount * GameHeap(2).blockSize), 2), nullptr);
  AssertRecorder asserts;
  r.Die();
  r.Frame();
  r.Frame();
  // Given back only after the frame in which the continue screen was wanted: the screen cannot be
  // made, but the rest of the room's run has the heap again.
  MemFree(&all);
  EXPECT_EQ(Rig::FindScreen<CUIDGoldOrb>(), nullptr);
  // With no screen to answer, the scene leaves as it does when the player gives up: the game-over
  // kind, with its flag set.
  EXPECT_EQ(r.RunToEnd(), GAME_MAIN_LEAVE_GAME_OVER);
  EXPECT_EQ(gGameOverFlag, 1);
}

}  // namespace
