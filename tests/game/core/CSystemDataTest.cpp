/*
 * Pins the start state and byte offsets of the game's data record, and the conversion between a
 * difficulty with its one-hit flag and a mode number. The conversion checks work on plain numbers
 * and need no record.
 */
#include "game/core/CSystemData.h"

#include <gtest/gtest.h>

#include "game/core/GameDifficulty.h"
#include "tests/support/AssertRecorder.h"

namespace {

TEST(CSystemData, ConstructionLeavesOnlyTheFirstProgressWordAt1024) {
  const CSystemData data;
  EXPECT_EQ(data.GetI32(SYSTEM_DATA_FLAGS), 1024);
  // Going byte by byte names the exact offset of a stray value. The four flag bytes are left out
  // because 1024 is not zero in all of them.
  for (int offset = 0; offset < SYSTEM_DATA_SIZE; ++offset) {
    if (offset >= SYSTEM_DATA_FLAGS && offset < SYSTEM_DATA_FLAGS + 4) continue;
    ASSERT_EQ(data.GetU8(offset), 0) << "byte " << offset;
  }
}

TEST(CSystemData, TheGamePartLivesAtItsOffsets) {
  const struct Case {
    int name;
    int offset;
  } cases[] = {
      {SYSTEM_DATA_MISSION_NO, 40},      {SYSTEM_DATA_SECOND_MISSION_NO, 44}, {SYSTEM_DATA_ROOM_NO, 48},
      {SYSTEM_DATA_DIFFICULTY, 52},      {SYSTEM_DATA_ONE_HIT, 53},           {SYSTEM_DATA_ORB_MODE, 56},
      {SYSTEM_DATA_CHARACTER, 57},       {SYSTEM_DATA_MIS_SELECT_ROOM, 60},   {SYSTEM_DATA_PALACE_MODE, 64},
      {SYSTEM_DATA_PALACE_FLOOR, 66},    {SYSTEM_DATA_RESULTS, 1720},
  };
  for (const Case& c : cases) EXPECT_EQ(c.name, c.offset);
}

TEST(GameDifficulty, ClassesOfDifficultiesAndBack) {
  const struct Case {
    int difficulty;
    int oneHit;
    int modeNo;
  } cases[] = {{0, 0, 0}, {1, 1, 1}, {2, 0, 2}, {2, 1, 5}, {2, 2, 2},    {3, 1, 3},
               {4, 0, 4}, {5, 0, 6}, {7, 0, 6}, {-1, 0, 6}, {0x102, 1, 5}, {2, 0x101, 5}};
  // Low bytes decide: 0x102 with flag 1 is read as difficulty 2 and gives mode 5. Flag 2 leaves
  // difficulty 2 at mode 2, so a non-zero flag is not enough.
  for (const Case& c : cases) {
    EXPECT_EQ(DifficultyToModeNo(c.difficulty, c.oneHit), c.modeNo) << c.difficulty << "/" << c.oneHit;
  }
  for (int modeNo = 0; modeNo <= 4; ++modeNo) EXPECT_EQ(ModeNoToDifficulty(modeNo), modeNo);
  EXPECT_EQ(ModeNoToDifficulty(5), 2) << "the one-hit flag is the caller's";
  EXPECT_EQ(ModeNoToDifficulty(6), 5);
  EXPECT_EQ(ModeNoToDifficulty(0x103), 3) << "the low byte";
}

}  // namespace
