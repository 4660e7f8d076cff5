/*
 * Checks three sections of data2/gametables.txt, player-params, player-status and player-react,
 * through the blocks handed out for a player type. Each test writes the text into a temporary
 * install, resets the tables and then reads the blocks, comparing raw offsets or struct fields
 * with the rows given. Bad rows are mixed in with good ones, and the refused count shows that they
 * were dropped one by one without spoiling the rest. The tables and the debug log are shared by
 * the whole process, so the tests reset the tables before reading and again at the end.
 */
#include "game/player/CPlayerParams.h"

#include <gtest/gtest.h>

#include <string>

#include "game/core/GameTables.h"
#include "game/player/PlayerDefs.h"
#include "game/player/SPlayerReactData.h"
#include "low/LittleEndian.h"
#include "rigs/TempInstall.h"
#include "win32/WinDebugLog.h"

namespace {

float F32(const uint8_t* block, uint32_t offset) { return ReadF32LE(block + offset); }

// The second number of a row picks its place in the block: 0 is the refill bytes, 1 and 2 the
// movement rows, 3 to 52 the fifty jump rows. Type 0's movement values are expected without any
// row in the file, and a row that tries to give them is refused.
TEST(PlayerParamsTest, TypeZeroCarriesItsMovementRowsAndTheTablesGiveTheRest) {
  rigs::TempInstall install;
  install.WriteText("data2/gametables.txt",
                    "[player-params]\n"
                    "0 0 1 2 3\n"                              // refills
                    "0 3 1 2 3 4 5 6 7 8 9\n"                  // the first jump row
                    "0 8 0 0 0 0 0 0 0 10.5 0\n"               // air kind 1, jump type 0
                    "2 1 4 9 1024 8 6 4\n"                     // type 2's movement row
                    "0 1 1 1 1 1 1 1\n"                        // type 0's movement rows are carried
                    "0 3 9 9 9 9 9 9 9 9 9\n"                  // given twice
                    "4 0 1 1 1\n"                              // no type 4
                    "0 53 1 2 3 4 5 6 7 8 9\n"                 // beyond the jump rows
                    "1 0 1 2 256\n"                            // a refill above 255
                    "1 3 1 2 3\n");                            // a jump row of three values
  GameTablesReset();
  uint32_t size = 0;
  const uint8_t* type0 = PlayerParamBlock(0, &size);
  ASSERT_NE(type0, nullptr);
  // 1852 bytes: four for the refills, two movement rows of 24, then fifty jump rows of nine floats
  // each.
  EXPECT_EQ(size, 4u + 48u + 36u * 50u);
  // Refills are stored as single bytes, which is why the row with 256 must be refused.
  EXPECT_EQ(type0[0], 1);
  EXPECT_EQ(type0[2], 3);
  // Walk 3.5, run 8.5, turn 2048, start 8, acceleration 6, run-up 4; with a form kind run 11.0755.
  EXPECT_FLOAT_EQ(F32(type0, 4), 3.5f);
  EXPECT_FLOAT_EQ(F32(type0, 8), 8.5f);
  EXPECT_EQ(ReadU32LE(type0 + 12), 2048u);
  EXPECT_FLOAT_EQ(F32(type0, 16), 8.0f);
  EXPECT_FLOAT_EQ(F32(type0, 20), 6.0f);
  EXPECT_FLOAT_EQ(F32(type0, 24), 4.0f);
  // The second movement row starts 24 bytes after the first, at 28, with run again one float in.
  EXPECT_FLOAT_EQ(F32(type0, 28 + 4), 11.0755f);
  EXPECT_FLOAT_EQ(F32(type0, 52), 1.0f);
  EXPECT_FLOAT_EQ(F32(type0, 52 + 32), 9.0f);
  // Row 8 is jump row 5 (8 - 3), so it starts at float 5 * 9 = 45; 10.5 is its eighth value, index
  // 7.
  EXPECT_FLOAT_EQ(F32(type0, 52 + 4 * (45 + 7)), 10.5f) << "air kind 1 begins 45 values on";
  const uint8_t* type2 = PlayerParamBlock(2, &size);
  EXPECT_FLOAT_EQ(F32(type2, 8), 9.0f);
  EXPECT_EQ(ReadU32LE(type2 + 12), 1024u);
  EXPECT_EQ(PlayerParamBlock(4, &size), nullptr);
  // The size was 1852 from the earlier call, so 0 shows that an unknown type also overwrites it.
  EXPECT_EQ(size, 0u);
  // The refused rows are type 0's movement row, the repeat, type 4, row 53, the 256 and the short
  // jump row.
  EXPECT_EQ(GameTablesRefusedCount(), 6);
  GameTablesReset();
}

TEST(PlayerParamsTest, WithoutTheSectionJumpsReadZeroNotedOnce) {
  rigs::TempInstall install;
  GameTablesReset();
  WinDebugLogClear();
  uint32_t size = 0;
  const uint8_t* block = PlayerParamBlock(0, &size);
  // Asking for a second type gives the missing section another chance to be noted; the note must
  // still appear once.
  PlayerParamBlock(1, &size);
  ASSERT_NE(block, nullptr);
  EXPECT_FLOAT_EQ(F32(block, 52 + 4 * 16), 0.0f);
  EXPECT_FLOAT_EQ(F32(block, 8), 8.5f);
  const std::string& log = WinDebugLogText();
  const size_t first = log.find("[player-params]");
  // This has to stop the test: with npos, first + 1 wraps to 0 and the search below would pass on
  // an empty log.
  ASSERT_NE(first, std::string::npos);
  EXPECT_EQ(log.find("[player-params]", first + 1), std::string::npos) << "noted once";
  GameTablesReset();
}

// After type and block number a row holds 14 values: two gauge limits, eight class rates, two type
// rates and two ignore flags.
TEST(PlayerParamsTest, StatusBlocksComeFromTheTablesAndTakeHitsAsDealtWithoutThem) {
  rigs::TempInstall install;
  install.WriteText("data2/gametables.txt",
                    "[player-status]\n"
                    "0 6 100 200 50 50 50 50 50 50 50 25 100 0 0 1\n"  // a guard set
                    "3 19 0 0 1 1 1 1 1 1 1 1 1 1 0 0\n"                      // the last block
                    "0 6 0 0 1 1 1 1 1 1 1 1 1 1 0 0\n"                       // given twice
                    "0 20 0 0 1 1 1 1 1 1 1 1 1 1 0 0\n"                      // beyond the blocks
                    "4 0 0 0 1 1 1 1 1 1 1 1 1 1 0 0\n"                       // no type 4
                    "1 0 0 0 1 1 1 1 1 1 1 1 1 1 0 2\n"                       // an ignore flag of 2
                    "1 1 0 0 1 1 1 1 1 1 1 1 1 1 0\n");                       // a value short
  GameTablesReset();
  int32_t count = 0;
  const auto* blocks = reinterpret_cast<const SPlayerStatusBlock*>(PlayerStatusBlocks(0, &count));
  ASSERT_NE(blocks, nullptr);
  EXPECT_EQ(count, 20);
  const SPlayerStatusBlock& guard = blocks[6];
  // 100 here also shows that the first of two rows for the same block wins, as the repeat gives 0.
  EXPECT_FLOAT_EQ(guard.calc.gauge1Max, 100.0f);
  EXPECT_FLOAT_EQ(guard.calc.gauge2Max, 200.0f);
  EXPECT_FLOAT_EQ(guard.rates.classRate[0], 50.0f);
  EXPECT_FLOAT_EQ(guard.rates.classRate[7], 25.0f);
  EXPECT_FLOAT_EQ(guard.rates.typeRate[0], 100.0f);
  EXPECT_FLOAT_EQ(guard.rates.typeRate[1], 0.0f);
  EXPECT_EQ(guard.ignore[0], 0);
  EXPECT_EQ(guard.ignore[1], 1);
  // A block the file does not give deals every hit in full.
  EXPECT_FLOAT_EQ(blocks[0].rates.classRate[3], 100.0f);
  EXPECT_FLOAT_EQ(blocks[0].rates.typeRate[1], 100.0f);
  EXPECT_EQ(PlayerStatusBlocks(4, &count), nullptr);
  EXPECT_EQ(count, 0);
  // Refused are the repeat, block 20, type 4, the flag of 2 and the row with 13 values; block 19
  // is accepted as the last one.
  EXPECT_EQ(GameTablesRefusedCount(), 5);
  GameTablesReset();

  rigs::TempInstall bare;
  // The new install has no tables file, so the rows read above must be dropped before the fallback
  // can show.
  GameTablesReset();
  WinDebugLogClear();
  blocks = reinterpret_cast<const SPlayerStatusBlock*>(PlayerStatusBlocks(2, &count));
  PlayerStatusBlocks(1, &count);
  ASSERT_NE(blocks, nullptr);
  for (int b = 0; b < 20; ++b) EXPECT_FLOAT_EQ(blocks[b].rates.classRate[2], 100.0f) << b;
  const std::string& log = WinDebugLogText();
  const size_t first = log.find("[player-status]");
  ASSERT_NE(first, std::string::npos);
  EXPECT_EQ(log.find("[player-status]", first + 1), std::string::npos) << "noted once";
  GameTablesReset();
}

// Here rows are picked by a name after the type, and each name has its own number of values, from
// one to nine.
TEST(PlayerParamsTest, ReactionRowsFillTheirOwnFieldsOfTheirOwnType) {
  rigs::TempInstall install;
  install.WriteText("data2/gametables.txt",
                    "[player-react]\n"
                    "1 lock-on 3000 10 2000 20 1000 30\n"
                    "1 release 1 2 3 4 5 6 7 8 9\n"
                    "1 just 11 12 13\n"
                    "1 normal 21 22 23\n"
                    "1 guard-limit 100 200 300\n"
                    "1 guard-rate 0.5 0.25 0.75\n"
                    "1 guard-points 31 32 33 34\n"
                    "1 guard-memory 41 42 43 44\n"
                    "1 guard-gauge 51 52 53 54\n"
                    "1 hold-divisor 4\n"
                    "1 guard-invulnerable 12\n"
                    "1 air-guard -0.5\n"
                    "1 launch0 60 -1 5 0.5\n"
                    "1 launch3 63 -3 8 0.25\n"
                    "1 held 70 -2 6 0.125 45\n"
                    "1 fall 80 -4\n"
                    "1 just 1 1 1\n"           // given twice
                    "1 launch4 1 1 1 1\n"      // no such row
                    "2 fall 1\n"               // a value short
                    "4 air-guard 1\n");        // no type 4
  GameTablesReset();
  const SPlayerReactData* d = PlayerReactData(1);
  ASSERT_NE(d, nullptr);
  // The lock-on values are three pairs of range and half angle, so the third pair, 1000 and 30,
  // lands in entry 2.
  EXPECT_FLOAT_EQ(d->lockOn[0].range, 3000.0f);
  EXPECT_FLOAT_EQ(d->lockOn[0].halfAngle, 10.0f);
  EXPECT_FLOAT_EQ(d->lockOn[2].range, 1000.0f);
  EXPECT_FLOAT_EQ(d->lockOn[2].halfAngle, 30.0f);
  EXPECT_FLOAT_EQ(d->releaseWindow[0][2], 3.0f);
  // Nine values fill the 3 by 3 windows row by row: entry [2][0] is value 2 * 3 + 0, counted from
  // 0, which is 7.
  EXPECT_FLOAT_EQ(d->releaseWindow[2][0], 7.0f);
  // 12 comes from the first "just" row; the later one with 1 1 1 is refused and changes nothing.
  EXPECT_FLOAT_EQ(d->justWindow[1], 12.0f);
  EXPECT_FLOAT_EQ(d->normalWindow[2], 23.0f);
  EXPECT_FLOAT_EQ(d->guardStageLimit[1], 200.0f);
  EXPECT_FLOAT_EQ(d->guardRateHeavy, 0.5f);
  EXPECT_FLOAT_EQ(d->guardRateJust, 0.25f);
  EXPECT_FLOAT_EQ(d->guardRateNormal, 0.75f);
  EXPECT_FLOAT_EQ(d->guardPoints[3], 34.0f);
  EXPECT_FLOAT_EQ(d->guardMemoryTime[0], 41.0f);
  EXPECT_FLOAT_EQ(d->guardDtValue[2], 53.0f);
  EXPECT_FLOAT_EQ(d->holdGuardDivisor, 4.0f);
  EXPECT_FLOAT_EQ(d->guardInvulTime, 12.0f);
  EXPECT_FLOAT_EQ(d->airGuardAdjust, -0.5f);
  EXPECT_FLOAT_EQ(d->launch[0].vy, 60.0f);
  EXPECT_FLOAT_EQ(d->launch[0].friction, 0.5f);
  EXPECT_FLOAT_EQ(d->launch[3].gravity, -3.0f);
  EXPECT_FLOAT_EQ(d->launch[3].speed, 8.0f);
  EXPECT_FLOAT_EQ(d->launch[1].vy, 0.0f) << "a row not given reads 0";
  EXPECT_FLOAT_EQ(d->held.friction, 0.125f);
  // The held row is laid out like a launch row (vy, gravity, speed, friction) with the time as a
  // fifth value.
  EXPECT_FLOAT_EQ(d->heldTime, 45.0f);
  EXPECT_FLOAT_EQ(d->fall.vy, 80.0f);
  EXPECT_FLOAT_EQ(d->fall.gravity, -4.0f);
  // Type 0 has no rows at all, yet it still gets a block, filled with zeros; only a type out of
  // range gives null.
  EXPECT_FLOAT_EQ(PlayerReactData(0)->justWindow[1], 0.0f) << "another type keeps its own rows";
  EXPECT_EQ(PlayerReactData(4), nullptr);
  EXPECT_EQ(GameTablesRefusedCount(), 4);
  GameTablesReset();

  rigs::TempInstall bare;
  GameTablesReset();
  WinDebugLogClear();
  PlayerReactData(0);
  PlayerReactData(2);
  const std::string& log = WinDebugLogText();
  const size_t first = log.find("[player-react]");
  ASSERT_NE(first, std::string::npos);
  EXPECT_EQ(log.find("[player-react]", first + 1), std::string::npos) << "noted once";
  GameTablesReset();
}

}  // namespace
