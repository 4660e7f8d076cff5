/*
 * Checks the survival result screen: what it computes from the floor reached, how its menu runs
 * and what a broken layout file does to it. The fixture wires an event with a palace counter into
 * a game object and hangs that on the global gAppli, where the screen finds it. The cases then
 * step frames and watch mPhase: 1 waits for mGoOn, 4 follows the counts and waits for mNext, 5 is
 * the menu, 6 and 7 lead a choice to the owner, and 8 is the end. A screen has to be ended before
 * the layout record it was made from goes out of scope.
 */
#include "game/ui/result/CUIDResultBP.h"

#include <gtest/gtest.h>

#include <vector>

#include "game/core/CAppli.h"
#include "game/core/CGameW.h"
#include "game/core/CSystemData.h"
#include "game/event/CEventMission.h"
#include "high/screen/CFadeControl.h"
#include "tests/support/AssertRecorder.h"
#include "tests/support/LayoutRecord.h"
#include "tests/support/MenuPad.h"
#include "rigs/ModelFixture.h"
#include "formats/ResultScreenFiles.h"
#include "tests/support/ScreenEnv.h"
#include "tests/support/SystemDataGuard.h"

namespace {

using Pad = test::MenuPad;

class CUIDResultBPTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gameW_.mpEventMission = &event_;
    gAppli.mpGameW = &gameW_;
    gSystemData.SetFrameRate(60);
    gFadeControl.Reset();
  }
  // The works end first, while gAppli still points at the game object; the pointer is cleared
  // afterwards because gameW_ dies with the fixture.
  void TearDown() override {
    test::ScreenEnv::EndAllWorks();
    gAppli.mpGameW = nullptr;
    gFadeControl.Reset();
  }
  void Frame() {
    pad.Frame();
    gFadeControl.Update();
  }
  // The counter can be added to but not set here, so the difference is added: going from 1234 to
  // 9999 adds 8765, and a repeated floor adds 0.
  void Floor(int floor) { event_.AddPalaceCounter(floor - event_.GetPalaceCounter()); }
  static std::vector<int32_t> Slots(const SUidNumber& n) { return std::vector<int32_t>(n.slot, n.slot + n.digits); }
  static bool Visible(CUIDResultBP* screen, int layout, int part) {
    return screen->GetLayout(layout).GetModel()->IsPartVisible(part);
  }
  // Packs the first three colour components with the first in the low byte; a grey with 64 in each
  // reads as 0x404040.
  static uint32_t PartGrey(CUIDResultBP* screen, int layout, int part) {
    const int32_t* c = screen->GetLayout(layout).GetModel()->GetPart(part)->color;
    return static_cast<uint32_t>(c[0] | c[1] << 8 | c[2] << 16);
  }

  test::ScreenEnv env;
  Pad pad{env};
  CEventMission event_;
  CGameW gameW_;
};

TEST_F(CUIDResultBPTest, TheFloorChoosesItsBandPaysTenOrbsAFloorAndRaisesTheBest) {
  // In these rows the band equals the floor divided by 1000 (1234 gives 1, 9999 gives 9) and the
  // pay is ten times the floor. The pay needs 32 bits, since 99990 doesn't fit the int16_t of the
  // floor. Floor 0 still shows one 0 after three blanks, and a best of 1500 isn't lowered by a run
  // to 1234.
  struct Case {
    int16_t floor;
    int16_t bestBefore;
    int band;
    std::vector<int32_t> floorSlots;
    int32_t paid;
    int16_t bestAfter;
  } const cases[] = {
      {0, 0, 0, {-1, -1, -1, 0}, 0, 0},
      {1234, 1500, 1, {1, 2, 3, 4}, 12340, 1500},
      {1234, 1000, 1, {1, 2, 3, 4}, 12340, 1234},
      {9999, 0, 9, {9, 9, 9, 9}, 99990, 9999},  // the highest floor the game counts
  };
  for (const Case& c : cases) {
    Floor(c.floor);
    gSystemData.SetI16(SYSTEM_DATA_PALACE_FLOOR, c.bestBefore);
    test::LayoutRecord file(formats::SurvivalResultChunks());
    CUIDResultBP* screen = CUIDResultBP::Create(file.get());
    Frame();
    Frame();
    EXPECT_EQ(screen->mPhase, 1) << c.floor;
    EXPECT_EQ(screen->GetBand(), c.band) << c.floor;
    for (int band = 0; band < 10; ++band) EXPECT_EQ(Visible(screen, band, 0), band == c.band) << c.floor << " band " << band;
    EXPECT_EQ(Slots(screen->GetRecord(CUIDResultBP::RECORD_FLOOR)), c.floorSlots) << c.floor;
    EXPECT_EQ(screen->GetRecord(CUIDResultBP::RECORD_PAID).value, c.paid) << c.floor;
    EXPECT_EQ(gSystemData.GetI16(SYSTEM_DATA_PALACE_FLOOR), c.bestAfter) << c.floor;
    // The record is local to the loop body, so the screen must go before the iteration ends.
    test::ScreenEnv::EndAllWorks();
  }
}

