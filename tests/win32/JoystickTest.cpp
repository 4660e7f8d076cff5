/*
 * Tests input objects that turn raw device values into levels and triggers by index. Axis, hat and
 * button objects read caller-owned memory through pointers, and a change there shows only after
 * Update. A combine joins several of them into one index range, and a mapper reorders the indices
 * of one source. An index out of range reads as level 0 throughout.
 */
#include "win32/Joystick.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

TEST(JoystickAxis, DeadZoneAndClamp) {
  struct Case {
    const char* name;
    int32_t value;
    int positive;
    int negative;
  };
  // Magnitudes below 5 read as rest and those above 127 are cut to 127. The negative side reports
  // a positive magnitude, so -5 gives 5. INT32_MIN has no positive counterpart in 32 bits, which
  // is why it must be limited before its sign is turned.
  const Case cases[] = {
      {"rest", 0, 0, 0},
      {"4 is inside the dead zone", 4, 0, 0},
      {"5 passes", 5, 5, 0},
      {"-4 is inside the dead zone", -4, 0, 0},
      {"-5 passes", -5, 0, 5},
      {"full", 127, 127, 0},
      {"full negative", -127, 0, 127},
      {"beyond the range is clamped", 400, 127, 0},
      {"far negative is clamped", INT32_MIN, 0, 127},
  };
  for (const Case& c : cases) {
    int32_t value = c.value;
    JoystickAxis axis(&value);
    axis.Update();
    EXPECT_EQ(axis.GetLevel(JoystickAxis::POSITIVE), c.positive) << c.name;
    EXPECT_EQ(axis.GetLevel(JoystickAxis::NEGATIVE), c.negative) << c.name;
  }
}

TEST(JoystickAxis, CalibrateMovesTheRestPosition) {
  int32_t value = 20;
  JoystickAxis axis(&value);
  // Takes the present value, 20, as the rest position. Then 23 is only 3 away and stays in the
  // dead zone, while 10 is 10 below and reads 10 on the negative side.
  axis.Calibrate();
  value = 23;
  axis.Update();
  EXPECT_EQ(axis.GetLevel(JoystickAxis::POSITIVE), 0);
  value = 10;
  axis.Update();
  EXPECT_EQ(axis.GetLevel(JoystickAxis::NEGATIVE), 10);
  EXPECT_EQ(axis.GetLevel(2), 0);
  EXPECT_EQ(axis.GetLevel(-1), 0);
}

