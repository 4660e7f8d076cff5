/*
 * Checks the mission result screen from grading through the counts, the rank stamp and the menu to
 * the answer given to the owner. The fixture describes a run that earns the top rank in all five
 * criteria, and cases change single values before making a screen. Most of the control is in
 * mPhase: 1 waits for mGoOn, 2 counts, 3 stamps the rank, 6 waits for mNext, 7 is the menu, 8 and
 * 9 pass the save choice to the owner, and 10 is the end. Start and StartMenu carry a screen to
 * phases 2 and 7, so that a case can begin at the part it checks.
 */
#include "game/ui/result/CUIDResult.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "game/core/CAppli.h"
#include "game/core/CGameW.h"
#include "game/core/CSystemData.h"
#include "game/core/GameTables.h"
#include "game/ui/UIDCommon.h"
#include "high/screen/CFadeControl.h"
#include "low/CriAdx.h"
#include "low/GraphEnv.h"
#include "low/LittleEndian.h"
#include "tests/support/AssertRecorder.h"
#include "tests/support/LayoutRecord.h"
#include "tests/support/MenuPad.h"
#include "rigs/ModelFixture.h"
#include "formats/ResultScreenFiles.h"
#include "tests/support/ScreenEnv.h"

namespace {

using Pad = test::MenuPad;

// The sound bank whose numbers the count and letter checks ask for: 31 while digits spin, 32 when
// a letter appears.
constexpr int kJingleBank = 7;

// A digit's texture cell in 4096ths of the texture: u, v.
struct Cell {
  int u;
  int v;
};
// Five digits to a row, 384 apart in u and 640 in v: digit 7 has u = (7 % 5) x 384 = 768 and v =
// (7 / 5) x 640 = 640. Digits five apart share their u and differ in v alone.
constexpr Cell kDigitCell[10] = {{0, 0},   {384, 0},   {768, 0},   {1152, 0},   {1536, 0},
                                 {0, 640}, {384, 640}, {768, 640}, {1152, 640}, {1536, 640}};

class CUIDResultTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GameTablesReset();
    gAppli.mpGameW = &gameW_;
    // Filled with a value that grading doesn't leave for a top result, so the 5 expected at index
    // 1 must have been written by the screen.
    for (uint8_t& b : gameW_.mMissionResult) b = 0xff;
    gSystemData.SetI32(SYSTEM_DATA_MISSION_NO, 1);
    gSystemData.SetU8(SYSTEM_DATA_DIFFICULTY, 0);
    gSystemData.SetU8(SYSTEM_DATA_CHARACTER, 0);
    gSystemData.SetFrameRate(60);
    gFadeControl.Reset();
    // Mission 1, difficulty 0: time 1:09 (109 < T0 110), 600 orbs, style 4500, no damage or items.
    gameW_.mPlayTime = 69 * 60;
    // Time is in frames, 69 seconds at 60 a second. Style is a weighted average, sum over weight,
    // graded in hundredths: 45.0 / 1.0 gives 4500. With the weight at 1, a case sets the average
    // by changing mStyleSum alone.
    gameW_.mOrbTotal = 600;
    gameW_.mStyleSum = 45.0f;
    gameW_.mStyleWeight = 1.0f;
  }
  void TearDown() override {
    // Ends the screens while the game object they were given through gAppli is still in place.
    test::ScreenEnv::EndAllWorks();
    gAppli.mpGameW = nullptr;
    gFadeControl.Reset();
    GameTablesReset();
  }

  // One frame: the pad, the works, the fade; the display frame counter counts on.
  void Frame() {
    // The counter is raised before the works run, so during a frame and in the checks after it
    // displayFrame_ is the number the screen saw. The jingle case relies on this for its odd and
    // even frames.
    gGraphEnv.frameCounter = ++displayFrame_;
    pad.Frame();
    gFadeControl.Update();
  }
  void Frames(int count) {
    for (int i = 0; i < count; ++i) Frame();
  }
  // The button is let go after the frame, so the screen sees the release in the next Frame at the
  // earliest. Pressing the same button twice therefore needs a Frame in between, or no frame runs
  // with it up.
  void Press(Pad::Button button) {
    pad.Hold(button, true);
    Frame();
    pad.Hold(button, false);
  }
  // Tests the condition before running anything, so it returns 0 when the state is already
  // reached. At the limit it records a failure but doesn't stop the case.
  template <class Pred>
  int RunUntil(Pred pred, int limit = 600) {
    int frames = 0;
    while (!pred() && frames < limit) {
      Frame();
      ++frames;
    }
    EXPECT_TRUE(pred()) << "not reached in " << limit << " frames";
    return frames;
  }
  // Made, graded and started by the owner: the first frame of the counts is next.
  CUIDResult* Start(uint8_t menuLock = 0) {
    CUIDResult* screen = CUIDResult::Create(file_.get(), menuLock);
    EXPECT_NE(screen, nullptr);
    RunUntil([&] { return screen->mPhase == 1; });
    screen->mGoOn = 1;
    RunUntil([&] { return screen->mPhase == 2; });
    // Drops the sounds made so far, so a case hears just what follows the start.
    env.TakeSounds();
    return screen;
  }
  // Through the counts, the stamp and the bonuses by decide presses into the menu.
  CUIDResult* StartMenu(uint8_t menuLock = 0) {
    CUIDResult* screen = Start(menuLock);
    // The first press ends the counts. The wait for phase 3 gives the pad frames with the button
    // up, so the second press is a new one and takes the screen from the stamp straight to 6.
    Press(Pad::DECIDE);
    RunUntil([&] { return screen->mPhase == 3; });
    Press(Pad::DECIDE);
    EXPECT_EQ(screen->mPhase, 6);
    screen->mNext = 1;
    RunUntil([&] { return screen->mPhase == 7; });
    env.TakeSounds();
    return screen;
  }
  static CModel* Model(CUIDResult* screen, int layout) { return screen->GetLayout(layout).GetModel(); }
  static Cell PartCell(CUIDResult* screen, int layout, int part) {
    const SMdlMaterial& m = Model(screen, layout)->GetPart(part)->materials[0];
    return Cell{m.u, m.v};
  }
  static uint32_t PartGrey(CUIDResult* screen, int layout, int part) {
    const int32_t* c = Model(screen, layout)->GetPart(part)->color;
    return static_cast<uint32_t>(c[0] | c[1] << 8 | c[2] << 16);
  }
  static bool Visible(CUIDResult* screen, int layout, int part) { return Model(screen, layout)->IsPartVisible(part); }

  test::ScreenEnv env;
  Pad pad{env};
  test::LayoutRecord file_{formats::ResultScreenChunks()};
  CGameW gameW_;
  int displayFrame_ = 0;
};