// The orbs-gained total the game keeps runs over every mission played: the survival result counts
// what this run added, as the mission result does.
TEST_F(CUIDResultBPTest, TheOrbsGainedAreThoseOfThisRunNotTheLifetimeTotal) {
  test::SystemDataGuard guard;
  gSystemData.SetU8(SYSTEM_DATA_PALACE_MODE, 1);
  gSystemData.SetI32(SYSTEM_DATA_MISSION_NO, 21);
  gSystemData.SetI32(160, 5000);  // the orbs gained in the missions before, as the last save left them
  gameW_.LoadRecord(gSystemData);
  // Comes after the load and before the pickups, so the 5000 lies outside the run and the 321
  // inside it. The total is then 5321, and the record must show 5321 - 5000 = 321.
  gameW_.InitMission();
  gameW_.mOrbTotal += 321;  // the run's pickups
  Floor(12);
  test::LayoutRecord file(formats::SurvivalResultChunks());
  CUIDResultBP* screen = CUIDResultBP::Create(file.get());
  Frame();
  Frame();
  ASSERT_EQ(screen->mPhase, 1);
  EXPECT_EQ(screen->GetRecord(CUIDResultBP::RECORD_ORBS).value, 321);
  EXPECT_EQ(screen->GetRecord(CUIDResultBP::RECORD_PAID).value, 120);
  test::ScreenEnv::EndAllWorks();
}

TEST_F(CUIDResultBPTest, TheMenuOpensDimThenPulsesItemOneAndTheSaveComesBack) {
  Floor(3);
  test::LayoutRecord file(formats::SurvivalResultChunks());
  CUIDResultBP* screen = CUIDResultBP::Create(file.get());
  // The waiting loops have a frame limit, so a screen that stalls fails the next check instead of
  // hanging the run.
  for (int i = 0; i < 20 && screen->mPhase != 1; ++i) Frame();
  screen->mGoOn = 1;
  for (int i = 0; i < 1000 && screen->mPhase != 4; ++i) Frame();
  ASSERT_EQ(screen->mPhase, 4) << "all five counted";
  screen->mNext = 1;
  // Stops on the first frame that shows item 0, since the dim colours have to be read before the
  // pulse starts in phase 5.
  for (int i = 0; i < 200 && !Visible(screen, 17, 0); ++i) Frame();
  EXPECT_EQ(PartGrey(screen, 17, 0), 0x404040u);
  EXPECT_EQ(PartGrey(screen, 17, 1), 0x404040u) << "both items dim while the menu opens";
  for (int i = 0; i < 100 && screen->mPhase != 5; ++i) Frame();
  ASSERT_EQ(screen->mPhase, 5);
  Frame();
  EXPECT_EQ(screen->GetCursor(), 1);
  EXPECT_NE(PartGrey(screen, 17, 1), 0x404040u) << "item 1 pulses";
  EXPECT_EQ(PartGrey(screen, 17, 0), 0x404040u);
  // Item 0, the save: the screen waits for the owner, then runs the menu again.
  pad.Press(Pad::LEFT);
  EXPECT_EQ(screen->GetCursor(), 0);
  // Held for exactly one frame, so that phase 6 can be seen before the screen moves on to 7.
  pad.Hold(Pad::DECIDE, true);
  Frame();
  pad.Hold(Pad::DECIDE, false);
  EXPECT_EQ(screen->mPhase, 6);
  for (int i = 0; i < 100 && screen->mPhase != 7; ++i) Frame();
  ASSERT_EQ(screen->mPhase, 7);
  EXPECT_EQ(screen->GetResult(), 0);
  // The owner's answer: setting mGoOn again is what takes the screen from phase 7 back to the
  // menu.
  screen->mGoOn = 1;
  Frame();
  EXPECT_EQ(screen->mPhase, 5);
  test::ScreenEnv::EndAllWorks();
}

TEST_F(CUIDResultBPTest, ADamagedFileEndsAtOnceLeavingTheSurvivalMode) {
  std::vector<formats::Bytes> chunks = formats::SurvivalResultChunks();
  chunks[21].clear();  // the floor digits' model
  test::LayoutRecord file(chunks);
  CUIDResultBP* screen = CUIDResultBP::Create(file.get());
  AssertRecorder asserts;
  Frame();
  EXPECT_TRUE(asserts.Saw("false"));
  EXPECT_EQ(screen->mPhase, 8);
  EXPECT_EQ(screen->GetResult(), 2);
  EXPECT_FALSE(test::ScreenEnv::Drawn(screen));
  // Reaching phase 8 doesn't free the file; the kill request and the frames after it do.
  screen->RequestKill();
  Frame();
  Frame();
  EXPECT_EQ(file.get()->state, LD_STATE_FREE) << "the screen released its file";
}

}  // namespace
