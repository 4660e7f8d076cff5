/*
 * Runs the mission select menu against made-up files and system data, and checks which entries can
 * be reached, what a decision writes back and how the costume preview changes. The fixture first
 * marks all results as not cleared and loads the screen file, and each test then sets the progress
 * flags and results it needs before it opens the menu, because the menu takes its entries and
 * start position from them. Open waits until input is accepted, so presses before that are not
 * lost. Tests that open several menus end one before making the next.
 */
#include "game/ui/front/CUIDMisSelect.h"

#include <gtest/gtest.h>

#include <vector>

#include "game/core/CSystemData.h"
#include "game/core/GameFileId.h"
#include "game/player/CPlayerWeapon.h"
#include "game/ui/UIDCommon.h"
#include "tests/game/scene/MenuFixture.h"
#include "tests/support/AssertRecorder.h"
#include "tests/support/LayoutRecord.h"
#include "tests/support/MenuScreenFiles.h"
#include "rigs/ModelFixture.h"
#include "rigs/ScriptedPad.h"

namespace {

using formats::Bytes;

enum : int { TRIANGLE = 1, CROSS = 2, L1 = 4, R1 = 5 };
constexpr uint32_t kRight = 9000;
constexpr uint32_t kLeft = 27000;
// The system data byte that receives the chosen costume, read back after a decision.
constexpr int kCostume = 168 + EQUIP_OFS_COSTUME;

// The mission-select file (layout k: model chunk 2k, textures 2k + 1) and the costume files
// (model chunk 0, textures chunk 1) of the main character's first three costumes.
Bytes SelectFile() { return formats::PackageOfItems(test::MisSelectScreenChunks()); }
Bytes CostumeFile() { return formats::PackageOfItems({formats::LayoutModel(1, 1), formats::SolidTexturePackage(1, 0x80808080)}); }

class CUIDMisSelectTest : public test::PadScreenFixture {
 protected:
  void SetUp() override {
    Install({{5000, 9100, SelectFile()}, {5001, 9101, CostumeFile()}, {5002, 9102, CostumeFile()}, {5003, 9103, CostumeFile()}});
    // The value 0xff stands for a mission not cleared. With every byte set to it, each mode starts
    // with mission 1 as its highest.
    for (int i = 0; i < SYSTEM_DATA_RESULT_ROWS * SYSTEM_DATA_RESULT_COLUMNS; ++i) gSystemData.SetU8(SYSTEM_DATA_RESULTS + i, 0xff);
    gSystemData.SetI32(SYSTEM_DATA_FLAGS, 0);
    // Difficulty 1 makes mode 1 the current one, so the menu opens on row 1 unless a test says
    // otherwise.
    gSystemData.SetU8(SYSTEM_DATA_DIFFICULTY, 1);
    gSystemData.SetI32(SYSTEM_DATA_MISSION_NO, 1);
    LoadScreenFile(5000);
  }
  // Made and run until its first preview is set and the menu takes input.
  CUIDMisSelect* Open(int startState, uint8_t cancelForbidden = 0, uint8_t ask = 0) {
    CUIDMisSelect* screen = CUIDMisSelect::Create(file_, startState, cancelForbidden, ask);
    EXPECT_NE(screen, nullptr);
    // Step 4 is the one in which the menu takes input. The limit of 60 frames keeps a failed
    // set-up from hanging the test.
    for (int i = 0; i < 60 && screen->mStep[0] != 4; ++i) Tick();
    EXPECT_EQ(screen->mStep[0], 4);
    // Sounds made while opening are thrown away, so a test compares only those its own presses
    // cause.
    env_.TakeSounds();
    return screen;
  }
  void Clear(int mode, int upTo) {
    // Each mode has a row of 21 bytes indexed by mission number, so mission 5 of mode 2 is at 21 *
    // 2 + 5 = 47 from the start of the results.
    for (int mission = 1; mission <= upTo; ++mission) gSystemData.SetU8(SYSTEM_DATA_RESULTS + 21 * mode + mission, 3);
  }
  bool Visible(CUIDMisSelect* screen, int layout, int part) { return screen->GetLayout(layout).GetModel()->IsPartVisible(part); }
};

TEST_F(CUIDMisSelectTest, TheHighestMissionFollowsTheResultsAndStopsAtTwenty) {
  struct Case {
    int clearedTo;  // in mode 2
    // One past the last cleared mission, held at 20: clearing up to 4 gives 5, and clearing up to
    // 19 or to 20 gives 20.
    int highest;
  } cases[] = {{0, 1}, {4, 5}, {19, 20}, {20, 20}};
  gSystemData.SetI32(SYSTEM_DATA_FLAGS, 0x2);  // mode 2 offered
  for (const Case& c : cases) {
    // Results are added and not taken back between cases, so the table has to go upwards.
    Clear(2, c.clearedTo);
    CUIDMisSelect* screen = Open(0);
    EXPECT_EQ(screen->mHighestMission[2], c.highest) << c.clearedTo;
    EXPECT_EQ(screen->mChosenMission[2], c.highest) << c.clearedTo << ": a mode not played starts on its highest";
    screen->RequestKill();
    Tick();
  }
  // Nothing cleared in the current mode: mission 1 and neither arrow.
  CUIDMisSelect* screen = Open(0);
  EXPECT_EQ(screen->mRow, 1);
  EXPECT_EQ(screen->mChosenMission[1], 1);
  EXPECT_FALSE(Visible(screen, 1, 2));
  EXPECT_FALSE(Visible(screen, 1, 3));
}

TEST_F(CUIDMisSelectTest, RightAtTheHighestMissionIsSilentAndBelowItFlashesTheArrow) {
  Clear(1, 3);
  CUIDMisSelect* screen = Open(0);
  // Missions 1 to 3 are cleared, so 4 is the highest. The cursor begins on the current mission, 1,
  // and three presses of Right take it to 4.
  ASSERT_EQ(screen->mHighestMission[1], 4);
  Press(-1, kRight);
  EXPECT_EQ(screen->mChosenMission[1], 2);
  EXPECT_EQ(env_.TakeSoundNumbers(), std::vector<int>{2});
  Press(-1, kRight);
  Press(-1, kRight);
  for (int i = 0; i < 10; ++i) Tick();  // the arrow's flash runs out
  // Drops the sounds of the two moves, so an empty list after the next press shows that press was
  // silent.
  env_.TakeSounds();
  Press(-1, kRight);
  EXPECT_EQ(screen->mChosenMission[1], 4);
  EXPECT_EQ(env_.TakeSoundNumbers(), std::vector<int>{});
  EXPECT_EQ(screen->mFlash[2], 0);
  EXPECT_FALSE(Visible(screen, 1, 3)) << "no increase arrow at the highest";
  Press(-1, kLeft);
  EXPECT_EQ(screen->mChosenMission[1], 3);
}

TEST_F(CUIDMisSelectTest, AStartEntryNotOfferedMovesToTheNextOfferedOne) {
  struct Case {
    int startState;
    // The start states here count from entry 6, so 1 asks for entry 6 and 4 for entry 9. Neither
    // is offered with the flags at 0, and the cursor moves on to 7 and 10.
    int entry;
  } cases[] = {{3, 8}, {1, 7}, {7, 1}, {4, 10}};  // entries 6 and 9 need progress flags 11 and 9
  for (const Case& c : cases) {
    CUIDMisSelect* screen = Open(c.startState);
    EXPECT_EQ(screen->mRow, c.entry) << c.startState;
    EXPECT_EQ(screen->GetPage(), MisSelectRowPage(c.entry)) << c.startState;
    screen->RequestKill();
    Tick();
  }
}

// The theatre (entry 7) and the ranking (8) when the installation lacks their files: their labels
// are darker than the others' and the cursor passes them by, down and up and at the start.
TEST_F(CUIDMisSelectTest, EntriesWhoseMenusTheInstallationLacksAreDarkAndPassedBy) {
  constexpr uint32_t kDown = 18000;
  constexpr uint32_t kUp = 0;
  // Open is not used because the missing entries must be marked before the first frame, when the
  // start entry has yet to be chosen.
  CUIDMisSelect* screen = CUIDMisSelect::Create(file_, 2, 0, 0);  // the start on the theatre
  ASSERT_NE(screen, nullptr);
  // Bit n stands for entry n.
  screen->mMissing = 1u << 7 | 1u << 8;
  for (int i = 0; i < 60 && screen->mStep[0] != 4; ++i) Tick();
  EXPECT_EQ(screen->mRow, 10) << "past the theatre, the ranking and the gallery (not offered)";
  Press(-1, kUp);
  EXPECT_EQ(screen->mRow, 1) << "up from the save past them to the only mode offered";
  Press(-1, kDown);
  EXPECT_EQ(screen->mRow, 10);
  CModel* labels = screen->GetLayout(3).GetModel();
  // One colour channel is enough to compare how bright two labels are.
  const auto grey = [labels](int part) { return labels->GetPart(part)->color[0]; };
  for (int part : {15, 5}) {
    EXPECT_TRUE(labels->IsPartVisible(part)) << part;
    EXPECT_LT(grey(part), grey(8)) << "darker than the load entry, which is not under the cursor: part " << part;
  }
  EXPECT_LT(grey(8), grey(7)) << "the save entry under the cursor is lit";
}

TEST_F(CUIDMisSelectTest, CancelIsRefusedWhenForbiddenAndLeavesAtOnceWithoutTheQuestion) {
  CUIDMisSelect* forbidden = Open(0, 1, 0);
  Press(TRIANGLE);
  // Sound 19 marks the refusal, where an accepted cancel gives 3 as below.
  EXPECT_EQ(env_.TakeSoundNumbers(), std::vector<int>{19});
  EXPECT_EQ(forbidden->mStep[0], 4);
  forbidden->RequestKill();
  Tick();
  CUIDMisSelect* screen = Open(0, 0, 0);
  Press(TRIANGLE);
  Tick();
  EXPECT_EQ(screen->GetResult(), 2);
  EXPECT_EQ(env_.TakeSoundNumbers(), std::vector<int>{3});
}

TEST_F(CUIDMisSelectTest, TheFirstModeAsksForAssistAndOtherEntriesChangeOnlyTheCostume) {
  gSystemData.SetI32(SYSTEM_DATA_FLAGS, 0x1 | 1 << 14);  // mode 0, costume slot 1
  // With difficulty 0 the menu opens on mode 0, which bit 0 of the flags offers.
  gSystemData.SetU8(SYSTEM_DATA_DIFFICULTY, 0);
  gSystemData.SetI32(SYSTEM_DATA_MISSION_NO, 6);
  CUIDMisSelect* screen = Open(0);
  ASSERT_EQ(screen->mRow, 0);
  Press(CROSS);
  EXPECT_EQ(screen->mStep[0], 5) << "the assist question";
  // Left changes the answer, and the decision after it sets SYSTEM_DATA_AUTOMATIC to 1.
  Press(-1, kLeft);
  Press(CROSS);
  Tick();
  EXPECT_EQ(screen->GetResult(), 1);
  EXPECT_EQ(screen->GetPage(), 0);
  EXPECT_EQ(gSystemData.GetU8(SYSTEM_DATA_AUTOMATIC), 1);
  EXPECT_EQ(gSystemData.GetI32(SYSTEM_DATA_MISSION_NO), 6);
  EXPECT_EQ(gSystemData.GetU8(SYSTEM_DATA_DIFFICULTY), 0);
  screen->RequestKill();
  Tick();

  // Cleared so that the last check can show that the ranking entry does not set it.
  gSystemData.SetU8(SYSTEM_DATA_AUTOMATIC, 0);
  CUIDMisSelect* ranking = Open(3);  // entry 8
  Press(R1);
  EXPECT_EQ(ranking->mCostumeCursor, 1);
  Press(CROSS);
  Tick();
  EXPECT_EQ(ranking->GetResult(), 1);
  EXPECT_EQ(ranking->GetPage(), 3);
  EXPECT_EQ(gSystemData.GetU8(kCostume), 2) << "costume slot 1 is costume 2";
  // Still the 6 set at the start: deciding on the ranking writes the costume but leaves mission
  // and assist alone.
  EXPECT_EQ(gSystemData.GetI32(SYSTEM_DATA_MISSION_NO), 6);
  EXPECT_EQ(gSystemData.GetU8(SYSTEM_DATA_AUTOMATIC), 0);
}

TEST_F(CUIDMisSelectTest, AQuickSecondCostumeChangeWaitsForTheCrossFade) {
  gSystemData.SetI32(SYSTEM_DATA_FLAGS, 1 << 14 | 1 << 15);  // costume slots 1 and 2
  CUIDMisSelect* screen = Open(0);
  Press(R1);
  int frames = 0;
  // Phase 3 is the cross-fade. The second change must come while it runs, or the test would show
  // nothing about waiting.
  while (screen->mPreviewPhase != 3 && frames < 20) {
    Tick();
    ++frames;
  }
  ASSERT_EQ(screen->mPreviewPhase, 3) << "the new costume is fading in";
  Press(R1);
  // The choice moves at once, and only the preview has to wait.
  EXPECT_EQ(screen->mChosenCostume, 2);
  // Starts at 2 to allow for the frames the fade has had before this loop, and the check below
  // accepts 30 for the same reason.
  int fading = 2;
  while (screen->mPreviewPhase == 3 && fading < 100) {
    Tick();
    ++fading;
  }
  EXPECT_GE(fading, 30) << "the first cross-fade runs its 32 frames";
  // Either of the two preview slots may end up with the new costume, so both are looked at. Phase
  // 1 shows that the second fade is over too.
  for (int i = 0; i < 100 && !(screen->mPreviewPhase == 1 && (screen->mPreview[0].shownCostume == 2 || screen->mPreview[1].shownCostume == 2)); ++i) Tick();
  EXPECT_TRUE(screen->mPreview[0].shownCostume == 2 || screen->mPreview[1].shownCostume == 2);
}

TEST_F(CUIDMisSelectTest, ASetUpFailureLeavesTheMenuUndrawn) {
  AssertRecorder asserts;
  test::LayoutRecord empty({Bytes(16, 1)});
  CUIDMisSelect* screen = CUIDMisSelect::Create(empty.get(), 0, 0, 0);
  ASSERT_NE(screen, nullptr);
  Tick();
  EXPECT_TRUE(screen->IsOpened());
  // The same result as a cancel, so whoever waits on the menu is not left hanging.
  EXPECT_EQ(screen->GetResult(), 2);
  EXPECT_FALSE(test::ScreenEnv::Drawn(screen));
}

}  // namespace