TEST_F(CUIDResultTest, GradesInItsFirstFrameAndKeepsTheRank) {
  CUIDResult* screen = CUIDResult::Create(file_.get(), 0);
  // Catches the report about the picture that can't be loaded, so that the rest of the first frame
  // can be checked.
  AssertRecorder asserts;  // no picture file can be loaded here
  Frame();
  const SMissionGrade& grade = screen->GetGrade();
  for (int i = 0; i < 5; ++i) EXPECT_EQ(grade.ranks[i], 4) << i;
  EXPECT_EQ(screen->GetOverall(), 4);
  EXPECT_EQ(screen->mBonus, 5000);
  // The overall rank is 4, and this value stops at 3.
  EXPECT_EQ(screen->mBreakType, 3) << "the overall rank limited to 3";
  EXPECT_EQ(gameW_.mMissionResult[1], 5) << "all best";
  EXPECT_EQ(screen->mPhase, 1);
  // The time 00:01:09 in the six parts of layout 1; the letters of layout 6 at rank 4's cell.
  const int time[6] = {0, 0, 0, 1, 0, 9};
  // Comparing u tells the digits apart except for pairs five apart: 4 and 9 both have 1536. The v
  // check on the last part settles that one as 9.
  for (int part = 0; part < 6; ++part) EXPECT_EQ(PartCell(screen, 1, part).u, kDigitCell[time[part]].u) << part;
  EXPECT_EQ(PartCell(screen, 1, 5).v, kDigitCell[9].v);
  EXPECT_EQ(PartCell(screen, 6, 0).u, 0);
  EXPECT_EQ(PartCell(screen, 6, 0).v, 0);
  for (int part = 0; part < 7; ++part) EXPECT_FALSE(Visible(screen, 1, part)) << "the digits stay hidden";
}

