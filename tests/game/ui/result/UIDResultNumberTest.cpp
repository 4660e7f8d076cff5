/*
 * Checks the number helpers of the result screens without a screen: splitting a value into digit
 * slots, the spinning count-up and the grey of the menu pulse. Fill writes an SUidNumber, Reset
 * takes it as the target of an SUidCountUp, and Step then advances one frame at a time until it
 * returns true.
 */
#include "game/ui/result/UIDResultNumber.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<int32_t> Slots(const SUidNumber& n) { return std::vector<int32_t>(n.slot, n.slot + n.digits); }

TEST(UIDResultNumberTest, FillsOnlyTheRecordsSlotsFromTheUnits) {
  const struct Case {
    int32_t value;
    int digits;
    int shown;
    std::vector<int32_t> slots;
    int32_t kept;
  } cases[] = {
      {120, 7, -1, {-1, -1, -1, -1, 1, 2, 0}, 120},
      {0, 7, -1, {-1, -1, -1, -1, -1, -1, 0}, 0},
      {5, 7, 6, {-1, -1, -1, -1, -1, 0, 5}, 5},  // digits up to index 6: two slots
      {9500, 5, -1, {-1, 9, 5, 0, 0}, 9500},
      {12345, 4, -1, {2, 3, 4, 5}, 12345},  // more digits than slots: nothing before slot 0
      {123456789, 7, -1, {9, 9, 9, 9, 9, 9, 9}, 9999999},
  };
  for (const Case& c : cases) {
    SUidNumber n;
    n.Fill(c.value, c.digits, c.shown);
    EXPECT_EQ(Slots(n), c.slots) << c.value;
    EXPECT_EQ(n.value, c.kept) << c.value;
    for (int i = c.digits; i < UID_NUMBER_SLOTS; ++i) EXPECT_EQ(n.slot[i], UID_NUMBER_BLANK) << c.value;
  }
}

TEST(UIDResultNumberTest, CountingSpinsNineFramesPerDigitAndSettlesFromTheUnitsUp) {
  SUidNumber target;
  target.Fill(120, 7);
  SUidCountUp count;
  count.Reset(target);
  std::vector<int32_t> running;
  bool done = false;
  for (int i = 0; i < 100 && !done; ++i) {
    done = count.Step(target);
    running.push_back(count.running);
  }
  ASSERT_TRUE(done);
  // A settled digit stays in the running value, so the hundreds start at 100 + 20 = 120. The tens
  // and units take one extra frame on their target; the last digit is done in the frame that
  // reaches it.
  const std::vector<int32_t> expected = {
      1,   2,   3,   4,   5,   6,   7,   8,   9,   0,  0,   // units: spin, settle on 0
      10,  20,  30,  40,  50,  60,  70,  80,  90,  0,  10, 20, 20,  // tens: settle on 2
      120, 220, 320, 420, 520, 620, 720, 820, 920, 20, 120,  // hundreds: settle on 1, done
  };
  EXPECT_EQ(running, expected);

  SUidNumber zero;
  zero.Fill(0, 7);
  count.Reset(zero);
  EXPECT_TRUE(count.Step(zero)) << "a value of 0 is done at once";
}

TEST(UIDResultNumberTest, TheMenuPulseRunsBetween96And255) {
  // The angle is in degrees: its sine plus 1, times 80, plus 96. The top byte stays 0x80.
  EXPECT_EQ(UidResultPulseGrey(90.0f), 0x80ffffffu);  // (1 + 1) x 80 + 96 = 256, held at 255
  EXPECT_EQ(UidResultPulseGrey(0.0f), 0x80b0b0b0u);   // 176
  EXPECT_EQ(UidResultPulseGrey(270.0f), 0x80606060u); // 96
}

}  // namespace
