/*
 * Plays a bingo board set frame by frame and checks its shown parts, event flags, sounds and step
 * number. Enter fixes the order of the set-up: cell flags first, then the room block, then the
 * board's flag numbers, all before the first frame. A test then fills cells in one of two ways, by
 * raising event flags directly or through Start, which has the board mark the cell itself after a
 * delay. Sounds and Lines turn the outcome into lists that can be compared whole.
 */
#include "game/stage/puzzle/CStageSetBingo.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "game/event/CEventMission.h"
#include "rigs/StageSetRig.h"
#include "tests/support/AssertRecorder.h"
#include "rigs/SoundCapture.h"

namespace {

using rigs::StageSetRig;

constexpr int kRoomBank = 8;
constexpr int kFigureFlag = 10;
constexpr int kFullFlag = 20;
constexpr int CellFlag(int cell) { return 10 + cell; }
constexpr int CellPart(int cell) { return cell + 1; }
constexpr int LinePart(int line) { return 11 + line; }

class CStageSetBingoTest : public ::testing::Test {
 protected:
  CEventMission& Event() { return rig.room->event; }

  // The board with `flags` flag numbers given (figure, cells, full board), cells set before entry.
  CStageSetBingo* Enter(std::initializer_list<int> setCells, int flags = 11) {
    for (int cell : setCells) Event().SetFlag(CellFlag(cell));
    if (!rig.Read("# GAME # SET 6 BINGO model 0 pos 0 0 0 #",
                  rigs::SetModelPackage({{0, rigs::SetModel(1, "SCM "), {}}}))) {
      return nullptr;
    }
    const std::vector<CStageSet*> sets = StageSetRig::Sets();
    auto* board = sets.size() == 1 ? dynamic_cast<CStageSetBingo*>(sets[0]) : nullptr;
    if (board == nullptr) return nullptr;
    // The board tells the numbers apart by the order of these calls: figure, cells 1 to 9, full
    // board. Stopping at 3 leaves cells 3 to 9 without a number.
    for (int i = 0; i < flags; ++i) board->SetFlagNo(10 + i);
    return board;
  }
  // Empties the capture as it reads, so each call returns only the room bank's sounds since the
  // call before.
  std::vector<int> Sounds() {
    std::vector<int> out;
    for (const rigs::PlayedSound& p : sounds.played) {
      if (p.bank == kRoomBank) out.push_back(p.entry);
    }
    sounds.played.clear();
    return out;
  }
  std::vector<int> Lines(const CStageSetBingo* board) {
    std::vector<int> out;
    for (int k = 0; k < SSBINGO_LINES; ++k) {
      if (board->IsPartShown(LinePart(k))) out.push_back(k);
    }
    return out;
  }