TEST_F(CUIDResultTest, GradesStyleAgainstTheStyleThresholdsOfEveryMission) {
  // Mission 5, difficulty 3: the style counter's thresholds are 40/35/30/20 for the first half and
  // 50/40/30/20 for character 3's, in whole units of the average; the result grades in hundredths.
  const struct Case {
    int character;
    float average;
    int32_t rank;
  } cases[] = {
      {0, 45.0f, 4},
      {0, 40.0f, 3},  // equal to S0 is not above it
      {0, 25.0f, 1},
      {3, 45.0f, 3},
      {3, 50.5f, 4},
  };
  gSystemData.SetI32(SYSTEM_DATA_MISSION_NO, 5);
  gSystemData.SetU8(SYSTEM_DATA_DIFFICULTY, 3);
  for (const Case& c : cases) {
    gSystemData.SetU8(SYSTEM_DATA_CHARACTER, static_cast<uint8_t>(c.character));
    gameW_.mStyleSum = c.average;
    // A fresh record per case, since each screen takes over and later releases the one it was made
    // from.
    test::LayoutRecord file(formats::ResultScreenChunks());
    CUIDResult* screen = CUIDResult::Create(file.get(), 0);
    AssertRecorder asserts;  // no picture file can be loaded here
    Frame();
    EXPECT_EQ(screen->GetGrade().values[RANK_CRITERION_STYLE], static_cast<int32_t>(c.average * 100.0f));
    EXPECT_EQ(screen->GetGrade().ranks[RANK_CRITERION_STYLE], c.rank) << c.character << " " << c.average;
    test::ScreenEnv::EndAllWorks();
  }
}

TEST_F(CUIDResultTest, PicksThePictureByCharacterSelectorAndRank) {
  struct Case {
    int character;
    int selector;
    int32_t styleSum;  // 45: rank 4; 0: style 0 (sum 21, rank 3); see below for rank 2
    int32_t orbs;
    int file;
  } const cases[] = {
      {0, 2, 45, 600, 240},
      {3, 2, 0, 0, 292},  // style 0, orbs 0: sum 17, rank 2
      {0, 6, 45, 600, -1},
      {3, 3, 45, 600, -1},
  };
  for (const Case& c : cases) {
    gSystemData.SetU8(SYSTEM_DATA_CHARACTER, static_cast<uint8_t>(c.character));
    // Both entries get the same selector, so the result doesn't depend on which of them the screen
    // reads.
    gameW_.mResultPicture[0] = c.selector;
    gameW_.mResultPicture[1] = c.selector;
    gameW_.mStyleSum = static_cast<float>(c.styleSum);
    gameW_.mOrbTotal = c.orbs;
    test::LayoutRecord file(formats::ResultScreenChunks());
    CUIDResult* screen = CUIDResult::Create(file.get(), 0);
    AssertRecorder asserts;
    Frame();
    // -1 stands for no picture. The same selector 2 gives a different file for the other character
    // and rank, and selectors 6 and 3 give none for characters 0 and 3.
    EXPECT_EQ(screen->GetPictureFileNo(), c.file) << c.character << "/" << c.selector;
    EXPECT_EQ(screen->mPhase, 1) << "without the file the screen goes on";
    EXPECT_EQ(Visible(screen, 0, 0), c.character != 3) << "part 0 of the frame is hidden for character 3";
    EXPECT_TRUE(Visible(screen, 0, 1));
    test::ScreenEnv::EndAllWorks();
  }
}