TEST(JoystickPOV, DirectionsByEighth) {
  struct Case {
    const char* name;
    uint32_t value;
    uint8_t up, right, down, left;
  };
  // The results follow value / 4500 in whole numbers: 0 is up, 1 up and right, 2 right, and so on
  // to 7 for left and up. 4499 still gives 0 and 35999 gives 7, while 36000 gives 8, which is no
  // direction.
  const Case cases[] = {
      {"0 up", 0, 1, 0, 0, 0},
      {"4499 still up", 4499, 1, 0, 0, 0},
      {"4500 up and right", 4500, 1, 1, 0, 0},
      {"9000 right", 9000, 0, 1, 0, 0},
      {"13500 right and down", 13500, 0, 1, 1, 0},
      {"18000 down", 18000, 0, 0, 1, 0},
      {"22500 down and left", 22500, 0, 0, 1, 1},
      {"27000 left", 27000, 0, 0, 0, 1},
      {"35999 left and up", 35999, 1, 0, 0, 1},
      {"36000 none", 36000, 0, 0, 0, 0},
      {"centred none", 0xFFFFFFFFu, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    uint32_t hat = c.value;
    JoystickPOV pov(&hat);
    pov.Update();
    EXPECT_EQ(pov.GetLevel(JoystickPOV::UP) != 0, c.up != 0) << c.name;
    EXPECT_EQ(pov.GetLevel(JoystickPOV::RIGHT) != 0, c.right != 0) << c.name;
    EXPECT_EQ(pov.GetLevel(JoystickPOV::DOWN) != 0, c.down != 0) << c.name;
    EXPECT_EQ(pov.GetLevel(JoystickPOV::LEFT) != 0, c.left != 0) << c.name;
  }
}

TEST(JoystickButtons, LevelsAndTriggers) {
  uint8_t bytes[32] = {};
  JoystickButtons buttons(bytes, 40);  // at most 32
  EXPECT_EQ(buttons.Count(), 32);
  bytes[3] = 0x80;
  bytes[4] = 0x7F;  // only bit 7 counts
  buttons.Update();
  EXPECT_EQ(buttons.GetLevel(3), JOYSTICK_LEVEL_MAX);
  EXPECT_EQ(buttons.GetLevel(4), 0);
  EXPECT_TRUE(buttons.IsTriggered(3));
  // The byte has not changed since the last update, so the level stays but the trigger, which
  // marks only a new press, goes away.
  buttons.Update();
  EXPECT_EQ(buttons.GetLevel(3), JOYSTICK_LEVEL_MAX);
  EXPECT_FALSE(buttons.IsTriggered(3));
  EXPECT_EQ(buttons.GetLevel(32), 0);
  EXPECT_EQ(buttons.GetLevel(-1), 0);
  EXPECT_FALSE(buttons.IsTriggered(-1));
}

TEST(JoystickCombine, ChildrenFollowOneAnother) {
  uint8_t bytes[32] = {};
  uint32_t hat = 18000;
  JoystickCombine combine;
  combine.Add(new JoystickButtons(bytes, 2));
  combine.Add(new JoystickPOV(&hat));
  // Indices follow the order of the Add calls: two buttons take 0 and 1, and the four hat
  // directions take 2 to 5. Index 6 is the first one past the end.
  EXPECT_EQ(combine.Count(), 6);
  bytes[1] = 0x80;
  combine.Update();
  EXPECT_EQ(combine.GetLevel(1), JOYSTICK_LEVEL_MAX);
  EXPECT_EQ(combine.GetLevel(2 + JoystickPOV::DOWN), JOYSTICK_LEVEL_MAX);
  EXPECT_TRUE(combine.IsTriggered(2 + JoystickPOV::DOWN));
  EXPECT_EQ(combine.GetLevel(2 + JoystickPOV::UP), 0);
  EXPECT_EQ(combine.GetLevel(6), 0);
  EXPECT_EQ(combine.GetLevel(-3), 0);
  JoystickCombine empty;
  EXPECT_EQ(empty.Count(), 0);
  EXPECT_EQ(empty.GetLevel(0), 0);
}

TEST(JoystickMapper, MapsAndResizes) {
  uint8_t bytes[32] = {};
  auto* mapper = new JoystickMapper(new JoystickButtons(bytes, 4));
  JoystickCombine owner;  // owns the mapper
  owner.Add(mapper);
  EXPECT_EQ(mapper->Count(), 4);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(mapper->MapEntry(i), i);
  }
  // Growing keeps a permutation: old entry 0 -> 2 swaps entries 0 and 2 of the identity.
  const int32_t swap[2] = {2, 0};
  mapper->SetMap(swap, 2);
  mapper->Resize(2);
  mapper->Resize(5);
  // Keeping 2, 0 and appending 2, 3, 4 would name source 2 twice and source 1 never. The expected
  // map has every source from 0 to 4 exactly once.
  const int32_t expected[5] = {2, 1, 0, 3, 4};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(mapper->MapEntry(i), expected[i]) << i;
  }
  // Shrinking keeps the first entries.
  mapper->Resize(3);
  EXPECT_EQ(mapper->Count(), 3);
  EXPECT_EQ(mapper->MapEntry(0), 2);
  // Past the end a map entry reads -1, whereas a level reads 0.
  EXPECT_EQ(mapper->MapEntry(3), -1);

  // Map values outside the source, and indices outside the map, read as released.
  const int32_t wild[3] = {-1, 1000, 3};
  // Only entry 2 names a real source, button 3, so it alone can show the press set below.
  mapper->SetMap(wild, 3);
  bytes[3] = 0x80;
  mapper->Update();
  EXPECT_EQ(mapper->GetLevel(0), 0);
  EXPECT_EQ(mapper->GetLevel(1), 0);
  EXPECT_EQ(mapper->GetLevel(2), JOYSTICK_LEVEL_MAX);
  EXPECT_EQ(mapper->GetLevel(3), 0);
  EXPECT_EQ(mapper->GetLevel(-1), 0);
  // A negative size is taken as zero and leaves an empty map.
  mapper->Resize(-4);
  EXPECT_EQ(mapper->Count(), 0);
  EXPECT_EQ(mapper->GetLevel(0), 0);
}

}  // namespace