  // Declared before the rig, so it is built first and destroyed last.
  rigs::SoundCapture sounds;
  StageSetRig rig{100, false};
};

TEST_F(CStageSetBingoTest, CellsThreeToSixDrawTheirFourLinesAndMakeTheFirstFigure) {
  CStageSetBingo* board = Enter({3, 4, 5, 6});
  ASSERT_NE(board, nullptr);
  rig.Frame();
  EXPECT_EQ(Lines(board), (std::vector<int>{0, 1, 7, 8}));
  EXPECT_TRUE(board->IsPartShown(CellPart(3)));
  EXPECT_FALSE(board->IsPartShown(CellPart(1)));
  EXPECT_TRUE(Sounds().empty()) << "no line sound at the first frame";
  rig.Frame();
  EXPECT_TRUE(Event().IsFlag(kFigureFlag));
  EXPECT_FALSE(Event().IsFlag(kFullFlag));
  EXPECT_EQ(Sounds(), std::vector<int>{151});
  rig.Frames(3);
  EXPECT_TRUE(Sounds().empty());
}

TEST_F(CStageSetBingoTest, LinesAppearOnlyAtTheFirstFrameOrAfterAMark) {
  CStageSetBingo* board = Enter({4});
  ASSERT_NE(board, nullptr);
  rig.Frame();
  Event().SetFlag(CellFlag(6));
  rig.Frames(5);
  EXPECT_TRUE(Lines(board).empty()) << "cells 4 and 6 set by other means";
  board->Start(7);
  rig.Frame();  // the request is taken
  // The flag is still down 31 frames after the request was taken and goes up on the 32nd. The
  // lines and their sound need the further wait below.
  rig.Frames(31);
  EXPECT_FALSE(Event().IsFlag(CellFlag(7)));
  rig.Frame();
  EXPECT_TRUE(Event().IsFlag(CellFlag(7)));
  EXPECT_TRUE(board->IsPartShown(CellPart(7)));
  EXPECT_EQ(Sounds(), std::vector<int>{140});
  EXPECT_TRUE(Lines(board).empty()) << "the lines wait 60 frames";
  rig.Frames(61);
  EXPECT_EQ(Lines(board), (std::vector<int>{0, 6}));
  EXPECT_EQ(Sounds(), std::vector<int>{141});
  EXPECT_EQ(board->GetStep(), 3);
  // One mark a visit.
  board->Start(1);
  rig.Frames(100);
  EXPECT_FALSE(Event().IsFlag(CellFlag(1)));
}

TEST_F(CStageSetBingoTest, AllNineCellsByOtherMeansSetTheFullBoardFlag) {
  CStageSetBingo* board = Enter({});
  ASSERT_NE(board, nullptr);
  rig.Frames(2);
  for (int cell = 1; cell <= SSBINGO_CELLS; ++cell) Event().SetFlag(CellFlag(cell));
  // Throws away whatever has played so far, leaving only the next frame's sounds to compare.
  Sounds();
  rig.Frame();
  EXPECT_TRUE(Event().IsFlag(kFullFlag));
  EXPECT_EQ(Sounds(), std::vector<int>{152});
}

TEST_F(CStageSetBingoTest, ACellWithoutAFlagNumberIsAlwaysShown) {
  CStageSetBingo* board = Enter({}, 3);  // numbers for the figure and cells 1 and 2 only
  ASSERT_NE(board, nullptr);
  rig.Frames(2);
  EXPECT_FALSE(board->IsPartShown(CellPart(1)));
  EXPECT_TRUE(board->IsPartShown(CellPart(5)));
  EXPECT_TRUE(board->IsPartShown(0));
  EXPECT_TRUE(board->IsPartShown(1));
}

TEST_F(CStageSetBingoTest, ACellOutsideTheBoardAndATwelfthFlagAreRefused) {
  CStageSetBingo* board = Enter({});
  ASSERT_NE(board, nullptr);
  AssertRecorder asserts;
  board->SetFlagNo(50);
  EXPECT_TRUE(asserts.Said("star board flag over."));
  EXPECT_EQ(board->GetFlagCount(), SSBINGO_FLAGS);
  rig.Frames(2);
  // A refused request must leave no trace: after 100 frames, longer than a whole mark takes, the
  // step is still 1.
  board->Start(12);
  EXPECT_TRUE(asserts.Said("star board cell out of range."));
  rig.Frames(100);
  EXPECT_EQ(board->GetStep(), 1) << "no mark was requested";
  EXPECT_FALSE(Event().IsFlag(50));
}

TEST_F(CStageSetBingoTest, TheEventScriptsPartCommandsLeaveTheBoardAsItsFlagsShowIt) {
  CStageSetBingo* board = Enter({3});
  ASSERT_NE(board, nullptr);
  rig.Frame();
  std::vector<bool> shown;
  for (int part = 0; part < SSBINGO_PARTS; ++part) shown.push_back(board->IsPartShown(part));
  ASSERT_TRUE(shown[CellPart(3)]);
  ASSERT_FALSE(shown[CellPart(4)]);
  // Event commands 57 and 58 reach the board through the set mixin.
  CStageSet& set = *board;
  // Tries to hide the filled cell 3 (part 4), then to show the empty cell 4 (part 5); neither may
  // change the picture.
  for (int part : {CellPart(3), 0, LinePart(0), 527, -1}) set.HidePart(part);
  for (int part : {CellPart(4), LinePart(5), 527, -1}) set.ShowPart(part);
  for (int part = 0; part < SSBINGO_PARTS; ++part) EXPECT_EQ(board->IsPartShown(part), shown[part]) << part;
  EXPECT_EQ(board->GetFlagCount(), SSBINGO_FLAGS);
  EXPECT_EQ(board->GetStep(), 1);
}

}  // namespace