TEST_F(CUIDResultTest, AZeroValueIsDoneAtOnceAndItsLetterFlashesAfterThirtyFrames) {
  // With the fixture's 69 seconds the digits would have to spin first; 0 skips that and leaves the
  // wait and the flash to be timed.
  gameW_.mPlayTime = 0;  // time code 0
  CUIDResult* screen = Start();
  Frame();  // the first count frame: the display starts at 0
  Frame();  // done at once
  EXPECT_EQ(screen->GetSubPhase(), 2);
  // The letter stays hidden through all 30 frames and appears on the 31st, together with its
  // jingle.
  Frames(30);
  EXPECT_FALSE(Visible(screen, 6, 0));
  env.TakeSounds();
  Frame();
  EXPECT_TRUE(Visible(screen, 6, 0));
  EXPECT_EQ(PartGrey(screen, 6, 0), 0xFFFFFFu) << "white";
  EXPECT_EQ(env.TakeSoundNumbers(kJingleBank), std::vector<int>{32});
  // Then it dims by 8 a frame to 128 (20 frames later): 255 - 8 x 16 = 127, held at 128.
  Frames(21);
  EXPECT_EQ(PartGrey(screen, 6, 0), 0xFFFFFFu);
  Frame();
  // The first dimming step: 255 - 8 = 247, which is 0xF7 in each component.
  EXPECT_EQ(PartGrey(screen, 6, 0), 0xF7F7F7u);
  RunUntil([&] { return screen->GetCountPhase() == 2; });
  EXPECT_EQ(PartGrey(screen, 6, 0), 0x808080u);
}

TEST_F(CUIDResultTest, CountingPlaysItsJingleOnOddDisplayFramesAndEndsOnTheRecord) {
  gameW_.mOrbTotal = 120;
  CUIDResult* screen = Start();
  // Count phase 2 is the orbs. The time is counted before it and has to run out first.
  RunUntil([&] { return screen->GetCountPhase() == 2; });
  Frame();  // the count starts: the display shows 0
  env.TakeSounds();
  int frames = 0;
  while (screen->GetSubPhase() != 2 && frames < 100) {
    Frame();
    ++frames;
    const std::vector<int> jingles = env.TakeSoundNumbers(kJingleBank);
    // The parity comes from the display frame counter and not from the count's own frames, so the
    // first jingle may fall on the first or the second frame here.
    EXPECT_EQ(jingles, (displayFrame_ & 1) != 0 ? std::vector<int>{31} : std::vector<int>{}) << frames;
  }
  // Nine spins and a settle for the units and the tens (settling on 0, then 2 in two frames), nine
  // spins and one settle frame for the hundreds.
  EXPECT_EQ(frames, 10 + 1 + 10 + 3 + 10 + 1);
  const int orbs[7] = {-1, -1, -1, -1, 1, 2, 0};
  for (int part = 0; part < 7; ++part) {
    EXPECT_EQ(Visible(screen, 2, part), orbs[part] >= 0) << part;
    if (orbs[part] >= 0) {
      EXPECT_EQ(PartCell(screen, 2, part).u, kDigitCell[orbs[part]].u) << part;
    }
  }
}

TEST_F(CUIDResultTest, DecideDuringTheCountsShowsTheFinalDigitsWithOneJingle) {
  CUIDResult* screen = Start();
  Frames(5);
  env.TakeSounds();
  Press(Pad::DECIDE);
  // One jingle for the five letters that appear together, not one apiece.
  EXPECT_EQ(env.TakeSoundNumbers(kJingleBank), std::vector<int>{32});
  for (int part = 0; part < 5; ++part) {
    EXPECT_TRUE(Visible(screen, 6, part)) << part;
    EXPECT_EQ(PartGrey(screen, 6, part), 0x808080u) << part;
  }
  const int orbs[7] = {-1, -1, -1, -1, 6, 0, 0};
  // The orbs hide their leading zeros, while the time keeps its own: 00:01:09 shows six digits.
  for (int part = 0; part < 7; ++part) EXPECT_EQ(Visible(screen, 2, part), orbs[part] >= 0) << part;
  for (int part = 0; part < 6; ++part) EXPECT_TRUE(Visible(screen, 1, part)) << "the time shows all six";
  // The digits stay up for 20 frames with the phase unchanged; the next frame moves on to the
  // stamp.
  Frames(20);
  EXPECT_EQ(screen->mPhase, 2);
  Frame();
  EXPECT_EQ(screen->mPhase, 3) << "20 frames after";
}

TEST_F(CUIDResultTest, TheStampZoomsInFadesUpShakesAndIsRestored) {
  CUIDResult* screen = Start();
  Press(Pad::DECIDE);
  // Count phase 3 of the stamp is its waiting and fading; the scale is at 10 and the alpha at 0
  // when it is entered.
  RunUntil([&] { return screen->mPhase == 3 && screen->GetCountPhase() == 3; });
  EXPECT_EQ(screen->GetStampScale(), 10.0f);
  EXPECT_EQ(screen->GetStampAlpha(), 0);
  EXPECT_TRUE(Visible(screen, 13, 0)) << "part 4 - rank";
  // A copy, so the comparisons below don't follow later changes in the screen. Stamp matrices are
  // the saved ones with x scaled by 10 and z left alone.
  const FMATRIX saved = screen->GetSavedBone(1);
  EXPECT_FLOAT_EQ(screen->GetBone(1)->mLocal.m[0][0], 10.0f * saved.m[0][0]);
  EXPECT_FLOAT_EQ(screen->GetBone(1)->mLocal.m[2][2], saved.m[2][2]) << "z is not scaled";
  std::vector<float> scales;
  std::vector<int> alphas;
  while (screen->GetCountPhase() == 3) {
    Frame();
    scales.push_back(screen->GetStampScale());
    alphas.push_back(screen->GetStampAlpha());
  }
  // 31 frames of waiting, then 32 of fading: the grey falls 255 -> 128 by 4.
  ASSERT_EQ(scales.size(), 31u + 32u);
  // Indices 0 to 30 are the wait, so 31 is the first frame that moves: the scale has lost a third
  // and the alpha has gained 4.
  EXPECT_NEAR(scales[31], 10.0f - 1.0f / 3.0f, 1e-5f);
  EXPECT_EQ(scales.back(), 1.0f);
  EXPECT_EQ(alphas[31], 4);
  EXPECT_EQ(alphas.back(), 128);
  Frame();  // phase 4: the letter, the saved matrices back
  EXPECT_TRUE(Visible(screen, 10, 0));
  bool moved = false;
  while (screen->mPhase == 3) {
    Frame();
    // The phase is tested again because the Frame above may have ended the shake, and the last
    // bones would then be compared in the wrong state. Bone 0 is left out of the shake check but
    // is included in the final comparison.
    for (int b = 1; b < 6 && screen->mPhase == 3; ++b) {
      const FMATRIX& now = screen->GetBone(b)->mLocal;
      const FMATRIX& rest = screen->GetSavedBone(b);
      for (int axis = 0; axis < 2; ++axis) {
        const float d = now.m[3][axis] - rest.m[3][axis];
        EXPECT_LE(std::fabs(d), 5.0f);
        // The bound of 5 would also hold for a stamp that never moved, so a non-zero offset has to
        // be seen at least once.
        moved |= d != 0.0f;
      }
    }
  }
  EXPECT_TRUE(moved) << "the stamp shook";
  // The shake offsets must not remain: the x translation of all six bones equals the saved one
  // again.
  for (int b = 0; b < 6; ++b) EXPECT_EQ(screen->GetBone(b)->mLocal.m[3][0], screen->GetSavedBone(b).m[3][0]) << b;
}

TEST_F(CUIDResultTest, DecideDuringTheStampShowsTheRankAndBothBonusesAndOpensTheMenu) {
  gSystemData.SetI32(SYSTEM_DATA_MISSION_NO, 20);  // pays its mission bonus
  CUIDResult* screen = Start();
  Press(Pad::DECIDE);
  RunUntil([&] { return screen->mPhase == 3 && screen->GetCountPhase() == 3; });
  Press(Pad::DECIDE);
  EXPECT_EQ(screen->mPhase, 6);
  const int rank = screen->GetOverall();
  // Parts run against the rank, part 4 - rank, so rank 4 is part 0. The stamp layout 13 gives way
  // to the letter in layout 10.
  EXPECT_TRUE(Visible(screen, 10, 4 - rank));
  EXPECT_FALSE(Visible(screen, 13, 4 - rank));
  for (int part = 0; part < 5; ++part) EXPECT_TRUE(Visible(screen, 7, part)) << part;
  EXPECT_EQ(screen->GetRecord(CUIDResult::RECORD_MISSION_BONUS).value, 9500);
  // Five digits: 09500 shows as 9500, and the rank bonus 5000 likewise.
  const int bonus[5] = {-1, 9, 5, 0, 0};
  for (int part = 0; part < 5; ++part) {
    EXPECT_EQ(Visible(screen, 9, part), bonus[part] >= 0) << part;
    if (bonus[part] >= 0) {
      EXPECT_EQ(PartCell(screen, 9, part).u, kDigitCell[bonus[part]].u) << part;
    }
  }
  // The rank bonus of 5000 also fills five slots: the first is a hidden leading zero and the
  // second holds the 5.
  EXPECT_FALSE(Visible(screen, 8, 0));
  EXPECT_TRUE(Visible(screen, 8, 1)) << "the rank bonus";
  // Skipping the stamp has to put the unscaled matrices back just as its normal end does.
  EXPECT_EQ(screen->GetBone(1)->mLocal.m[0][0], screen->GetSavedBone(1).m[0][0]);
}

TEST_F(CUIDResultTest, TheMenuMovesWrapsAndLocks) {
  CUIDResult* screen = StartMenu();
  EXPECT_EQ(screen->GetCursor(), 2);
  const struct Step {
    Pad::Button button;
    int cursor;
  } steps[] = {{Pad::RIGHT, 0}, {Pad::LEFT, 2}, {Pad::LEFT, 1}};
  for (const Step& s : steps) {
    Press(s.button);
    EXPECT_EQ(screen->GetCursor(), s.cursor);
    // Lets the screen see the button up, since the last two steps press left twice in a row.
    Frame();
  }
  EXPECT_EQ(PartGrey(screen, 12, 0), 0x404040u);
  // The first screen must be gone before the second one is made, or both would answer the same
  // pad.
  test::ScreenEnv::EndAllWorks();

  test::LayoutRecord file(formats::ResultScreenChunks());
  CUIDResult* locked = CUIDResult::Create(file.get(), 1);
  RunUntil([&] { return locked->mPhase == 1; });
  // Both go-ahead flags are set in advance, so the alternating decide below can carry the screen
  // through the counts and the stamp without stopping at 1 or 6.
  locked->mGoOn = 1;
  locked->mNext = 1;
  for (int i = 0; i < 400 && locked->mPhase != 7; ++i) {
    // Down on even frames and up on odd ones, so each held frame is a new press.
    pad.Hold(Pad::DECIDE, i % 2 == 0);
    Frame();
  }
  pad.Hold(Pad::DECIDE, false);
  ASSERT_EQ(locked->mPhase, 7);
  EXPECT_FALSE(Visible(locked, 12, 0));
  EXPECT_FALSE(Visible(locked, 12, 1));
  EXPECT_TRUE(Visible(locked, 12, 2));
  env.TakeSounds();
  for (Pad::Button button : {Pad::LEFT, Pad::RIGHT}) {
    Press(button);
    Frame();
    EXPECT_EQ(locked->GetCursor(), 2);
  }
  EXPECT_TRUE(env.TakeSoundNumbers().empty()) << "no cursor sound";
  test::ScreenEnv::EndAllWorks();
}

TEST_F(CUIDResultTest, TheSaveItemWaitsForTheOwnerAndFadesTheMusicBackIn) {
  CUIDResult* screen = StartMenu();
  Press(Pad::RIGHT);
  ASSERT_EQ(screen->GetCursor(), 0);
  Press(Pad::DECIDE);
  EXPECT_EQ(screen->mPhase, 8);
  EXPECT_EQ(env.TakeSoundNumbers(), (std::vector<int>{UID_SE_CURSOR, UID_SE_DECIDE}));
  RunUntil([&] { return screen->mPhase == 9; });
  EXPECT_EQ(screen->GetResult(), 0);
  // The flag was set to 1 in Start. It has to be cleared on the way into phase 9, otherwise the
  // screen would take the old value as the owner's return.
  EXPECT_EQ(screen->mGoOn, 0) << "the return byte is cleared";
  CCriAdxFader& fader = gCriAdx.GetStream(0).GetFader(1);
  fader.SetCurrent(40);
  Frames(5);
  EXPECT_EQ(screen->mPhase, 9);
  screen->mGoOn = 1;
  Frame();
  EXPECT_EQ(screen->mPhase, 7);
  EXPECT_EQ(fader.GetMode(), CCriAdxFader::MODE_FADE_IN);
  // The fader is a global. Resetting it makes sure the fade-out checked below comes from the next
  // decide, and the second reset leaves nothing for later cases.
  fader.Reset();
  // Items 1 and 2 end the screen with the music faded out.
  Press(Pad::LEFT);
  Frame();
  Press(Pad::LEFT);
  Frame();
  ASSERT_EQ(screen->GetCursor(), 1);
  Press(Pad::DECIDE);
  EXPECT_EQ(fader.GetMode(), CCriAdxFader::MODE_FADE_TO);
  RunUntil([&] { return screen->mPhase == 10; });
  EXPECT_EQ(screen->GetResult(), 2);
  fader.Reset();
}

TEST_F(CUIDResultTest, ADamagedFileEndsTheScreenAtOnceWithTheNeutralAnswer) {
  struct Case {
    const char* name;
    std::vector<formats::Bytes> chunks;
    int pastEnd;  // a chunk whose offset is moved past the file's end, -1 none
  };
  std::vector<formats::Bytes> missing = formats::ResultScreenChunks();
  missing[27].clear();  // the stamp layout's model
  std::vector<formats::Bytes> refused = formats::ResultScreenChunks();
  refused[5] = formats::Bytes(64, 0);  // not a model
  std::vector<formats::Bytes> tooFew = formats::ResultScreenChunks();
  // Twenty chunks remain, so numbers 20 and up are absent, the stamp's 27 among them.
  tooFew.resize(20);
  const Case cases[] = {{"missing chunk", missing, -1},
                        {"refused model", refused, -1},
                        {"file ends early", tooFew, -1},
                        {"chunk offset past the file", formats::ResultScreenChunks(), 27}};
  for (const Case& c : cases) {
    test::LayoutRecord file(c.chunks);
    if (c.pastEnd >= 0) {
      auto* bytes = static_cast<uint8_t*>(file.get()->data);
      // The file's chunk offsets start at byte 8, four bytes each, so chunk 27's is at 8 + 4 x 27
      // = 116. It is set 16 bytes past the end of the data.
      WriteU32LE(bytes + 8 + 4 * c.pastEnd, file.get()->GetDataSize() + 16);
    }
    CUIDResult* screen = CUIDResult::Create(file.get(), 0);
    AssertRecorder asserts;
    Frame();
    bool reported = false;
    // Other reports may arrive in the same frame, so the list is searched for this one instead of
    // expecting an exact count.
    for (const AssertReport& report : asserts.reports) reported |= report.file == "game/CUIDResult" && report.line == 1438;
    EXPECT_TRUE(reported) << c.name;
    EXPECT_EQ(screen->mPhase, 10) << c.name;
    EXPECT_EQ(screen->GetResult(), 2) << c.name << ": the mission select";
    EXPECT_FALSE(test::ScreenEnv::Drawn(screen)) << c.name;
    Frame();
    EXPECT_FALSE(test::ScreenEnv::Drawn(screen)) << c.name;
    // Ending in phase 10 leaves the file held; it is freed once the screen has been killed.
    screen->RequestKill();
    Frames(2);
    EXPECT_EQ(file.get()->state, LD_STATE_FREE) << c.name << ": the screen released its file";
  }
}

}  // namespace
